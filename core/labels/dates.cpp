// Dates: packed local dates (YYYYMMDDhhmm) and day counts from 2000-01-01 12:00, the date
// readers for texts and streams, and the value column of observation files (a date or a
// number in digit groups, 22 characters wide).
//
// The packed-to-count direction follows the Gregorian calendar from 1 March 1700 with months
// counted from March; the count-to-packed direction uses the integer algorithm of Fliegel and
// Van Flandern. Denmark kept its own summer-time dates from 1980 to 1996; those years are
// tabled, later years carry no summer hour here.
#include "geokern.h"
#include "labels/latin1.hpp"
#include "labels/textio.hpp"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace gk::dates {
namespace {

constexpr int kRegionDK = 17483;
constexpr double kJ2000 = 2451545.0;
constexpr double kLowDate = 170003010000.0;
constexpr double kHighDate = 300000000000.0;

struct SummerRow {
  int year;
  int start;  // MMDDhhmm
  int end;
};

// Danish summer time, 1980-1996: local time strictly between start and end.
constexpr std::array<SummerRow, 17> kSummer{{
    {1980, 4060300, 9280300}, {1981, 3290300, 9270300}, {1982, 3280300, 9260300},
    {1983, 3270300, 9250300}, {1984, 3250300, 9300300}, {1985, 3310300, 9290300},
    {1986, 3300300, 9280300}, {1987, 3290300, 9270300}, {1988, 3270300, 9250300},
    {1989, 3260300, 9240300}, {1990, 3250300, 9300300}, {1991, 3310300, 9290300},
    {1992, 3290300, 9270300}, {1993, 3280300, 9260300}, {1994, 3270300, 9250300},
    {1995, 3260300, 9240300}, {1996, 3310300, 10270300},
}};

// Day number of a calendar date, 1 for 2000-01-01; a day beyond the month's length runs on
// into the next month.
constexpr long long day_number(long long year, long long month, long long day) {
  long long m = month - 3;
  if (m < 0) {
    m += 12;
    year -= 1;
  }
  const long long c = year / 100;
  const long long y = year - 100 * c;
  // floor(30.61 m + 0.5) and floor(365.25 y) in integers (m, y >= 0 in the accepted range).
  const long long mdays = (3061 * m + 50) / 100;
  const long long ydays = (1461 * y) / 4;
  return 36524 * (c - 20) + (c - 16) / 4 + day + mdays + ydays + 59;
}

// Day count of year + MMDDhhmm on the plain scale (zone 0, no summer hour).
constexpr double day_count(int year, int mmddhhmm) {
  const int month = mmddhhmm / 1000000;
  const int day = mmddhhmm / 10000 % 100;
  const int hour = mmddhhmm / 100 % 100;
  const int minute = mmddhhmm % 100;
  return static_cast<double>(day_number(year, month, day)) - 1.5 + (60.0 * hour + minute) / 1440.0;
}

struct SummerDays {
  double start;
  double end;
};

// The same instants as day counts, except the 1980 start, which this direction has always
// taken as 14 May 1980 03:00.
constexpr std::array<SummerDays, 17> make_summer_days() {
  std::array<SummerDays, 17> t{};
  for (std::size_t i = 0; i < kSummer.size(); ++i)
    t[i] = {day_count(kSummer[i].year, kSummer[i].start), day_count(kSummer[i].year, kSummer[i].end)};
  t[0].start = day_count(1980, 5140300);
  return t;
}
constexpr std::array<SummerDays, 17> kSummerDays = make_summer_days();
static_assert(kSummerDays[1].start == -6852.375 && kSummerDays[1].end == -6670.375);
static_assert(kSummerDays[16].start == -1371.375 && kSummerDays[16].end == -1161.375);
static_assert(kSummerDays[0].start == -7171.375 && kSummerDays[0].end == -7034.375);

bool summer_packed(int year, double rest) {
  if (year < 1980 || year > 1996) return false;
  const SummerRow& r = kSummer[static_cast<std::size_t>(year - 1980)];
  return rest > r.start && rest < r.end;
}

bool summer_days(double d) {
  for (const SummerDays& r : kSummerDays)
    if (d > r.start && d < r.end) return true;
  return false;
}

constexpr std::array<const char*, 13> kMonth{"NIL ", "Jan.", "Feb.", "Mar.", "Apr.", "Maj ", "Juni",
                                             "Juli", "Aug.", "Sep.", "Okt.", "Nov.", "Dec."};

// "%lf%c%n" on text: 0 no number (or nothing to read: eof set), 1 number at the end of the
// text (c = 0), 2 number and the character after it.
int scan_number(const char* text, double* x, int* c, int* used, bool* eof) {
  int n = 0;
  *eof = false;
  const int r = std::sscanf(text, "%lf%n", x, &n);
  if (r == EOF) *eof = true;
  if (r != 1) return 0;
  const unsigned char ch = static_cast<unsigned char>(text[n]);
  if (ch == 0) {
    *c = 0;
    *used = n;
    return 1;
  }
  *c = ch;
  *used = n + 1;
  return 2;
}

// "%d%c%n": the same for an integer. Values beyond int are refused (no number).
int scan_int(const char* text, int* v, int* c, int* used) {
  const char* p = text;
  while (gk::latin1::is_space(static_cast<unsigned char>(*p))) ++p;
  char* end = nullptr;
  const long long x = std::strtoll(p, &end, 10);
  if (end == p) return 0;
  if (x < -2147483647LL || x > 2147483647LL) return 0;
  *v = static_cast<int>(x);
  const int n = static_cast<int>(end - text);
  const unsigned char ch = static_cast<unsigned char>(*end);
  if (ch == 0) {
    *c = 0;
    *used = n;
    return 1;
  }
  *c = ch;
  *used = n + 1;
  return 2;
}

bool in_range(long long year, long long month, long long day, int hour, int minute) {
  return year >= 1701 && year <= 2100 && month >= 1 && month <= 12 && day >= 1 && day <= 31 &&
         hour >= 0 && hour <= 24 && minute >= 0 && minute <= 60;
}

double pack(long long ymd, int hour, int minute) {
  return (static_cast<double>(ymd) * 100.0 + hour) * 100.0 + minute;
}

// Reads the optional ",hh.mm" behind a number whose terminating comma is already consumed.
// strict: hour and minute count only when "hh.mm" is complete.
void scan_time(const char* text, int* used, int* term, int* hour, int* minute, bool strict) {
  *hour = 0;
  *minute = 0;
  int h = 0, c = 0, n = 0;
  const int r = scan_int(text + *used, &h, &c, &n);
  if (r == 0) return;
  *term = c;
  if (r == 2 && c == '.') {
    *used += n;
    int mi = 0, c2 = 0, n2 = 0;
    const int r2 = scan_int(text + *used, &mi, &c2, &n2);
    if (r2 > 0) {
      *used += n2;
      *term = c2;
      *hour = h;
      *minute = mi;
      return;
    }
  }
  if (!strict) *hour = h;
}

// Character classes of the logical-line machine.
enum : int { kBlank, kChar, kTab, kLineEnd, kCmtStart, kCmtEnd, kQuote, kEof };

namespace line = gk::text::line;

constexpr std::size_t kItemSize = 64;

enum class ItemResult { kItem, kEof, kTooLong, kFault };

// Reads the first item of the next logical line(s) into buf: the item and its terminator
// (two blanks, or the line-end character), NUL-terminated. *stored counts the terminator and
// the NUL. The rest of the line stays in the stream.
ItemResult read_item(FILE* stream, char* buf, int* stored) {
  std::size_t len = 0;      // characters of the item
  bool overflow = false;
  int state = 0;
  bool quoted = false;
  for (;;) {
    int ch = std::getc(stream);
    int cls;
    int kept = ch;  // the character a keep stores
    if (ch == EOF || ch == 0) {
      cls = (len > 0) ? kLineEnd : kEof;
    } else if (ch == '\n' || ch == '\f' || ch == '\r') {
      cls = kLineEnd;
    } else if (ch == '\t') {
      cls = kTab;
    } else if (ch == '"') {
      cls = kQuote;
    } else if (ch == ';') {
      cls = kCmtEnd;
    } else if (ch == '*') {
      const int nx = std::getc(stream);
      if (nx == '/') {
        cls = kCmtEnd;
        kept = '/';
      } else {
        if (nx != EOF) std::ungetc(nx, stream);
        cls = kCmtStart;
      }
    } else if (ch == '/') {
      const int nx = std::getc(stream);
      if (nx == '*') {
        cls = kCmtStart;
      } else {
        if (nx != EOF) std::ungetc(nx, stream);
        cls = kChar;
      }
    } else if (ch < 0x20 || ch == ' ' || ch == 0x7F) {
      cls = kBlank;
    } else {
      cls = kChar;
    }
    // Inside quotes comment characters are plain content that the machine drops.
    if (quoted && state == 7 && (cls == kCmtStart || cls == kCmtEnd)) cls = kCmtEnd;

    // The end of the input inside a comment (possible after a closed quote): the comment is
    // unclosed and the item incomplete; skipping would read the end of the input forever.
    if (ch == EOF && (state == 5 || state == 6)) return ItemResult::kEof;

    const line::Step st = line::kTable[cls][state];
    switch (st.act) {
      case line::kSkip:
        break;
      case line::kKeep:
        if (ch == '"') quoted = !quoted;
        if (len + 4 > kItemSize) {
          overflow = true;
        } else {
          buf[len++] = static_cast<char>(kept);
        }
        break;
      case line::kSep:
        if (len == 0 && !overflow) break;  // nothing stored yet: no item to close
        if (overflow) {
          *stored = static_cast<int>(len);
          return ItemResult::kTooLong;
        }
        buf[len] = ' ';
        buf[len + 1] = ' ';
        buf[len + 2] = '\0';
        *stored = static_cast<int>(len) + 3;
        return ItemResult::kItem;
      case line::kEndNl:
      case line::kEndCh:
        if (len == 0 && !overflow) {
          quoted = false;
          break;  // an empty line
        }
        if (overflow) {
          *stored = static_cast<int>(len);
          return ItemResult::kTooLong;
        }
        buf[len] = (st.act == line::kEndNl) ? '\n' : static_cast<char>(ch == EOF ? 0xFF : ch);
        buf[len + 1] = '\0';
        *stored = static_cast<int>(len) + 2;
        return ItemResult::kItem;
      case line::kEof:
        return ItemResult::kEof;
      default:
        return ItemResult::kFault;
    }
    state = st.next;
    if (cls == kLineEnd) quoted = false;
  }
}

}  // namespace
}  // namespace gk::dates

