// Units at the text boundary: the unit table, the four-byte descriptor, and the value readers
// (sgetg, fgetg) and writers (sputg, fputg). Inside the library angles are radians and lengths
// metres; a descriptor records which unit and print format a value came with so that it can be
// written back the same way.
#include "labels/units.hpp"

#include <array>
#include <cstdint>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "geokern.h"
#include "labels/latin1.hpp"

namespace gk::units {
namespace {

// Searched in this order: "m " comes before "m" so that 4/1 prints as "m ".
constexpr std::array<UnitRow, 39> kUnits{{
    {"sx", 1, 1, 7, 10, 206264.80624709636},
    {"tm", 1, 2, 6, 9, 13750.987083139758},
    {"N", 1, 3, 7, 10, 206264.80624709636},
    {"S", 1, 4, 7, 10, 206264.80624709636},
    {"E", 1, 5, 7, 10, 206264.80624709636},
    {"W", 1, 6, 7, 10, 206264.80624709636},
    {"nt", 1, 8, 5, 8, 3437.7467707849396},
    {"mas", 1, 9, 2, 10, 206264806.24709636},
    {"dg", 2, 1, 3, 6, 57.29577951308232},
    {"asx", 2, 2, 2, 5, 206264.80624709636},
    {"rad", 2, 3, 2, 5, 1.0},
    {"yrad", 2, 4, 6, 9, 1000000.0},
    {"cc", 2, 5, 7, 10, 636619.7723675814},
    {"gr", 2, 6, 3, 6, 63.66197723675813},
    {"gon", 2, 7, 3, 6, 63.66197723675813},
    {"mgon", 2, 8, 3, 6, 63661.97723675814},
    {"ts", 2, 9, 4, 7, 1018.5916357881301},
    {"prad", 2, 10, 6, 9, 1000000000.0},
    {"m ", 4, 1, 7, 15, 1.0},
    {"m", 4, 1, 7, 15, 1.0},
    {"my", 4, 2, 3, 15, 1000000.0},
    {"mm", 4, 3, 3, 15, 1000.0},
    {"cm", 4, 4, 3, 15, 100.0},
    {"dm", 4, 5, 3, 15, 10.0},
    {"km", 4, 6, 4, 15, 0.001},
    {"nm", 4, 7, 4, 15, 0.0005399568034557236},
    {"aum", 5, 1, 14, 14, 149597870691.0},
    {"aus", 5, 1, 14, 14, 499.0047838061},
    {"aly", 5, 1, 14, 14, 9460730472580800.0},
    {"gpu", 8, 1, 4, 15, 1.0},
    {"mpu", 8, 2, 4, 15, 1000.0},
    {"ypu", 8, 3, 4, 15, 1000000.0},
    {"gal", 10, 1, 4, 15, 1.0},
    {"mgal", 10, 2, 4, 15, 1000.0},
    {"ygal", 10, 3, 4, 15, 1000000.0},
    {"kgal", 10, 4, 4, 15, 0.001},
    {"ppm", 12, 1, 4, 15, 1000000.0},
    {"ppb", 12, 2, 4, 15, 1000000000.0},
    {"ne", 12, 3, 4, 15, 31622.776601683792},
}};

constexpr double kTwoPi = 6.283185307179586;

}  // namespace

const UnitRow* find_unit(std::string_view name) {
  for (const UnitRow& row : kUnits)
    if (name == row.name) return &row;
  return nullptr;
}

const UnitRow* find_unit(unsigned char gf, unsigned char tf) {
  for (const UnitRow& row : kUnits)
    if (row.gf == gf && row.tf == tf) return &row;
  return nullptr;
}

namespace {

// ---------------------------------------------------------------------------------------------
// Reading a value

enum Act : unsigned char { kKeepInt, kKeepDec, kKeep, kSkip, kUnit };
struct Step {
  Act act;
  unsigned char next;  // above 4 ends the scan
};
constexpr unsigned char kEnd = 5;

// Rows: 0 digit, 1 sign, 2 point, 3 blank, 4 second blank, 5 other, 6 end of text.
constexpr Step kScan[7][5] = {
    {{kKeepInt, 3}, {kKeepInt, 3}, {kKeepDec, 4}, {kKeepInt, 3}, {kKeepDec, 4}},
    {{kKeep, 1}, {kUnit, kEnd}, {kKeep, 2}, {kUnit, kEnd}, {kUnit, kEnd}},
    {{kKeep, 2}, {kKeep, 2}, {kUnit, kEnd}, {kKeep, 4}, {kUnit, kEnd}},
    {{kSkip, 0}, {kSkip, 1}, {kSkip, 2}, {kSkip, 3}, {kSkip, 4}},
    {{kSkip, 0}, {kSkip, 1}, {kUnit, kEnd}, {kUnit, kEnd}, {kUnit, kEnd}},
    {{kSkip, 0}, {kUnit, kEnd}, {kUnit, kEnd}, {kUnit, kEnd}, {kUnit, kEnd}},
    {{kUnit, kEnd}, {kUnit, kEnd}, {kUnit, kEnd}, {kUnit, kEnd}, {kUnit, kEnd}},
};

constexpr int kEof = -1;
constexpr std::size_t kNumberMax = 63;  // kept characters of one number
constexpr std::size_t kUnitMax = 4;     // longest unit name

struct Scanned {
  char number[kNumberMax + 1] = {};
  char decimals[kNumberMax + 1] = {};
  std::size_t n_number = 0, n_dec = 0;
  int int_digits = 0;
  bool too_long = false;  // longer than kept, or cut by a read limit: refused
  char unit[kUnitMax + 1] = {};
  std::size_t n_unit = 0;  // letters of the unit name (may exceed kUnitMax)
};

// Runs the scanner over a character source: get() returns the next byte or kEof.
// The character that starts the unit name has been taken from the source when the scan ends.
template <class Source>
void scan_value(Source& src, Scanned& sc) {
  int state = 0;
  bool prev_blank = false;
  auto class_of = [&](int ch) {
    if (ch == kEof || ch == 0) return 6;
    if (latin1::is_digit(static_cast<unsigned char>(ch))) return 0;
    if (ch == '+' || ch == '-') return 1;
    if (ch == '.') return 2;
    if (ch == ' ') return (prev_blank && state >= 2) ? 4 : 3;
    return 5;
  };
  auto is_letter = [](int ch) { return ch != kEof && latin1::is_alpha(static_cast<unsigned char>(ch)); };
  int c = src.get();
  for (;;) {
    // A read limit that stops the scan where the text goes on would cut the number (or the
    // unit name after it): such a value is refused, never read as a different one.
    if (c == kEof && src.beyond() != kEof) {
      const int next = src.beyond();
      if (kScan[class_of(next)][state].act != kUnit || is_letter(next)) sc.too_long = true;
    }
    const Step st = kScan[class_of(c)][state];
    switch (st.act) {
      case kKeepInt:
      case kKeepDec:
      case kKeep:
        if (sc.n_number < kNumberMax) {
          sc.number[sc.n_number++] = static_cast<char>(c);
        } else {
          sc.too_long = true;
        }
        if (st.act == kKeepInt) ++sc.int_digits;
        if (st.act == kKeepDec && sc.n_dec < kNumberMax)
          sc.decimals[sc.n_dec++] = static_cast<char>(c);
        break;
      case kSkip:
        break;
      case kUnit: {
        // The unit name: the run of letters from the current character on.
        while (is_letter(c)) {
          if (sc.n_unit < kUnitMax) sc.unit[sc.n_unit] = static_cast<char>(c);
          ++sc.n_unit;
          c = src.get_in_unit();
        }
        if (c == kEof && is_letter(src.beyond())) sc.too_long = true;
        src.end_unit(c);
        return;
      }
    }
    if (st.next > 4) return;  // not reached: every ending step reads the unit
    prev_blank = (c == ' ');
    state = st.next;
    c = src.get();
  }
}

struct StringSource {
  const unsigned char* p;
  int pos = 0;   // index of the current character
  int used = 0;  // characters up to and including the unit name
  int get() {
    int c = p[pos] ? p[pos] : kEof;
    if (c != kEof) ++pos;
    return c;
  }
  static int beyond() { return kEof; }  // the text has no read limit
  int get_in_unit() { return get(); }
  // The character c ended the unit name and is not counted; at the end of text nothing is.
  void end_unit(int c) { used = (c == kEof) ? pos : pos - 1; }
};

struct StreamSource {
  FILE* f;
  int count = 0;  // characters taken from the stream
  static constexpr int kMaxRead = 60;
  int next = kEof;  // the character after the limit, looked at and left in the stream
  bool limited = false;
  int get() {
    if (count >= kMaxRead) {
      if (!limited) {
        limited = true;
        const int c = std::getc(f);
        if (c != EOF) std::ungetc(c, f);
        next = c == EOF ? kEof : c;
      }
      return kEof;
    }
    int c = std::getc(f);
    if (c == EOF) return kEof;
    ++count;
    return c;
  }
  // The character beyond the read limit once the limit was reached, else kEof.
  int beyond() const { return next; }
  int get_in_unit() { return get(); }
  void end_unit(int) {}  // the character that ended the name stays consumed
};

// Integer and decimal parts of the scanned number as the value in the unit; packed
// sexagesimal numbers become seconds (tf < 8) or minutes ("nt").
double scanned_value(const Scanned& sc, const UnitRow& row) {
  const double number = std::strtod(sc.number, nullptr);
  if (row.gf != 1 || row.tf == 9) {
    // "mas" is a plain decimal unit: packing 100 mas as 1'40" would misread it.
    return number;
  }
  double n = std::trunc(number);
  if (std::fabs(number) >= 50.0) {
    const double m100 = std::fmod(n, 100.0);
    const double d100 = std::trunc(n / 100.0);
    if (row.tf < 8) {
      n = m100 + 60.0 * (d100 - 40.0 * std::trunc(n / 10000.0));
    } else {
      n = m100 + 60.0 * d100;
    }
  }
  // The decimals keep the number's sign also when the integer part is 0 ("-0.5").
  char frac_text[kNumberMax + 3] = "0.";
  std::memcpy(frac_text + 2, sc.decimals, sc.n_dec);
  frac_text[2 + sc.n_dec] = '\0';
  const double frac = std::strtod(frac_text, nullptr);
  double v = std::fabs(n) + frac;
  if (std::signbit(number) || n < 0) v = -v;
  return v;
}

double finish_read(const Scanned& sc, tpd* desc, const char* default_unit) {
  tpd cleared{};
  if (sc.int_digits + static_cast<int>(sc.n_dec) == 0 || sc.too_long) {
    if (desc) *desc = cleared;
    return 0.0;
  }
  const char* unit_name = sc.unit;
  if (sc.n_unit == 0) unit_name = default_unit ? default_unit : "";
  const UnitRow* row = nullptr;
  if (sc.n_unit <= kUnitMax)
    row = find_unit(std::string_view(unit_name, strnlen(unit_name, kUnitMax + 1)));
  if (!row) {
    if (desc) *desc = cleared;
    return 0.0;
  }
  const tpd t = *set_tpd(row->name, sc.int_digits, static_cast<int>(sc.n_dec));
  if (desc) *desc = t;
  double v = scanned_value(sc, *row);
  if (row->gf == 1 && (row->tf == 4 || row->tf == 6)) v = -v;
  return v / row->factor;
}

// ---------------------------------------------------------------------------------------------
// Writing a value

constexpr std::size_t kOutMax = GK_PUTG_LNG - 1;

// Blank mask of the digit grouping for a unit, placed for ln integer digits.
std::uint64_t group_mask(unsigned char gf, unsigned char tf, int ln) {
  int a = 18;
  std::uint64_t p = 18724;  // a blank after every third digit
  if (gf == 1) {
    if (tf == 1 || (tf >= 3 && tf <= 6)) {
      a = 7, p = 20;
    } else if (tf == 2) {
      a = 6, p = 10;
    } else if (tf == 8) {
      a = 5, p = 4;
    } else {
      p = 0;
    }
  } else if (gf == 2) {
    if (tf == 5) {
      a = 7, p = 20;
    } else {
      p = 0;
    }
  }
  if (ln < a) {
    p = (a - ln >= 64) ? 0 : p >> (a - ln);
  } else if (ln > a) {
    p = (ln - a >= 64) ? 0 : p << (ln - a);
  }
  return p;
}

int fill_stars(char* out, int w) {
  int n = w < 1 ? 1 : (w > static_cast<int>(kOutMax) ? static_cast<int>(kOutMax) : w);
  std::memset(out, '*', static_cast<std::size_t>(n));
  out[n] = '\0';
  return n;
}

}  // namespace
}  // namespace gk::units

