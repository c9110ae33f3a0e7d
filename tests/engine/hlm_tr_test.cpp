// hlm_tr: two-dimensional Helmert transformation against closed forms.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <numbers>
#include <string>

#include "geokern.h"

namespace {

struct Case {
  const char* name;
  double rec[6];  // N0, E0, N1, E1, a = s cos(alpha), b = s sin(alpha)
  double n, e;    // source point
  double tn, te;  // target point by the closed form
};

// Closed forms: with s = 1, alpha = 0 and equal origins the identity; a quarter turn maps a
// northing offset onto an easting offset; s = 2, alpha = 30 degrees scales and turns
// (N, E) offsets (100, 0) into (2 cos 30 * 100, 2 sin 30 * 100).
const double c30 = std::cos(std::numbers::pi / 6), s30 = std::sin(std::numbers::pi / 6);
const Case kCases[] = {
    {"identity", {6e6, 5e5, 6e6, 5e5, 1.0, 0.0}, 6123456.789, 512345.678, 6123456.789, 512345.678},
    {"translation", {0, 0, 1000.0, -2000.0, 1.0, 0.0}, 6e6, 7e5, 6e6 + 1000.0, 7e5 - 2000.0},
    {"quarter turn", {10.0, 20.0, 0.0, 0.0, 0.0, 1.0}, 110.0, 20.0, 0.0, 100.0},
    {"scale and turn", {10.0, 20.0, 1.0, 2.0, 2 * c30, 2 * s30}, 110.0, 20.0, 1.0 + 200 * c30,
     2.0 + 200 * s30},
    {"scale and turn, east offset", {10.0, 20.0, 1.0, 2.0, 2 * c30, 2 * s30}, 10.0, 120.0,
     1.0 - 200 * s30, 2.0 + 200 * c30},
};

TEST(HlmTr, ClosedFormsBothWays) {
  for (const Case& k : kCases) {
    SCOPED_TRACE(k.name);
    double n = 0, e = 0;
    ASSERT_EQ(hlm_tr(k.rec, +1, k.n, k.e, &n, &e, "", nullptr), ST_OK);
    EXPECT_NEAR(n, k.tn, 1e-9);
    EXPECT_NEAR(e, k.te, 1e-9);
    ASSERT_EQ(hlm_tr(k.rec, -1, k.tn, k.te, &n, &e, "", nullptr), ST_OK);
    EXPECT_NEAR(n, k.n, 1e-9);
    EXPECT_NEAR(e, k.e, 1e-9);
  }
}

// The record of the regional rt38v -> rt90v step, forward then inverse within 1e-8 m (a few
// units in the last place at 6e6 m).
TEST(HlmTr, RegionalRecordRoundTrip) {
  const double rec[6] = {0, 0, -21.7489, 154.4398, 1.00000318451, -2.456195e-05};
  for (double n : {6.1e6, 6.2e6, 0.0})
    for (double e : {1.2e6, 1.5e6, -3e5}) {
      double tn, te, bn, be;
      ASSERT_EQ(hlm_tr(rec, +1, n, e, &tn, &te, "", nullptr), ST_OK);
      ASSERT_EQ(hlm_tr(rec, -1, tn, te, &bn, &be, "", nullptr), ST_OK);
      EXPECT_NEAR(bn, n, 1e-8);
      EXPECT_NEAR(be, e, 1e-8);
    }
}

TEST(HlmTr, DirectionZeroIsProgramFaultOutputsUntouched) {
  FILE* log = std::tmpfile();
  ASSERT_NE(log, nullptr);
  double n = -7, e = -7;
  EXPECT_EQ(hlm_tr(kCases[0].rec, 0, 1.0, 2.0, &n, &e, "", log), ST_PROGRAM_FAULT);
  EXPECT_EQ(n, -7);
  EXPECT_EQ(e, -7);
  std::rewind(log);
  char text[512] = {};
  std::fread(text, 1, sizeof text - 1, log);
  std::fclose(log);
  EXPECT_NE(std::string(text).find("fnc: hlm_tr"), std::string::npos) << text;
}

// A record with no scale cannot be inverted, and non-finite input cannot be checked: -2.
TEST(HlmTr, UncheckableResultsAreMisses) {
  const double degenerate[6] = {0, 0, 0, 0, 0.0, 0.0};
  double n, e;
  EXPECT_EQ(hlm_tr(degenerate, +1, 1.0, 2.0, &n, &e, "", nullptr), ST_TOLERANCE);
  EXPECT_EQ(hlm_tr(degenerate, -1, 1.0, 2.0, &n, &e, "", nullptr), ST_TOLERANCE);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(hlm_tr(kCases[3].rec, +1, nan, 2.0, &n, &e, "", nullptr), ST_TOLERANCE);
  EXPECT_EQ(hlm_tr(kCases[3].rec, -1, 1.0, inf, &n, &e, "", nullptr), ST_TOLERANCE);
}

}  // namespace
