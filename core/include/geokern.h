/*
 * GeoKern: geodetic coordinate transformation core.
 *
 * The one public header: label records and every exported function. It is plain C so that
 * any caller (C, C++, a run-time loader) can use it. Records are plain values owned by the
 * caller; always pass a whole geo_lab where a function takes one.
 *
 * Conventions: angles are radians and lengths metres; pairs are ordered northing (latitude)
 * first, easting (longitude) second. Text is Latin-1 bytes.
 */
#ifndef GEOKERN_H
#define GEOKERN_H

#include <stdint.h>
#include <stdio.h>
#include <string.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(GEOKERN_BUILD)
#define GK_API __attribute__((visibility("default")))
#else
#define GK_API
#endif

/* ======================================================================================
 * Label kinds and the common label header
 * ====================================================================================== */

#define CRD_LAB 1
#define HGT_LAB 2
#define WOR_LAB 4
#define POC_LAB 5
#define OBS_LAB 9
#define PLM_LAB 12
#define CND_LAB 16
#define IDT_LAB 33
#define JDF_LAB 34
#define STP_LAB 63

#define MLBLNG 32 /* size of every mini-label buffer, NUL included */

/* Unit descriptor: group, unit in group, integer digits, decimals (255: unit-change mode). */
struct typ_dec {
  unsigned char gf;
  unsigned char tf;
  unsigned char ln;
  unsigned char dec;
};

/* Seven-parameter shift of a datum to its parent datum. */
struct dtm_shift {
  int32_t type; /* 0: no shift; sign gives the formula's direction */
  double tx, ty, tz;
  double scale;     /* 1 + s */
  double rot[3][3]; /* row-major rotation matrix */
};

/* Common header of coordinate, height, observation, condition and special labels. */
struct lab_hdr {
  int16_t lab_type;
  int16_t version;
  char mlb[MLBLNG];
  int16_t sepix;
  int16_t compl_; /* "compl" is a C++ alternative token; the field keeps its place */
  int16_t cstm;
  int16_t mode;
  int16_t region;
};

/* Coordinate label. Field order and types are fixed: labchsum sums the bytes before ch_sum. */
struct crd_lab {
  int16_t lab_type;
  int16_t version;
  char mlb[MLBLNG];
  int16_t sepix;
  int16_t compl_;
  int16_t cstm;
  int16_t mode;
  int16_t region;
  int16_t ncoord;
  int16_t S_lat;
  int16_t S_crd;
  int16_t W_lng;
  int16_t W_crd;
  int16_t p_seq;
  int16_t ellipsoid;
  int16_t datum;
  int16_t par_dtm;
  double a;
  double f;
  double B0;
  double N0;
  double L0;
  double E0;
  double scale;
  double B1;
  double B2;
  double tol;
  int16_t imit;
  int16_t init;
  double Qn;
  double Zb;
  double cP;
  double gauss_to_geo[5];
  double geo_to_gauss[5];
  double utm_to_geo[5];
  double geo_to_utm[5];
  struct dtm_shift dtm_shift;
  int32_t ch_sum;
  int16_t h_ix;
  int16_t h_cstm;
  int16_t h_mode;
  int16_t h_dtm;
  int32_t ch_xsum;
  int32_t ch_tsum;
  int32_t B0_tpd; /* unit descriptors of B0, N0, B1, B2 as read from a parameter text */
  int32_t N0_tpd;
  int32_t B1_tpd;
  int32_t B2_tpd;
  double date;    /* epoch packed YYYYMMDDhhmm; -1 when none */
  double date_jd; /* days from 2000-01-01 12:00; -36525 when none */
};
typedef struct crd_lab crd_lab;

/* >>> height label record hgt_lab <<< */

/* Height label: the fields of crd_lab from lab_type up to ch_sum, same order and widths. */
struct hgt_lab {
  int16_t lab_type;
  int16_t version;
  char mlb[MLBLNG];
  int16_t sepix;
  int16_t compl_;
  int16_t cstm; /* height type 33..38 */
  int16_t mode; /* 0 plain, 8 conditions in groups, 9 time series in the data base */
  int16_t region;
  int16_t ncoord;
  int16_t S_lat;
  int16_t S_crd;
  int16_t W_lng;
  int16_t W_crd;
  int16_t p_seq;
  int16_t ellipsoid;
  int16_t datum;
  int16_t par_dtm;
  double a;
  double f;
  double B0;
  double N0;
  double L0;
  double E0;
  double scale;
  double B1;
  double B2;
  double tol;
  int16_t imit;
  int16_t init;
  double Qn;
  double Zb;
  double cP;
  double gauss_to_geo[5];
  double geo_to_gauss[5];
  double utm_to_geo[5];
  double geo_to_utm[5];
  struct dtm_shift dtm_shift;
  int32_t ch_sum;
};
typedef struct hgt_lab hgt_lab;

/* >>> label records of later kinds (table, plate motion, observations, ...) <<< */

/* Table label kinds (lab_type) and the manager codes of their sections in manager.tab; every
 * table file begins with its kind's code. */
#define GEOID 3
#define DTMTAB 6
#define DHTAB 7
#define UPLTAB 8
#define DEMTAB 10
#define TABTAB 11
#define BAGTAB 13
#define T3DTAB 14
#define T2DTAB 15
#define TDDTAB 17

/* Table label: an open binary table file (64-byte head, rows of 16-node blocks) with the facts
 * of its manager.tab entry. Limits and steps are radians for a geographic grid (comptb 1),
 * metres for a projected one (comptb 2). The label owns fd: its holder closes it. labchsum
 * sums the bytes before ch_sum (the reserved fields keep them free of padding). */
struct tab_lab {
  int16_t lab_type; /* GEOID .. TDDTAB; 0 when not valid */
  int16_t version;
  char mlb[MLBLNG]; /* table name as given (relative to the table directory, or a path) */
  int16_t sepix;    /* length of mlb */
  int16_t compl_;   /* class: 2 Standard, 1 Optional, other External */
  int16_t projection; /* 0 geographic, > 0 zone of a zoned TM label, < 0 -cstm */
  int16_t proj_mode;
  int16_t table_mark; /* manager code, 768 .. 777 */
  int16_t full_name;  /* 1: opened by mlb alone; 0: by table directory + mlb */
  int16_t ellipsoid;
  int16_t datum;
  double B_min, B_max;
  double L_min; /* [0, 2pi) for a geographic grid */
  double L_ext; /* (0, 2pi] for a geographic grid */
  double dB, dL;
  int16_t global;
  int16_t h_dtm;    /* height datum of c_lab's height label; 0: none (a geoid then realises msl) */
  int32_t n_max;    /* rows; row 0 at B_max */
  int32_t e_max;    /* data columns; column 0 at L_min */
  int32_t nbase;    /* head size, 64 */
  int32_t estop;    /* stored nodes per row, multiple of 16 */
  int32_t row_size; /* bytes */
  int32_t blk_size; /* bytes */
  int32_t rec_size; /* 4 float32, -4 int32 x 1e-6, 8 or -8 float64, 1 byte */
  int32_t rec_p_bl; /* nodes per block, 16 */
  int32_t decimals;
  int32_t comptb;
  char c_lab[MLBLNG]; /* mini-label of the table's coordinate system */
  struct typ_dec tpd; /* unit of the limits in listings */
  int32_t ch_sum;
  int32_t rsv2;
  FILE* fd;
  int32_t used; /* values interpolated since the set was opened or last listed */
};
typedef struct tab_lab tab_lab;

/* Observation label (lab_type OBS_LAB): kind and type of a block of survey observations with
 * the a-priori mean errors that weight them (squares in internal units: radians, metres; spp2
 * is 1 + the distance-proportional error as a ratio). For the monocomparator kinds (5 and 55)
 * coordlab, the mini-label of the measurements' coordinate system, takes the place of the two
 * mixed-type errors. The reserved fields keep the record free of padding (labchsum sums the
 * bytes before ch_sum); the record is 120 bytes. */
struct obs_lab {
  int16_t lab_type; /* OBS_LAB; 0 when not valid */
  int16_t version;
  char mlb[MLBLNG]; /* kind part, separator, type part */
  int16_t sepix;    /* length of the kind part */
  int16_t compl_;   /* 1: separator 'D' (the type's standard mean errors) */
  int16_t kind;
  int16_t type;     /* 0: not found */
  int16_t region;
  int16_t rsv1;
  double m2d;       /* md squared: direction or proportional part */
  double m2c;       /* mc squared: centring or constant part */
  double spp2;      /* 1 + spp; 1.0 when none */
  struct typ_dec tpd_md, tpd_mc, tpd_spp;
  int32_t rsv2;
  union {
    struct {
      double m2dx; /* mixed types: mdx squared */
      double m2cx; /* mixed types: mcx squared */
      struct typ_dec tpd_mdx, tpd_mcx;
    };
    char coordlab[24]; /* monocomparator kinds: "xxx" when none */
  };
  int16_t datum; /* coordinate blocks of GPS type: datum number */
  int16_t rsv3;
  int32_t ch_sum;
};
typedef struct obs_lab obs_lab;

/* Plate-motion label (kind PLM_LAB): a plate-motion model of manager.gps, one rotation
 * vector per plate, read by conv_plm; the plate file "itrf_plat.bin" is opened into fd by
 * set_itrf_c. Plate k of the plate file is entry k - 1 here. labchsum sums the bytes before
 * ch_sum (no padding lies before it). */
