// etrs89_trans: every accepted name against the general driver on the same label pair, round
// trips, the planned steps, refused names and the kept pair.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "driver/gd_fixture.hpp"
#include "geokern.h"
#include "regional/etrs89.hpp"

namespace {

constexpr double kDeg = std::numbers::pi / 180.0;
constexpr double kEarth = 6378137.0;  // metres per radian, for angular tolerances

bool angular(const std::string& name) { return name.rfind("geo", 0) == 0; }

// Difference in metres between two points of the system name.
double metres(const std::string& name, double n0, double e0, double n1, double e1) {
  const double k = angular(name) ? kEarth : 1.0;
  return std::max(std::abs(n0 - n1), std::abs(e0 - e1)) * k;
}

struct Area {
  double lat, lon;  // degrees, a point every system of the list covers
  std::vector<std::string> names;
};

// One name or more per accepted beginning; each list holds systems that cover its point.
const Area kAreas[] = {
    {55.68, 12.57,
     {"geo", "geoi", "utm32", "utm33", "dktm1", "dktm2", "dktm3", "dktm4", "kp2000j", "kp2000s",
      "kp2000b", "kfmr", "etrs-tm32", "ETRS-TM33", "etrs-lcc", "ETRS-LCC", "etrs-laea",
      "ETRS-LAEA"}},
    {62.01, -6.77, {"geo", "utm29", "fke", "etrs-tm29", "etrs-laea", "ETRS-LCC"}},
};

// The point of the area in the system name, through the general driver.
void place(const std::string& name, const Area& a, double* n, double* e) {
  const geo_lab geo = gk::test::label("geo_etrs89");
  const geo_lab lab = gk::test::label((name + "_etrs89").c_str());
  geoid_set set{};
  const auto r = gk::test::run(geo, lab, a.lat * kDeg, a.lon * kDeg, 0.0, set, -1);
  ASSERT_EQ(r.st, 0) << name;
  *n = r.n;
  *e = r.e;
}

TEST(Etrs89Trans, EqualsTheGeneralDriverForEveryPair) {
  geoid_set set{};
  int pairs = 0;
  for (const Area& a : kAreas) {
    for (const std::string& from : a.names) {
      double n = 0, e = 0;
      place(from, a, &n, &e);
      const geo_lab in = gk::test::label((from + "_etrs89").c_str());
      for (const std::string& to : a.names) {
        const geo_lab out = gk::test::label((to + "_etrs89").c_str());
        const auto want = gk::test::run(in, out, n, e, 0.0, set, -1);
        ASSERT_EQ(want.st, 0) << from << " -> " << to;
        double n1 = 0, e1 = 0;
        ASSERT_EQ(etrs89_trans(from.c_str(), to.c_str(), n, e, &n1, &e1, nullptr), 0)
            << from << " -> " << to;
        // The driver carries a pair of two datum numbers (etrs89 4, etrf89 5: the predefined
        // grids) through cartesian coordinates and a null datum change, whose rounding comes on
        // top (up to 3 units in the last place of a northing of 6e6 m).
        const double tol = in.u_c_lab.datum == out.u_c_lab.datum ? 1e-9 : 4e-9;
        EXPECT_LT(metres(to, n1, e1, want.n, want.e), tol) << from << " -> " << to;
        double n2 = 0, e2 = 0;
        ASSERT_EQ(etrs89_trans(to.c_str(), from.c_str(), n1, e1, &n2, &e2, nullptr), 0);
        EXPECT_LT(metres(from, n2, e2, n, e), 1e-3) << from << " -> " << to << " -> " << from;
        ++pairs;
      }
    }
  }
  EXPECT_EQ(pairs, 18 * 18 + 6 * 6);
}

struct PlanCase {
  const char* from;
  const char* to;
  std::vector<int> steps;
  bool conformal;
};

TEST(Etrs89Trans, PlannedSteps) {
  const PlanCase cases[] = {
      {"utm32", "utm33", {2, 6}, true},      // two projections through geographic
      {"etrs-laea", "utm32", {2, 6}, false}, // one of them not conformal
      {"dktm2", "fke", {2, 6}, true},
      {"geo", "kp2000j", {6}, false},
      {"kp2000j", "geo", {2}, false},
      {"utm32", "utm32", {9}, true},         // same system: nothing computed
      {"geo", "geoi", {}, false},            // both geographic: nothing to do
  };
  for (const PlanCase& c : cases) {
    const geo_lab in = gk::test::label((std::string(c.from) + "_etrs89").c_str());
    const geo_lab out = gk::test::label((std::string(c.to) + "_etrs89").c_str());
    const gk::etrs::Plan p = gk::etrs::make_plan(in.u_c_lab, out.u_c_lab);
    std::vector<int> steps;
    for (int i = p.first; i <= p.last; ++i) {
      steps.push_back(i);
      if (i == 2 && p.shortcut) i = 5;
    }
    EXPECT_EQ(steps, c.steps) << c.from << " -> " << c.to;
    EXPECT_EQ(p.conformal, c.conformal) << c.from << " -> " << c.to;
    EXPECT_EQ(p.m, 1) << c.from << " -> " << c.to;
  }
}

// The latitude between the two steps of etrs-laea -> utm32 is the geodetic one: the point
// agrees with the driver (checked above) and with the two projections run by hand.
TEST(Etrs89Trans, EqualAreaToConformalThroughGeodeticLatitude) {
  const geo_lab laea = gk::test::label("etrs-laea_etrs89");
  const geo_lab utm = gk::test::label("utm32_etrs89");
  double n, e, lat, lon, want_n, want_e;
  ASSERT_EQ(ptg(&laea, -1, 56.0 * kDeg, 10.0 * kDeg, &n, &e, "", nullptr), 0);
  ASSERT_EQ(ptg(&utm, -1, 56.0 * kDeg, 10.0 * kDeg, &want_n, &want_e, "", nullptr), 0);
  double got_n, got_e;
  ASSERT_EQ(etrs89_trans("etrs-laea", "utm32", n, e, &got_n, &got_e, nullptr), 0);
  EXPECT_NEAR(got_n, want_n, 1e-6);
  EXPECT_NEAR(got_e, want_e, 1e-6);
  // The authalic latitude read as a conformal one would be kilometres off.
  ASSERT_EQ(ptg(&laea, 2, n, e, &lat, &lon, "", nullptr), 0);
  double wrong_n, wrong_e;
  ASSERT_EQ(ptg(&utm, -2, lat, lon, &wrong_n, &wrong_e, "", nullptr), 0);
  EXPECT_GT(std::abs(wrong_n - want_n), 1000.0);
}

TEST(Etrs89Trans, SameSystemReturnsThePointUnchanged) {
  double n = 0, e = 0;
  EXPECT_EQ(etrs89_trans("utm32", "utm32", 6175804.25, 724351.5, &n, &e, nullptr), 0);
  EXPECT_EQ(n, 6175804.25);
  EXPECT_EQ(e, 724351.5);
}

TEST(Etrs89Trans, RefusedNames) {
  const std::string long_name = "utm32" + std::string(20, 'x');  // 25 characters
  struct Case {
    const char* from;
    const char* to;
    const char* text;
  } cases[] = {
      {"xyz", "utm32", "etrs89_trans(unintelligible input_str)"},
      {nullptr, "utm32", "etrs89_trans(unintelligible input_str)"},
      {"utm32", "xyz", "etrs89_trans(unintelligible output_str)"},
      {"utm32", nullptr, "etrs89_trans(unintelligible output_str)"},
      // accepted beginnings whose labels the reader refuses
      {"utm99", "geo", "etrs89_trans(unintelligible input_str)"},
      {"utm32", "utm99", "etrs89_trans(unintelligible output_str)"},
      {"geo_etrs89", "utm32", "etrs89_trans(unintelligible input_str)"},
      {"utm32", "geo_ed50", "etrs89_trans(unintelligible output_str)"},
      {"utm32 x", "geo", "etrs89_trans(unintelligible input_str)"},
      {"geo/../x", "utm32", "etrs89_trans(unintelligible input_str)"},
      {"utm32", "utm33\t", "etrs89_trans(unintelligible output_str)"},
      // longer than the label buffers allow
      {long_name.c_str(), "geo", "etrs89_trans(unintelligible input_str)"},
      {"geo", long_name.c_str(), "etrs89_trans(unintelligible output_str)"},
  };
  for (const Case& c : cases) {
    gk::test::Capture cap;
    double n = 1, e = 2;
    EXPECT_EQ(etrs89_trans(c.from, c.to, 6e6, 5e5, &n, &e, cap.stream()), ST_ILLEGAL);
    EXPECT_NE(cap.text().find(c.text), std::string::npos)
        << (c.from ? c.from : "null") << " -> " << (c.to ? c.to : "null") << ": " << cap.text();
  }
  EXPECT_EQ(etrs89_trans("utm32", "geo", 6e6, 5e5, nullptr, nullptr, nullptr), ST_ILLEGAL);
}

TEST(Etrs89Trans, CoordinatesNotFinite) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  for (const auto& [n, e] : {std::pair{nan, 5e5}, std::pair{6e6, nan}, std::pair{inf, 5e5}}) {
    for (const char* to : {"utm33", "geo", "utm32"}) {
      gk::test::Capture cap;
      double no, eo;
      EXPECT_EQ(etrs89_trans("utm32", to, n, e, &no, &eo, cap.stream()), ST_ILLEGAL) << to;
      EXPECT_NE(cap.text().find("etrs89_trans(coordinates not finite)"), std::string::npos);
    }
  }
}

