// Reference ellipsoids: lookup in def_grs.txt, the constants of the level ellipsoid
// (Somigliana-Pizzetti normal gravity field, as published for GRS 1980) and the reports.
//
// The closed formulas contain q0, q0' and arctan(e')/e'; they are summed as series in e'^2 so
// that a sphere (e' = 0) needs no special case and small e' loses no digits to cancellation.
#include "labels/set_grs.hpp"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <numbers>
#include <string>
#include <string_view>
#include <vector>

#include "labels/def_items.hpp"
#include "tables/tabdir.hpp"

namespace gk::ellipsoid {
namespace {

constexpr int kTerms = 8;  // series up to e'^16

// Series in x = e'^2, each summed from its highest term down (Horner):
//   atan(e')/e' = sum_{n>=0} (-1)^n x^n / (2n+1)
//   q0  = 2 e'^3 S(x),  S(x) = sum_{m>=1} (-1)^(m+1) m x^(m-1) / ((2m+1)(2m+3))
//   q0' = 6 x T(x),     T(x) = sum_{m>=1} (-1)^(m+1)   x^(m-1) / ((2m+1)(2m+3))
struct Series {
  double atan_ratio;
  double S;
  double T;
};

Series series(double x) {
  Series r{0.0, 0.0, 0.0};
  for (int n = kTerms; n >= 0; --n) {
    r.atan_ratio = r.atan_ratio * x + ((n % 2 == 0) ? 1.0 : -1.0) / (2.0 * n + 1.0);
  }
  for (int m = kTerms; m >= 1; --m) {
    const double sign = (m % 2 == 1) ? 1.0 : -1.0;
    const double den = (2.0 * m + 1.0) * (2.0 * m + 3.0);
    r.S = r.S * x + sign * m / den;
    r.T = r.T * x + sign / den;
  }
  return r;
}

double eprime2(double f) { return f * (2.0 - f) / ((1.0 - f) * (1.0 - f)); }

double quadrant_factor(double n) {
  const double n2 = n * n;
  return 1.0 + n2 / 4.0 + n2 * n2 / 64.0 + n2 * n2 * n2 / 256.0;
}

// J2 from f: J2 = e^2/3 - (2/45) w^2 E^3 / (GM q0), with E^3 / q0 = b^3 / (2 S).
double j2_of(double a, double f, double gm, double w) {
  const double b = a * (1.0 - f);
  const Series s = series(eprime2(f));
  return f * (2.0 - f) / 3.0 - w * w * b * b * b / (45.0 * gm * s.S);
}

// Fixed-point solution of the J2 relation for f.
bool f_of_j2(double a, double j2, double gm, double w, double* f_out) {
  double f = 1.5 * j2 + w * w * a * a * a / (2.0 * gm);
  for (int it = 0; it < 100; ++it) {
    if (!(f >= 0.0 && f < 1.0)) return false;
    const double b = a * (1.0 - f);
    const Series s = series(eprime2(f));
    const double e2 = 3.0 * j2 + w * w * b * b * b / (15.0 * gm * s.S);
    if (!(e2 >= 0.0 && e2 < 1.0)) return false;
    const double f_new = 1.0 - std::sqrt(1.0 - e2);
    const bool done = std::fabs(f_new - f) < 1e-14 * f_new || f_new == f;
    f = f_new;
    if (done) {
      *f_out = f;
      return true;
    }
  }
  return false;
}

}  // namespace

bool level_ellipsoid(const Defining& d, grs* out, double* toise) {
  *toise = 0.0;
  if (d.mode < 1 || d.mode > 4) return false;
  grs g{};
  g.omg = d.fourth;
  auto flattening = [](double v) { return v >= 1.0 ? 1.0 / v : v; };
  switch (d.mode) {
    case 1:
      g.a = d.first;
      g.J2 = d.nr == 4 ? -std::sqrt(5.0) * d.second : d.second;  // 4 gives the normalised C20
      g.GM = d.third;
      if (!(g.a > 0.0 && g.GM > 0.0) || !f_of_j2(g.a, g.J2, g.GM, g.omg, &g.f)) return false;
      break;
    case 2:
    case 3:
      g.a = d.first;
      g.f = flattening(d.second);
      if (d.mode == 2) {
        g.geq = d.third;
        if (!(g.a > 0.0 && g.f >= 0.0 && g.f < 1.0)) return false;
        const double b = g.a * (1.0 - g.f);
        const Series s = series(eprime2(g.f));
        g.GM = g.a * b * (g.geq + g.omg * g.omg * g.a * (1.0 + s.T / (2.0 * s.S)));
      } else {
        g.GM = d.third;
      }
      break;
    case 4: {
      double n = 0.0;
      if (d.nr == 15) {
        n = d.second;  // third flattening
        g.f = 2.0 * n / (1.0 + n);
      } else {
        g.f = flattening(d.second);
        n = g.f / (2.0 - g.f);
      }
      double degree = d.first;
      if (d.nr == 7) *toise = std::exp(0.6673484054641172);
      if (d.nr == 8) *toise = std::exp(0.6673350504705778);
      if (d.nr == 15) *toise = 1.9490363103;
      if (*toise != 0.0) degree *= *toise;
      g.a = degree * (180.0 / std::numbers::pi) * (1.0 + n) / quadrant_factor(n);
      g.GM = d.third;
      break;
    }
  }
  if (!(g.a > 0.0 && g.f >= 0.0 && g.f < 1.0 && g.GM > 0.0) || !std::isfinite(g.a)) return false;

  const double a = g.a, f = g.f, w = g.omg, gm = g.GM;
  const double b = a * (1.0 - f);
  const Series s = series(eprime2(f));
  const double m = w * w * a * a * b / gm;
  if (d.mode != 1) g.J2 = j2_of(a, f, gm, w);
  g.U0 = gm * s.atan_ratio / b + w * w * a * a / 3.0;
  // e' q0' / q0 = 3 T / S
  const double gamma_a = gm / (a * b) * (1.0 - m - m * s.T / (2.0 * s.S));
  const double gamma_b = gm / (a * a) * (1.0 + m * s.T / s.S);
  if (d.mode != 2) g.geq = gamma_a;
  g.ksf = (b * gamma_b - a * gamma_a) / (a * gamma_a);
  const double n = f / (2.0 - f);
  g.Mkv = a * (std::numbers::pi / 2.0) * quadrant_factor(n) / (1.0 + n);
  // Constants beyond the range of doubles (a huge omega or gravity) give no level ellipsoid,
  // not one of infinities.
  for (const double v : {g.J2, g.GM, g.omg, g.U0, g.geq, g.ksf, g.Mkv}) {
    if (!std::isfinite(v)) return false;
  }
  *out = g;
  return true;
}

bool number_item(std::string_view item, double* value) {
  if (item.empty() || item.size() > 64) return false;
  char buf[72];
  std::memcpy(buf, item.data(), item.size());
  buf[item.size()] = '\0';
  char* end = nullptr;
  const double v = std::strtod(buf, &end);
  if (end != buf + item.size() || !std::isfinite(v)) return false;
  *value = v;
  return true;
}

namespace {

bool is_word(std::string_view item) {
  const unsigned char c = item.empty() ? 0 : static_cast<unsigned char>(item[0]);
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 0xC0;
}

}  // namespace

bool third_item(std::string_view item, double* value) {
  if (item == "KMW84") return *value = kGMW84, true;
  if (item == "GEQ") return *value = kGeq, true;
  if (item == "KM") return *value = kGM, true;
  if (item.size() > 3 && item.substr(0, 2) == "KM") {
    double x = 0.0;
    if (!number_item(item.substr(3), &x)) return false;
    double r = 0.0;
    switch (item[2]) {
      case '*': r = kGM * x; break;
      case '+': r = kGM + x; break;
      case '-': r = kGM - x; break;
      case '/': r = kGM / x; break;
      default: return false;
    }
    // Like a plain number, the result must be finite ("KM/0" is no GM).
    if (!std::isfinite(r)) return false;
    return *value = r, true;
  }
  return number_item(item, value);
}

bool fourth_item(std::string_view item, double* value) {
  if (item == "OMEGA") return *value = kOmega, true;
  if (is_word(item)) return *value = 0.0, true;
  if (!number_item(item, value)) return false;
  if (*value < 0.0) *value = kOmega;
  return true;
}

}  // namespace gk::ellipsoid