#define GK_PLATES 55
struct plm_plate {
  char name[16];       /* the plate's name line, at most 15 characters */
  double wx, wy, wz;   /* rotation vector, radians per year; NaN: no pole in this model */
};
struct plm_lab {
  int16_t lab_type; /* PLM_LAB when valid, 0 otherwise */
  int16_t version;
  char mlb[MLBLNG]; /* model name, e.g. "nnr_itrf20" */
  int16_t sepix;    /* length of the name composed from the mini-label, 0 for "std" */
  int16_t compl_;   /* 2 read from manager.gps, 0 the common label "nnr_plates" */
  int16_t cstm;
  int16_t mode;
  int16_t region;
  int16_t table_mark; /* 874 */
  int16_t full_name;  /* 1 manager.gps of the working directory, 0 of the table directory */
  int16_t ellipsoid;  /* 1 (grs80) */
  int16_t datum;      /* 6 (itrf) */
  int16_t plates;     /* plates read, 1 .. GK_PLATES */
  struct plm_plate plate[GK_PLATES];
  int32_t ch_sum;
  FILE* fd; /* the open plate file; its holder closes it */
};
typedef struct plm_lab plm_lab;

/* The label record: a union of every kind, as large as its largest member. */
union geo_lab {
  struct lab_hdr u_hdr;
  struct crd_lab u_c_lab;
  /* >>> union members: height label <<< */
  struct hgt_lab u_h_lab;
  /* >>> further union members <<< */
  struct tab_lab u_t_lab;
  struct obs_lab u_o_lab;
  struct plm_lab u_plm_lab;
};
typedef union geo_lab geo_lab;

/* ======================================================================================
 * Mini-labels, regions, checksums
 * ====================================================================================== */

/* Splits the first word of text, [RR_]main[S datum[_height]], into region number, main part
 * (mlb1), separator (sepch, 0: none), datum part in lower case (mlb2) and a pointer into text
 * to the height label behind 'H' (h_mlb, else null). mlb1 and mlb2 hold MLBLNG bytes. Returns
 * the characters the first word takes, leading white space included; 0 with every output
 * cleared for a null text, a text shorter than 2 characters, or a main or datum part of
 * MLBLNG characters or more (refused, never cut). */
GK_API int get_mlb(const char* text, int16_t* region, char* mlb1, int16_t* sepch, char* mlb2,
                   const char** h_mlb);
/* Region table. rgn_nr -1: the number of the two-letter prefix (case-sensitive) and its name;
 * prefix "?" lists the next entry into name (44 bytes) and returns first letter + 256 * second,
 * 0 at the end (the listing starts again). rgn_nr 0: clears prefix and name, returns 0. Other:
 * prefix (3 bytes) and name (17 bytes) of that number. -1 when not found (outputs empty). */
GK_API int16_t conv_rgn(int16_t rgn_nr, char* prefix, char* name);
/* Checksum of the record bytes before end (the record's ch_sum field). For coordinate labels
 * it also sets ch_tsum and ch_xsum: ch_sum ignores the separator, 2-D/3-D and the joined
 * height label's text; ch_tsum tells them apart. */
GK_API int32_t labchsum(geo_lab* lab, const int32_t* end);

/* ======================================================================================
 * Units and text input/output
 * ====================================================================================== */

/* >>> units and text I/O declarations <<< */

/* The unit descriptor (struct typ_dec above) travels as four bytes; callers that keep it in an
 * int32_t copy it with memcpy. */
typedef struct typ_dec tpd;

/* Buffer sizes, NUL included, that the text writers and line readers below rely on. */
#define GK_PUTG_LNG 64   /* sputg output; a longer text is replaced by a row of '*' */
#define GK_LINE_LNG 1024 /* fgetln/f_nxt line; a longer logical line is refused with -1 */
#define GK_STAT_LNG 20   /* sputi output: at most 18 letters and the NUL */

/* Descriptor for a unit name ("sx", "m ", "km", ...), ln integer digits and dec decimals
 * (255: unit-change mode). Returns a process-wide descriptor the next call overwrites (all
 * zero for an unknown or empty name); copy it at once. */
GK_API tpd* set_tpd(const char* unit, int ln, int dec);
/* Unit group of a descriptor (0: none) with its unit (unit: at least 5 characters). */
GK_API int get_tpd(const tpd* desc, int* tf, char* unit, int* ln, int* dec, double* factor);

/* A value with an optional unit name ("573103.19415sx", "6375km", "12.5") in internal units
 * (radians, metres, ...). desc receives the unit read (zero: no number or unknown unit, the
 * result is then 0); used the characters consumed. fgetg reads at most 60 characters and
 * counts every character it took from the stream, the one after the unit included; a value
 * that goes on beyond those 60 characters is refused like one without a number. */
GK_API double sgetg(const char* text, tpd* desc, int* used, const char* default_unit);
GK_API double fgetg(FILE* stream, tpd* desc, int* used, const char* default_unit);

/* Writes value (internal units) in the unit of desc; flags: ' ' digit grouping, '+' plus sign,
 * '0' leading zeros, any other character the unit name. out must hold GK_PUTG_LNG bytes and,
 * for an empty descriptor, a string: it is then left as it is and its length returned.
 * fputg writes the same text without a line end; returns its length or -1. */
GK_API int sputg(char* out, double value, const tpd* desc, const char* flags);
GK_API int fputg(FILE* stream, double value, const tpd* desc, const char* flags);

/* One logical line (comments "* ... ;" and "/" "* ... *" "/" removed, items separated by two
 * blanks) into out (GK_LINE_LNG bytes); items receives the number of items. Returns the
 * characters stored, or -1 at end of file, inside an unclosed comment at end of file, or
 * for a line that does not fit. */
GK_API int fgetln(char* out, int* items, FILE* stream);
/* Next item of the current logical line: reads a new line into buf (GK_LINE_LNG bytes) when
 * *items is 0, else advances the previous item by used characters; decrements *items (below
 * 0 at end of file). */
GK_API char* f_nxt(char* buf, int* items, FILE* stream, int used);
/* Next label '#' word outside comments into name (MLBLNG bytes). 0: found; -1: end of file or
 * a word too long for name. */
GK_API int fgetlhtx(FILE* stream, char* name);

/* Station-status letters: sgeti counts the leading lower-case letters of text and gives their
 * bits; sputi writes the letters of the bits set into out (GK_STAT_LNG bytes), returns their
 * number. */
GK_API int sgeti(const char* text, int* bits);
GK_API int sputi(char* out, int bits);

/* ======================================================================================
 * Status codes and reports
 * ====================================================================================== */

/* >>> status constants and s_status/t_status <<< */

/* A status is 0 or negative and holds up to three failures, one per decimal group: status % 100
 * (computation), status / 100 % 100 (tables and manager file), status / 10000 % 100 (ITRF and
 * plate data); they combine by addition (-301: no table found and boundary exceeded). -1 and -2
 * are warnings with a valid result; a chain of steps stops only below -2. */
enum gk_status {
  ST_OK = 0,
  ST_BOUNDARY_INACCURATE = -1, /* outside the area of full accuracy */
  ST_TOLERANCE = -2,           /* the control computation missed by more than the tolerance */
  ST_BOUNDARY_SERIOUS = -3,    /* far outside the area of validity */
  ST_NO_GEOID = -4,
  ST_ILLEGAL = -5,
  ST_PROGRAM_FAULT = -6,
  ST_TABLE_AREA = -100,
  ST_TABLE_LABEL = -200,
  ST_TABLE_NONE = -300,
  ST_GEOID_TOO_MANY = -400,
  ST_TABLE_NAME = -500,
  ST_MANAGER_REGION = -600,
  ST_MANAGER_MISSING = -700,
  ST_TABLE_READ = -800,
  ST_PLATE_FILE = -10000,
  ST_PLATE_OUT = -20000,
  ST_ITRF_NONE = -30000,
  ST_ITRF_SEQUENCE = -40000,
  ST_DATUM_MISSING = -50000,
  ST_ITRF_TOO_MANY = -60000,
  ST_GPS_MANAGER = -70000,
  ST_ITRF_SYSTEM = -80000,
  ST_PLATE_VELOCITY = -90000
};

/* Size, NUL included, of a report buffer for s_status; a longer report is cut there. */
#define GK_STATUS_LNG 512

/* Writes the report of status into report (GK_STATUS_LNG bytes; null: nothing written) and
 * returns status unchanged. fnc names the failing function. unit "sx": N and E are radians
 * printed sexagesimal; "non": no values printed; anything else: metres. hunit non-empty: a
 * height follows E. The differences dN, dE (and dH with a height) follow, read only when the
 * first group of status is -2. Values are read only when the report prints them. */
GK_API int s_status(char* report, const char* fnc, int status, const char* unit, const char* hunit,
                    double N, double E, ...);
/* The same report written to stream behind the caller's user text; a null stream is silent. */
GK_API int t_status(FILE* stream, const char* usertxt, const char* fnc, int status, const char* unit,
                    const char* hunit, double N, double E, ...);

/* >>> driver: gd_trans, gd_t_val, h_trans <<< */

struct geoid_set; /* declared with the tables below */

