// Line input and output of the geoxf point transformer, kept apart from the program so that
// tests reach it directly.
//
// A point line holds its coordinates as the first fields, separated by blanks, tabs, commas or
// semicolons; whatever follows the last coordinate is passed through verbatim. Lines that are empty or
// whose first non-blank character is '#' are copied as they are. Values are read with
// std::from_chars and written with std::to_chars: no locale, no allocation per line.
// Packed sexagesimal units (sx, nt, ...) go through the library's own reader and writer
// (sgetg, sputg); unit names are those of the library's unit table, and three of this
// program's own: ft (international foot, 0.3048 m), usft (US survey foot, 1200/3937 m) and,
// for angles, dms and dms: (degrees, minutes and seconds written as 55d40'33.96"N or as
// 55:40:33.96; read as degrees, as every angle unit also reads those forms).
#pragma once

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <system_error>

#include "geokern.h"

namespace gk::geoxf {

// Longest line accepted (without its line end); a longer line is refused whole.
constexpr std::size_t kMaxLine = 4096;
// Longest value field handed to sgetg.
constexpr std::size_t kMaxField = 63;

enum class Kind : unsigned char { kAngle, kLength };

// How the values of one kind are read and written.
struct Unit {
  char name[5] = "m";
  double factor = 1.0;  // value in the unit = internal value (radians, metres) * factor
  int decimals = 4;
  bool packed = false;  // sexagesimal packing: read by sgetg, written by sputg
  tpd desc{};           // descriptor for sputg when packed
  // Degrees, minutes and seconds on output: 1 with marks and hemisphere (55d40'33.96"N),
  // 2 with colons and a sign (55:40:33.96). decimals are then those of the seconds.
  unsigned char dms = 0;
};

// Units of this program that the library's unit table lacks: feet and the output forms of
// degrees, minutes and seconds.
inline bool make_own_unit(const char* name, Kind kind, int decimals, Unit* out) {
  Unit u;
  if (kind == Kind::kLength && std::strcmp(name, "ft") == 0) {
    u.factor = 1.0 / 0.3048;
  } else if (kind == Kind::kLength && std::strcmp(name, "usft") == 0) {
    u.factor = 3937.0 / 1200.0;
  } else if (kind == Kind::kAngle && std::strcmp(name, "dms") == 0) {
    u.factor = 180.0 / M_PI;
    u.dms = 1;
  } else if (kind == Kind::kAngle && std::strcmp(name, "dms:") == 0) {
    u.factor = 180.0 / M_PI;
    u.dms = 2;
  } else {
    return false;
  }
  std::snprintf(u.name, sizeof u.name, "%s", name);
  u.decimals = std::clamp(decimals, 0, 10);
  *out = u;
  return true;
}

// The unit called name from the library's unit table, for values of kind. False for an
// unknown name or one of another kind (a length unit for angles, ...).
inline bool make_unit(const char* name, Kind kind, int decimals, Unit* out) {
  if (!name || std::strlen(name) > 4) return false;
  if (make_own_unit(name, kind, decimals, out)) return true;
  const tpd d = *set_tpd(name, 0, decimals);
  int tf = 0, ln = 0, dec = 0;
  double factor = 0.0;
  char unit_name[8] = "";
  const int gf = get_tpd(&d, &tf, unit_name, &ln, &dec, &factor);
  const bool angle = gf == 1 || gf == 2;
  if (gf == 0 || (kind == Kind::kAngle) != angle || (kind == Kind::kLength && gf != 4))
    return false;
  Unit u;
  std::snprintf(u.name, sizeof u.name, "%s", name);
  u.factor = factor;
  u.decimals = std::clamp(decimals, 0, 10);
  // "mas" (1/9) is a plain decimal unit despite its group.
  u.packed = gf == 1 && tf != 9;
  u.desc = *set_tpd(name, 0, u.decimals);
  *out = u;
  return true;
}

// Decimals that give an angle unit the resolution of length_decimals on the Earth's surface
// (degrees: 4 -> 9, about 0.1 mm).
inline int angle_decimals(const Unit& angle, int length_decimals) {
  // Degrees, minutes and seconds carry their decimals on the seconds.
  const double factor = angle.dms != 0 ? 180.0 * 3600.0 / M_PI : angle.factor;
  const double metres_per_unit = 6378137.0 / factor;
  const int extra = static_cast<int>(std::lround(std::log10(metres_per_unit)));
  return std::clamp(length_decimals + extra, 0, 10);
}

// Which hemisphere letters a field may end in: N/S on a latitude, E/W on a longitude.
enum class Hemisphere : unsigned char { kNone, kNorthSouth, kEastWest };

// Reads one field as a value of unit u into internal units. A field is a number, optionally
// followed by
//  - the name of a unit of the unit table of the same kind ("55.5dg", "12.3km", "553036sx"), or
//  - for a coordinate that allows it (hemi), a hemisphere letter: the number is in u and S or W
//    makes it negative ("55.6761N", "12.5683E", "0.5W"; a signed number takes no letter).
// Anything else, a leading letter or a unit the table lacks, is refused: false, *out untouched.
// (The unit table's own N/S/E/W, packed seconds with a sign, are not what a point file means.)
inline bool read_value(std::string_view field, const Unit& u, Kind kind, double* out,
                       Hemisphere hemi = Hemisphere::kNone) {
  if (field.empty() || field.size() > kMaxField) return false;
  const char* b = field.data();
  const char* e = b + field.size();
  const char* num = b;
  if (*num == '+' && num + 1 < e && num[1] != '-') ++num;
  double v = 0.0;
  const auto r = std::from_chars(num, e, v);
  if (r.ec != std::errc() || !std::isfinite(v)) return false;
  const std::string_view number(b, static_cast<std::size_t>(r.ptr - b));
  const std::string_view suffix(r.ptr, static_cast<std::size_t>(e - r.ptr));

  // The unit of the number and the sign of a hemisphere.
  const Unit* unit = &u;
  Unit own;
  double sign = 1.0;
  if (suffix.size() == 1 && std::strchr("NSEW", suffix[0])) {
    const bool ns = suffix[0] == 'N' || suffix[0] == 'S';
    if (kind != Kind::kAngle || hemi == Hemisphere::kNone ||
        ns != (hemi == Hemisphere::kNorthSouth) || *b == '-' || *b == '+')
      return false;
    if (suffix[0] == 'S' || suffix[0] == 'W') sign = -1.0;
  } else if (!suffix.empty()) {
    char name[8] = "";
    if (suffix.size() > 4) return false;
    std::memcpy(name, suffix.data(), suffix.size());
    if (!make_unit(name, kind, 0, &own)) return false;
    unit = &own;
  }

  double value = v / unit->factor;
  if (unit->packed) {
    // Packed sexagesimal goes through the library's reader, which takes plain decimals only.
    for (char c : number)
      if (!(c == '+' || c == '-' || c == '.' || (c >= '0' && c <= '9'))) return false;
    char buf[kMaxField + 1];
    std::memcpy(buf, number.data(), number.size());
    buf[number.size()] = '\0';
    tpd d{};
    int used = 0;
    value = sgetg(buf, &d, &used, unit->name);
    if (d.gf != 1 || used != static_cast<int>(number.size())) return false;
  }
  value *= sign;
  if (!std::isfinite(value)) return false;
  *out = value;
  return true;
}

// Writes an angle (radians) as degrees, minutes and seconds with u.decimals decimals of the
// seconds, rounded once, so that 59.99999 seconds carry into the next minute; returns the end.
inline char* write_dms(char* p, double value, const Unit& u, Hemisphere hemi) {
  static constexpr long long kTen[] = {1,         10,         100,         1000,
                                       10000,     100000,     1000000,     10000000,
                                       100000000, 1000000000, 10000000000LL};
  const int dec = std::clamp(u.decimals, 0, 10);
  const double seconds = std::fabs(value) * (180.0 * 3600.0 / M_PI);
  // A count past 9e18 would overflow (never a coordinate: 1e9 degrees at 0 decimals).
  if (!std::isfinite(seconds) || seconds * static_cast<double>(kTen[dec]) > 9.0e18) {
    *p = '*';
    return p + 1;
  }
  const long long q = std::llround(seconds * static_cast<double>(kTen[dec]));
  const long long per_minute = 60 * kTen[dec];
  const long long deg = q / (60 * per_minute);
  const long long min = q / per_minute % 60;
  const long long sec = q % per_minute;
  const bool negative = value < 0.0 && q != 0;
  char text[GK_PUTG_LNG];
  int n = 0;
  const char* sign = negative && (u.dms == 2 || hemi == Hemisphere::kNone) ? "-" : "";
  const char* mark[3] = {"d", "'", "\""};
  if (u.dms == 2) mark[0] = mark[1] = ":", mark[2] = "";
  n = std::snprintf(text, sizeof text, "%s%lld%s%02lld%s%02lld", sign, deg, mark[0], min, mark[1],
                    sec / kTen[dec]);
  if (dec > 0)
    n += std::snprintf(text + n, sizeof text - static_cast<std::size_t>(n), ".%0*lld", dec,
                       sec % kTen[dec]);
  n += std::snprintf(text + n, sizeof text - static_cast<std::size_t>(n), "%s", mark[2]);
  if (u.dms == 1 && hemi != Hemisphere::kNone)
    text[n++] = hemi == Hemisphere::kNorthSouth ? (negative ? 'S' : 'N') : (negative ? 'W' : 'E');
  std::memcpy(p, text, static_cast<std::size_t>(n));
  return p + n;
}

// Writes value (internal units) in unit u at p; returns the end. The room must be at least
// GK_PUTG_LNG bytes. hemi: which hemisphere letters a value in degrees, minutes and seconds
// takes (none: a sign).
inline char* write_value(char* p, double value, const Unit& u, Hemisphere hemi = Hemisphere::kNone) {
  if (u.dms != 0) return write_dms(p, value, u, hemi);
  if (u.packed) {
    char buf[GK_PUTG_LNG] = "";
    const int n = sputg(buf, value, &u.desc, "");
    int i = 0, m = n;
    while (i < m && buf[i] == ' ') ++i;
    while (m > i && buf[m - 1] == ' ') --m;
    std::memcpy(p, buf + i, static_cast<std::size_t>(m - i));
    return p + (m - i);
  }
  double v = value * u.factor + 0.0;  // + 0.0 drops a negative zero
  const auto r = std::to_chars(p, p + GK_PUTG_LNG - 1, v, std::chars_format::fixed, u.decimals);
  if (r.ec != std::errc()) {
    *p = '*';
    return p + 1;
  }
  return r.ptr;
}

inline bool is_sep(char c) { return c == ' ' || c == '\t' || c == ',' || c == ';'; }
inline bool is_blank(char c) { return c == ' ' || c == '\t'; }

enum class LineKind : unsigned char { kEmpty, kComment, kPoint, kShort };

// A line cut into its first want fields and the rest.
struct SplitLine {
  LineKind kind = LineKind::kEmpty;
  int count = 0;             // fields found (< want for kShort)
  std::string_view field[3];
  std::string_view sep;      // the separator after the first field ("" for one field)
  std::string_view rest;     // from the end of the last coordinate field to the line end
};

// Splits line (without its line end; a trailing '\r' is dropped) for want (1..3) coordinates.
// A field beginning with '#' ends the fields: a trailing comment is never read as a value.
inline SplitLine split_line(std::string_view line, int want) {
  SplitLine s;
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  std::size_t i = 0;
  while (i < line.size() && (is_blank(line[i]))) ++i;
  if (i == line.size()) return s;
  if (line[i] == '#') {
    s.kind = LineKind::kComment;
    return s;
  }
  want = std::clamp(want, 1, 3);
  std::size_t end_last = i;
  for (;;) {
    // i is at the start of a field
    if (i >= line.size() || line[i] == '#') break;
    std::size_t j = i;
    while (j < line.size() && !is_sep(line[j])) ++j;
    s.field[s.count++] = line.substr(i, j - i);
    end_last = j;
    if (s.count == want) break;
    std::size_t k = j;
    while (k < line.size() && is_sep(line[k])) ++k;
    if (s.count == 1) s.sep = line.substr(j, k - j);
    // Two commas in a row leave an empty field: a missing coordinate.
    if (std::count_if(line.begin() + static_cast<std::ptrdiff_t>(j),
                      line.begin() + static_cast<std::ptrdiff_t>(k),
                      [](char c) { return c == ',' || c == ';'; }) > 1)
      break;
    i = k;
  }
  s.rest = line.substr(end_last);
  s.kind = s.count == want ? LineKind::kPoint : LineKind::kShort;
  return s;
}

// Reads a stream in large blocks and hands out its lines, so that memory does not grow with
// the file and there is no system call per line.
class LineReader {
 public:
  // interactive: the stream is a terminal; each line is handed out as soon as it is typed
  // (a block read would wait for the block to fill).
  explicit LineReader(FILE* f, bool interactive = false) : f_(f), interactive_(interactive) {}

