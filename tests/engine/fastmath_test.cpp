// gk::fm against the long double functions of the C library (64-bit mantissa on x86-64, an
// independent and more precise reference): ulp error per function and range over random
// samples with a fixed seed, the special values, and the exact symmetries.
#include "engine/fastmath.hpp"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <string>

namespace {

using ld = long double;
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

#ifdef NDEBUG
constexpr int kSamples = 1000000;
#else
constexpr int kSamples = 20000;  // sanitizer builds run ~20x slower
#endif

// Error of got in units in the last place of the (double-rounded) true value.
double ulp_err(double got, ld ref) {
  const double r = static_cast<double>(ref);
  if (r == 0.0) return got == 0.0 ? 0.0 : kInf;
  const int e = std::max(std::ilogb(r), DBL_MIN_EXP - 1) - (DBL_MANT_DIG - 1);
  return static_cast<double>(std::fabs(static_cast<ld>(got) - ref) / std::ldexp(ld{1}, e));
}

struct Stats {
  double max_ulp = 0, max_abs = 0, worst_x = 0, worst_y = 0;
  void add(double got, ld ref, double x, double y = 0) {
    const double u = ulp_err(got, ref);
    if (!(u <= max_ulp)) max_ulp = u, worst_x = x, worst_y = y;
    max_abs = std::max(max_abs, static_cast<double>(std::fabs(static_cast<ld>(got) - ref)));
  }
  std::string where() const {
    char buf[96];
    std::snprintf(buf, sizeof buf, "max %.3f ulp at x=%.17g y=%.17g", max_ulp, worst_x, worst_y);
    return buf;
  }
};

// Uniform on [lo, hi], or log-uniform magnitude on [lo, hi] (lo > 0) with a random sign.
enum class Dist { uniform, log_signed, log_positive };

double draw(std::mt19937_64& g, Dist d, double lo, double hi) {
  std::uniform_real_distribution<double> u(0.0, 1.0);
  if (d == Dist::uniform) return lo + (hi - lo) * u(g);
  const double m = std::exp(std::log(lo) + (std::log(hi) - std::log(lo)) * u(g));
  return d == Dist::log_positive || u(g) < 0.5 ? m : -m;
}

// Limits: the contract is 1.5 ulp; each row asks for what the function reaches on that range
// with a margin of about 0.1 ulp, so that a lost correction term shows.
struct Case1 {
  const char* name;
  std::function<double(double)> f;
  std::function<ld(ld)> ref;
  Dist dist;
  double lo, hi, ulp_limit;
};

const Case1 kCases1[] = {
    {"atan |x|<=1", gk::fm::atan, [](ld x) { return atanl(x); }, Dist::uniform, -1, 1, 0.85},
    {"atan |x|<=100", gk::fm::atan, [](ld x) { return atanl(x); }, Dist::uniform, -100, 100, 0.85},
    {"atan 1e-12..1e20", gk::fm::atan, [](ld x) { return atanl(x); }, Dist::log_signed, 1e-12, 1e20, 0.85},
};

TEST(FastMath, UlpErrorOneArgument) {
  for (const Case1& c : kCases1) {
    std::mt19937_64 g(20240611);
    Stats st;
    for (int i = 0; i < kSamples; ++i) {
      const double x = draw(g, c.dist, c.lo, c.hi);
      st.add(c.f(x), c.ref(x), x);
    }
    std::printf("  %-20s %s\n", c.name, st.where().c_str());
    EXPECT_LE(st.max_ulp, c.ulp_limit) << c.name << ": " << st.where();
  }
}

// atan and atan2 are odd bit for bit.
TEST(FastMath, OddExactly) {
  std::mt19937_64 g(11);
  for (int i = 0; i < kSamples / 10; ++i) {
    const double x = draw(g, Dist::log_positive, 1e-10, 1e4);
    const double t = std::fmod(x, 1.0);
    EXPECT_EQ(gk::fm::atan(-x), -gk::fm::atan(x)) << x;
    EXPECT_EQ(gk::fm::atan2(-x, t), -gk::fm::atan2(x, t)) << x;
  }
}

struct Case2 {
  const char* name;
  Dist dist;
  double lo, hi;
};

TEST(FastMath, UlpErrorAtan2) {
  const Case2 cases[] = {{"unit square", Dist::uniform, -1, 1},
                         {"1e-10..1e10", Dist::log_signed, 1e-10, 1e10},
                         {"1e-300..1e300", Dist::log_signed, 1e-300, 1e300}};
  for (const Case2& c : cases) {
    std::mt19937_64 g(3);
    Stats st;
    for (int i = 0; i < kSamples; ++i) {
      const double y = draw(g, c.dist, c.lo, c.hi), x = draw(g, c.dist, c.lo, c.hi);
      st.add(gk::fm::atan2(y, x), atan2l(y, x), x, y);
    }
    std::printf("  atan2 %-14s %s\n", c.name, st.where().c_str());
    EXPECT_LE(st.max_ulp, 0.85) << c.name << ": " << st.where();
  }
  // Unit vectors, as the projections use it.
  std::mt19937_64 g(5);
  Stats st;
  for (int i = 0; i < kSamples; ++i) {
    const double a = draw(g, Dist::uniform, -3.2, 3.2);
    const double y = std::sin(a), x = std::cos(a);
    st.add(gk::fm::atan2(y, x), atan2l(y, x), x, y);
  }
  std::printf("  atan2 %-14s %s\n", "unit vectors", st.where().c_str());
  EXPECT_LE(st.max_ulp, 0.85) << "unit vectors: " << st.where();
}

bool same(double a, double b) {
  return (std::isnan(a) && std::isnan(b)) || (a == b && std::signbit(a) == std::signbit(b));
}

// Special values, one row each: the result must equal the given value bit for bit (NaN: any NaN).
TEST(FastMath, SpecialValues) {
  struct Row {
    const char* what;
    double got, want;
  };
  const double tiny = 1e-300;
  const Row rows[] = {
      {"atan +0", gk::fm::atan(0.0), 0.0},
      {"atan -0", gk::fm::atan(-0.0), -0.0},
      {"atan -tiny", gk::fm::atan(-tiny), -tiny},
      {"atan inf", gk::fm::atan(kInf), M_PI_2},
      {"atan -inf", gk::fm::atan(-kInf), -M_PI_2},
      {"atan -1e300", gk::fm::atan(-1e300), -M_PI_2},
      {"atan 1", gk::fm::atan(1.0), M_PI_4},
      {"atan nan", gk::fm::atan(kNaN), kNaN},
  };
  for (const Row& r : rows) EXPECT_TRUE(same(r.got, r.want)) << r.what << ": " << r.got << " vs " << r.want;
}

// Every sign and class combination of atan2 against the C library: exact where the result is
// a zero, a NaN or one of the axis angles, otherwise within 1 ulp.
TEST(FastMath, Atan2SignsAndSpecials) {
  const double v[] = {0.0, -0.0, 1.0, -1.0, 1e-310, -1e-310, 1e308, -1e308, kInf, -kInf, kNaN, 3.0, -0.5};
  for (double y : v) {
    for (double x : v) {
      const double got = gk::fm::atan2(y, x), want = std::atan2(y, x);
      if (std::isnan(want) || want == 0.0 || std::isinf(x) || std::isinf(y) || x == 0.0) {
        EXPECT_TRUE(same(got, want)) << "atan2(" << y << ", " << x << ") = " << got << ", want " << want;
      } else {
        EXPECT_EQ(std::signbit(got), std::signbit(want)) << y << " " << x;
        EXPECT_LE(ulp_err(got, atan2l(y, x)), 1.0) << "atan2(" << y << ", " << x << ")";
      }
    }
  }
}

// The double-double tables against the long double functions: hi + lo must carry about
// 64 bits, i.e. lo has to be right, not only hi.
TEST(FastMath, TablesCarryTheirTails) {
  using namespace gk::fm::detail;
  const ld pi = 3.141592653589793238462643383279502884L;
  auto check = [](const dd& e, ld ref, const char* what, int k) {
    const ld v = static_cast<ld>(e.hi) + static_cast<ld>(e.lo);
    EXPECT_LE(std::fabs(v - ref), std::fabs(ref) * 0x1p-62L + 0x1p-70L) << what << " " << k;
  };
  for (int k = 0; k <= 32; ++k) {
    const ld a = atanl(k / 32.0L);
    check(atan_0p[k], a, "atan", k);
    check(atan_pi2m[k], pi / 2 - a, "pi/2-atan", k);
    check(atan_pi2p[k], pi / 2 + a, "pi/2+atan", k);
    check(atan_pim[k], pi - a, "pi-atan", k);
  }
}

}  // namespace