/* Transforms the point N, E, H (radians when geographic, else metres) from the coordinate
 * system of i_lab to that of o_lab (both CRD_LAB records from the label reader), through
 * projections, cartesian coordinates, datum changes and regional transformations. The plan
 * of the last call is kept and reused while the same records come again with unchanged
 * ch_tsum. Heights: H is ignored for an input without height; ellipsoidal and geoid-based
 * heights are converted through the geoid tables of gh_set (caller-owned, zero-initialised,
 * opened on demand with the standard list) and ghgt (not null) receives the geoid height when
 * req_gh is not 0. req_gh: 0 automatic, > 0 force the geoid, < 0 no geoid. With gh_set open
 * on a table that is not a GEOID table, ghgt receives that table's value at the point.
 * Returns the most negative status of the steps plus the status of the table look-ups: -1 and
 * -2 are warnings with a valid result, below -2 the outputs are no transformed point. */
GK_API int gd_trans(const geo_lab* i_lab, const geo_lab* o_lab, double N, double E, double H,
                    double* Nout, double* Eout, double* Hout, double* ghgt, int8_t req_gh,
                    struct geoid_set* gh_set, const char* usertxt, FILE* tr_error);

/* Value at N, E (the label's coordinates) of the first table of set: the geoid height referred
 * to the label's datum for a GEOID set, else the table's value (9999.9 when the point is not
 * covered, with status -200). The set must be open (-300 with the report "gd_t_val"
 * otherwise). report: GK_STATUS_LNG bytes or null. */
GK_API int gd_t_val(const geo_lab* lab, double N, double E, double* val, struct geoid_set* set,
                    char* report);

/* Height difference between the label's height datum (h_dtm of a CRD_LAB label) and the datum
 * h_dtm at latitude N, longitude E (radians of the label's geographic system), from built-in
 * linear models; the same value for either order of the pair. 0 with *dh in metres, or -5 with
 * the report "h_trans(i labels error)" in report (GK_STATUS_LNG bytes or null) when no model
 * joins the pair for that system. */
GK_API int h_trans(const geo_lab* lab, int16_t h_dtm, double N, double E, double* dh,
                   char* report);

/* ======================================================================================
 * Reference definitions: table directory, ellipsoids, datums, dates
 * ====================================================================================== */

/* >>> settabdir/gettabdir, set_grs, set_dtm <<< */

/* Table directory: one process-wide prefix (at most 511 characters) put in front of the file
 * names of reference data, so it must end with the path separator. A non-empty dir replaces it
 * (a longer text is refused and the directory kept); null or "" keeps it, and sets "/geoids/"
 * when none was set. Until settabdir is called, readers use env GEOKERN_TABDIR, else the
 * directory the library was built with. Reference files are taken from the current directory
 * first and from the table directory when missing or empty there. */
GK_API char* settabdir(const char* dir);
GK_API const char* gettabdir(void);

/* Ellipsoid record (a geodetic reference system and its level-ellipsoid constants). */
struct grs {
  double a;   /* semi-major axis, m */
  double f;   /* flattening, 0 for a sphere */
  double J2;  /* dynamic form factor */
  double GM;  /* geocentric gravitational constant, m3/s2 */
  double omg; /* angular velocity, rad/s */
  double U0;  /* normal potential on the ellipsoid, m2/s2 */
  double geq; /* normal gravity at the equator, m/s2 */
  double ksf; /* Somigliana's constant */
  double Mkv; /* meridian quadrant, m */
};

/* Ellipsoid nr (or, with nr -1, the one called name) from def_grs.txt into g; name (MLBLNG
 * bytes) receives its name. With nr -1 name may instead be a command: "#d" user-defined in
 * mode d from the values in g; '!' brief, '?' full, '*' full precise report to stream,
 * followed by a name, or alone to list the next ellipsoid on each call (report commands leave
 * name as it is). Returns the number (0 user-defined), -1 file not opened, listing ended or
 * illegal mode, -2 no or no valid definition file or not found ("undef ell", a = 0). */
GK_API int set_grs(int nr, char* name, struct grs* g, FILE* stream);

/* Datum nr (>= 1: name receives its name, nothing else is filled) or, with nr < 1, the datum
 * called name with its parent number p_dtm (-1: parent missing), the names of the parent and
 * the ellipsoid (p_name, e_name: MLBLNG bytes each) and the shift to the parent. name "!",
 * "?" or "*" lists the next datum on each call; followed by digits or a name it lists that
 * datum; the listing line goes into name, which must then hold GK_DTM_LIST_LNG bytes ('*'
 * also puts the raw values into shift). Returns the number; -1 number not found or listing
 * ended; -2 no definition file; 0 or less name not found. */
#define GK_DTM_LIST_LNG 128
GK_API int16_t set_dtm(int16_t nr, char* name, int16_t* p_dtm, char* p_name, char* e_name,
                       struct dtm_shift* shift);

/* >>> dates <<< */

/* Packed dates are doubles reading YYYYMMDDhhmm; day counts are days since 2000-01-01 12:00
 * (Julian date - 2451545). zone: hours local time is ahead; region 17483 (DK) adds the
 * Danish summer hour of 1980-1996. */
GK_API double cwtJD(double date, double* days, double* frac, int zone, int region);
GK_API double cwfJD(char kind, double value, int zone, int region);
GK_API double sgetdt(const char* text, double* days, int* used, int* term);
GK_API double fgetdt(double* days, int* used, int* term, FILE* stream);
GK_API double sgetcw(const char* text, int* used, int* term);
/* out must hold at least 23 characters. */
GK_API int sputcw(char* out, double value, int style);
GK_API int fputcw(FILE* stream, double value, int style);

/* ======================================================================================
 * Grids and geoid tables
 * ====================================================================================== */

/* >>> tables: geoid_t, get_zone, conv_tab, geoid_set, tab_adm_f, tab_doc_f <<< */

struct lab_def; /* declared with the label reader below */

/* Looks the table named by lab's mlb up in manager.tab (working directory, then the table
 * directory); a name beginning "grsoek" is looked up as "grsoek.06". Found: 0, with lab_type,
 * table_mark, compl_, global, rec_size and decimals set, c_lab (MLBLNG bytes) the coordinate
 * mini-label and descr (512 bytes) the description. Not found: -1 and lab_type 0. */
GK_API int geoid_t(tab_lab* lab, char* c_lab, char* descr);
/* Zone number of a coordinate label, checked against its parameters; -1 kind or variant
 * without zones, -2 parameters of another zone, -3 no valid zone number, -4 not a coordinate
 * label. */
GK_API int get_zone(const crd_lab* lab);

/* Table label reader (kind reader contract of conv_lab). name: a table name, or "input" /
 * "nnput" (the name is info->name; "nnput" is quiet), "in_u_#" (first word of aux, a text),
 * "" (the name is aux, a text, else info->name), "output" / "OUTPUT" / "SURVEY" (print lab to
 * aux, a FILE*). Opening: lab_type on success; -1 no file or no manager entry; -2 not a table
 * head or head and manager disagree; -3 size does not fit the head; 0 wrong coordinate system.
 * Names of MLBLNG characters or more are refused with -1. */
GK_API int conv_tab(const char* name, const struct lab_def* info, geo_lab* lab, const void* aux);

/* A set of up to ten open one-value tables with a shared cache of eight block pages.
 * Caller-owned, zero-initialised before first use. A page holds one block of 16 nodes of up to
 * 8 bytes each, so float64 tables are cached as well as float32 and int32 ones. */
#define GK_GEOID_TABLES 10
#define GK_GEOID_PAGES 8
struct geoid_set {
  double pages[GK_GEOID_PAGES][16];
  struct tab_lab tables[GK_GEOID_TABLES];
  int32_t in_pages; /* blocks found in the cache */
  int32_t loaded;   /* blocks read from table files */
  int32_t holes;    /* interpolations refused at a node without data */
  int32_t page_off[GK_GEOID_PAGES]; /* file offset of each page's block; -1 empty */
  int32_t page_tab[GK_GEOID_PAGES]; /* table index of each page's block; -1 empty */
  int32_t last_page;                /* page filled last; -1 none */
  int32_t tab_count;
  int32_t tab_init; /* 1 open, 0 closed */
  /* Read-only mapping of each table file (null: blocks are read through fd). */
  const unsigned char* map[GK_GEOID_TABLES];
  int64_t map_size[GK_GEOID_TABLES];
};
typedef struct geoid_set geoid_set;

/* Opens set with the named table (name of more than 3 characters beginning with a lower-case
 * letter, of kind tab_type) and/or the standard geoid list of manager.tab (tab_type GEOID;
 * any other name is the group name, usually "STD"). Returns the number of tables or a
 * status (report: GK_STATUS_LNG bytes or null). */
GK_API int geoid_i(const char* name, int tab_type, geoid_set* set, char* report);
/* Bilinear value at (N, E) of the system lab (radians when geographic, else metres) from the
 * first table of the set that covers the point. 0 with value, or 0 with value 9999.9 at a
 * node without data; 51 when a datum 51 takes part; else a status. A closed set is opened with
 * the standard list first. */
GK_API int grid_val(const geo_lab* lab, geoid_set* set, double N, double E, double* value,
                    char* report);
/* Closes set; info 1 prints the table usage, 2 also the block cache statistics. Returns 0. */
GK_API int geoid_c(geoid_set* set, int info, FILE* stream);