using gk::units::UnitRow;

extern "C" {

GK_API tpd* set_tpd(const char* unit, int ln, int dec) {
  // One per thread: a caller copies it before its next call, and no other thread's call may
  // overwrite it in between.
  thread_local tpd shared{};
  shared = tpd{};
  if (!unit || !*unit) return &shared;
  const UnitRow* row = gk::units::find_unit(std::string_view(unit, strnlen(unit, 8)));
  if (!row) return &shared;
  shared.gf = row->gf;
  shared.tf = row->tf;
  int l = ln < row->ln_max ? ln : row->ln_max;
  if (l <= 0) l = row->ln_default;
  shared.ln = static_cast<unsigned char>(l);
  // 255 selects the unit-change mode; anything else above 10 is capped (also above 255,
  // which a byte could not hold).
  int d = dec < 0 ? 0 : (dec > 10 && dec != 255 ? 10 : dec);
  shared.dec = static_cast<unsigned char>(d);
  return &shared;
}

GK_API int get_tpd(const tpd* desc, int* tf, char* unit, int* ln, int* dec, double* factor) {
  if (!desc) return 0;
  const UnitRow* row = gk::units::find_unit(desc->gf, desc->tf);
  if (!row || desc->gf == 0) return 0;
  if (unit) std::snprintf(unit, 5, "%s", row->name);
  if (tf) *tf = row->tf;
  if (ln) *ln = desc->ln ? desc->ln : row->ln_default;
  if (dec) *dec = desc->dec;
  if (factor) *factor = row->factor;
  return row->gf;
}

GK_API double sgetg(const char* text, tpd* desc, int* used, const char* default_unit) {
  using namespace gk::units;
  Scanned sc;
  StringSource src{reinterpret_cast<const unsigned char*>(text ? text : "")};
  scan_value(src, sc);
  const double v = finish_read(sc, desc, default_unit);
  if (used) *used = (sc.int_digits + static_cast<int>(sc.n_dec) == 0 || sc.too_long) ? 0 : src.used;
  return v;
}

GK_API double fgetg(FILE* stream, tpd* desc, int* used, const char* default_unit) {
  using namespace gk::units;
  if (!stream) {
    if (desc) *desc = tpd{};
    if (used) *used = 0;
    return 0.0;
  }
  Scanned sc;
  StreamSource src{stream};
  scan_value(src, sc);
  const double v = finish_read(sc, desc, default_unit);
  if (used) *used = src.count;
  return v;
}

GK_API int sputg(char* out, double value, const tpd* desc, const char* flags) {
  using namespace gk::units;
  if (!out) return 0;
  int tf = 0, ln = 0, dec = 0;
  double factor = 1.0;
  char unit[8] = "";
  int gf = get_tpd(desc, &tf, unit, &ln, &dec, &factor);
  if (gf == 0) return static_cast<int>(strnlen(out, GK_PUTG_LNG - 1));

  int w = ln + 1 + (dec > 0 ? dec + 1 : 0);
  const bool change = (dec == 255);
  if (change) dec = 0, w = 1;

  bool blank = false, plus = false, zeros = false, with_unit = false;
  for (const char* f = flags ? flags : ""; *f; ++f) {
    if (*f == ' ') {
      blank = true;
    } else if (*f == '+') {
      plus = true;
    } else if (*f == '0') {
      zeros = true;
    } else {
      with_unit = true;
    }
  }

  double number = 0.0;
  for (;;) {
    double v = value;
    if (gf == 1 && (tf == 4 || tf == 6)) v = -v;
    if (gf == 1 || gf == 2) {
      // Into (-2pi, 2pi] as whole turns would take it.
      if (v > kTwoPi) {
        v = std::fmod(v, kTwoPi);
        if (v == 0.0) v = kTwoPi;
      } else if (v <= -kTwoPi) {
        v = std::fmod(v, kTwoPi);
      }
    }
    const double e = v * factor;
    number = e;
    const char* next_unit = nullptr;
    if (gf == 1 && tf != 9 && std::fabs(e) > 59.0) {
      const double r = std::copysign(0.4999 * std::pow(0.1, dec), e);
      if (tf < 8) {
        const double s = std::fmod(e + r, 60.0);
        const double total_min = std::round((e + r - s) / 60.0);
        const double m = std::fmod(total_min, 60.0);
        double d = std::trunc(total_min / 60.0);
        if (d > 359.5) d = 0.0;
        number = d * 10000.0 + m * 100.0 + s - r;
        if (change && std::fabs(s - r) < 0.01) next_unit = "nt";
      } else {
        const double m = std::fmod(e + r, 60.0);
        double d = std::round((e + r - m) / 60.0);
        if (d > 359.5) d = 0.0;
        number = d * 100.0 + m - r;
        if (change && std::fabs(m - r) < 0.01) next_unit = "dg";
      }
    }
    if (change && !next_unit) {
      if (gf == 1 && std::fabs(e) < 0.5) {
        next_unit = "dg";
      } else if (gf == 4) {
        if (tf == 1 && std::fabs(std::fmod(e, 1000.0)) < 0.5) next_unit = "km";
        if (tf == 3 && std::fabs(std::fmod(e, 10.0)) < 0.5) next_unit = "cm";
        if (tf == 4 && std::fabs(std::fmod(e, 10.0)) < 0.5) next_unit = "dm";
        if (tf == 5 && std::fabs(std::fmod(e, 10.0)) < 0.5) next_unit = "m";
      }
    }
    if (!next_unit) break;
    // Each change moves to a coarser unit, so the cascade ends.
    const tpd nd = *set_tpd(next_unit, 1, 0);
    gf = get_tpd(&nd, &tf, unit, &ln, &dec, &factor);
  }

  const char* unit_text = with_unit ? unit : "";
  char unit_cut[2] = {unit[0], '\0'};
  if (change && with_unit && unit[0] && unit[1] == ' ') unit_text = unit_cut;

  const char* fmt;
  if (change) {
    fmt = number < 0 ? " %-*.*f%s" : " %*.*f%s";
  } else if (zeros) {
    fmt = (plus || blank) ? "%+0*.*f %s" : "% 0*.*f %s";
  } else {
    fmt = (plus || blank) ? "%+*.*f %s" : "% *.*f %s";
  }
  char text[1024];
  const int n = std::snprintf(text, sizeof text, fmt, w, dec, number, unit_text);
  if (n < 0 || static_cast<std::size_t>(n) >= sizeof text) return fill_stars(out, w);

  std::size_t k = 0;
  if (!blank) {
    if (static_cast<std::size_t>(n) > kOutMax) return fill_stars(out, w);
    std::memcpy(out, text, static_cast<std::size_t>(n) + 1);
    return n;
  }
  std::uint64_t mask =
      group_mask(static_cast<unsigned char>(gf), static_cast<unsigned char>(tf), ln);
  const char sign = number >= 0 ? '+' : '-';
  for (int i = 0; i < n; ++i) {
    if (k + 2 > kOutMax) return fill_stars(out, w);
    if (text[i] == sign) {
      // A negative number keeps its minus also under the plus flag.
      out[k++] = number >= 0 ? (plus ? '+' : ' ') : '-';
      continue;
    }
    out[k++] = text[i];
    if (mask & 1u) out[k++] = ' ';
    mask >>= 1;
  }
  out[k] = '\0';
  return static_cast<int>(k);
}

GK_API int fputg(FILE* stream, double value, const tpd* desc, const char* flags) {
  char buf[GK_PUTG_LNG] = "";
  const int n = sputg(buf, value, desc, flags);
  if (!stream) return -1;
  if (n > 0 && std::fputs(buf, stream) == EOF) return -1;
  return n;
}

}  // extern "C"