  // Next line without its '\n'. False at the end of the stream or on a read error (error()).
  // A line longer than kMaxLine is returned cut at kMaxLine with too_long() set; the rest of
  // it is skipped.
  bool next(std::string_view* line) {
    too_long_ = false;
    for (;;) {
      const char* nl = static_cast<const char*>(std::memchr(buf_ + pos_, '\n', len_ - pos_));
      if (nl) {
        const std::size_t n = static_cast<std::size_t>(nl - (buf_ + pos_));
        if (skipping_) {
          skipping_ = false;
          pos_ += n + 1;
          continue;
        }
        *line = std::string_view(buf_ + pos_, n);
        pos_ += n + 1;
        ++number_;
        if (n > kMaxLine) {
          too_long_ = true;
          *line = line->substr(0, kMaxLine);
        }
        return true;
      }
      // No line end in the buffer: keep the partial line and read more.
      if (len_ - pos_ > kMaxLine) {
        if (!skipping_) {
          // Hand out the cut line now and drop the rest of it as it arrives.
          *line = std::string_view(buf_ + pos_, kMaxLine);
          too_long_ = true;
          skipping_ = true;
          ++number_;
          pos_ = len_;
          return true;
        }
        pos_ = len_;
      }
      if (pos_ > 0) {
        std::memmove(buf_, buf_ + pos_, len_ - pos_);
        len_ -= pos_;
        pos_ = 0;
      }
      if (eof_) {
        if (len_ == 0 || skipping_) return false;
        *line = std::string_view(buf_, len_);
        pos_ = len_;
        ++number_;
        if (len_ > kMaxLine) {
          too_long_ = true;
          *line = line->substr(0, kMaxLine);
        }
        return true;
      }
      const std::size_t got = interactive_ ? read_line(buf_ + len_, sizeof buf_ - len_)
                                           : std::fread(buf_ + len_, 1, sizeof buf_ - len_, f_);
      if (got == 0) {
        eof_ = true;
        if (std::ferror(f_)) error_ = true;
      }
      len_ += got;
    }
  }