/* Table administration: mode 'b' binary table from text (in_text), 'z' a table of the same
 * geometry with every node a hole, 't' the table as text to out_text, 'l' a list of nodes,
 * 'd' document and check. blocks: block header lines in the text; limits: limits and
 * coordinate label in the text ('b'), head compared with the label ('t', 'l'). dir: the table
 * directory text. 0 on success, -1 with the message in report (GK_STATUS_LNG bytes). */
GK_API int tab_adm_f(const char* tab_name, char mode, int blocks, int limits, const char* dir,
                     FILE* in_text, FILE* out_text, char* report);
/* Lists manager.tab entries to stream. selector: "" or "*" every entry, "!" names only,
 * "?" the section titles, or a kind title ("GEOID", ...) or table-name prefix after any of
 * those characters. Returns the number of entries listed, -1 when manager.tab is missing. */
GK_API int tab_doc_f(const char* selector, FILE* stream);

/* ======================================================================================
 * Label reader, height labels, coordinate labels
 * ====================================================================================== */

/* >>> label reader: lab_def, conv_lab, conv_hgt <<< */

/* A row of the mini-label table, completed by conv_lab with the parsed mini-label and handed
 * to the kind readers. The texts of a handed-over lab_def live only during that call. */
struct lab_def {
  int16_t lab_type;
  int16_t cstm;   /* first code: cstm (coordinate, height) or kind (observation, condition) */
  int16_t mode;   /* second code: mode (coordinate, height) or type (observation, condition) */
  int16_t region; /* table: 0; handed over: region number of the mini-label */
  const char* name; /* table: pattern; handed over: main part as written */
  int16_t sepch;    /* separator character, 0 when none */
  int16_t rsv1;
  const char* dtm;     /* datum part, lower case */
  unsigned char mask;  /* 1: pattern is compared with the digits of the main part as '*' */
  unsigned char npar;  /* number of parameters after the mini-label, 0 = complete */
  unsigned char pd;    /* 1: the system's datum is predefined */
  unsigned char rsv2;
  const char* par_str; /* parameter names, "P.D.", a default label, or "" */
  const char* descr;   /* text for listings */
};
typedef struct lab_def lab_def;

/* Kind readers (conv_crd, conv_hgt, ...) share one contract:
 *   reader(source, def, lab, extra) -> lab_type on success, 0 or less on failure.
 *   source "" : parse; def filled; extra = the parameter text (const char*).
 *   source "input" : parse; def filled; extra = the open stream (FILE*).
 *   source "output", "OUTPUT", "SURVEY" : print lab; def unused (may be null);
 *     extra = the output stream (FILE*).
 * Messages go to standard output. */

/* Label reader. text selects the operation:
 *   a mini-label (with parameters)   further = parameter text, "" or text itself for none
 *   "input" / "in_u_#"               further = open input stream (FILE*)
 *   "output" / "OUTPUT" / "SURVEY"   further = output stream (FILE*)
 *   "&..." "?..." "*..."             further = text buffer (char*, at least 128 bytes)
 * Returns the lab_type (>0), 63 at the stop label or end of stream, 0 on an input error,
 * -1 when text is neither a label nor a file holding one; listings 0 at their end.
 * The text alone selects the operation and so the type further must have: a caller that
 * passes a label text from outside input must refuse the five words above and a leading
 * '&', '?' or '*' itself. (A listing whose further is text itself writes nothing.) */
GK_API int conv_lab(const char* text, geo_lab* lab, const void* further);

/* 1 when text selects one of conv_lab's stream, print or listing operations rather than a label.
 * Header-only, so a program that loads the core at run time can refuse such texts too. */
static inline int conv_lab_is_operation(const char* text) {
  if (text == NULL) return 0;
  return strcmp(text, "input") == 0 || strcmp(text, "in_u_#") == 0 ||
         strcmp(text, "output") == 0 || strcmp(text, "OUTPUT") == 0 ||
         strcmp(text, "SURVEY") == 0 || text[0] == '&' || text[0] == '?' || text[0] == '*';
}

/* Height label reader (kind 2); see the kind-reader contract above. 2 or 0. */
GK_API int conv_hgt(const char* source, const struct lab_def* def, geo_lab* lab,
                    const void* extra);

/* >>> coordinate label reader: conv_crd <<< */

/* Coordinate label reader (kind 1); see the kind-reader contract above. Parsing fills lab
 * as a crd_lab and returns 1, or 0 with lab_type 0; printing returns the label's lab_type
 * (0 with a message when it is not a coordinate label). */
GK_API int conv_crd(const char* source, const struct lab_def* def, geo_lab* lab,
                    const void* extra);

/* ======================================================================================
 * Projection constants and map projections
 * ====================================================================================== */

/* >>> set_trc, gatg, ptg, v_red, v_std, sftr, erad, clenshaw <<< */

/* Derives the projection constants (Qn, Zb, cP, the four series, tol, init) from a coordinate
 * label's ellipsoid and parameters. Returns cstm, or -1 for a label that is not CRD_LAB or an
 * equal-area label whose mode is not 1..7. */
GK_API int set_trc(crd_lab* c_lab);

/* Geographic <-> Gaussian (conformal) latitude; authalic with the tables of cstm 7.
 * tables: the label's gauss_to_geo (geo_to_gauss follows it). direct > 0: Gaussian to
 * geographic, < 0: geographic to Gaussian, 0: message on stderr and 1e+30. */
GK_API double gatg(const double* tables, int direct, double B);

/* Map projection of a coordinate label. direct > 0: plane (N, E) to geographic, < 0: geographic
 * to plane; |direct| 2..10 the latitude is Gaussian, > 10 also no control computation.
 * Every result is checked by the opposite direction: 0, -1/-2 (result kept), -3 (outputs 0),
 * -5/-6 (outputs untouched). Failures are reported through t_status to tr_error. */
GK_API int ptg(const geo_lab* lab, int direct, double N, double E, double* Nout, double* Eout,
               const char* usertxt, FILE* tr_error);

GK_API double v_red(double x); /* into -pi..pi by whole turns */
GK_API double v_std(double x); /* into 0..2pi */

/* Spherical triangle from sides b, c and the included angle A (Napier's analogies): returns
 * the third side; *B is the angle opposite b, *C the angle opposite c. */
GK_API double sftr(double A, double b, double c, double* B, double* C);

/* Radii and meridian arc: type 'N' 'M' 'R' 'r' 'G' 'K' 'Q' 'L'; f >= 1 is 1/f. */
GK_API double erad(double a, double f, double B, int type);

/* Clenshaw summation: kind 's'/'c' sine/cosine series (k = 1..count), 'S'/'C' the same at
 * x + iy, 'g'/'G' Chebyshev series (k = 0..count) at x and x + iy. Returns the real part. */
GK_API double clenshaw(int kind, const double* coef, int count, double x, double y, double* re,
                       double* im);

/* ======================================================================================
 * Geographic/cartesian conversion and datum shifts
 * ====================================================================================== */

/* >>> gtc, cic, ctc, hlm_tr, c_gps_c <<< */

/* Geographic <-> geocentric cartesian on the ellipsoid of a coordinate label.
 * direct > 0: latitude N, longitude E (radians, reduced into -pi..pi), height H (m) to X, Y, Z;
 * direct < 0: X, Y, Z (passed as N, E, H) to latitude, longitude, height.
 * Every result is checked by the opposite conversion: 0, or -2 when the control misses by
 * 5e-7 arc-seconds times a (about 15 um) or more, or is not a number (result kept); -6 for a
 * label that is not CRD_LAB or direct 0 (outputs untouched). Valid for points whose distance
 * from the centre exceeds a few thousand kilometres; nearer the centre the control fails. */
GK_API int gtc(const geo_lab* lab, int direct, double N, double E, double H, double* Nout,
               double* Eout, double* Hout, const char* usertxt, FILE* tr_error);

/* Seven-parameter similarity transformation of a datum shift record: X' = T + scale rot X.
 * direct +1 forward, -1 inverse, each combined with the sign of shift->type; type 0 copies the
 * input. 0, -2 when the control misses by 1e-6 m or more (result kept), -6 for direct 0. */
GK_API int cic(const struct dtm_shift* shift, int direct, double X, double Y, double Z,
               double* Xout, double* Yout, double* Zout, const char* usertxt, FILE* tr_error);

/* Cartesian X, Y, Z from the datum of in_lab to the datum of out_lab (both CRD_LAB): each
 * label's own shift to its parent, then the route between the base datums 1..5 (ed50 and
 * nwl9d shifts from def_dtm.txt, read once per process). The most negative step status; -5
 * for a label that is not CRD_LAB or a datum not reducible to a base datum. */
GK_API int ctc(const geo_lab* in_lab, const geo_lab* out_lab, double X, double Y, double Z,
               double* Xout, double* Yout, double* Zout, const char* usertxt, FILE* tr_error);

/* Two-dimensional Helmert transformation. hlm: N0, E0 (source origin), N1, E1 (target
 * origin), a = s cos(alpha), b = s sin(alpha). direct > 0 source to target, < 0 back.
 * 0, -2 when the control misses by 3e-5 m or more (result kept), -6 for direct 0. */
GK_API int hlm_tr(const double* hlm, int direct, double N, double E, double* Nout,
                  double* Eout, const char* usertxt, FILE* tr_error);

/* Linearised seven-parameter transformation (small rotations, position-vector signs).
 * par: two unused places, then m (scale difference), tx, ty, tz (m), rx, ry, rz (radians).
 * Always 0. */
