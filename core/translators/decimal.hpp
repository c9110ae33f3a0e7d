// Decimal numbers of the text formats, read and written with the results of std::from_chars and
// std::to_chars (fixed) byte for byte, by exact integer arithmetic on the usual short numbers
// and through the standard functions on all others.
#pragma once

#include <bit>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <system_error>

namespace gk::decimal {

// A strict decimal number: an optional sign, digits, at most one point, at least one digit.
// The value is from_chars's (rounded to nearest); false for any other text. Up to 19 digits
// make an exact integer; while it and the power of ten it is divided by are exact doubles
// (2^53, 10^22), the one correctly rounded division is the correctly rounded value.
inline bool parse(const char* b, const char* e, double* v) {
  if (b == e) return false;
  const bool minus = *b == '-';
  const char* p = b + ((*b == '+' || *b == '-') ? 1 : 0);
  std::uint64_t m = 0;
  int digits = 0, fraction = 0;
  bool point = false;
  for (; p != e; ++p) {
    const unsigned d = static_cast<unsigned char>(*p) - '0';
    if (d < 10) {
      if (digits < 19) m = 10 * m + d;
      ++digits;
      fraction += point;
    } else if (*p == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  if (digits == 0) return false;
  static constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                      1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                      1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  if (digits <= 19 && m <= (std::uint64_t{1} << 53) && fraction <= 22) {
    const double x = static_cast<double>(m) / kPow10[fraction];
    *v = minus ? -x : x;
    return true;
  }
  // from_chars takes no '+'.
  const char* from = *b == '+' ? b + 1 : b;
  double x = 0;
  const auto r = std::from_chars(from, e, x);
  if (r.ec != std::errc() || r.ptr != e) return false;
  *v = x;
  return true;
}

// The integer q = x 10^decimals rounded half to even (x = m 2^-s exactly), when x is finite and
// q fits 64 bits; false otherwise.
inline bool scaled(double x, int decimals, std::uint64_t* q) {
  static constexpr std::uint64_t kPow10[] = {1,      10,      100,      1000,      10000,
                                             100000, 1000000, 10000000, 100000000, 1000000000};
  const auto u = std::bit_cast<std::uint64_t>(x);
  const int exp = static_cast<int>((u >> 52) & 0x7FF);
  const std::uint64_t frac = u & ((std::uint64_t{1} << 52) - 1);
  if (exp >= 1075 || decimals < 0 || decimals > 9) return false;  // |x| >= 2^52, inf, nan
  const std::uint64_t m = exp == 0 ? frac : (frac | (std::uint64_t{1} << 52));
  const int s = exp == 0 ? 1074 : 1075 - exp;  // 1 .. 1074
  if (decimals <= 3) {
    // m 10^3 < 2^63: 64-bit arithmetic
    const std::uint64_t v = m * kPow10[decimals];
    if (s >= 64) {
      *q = 0;  // below one half
      return true;
    }
    std::uint64_t r = v >> s;
    const std::uint64_t rem = v - (r << s), half = std::uint64_t{1} << (s - 1);
    if (rem > half || (rem == half && (r & 1) != 0)) ++r;
    *q = r;
    return true;
  }
  const unsigned __int128 v = static_cast<unsigned __int128>(m) * kPow10[decimals];
  if (s >= 128) {
    *q = 0;
    return true;
  }
  unsigned __int128 r = v >> s;
  const unsigned __int128 rem = v - (r << s), half = static_cast<unsigned __int128>(1) << (s - 1);
  if (rem > half || (rem == half && (r & 1) != 0)) ++r;
  if (r > UINT64_MAX) return false;
  *q = static_cast<std::uint64_t>(r);
  return true;
}

// x with `decimals` digits behind the point (0 .. 9) as std::to_chars(fixed, decimals) writes
// it; the end of the text, or null when it does not fit before end.
inline char* fixed(char* out, char* end, double x, int decimals) {
  std::uint64_t q;
  if (scaled(x, decimals, &q)) {
    static constexpr char kPairs[] =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";
    char digits[24];
    char* p = digits + sizeof digits;  // written backwards
    while (q >= 100) {
      p -= 2;
      std::memcpy(p, kPairs + 2 * (q % 100), 2);
      q /= 100;
    }
    if (q >= 10) {
      p -= 2;
      std::memcpy(p, kPairs + 2 * q, 2);
    } else {
      *--p = static_cast<char>('0' + q);
    }
    // at least one digit before the point
    while (digits + sizeof digits - p <= decimals) *--p = '0';
    const auto k = static_cast<int>(digits + sizeof digits - p);
    if (end - out >= k + 2) {
      if (std::signbit(x)) *out++ = '-';
      std::memcpy(out, p, static_cast<std::size_t>(k - decimals));
      out += k - decimals;
      if (decimals > 0) {
        *out++ = '.';
        std::memcpy(out, p + (k - decimals), static_cast<std::size_t>(decimals));
        out += decimals;
      }
      return out;
    }
  }
  const auto r = std::to_chars(out, end, x, std::chars_format::fixed, decimals);
  return r.ec == std::errc() ? r.ptr : nullptr;
}

}  // namespace gk::decimal