namespace {

using gk::ellipsoid::Defining;

// The open definition file and the positions that live for the process.
struct GrsFile {
  FILE* fp = nullptr;
  std::string path;
  long start = 0;       // after the first label
  long list_pos = -1;   // next entry of a running listing; -1: no listing
};
GrsFile file;
// The file and its positions are shared by every thread: one call at a time uses them.
std::recursive_mutex file_mutex;

// Opens def_grs.txt on first use. 0 when open, else the result of set_grs.
int open_file() {
  if (file.fp != nullptr) return 0;
  file.path = gk::tables::reference_file("def_grs.txt");
  if (file.path.empty()) return -2;
  file.fp = std::fopen(file.path.c_str(), "r");
  if (file.fp == nullptr) return -1;
  char label[MLBLNG] = "";
  if (fgetlhtx(file.fp, label) != 0 || std::strcmp(label, "def_grs") != 0) {
    std::printf("\n*** set_grs: %s not a GRS definition file ;\n", file.path.c_str());
    std::fclose(file.fp);
    file.fp = nullptr;
    return -2;
  }
  file.start = std::ftell(file.fp);
  file.list_pos = -1;
  return 0;
}

using gk::defs::integer;
using gk::defs::items_of;

// One entry: its label and data line. `ok` is false when the data line is missing or unreadable.
struct Entry {
  char name[MLBLNG] = "";
  bool stop = false;  // "stop" or the end of the file
  bool ok = false;
  Defining def;
  std::string first_text;  // the first length as written (printed by '*' in mode 4)
};

// Reads the next entry. A data line that is really the next label is left for the next read,
// so one truncated entry does not hide the following one.
Entry next_entry() {
  Entry e;
  if (fgetlhtx(file.fp, e.name) != 0 || std::strcmp(e.name, "stop") == 0) {
    e.stop = true;
    return e;
  }
  char line[GK_LINE_LNG];
  int n_items = 0;
  const long before = std::ftell(file.fp);
  if (fgetln(line, &n_items, file.fp) < 0) return e;
  const auto it = items_of(line);
  if (!it.empty() && it[0][0] == '#') {
    std::fseek(file.fp, before, SEEK_SET);
    return e;
  }
  if (it.size() < 6) return e;
  using gk::ellipsoid::number_item, gk::ellipsoid::third_item, gk::ellipsoid::fourth_item;
  e.ok = integer(it[0], &e.def.nr) && integer(it[1], &e.def.mode) &&
         number_item(it[2], &e.def.first) && number_item(it[3], &e.def.second) &&
         third_item(it[4], &e.def.third) && fourth_item(it[5], &e.def.fourth);
  e.first_text = std::string(it[2]);
  return e;
}

void copy_name(char* dst, const char* src) {
  std::snprintf(dst, MLBLNG, "%s", src);
}

void brief_heading(FILE* out) {
  std::fprintf(out, "\n\n   Ellipsoid    VOK-nr");
  std::fprintf(out, "             a            1/f");
}

void brief_report(FILE* out, const char* name, int nr, const grs& g) {
  std::fprintf(out, "\n   %-12s %4d", name, nr);
  std::fprintf(out, "%6s%14.4f m", " ", g.a);
  if (g.f != 0.0) {
    std::fprintf(out, "%16.8f", 1.0 / g.f);
  } else {
    std::fprintf(out, "  Sf\xE6risk");
  }
}

void full_report(FILE* out, char cmd, const char* name, int nr, int mode, const grs& g,
                 const std::string& first_text, double toise, bool user) {
  const int p = cmd == '*' ? 12 : 6;
  std::fprintf(out, "\n\nEllipsoid = %14s\nVOK_nmb: %17d", name, nr);
  std::fprintf(out, "\n\na   = %20.*g m       definition.", p + 6, g.a);
  if (mode == 4 && cmd == '*') {
    double degree = 0.0;
    if (!gk::ellipsoid::number_item(first_text, &degree)) degree = 0.0;
    std::fprintf(out, "\nmg  = %20.*g", 18, degree);
    if (toise != 0.0) {
      std::fprintf(out, " toises  m/toise = %14.12f", toise);
    } else {
      std::fprintf(out, " m");
    }
  }
  if (g.f != 0.0) {
    std::fprintf(out, "\n1/f = %20.*g", p + 6, 1.0 / g.f);
    if (mode != 1) std::fprintf(out, "         definition.");
  }
  if (cmd == '*' || g.f == 0.0) {
    std::fprintf(out, "\nf   =   %17.*e", p + 4, g.f);
    if (mode != 1) std::fprintf(out, "     definition.");
  }
  std::fprintf(out, "\nJ2  = %20.*e", p, g.J2);
  if (mode == 1) std::fprintf(out, "         definition.");
  std::fprintf(out, "\nGM  = %20.*e m3/s2", p, g.GM);
  if (mode != 2) std::fprintf(out, "   definition.");
  std::fprintf(out, "\nomg = %20.*e rad/s   definition.", p, g.omg);
  std::fprintf(out, "\nU0  = %20.*e m2/s2", p, g.U0);
  std::fprintf(out, "\ngeq = %20.*e m/s2", p, g.geq);
  if (mode == 2) std::fprintf(out, "    definition.");
  std::fprintf(out, "\nksf = %20.*e", p, g.ksf);
  std::fprintf(out, "\nMkv = %20.*g m", p + 6, g.Mkv);
  if (user) {
    std::fprintf(out, "\nUser-defined Geodetic Reference System.");
    std::fprintf(out, "\nDefining parameters are indicated.");
  }
  std::fprintf(out, "\n");
}

int illegal_mode(int mode, grs* g) {
  std::printf("\n** set_grs: mode %d is illegal\n", mode);
  g->a = 0.0;
  return -1;
}

// User-defined ellipsoid "#d" from the values supplied in g.
int user_defined(const char* digits, grs* g, Defining* d) {
  int mode = 0;
  if (!integer(digits, &mode)) mode = 0;
  d->nr = 0;
  d->mode = mode;
  d->first = g->a;
  d->fourth = g->omg > 0.0 ? g->omg : gk::ellipsoid::kOmega;
  const double gm = g->GM > 0.0 ? g->GM : gk::ellipsoid::kGM;
  switch (mode) {
    case 1: d->second = g->J2; d->third = gm; break;
    case 2: d->second = g->f; d->third = g->geq > 0.0 ? g->geq : gk::ellipsoid::kGeq; break;
    case 3:
    case 4: d->second = g->f; d->third = gm; break;
    default: return illegal_mode(mode, g);
  }
  double toise = 0.0;
  if (!gk::ellipsoid::level_ellipsoid(*d, g, &toise)) return illegal_mode(mode, g);
  return 0;
}

int set_grs_impl(int nr, char* name, grs* g, FILE* stream) {
  char cmd = 0;
  const char* wanted = nullptr;  // name to find; empty: next entry of the listing
  if (nr == -1) {
    if (name == nullptr) return -2;
    if (name[0] == '!' || name[0] == '?' || name[0] == '*') {
      cmd = name[0];
      wanted = name + 1;
    } else {
      wanted = name;
    }
    if (wanted[0] == '#') {
      Defining d;
      const int r = user_defined(wanted + 1, g, &d);
      if (r == 0 && cmd != 0 && stream != nullptr) {
        if (cmd == '!') {
          brief_report(stream, wanted, 0, *g);
        } else {
          full_report(stream, cmd, wanted, 0, d.mode, *g, "", 0.0, true);
        }
      }
      return r;
    }
  }
  if (const int r = open_file(); r != 0) return r;

  const bool listing = cmd != 0 && wanted[0] == '\0';
  if (listing && file.list_pos < 0 && cmd == '!' && stream != nullptr) brief_heading(stream);
  std::fseek(file.fp, listing && file.list_pos >= 0 ? file.list_pos : file.start, SEEK_SET);

  for (;;) {
    Entry e = next_entry();
    if (e.stop) {
      if (listing) {
        file.list_pos = -1;
        return -1;
      }
      if (cmd == 0 && name != nullptr) copy_name(name, "undef ell");
      g->a = 0.0;
      return -2;
    }
    bool match = listing;
    if (!listing) match = nr == -1 ? std::strcmp(e.name, wanted) == 0 : (e.ok && e.def.nr == nr);
    if (!match) continue;
    if (listing) file.list_pos = std::ftell(file.fp);
    if (!e.ok) {
      std::printf("\n*** set_grs: %s: bad data line of %s ;\n", file.path.c_str(), e.name);
      g->a = 0.0;
      return -1;
    }
    double toise = 0.0;
    if (e.def.mode < 1 || e.def.mode > 4) return illegal_mode(e.def.mode, g);
    if (!gk::ellipsoid::level_ellipsoid(e.def, g, &toise)) {
      std::printf("\n*** set_grs: %s: no level ellipsoid for %s ;\n", file.path.c_str(), e.name);
      g->a = 0.0;
      return -1;
    }
    if (cmd == 0) {
      if (name != nullptr) copy_name(name, e.name);
    } else if (stream != nullptr) {
      if (cmd == '!') {
        brief_report(stream, e.name, e.def.nr, *g);
      } else {
        full_report(stream, cmd, e.name, e.def.nr, e.def.mode, *g, e.first_text, toise, false);
      }
    }
    return e.def.nr;
  }
}

}  // namespace

void gk::defs::close_grs_file() {
  const std::lock_guard lock(file_mutex);
  if (file.fp != nullptr) std::fclose(file.fp);
  file = GrsFile{};
}

extern "C" GK_API int set_grs(int nr, char* name, grs* g, FILE* stream) {
  try {
    if (g == nullptr) return -2;
    const std::lock_guard lock(file_mutex);
    return set_grs_impl(nr, name, g, stream);
  } catch (...) {
    return -1;
  }
}