GK_API int c_gps_c(const double* par, double X, double Y, double Z, double* Xout, double* Yout,
                   double* Zout);

/* ======================================================================================
 * Geodesic problems, scale and convergence
 * ====================================================================================== */

/* >>> bshlm1, bshlm2, gmb1, get_cent, sand_afst, sand_areal, ptg_d <<< */

/* Geodesic problems on the ellipsoid (a, f; f >= 1 is read as 1/f). Angles in radians,
 * distances in metres, azimuths from north; the azimuth at P2 (A2) points away from P1. */
/* Direct problem: P1 (B1, L1), azimuth A1 and distance S to P2 (B2, L2) and A2. Gauss's
 * mid-latitude formulas for short lines, else Bessel's method. Returns 0, or 1 when Bessel's
 * method answered a distance not above 1e-6 a. */
GK_API int bshlm1(double a, double f, double B1, double* B2, double L1, double* L2, double A1,
                  double* A2, double S);
/* Inverse problem by Bessel's method: distance S and azimuths A1, A2 of the line P1-P2.
 * branch 0 is the shortest way; branch k adds (k+1)/2 turns around the auxiliary sphere, odd
 * branches going the other way round. Returns 0; 1 when S is not above 1e-6 a; 2 when the
 * iteration does not converge (near-antipodal points): message on stderr, outputs 0. */
GK_API int bshlm2(double a, double f, double B1, double B2, double L1, double L2, double* A1,
                  double* A2, double* S, int branch);
/* Direct problem by Gauss's mid-latitude formulas. Always computes; returns 0 when the line
 * is short enough for them (|B1| below about 86 degrees and S below 0.001 a), else 1. */
GK_API int gmb1(double a, double f, double B1, double* B2, double L1, double* L2, double A1,
                double* A2, double S);
/* Writes the points dividing the geodesic P1-P2 into pieces of at most max_len metres to the
 * work file as raw (latitude, longitude) doubles, P2 last and P1 not, adding each to *count.
 * Returns 0; bit 1 when a write fails, bit 2 when an inverse problem did not converge; -1
 * refused: max_len not above 0 (or NaN), or so small that the count could exceed 2^30. */
GK_API int get_cent(FILE* file, double a, double f, double B1, double L1, double B2, double L2,
                    double max_len, int* count);
/* True length of a grid distance at the easting E in the grid "dktm1".."dktm4",
 * "kp2000j"/"kp2000s"/"kp2000b", "etrf89"/"etrs89"/"euref89" (UTM); -1 for another name. */
GK_API double sand_afst(const char* name, double dist, double E);
/* True area of a grid polygon {n, N1, E1, ..., Nn, En} in those grids; -1 for another name. */
GK_API double sand_areal(const char* name, const double* poly);

/* ptg with the point scale factor and the meridian convergence (radians, positive east of the
 * central meridian in the north) in sc_cv[0], sc_cv[1], for the transverse Mercator, Mercator,
 * Lambert and polar stereographic; taken in the plane-to-geographic step, so written for
 * direction > 0 and, through the control, for -10..-1. coef: four doubles the caller keeps
 * for the life of the process (filled when a transverse Mercator label of a new ellipsoid
 * number comes). Statuses and reports as ptg, under the names "ptg_d(...)". */
GK_API int ptg_d(const geo_lab* lab, int direct, double N, double E, double* Nout, double* Eout,
                 const char* usertxt, FILE* tr_error, double* sc_cv, double* coef);

/* ======================================================================================
 * Polynomials and point-in-polygon
 * ====================================================================================== */

/* >>> gpow, gpol, gk_cpow, cpol, inpoly <<< */

/* Real bivariate polynomial of degree n: (n+1)(n+2)/2 coefficients c(i,j) of x^i y^j ordered by
 * rising power of y and within it by rising power of x. Complex polynomial of degree n in
 * z = x + iy: n+1 coefficients as (real, imaginary) pairs, a0 first. */
/* Writes the power terms of (x, y) in coefficient order; returns the address behind the last. */
GK_API double* gpow(double x, double y, double* terms, int n);
/* Value of the real polynomial at (x, y) (Horner in x, then in y). */
GK_API double gpol(const double* coef, int n, double x, double y);
/* Rows of a fit for the complex polynomial: per power z^k = u + iv, (u, -v) into row1 and
 * (v, u) into row2 (2(n+1) values each). Exported as gk_cpow, not cpow: that name belongs to
 * the C library's complex power (<complex.h>), which linking or including GeoKern must never
 * replace or clash with. */
GK_API void gk_cpow(double x, double y, double* row1, double* row2, int n);
/* Value of the complex polynomial at x + iy; returns the real part. */
GK_API double cpol(const double* coef, int n, double x, double y, double* re, double* im);
/* Point (B, L) against the polygon {n, B1, L1, ..., Bn, Ln}: 1 inside, 0 on the boundary,
 * -1 outside (also for a polygon without vertices). */
GK_API int inpoly(const double* poly, const double* B, const double* L);

/* ======================================================================================
 * Danish transformations
 * ====================================================================================== */

/* >>> regional: dk_trans, dks_tr, gen_pol, tcts_u, utgs, s34jtos, s34stkk, utsb <<< */

/* Danish national and local systems on or tied to ED50 (tc32_ed50, tcgeo_ed50, utm32_ed50,
 * utm33_ed50, geo_ed50, s34j, s34s, s34, s45b, os, kk, gs, gsb and their geographic forms, sb,
 * sbf, dks, rt90v, rt38v, and any other ED50 system). N, E in metres or radians; H is copied.
 * The plan of the last label pair is kept and reused while both checksums are unchanged.
 * Returns the lowest status of the steps (their reports are their own). */
GK_API int dk_trans(const geo_lab* in_lab, const geo_lab* out_lab, double N, double E, double H,
                    double* Nout, double* Eout, double* Hout, const char* usertxt,
                    FILE* tr_error);
/* Between the Oeresund bridge system and its neighbours, by system name: "dks", "u33",
 * "s34s", "rt90v", "rt38v". Both outputs are 0 until the target is reached. */
GK_API int dks_tr(const char* from, const char* to, double N, double E, double* Nout,
                  double* Eout, const char* usertxt, FILE* tr_error);
/* Real polynomial pair (degree, first-output coefficients, N0, second-output coefficients, E0)
 * evaluated forward and checked backward: 0, or -3 (ST_BOUNDARY_SERIOUS) for an offset of
 * 500000 m or more from an expansion point or a back-transformation missing by 0.0001 m or
 * more. Reports nothing. */
GK_API int gen_pol(const double* fwd, const double* inv, double N, double E, double* Nout,
                   double* Eout);
/* tc32_ed50 <-> s34j ('j', 1), s34s ('s', 2), s45b ('b', 3) or utm32_ed50 ('u', 4); direction
 * +1 leaves tc32_ed50. An upper-case region character asks for the partial derivatives of both
 * passes (dN'/dN, dN'/dE, dE'/dN, dE'/dE, forward pass then back pass) in deriv[8]; deriv is
 * read only then and may be null otherwise. Region 'u' returns points outside its areas
 * unchanged with 0. */
GK_API int tcts_u(double N, double E, double* Nout, double* Eout, int region, int direction,
                  const char* usertxt, FILE* tr_error, double* deriv);
/* utm32_ed50 <-> gs (region 'd', 'j', 's', 1 or 2) or utm33_ed50 <-> gsb ('b' or 3);
 * direction +1 towards the GS system. */
GK_API int utgs(double N, double E, double* Nout, double* Eout, int region, int direction,
                const char* usertxt, FILE* tr_error);
/* s34j <-> os, s34s <-> kk, utm32_ed50 <-> sb; direction +1 in that order. */
GK_API int s34jtos(double N, double E, double* Nout, double* Eout, int direction,
                   const char* usertxt, FILE* tr_error);
GK_API int s34stkk(double N, double E, double* Nout, double* Eout, int direction,
                   const char* usertxt, FILE* tr_error);
GK_API int utsb(double N, double E, double* Nout, double* Eout, int direction,
                const char* usertxt, FILE* tr_error);

/* ======================================================================================
 * 3-D and 2-D correction tables
 * ====================================================================================== */

/* >>> tables: tab3d_set, tabdd_set, tab3d_i, tab3d_c, tab3d_val, tabdd_i, tabdd_c, tabdd_val <<< */

/* A set holding one table of several values per node, with a cache of eight block pages.
 * Caller-owned, zero-initialised before first use, used by one thread at a time.
 * tab3d_set: float32 tables, three values per node (T3DTAB) or two (T2DTAB); a page is one
 * block of 16 nodes x 3 float32. tabdd_set: float64 tables of two values per node (TDDTAB);
 * a page is 16 nodes x 2 float64. */
#define GK_TAB3D_PAGES 8
struct tab3d_set {
  float pages[GK_TAB3D_PAGES][48];
  struct tab_lab table;
  int32_t in_pages; /* blocks found in the cache */
  int32_t loaded;   /* blocks read from the file */
  int32_t holes;    /* interpolations refused at a node without data */
  int32_t page_off[GK_TAB3D_PAGES]; /* file offset of each page's block; -1 empty */
  int32_t last_page;                /* page filled last; -1 none */
  int32_t tab_count;                /* 1 while a table is held */
  int32_t tab_init;                 /* 1 while the set is open */
};
typedef struct tab3d_set tab3d_set;
struct tabdd_set {
  double pages[GK_TAB3D_PAGES][32];
  struct tab_lab table;
  int32_t in_pages;
  int32_t loaded;
  int32_t holes;
  int32_t page_off[GK_TAB3D_PAGES];
  int32_t last_page;
  int32_t tab_count;
  int32_t tab_init;
};
typedef struct tabdd_set tabdd_set;