// A refused pair leaves the kept labels, names and plan as they were: the next call with new
// names plans again, and the last good pair still computes the same.
TEST(Etrs89Trans, RefusedCallKeepsTheLastPair) {
  double n0, e0, n1, e1, n2, e2;
  ASSERT_EQ(etrs89_trans("geo", "utm32", 56.0 * kDeg, 10.0 * kDeg, &n0, &e0, nullptr), 0);
  // The input name reads, the output does not.
  EXPECT_EQ(etrs89_trans("utm32", "utm99", n0, e0, &n1, &e1, nullptr), ST_ILLEGAL);
  // A pair of the names remembered half way must not run the plan of geo -> utm32.
  ASSERT_EQ(etrs89_trans("utm32", "utm32", n0, e0, &n1, &e1, nullptr), 0);
  EXPECT_EQ(n1, n0);
  EXPECT_EQ(e1, e0);
  ASSERT_EQ(etrs89_trans("geo", "utm32", 56.0 * kDeg, 10.0 * kDeg, &n2, &e2, nullptr), 0);
  EXPECT_EQ(n2, n0);
  EXPECT_EQ(e2, e0);
}

// Alternating pairs replan each time and give the same as every call alone.
TEST(Etrs89Trans, AlternatingPairs) {
  double a_n, a_e, b_n, b_e;
  ASSERT_EQ(etrs89_trans("utm32", "utm33", 6175804.0, 724351.0, &a_n, &a_e, nullptr), 0);
  ASSERT_EQ(etrs89_trans("utm32", "dktm4", 6175804.0, 724351.0, &b_n, &b_e, nullptr), 0);
  for (int i = 0; i < 3; ++i) {
    double n, e;
    ASSERT_EQ(etrs89_trans("utm32", "utm33", 6175804.0, 724351.0, &n, &e, nullptr), 0);
    EXPECT_EQ(n, a_n);
    EXPECT_EQ(e, a_e);
    ASSERT_EQ(etrs89_trans("utm32", "dktm4", 6175804.0, 724351.0, &n, &e, nullptr), 0);
    EXPECT_EQ(n, b_n);
    EXPECT_EQ(e, b_e);
  }
}