  bool too_long() const { return too_long_; }
  bool error() const { return error_; }
  long number() const { return number_; }

 private:
  // Up to the next line end (included) or n bytes, whatever comes first.
  std::size_t read_line(char* p, std::size_t n) {
    std::size_t got = 0;
    while (got < n) {
      const int c = std::getc(f_);
      if (c == EOF) break;
      p[got++] = static_cast<char>(c);
      if (c == '\n') break;
    }
    return got;
  }

  static constexpr std::size_t kBlock = 1 << 18;
  FILE* f_;
  bool interactive_ = false;
  char buf_[kBlock + kMaxLine + 1];
  std::size_t pos_ = 0, len_ = 0;
  long number_ = 0;
  bool eof_ = false, error_ = false, too_long_ = false, skipping_ = false;
};

// Output collected in a large block and written with one call when it fills.
class OutBuf {
 public:
  explicit OutBuf(FILE* f) : f_(f) {}
  ~OutBuf() { flush(); }
  OutBuf(const OutBuf&) = delete;
  OutBuf& operator=(const OutBuf&) = delete;

  // Room for at least n more bytes; the caller writes at the pointer and calls commit.
  char* reserve(std::size_t n) {
    if (len_ + n > sizeof buf_) {
      write_all(buf_, len_);
      len_ = 0;
    }
    return buf_ + len_;
  }
  void commit(char* end) { len_ = static_cast<std::size_t>(end - buf_); }
  void put(std::string_view s) {
    if (s.empty()) return;  // an empty view may have no data at all: nothing to copy from
    if (s.size() > sizeof buf_ / 2) {
      write_all(buf_, len_);
      len_ = 0;
      write_all(s.data(), s.size());
      return;
    }
    char* p = reserve(s.size());
    std::memcpy(p, s.data(), s.size());
    len_ += s.size();
  }
  // Hands everything to the stream and the stream to the system (before a message on
  // another stream, so that the two stay in order).
  void flush() {
    if (len_ > 0) write_all(buf_, len_);
    len_ = 0;
    if (std::fflush(f_) != 0) failed_ = true;
  }
  bool failed() const { return failed_; }