/* Opens set with the table name (more than 3 characters, beginning with a lower-case letter)
 * of kind tab_type: T3DTAB or T2DTAB of float32 records for tab3d_i, TDDTAB of float64
 * records for tabdd_i. A table held before is closed first. 1 when open, else -500 (no report;
 * report is not used). */
GK_API int tab3d_i(const char* name, int tab_type, tab3d_set* set, char* report);
GK_API int tabdd_i(const char* name, int tab_type, tabdd_set* set);
/* Closes the set's table: 0 closed or already closed; 1 when the set holds a kind its family
 * never opens (nothing is done). */
GK_API int tab3d_c(tab3d_set* set);
GK_API int tabdd_c(tabdd_set* set);
/* Every value of the node at (N, E) of the system lab (a CRD_LAB whose mini-label is the
 * table's coordinate label, or both on the datums 128..129): radians when geographic, else
 * metres, interpolated bilinearly into values[3] (T3DTAB) or values[2]. 0; -100 outside the
 * grid or at a node without data (no report); -200 label does not fit, -6 set closed
 * (reported into report, GK_STATUS_LNG bytes or null); -800 read error (message on standard
 * output). After a failure the values are 9998.0 (tab3d_val) or 99999999.0 (tabdd_val). */
GK_API int tab3d_val(const geo_lab* lab, tab3d_set* set, double N, double E, double* values, char* report);
GK_API int tabdd_val(const geo_lab* lab, tabdd_set* set, double N, double E, double* values, char* report);

/* <<< end tables >>> */

/* ======================================================================================
 * Estonian transformations
 * ====================================================================================== */

/* >>> regional: ee_trans, eetmtu_g <<< */

/* Estonian systems: utm35 (ETRS89; "EE_utm35_euref89" or "utm35_euref89"), the eetm zones
 * (eetm27, eetm24, eetm21, eetm0, eetm1, eetm2) and eegeo on Pulkovo 1942 ("eesti42"), the tm
 * zones tm27, tm24, tm21 and geo on "eeold42", eelmne, eelmse and geo on "eepv37". Cartesian
 * systems are refused. N, E in metres or radians; H is copied. The plan of the last label pair
 * is kept per thread and reused while both checksums are unchanged. Every planned step runs
 * even after an error; returns the lowest status of the steps (their reports are their own). */
GK_API int ee_trans(const geo_lab* in_lab, const geo_lab* out_lab, double N, double E, double H,
                    double* Nout, double* Eout, double* Hout, const char* usertxt,
                    FILE* tr_error);
/* Polynomial links of the Estonian hubs: mode +1 eetm27 -> utm35, +2 tm27 -> eetm27, +3
 * eelmne -> utm35, the negative modes back. tm27 eastings here carry the false easting
 * 500 000 (the label tm27_eeold42 adds the zone's 9 000 000). Outside the mode's outer box:
 * -3, nothing written; in its border zone: -1 and no back check; a back point off by the
 * tolerance (1 mm, 4 cm for mode 3) or more: -2. The coefficient tables are provisional fits
 * (see data/README.md). */
GK_API int eetmtu_g(int mode, double N, double E, double* Nout, double* Eout, const char* usertxt,
                    FILE* tr_error);

/* <<< end regional >>> */

/* ======================================================================================
 * Faroese transformations
 * ====================================================================================== */

/* >>> regional: fe_trans, fk54tu_g, fk89tu_g, fu50tu_g <<< */

/* Faroese systems and UTM zone 29 on ETRS89: utm29 and geo on "euref89" (as
 * "FE_utm29_euref89" or without the prefix), and in region FE fke, fu50, fg50, fk54, fg54,
 * fk89. N, E in metres or radians; H is copied. The walk of the last label pair is kept per
 * thread and reused while both checksums are unchanged; the walk stops at a step below -2.
 * Returns the lowest status of the steps. */
GK_API int fe_trans(const geo_lab* in_lab, const geo_lab* out_lab, double N, double E, double H,
                    double* Nout, double* Eout, double* Hout, const char* usertxt,
                    FILE* tr_error);
/* fk54, fk89 and fu50 <-> utm29 on ETRS89: mode > 0 towards utm29, < 0 back, 0 is refused.
 * A pass 200 km or more from its table's expansion point: -3 (nothing written by a first
 * pass); a back point off by 1 mm or more: -1, by 10 m or more: -2. The coefficient tables
 * are provisional fits (see data/README.md). */
GK_API int fk54tu_g(int mode, double N, double E, double* Nout, double* Eout, const char* usertxt,
                    FILE* tr_error);
GK_API int fk89tu_g(int mode, double N, double E, double* Nout, double* Eout, const char* usertxt,
                    FILE* tr_error);
GK_API int fu50tu_g(int mode, double N, double E, double* Nout, double* Eout, const char* usertxt,
                    FILE* tr_error);

/* <<< end regional >>> */

/* ======================================================================================
 * Greenland transformation, national ETRS89 systems, map sheets
 * ====================================================================================== */

/* >>> regional: ng_trans, etrs89_trans, u32_to_map <<< */

/* Between the Greenland systems on nad83g and gr96 (geographic, or any projection on either
 * datum), with heights, through the 3-D correction table "nadggr96.06" of the table directory
 * (latitude and longitude corrections in 1e-7 radian and the height correction in metres,
 * bilinear; backwards by three iterations). The table is opened on the first call of each
 * thread and kept; the plan of the last label pair is reused while both ch_sum are unchanged.
 * Returns the lowest status: -500 with the report "ng_trans(table)" when the table cannot be
 * opened; -5 "ng_trans(table)" for a label of no nad83g or gr96 system (or cartesian), -5
 * "ng_trans(i/o labels)" for one that is not CRD_LAB; the table's status (-100 outside its
 * area or at a hole, -800 read error) reported under "ng_trans" with the point, the outputs
 * then holding the point as far as it was transformed. usertxt is not used. */
GK_API int ng_trans(const geo_lab* in_lab, const geo_lab* out_lab, double N, double E, double H,
                    double* Nout, double* Eout, double* Hout, const char* usertxt,
                    FILE* tr_error);

/* Two-dimensional point between two ETRS89 systems named by short names that read as labels
 * with "_etrs89" appended: names beginning "geo", "utm", "dktm1".."dktm4", "kp2000j",
 * "kp2000s", "kp2000b", "kfmr", "etrs-tm", "fke", "etrs-lcc", "etrs-laea" (the last three also
 * in capitals), at most 24 characters. Projection to geographic, geographic to projection, or
 * both; no datum change. The labels and plan of the last pair are kept (per thread) and reused
 * while both names are the same. Returns 0 or the lowest ptg status; -5 with the report
 * "etrs89_trans(unintelligible input_str)" or "...(unintelligible output_str)" for a name
 * that is not accepted or does not read as an ETRS89 label of a projection or geographic
 * coordinates, and for coordinates that are not finite. Reports go to tr_error (null: none). */
GK_API int etrs89_trans(const char* in_name, const char* out_name, double N, double E,
                        double* Nout, double* Eout, FILE* tr_error);

/* The Danish 1:25000 map sheet of a point in utm32_ed50 (metres). text (at least 16 bytes, or
 * null) receives the name, Latin-1, e.g. "1513 III SV" (0xD8 for the letter of NØ, SØ).
 * Returns the 1:100000 sheet number x 100 + the code 10 x quadrant (I..IV) + sub-quadrant
 * (NØ 1, SØ 2, SV 3, NV 4), e.g. 151333; 1, 2, 3, 4 for a point west, north, south, east of
 * the covered area (text empty); -2 far outside in both coordinates; -1 when a label cannot
 * be read, a transformation fails (report on standard error) or the point is not finite. */
GK_API int u32_to_map(double N, double E, char* text);

/* <<< end regional >>> */

/* ======================================================================================
 * ITRF frames and plate motion
 * ====================================================================================== */

/* >>> itrf: hlm_par, itrf_plan, set_itrf_c, itrf_trans, conv_plm, srch_plate, pla_adm_f <<< */

/* Similarity transformation of 14-parameter chains (position-vector convention):
 * X' = X + T + ds X + R x X. Also the rates of such a step (per year) and a plate's rotation
 * (rx, ry, rz, radians per year). */
struct hlm_par {
  char name[24]; /* record name, at most 16 characters */
  double ds;     /* scale difference (1 ppb = 1e-9) */
  double tx, ty, tz; /* metres */
  double rx, ry, rz; /* radians */
};
typedef struct hlm_par hlm_par;

