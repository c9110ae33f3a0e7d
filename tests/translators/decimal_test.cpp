// The decimal reader and writer of the text translators against std::from_chars and
// std::to_chars (fixed), byte for byte: edge values, ties, the limits of the short paths, and
// many random numbers of the sizes coordinates have.
#include "translators/decimal.hpp"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace {

// Checks gk::decimal::fixed and gk::decimal::parse against the standard library, which serves as
// the reference. Each side has a thin wrapper that turns a result into a string or a success flag.
// The tests feed both sides the same fixed edge cases and then seeded random values. Written text
// is compared as strings and parsed values by their bits, so a difference in the last place fails.
std::string std_fixed(double x, int decimals) {
  char buf[400];
  const auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, decimals);
  EXPECT_EQ(r.ec, std::errc());
  return std::string(buf, r.ptr);
}

std::string our_fixed(double x, int decimals) {
  char buf[400];
  // The result is the end of the text, or null when it does not fit. Null becomes an empty string
  // here, so the caller's comparison fails too instead of building a string from a null pointer.
  char* end = gk::decimal::fixed(buf, buf + sizeof buf, x, decimals);
  EXPECT_NE(end, nullptr);
  return end ? std::string(buf, end) : std::string();
}

// from_chars of the text without a leading '+', or nothing for a text that is not strict.
bool std_parse(const std::string& t, double* v) {
  // std::from_chars takes a leading '-' but no '+', so the plus is stepped over. "+-1" would
  // therefore pass here as -1.
  const char* b = t.data() + (!t.empty() && t[0] == '+' ? 1 : 0);
  const auto r = std::from_chars(b, t.data() + t.size(), *v);
  // Stopping early is not an error for from_chars: "1.2.3" gives 1.2 with no error code, and only
  // the end pointer shows the rest was left unread.
  return r.ec == std::errc() && r.ptr == t.data() + t.size();
}

TEST(Decimal, FixedAsToChars) {
  // 4503599627370496 is 2^52, from which doubles have no fraction bits; the values around it test
  // both sides of that limit.
  const double edge[] = {0.0, -0.0, 0.0005, -0.0005, 0.0015, 0.0025, 1.0625, -1.0625, 2.5, 0.4999999999,
                         1e-320, -1e-320, 4.9e-324, 0.1, 0.7, 123456.7895, 6172373.2885, 341691.2065,
                         4503599627370495.5, 4503599627370496.0, 9007199254740993.0, 1e300, -1e300,
                         std::numeric_limits<double>::max(), std::nextafter(4503599627370496.0, 0.0),
                         std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                         999.9995, 999.9994999, 0.9995, 9.9995};
  for (int d = 0; d <= 9; ++d)
    for (double x : edge) {
      SCOPED_TRACE(std::to_string(x) + " decimals " + std::to_string(d));
      EXPECT_EQ(our_fixed(x, d), std_fixed(x, d));
    }
  // ties of the decimal rounding: k/2^n with few bits, half to even
  for (int k = -4000; k <= 4000; ++k)
    for (int d : {0, 1, 2, 3}) EXPECT_EQ(our_fixed(k / 16.0, d), std_fixed(k / 16.0, d)) << k << " " << d;
  std::mt19937_64 rng(20261218);
  std::uniform_real_distribution<double> metres(-1e7, 1e7), small(-2.0, 2.0);
  std::uniform_int_distribution<std::uint64_t> bits;
  for (int i = 0; i < 300000; ++i) {
    const double a = metres(rng), b = small(rng);
    // Random bits reach all exponents, but also infinities and NaNs, which the next line replaces.
    double c = std::bit_cast<double>(bits(rng));
    if (!std::isfinite(c)) c = 1.5;
    // Rounding to 1/2000 gives multiples of 0.0005, at or next to a tie of the third decimal.
    for (double x : {a, b, std::round(a * 1000) / 1000, std::round(a * 2000) / 2000}) {
      ASSERT_EQ(our_fixed(x, 3), std_fixed(x, 3)) << x;
    }
    if (std::fabs(c) < 1e30) {
      ASSERT_EQ(our_fixed(c, i % 10), std_fixed(c, i % 10)) << c;
    }
  }
  // a buffer too small for the text
  char tiny[4];
  EXPECT_EQ(gk::decimal::fixed(tiny, tiny + sizeof tiny, 12345.678, 3), nullptr);
}

TEST(Decimal, ParseAsFromChars) {
  const char* const texts[] = {"0", "-0", "+0", "1", "+1.5", "-1.5", ".5", "5.", "-.5", "0.1", "0.3",
                               "6175000.00", "9007199254740993", "9007199254740992", "18446744073709551615",
                               "1234567890123456789", "12345678901234567890", "0.0000000000000000000001",
                               "0.00000000000000000000001", "123456789.123456789123", "00000000000000000000001",
                               "179769313486231570814527423731704356798070567525844996598917476803157260780028538760589558632766878171540458953514382464234321326889464182768467546703537516986049910576551282076245490090389328944075868508455133942304583236903222948165808559332123348274797826204144723168738177180919299881250404026184124858368.0"};
  for (const char* t : texts) {
    SCOPED_TRACE(t);
    double a = 0, b = 0;
    const bool ok = gk::decimal::parse(t, t + std::strlen(t), &a);
    ASSERT_EQ(ok, std_parse(t, &b));
    if (ok) {
      // Comparing bits tells -0 from 0, which == would not.
      EXPECT_EQ(std::bit_cast<std::uint64_t>(a), std::bit_cast<std::uint64_t>(b));
    }
  }
  // not strict decimals
  for (const char* t : {"", "-", "+", ".", "1.2.3", "1e5", "--1", "+-1", "1-", "0x10", "inf", "nan", " 1", "1 "}) {
    double a = 0;
    // Refusal is asserted directly because std_parse accepts some of these, such as "1e5" and
    // "inf".
    EXPECT_FALSE(gk::decimal::parse(t, t + std::strlen(t), &a)) << t;
  }
  std::mt19937_64 rng(1218);
  std::uniform_int_distribution<std::uint64_t> mantissa(0, 99999999999999999ULL);
  std::uniform_int_distribution<int> point(0, 20), sign(0, 2);
  for (int i = 0; i < 300000; ++i) {
    // The shift varies the length, from 17 digits down to about 6.
    std::string t = std::to_string(mantissa(rng) >> (i % 40));
    const int at = point(rng);
    // Here at counts the digits after the point: "12345" with 2 becomes "123.45", and 0 leaves a
    // trailing point. If at reaches the length, the text stays an integer.
    if (at < static_cast<int>(t.size())) t.insert(t.size() - static_cast<std::size_t>(at), ".");
    const int sg = sign(rng);
    if (sg > 0) t.insert(0, sg == 1 ? "-" : "+");
    double a = 0, b = 0;
    ASSERT_TRUE(gk::decimal::parse(t.data(), t.data() + t.size(), &a)) << t;
    ASSERT_TRUE(std_parse(t, &b)) << t;
    ASSERT_EQ(std::bit_cast<std::uint64_t>(a), std::bit_cast<std::uint64_t>(b)) << t;
  }
}

}  // namespace
