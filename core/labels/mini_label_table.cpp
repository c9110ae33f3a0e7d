// The mini-label vocabulary of the label reader, row for row. Order matters: the first row
// whose pattern matches wins, so e.g. "utm**n" must stay behind "utm**".
#include "labels/mini_label_table.hpp"

#include "labels/latin1.hpp"

namespace gk::labels {

// lab_type, 1st code, 2nd code, region, pattern, sepch, rsv, datum, masked, parameters, P.D.,
// rsv, parameter text, description
const std::array<lab_def, kMiniLabelRows> kMiniLabels = {{
    {9, 1, 0, 0, "gg", 0, 0, "", 0, 2, 0, 0, "", "Geometric Geodesy"},  // 1
    {9, 2, 0, 0, "rg", 0, 0, "", 0, 2, 0, 0, "", "Red. geom. Geodesy"},  // 2
    {9, 3, 0, 0, "ni", 0, 0, "", 0, 2, 0, 0, "", "Levelling. observ."},  // 3
    {9, 4, 0, 0, "cb", 0, 0, "", 0, 1, 0, 0, "", "Coordinate Block (anblock)"},  // 4
    {9, 4, 0, 0, "ph", 0, 0, "", 0, 1, 0, 0, "", "Photogrammetry"},  // 5
    {9, 5, 0, 0, "mono", 0, 0, "", 0, 1, 0, 0, "", "Monocomparator"},  // 6
    {9, 6, 0, 0, "gr", 0, 0, "", 0, 1, 0, 0, "", "Gravimetr. observ."},  // 7
    {9, 55, 0, 0, "mean", 0, 0, "", 0, 1, 0, 0, "", "Monocomparator"},  // 8
    {16, 1, 0, 0, "cond", 0, 0, "", 0, 1, 0, 0, "", "Condition"},  // 9
    {1, 1, 3, 0, "crt", 0, 0, "", 0, 0, 0, 0, "", "Cartesian 3-d coord"},  // 10
    {1, 1, 9, 0, "ts", 0, 0, "", 0, 0, 0, 0, "", "Cartesian 3-d coord in DB Time Serie"},  // 11
    {1, 2, 0, 0, "geo", 0, 0, "", 0, 0, 0, 0, "", "Geographical coord (Lat, Lon)"},  // 12
    {1, 2, -1, 0, "geoi", 0, 0, "", 0, 0, 0, 0, "", "Geographical coord (Lon, Lat)"},  // 13
    {1, 3, 0, 0, "utm**", 0, 0, "", 1, 0, 0, 0, "", "UTM zone ** (** = 2 digits) (N, E)"},  // 14
    {1, 3, 100, 0, "utmi**", 0, 0, "", 1, 0, 0, 0, "", "UTM zone ** (** = 2 digits) (E, N)"},  // 15
    {1, 3, 1, 0, "utm**n", 0, 0, "", 1, 0, 0, 0, "", "UTM zone **, North. LAT (N, E)"},  // 16
    {1, 3, 101, 0, "utmi**n", 0, 0, "", 1, 0, 0, 0, "", "UTM zone **, North. LAT (E, N)"},  // 17
    {1, 3, -1, 0, "utm**s", 0, 0, "", 1, 0, 0, 0, "", "UTM zone **, South. LAT (N, E)"},  // 18
    {1, 3, -101, 0, "utmi**s", 0, 0, "", 1, 0, 0, 0, "", "UTM zone **, South. LAT (E, N)"},  // 19
    {1, 3, 9, 0, "tsu**", 0, 0, "", 1, 0, 0, 0, "", "utm zone ** in DB Time Serie"},  // 20
    {1, 3, 10, 0, "kp2000j", 0, 0, "", 0, 0, 1, 0, "P.D.", "KortProjektion 2000 Jylland EUREF89"},  // 21
    {1, 3, 11, 0, "kp2000s", 0, 0, "", 0, 0, 1, 0, "P.D.", "KortProjektion 2000 Sj\xE6lland EUREF89"},  // 22
    {1, 3, 12, 0, "kp2000b", 0, 0, "", 0, 0, 1, 0, "P.D.", "KortProjektion 2000 Bornholm EUREF89"},  // 23
    {1, 3, 14, 0, "kfmr", 0, 0, "", 0, 0, 1, 0, "P.D.", "Kbh Frb Metroring Referencesystem"},  // 24
    {1, 3, 15, 0, "dktm1", 0, 0, "", 0, 0, 1, 0, "P.D.", "DKTM1 EUREF89 (E, N)"},  // 25
    {1, 3, 16, 0, "dktm2", 0, 0, "", 0, 0, 1, 0, "P.D.", "DKTM2 EUREF89 (E, N)"},  // 26
    {1, 3, 17, 0, "dktm3", 0, 0, "", 0, 0, 1, 0, "P.D.", "DKTM3 EUREF89 (E, N)"},  // 27
    {1, 3, 18, 0, "dktm4", 0, 0, "", 0, 0, 1, 0, "P.D.", "DKTM4 EUREF89 (E, N)"},  // 28
    {1, 3, 2, 0, "itm", 0, 0, "", 0, 5, 0, 0, "B0 N0 Lc Ec Scale", "ITM, GAUSS-KR (N, E)"},  // 29
    {1, 3, -2, 0, "itmi", 0, 0, "", 0, 5, 0, 0, "B0 N0 Lc Ec Scale", "ITMI, GAUSS-KR (E, N)"},  // 30
    {1, 3, 3, 0, "asb", 0, 0, "", 0, 0, 1, 0, "P.D.", "\xD8resund bridge proj."},  // 31
    {1, 3, 5, 0, "eetm**", 0, 0, "", 1, 0, 1, 0, "P.D.", "Estonian Gauss-Kr **, 3dg.z"},  // 32
    {1, 3, 6, 0, "eetm*", 0, 0, "", 1, 0, 1, 0, "P.D.", "Estonian Gauss-Kr  *, 3dg.z"},  // 33
    {1, 3, 7, 0, "eebm", 0, 0, "", 1, 0, 1, 0, "P.D.", "Estonian Base Map"},  // 34
    {1, 3, 8, 0, "tm**", 0, 0, "", 1, 0, 0, 0, "", "Gauss-Kr ** dg, 3dg.z, scale 1.0"},  // 35
    {1, 4, 0, 0, "mrc", 0, 0, "", 0, 4, 0, 0, "B0 N0 Lc Ec", "Mercator projection"},  // 36
    {1, 4, 2, 0, "dmrc", 0, 0, "", 0, 0, 1, 0, "P.D.", "Dansk Merkator"},  // 37
    {1, 4, 1, 0, "dm", 0, 0, "", 0, 0, 1, 0, "P.D.", "Dansk Merkator"},  // 38
    {1, 4, 9, 0, "mrc0", 0, 0, "", 0, 0, 0, 0, "", "Mercator projection zero"},  // 39
    {1, 5, 1, 0, "lmb", 0, 0, "", 0, 5, 0, 0, "B0 N0 Lc Ec Bc", "Lambert conf. con."},  // 40
    {1, 5, 2, 0, "dlmb", 0, 0, "", 0, 6, 0, 0, "B0 N0 Lc Ec B1 B2", "Lambert 2 par. c. con."},  // 41
    {1, 5, 3, 0, "elmb", 0, 0, "", 0, 6, 0, 0, "B0 N0 Lc Ec B1 B2", "Lambert eql. c. con."},  // 42
    {1, 5, 6, 0, "gk*w", 0, 0, "", 1, 0, 1, 0, "P.D.", "GI conf. con, W-Gr\xF8nland"},  // 43
    {1, 5, 7, 0, "gk*e", 0, 0, "", 1, 0, 1, 0, "P.D.", "GI conf. con, E-Gr\xF8nland"},  // 44
    {1, 5, 10, 0, "eel2p", 0, 0, "", 0, 0, 1, 0, "P.D.", "Estonian Lambert, 2 std par."},  // 45
    {1, 5, 11, 0, "eelmne", 0, 0, "", 0, 0, 1, 0, "P.D.", "Estonian Lambert, EPV37, 2 std par."},  // 46
    {1, 5, 12, 0, "eelmse", 0, 0, "", 0, 0, 1, 0, "P.D.", "Estonian Lambert, EPV37, 2 std par."},  // 47
    {1, 6, 1, 0, "npstg", 0, 0, "", 0, 0, 0, 0, "", "North polar stereogr. proj."},  // 48
    {1, 6, -1, 0, "spstg", 0, 0, "", 0, 0, 0, 0, "", "South polar stereogr. proj."},  // 49
    {1, 6, 2, 0, "upsn", 0, 0, "", 0, 0, 0, 0, "", "Universal polar stereogr N"},  // 50
    {1, 6, -2, 0, "upss", 0, 0, "", 0, 0, 0, 0, "", "Universal polar stereogr S"},  // 51
    {1, 6, 3, 0, "stg", 0, 0, "", 0, 5, 0, 0, "Bc Nc Lc Ec scale", "Stereogr. projection"},  // 52
    {1, 6, 4, 0, "estg", 0, 0, "", 0, 6, 0, 0, "Bc Nc Lc Ec B1 B2", "Eql. Stereogr. projection"},  // 53
    {1, 6, 5, 0, "bnpstg", 0, 0, "", 0, 2, 0, 0, "B1 Scale", "NP Stereogr. projection with scale at lat"},  // 54
    {1, 6, -5, 0, "bspstg", 0, 0, "", 0, 2, 0, 0, "B1 Scale", "SP Stereogr. projection with scale at lat"},  // 55
    {1, 7, 1, 0, "safle", 0, 0, "", 0, 0, 0, 0, "", "Sansom-Flamsteed eq.pr., ell."},  // 56
    {1, 7, 2, 0, "safl", 0, 0, "", 0, 0, 0, 0, "", "Sansom-Flamsteed equiv. proj."},  // 57
    {1, 7, 3, 0, "lmbac", 0, 0, "", 0, 0, 0, 0, "", "Lambert equiv. cyl. proj."},  // 58
    {1, 7, 4, 0, "lmbap", 0, 0, "", 0, 0, 0, 0, "", "Lambert equiv. pol. proj. (N)"},  // 59
    {1, 7, 5, 0, "lmbaps", 0, 0, "", 0, 0, 0, 0, "", "Lambert equiv. pol. proj. (S)"},  // 60
    {1, 7, 6, 0, "auth", 0, 0, "", 0, 0, 0, 0, "", "Authalic geogr. crd"},  // 61
    {1, 2, 132, 0, "tcgeo", 0, 0, "", 0, 0, 0, 0, "P.D.", "TR technical geographical, ed50"},  // 62
    {1, 2, 2, 0, "gsgeo", 0, 0, "", 0, 0, 1, 0, "P.D.", "geogr. crd, gs"},  // 63
    {1, 2, 3, 0, "gsbgeo", 0, 0, "", 0, 0, 1, 0, "P.D.", "geogr. crd, gsb"},  // 64
    {1, 2, 5, 0, "fg50", 0, 0, "", 0, 0, 1, 0, "P.D.", "fe geogr. crd, ed50"},  // 65
    {1, 3, 50, 0, "fu50", 0, 0, "", 0, 0, 1, 0, "P.D.", "utm zone 29, top_ed50"},  // 66
    {1, 2, 4, 0, "fg54", 0, 0, "", 0, 0, 1, 0, "P.D.", "fe geogr. crd, fd54"},  // 67
    {1, 3, 13, 0, "etrs-tm**", 0, 0, "", 1, 0, 1, 0, "P.D.", "ETRS89 zone ** (** = 2 digits)"},  // 68
    {1, 3, 13, 0, "ETRS-TM**", 0, 0, "", 1, 0, 1, 0, "P.D.", "ETRS89 zone ** (** = 2 digits)"},  // 69
    {1, 5, 4, 0, "fk54", 0, 0, "", 0, 0, 1, 0, "P.D.", "Conf. con. F\xE6r\xF8, fd 54"},  // 70
    {1, 5, 5, 0, "fke", 0, 0, "", 0, 0, 1, 0, "P.D.", "Conf. con. F\xE6r\xF8, euref89"},  // 71
    {1, 5, 8, 0, "fk89", 0, 0, "", 0, 0, 1, 0, "P.D.", "Conf. con. F\xE6r\xF8, fd 54a"},  // 72
    {1, 5, 13, 0, "etrs-lcc", 0, 0, "", 0, 0, 1, 0, "P.D.", "ETRS89 Lambert Conformal Conical"},  // 73
    {1, 5, 13, 0, "ETRS-LCC", 0, 0, "", 0, 0, 1, 0, "P.D.", "ETRS89 Lambert Conformal Conical"},  // 74
    {1, 5, 14, 0, "lmbhjo", 0, 0, "", 0, 0, 1, 0, "P.D.", "Lambert Conf. Con. Hj\xF8rsey ISLAND"},  // 75
    {1, 5, 15, 0, "islmb", 0, 0, "", 0, 0, 1, 0, "P.D.", "Lambert Conf. Con. WGS84 ISLAND"},  // 76
    {1, 7, 7, 0, "etrs-laea", 0, 0, "", 0, 0, 1, 0, "P.D.", "ETRS89 Lambert Azimuthal Equal Area"},  // 77
    {1, 7, 7, 0, "ETRS-LAEA", 0, 0, "", 0, 0, 1, 0, "P.D.", "ETRS89 Lambert Azimuthal Equal Area"},  // 78
    {1, 2, 10, 0, "eegeo", 0, 0, "", 0, 0, 1, 0, "P.D.", "geogr. crd, Pulkovo 1942"},  // 79
    {1, 1, 10, 0, "eecrt", 0, 0, "", 0, 0, 1, 0, "P.D.", "geogr. crd, Pulkovo 1942"},  // 80
    {1, 3, 132, 0, "tc32", 0, 0, "", 0, 0, 0, 0, "P.D.", "TR technical utm zone 32, ed50"},  // 81
    {1, 8, 1, 0, "s34j", 0, 0, "", 0, 0, 1, 0, "P.D.", "System 1934 Jylland"},  // 82
    {1, 8, 2, 0, "s34s", 0, 0, "", 0, 0, 1, 0, "P.D.", "System 1934 Sj\xE6lland"},  // 83
    {1, 8, 3, 0, "s45b", 0, 0, "", 0, 0, 1, 0, "P.D.", "System 1945 Bornholm"},  // 84
    {1, 8, -3, 0, "s34b", 0, 0, "", 0, 0, 1, 0, "P.D.", "System 1945 Bornholm"},  // 85
    {1, 9, 1, 0, "gs", 0, 0, "", 0, 0, 1, 0, "P.D.", "GS conf. con. DK"},  // 86
    {1, 9, 3, 0, "gsb", 0, 0, "", 0, 0, 1, 0, "P.D.", "GS conf. con. Bornholm"},  // 87
    {1, 10, 0, 0, "kk", 0, 0, "", 0, 0, 1, 0, "P.D.", "Kbh. komm. system"},  // 88
    {1, 10, 1, 0, "os", 0, 0, "", 0, 0, 1, 0, "P.D.", "Ostenfeldt system"},  // 89
    {1, 11, 0, 0, "crt2u", 0, 0, "", 0, 0, 1, 0, "", "Loc. 2-dim crdsys undef. orient."},  // 90
    {1, 11, 1, 0, "crt2cl", 0, 0, "", 0, 0, 1, 0, "", "Loc. 2-dim crdsys clockwize"},  // 91
    {1, 11, 2, 0, "crt2acl", 0, 0, "", 0, 0, 1, 0, "", "Loc. 2-dim crdsys anti-clw."},  // 92
    {1, 11, 3, 0, "crt2w", 0, 0, "", 0, 0, 1, 0, "", "Loc. 2-dim crdsys west pos."},  // 93
    {1, 3, -3, 0, "dks", 0, 0, "", 0, 0, 1, 0, "P.D.", "\xD8resund bridge proj, sp"},  // 94
    {1, 3, 4, 0, "sb", 0, 0, "", 0, 0, 1, 0, "P.D.", "SB bridge proj."},  // 95
    {1, 3, -4, 0, "sbf", 0, 0, "", 0, 0, 1, 0, "P.D.", "SB bridge proj., inverted"},  // 96
    {1, 3, 38, 0, "rt38g", 0, 0, "", 0, 0, 1, 0, "P.D.", "RT38g, 2.5 gon vest"},  // 97
    {1, 3, 90, 0, "rt90g", 0, 0, "", 0, 0, 1, 0, "P.D.", "RT90g, 2.5 gon vest"},  // 98
    {1, 3, -39, 0, "qng24", 0, 0, "", 0, 0, 1, 0, "P.D.", "Qatar National Grid System 1924"},  // 99
    {1, 3, -40, 0, "qbc2001", 0, 0, "", 0, 0, 1, 0, "P.D.", "Qatar Bahrain Causeway 2001"},  // 100
    {1, 3, -41, 0, "qng", 0, 0, "", 0, 0, 0, 0, "", "Qatar National Grid"},  // 101
    {1, 12, 1, 0, "rt90v", 0, 0, "", 0, 0, 1, 0, "P.D.", "RT90v, spec. for dks"},  // 102
    {1, 12, 2, 0, "rt38v", 0, 0, "", 0, 0, 1, 0, "P.D.", "RT38v, spec. for dks"},  // 103
    {1, 16, 1, 0, "geoid", 0, 0, "", 0, 0, 0, 0, "", "Geoid heights"},  // 104
    {1, 16, 2, 0, "defl", 0, 0, "", 0, 0, 0, 0, "", "Deflections of the vertical"},  // 105
    {1, 17, 0, 0, "ellh", 0, 0, "", 0, 0, 0, 0, "", "Ellipsoidal heights"},  // 106
    {1, 18, 0, 0, "gravi", 0, 0, "", 0, 0, 0, 0, "", "Gravity"},  // 107
    {1, 18, 1, 0, "gfree", 0, 0, "", 0, 0, 0, 0, "", "Free Air Gravity"},  // 108
    {1, 18, 2, 0, "gboug", 0, 0, "", 0, 0, 0, 0, "", "Bouguer Gravity"},  // 109
    {1, 18, 3, 0, "gnorm", 0, 0, "", 0, 0, 0, 0, "", "Normal Gravity"},  // 110
    {2, 33, 0, 0, "h", 0, 0, "", 0, 0, 0, 0, "", "Metric Heights"},  // 111
    {2, 33, 8, 0, "ch", 0, 0, "", 0, 0, 0, 0, "", "Metric Heights with conditions in Groups"},  // 112
    {2, 33, 9, 0, "hts", 0, 0, "", 0, 0, 0, 0, "", "Metric Height in DB Time Serie"},  // 113
    {2, 34, 0, 0, "hort", 0, 0, "", 0, 0, 0, 0, "", "Orthometric Heights"},  // 114
    {2, 35, 0, 0, "hnorm", 0, 0, "", 0, 0, 0, 0, "", "Normal Heights"},  // 115
    {2, 36, 0, 0, "hpot", 0, 0, "", 0, 0, 0, 0, "", "Geopotential Heights"},  // 116
    {2, 36, 8, 0, "chpot", 0, 0, "", 0, 0, 0, 0, "", "Geopotential Heights with conditions in Groups"},  // 117
    {2, 37, 0, 0, "hdyn", 0, 0, "", 0, 0, 0, 0, "", "Dynamic Heights"},  // 118
    {2, 38, 0, 0, "hsec", 0, 0, "", 0, 0, 1, 0, "P.D.", "uplift rates mm/year"},  // 119
    {12, 0, 0, 0, "nnr", 0, 0, "", 0, 0, 1, 0, "geo_wgs84", "Plate_motion-label"},  // 120
    {4, 0, 0, 0, "wor", 0, 0, "", 0, 0, 0, 0, "", "Adj_res-label"},  // 121
    {33, 0, 0, 0, "idt", 0, 0, "", 0, 0, 0, 0, "", "Ident-label"},  // 122
    {34, 0, 0, 0, "jdf", 0, 0, "", 0, 0, 0, 0, "", "Jobdef-label"},  // 123
    {5, 0, 0, 0, "phoc", 0, 0, "", 0, 0, 0, 0, "", "Photo_oc-label"},  // 124
    {63, 0, 0, 0, "stop", 0, 0, "", 0, 0, 0, 0, "", "Stop-label"},  // 125
}};

// The key is the pair of separator and lab_type, so '_' stands twice, once for 1 and once for 9.
// Order has no effect here, since separator_allowed only asks whether a pair occurs.
// kSeparatorRows has to follow when a row is added: too small a size does not compile, too large a
// one leaves value-initialised rows at the end. A hex escape takes in all hex digits behind it, so
// \xF8 ends properly before 'j' but would not before a letter from a to f.
const std::array<SeparatorRow, kSeparatorRows> kSeparators = {{
    {'_', 1, "Ingen H\xF8jder"},
    {'E', 1, "Ellipsoide-h\xF8jder"},
    {'N', 1, "--> H _h_msl"},
    {'H', 1, "Height System included"},
    {'L', 1, "Location koor"},
    {'_', 9, "Input af obsmiddelf."},
    {'D', 9, "Std middelfejl for obs."},
}};

// Compares main with the pattern of one row, character by character and with regard to case, which
// is why etrs-tm** and ETRS-TM** have a row each and "Etrs-tm32" fits neither. main must be the
// mini-label alone, with separator and datum cut off: "utm32_euref89" fits no row. The answer is
// only yes or no; which digits stood at the stars is not reported, and their range is not checked,
// so "utm99" matches as well.
bool row_matches(const lab_def& row, std::string_view main, bool allow_mask) {
  // The view measures the name up to its terminating NUL and copies nothing, so a row has to hold
  // a terminated name.
  std::string_view pattern(row.name);
  // Equal length is needed before the loop, which indexes pattern with the positions of main. It
  // also keeps near relatives apart: "utm32n" has six characters and cannot fall into "utm**" with
  // five, and "utm3" fits no row, so a one-digit zone has to be written "utm03".
  if (pattern.size() != main.size()) return false;
  // The caller and the row must both agree to masking. Rows with mask 0 keep their digits literal:
  // "kp2000j" would turn into "kp****j" and miss its own row if it were masked. With allow_mask
  // false, "utm32" fails at '3' against '*', and only the literal text "utm**" fits that row.
  const bool masked = allow_mask && row.mask != 0;
  for (std::size_t i = 0; i < main.size(); ++i) {
    char c = main[i];
    // A masked row sees each digit of main as a star, so its pattern must not contain a literal
    // digit, which could never be equal. "utm32n" becomes "utm**n" and fits, while "utm3n2"
    // becomes "utm*n*" and fails. A star already in main is left alone, so "utm**" and "utm3*"
    // pass too.
    if (masked && latin1::is_digit(static_cast<unsigned char>(c))) c = '*';
    if (c != pattern[i]) return false;
  }
  // An empty main gets here without a comparison if the pattern is empty too, so a row with an
  // empty name would accept it.
  return true;
}

// The result points into kMiniLabels, which lives as long as the program: the caller may keep the
// pointer and must not free it. The row describes the pattern and not the text, so "utm32" and
// "utm33" both give the row whose name is "utm**", and the zone has to be taken from main.
const lab_def* find_row(std::string_view main, bool allow_mask) {
  // The loop variable must stay a reference, because &row of a copy would point to a local that is
  // gone after the return. With masking, "utm32" passes rows 1 to 13 on length alone and stops at
  // row 14; "geoid" passes "geoi" at row 13 and is found at row 104. Where two patterns fit the
  // same text, the later row is never returned.
  for (const lab_def& row : kMiniLabels)
    if (row_matches(row, main, allow_mask)) return &row;
  // Reached for "dktm5", for instance, as only dktm1 to dktm4 are listed, and for an empty main,
  // because each listed pattern has at least one character. Callers must test for null before they
  // read a field.
  return nullptr;
}

// Tells whether sep may stand in a label of this lab_type. sep is compared as a byte value from 0
// to 255, so a caller that holds it in a plain char should convert it through unsigned char first.
// Case counts: 'E' is listed, 'e' is not.
bool separator_allowed(int lab_type, int sep) {
  // Other types, heights for example, have no row in kSeparators, so without this exit they would
  // be refused with each separator. Here they pass with any value, 0 included.
  if (lab_type != CRD_LAB && lab_type != OBS_LAB) return true;
  // Both halves must hold in the same row: 'D' is listed for 9 alone, so together with 1 it finds
  // nothing. The cast keeps r.sep from turning negative where char is signed; the listed
  // separators are ASCII and come through it unchanged.
  for (const SeparatorRow& r : kSeparators)
    if (r.lab_type == lab_type && static_cast<unsigned char>(r.sep) == sep) return true;
  // This is also the answer for sep 0, which no listed row has: a missing separator is not taken
  // for '_'.
  return false;
}

}  // namespace gk::labels
