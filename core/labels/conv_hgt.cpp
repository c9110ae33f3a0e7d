// Height labels ("h_dvr90", "hort_dnn", "hsec"): a kind of height on a height datum. The
// datum comes from the datum definition file; when the datum part names no datum it may name
// an ellipsoid instead (datum -2).
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "geokern.h"
#include "labels/latin1.hpp"

namespace {

// Turns a height label definition into a height record, or prints such a record, with the source
// word choosing between the two. Parsing composes the label text, resolves the datum name to an
// ellipsoid and computes the checksum last. Printing looks names up again by the numbers stored in
// the record. A refusal shows as lab_type 0 and result 0; the code counts on the header and the
// height record sharing that field.
constexpr int16_t kRegionDK = 17483;
constexpr int16_t kRegionEE = 17733;
constexpr std::size_t kNameLng = 256;  // names and listing lines from the definition files

const char* height_type_name(int cstm) {
  switch (cstm) {
    case 33: return "Metric Heights";
    case 34: return "Orthometric Heights";
    case 35: return "Normal Heights";
    case 36: return "Geopotential Heights";
    case 37: return "Dynamic Heights";
    case 38: return "uplift rates (_msl)";
    default: return "";
  }
}

// The text carries its own leading line break, so callers write it unchanged; null means there is
// no extra line.
const char* special_datum_line(int datum) {
  if (datum == 201) return "\nLocal Reference Level";
  if (datum == 207) return "\nMIDLERTIDIGT REGNENIVEAU : BENYT DVR90";
  return nullptr;
}

// The empty test must come before name[0] is read. The cast keeps Latin-1 letters above 127 from
// turning negative where char is signed.
bool is_lookup_name(std::string_view name) {
  return !name.empty() && gk::latin1::is_alpha(static_cast<unsigned char>(name[0]));
}

// Clears only the type and leaves the other fields as they were; the 0 lets callers return the
// refusal directly.
int refuse(geo_lab* lab) {
  lab->u_hdr.lab_type = 0;
  return 0;
}

int parse(const lab_def* def, geo_lab* lab) {
  if (def == nullptr || def->lab_type != HGT_LAB) {
    std::printf("\nconv_hgt called with wrong lab_type %d", def != nullptr ? def->lab_type : 0);
    return refuse(lab);
  }
  hgt_lab& h = lab->u_h_lab;
  // Clearing comes after the definition check, so a call with the wrong kind changes nothing but
  // the type.
  std::memset(&h, 0, sizeof(h));
  h.lab_type = HGT_LAB;
  h.version = 4;
  h.compl_ = def->npar == 0 ? 1 : 0;
  h.cstm = def->cstm;
  h.mode = def->mode;
  h.region = def->region;
  h.ncoord = 1;
  h.scale = 1.0;
  h.imit = 0;

  std::string_view main(def->name != nullptr ? def->name : "");
  std::string dtm_name(def->dtm != nullptr ? def->dtm : "");
  const int sep = def->sepch;
  // 'L' overrides both name parts: without a predefined datum the text becomes "hLmsl" and sepix
  // 1.
  if (sep == 'L') {
    main = "h";
    dtm_name = "msl";
  } else if (sep != '_' && sep != 0) {
    std::printf("\nconv_hgt: illegal separator %c", static_cast<char>(sep));
    return refuse(lab);
  }
  if (sep == 0 && h.cstm == 38) dtm_name = "msl";

  // mlb: main part, separator (not '_' of a predefined row), datum unless predefined. Every
  // part must fit the record; a longer label is refused, never cut.
  std::string mlb(main);
  if (sep != 0 && !(def->pd != 0 && sep == '_')) mlb.push_back(static_cast<char>(sep));
  if (def->pd == 0) mlb += dtm_name;
  // The limit leaves room for the NUL. The datum name is tested separately because a predefined
  // row keeps it out of mlb, yet it is still copied into name below.
  if (mlb.size() > MLBLNG - 1 || dtm_name.size() > MLBLNG - 1) return refuse(lab);

  char name[kNameLng] = "";
  char p_name[kNameLng] = "";
  char e_name[kNameLng] = "";
  int16_t p_dtm = 0;
  std::memcpy(name, dtm_name.c_str(), dtm_name.size() + 1);
  struct dtm_shift shift{};
  // Only a name is looked up: the lookups read a leading '!', '?', '*' or '#' as a listing or
  // definition command, which a label must never trigger.
  const bool is_name = is_lookup_name(dtm_name);
  // Number 0 asks for a lookup by name. Text that does not start with a letter skips both lookups
  // and ends as a refused label.
  const int16_t datum = is_name ? set_dtm(0, name, &p_dtm, p_name, e_name, &shift) : int16_t{0};
  struct grs g{};
  // Starts negative so that a path without a successful ellipsoid lookup reaches the refusal
  // below.
  int ell = -2;
  if (datum > 0) {
    h.datum = datum;
    h.dtm_shift = shift;
    e_name[kNameLng - 1] = '\0';
    if (is_lookup_name(e_name)) ell = set_grs(-1, e_name, &g, nullptr);
  } else {
    // set_dtm was given name as a writable buffer, so the text is restored before it is tried as
    // an ellipsoid.
    std::memcpy(name, dtm_name.c_str(), dtm_name.size() + 1);
    if (is_name) ell = set_grs(-1, name, &g, nullptr);
    h.datum = -2;
  }
  // There is no early return here: a failed lookup still gets its text, sepix and checksum, but
  // with type 0.
  if (ell < 0) {
    h.lab_type = 0;
  } else {
    h.ellipsoid = static_cast<int16_t>(ell);
    h.a = g.a;
    h.f = g.f;
    h.par_dtm = p_dtm;
    // These datum numbers override the region given in the label. Datum 207 with region 0, for
    // example, gets kRegionDK and imit 1, and a nonzero imit drops the region prefix from the
    // survey heading.
    if (h.datum >= 203 && h.datum <= 209) {
      h.region = kRegionDK;
      h.imit = 1;
    } else if (h.datum >= 291 && h.datum <= 293) {
      h.region = kRegionEE;
      h.imit = 6;
    }
  }

  std::memcpy(h.mlb, mlb.c_str(), mlb.size() + 1);
  // Index of the separator, or of whatever follows the main part when there is none: "h_dvr90"
  // gives 1.
  h.sepix = static_cast<int16_t>(main.size());
  // Must stay after the last field assignment, so that the sum is taken over the finished record.
  h.ch_sum = labchsum(lab, &h.ch_sum);
  return h.lab_type;
}

// Name of a datum by number, or false.
bool datum_name(int nr, char* out) {
  // 0 would mean a lookup by name, and -2 marks a label with only an ellipsoid; neither has a
  // datum name. The buffer behind out must hold kNameLng bytes, as no size is passed.
  if (nr < 1) return false;
  int16_t p = 0;
  char p_name[kNameLng] = "", e_name[kNameLng] = "";
  struct dtm_shift shift{};
  out[0] = '\0';
  return set_dtm(static_cast<int16_t>(nr), out, &p, p_name, e_name, &shift) > 0;
}

bool ellipsoid_name(int nr, char* out) {
  // Unlike datums, ellipsoid number 0 is accepted; negatives are stopped because -1 asks set_grs
  // for a lookup by name.
  if (nr < 0) return false;
  struct grs g{};
  out[0] = '\0';
  return set_grs(nr, out, &g, nullptr) >= 0;
}

bool region_of(int region, char* prefix, char* name) {
  if (region == 0) return false;
  return conv_rgn(static_cast<int16_t>(region), prefix, name) > 0;
}

void print_output(const hgt_lab& h, FILE* out, bool full) {
  char prefix[64] = "", rname[kNameLng] = "";
  const bool known_region = region_of(h.region, prefix, rname);
  if (known_region) std::fprintf(out, "%s_", prefix);
  std::fprintf(out, "%s", h.mlb);
  // The short form ends here, with no line break after the label.
  if (!full) return;
  if (h.cstm == 33 && h.mode == 9) std::fputs("    * time series in Data Base ;", out);
  std::fputs("\n*\n", out);
  std::fprintf(out, "\nHeights:            %s", height_type_name(h.cstm));
  if (const char* line = special_datum_line(h.datum)) std::fputs(line, out);
  if (known_region) std::fprintf(out, "\nRegion:%-6s   %6s -> %-15s", " ", prefix, rname);
  char name[kNameLng];
  if (ellipsoid_name(h.ellipsoid, name)) {
    std::fprintf(out, "\nEllipsoid: %9s%s", " ", name);
    std::fprintf(out, "\n  a       =        %14.4f m", h.a);
    // Guards the division: f = 0.004 prints 1/f as 250.00000, while a sphere with f = 0 prints f
    // itself.
    if (h.f > 0.0 && h.f < 1.0)
      std::fprintf(out, "\n  1/f     =       %12.5f", 1.0 / h.f);
    else
      std::fprintf(out, "\n  f       =       %12.5f", h.f);
  }
  if (datum_name(h.datum, name)) std::fprintf(out, "\nDatum:     %9s%s", " ", name);
  std::fputs("\n;\n", out);
}

void print_survey(const hgt_lab& h, FILE* out) {
  char prefix[64] = "", rname[kNameLng] = "";
  const bool known_region = region_of(h.region, prefix, rname);
  std::fputs("\n\f     HEIGHT-LABEL:\n # ", out);
  if (known_region && h.imit == 0) std::fprintf(out, "%s_", prefix);
  std::fprintf(out, "%s", h.mlb);
  if (h.cstm == 33 && h.mode == 9) std::fputs("    * time series in Data Base ;", out);
  if (h.mode == 8) std::fputs("    * with conditions in Group ;", out);
  if (const char* line = special_datum_line(h.datum)) std::fputs(line, out);

  char sep = ' ';
  // The range test protects the array read. A four-letter main part standing alone puts sepix at
  // 4, on the NUL, so a blank is shown.
  if (h.sepix >= 0 && h.sepix < MLBLNG && h.mlb[h.sepix] != '\0') sep = h.mlb[h.sepix];
  std::fprintf(out, "\nlng       = %15ld", static_cast<long>(sizeof(hgt_lab)));
  std::fprintf(out, "\nlab_type  = %15d", h.lab_type);
  std::fprintf(out, "         version   = %15d", h.version);
  std::fprintf(out, "\nmlb       = %15s", h.mlb);
  std::fprintf(out, "         sepch     = %15c", sep);
  std::fprintf(out, "\ninit      = %15d", h.init);
  std::fprintf(out, "         compl     = %15d", h.compl_);
  std::fprintf(out, "\nncoord    = %15d", h.ncoord);
  std::fprintf(out, "         p_seq     = %15d", h.p_seq);
  std::fprintf(out, "\nregion    = %15d", h.region);
  if (known_region) std::fprintf(out, "%9s%-6s    =     %-15s", " ", prefix, rname);
  char name[kNameLng];
  std::fprintf(out, "\nellipsoid = %15d", h.ellipsoid);
  if (ellipsoid_name(h.ellipsoid, name)) std::fprintf(out, "%9s%s", " ", name);
  std::fprintf(out, "\ndatum     = %15d", h.datum);
  // The parent datum is listed only when the datum itself has a name, so it is left out for datum
  // -2.
  if (datum_name(h.datum, name)) {
    std::fprintf(out, "%9s%s", " ", name);
    std::fprintf(out, "\npar. dtm  = %15d", h.par_dtm);
    if (datum_name(h.par_dtm, name)) std::fprintf(out, "%9s%s", " ", name);
  }
  std::fprintf(out, "\ncstm      = %15d", h.cstm);
  std::fprintf(out, "         mode      = %15d", h.mode);

  char a_text[GK_PUTG_LNG] = "";
  tpd m_tpd = *set_tpd("m ", 10, 6);
  sputg(a_text, h.a, &m_tpd, "g ");
  std::fprintf(out, "\na         = %s", a_text);
  if (h.f > 0.0 && h.f < 1.0)
    std::fprintf(out, "\n1/f       = %21.14f", 1.0 / h.f);
  else
    std::fprintf(out, "\nf         = %21.14f", h.f);
  const double f = h.f;
  // The derived values come from f alone: f = 0.2 gives e2 = 0.2 * 1.8 = 0.36, n = 0.2 / 1.8 =
  // 0.111 and eprim2 = 0.36 / 0.64 = 0.5625.
  const double e2 = f * (2.0 - f);
  std::fprintf(out, "    (n       = %15.12e)", f / (2.0 - f));
  std::fprintf(out, "\n (e2      = %21.12e)", e2);
  std::fprintf(out, "   (eprim2  = %15.12e)", e2 / ((1.0 - f) * (1.0 - f)));
  std::fprintf(out, "\n\n%s slut\n", h.mlb);
}

// A null stream prints nothing but still returns the type, after the same type check.
int print(const char* mode, geo_lab* lab, FILE* out) {
  if (lab->u_hdr.lab_type != HGT_LAB) {
    std::printf("\nconv_hgt called with wrong lab_type %d", lab->u_hdr.lab_type);
    return refuse(lab);
  }
  const hgt_lab& h = lab->u_h_lab;
  if (out != nullptr) {
    const std::string_view m(mode);
    if (m == "SURVEY")
      print_survey(h, out);
    else
      print_output(h, out, m == "OUTPUT");
  }
  return h.lab_type;
}

}  // namespace

// The mode words are case-sensitive, and other text, including null or "input", leads to parsing.
// Only printing uses extra, as the output stream.
extern "C" GK_API int conv_hgt(const char* source, const struct lab_def* def, geo_lab* lab,
                               const void* extra) {
  // Tested first because refuse writes through lab.
  if (lab == nullptr) return 0;
  try {
    const std::string_view src(source != nullptr ? source : "");
    if (src == "output" || src == "OUTPUT" || src == "SURVEY")
      return print(source, lab, static_cast<FILE*>(const_cast<void*>(extra)));
    return parse(def, lab);
  } catch (...) {
    // String building can throw, and an exception must not cross the C interface; a half-built
    // record is marked refused instead.
    return refuse(lab);
  }
}