// A step the reduced chain does not have zeroes the outputs and is refused.
TEST(Etrs89Trans, StepOutsideTheReducedChain) {
  const geo_lab geo = gk::test::label("geo_etrs89");
  const geo_lab utm = gk::test::label("utm32_etrs89");
  for (int step : {0, 1, 3, 4, 5, 7, 8}) {
    gk::etrs::Plan p;
    p.first = p.last = step;
    gk::test::Capture cap;
    double n = 1, e = 1;
    EXPECT_EQ(gk::etrs::run_plan(p, &utm, &geo, 6e6, 5e5, &n, &e, cap.stream()), ST_ILLEGAL);
    EXPECT_EQ(n, 0.0);
    EXPECT_EQ(e, 0.0);
    EXPECT_NE(cap.text().find("etrs89_trans(unintelligible labels)"), std::string::npos);
  }
}

// A failing projection step stops the chain with its status, reported under the user text.
TEST(Etrs89Trans, ProjectionStepFailure) {
  gk::test::Capture cap;
  double n, e;
  // 90 degrees from the central meridian on the equator: no transverse Mercator point.
  const int st = etrs89_trans("geo", "utm32", 0.0, 99.0 * kDeg, &n, &e, cap.stream());
  EXPECT_LE(st, ST_BOUNDARY_SERIOUS);
  EXPECT_NE(cap.text().find("etrs89_trans"), std::string::npos);
}

}  // namespace