/* Steps of an ITRF transformation plan, in order of application, ended by 0. */
#define ITRF_STEP_ITRF 1 /* itrf_hlm with the rates itrf_rate */
#define ITRF_STEP_IGS 2  /* igs_hlm with the rates igs_rate */
#define ITRF_STEP_IN 3   /* in_hlm: input link or European ETRF89 into its ITRF */
#define ITRF_STEP_OUT 4  /* out_hlm: from the ITRF into the output frame */
#define ITRF_NO_EPOCH (-10000000.0)
struct itrf_plan {
  int16_t step[8];
  double ep_in;  /* realisation epoch of a national input, days from 2000-01-01 12:00 */
  double ep_out; /* the same of a national output */
  double ep_ref; /* reference epoch of the last link read */
  hlm_par itrf_hlm, igs_hlm, in_hlm, out_hlm, itrf_rate, igs_rate;
};
typedef struct itrf_plan itrf_plan;

/* A plate area record of the plate file (64 bytes on file): quick tests by the units digit of
 * type (1 northern cap or inner box, 3 southern cap, 4 and 5 inner box; 5 also: polygons stored
 * at longitude + pi; 60 and more: no velocity) and the two polygons {n, B1, L1, ..} of the
 * plate (radians). A record whose plate is 0 or less ends the table. */
struct plate_info {
  int16_t plate; /* position of the plate in the models, 1 .. GK_PLATES */
  int16_t type;
  int32_t poly_a_size, poly_b_size; /* float64 values: 2 x vertices + 1 */
  int32_t poly_a_adr, poly_b_adr;   /* file offsets */
  double cap_lat, B_min, B_max, L_min, L_max;
};
typedef struct plate_info plate_info;

/* Plate-motion label reader (kind PLM_LAB); see the kind-reader contract. def names the model
 * ("nnr" and a datum part: "std" is the first "nnr_" model of manager.gps, otherwise the model
 * "nnr_<datum>"). PLM_LAB, 0 when not found (or not printable), -1 on a file or model error. */
GK_API int conv_plm(const char* source, const struct lab_def* def, geo_lab* lab, const void* extra);

/* Plate of the point (B, L in radians) in the plate area records (ending with plate <= 0) of
 * the plate file open in model->fd: plate number - 1, with the plate's name and rotation in
 * plate_par (name, rx, ry, rz); -1 no plate (report); -2 the plate file cannot be read
 * (report). The plate found last is tried first (per thread). report: GK_STATUS_LNG bytes or
 * null. */
GK_API int srch_plate(const plate_info* plates, double B, double L, const plm_lab* model, hlm_par* plate_par,
                      char* report);

/* Plans the ITRF transformation from in_lab to out_lab (CRD_LAB records of the ITRF family:
 * itrfYY, igsYY, etrf89/euref89 of a national region or of EU, gr96, wgs84) at the input epoch
 * *t_in (days from 2000-01-01 12:00) and the output label's epoch (date_jd; the input epoch
 * when the output label has none), reading manager.gps. Returns the number of steps, or a
 * status with its report. plm_name and ipl_name (MLBLNG bytes) receive the defaults they
 * stand for; plm_loaded and ipl_loaded (MLBLNG bytes) name what plm_lab (a plate model, its
 * plate file open) and ipl_set (a velocity grid, its label in ipl_lab) hold and are updated.
 * The labels' date and date_jd and *t_in may be replaced by link epochs. */
GK_API int set_itrf_c(geo_lab* in_lab, geo_lab* out_lab, double* t_in, int plm_flag, int* vel_out,
                      itrf_plan* plan, char* plm_name, geo_lab* plm_lab, plate_info* plates, char* ipl_name,
                      tab3d_set* ipl_set, geo_lab* ipl_lab, int* plm_need, int* ipl_code, double* plm_dt,
                      double* ipl_dt, char* plm_loaded, char* ipl_loaded, char* report);

/* Transforms one point in_crd (X, Y, Z; or latitude, longitude, ellipsoidal height; or
 * northing, easting, ellipsoidal height: as the label says) at epoch t_in (days from
 * 2000-01-01 12:00) from in_lab to out_lab at the output label's epoch, through the planned
 * 14-parameter chain, intra-plate velocities and plate motion, into out_crd. Labels must be
 * cartesian or carry ellipsoidal heights ('E'). plm_flag: the caller gives the velocity in_vel
 * (m/yr) instead of a plate model; out_vel receives the transformed velocity when the output
 * is ITRF or IGS. plm_name, ipl_name: plate model and velocity grid ("" or "std": defaults).
 * Outputs: plate_found, ipl_applied, plm_ep, ipl_ep_in, ipl_ep_out (days, -10000000 when not
 * applied), plm_used, plate_name, ipl_used (MLBLNG bytes each). The plan, model and grid are
 * kept per thread and reused while labels, epochs and names are unchanged; a call with a null
 * label releases them (-999 when nothing was planned). Returns 0, a warning -1/-2, or a status
 * (report: GK_STATUS_LNG bytes or null); below -2 out_crd holds the cartesian position
 * reached. */
GK_API int itrf_trans(geo_lab* in_lab, geo_lab* out_lab, int plm_flag, const char* plm_name, const char* ipl_name,
                      const double* in_crd, const double* in_vel, double t_in, double* out_crd, double* out_vel,
                      int* plate_found, int* ipl_applied, double* plm_ep, double* ipl_ep_in, double* ipl_ep_out,
                      char* plm_used, char* plate_name, char* ipl_used, const char* usr_txt, char* report);

/* Plate file administration. mode 'b': the plate file from its text description (in_file)
 * into out_file (opened for writing and reading); 't': the plate file in_file as text to
 * out_file; 'a': lists of "x,y" pairs in blocks into numbered point lists; 'l': closed loops
 * from numbered boundary lines (in_file) and loop definitions (aux_file). 0, or -1 with the
 * message in report (GK_STATUS_LNG bytes). */
GK_API int pla_adm_f(char mode, FILE* in_file, FILE* aux_file, FILE* out_file, char* report);

/* <<< end itrf >>> */

/* ======================================================================================
 * Shapefiles, projection files and DSFL
 * ====================================================================================== */

/* >>> translators: vokshp_tr, fgetshpprj, fputshpprj, tr_DSFL <<< */

/* Size, NUL included, of the message buffers of vokshp_tr and tr_DSFL; longer messages are cut. */
#define GK_TRANSLATE_MSG_LNG 512

/* Unit of a geographic label's coordinates in shapefiles and .prj files: the descriptor (four
 * bytes, as set_tpd gives it) kept in B0_tpd, which a geographic label does not otherwise
 * use. "rad" (gf 2, tf 3) means radians; anything else (the label reader leaves 0) degrees.
 * fgetshpprj sets it from the UNIT of the text it reads. */

/* Writes the ESRI well-known text of a coordinate label (CRD_LAB; with a height part a
 * horizontal element followed by a vertical one) or of a height label (HGT_LAB "h_<datum>",
 * a vertical element alone; "h_msl" writes nothing) to stream, without a line end, with the
 * names of def_shp.txt in the table directory. Nothing is written on failure. Returns 0; -2 no
 * def_shp.txt; -3 the file does not begin with the label "def_shp"; -4 a part of the label has
 * no line in its section (or a height label whose main part is not "h"); -5 not a coordinate
 * or height label; -6 the composed brackets do not balance or the write failed. */
GK_API int fputshpprj(FILE* stream, const geo_lab* lab);

/* Reads one WKT (ESRI or OGC form; blanks, line ends and underscores are ignored) from stream
 * and builds the coordinate label it describes with conv_lab. The text may hold at most 1023
 * significant characters. Returns 0 label built, all projection parameters found; 3 label built,
 * some parameters missing and defaulted; 4 the label reader refused the label text built (or
 * no projection line matched); 2 no datum line matched; 1 no known element (the end mark of
 * the keyword list was met); -1 empty, too long or unbalanced text (def_shp.txt not opened);
 * -2 no def_shp.txt; -3 not a def_shp file. On any result but 0 and 3 lab holds no label
 * (lab_type 0). */
GK_API int fgetshpprj(FILE* stream, geo_lab* lab);

/* Transforms a shapefile data set (in_shp: a path containing ".shp"; its .shx, .dbf beside it)
 * from the coordinate system of in_lab to that of out_lab into out_shp (and its .shx, .dbf and
 * .prj), record by record: every record keeps its length and position, every vertex goes
 * through gd_trans (N = Y, E = X; H = Z for Z types when two_d is 0 and both labels carry
 * heights, otherwise Z values are copied), bounding boxes and the Z range are recomputed, M
 * values are copied (fill values when the header's M range is 0 .. 0), the .dbf is copied
 * unchanged and the .prj written by fputshpprj.
 * Geographic sides hold degrees unless their unit is "rad". Memory use does not grow with the
 * file. count receives the number of transformed points; msg (GK_TRANSLATE_MSG_LNG bytes or
 * null) a message on failure. The paths are not modified.
 * Returns the number of points, or: -98 an input file missing (or a path without ".shp");
 * -99 an output file cannot be created, or names an input file; -97 writing the output
 * failed; -96 an unknown shape type, or a main file whose records do not fit its length (the
 * message says which record and why); -95 no .prj could be composed for out_lab (the .shp,
 * .shx and .dbf are complete; no .prj is left); below -2 gd_trans failed at a vertex (msg:
 * its report). On every failure but -95 no output file of the set is left behind. */
GK_API int vokshp_tr(const char* in_shp, const char* out_shp, int two_d, const geo_lab* in_lab,
                     const geo_lab* out_lab, int* count, char* msg);

