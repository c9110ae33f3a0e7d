// Printing a coordinate label: the mini-label line ("output"), the short description
// ("OUTPUT") and the full dump of every field ("SURVEY").
#include "labels/conv_crd.hpp"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

namespace gk::crd {
namespace {

// Indexed by cstm; the empty first entry lets the numbers 1 to 9 be used unshifted. Callers must
// check the range first.
constexpr const char* kTypeName[10] = {"",
                                       "3-d Cartesian",
                                       "Geographic",
                                       "Transversal Mercator",
                                       "Mercator",
                                       "Lambert c. conical",
                                       "Stereographic",
                                       "Equal-area",
                                       "System 1934/45",
                                       "GS conf. conical"};

// Returns a copy, so callers can hold an angle and a length descriptor side by side. A unit that
// set_tpd refuses gives a zeroed descriptor.
tpd descriptor(const char* unit, int ln, int dec) {
  const tpd* t = set_tpd(unit, ln, dec);
  return t != nullptr ? *t : tpd{};
}

// Name of datum nr, or false when the file has none of that number.
bool datum_name(int nr, char* name) {
  // Emptied first, so the buffer holds a valid string even when the number is refused.
  name[0] = '\0';
  // The number is narrowed to 16 bits for set_dtm, and 0 means lookup by name there, so only 1 to
  // 32767 may pass. A label without a datum has -2 and stops here.
  if (nr < 1 || nr > 32767) return false;
  char p_name[MLBLNG] = {}, e_name[MLBLNG] = {};
  int16_t p_dtm = 0;
  dtm_shift shift{};
  return set_dtm(static_cast<int16_t>(nr), name, &p_dtm, p_name, e_name, &shift) >= 1;
}

bool ellipsoid_name(int nr, char* name) {
  name[0] = '\0';
  if (nr < 1) return false;
  grs g{};
  return set_grs(nr, name, &g, nullptr) >= 0;
}

// The value is formatted to text first, so fmt must hold exactly one string conversion and no
// numeric one.
void put_value(FILE* out, const char* fmt, double v, const tpd& t, const char* flags) {
  char buf[GK_PUTG_LNG] = {};
  sputg(buf, v, &t, flags);
  std::fprintf(out, fmt, buf);
}

// The mini-label as text, bounded by the record's buffer.
std::string_view mlb_text(const crd_lab& c) { return {c.mlb, strnlen(c.mlb, MLBLNG)}; }

// Writes the values in the order read_parameters takes them, with the same conditions on cstm and
// mode.
void print_parameters(const crd_lab& c, FILE* out, bool survey) {
  const tpd ang = descriptor("sx", 9, 255);
  const tpd len = descriptor("m ", 9, 255);
  const bool polar5 = c.cstm == 6 && (c.mode == 5 || c.mode == -5);
  char sbuf[40];
  auto scale = [&](double s) {
    format_scale(sbuf, sizeof sbuf, s);
    std::fputs(sbuf, out);
  };
  if (!survey) std::fputs("  ", out);
  if (!polar5) {
    fputg(out, c.B0, &ang, "u");
    fputg(out, c.N0, &len, "u");
    fputg(out, c.L0, &ang, "u");
    fputg(out, c.E0, &len, "u");
  }
  if (c.cstm == 3) scale(c.scale);
  if (c.cstm == 5) {
    fputg(out, c.B1, &ang, "u");
    if (c.mode == 2 || c.mode == 3) fputg(out, c.B2, &ang, "u");
  }
  if (c.cstm == 6) {
    if (c.mode == 3) {
      scale(c.scale);
    } else if (c.mode == 4) {
      fputg(out, c.B1, &ang, "u");
      fputg(out, c.B2, &ang, "u");
    } else if (polar5) {
      // Undo the set-up, which turned the scale at B1 into the scale at the pole.
      const double e = std::sqrt(c.f * (2.0 - c.f));
      // For a sphere f and e are 0 and h is 1, so the scale at B1 becomes scale * 2 * a / Qn. If
      // Qn is 0 the stored scale is printed unchanged, which avoids a division by zero.
      const double h = std::pow((1.0 - e) / (1.0 + e), e / 2.0);
      fputg(out, c.B1, &ang, "u");
      scale(c.Qn != 0.0 ? c.scale * 2.0 * c.a * h / ((1.0 - c.f) * c.Qn) : c.scale);
    }
  }
  if (survey) std::fputs("\n", out);
}

void print_output(const crd_lab& c, FILE* out, bool known, const char* prefix, const char* rname) {
  std::fputs("\n*\n", out);
  // Keeps the index inside kTypeName; systems above 9 print no type line.
  if (c.cstm >= 1 && c.cstm <= 9) std::fprintf(out, "\nCoordinates:        %s", kTypeName[c.cstm]);
  if (known) std::fprintf(out, "\nRegion:%-6s   %6s -> %-15s", " ", prefix, rname);
  char name[GK_DTM_LIST_LNG];
  if (datum_name(c.datum, name)) std::fprintf(out, "\nDatum:     %9s%s", " ", name);
  if (ellipsoid_name(c.ellipsoid, name)) std::fprintf(out, "\nEllipsoid: %9s%s", " ", name);
  std::fprintf(out, "\n  a       =        %14.4f m", c.a);
  // The inverse is shown only for a real flattening. A sphere has f = 0, which would divide by
  // zero, and is shown as f itself.
  if (c.f > 0.0 && c.f < 1.0)
    std::fprintf(out, "\n  1/f     =       %12.5f", 1.0 / c.f);
  else
    std::fprintf(out, "\n  f       =       %12.5f", c.f);
  if (c.h_ix > 0 && datum_name(c.h_dtm, name)) std::fprintf(out, "\nHeight Datum: %9s%s", " ", name);
  std::fputs("\n;\n", out);
}

void print_survey(const crd_lab& c, FILE* out, bool known, const char* prefix, const char* rname) {
  const tpd ang = descriptor("sx", 12, 6);
  const tpd len = descriptor("m ", 12, 8);
  const std::string_view mlb = mlb_text(c);
  // A blank stands in when sepix lies outside the text, as it does for a label that is only a main
  // part.
  const char sepch = (c.sepix >= 0 && static_cast<std::size_t>(c.sepix) < mlb.size()) ? c.mlb[c.sepix] : ' ';
  // An owned copy ends in a zero byte, which the %s conversions below rely on; the view alone does
  // not promise one.
  const std::string mlbs(mlb);

  std::fprintf(out, "\nlng       = %15ld", static_cast<long>(sizeof(crd_lab)));
  std::fprintf(out, "\nlab_type  = %15d", c.lab_type);
  std::fprintf(out, "         version   = %15d", c.version);
  std::fprintf(out, "\nmlb       = %15s", mlbs.c_str());
  std::fprintf(out, "\nsepch     = %15c", sepch);
  std::fprintf(out, "         compl     = %15d", c.compl_);
  std::fprintf(out, "\ninit      = %15d", c.init);
  std::fprintf(out, "         p_seq     = %15d", c.p_seq);
  std::fprintf(out, "\nncoord    = %15d", c.ncoord);
  std::fprintf(out, "         region    = %15d", c.region);
  if (known) std::fprintf(out, "\n%27s%9s%-6s    =     %-15s", " ", " ", prefix, rname);

  char name[GK_DTM_LIST_LNG];
  std::fprintf(out, "\ndatum     = %15d", c.datum);
  // A label with datum -2 gets neither the datum name nor the ellipsoid line. The parent datum is
  // shown only if the datum itself was found.
  if (c.datum > 0) {
    const bool found = datum_name(c.datum, name);
    if (found) std::fprintf(out, "%9s%s", " ", name);
    std::fprintf(out, "\nellipsoid = %15d", c.ellipsoid);
    if (ellipsoid_name(c.ellipsoid, name)) std::fprintf(out, "%9s%s", " ", name);
    if (found) {
      std::fprintf(out, "\npar. dtm  = %15d", c.par_dtm);
      if (datum_name(c.par_dtm, name)) std::fprintf(out, "%9s%s", " ", name);
    }
  }
  if (c.h_ix > 0) {
    std::fprintf(out, "\nHeight Dtm= %15d", c.h_dtm);
    if (datum_name(c.h_dtm, name)) std::fprintf(out, "%9s%s", " ", name);
    std::fprintf(out, "\nHeight ix = %15d", c.h_ix);
    // h_ix is the place in mlb where the height part starts, and it is checked against the length
    // before it is used as an offset.
    if (static_cast<std::size_t>(c.h_ix) < mlb.size()) std::fprintf(out, "%9s%s", " ", mlbs.c_str() + c.h_ix);
  }
  std::fprintf(out, "\ncstm      = %15d", c.cstm);
  std::fprintf(out, "         mode      = %15d", c.mode);
  std::fprintf(out, "\nS_lat     = %15d", c.S_lat);
  std::fprintf(out, "         S_crd     = %15d", c.S_crd);
  std::fprintf(out, "\nW_lng     = %15d", c.W_lng);
  std::fprintf(out, "         W_crd     = %15d", c.W_crd);

  const double f = c.f;
  // The shape values all derive from f: with f = 0.01, e2 is 0.01 * 1.99 = 0.0199, n is 0.01 /
  // 1.99 = 0.005025 and eprim2 is 0.0199 / 0.9801 = 0.020304.
  const double e2 = f * (2.0 - f);
  put_value(out, "\na         = %s", c.a, len, "g ");
  if (f > 0.0 && f < 1.0)
    std::fprintf(out, "\n1/f       = %21.14f", 1.0 / f);
  else
    std::fprintf(out, "\nf         = %21.14f", f);
  std::fprintf(out, "  (n       = %15.14e)", f / (2.0 - f));
  std::fprintf(out, "\n (e2      = %21.14e)", e2);
  std::fprintf(out, " (eprim2  = %15.14e)", e2 / ((1.0 - f) * (1.0 - f)));

  put_value(out, "\nB0        = %s", c.B0, ang, "g ");
  put_value(out, "\nN0        = %s", c.N0, len, "g ");
  put_value(out, "\nL0        = %s", c.L0, ang, "g ");
  put_value(out, "\nE0        = %s", c.E0, len, "g ");
  std::fprintf(out, "\nscale     = %21.14f", c.scale);
  put_value(out, "\nB1        = %s", c.B1, ang, "g ");
  put_value(out, "\nB2        = %s", c.B2, ang, "g ");
  std::fprintf(out, "\ntol       =      %15.0f my", c.tol * 1e6);
  std::fprintf(out, "\nimit      =  %15d", c.imit);
  put_value(out, "\nQn        = %15s", c.Qn, len, "g ");
  put_value(out, "\nZb        = %s", c.Zb, len, "g ");
  // For cstm 8 the field cP is shown as a curvature, in exponent form because fixed decimals would
  // lose a very small value.
  if (c.cstm == 8)
    std::fprintf(out, "\ns34 curv. = %15.14e", c.cP);
  else
    std::fprintf(out, "\ncP        = %15.14f", c.cP);

  // Prints five coefficients from each array side by side. roff shifts only the printed number on
  // the right, so 5 labels them 5 to 9 while r is still read from 0.
  auto table = [&](const char* left, const char* right, const double* l, const double* r, int roff) {
    std::fputs(left, out);
    std::fputs(right, out);
    for (int k = 0; k < 5; ++k) {
      std::fprintf(out, "\n  %3d   %+22.14e", k, l[k]);
      std::fprintf(out, "      %3d   %+22.14e", k + roff, r[k]);
    }
  };
  // Equal-area labels use the first pair of arrays for authalic latitudes, hence the other
  // heading, and the UTM pair is not printed for them.
  if (c.cstm == 7) {
    table("\n\n     Authalic -> Geogr.", "                  Geogr. -> Authalic", c.gauss_to_geo, c.geo_to_gauss, 5);
  } else {
    table("\n\n        Gauss -> Geogr.", "                  Geogr. -> Gauss", c.gauss_to_geo, c.geo_to_gauss, 5);
    table("\n\n        UTM -> Geogr.", "                    Geogr. -> UTM", c.utm_to_geo, c.geo_to_utm, 0);
  }

  const dtm_shift& s = c.dtm_shift;
  std::fputs("\n\n   Datum shift parameters", out);
  std::fprintf(out, "\n    type   %4d", s.type);
  std::fprintf(out, "\n    tx     %+8.3f m", s.tx);
  std::fprintf(out, "\n    ty     %+8.3f m", s.ty);
  std::fprintf(out, "\n    tz     %+8.3f m", s.tz);
  // Shown as the difference from 1, so a shift without scale change prints 0. The matrix below
  // likewise has 1 taken off its diagonal, and an identity rotation prints as zeros.
  std::fprintf(out, "\n    dm     %+7.6e", s.scale - 1.0);
  std::fputs("\n  ROTATION-MATRIX - (DIAGONAL 1.0).", out);
  for (int i = 0; i < 3; ++i)
    std::fprintf(out, "\n    %+9.6e  %+9.6e  %+9.6e", s.rot[i][0] - (i == 0 ? 1.0 : 0.0),
                 s.rot[i][1] - (i == 1 ? 1.0 : 0.0), s.rot[i][2] - (i == 2 ? 1.0 : 0.0));
  std::fprintf(out, "\n\n%s slut\n", mlbs.c_str());
}

}  // namespace

void format_scale(char* buf, std::size_t size, double scale) {
  // Ten decimals first, then the zeros are cut: 0.9996 goes from " 0.9996000000" to " 0.9996", and
  // 1 becomes " 1.0".
  std::snprintf(buf, size, " %12.10f", scale);
  const char* point = std::strchr(buf, '.');
  // A text without a point, such as that of an infinite value, is left as it is.
  if (point == nullptr) return;
  std::size_t end = std::strlen(buf);
  // Two places from the point cover the point and one digit, so the loop cannot strip the last
  // decimal.
  const std::size_t keep = static_cast<std::size_t>(point - buf) + 2;  // one decimal at least
  while (end > keep && buf[end - 1] == '0') --end;
  buf[end] = '\0';
}

// Prints the label line first and then, by source, the short description or the full dump. source
// must not be null, and any other word gives the line alone.
int print_label(const char* source, const crd_lab& c, FILE* out) {
  if (c.lab_type != CRD_LAB) {
    std::printf("\nconv_crd called with wrong lab_type %d", c.lab_type);
    return 0;
  }
  // Without a stream this serves as a plain check of the label kind.
  if (out == nullptr) return c.lab_type;
  const std::string_view src(source);
  const bool survey = src == "SURVEY";
  const bool big = src == "OUTPUT";

  if (survey) std::fputs("\n\f     COORD-LABEL:\n # ", out);
  char prefix[8] = {}, rname[64] = {};
  const bool known = c.region != 0 && conv_rgn(c.region, prefix, rname) > 0;
  // The region prefix is left out when imit is set. The value 3, as for ed50, is the exception and
  // suppresses it only in the survey form.
  if (known && (c.imit == 0 || (!survey && c.imit == 3))) std::fprintf(out, "%s_", prefix);

  // A copy, so that shortening the text for print leaves the label itself unchanged.
  std::string text(mlb_text(c));
  if (c.h_cstm == 33 && c.h_mode == 0 && c.h_dtm == 202) {
    // The default height datum prints as the short 'N' form.
    if (c.sepix >= 0 && static_cast<std::size_t>(c.sepix) < text.size()) text[static_cast<std::size_t>(c.sepix)] = 'N';
    // Cuts off the height part together with the character before it: with h_ix = 11 the first 10
    // characters remain.
    if (c.h_ix >= 1 && static_cast<std::size_t>(c.h_ix - 1) < text.size()) text.resize(static_cast<std::size_t>(c.h_ix - 1));
  }
  std::fputs(text.c_str(), out);

  if (big && c.mode == 9) {
    if (c.cstm == 1) std::fputs("    * crt time series in Data Base ;", out);
    if (c.cstm == 3) std::fputs("    * utm time series in Data Base ;", out);
  }
  // Only these four systems have parameters that print_parameters can write; tabled constants have
  // compl_ 1 and are not repeated.
  if (c.compl_ == 2 && c.cstm >= 3 && c.cstm <= 6) print_parameters(c, out, survey);
  if (survey && c.cstm == 1 && c.mode == 9) std::fputs("    * crt time series in Data Base ;", out);
  if (c.datum >= 6 && c.datum <= 8) {
    // Params::epoch stores -1 when the label gave no date, and then the date is said to stand with
    // the coordinates.
    if (c.date > 0.0)
      fputcw(out, c.date, 2);
    else
      std::fputs("  * date at coords ;", out);
  }
  if (big) print_output(c, out, known, prefix, rname);
  if (survey) print_survey(c, out, known, prefix, rname);
  return c.lab_type;
}

}  // namespace gk::crd
