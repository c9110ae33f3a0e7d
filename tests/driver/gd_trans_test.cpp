// gd_trans: chains between coordinate labels against independent reference values and against
// the engine functions composed by hand, the plans it makes, plan reuse, and bad input.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <numbers>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "driver/gd_fixture.hpp"
#include "driver/gd_plan.hpp"
#include "geokern.h"

namespace {

using gk::test::Capture;
using gk::test::label;
using gk::test::Out;

constexpr double kDeg = std::numbers::pi / 180.0;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Angles compared as lengths on the Earth's surface.
constexpr double kEarth = 6.4e6;

Out run(const geo_lab& in, const geo_lab& out, double n, double e, double h = 0.0,
        int8_t request = 0, FILE* stream = nullptr, geoid_set* set = nullptr) {
  static geoid_set own{};
  Out r;
  r.st = gd_trans(&in, &out, n, e, h, &r.n, &r.e, &r.h, &r.g, request, set ? set : &own, "",
                  stream);
  return r;
}

// One row of the committed reference fixture (GeographicLib as a black box).
struct Ref {
  double lat, lon, h, n32, e32, n33, e33, x, y, z;
};

std::vector<Ref> references() {
  std::ifstream f(GEOKERN_TEST_SRC "/driver/data/grs80_reference.txt");
  std::vector<Ref> rows;
  std::string line;
  while (std::getline(f, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    Ref r{};
    s >> r.lat >> r.lon >> r.h >> r.n32 >> r.e32 >> r.n33 >> r.e33 >> r.x >> r.y >> r.z;
    EXPECT_FALSE(s.fail()) << line;
    rows.push_back(r);
  }
  EXPECT_EQ(rows.size(), 7u);
  return rows;
}

// --- same datum: reference values and the engine composed by hand ---------------------------

TEST(GdTransChains, GeographicToUtmAndBackMatchReference) {
  const geo_lab geo = label("geo_euref89"), u32 = label("utm32_euref89"),
                u33 = label("utm33_euref89");
  for (const Ref& r : references()) {
    SCOPED_TRACE(r.lat);
    const Out a = run(geo, u32, r.lat * kDeg, r.lon * kDeg);
    ASSERT_GE(a.st, ST_BOUNDARY_INACCURATE);
    EXPECT_NEAR(a.n, r.n32, 1e-3);
    EXPECT_NEAR(a.e, r.e32, 1e-3);
    double n, e;
    ptg(&u32, -1, r.lat * kDeg, r.lon * kDeg, &n, &e, "", nullptr);
    EXPECT_EQ(a.n, n);
    EXPECT_EQ(a.e, e);

    const Out b = run(u32, geo, r.n32, r.e32);
    ASSERT_GE(b.st, ST_BOUNDARY_INACCURATE);
    EXPECT_NEAR(b.n * kEarth, r.lat * kDeg * kEarth, 1e-3);
    EXPECT_NEAR(b.e * kEarth * std::cos(b.n), r.lon * kDeg * kEarth * std::cos(b.n), 1e-3);
    EXPECT_EQ(b.h, 0.0);  // no height in either label

    const Out c = run(geo, u33, r.lat * kDeg, r.lon * kDeg);
    ASSERT_GE(c.st, ST_BOUNDARY_INACCURATE);
    EXPECT_NEAR(c.n, r.n33, 1e-3);
    EXPECT_NEAR(c.e, r.e33, 1e-3);
  }
}

TEST(GdTransChains, Utm32ToUtm33MatchesReferenceAndComposition) {
  const geo_lab u32 = label("utm32_euref89"), u33 = label("utm33_euref89");
  for (const Ref& r : references()) {
    SCOPED_TRACE(r.lat);
    const Out a = run(u32, u33, r.n32, r.e32);
    ASSERT_GE(a.st, ST_BOUNDARY_INACCURATE);
    EXPECT_NEAR(a.n, r.n33, 1e-3);
    EXPECT_NEAR(a.e, r.e33, 1e-3);
    // Through geographic coordinates only: ptg inverse, ptg forward.
    double b, l, n, e;
    ptg(&u32, +1, r.n32, r.e32, &b, &l, "", nullptr);
    ptg(&u33, -1, b, l, &n, &e, "", nullptr);
    EXPECT_EQ(a.n, n);
    EXPECT_EQ(a.e, e);
    const Out back = run(u33, u32, a.n, a.e);
    EXPECT_NEAR(back.n, r.n32, 1e-3);
    EXPECT_NEAR(back.e, r.e32, 1e-3);
  }
}

TEST(GdTransChains, GeographicWithHeightToCartesianAndBack) {
  const geo_lab geo = label("geoEeuref89"), crt = label("crt_euref89"),
                u32 = label("utm32Eeuref89");
  for (const Ref& r : references()) {
    SCOPED_TRACE(r.lat);
    const Out a = run(geo, crt, r.lat * kDeg, r.lon * kDeg, r.h);
    ASSERT_EQ(a.st, 0);
    EXPECT_NEAR(a.n, r.x, 1e-3);
    EXPECT_NEAR(a.e, r.y, 1e-3);
    EXPECT_NEAR(a.h, r.z, 1e-3);
    double x, y, z;
    gtc(&crt, +1, r.lat * kDeg, r.lon * kDeg, r.h, &x, &y, &z, "", nullptr);
    EXPECT_EQ(a.n, x);
    EXPECT_EQ(a.e, y);
    EXPECT_EQ(a.h, z);

    const Out b = run(crt, geo, r.x, r.y, r.z);
    ASSERT_EQ(b.st, 0);
    EXPECT_NEAR(b.n * kEarth, r.lat * kDeg * kEarth, 1e-3);
    EXPECT_NEAR(b.e * kEarth * std::cos(b.n), r.lon * kDeg * kEarth * std::cos(b.n), 1e-3);
    EXPECT_NEAR(b.h, r.h, 1e-3);

    // Cartesian to UTM with ellipsoidal height: gtc inverse, then the projection.
    const Out c = run(crt, u32, r.x, r.y, r.z);
    ASSERT_GE(c.st, ST_BOUNDARY_INACCURATE);
    EXPECT_NEAR(c.n, r.n32, 1e-3);
    EXPECT_NEAR(c.e, r.e32, 1e-3);
    EXPECT_NEAR(c.h, r.h, 1e-3);
  }
}

// --- datum change ----------------------------------------------------------------------------

TEST(GdTransChains, DatumChangeEqualsCompositionAndRoundTrips) {
  // ETRS89 to RT90 (Bessel, seven parameters of the bundled definitions) and to NWL 9D
  // (through the base datum route of ctc).
  for (const char* target : {"geo_rt90g", "geo_nwl9d"}) {
    SCOPED_TRACE(target);
    const geo_lab u32 = label("utm32_euref89"), to = label(target);
    for (const Ref& r : references()) {
      SCOPED_TRACE(r.lat);
      const Out a = run(u32, to, r.n32, r.e32);
      ASSERT_GE(a.st, ST_BOUNDARY_INACCURATE);
      double b, l, x, y, z, x2, y2, z2, b2, l2, h2;
      ptg(&u32, +1, r.n32, r.e32, &b, &l, "", nullptr);
      gtc(&u32, +1, b, l, 0.0, &x, &y, &z, "", nullptr);
      ctc(&u32, &to, x, y, z, &x2, &y2, &z2, "", nullptr);
      gtc(&to, -1, x2, y2, z2, &b2, &l2, &h2, "", nullptr);
      EXPECT_NEAR(a.n * kEarth, b2 * kEarth, 1e-9);
      EXPECT_NEAR(a.e * kEarth, l2 * kEarth, 1e-9);
      EXPECT_EQ(a.h, 0.0);  // 2-D output
      // The shift is real: hundreds of metres for RT90, metres for NWL 9D.
      EXPECT_GT(std::hypot(a.n - b, (a.e - l) * std::cos(b)) * kEarth, 1.0);

      const Out back = run(to, u32, a.n, a.e);
      ASSERT_GE(back.st, ST_BOUNDARY_INACCURATE);
      // The height dropped by the 2-D labels moves the point by far less than a millimetre.
      EXPECT_NEAR(back.n, r.n32, 1e-3);
      EXPECT_NEAR(back.e, r.e32, 1e-3);
    }
  }
}

TEST(GdTransChains, CartesianDatumChangeIsOneShiftAndKeepsHeight3D) {
  const geo_lab c1 = label("crt_euref89"), c2 = label("crt_qng24");
  const geo_lab g1 = label("geoEeuref89"), g2 = label("geoEqng24");
  const Ref r = references()[2];
  const Out a = run(c1, c2, r.x, r.y, r.z);
  ASSERT_EQ(a.st, 0);
  double x, y, z;
  ctc(&c1, &c2, r.x, r.y, r.z, &x, &y, &z, "", nullptr);
  EXPECT_EQ(a.n, x);
  EXPECT_EQ(a.e, y);
  EXPECT_EQ(a.h, z);
  // Ellipsoidal heights travel with the point: there and back to 1 mm.
  const Out b = run(g1, g2, r.lat * kDeg, r.lon * kDeg, r.h);
  ASSERT_EQ(b.st, 0);
  EXPECT_GT(std::fabs(b.h - r.h), 1.0);
  const Out c = run(g2, g1, b.n, b.e, b.h);
  EXPECT_NEAR(c.n * kEarth, r.lat * kDeg * kEarth, 1e-3);
  EXPECT_NEAR(c.e * kEarth, r.lon * kDeg * kEarth, 1e-3);
  EXPECT_NEAR(c.h, r.h, 1e-3);
}

TEST(GdTransChains, SameHorizontalSystemIsANoOp) {
  const geo_lab a = label("utm32_euref89"), b = label("DK_utm32_euref89"),
                c = label("utm32Eeuref89");
  Out o = run(a, a, 6100000.25, 512345.5);
  EXPECT_EQ(o.st, 0);
  EXPECT_EQ(o.n, 6100000.25);
  EXPECT_EQ(o.e, 512345.5);
  // A 3-D variant of the same system passes the plane coordinates unchanged.
  o = run(c, a, 6100000.25, 512345.5, 44.0);
  EXPECT_EQ(o.n, 6100000.25);
  EXPECT_EQ(o.e, 512345.5);
  EXPECT_EQ(o.h, 0.0);
  // A label without a height part has no height: a given one is ignored on input and the
  // output height is 0, also between identical labels; labels with a height keep it.
  o = run(a, a, 6100000.25, 512345.5, 42.5);
  EXPECT_EQ(o.h, 0.0);
  o = run(c, c, 6100000.25, 512345.5, 42.5);
  EXPECT_EQ(o.n, 6100000.25);
  EXPECT_EQ(o.h, 42.5);
  // A region prefix names another system of the same constants: a projection round.
  o = run(a, b, 6100000.25, 512345.5);
  EXPECT_EQ(o.st, 0);
  EXPECT_NEAR(o.n, 6100000.25, 1e-6);
  EXPECT_NEAR(o.e, 512345.5, 1e-6);
}

// --- plans -----------------------------------------------------------------------------------

struct PlanCase {
  const char* in;
  const char* out;
  int first, last;
  bool shortcut;
};

TEST(GdTransPlan, StepsOfTheMainLeg) {
  const PlanCase cases[] = {
      {"geo_euref89", "utm32_euref89", 6, 6, false},  // 9 - 3 .. 8 - 2
      {"utm32_euref89", "geo_euref89", 2, 2, false},
      {"utm32_euref89", "utm33_euref89", 2, 6, true},  // no cartesian detour
      {"utm32_euref89", "geo_rt90g", 2, 5, false},
      {"geo_rt90g", "utm32_euref89", 3, 6, false},
      {"crt_euref89", "crt_qng24", 4, 4, false},
      {"crt_euref89", "utm32Eeuref89", 5, 6, false},
      {"geoEeuref89", "crt_euref89", 3, 3, false},
      {"geo_euref89", "geoEeuref89", 9, 9, false},  // same ch_sum
      {"s34j", "utm32_euref89", 1, 6, false},        // through DK_tcgeo_ed50
      {"utm32_euref89", "s34j", 2, 7, false},
      {"utm32_euref89", "geo_ed50", 2, 7, false},  // ed50 is a Danish-family datum
      {"s34j", "utm32_ed50", 1, 1, false},         // both national: the regional function only
      {"crt_ed50", "geo_euref89", 0, 5, false},
      {"utm32_euref89", "crt_ed50", 2, 8, false},
      {"fk54", "utm29_euref89", 1, 6, true},  // FE_utm29_euref89 to utm29: one datum
      {"geo_euref89", "fk54", 6, 7, false},
  };
  for (const PlanCase& c : cases) {
    SCOPED_TRACE(std::string(c.in) + " -> " + c.out);
    const geo_lab in = label(c.in), out = label(c.out);
    gk::driver::Plan p;
    gk::driver::Systems sys;
    ASSERT_EQ(gk::driver::make_plan(p, sys, &in, &out, -1, nullptr, "", nullptr), 0);
    const gk::driver::Leg& leg = p.legs[3];
    EXPECT_EQ(leg.first, c.first);
    EXPECT_EQ(leg.last, c.last);
    EXPECT_EQ(leg.shortcut, c.shortcut);
    EXPECT_FALSE(p.legs[0].on);
    EXPECT_FALSE(p.legs[2].on);
  }
}

TEST(GdTransPlan, NationalSystemsUseTheirBridgeLabels) {
  const geo_lab s34 = label("s34j"), u32 = label("utm32_euref89"), fk = label("fk54");
  gk::driver::Plan p;
  gk::driver::Systems sys;
  ASSERT_EQ(gk::driver::make_plan(p, sys, &s34, &u32, -1, nullptr, "", nullptr), 0);
  const gk::driver::Leg& a = p.legs[3];
  EXPECT_STREQ(a.in->u_c_lab.mlb, "tcgeo_ed50");
  EXPECT_EQ(a.step_in, a.in);
  EXPECT_EQ(a.reg_in, &s34);
  EXPECT_EQ(a.target, &u32);
  EXPECT_EQ(a.kind, 1);
  ASSERT_EQ(gk::driver::make_plan(p, sys, &u32, &fk, -1, nullptr, "", nullptr), 0);
  const gk::driver::Leg& b = p.legs[3];
  EXPECT_STREQ(b.target->u_c_lab.mlb, "utm29_euref89");
  EXPECT_EQ(b.target->u_c_lab.region, ('F' << 8) | 'E');
  EXPECT_EQ(b.in, &fk);
  EXPECT_EQ(b.kind, 5);
}

TEST(GdTransRegional, MissingRegionalFamilyFailsWithItsName) {
  // Until the regional families are built, every chain that needs one is refused cleanly.
  const struct {
    const char* in;
    const char* out;
    const char* name;
  } cases[] = {{"geo_euref89", "geo_nad83g", "ng_trans"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    const geo_lab in = label(c.in), out = label(c.out);
    Capture cap;
    const bool geo = in.u_c_lab.cstm == 2;
    const Out o = run(in, out, geo ? 55 * kDeg : 6100000.0, geo ? 9 * kDeg : 500000.0, 0.0, 0,
                      cap.stream());
    EXPECT_EQ(o.st, ST_ILLEGAL);
    EXPECT_NE(cap.text().find(c.name), std::string::npos) << cap.text();
  }
}

TEST(GdTransRegional, IncompatibleNationalSystemsAreIllegal) {
  const geo_lab s34 = label("s34j"), fk = label("fk54");
  Capture cap;
  const Out o = run(s34, fk, 100000.0, 100000.0, 0.0, 0, cap.stream());
  EXPECT_EQ(o.st, ST_ILLEGAL);
  EXPECT_NE(cap.text().find("gd_trans s34j -> fk54 illegal"), std::string::npos) << cap.text();
  EXPECT_EQ(o.n, 100000.0);  // the input stays in the outputs
}

// --- plan cache ------------------------------------------------------------------------------

TEST(GdTransCache, PlanIsReusedWhileLabelsAreUnchanged) {
  geo_lab in = label("geo_euref89"), out = label("utm32_euref89");
  ASSERT_EQ(run(in, out, 55 * kDeg, 9 * kDeg).st, 0);
  // A field only the planning reads, changed behind the checksum's back: the kept plan runs on.
  out.u_c_lab.imit = 99;
  EXPECT_EQ(run(in, out, 55 * kDeg, 9 * kDeg).st, 0);
  // Another request forces a new plan, which now sees the change.
  EXPECT_EQ(run(in, out, 55 * kDeg, 9 * kDeg, 0.0, -1).st, ST_PROGRAM_FAULT);
}

TEST(GdTransCache, RereadLabelForcesNewPlan) {
  geo_lab in = label("geo_euref89"), out = label("utm32_euref89");
  const Out a = run(in, out, 55 * kDeg, 10 * kDeg);
  ASSERT_EQ(conv_lab("utm33_euref89", &out, ""), 1);  // same record, new contents
  const Out b = run(in, out, 55 * kDeg, 10 * kDeg);
  EXPECT_EQ(a.st, 0);
  EXPECT_EQ(b.st, 0);
  EXPECT_GT(std::fabs(a.e - b.e), 1000.0);
}

TEST(GdTransCache, FailedPlanIsNeverReused) {
  geo_lab in = label("geo_euref89"), out = label("utm32_euref89");
  // The same corruption with the checksum untouched: the plan fails...
  in.u_c_lab.datum = 7;
  EXPECT_EQ(run(in, out, 55 * kDeg, 9 * kDeg).st, ST_ILLEGAL);
  EXPECT_EQ(run(in, out, 55 * kDeg, 9 * kDeg).st, ST_ILLEGAL);
  // ...and after the repair the next call plans again rather than repeat the failure.
  in.u_c_lab.datum = 4;
  const Out o = run(in, out, 55 * kDeg, 9 * kDeg);
  EXPECT_EQ(o.st, 0);
  EXPECT_NEAR(o.n, 6094791.421, 1e-3);
  // A plan that failed for its bridge labels is not reused either (regional kind 9).
  geo_lab s = label("s34j");
  s.u_c_lab.imit = 9;
  EXPECT_EQ(run(s, out, 1e5, 1e5).st, ST_PROGRAM_FAULT);
  s.u_c_lab.imit = 0;
  EXPECT_EQ(run(s, out, 1e5, 1e5).st, ST_ILLEGAL);  // now a regular label of a national kind
}

// --- bad input -------------------------------------------------------------------------------

TEST(GdTransBadInput, LabelChecksInOrderWithTheirTexts) {
  const geo_lab good = label("utm32_euref89");
  geo_lab zero{};
  geo_lab hgt{};
  ASSERT_EQ(conv_lab("h_dvr90", &hgt, ""), HGT_LAB);
  geo_lab datum7 = good;
  datum7.u_c_lab.datum = 7;
  geo_lab cstm16 = good;
  cstm16.u_c_lab.cstm = 16;
  geo_lab regular_national = label("s34j");
  regular_national.u_c_lab.imit = 0;
  const struct {
    const geo_lab* in;
    const geo_lab* out;
    int st;
    const char* text;
  } cases[] = {
      {&zero, &good, ST_ILLEGAL, "gd_trans(unintelligible input label)"},
      {&hgt, &good, ST_ILLEGAL, "gd_trans(unintelligible input label)"},
      {&datum7, &good, ST_ILLEGAL, "gd_trans(unintelligible input label)"},
      {&cstm16, &good, ST_ILLEGAL, "gd_trans(unintelligible input label)"},
      {&good, &zero, ST_ILLEGAL, "gd_trans(unintelligible output label)"},
      {&good, &datum7, ST_ILLEGAL, "gd_trans(unintelligible output label)"},
      {&zero, &zero, ST_ILLEGAL, "gd_trans(unintelligible input label)"},
      {&regular_national, &good, ST_ILLEGAL, "gd_trans(ill. regular system)"},
      {&good, &regular_national, ST_ILLEGAL, "gd_trans(ill. regular system)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Capture cap;
    const Out o = run(*c.in, *c.out, 6100000.0, 500000.0, 0.0, 0, cap.stream());
    EXPECT_EQ(o.st, c.st);
    EXPECT_NE(cap.text().find(c.text), std::string::npos) << cap.text();
  }
  double n, e, h, g;
  geoid_set set{};
  EXPECT_EQ(gd_trans(nullptr, &good, 1, 1, 0, &n, &e, &h, &g, 0, &set, "", nullptr), ST_ILLEGAL);
  EXPECT_EQ(gd_trans(&good, nullptr, 1, 1, 0, &n, &e, &h, &g, 0, &set, "", nullptr), ST_ILLEGAL);
}

TEST(GdTransBadInput, KindOutOfRangeIsAProgramFaultWithoutReport) {
  geo_lab in = label("utm32_euref89");
  const geo_lab out = label("geo_euref89");
  for (int16_t imit : {2, 7, -3}) {
    in.u_c_lab.imit = imit;
    Capture cap;
    EXPECT_EQ(run(in, out, 6100000.0, 500000.0, 0.0, 0, cap.stream()).st, ST_PROGRAM_FAULT);
    EXPECT_EQ(cap.text(), "");
  }
}

TEST(GdTransBadInput, CorruptedLabelsNeverCrash) {
  const geo_lab good = label("utm32_euref89");
  std::mt19937 rng(7);
  for (int i = 0; i < 2000; ++i) {
    geo_lab bad = good;
    auto* bytes = reinterpret_cast<unsigned char*>(&bad);
    // Flip a few bytes anywhere in the coordinate label, or fill it with noise.
    if (i % 4 == 0) {
      for (std::size_t k = 0; k < sizeof(crd_lab); ++k) bytes[k] = static_cast<unsigned char>(rng());
      if (i % 8 == 0) bad.u_c_lab.lab_type = CRD_LAB;
    } else {
      for (int k = 0; k < 6; ++k) bytes[rng() % sizeof(crd_lab)] = static_cast<unsigned char>(rng());
    }
    const Out a = run(bad, good, 6100000.0, 500000.0, 10.0, 0);
    const Out b = run(good, bad, 6100000.0, 500000.0, 10.0, 0);
    EXPECT_LE(a.st, 0);
    EXPECT_LE(b.st, 0);
  }
}

TEST(GdTransBadInput, NonFiniteCoordinatesAreRefused) {
  const geo_lab geo = label("geo_euref89"), u32 = label("utm32_euref89"),
                u33 = label("utm33_euref89"), geoE = label("geoEeuref89"),
                crt = label("crt_euref89");
  const double inf = std::numeric_limits<double>::infinity();
  Capture cap;
  EXPECT_EQ(run(geo, u32, kNaN, 9 * kDeg, 0.0, 0, cap.stream()).st, ST_ILLEGAL);
  EXPECT_EQ(run(u32, u33, 6100000.0, kNaN).st, ST_ILLEGAL);
  EXPECT_EQ(run(geo, geo, kNaN, kNaN).st, ST_ILLEGAL);  // even with nothing to compute
  EXPECT_EQ(run(geoE, crt, 1.0, 0.2, inf).st, ST_ILLEGAL);
  EXPECT_NE(cap.text().find("gd_trans(coordinates not finite)"), std::string::npos);
  // A NaN height of a label without height is ignored.
  EXPECT_EQ(run(geo, u32, 55 * kDeg, 9 * kDeg, kNaN).st, 0);
}

TEST(GdTransBadInput, AbsurdLatitudesAndLongitudesAreRefused) {
  // A longitude whose reduction keeps no digits, or a latitude past a pole, is no point; a
  // longitude of a few turns still reduces, and a latitude at a pole within rounding passes.
  const geo_lab geo = label("geo_euref89"), u32 = label("utm32_euref89"),
                geoE = label("geoEeuref89"), crt = label("crt_euref89");
  struct Case {
    double n, e;  // radians
    bool refused;
  };
  const Case cases[] = {{55 * kDeg, 1e300, true},          {55 * kDeg, -1e17, true},
                        {55 * kDeg, 1e6, true},            {100 * kDeg, 9 * kDeg, true},
                        {-90.001 * kDeg, 9 * kDeg, true},  {55 * kDeg, (9 + 720) * kDeg, false},
                        {55 * kDeg, (9 - 1080) * kDeg, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.e);
    SCOPED_TRACE(c.n);
    Capture cap;
    const Out a = run(geo, u32, c.n, c.e, 0.0, 0, cap.stream());
    const Out b = run(geoE, crt, c.n, c.e, 10.0, 0, cap.stream());
    if (c.refused) {
      EXPECT_EQ(a.st, ST_ILLEGAL);
      EXPECT_EQ(b.st, ST_ILLEGAL);
      EXPECT_NE(cap.text().find("gd_trans(illegal latitude or longitude)"), std::string::npos);
    } else {
      EXPECT_EQ(a.st, 0);
      EXPECT_EQ(b.st, 0);
      const Out ref = run(geo, u32, c.n, 9 * kDeg, 0.0, 0);
      EXPECT_NEAR(a.n, ref.n, 1e-6);
      EXPECT_NEAR(a.e, ref.e, 1e-6);
    }
  }
  // At the pole itself, also as degrees that round past it.
  EXPECT_GE(run(geoE, crt, 90 * kDeg, 0.0, 0.0).st, ST_TOLERANCE);
  EXPECT_GE(run(geoE, crt, std::nextafter(90 * kDeg, 4.0), 0.0, 0.0).st, ST_TOLERANCE);
}

TEST(GdTransBadInput, GeoidSetNotZeroInitialised) {
  const geo_lab geo = label("geo_euref89"), u32 = label("utm32_euref89");
  geoid_set set;
  std::memset(&set, 0xA5, sizeof set);
  const Out o = run(geo, u32, 55 * kDeg, 9 * kDeg, 0.0, 0, nullptr, &set);
  EXPECT_EQ(o.st, 0);
  EXPECT_EQ(set.tab_init, 0);  // taken as closed
  EXPECT_NEAR(o.n, 6094791.421, 1e-3);
}

}  // namespace