using namespace gk::dates;

extern "C" {

GK_API double cwtJD(double date, double* days, double* frac, int zone, int region) {
  double d_days = 0.0, d_frac = 0.0;
  if (days == nullptr) days = &d_days;
  if (frac == nullptr) frac = &d_frac;
  if (!(date > kLowDate && date < kHighDate)) {
    *frac = -10.0;
    *days = -1000000000.0;
    return -1000000000.0;
  }
  long long year = static_cast<long long>(date / 1e8);
  double rest = date - static_cast<double>(year) * 1e8;
  const bool summer = region == kRegionDK && summer_packed(static_cast<int>(year), rest);

  const long long month = static_cast<long long>(rest / 1e6);
  rest -= static_cast<double>(month) * 1e6;
  const long long day = static_cast<long long>(rest / 1e4);
  rest -= static_cast<double>(day) * 1e4;
  const long long hour = static_cast<long long>(rest / 100.0);
  const double minute = rest - static_cast<double>(hour) * 100.0;

  const double n = static_cast<double>(day_number(year, month, day));
  double t = (60.0 * static_cast<double>(hour) + minute) / 1440.0;
  const double j = n - 1.5;
  if (summer) t -= 1.0 / 24.0;
  t -= zone / 24.0;
  *frac = t;
  *days = j + t;
  return j + t + kJ2000;
}

GK_API double cwfJD(char kind, double value, int zone, int region) {
  const double d = (kind == 'J') ? value - kJ2000 : value;
  // Outside some 2.7 million years the integer calendar arithmetic would overflow.
  if (!(std::fabs(d) < 1e9)) return -1000000000.0;
  const bool summer = region == kRegionDK && summer_days(d);
  long long n = static_cast<long long>(std::floor(d + 0.5));
  double t = d + 0.5 - static_cast<double>(n) + zone / 24.0;
  if (summer) t += 1.0 / 24.0;
  long long minutes = static_cast<long long>(std::floor(1440.0 * t + 0.5));
  // Whole days of a zone shift move the calendar day (both ways).
  long long carry = minutes >= 0 ? minutes / 1440 : -((-minutes + 1439) / 1440);
  n += carry;
  minutes -= carry * 1440;
  const long long hour = minutes / 60;
  const long long minute = minutes - 60 * hour;

  long long l = n + 2451545 + 68569;
  const long long q = 4 * l / 146097;
  l = l - (146097 * q + 3) / 4;
  const long long i = 4000 * (l + 1) / 1461001;
  l = l - 1461 * i / 4 + 31;
  const long long j = 80 * l / 2447;
  const long long day = l - 2447 * j / 80;
  const long long k = j / 11;
  const long long month = j + 2 - 12 * k;
  const long long year = 100 * (q - 49) + i + k;
  return static_cast<double>(year) * 1e8 + static_cast<double>(month) * 1e6 +
         static_cast<double>(day) * 1e4 + static_cast<double>(hour) * 100.0 +
         static_cast<double>(minute);
}

GK_API double sgetdt(const char* text, double* days, int* used, int* term) {
  int d_used = 0, d_term = 0;
  double d_days = 0.0;
  if (used == nullptr) used = &d_used;
  if (term == nullptr) term = &d_term;
  if (days == nullptr) days = &d_days;
  *used = 0;
  *term = 0;
  if (text == nullptr) return -2.0;
  double x = 0.0;
  int c = 0;
  bool eof = false;
  if (scan_number(text, &x, &c, used, &eof) == 0) return -2.0;
  *term = c;
  int hour = 0, minute = 0;
  if (c == ',') scan_time(text, used, term, &hour, &minute, false);

  const double fl = std::floor(x);
  if (!(fl >= 17010000.0 && fl < 21010000.0)) return -2.0;
  const long long ymd = static_cast<long long>(fl);
  if (!in_range(ymd / 10000, ymd / 100 % 100, ymd % 100, hour, minute)) return -2.0;
  const double packed = pack(ymd, hour, minute);
  double frac = 0.0;
  cwtJD(packed, days, &frac, 0, 0);
  return packed;
}

GK_API double fgetdt(double* days, int* used, int* term, FILE* stream) {
  int d_used = 0, d_term = 0;
  double d_days = 0.0;
  if (used == nullptr) used = &d_used;
  if (term == nullptr) term = &d_term;
  if (days == nullptr) days = &d_days;
  *used = 0;
  if (stream == nullptr) return -2.0;
  char buf[kItemSize];
  int stored = 0;
  switch (read_item(stream, buf, &stored)) {
    case ItemResult::kItem:
      break;
    case ItemResult::kEof:
      return -2.0;
    case ItemResult::kTooLong:
      // An item that does not fit the buffer is no date; it has been read past.
      *used = stored;
      return -2.0;
    case ItemResult::kFault:
      std::fputs("\n*** fgetdt programfejl", stderr);
      return -1.0;
  }
  int u = 0;
  const double r = sgetdt(buf, days, &u, term);
  *used = stored;
  return r;
}

GK_API double sgetcw(const char* text, int* used, int* term) {
  int d_used = 0, d_term = 0;
  if (used == nullptr) used = &d_used;
  if (term == nullptr) term = &d_term;
  *used = 0;
  *term = 0;
  if (text == nullptr) return -2.0;
  double x = 0.0;
  int c = 0;
  bool eof = false;
  const int r = scan_number(text, &x, &c, used, &eof);
  if (r == 0) {
    if (eof) return -2.0;
    const char* p = text;
    while (gk::latin1::is_space(static_cast<unsigned char>(*p))) ++p;
    if (p[0] == 'd' && p[1] == 'o') {
      *used = static_cast<int>(p - text) + 2;
      return -1.0;
    }
    return -2.0;
  }
  *term = c;
  if (c != ',') return x;

  const double b = std::trunc(x);
  if (!(std::fabs(b) < 1e12)) return -2.0;
  const long long ib = static_cast<long long>(b);
  int hour = 0, minute = 0;
  scan_time(text, used, term, &hour, &minute, true);
  long long year, month, day;
  if (ib <= 1000000) {
    day = ib / 10000;
    month = ib / 100 % 100;
    year = 1900 + ib % 100;
  } else {
    year = ib / 10000;
    month = ib / 100 % 100;
    day = ib % 100;
  }
  if (!in_range(year, month, day, hour, minute)) return -2.0;
  return pack(year * 10000 + month * 100 + day, hour, minute);
}

GK_API int sputcw(char* out, double value, int style) {
  if (out == nullptr) return 0;
  char buf[40];
  int n = 0;
  const bool date = value > kLowDate && value < 999912312359.0;
  if (value <= 0.0) {
    n = std::snprintf(buf, sizeof buf, "%22s", " ");
  } else if (date) {
    const long long v = static_cast<long long>(value);
    const int year = static_cast<int>(v / 100000000);
    const int month = static_cast<int>(v / 1000000 % 100);
    const int day = static_cast<int>(v / 10000 % 100);
    const int hour = static_cast<int>(v / 100 % 100);
    const int minute = static_cast<int>(v % 100);
    const bool named = month >= 1 && month <= 12;
    if (style == 0)
      n = std::snprintf(buf, sizeof buf, "%9d %02d %02d, %02d.%02d", year, month, day, hour, minute);
    else if (style == 2)
      n = std::snprintf(buf, sizeof buf, "%6d %02d %02d", year, month, day);
    else if (named && style == 1)
      n = std::snprintf(buf, sizeof buf, "%4d. %4s %4d, %02d.%02d", day, kMonth[static_cast<std::size_t>(month)],
                        year, hour, minute);
    else if (named)
      n = std::snprintf(buf, sizeof buf, "%4d. %4s %4d", day, kMonth[static_cast<std::size_t>(month)], year);
    else
      n = std::snprintf(buf, sizeof buf, "%22d", year);
  } else if (value <= 100001010001.0) {
    const long long v = static_cast<long long>(value);
    if (value > 1700.0 && value < 9999.0) {
      n = std::snprintf(buf, sizeof buf, "%22lld", v);
    } else if (value > 10000.0 && value < 99999.0) {
      n = std::snprintf(buf, sizeof buf, "%16lld %lld %03lld", v / 10000, v / 1000 % 10, v % 1000);
    } else {
      const long long g1 = v / 1000000000;
      const long long g2 = v / 1000000 % 1000;
      const long long g3 = v / 10000 % 100;
      const long long g4 = v / 10 % 1000;
      const long long g5 = v % 10;
      if (g1 != 0)
        n = std::snprintf(buf, sizeof buf, "%9lld %03lld %02lld %03lld %lld", g1, g2, g3, g4, g5);
      else if (g2 != 0)
        n = std::snprintf(buf, sizeof buf, "%13lld %02lld %03lld %lld", g2, g3, g4, g5);
      else if (g3 != 0)
        n = std::snprintf(buf, sizeof buf, "%16lld %03lld %lld", g3, g4, g5);
      else
        n = std::snprintf(buf, sizeof buf, "%20lld %lld", g4, g5);
    }
  } else if (value < 9e15) {
    const long long v = static_cast<long long>(value);
    n = std::snprintf(buf, sizeof buf, "%4lld %05lld %02lld %02lld %lld %03lld", v / 10000000000000LL,
                      v / 100000000 % 100000, v / 1000000 % 100, v / 10000 % 100, v / 1000 % 10, v % 1000);
  } else {
    n = std::snprintf(buf, sizeof buf, "%22s", "   ??? cmt");
  }
  if (n < 0) n = 0;
  if (n > 22) n = 22;  // every form fits 22 characters
  std::memcpy(out, buf, static_cast<std::size_t>(n));
  out[n] = '\0';
  return n;
}

GK_API int fputcw(FILE* stream, double value, int style) {
  if (stream == nullptr) return -1;
  char buf[24];
  sputcw(buf, value, style);
  return std::fprintf(stream, "%s", buf);
}

}  // extern "C"