/* Translates the DSFL file in_path into out_path (created or replaced) in the coordinate system
 * of out_lab (a coordinate label of the DSFL system table: S34S, S34J, S45B, U32, U33, U32E,
 * U33E, U32W, U33W, KP2000J/S/B; with a height part one of DVR90, DNNGI, DNNGM): the header
 * commands %H1, %H2, %H3, %H4/%H5, %H6 and %H9 are rewritten, every coordinate of %T..,
 * %P1K, %L.K and %F.K is transformed with gd_trans, every other command is copied. err_txt
 * (GK_TRANSLATE_MSG_LNG bytes) receives the messages. Returns 0 (frame errors alone still
 * give 0), -5 the driver reported an illegal transformation, -50 input not opened, -51
 * output not opened, the same file as the input, or not completely written, -52 not DSFL,
 * -53 .. -57 a header command twice, -58/-59 system unknown, -60 system label not read (also
 * for the local system "LOK"), -61 %H3 before %H1, -62/-63 wrong layout, -65 %H2 and the
 * layout disagree, -66 output label unusable, -67 dimension and output height disagree, -68
 * syntax or transformation errors counted (the good points are written), -69 %H1 or %H3
 * missing. */
GK_API int tr_DSFL(const char* in_path, const char* out_path, const geo_lab* out_lab,
                   char* err_txt);

/* <<< end translators >>> */

/* ======================================================================================
 * MGRS references and SINEX lines
 * ====================================================================================== */

/* >>> translators: utmtmgr, getsinexlin, getsinexver, putsinexver, putsinexval <<< */

/* Size, NUL included, of an MGRS reference: zone, band, 100-km square, 1 to 5 digits each of
 * easting and northing ("32UNG0000070000"). */
#define GK_MGRS_LNG 16

/* UTM coordinates of a UTM label <-> MGRS reference (80S to 84N).
 * direct 1: N, E (metres, in label's zone) to the reference mgr (GK_MGRS_LNG bytes) with
 *   digits per coordinate (below 1: 1, above 5: 5); positions are rounded to the nearest unit
 *   of the last digit, not truncated.
 * direct -1: the reference mgr (7, 9, 11, 13 or 15 characters) to the south-west corner of its
 *   cell.
 * Both give N, E in the zone of the reference and the latitude B and longitude L (radians) of
 * the point. A point more than 3 degrees from the label's central meridian is expressed in
 * the zone that contains it (the standard zone of its longitude). Returns the reference's zone
 * minus the label's zone, or -100 with a message on standard output (outputs untouched): a
 * label that is not UTM, a point outside the latitudes, or a reference that is not
 * well-formed (length, digits, letters I or O, a band, column or row letter that does not
 * exist there). The label is read only. */
GK_API int utmtmgr(const geo_lab* label, int direct, double* N, double* E, double* B, double* L,
                   char* mgr, int digits);

/* SINEX lines (at most 80 characters). Line states, owned by the caller: 1 header "%=SNX"
 * read; 101..126 inside a block (codes in the order of the block titles FILE/REFERENCE ..
 * SOLUTION/NORMAL_EQUATION_MATRIX); -101..-126 that block closed; + 1000 a comment line in
 * the header part or a block; -1 "%=ENDSNX" (or "%ENDSNX") read; -9999 not SINEX, an unknown block title or
 * a refused version. */
#define GK_SINEX_LNG 82 /* line buffer: 81 characters and the NUL */
/* Reads the next non-empty line (line ends: LF, CR, NUL, end of stream) into line
 * (GK_SINEX_LNG bytes) and updates *state. A longer line comes as 81 characters without a
 * state change and its rest as the next line. Returns the characters stored, 0 at the end. */
GK_API int getsinexlin(char* line, int* state, FILE* stream);
/* After the header line (state 1): its version in hundredths into *version (2.10: 210);
 * versions other than 210 and above 202 set the state to -9999, as does any other state.
 * Returns the state. */
GK_API int getsinexver(const char* line, int* state, int* version);
/* With state 1, writes version (0..999, hundredths) as "d.dd" at characters 6..9 of the
 * header line (at least 10 characters); otherwise the state becomes -9999. Returns it. */
GK_API int putsinexver(char* line, int* state, int version);
/* Writes value into the estimate field, characters 47..67 (from 0) of line (GK_SINEX_LNG
 * bytes; a shorter line is padded with blanks): ".36286762824489500E+7", "-.3628676282448950E+7";
 * an exponent of two or three digits takes mantissa digits. 0, or -1 for a value that is not
 * a number (line untouched). */
GK_API int putsinexval(char* line, double value);

/* <<< end translators >>> */

/* ======================================================================================
 * Observation labels
 * ====================================================================================== */

/* >>> observations: obs_lab, conv_obs <<< */

/* Observation label reader (kind 9); see the kind-reader contract above. Reading fills lab
 * as an obs_lab with the mean errors of the type table (separator 'D'), of the stream (source
 * "input") or of the parameter text, and returns 9; 0 with lab_type 0 for an unknown kind or
 * type or missing values; 63 for a monocomparator coordinate system that is refused. Printing
 * ("output": short line, "OUTPUT": with description, "SURVEY": full dump) returns 9 or 0. */
GK_API int conv_obs(const char* source, const struct lab_def* def, geo_lab* lab,
                    const void* extra);

/* <<< end observations >>> */

/* ======================================================================================
 * EPSG codes
 * ====================================================================================== */

/* >>> epsg: epsg_lab, epsg_of_lab, epsg_list <<< */

/* A text "EPSG:<code>" (any case; blanks around the code allowed) names the coordinate system
 * of a mini-label: the one that epsg.txt (a reference file: current directory, then the table
 * directory) gives the code. Returns 1 with that label in label (size bytes), 0 when text is
 * no EPSG reference (label and why untouched: use text as a label), -1 when the code is not
 * one we can express, the file is missing, or the label would not fit: why (why_size bytes,
 * may be null) then says so, naming the code. The file is read once per process. */
GK_API int epsg_lab(const char* text, char* label, size_t size, char* why, size_t why_size);

/* The first EPSG code that epsg.txt gives label (compared as written there), or 0. */
GK_API int epsg_of_lab(const char* label);

/* Entry index (from 0) of epsg.txt: its code, label and EPSG name (each cut to its buffer;
 * label or name may be null). Returns 1 for a code we express, -1 for a code listed as not
 * expressible (label ""; name then ends with the reason), 0 past the last entry. */
GK_API int epsg_list(int index, int* code, char* label, size_t label_size, char* name,
                     size_t name_size);

/* <<< end epsg >>> */

/* ======================================================================================
 * Batch transformation and concurrent use
 * ====================================================================================== */

/* >>> driver: gd_trans_n <<< */

/* Transforms count points from i_lab to o_lab: for every point k what
 * gd_trans(i_lab, o_lab, N[k], E[k], H[k], &Nout[k], &Eout[k], &Hout[k], &ghgt[k], req_gh,
 * gh_set, usertxt, tr_error) delivers, status[k] exactly, coordinates, heights and geoid heights
 * within 5e-9 m (1e-14 rad; vector kernels with their own elementary functions do some steps),
 * and the reports of points that fail or warn written to tr_error in the order of the points.
 * The points are worked in blocks, each step of the plan over a whole block (heights through
 * the geoid too, the geoid looked up between the steps); nothing is allocated per point.
 * Arrays are addressed with byte strides, as in PROJ's proj_trans_generic: element k of N is at
 * (const char*)N + k * N_stride; a stride of 0 means contiguous (sizeof the element). N, E,
 * Nout and Eout are required; H null gives every point height 0; Hout, ghgt and status may be
 * null (not written). An output array may be the very input array (same address and stride,
 * transformed in place) but must not overlap it otherwise.
 * Returns the lowest status of the points (0 for count 0), or -5 with the report
 * "gd_trans_n(no input or output)" when a required array is null. */
GK_API int gd_trans_n(const geo_lab* i_lab, const geo_lab* o_lab, size_t count, const double* N,
                      size_t N_stride, const double* E, size_t E_stride, const double* H,
                      size_t H_stride, double* Nout, size_t Nout_stride, double* Eout,
                      size_t Eout_stride, double* Hout, size_t Hout_stride, double* ghgt,
                      size_t ghgt_stride, int32_t* status, size_t status_stride, int8_t req_gh,
                      struct geoid_set* gh_set, const char* usertxt, FILE* tr_error);

/* Concurrent use. Every function of this header may be called from several threads at once,
 * on these terms:
 *  - Plans and caches (gd_trans's and gd_t_val's plans, the regional functions' plans and
 *    bridge labels, set_tpd's descriptor, f_nxt's position, listing positions) are kept per
 *    thread: each thread sees exactly the behaviour of a single-threaded program, and a plan
 *    made on one thread is never used by another.
 *  - Reference data (def_grs.txt, def_dtm.txt, the table directory, the driver's
 *    height-difference table) is shared by all threads and read under a lock.
 *  - Caller-owned records are the caller's to share: a geoid_set (its block cache changes with
 *    every look-up), an output array, the coef array of ptg_d and a report stream must not be
 *    used by two threads at the same time; label records may be shared read-only.
 *  - settabdir changes the directory for every thread; call it before transforming, not while
 *    other threads read reference files. The listings of set_grs and set_dtm keep one position
 *    for the process. */

/* <<< end driver >>> */

#ifdef __cplusplus
}
#endif

#endif /* GEOKERN_H */
