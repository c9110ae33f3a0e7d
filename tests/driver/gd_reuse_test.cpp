// gd_trans across calls: when the kept plan is reused and when it is not (records re-read or
// corrupted in place, another height request), and the geographic point one leg hands to the
// next, against the engine functions called directly.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>

#include "driver/gd_fixture.hpp"
#include "geokern.h"

namespace {

using gk::test::Capture;
using gk::test::label;
using gk::test::Out;
using gk::test::run;

constexpr double kDeg = std::numbers::pi / 180.0;

int count(const std::string& text, const std::string& word) {
  int k = 0;
  for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++k;
  return k;
}

class GdReuse : public ::testing::Test {
 protected:
  void TearDown() override { geoid_c(&set_, 0, nullptr); }
  geoid_set set_{};
};

TEST_F(GdReuse, InputRereadInPlaceForcesNewPlan) {
  geo_lab in = label("geo_euref89");
  const geo_lab out = label("utm33_euref89"), u32 = label("utm32_euref89");
  ASSERT_EQ(run(in, out, 55 * kDeg, 12 * kDeg, 0.0, set_).st, 0);
  // Same record, now a projection: the kept plan would skip its inverse projection.
  ASSERT_EQ(conv_lab("utm32_euref89", &in, ""), 1);
  const Out b = run(in, out, 6100000.0, 500000.0, 0.0, set_);
  double lat, lon, n, e;
  ASSERT_EQ(ptg(&u32, +1, 6100000.0, 500000.0, &lat, &lon, "", nullptr), 0);
  ASSERT_EQ(ptg(&out, -1, lat, lon, &n, &e, "", nullptr), 0);
  EXPECT_EQ(b.st, 0);
  EXPECT_EQ(b.n, n);
  EXPECT_EQ(b.e, e);
}

// A record corrupted in place after a good plan was kept for it, its checksum changed as a
// reader that failed half way would leave it: the documented status, never the kept plan; and
// after the repair the first result again.
TEST_F(GdReuse, CorruptedRecordAfterAGoodOne) {
  const geo_lab good_in = label("utm32_euref89"), good_out = label("geo_rt90g");
  struct Corruption {
    const char* what;
    bool input;
    void (*apply)(crd_lab&);
    const char* text;
  };
  const Corruption cases[] = {
      {"input datum 7", true, [](crd_lab& c) { c.datum = 7; },
       "gd_trans(unintelligible input label)"},
      {"input cstm 16", true, [](crd_lab& c) { c.cstm = 16; },
       "gd_trans(unintelligible input label)"},
      {"input not a coordinate label", true, [](crd_lab& c) { c.lab_type = 0; },
       "gd_trans(unintelligible input label)"},
      {"output datum 8", false, [](crd_lab& c) { c.datum = 8; },
       "gd_trans(unintelligible output label)"},
      {"output regular with a national kind", false, [](crd_lab& c) { c.cstm = 9; },
       "gd_trans(ill. regular system)"},
  };
  geo_lab in = good_in, out = good_out;
  const Out first = run(in, out, 6100000.0, 500000.0, 0.0, set_);
  ASSERT_EQ(first.st, 0);
  for (const Corruption& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(run(in, out, 6100000.0, 500000.0, 0.0, set_).st, 0);  // the good plan is kept
    geo_lab& bad = c.input ? in : out;
    c.apply(bad.u_c_lab);
    bad.u_c_lab.ch_tsum ^= 0x5a5a;
    Capture cap;
    const Out o = run(in, out, 6100000.0, 500000.0, 0.0, set_, 0, cap.stream());
    EXPECT_EQ(o.st, ST_ILLEGAL);
    EXPECT_NE(cap.text().find(c.text), std::string::npos) << cap.text();
    EXPECT_EQ(o.n, 6100000.0);  // the input stays in the outputs
    EXPECT_EQ(o.e, 500000.0);
    // Failed plans are not kept: the same call fails again.
    EXPECT_EQ(run(in, out, 6100000.0, 500000.0, 0.0, set_).st, ST_ILLEGAL);
    bad = c.input ? good_in : good_out;
    const Out again = run(in, out, 6100000.0, 500000.0, 0.0, set_);
    EXPECT_EQ(again.st, 0);
    EXPECT_EQ(again.n, first.n);
    EXPECT_EQ(again.e, first.e);
  }
}

// The same labels with a request that switches the geoid off, on, and off again: each switch
// plans anew (the plan without geoid has no side legs).
TEST_F(GdReuse, HeightRequestSwitchesThePlan) {
  const geo_lab msl = label("utm32Nwgs84"), ell = label("geoEwgs84");
  double n, e;
  ASSERT_EQ(ptg(&msl, +1, 6100000.0, 500000.0, &n, &e, "", nullptr), 0);
  const Out off = run(msl, ell, 6100000.0, 500000.0, 25.0, set_, -1);
  EXPECT_EQ(off.st, 0);
  EXPECT_EQ(off.h, 25.0);
  EXPECT_EQ(off.g, 0.0);
  EXPECT_EQ(set_.tab_init, 0);
  const Out on = run(msl, ell, 6100000.0, 500000.0, 25.0, set_, 1);
  EXPECT_EQ(on.st, 0);
  EXPECT_GT(std::fabs(on.g), 10.0);  // EGM96 near 55 N, 9 E: about 40 m
  EXPECT_NEAR(on.h, 25.0 + on.g, 1e-3);
  const Out off2 = run(msl, ell, 6100000.0, 500000.0, 25.0, set_, -1);
  for (const Out& o : {off, on, off2}) {
    EXPECT_EQ(o.n, n);
    EXPECT_EQ(o.e, e);
  }
  EXPECT_EQ(off2.h, 25.0);
  EXPECT_EQ(off2.g, 0.0);
}

// The geoid case: the output leg takes the geographic point the geoid leg computed; the result
// is the engine's, call for call, on the first call and with the kept plan.
TEST_F(GdReuse, GeoidCaseEqualsItsEngineCalls) {
  const geo_lab msl = label("utm32Nwgs84"), ell = label("geoEwgs84"),
                geoid_sys = label("geoEeuref89");  // the geoid system of a label without region
  geoid_set own{};
  char report[GK_STATUS_LNG] = "";
  ASSERT_EQ(geoid_i("STD", GEOID, &own, report), 1) << report;
  for (double N : {6000000.0, 6150000.0, 6400000.0}) {
    for (double E : {300000.0, 520000.0, 760000.0}) {
      SCOPED_TRACE(N + E);
      const double h = 12.5;
      double b, L, x, y, z, x2, y2, z2, gb, gl, gh, g;
      ASSERT_EQ(ptg(&msl, +1, N, E, &b, &L, "", nullptr), 0);
      ASSERT_EQ(gtc(&msl, +1, b, L, h, &x, &y, &z, "", nullptr), 0);
      ASSERT_EQ(ctc(&msl, &geoid_sys, x, y, z, &x2, &y2, &z2, "", nullptr), 0);
      ASSERT_EQ(gtc(&geoid_sys, -1, x2, y2, z2, &gb, &gl, &gh, "", nullptr), 0);
      ASSERT_EQ(grid_val(&geoid_sys, &own, gb, gl, &g, nullptr), 0);
      const double h_ell = (h - gh + g) + h;
      for (int call = 0; call < 2; ++call) {
        const Out o = run(msl, ell, N, E, h, set_);
        EXPECT_EQ(o.st, 0);
        EXPECT_EQ(o.n, b);
        EXPECT_EQ(o.e, L);
        EXPECT_EQ(o.h, h_ell);
      }
    }
  }
  geoid_c(&own, 0, nullptr);
}

// A projection step that warns is computed, and reported, by every leg that runs it: the
// geographic point is handed on only after a clean step.
TEST_F(GdReuse, WarningOfTheSharedStepIsReportedByEachLeg) {
  geo_lab msl = label("utm32Nwgs84");
  const geo_lab ell = label("geoEwgs84");
  msl.u_c_lab.tol = 0.0;  // every control computation misses
  double n, e;
  ASSERT_EQ(ptg(&msl, +1, 6100000.0, 500000.0, &n, &e, "", nullptr), ST_TOLERANCE);
  for (int call = 0; call < 2; ++call) {
    Capture cap;
    const Out o = run(msl, ell, 6100000.0, 500000.0, 10.0, set_, 0, cap.stream(), "POINT-7");
    EXPECT_EQ(o.st, ST_TOLERANCE);
    EXPECT_EQ(count(cap.text(), "POINT-7"), 2) << cap.text();  // geoid leg and output leg
    EXPECT_EQ(o.n, n);
    EXPECT_EQ(o.e, e);
  }
}

}  // namespace