 private:
  void write_all(const char* p, std::size_t n) {
    if (std::fwrite(p, 1, n, f_) != n) failed_ = true;
  }
  static constexpr std::size_t kBlock = 1 << 18;
  FILE* f_;
  char buf_[kBlock];
  std::size_t len_ = 0;
  bool failed_ = false;
};

// One output line for a transformed point: the n values (internal units) in unit units[k],
// joined by sep, then the rest of the input line, then for a warning status (-1, -2) the
// column W<status> behind sep. Out: OutBuf, or any sink with its reserve, commit and put.
template <class Out>
inline void put_point(Out& out, const double* values, const Unit* const* units, int n,
                      std::string_view sep, std::string_view rest, int status,
                      const Hemisphere* hemis = nullptr) {
  char* p = out.reserve(3 * (GK_PUTG_LNG + sep.size()));
  for (int k = 0; k < n && k < 3; ++k) {
    if (k > 0) {
      std::memcpy(p, sep.data(), sep.size());
      p += sep.size();
    }
    p = write_value(p, values[k], *units[k], hemis ? hemis[k] : Hemisphere::kNone);
  }
  out.commit(p);
  out.put(rest);
  if (status != 0) {
    char mark[16];
    const int m = std::snprintf(mark, sizeof mark, "W%d", status);
    out.put(sep);
    out.put(std::string_view(mark, static_cast<std::size_t>(m)));
  }
  out.put("\n");
}

// The line of a point that was not transformed: '*' for each of the n values, then text.
template <class Out>
inline void put_failed(Out& out, int n, std::string_view sep, std::string_view text) {
  for (int k = 0; k < n; ++k) {
    if (k > 0) out.put(sep);
    out.put("*");
  }
  out.put(text);
  out.put("\n");
}

}  // namespace gk::geoxf
