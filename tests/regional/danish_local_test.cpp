// The Danish local systems: published tables against their published partners, the area box,
// polygon and direction rules, the "u" pass-through, derivative mode and the conformal pairs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "geokern.h"
#include "regional/dk_tables.hpp"

namespace {

struct Out {
  double N = -1.0, E = -1.0;
};

// --- gen_pol and the published Bornholm "u" pair -----------------------------------------

TEST(DanishPublished, BornholmUPairRoundTripsOverItsPolygon) {
  // The published forward/inverse pair (PROJ horner example) must invert itself: a wrong
  // coefficient ordering misses by metres at once.
  for (double N = 6106000; N <= 6150000; N += 4000)
    for (double E = 860000; E <= 894000; E += 3400) {
      Out o;
      ASSERT_EQ(gen_pol(gk::dk::k_tcts_ub_fwd, gk::dk::k_tcts_ub_inv, N, E, &o.N, &o.E), 0)
          << N << " " << E;
      EXPECT_LT(std::hypot(o.N - N, o.E - E), 3.0);  // near-identity between the two grids
    }
}

TEST(DanishPublished, BornholmUPairAtItsOrigins) {
  // At the forward origin the forward table gives its constant terms, and the inverse table
  // at its own origin gives its constants (values as published).
  Out o;
  gk::dk::real_eval(gk::dk::k_tcts_ub_fwd, 6125810.306769, 877605.269066, &o.N, &o.E, nullptr);
  EXPECT_NEAR(o.N, 6.1258112678e+06, 1e-4);
  EXPECT_NEAR(o.E, 8.7760574982e+05, 1e-4);
  gk::dk::real_eval(gk::dk::k_tcts_ub_inv, 6125811.281773, 877605.760036, &o.N, &o.E, nullptr);
  EXPECT_NEAR(o.N, 6.1258103208e+06, 1e-4);
  EXPECT_NEAR(o.E, 8.7760527928e+05, 1e-4);
  // 10 km east of the origin the published rotation terms act: dN = 4.3188227445e-05 * dE.
  gk::dk::real_eval(gk::dk::k_tcts_ub_fwd, 6125810.306769, 887605.269066, &o.N, &o.E, nullptr);
  // Only the pure easting terms of the northing polynomial act there.
  EXPECT_NEAR(o.N - 6.1258112678e+06,
              4.3188227445e-05 * 1e4 + 1.6877465415e-10 * 1e8 - 7.9303467953e-15 * 1e12 +
                  3.9984284847e-19 * 1e16,
              1e-6);
}

TEST(DanishPublished, GenPolRefusals) {
  const double* f = gk::dk::k_tcts_ub_fwd;
  const double* i = gk::dk::k_tcts_ub_inv;
  Out o;
  // 500000 m or more from the expansion point: refused, nothing written.
  EXPECT_EQ(gen_pol(f, i, 6125810.306769 + 500000.0, 877605.0, &o.N, &o.E), ST_BOUNDARY_SERIOUS);
  EXPECT_EQ(o.N, -1.0);
  // A pair that is not a pair: the back point misses, the output stays written.
  EXPECT_EQ(gen_pol(f, f, 6125810.0, 877605.0, &o.N, &o.E), ST_BOUNDARY_SERIOUS);
  EXPECT_NE(o.N, -1.0);
}

// --- utsb: published pair -------------------------------------------------------------------

TEST(DanishPublished, UtsbOriginsAndRoundTrip) {
  Out o;
  // The UTM origin goes to the published constant of the sb side, and back.
  ASSERT_EQ(utsb(6132585.68148837, 619480.258923588, &o.N, &o.E, 1, "", nullptr), 0);
  EXPECT_NEAR(o.N, 6133421.18787027, 1e-6);
  EXPECT_NEAR(o.E, 494690.181709311, 1e-6);
  Out b;
  ASSERT_EQ(utsb(o.N, o.E, &b.N, &b.E, -1, "", nullptr), 0);
  EXPECT_NEAR(b.N, 6132585.68148837, 0.0005);
  EXPECT_NEAR(b.E, 619480.258923588, 0.0005);
  for (double N = 6126000; N <= 6140000; N += 3500)
    for (double E = 612000; E <= 630000; E += 4500) {
      ASSERT_EQ(utsb(N, E, &o.N, &o.E, 1, "", nullptr), 0) << N << " " << E;
      ASSERT_EQ(utsb(o.N, o.E, &b.N, &b.E, -1, "", nullptr), 0);
      EXPECT_NEAR(b.N, N, 0.0005);
      EXPECT_NEAR(b.E, E, 0.0005);
    }
}

TEST(DanishPublished, UtsbBoxAndDirection) {
  Out o;
  // A UTM point whose sb image lies east of 518002: written, refused.
  const double N = 6133000, E = 619480.0 + 25000.0;
  EXPECT_EQ(utsb(N, E, &o.N, &o.E, 1, "", nullptr), ST_BOUNDARY_SERIOUS);
  EXPECT_GT(o.E, 518002.0);
  // Direction 2 never reaches the box test: refused. Direction 0: program fault, unwritten.
  EXPECT_EQ(utsb(6133000, 620000, &o.N, &o.E, 2, "", nullptr), ST_BOUNDARY_SERIOUS);
  Out z;
  EXPECT_EQ(utsb(6133000, 620000, &z.N, &z.E, 0, "", nullptr), ST_PROGRAM_FAULT);
  EXPECT_EQ(z.N, -1.0);
  // sb input outside its box: refused before anything is written.
  EXPECT_EQ(utsb(6150000, 500000, &z.N, &z.E, -1, "", nullptr), ST_BOUNDARY_SERIOUS);
  EXPECT_EQ(z.N, -1.0);
}

// --- tcts_u ---------------------------------------------------------------------------------

TEST(Tcts, JyllandRoundTripInsideBoxAndPolygon) {
  Out o, b;
  ASSERT_EQ(tcts_u(6200000, 500000, &o.N, &o.E, 'j', 1, "", nullptr, nullptr), 0);
  ASSERT_EQ(tcts_u(o.N, o.E, &b.N, &b.E, 'j', -1, "", nullptr, nullptr), 0);
  EXPECT_NEAR(b.N, 6200000, 0.04);
  EXPECT_NEAR(b.E, 500000, 0.04);
  // The second axis of System 1934 runs west: going east in tc32 lowers the s34j easting.
  Out e;
  tcts_u(6200000, 510000, &e.N, &e.E, 'j', 1, "", nullptr, nullptr);
  EXPECT_LT(e.E, o.E - 9900.0);
}

TEST(Tcts, BoxPolygonAndDirectionRules) {
  struct Case {
    double N, E;
    int region, direction;
    int status;
    bool written;
  } cases[] = {
      {6200000, 560000, 's', 1, ST_BOUNDARY_INACCURATE, true},  // in box, west of the polygon
      {6200000, 680000, 's', 1, 0, true},                       // in box and polygon
      {160000, 50000, 'b', -1, ST_BOUNDARY_SERIOUS, false},     // outside the inverse box
      {6120000, 880000, 'b', 1, 0, true},                       // Bornholm polygon
      {6200000, 500000, 'j', 0, ST_BOUNDARY_SERIOUS, false},    // direction 0
      {6200000, 500000, 'x', 1, ST_BOUNDARY_SERIOUS, false},    // no region
      {6200000, 500000, 1, 1, 0, true},                         // region by number
      {6600000, 500000, 'j', 1, ST_BOUNDARY_SERIOUS, false},    // north of the box
  };
  for (const Case& c : cases) {
    Out o;
    EXPECT_EQ(tcts_u(c.N, c.E, &o.N, &o.E, c.region, c.direction, "", nullptr, nullptr),
              c.status)
        << c.N << " " << c.E << " " << static_cast<char>(c.region);
    EXPECT_EQ(o.N != -1.0, c.written) << c.N << " " << c.E;
  }
}

TEST(Tcts, UPassesThroughOutsideItsAreas) {
  struct Case {
    double N, E;
    int direction;
  } cases[] = {
      {6200000, 780000, 1},   // between the two areas
      {6200000, 780000, -1},  //
      {6000000, 400000, 1},   // main box, outside the 11-vertex polygon
      {6450000, 700000, -1},  //
      {5900000, 500000, 1},   // south of the main box
      {6300000, 1100000, 1},  // east of Bornholm
      {6200000, 500000, 0},   // direction 0 selects nothing
  };
  for (const Case& c : cases) {
    Out o;
    EXPECT_EQ(tcts_u(c.N, c.E, &o.N, &o.E, 'u', c.direction, "", nullptr, nullptr), 0);
    EXPECT_EQ(o.N, c.N);
    EXPECT_EQ(o.E, c.E);
  }
  // Inside the main polygon the point moves (by the table's constant offsets).
  Out o;
  EXPECT_EQ(tcts_u(6200000, 560000, &o.N, &o.E, 'u', 1, "", nullptr, nullptr), 0);
  EXPECT_NE(o.N, 6200000.0);
  // Inside the Bornholm polygon the published table applies.
  Out p, q;
  EXPECT_EQ(tcts_u(6125810.306769, 877605.269066, &p.N, &p.E, 'U', 1, "", nullptr, nullptr), -0);
  EXPECT_NEAR(p.N, 6.1258112678e+06, 1e-4);
  EXPECT_EQ(tcts_u(p.N, p.E, &q.N, &q.E, 'u', -1, "", nullptr, nullptr), 0);
  EXPECT_NEAR(q.N, 6125810.306769, 0.001);
}

TEST(Tcts, DerivativeMode) {
  double d[8] = {7, 7, 7, 7, 7, 7, 7, 7};
  Out o;
  ASSERT_EQ(tcts_u(6200000, 500000, &o.N, &o.E, 'J', 1, "", nullptr, d), 0);
  EXPECT_NEAR(d[0], 1.00016, 5e-5);   // dN'/dN
  EXPECT_NEAR(d[3], -1.00016, 5e-5);  // dE'/dE
  // Against central differences of the forward pass, and the back pass as their inverse.
  const double h = 10.0;
  Out a, b, c, e;
  tcts_u(6200000 + h, 500000, &a.N, &a.E, 'j', 1, "", nullptr, nullptr);
  tcts_u(6200000 - h, 500000, &b.N, &b.E, 'j', 1, "", nullptr, nullptr);
  tcts_u(6200000, 500000 + h, &c.N, &c.E, 'j', 1, "", nullptr, nullptr);
  tcts_u(6200000, 500000 - h, &e.N, &e.E, 'j', 1, "", nullptr, nullptr);
  EXPECT_NEAR(d[0], (a.N - b.N) / (2 * h), 1e-9);
  EXPECT_NEAR(d[1], (c.N - e.N) / (2 * h), 1e-9);
  EXPECT_NEAR(d[2], (a.E - b.E) / (2 * h), 1e-9);
  EXPECT_NEAR(d[3], (c.E - e.E) / (2 * h), 1e-9);
  EXPECT_NEAR(d[4] * d[0] + d[5] * d[2], 1.0, 1e-9);
  EXPECT_NEAR(d[4] * d[1] + d[5] * d[3], 0.0, 1e-9);
  // The published Bornholm table: derivatives of a full polynomial against differences.
  double u[8];
  tcts_u(6130000, 880000, &o.N, &o.E, 'U', 1, "", nullptr, u);
  tcts_u(6130000, 880000 + h, &c.N, &c.E, 'u', 1, "", nullptr, nullptr);
  tcts_u(6130000, 880000 - h, &e.N, &e.E, 'u', 1, "", nullptr, nullptr);
  EXPECT_NEAR(u[1], (c.N - e.N) / (2 * h), 1e-9);
  EXPECT_NEAR(u[3], (c.E - e.E) / (2 * h), 1e-9);
  // Lower-case: the array is not touched; an upper-case letter without region: unit values.
  double v[8] = {7, 7, 7, 7, 7, 7, 7, 7};
  tcts_u(6200000, 500000, &o.N, &o.E, 'j', 1, "", nullptr, v);
  EXPECT_EQ(v[0], 7.0);
  EXPECT_EQ(tcts_u(6200000, 500000, &o.N, &o.E, 'X', 1, "", nullptr, v), ST_BOUNDARY_SERIOUS);
  const double unit[8] = {1, 0, 0, 1, 1, 0, 0, 1};
  for (int k = 0; k < 8; ++k) EXPECT_EQ(v[k], unit[k]);
}

TEST(Tcts, ReportNamesTheRegion) {
  std::FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  Out o;
  tcts_u(6200000, 560000, &o.N, &o.E, 's', 1, "pt 7", f, nullptr);
  std::rewind(f);
  char buf[512] = "";
  const size_t n = std::fread(buf, 1, sizeof buf - 1, f);
  buf[n] = '\0';
  std::fclose(f);
  EXPECT_NE(std::string(buf).find("tcts_u(s34s -> tc32)"), std::string::npos) << buf;
  EXPECT_NE(std::string(buf).find("pt 7"), std::string::npos) << buf;
}

// --- conformal functions --------------------------------------------------------------------

TEST(Conformal, S34jtosWorkedPoint) {
  Out o, b;
  ASSERT_EQ(s34jtos(80000, 300000, &o.N, &o.E, 1, "", nullptr), 0);
  // The published point is (-17157.7, 75204.1); the provisional table holds c0 and c1 only.
  EXPECT_NEAR(o.N, -17157.7, 0.2);
  EXPECT_NEAR(o.E, 75204.1, 0.2);
  ASSERT_EQ(s34jtos(o.N, o.E, &b.N, &b.E, -1, "", nullptr), 0);
  EXPECT_NEAR(b.N, 80000, 0.0005);
  EXPECT_NEAR(b.E, 300000, 0.0005);
}

TEST(Conformal, RefusalsWriteNothing) {
  Out o;
  EXPECT_EQ(s34jtos(40000, 300000, &o.N, &o.E, 1, "", nullptr), ST_BOUNDARY_SERIOUS);
  EXPECT_EQ(s34jtos(80000, 300000, &o.N, &o.E, 0, "", nullptr), ST_ILLEGAL);
  EXPECT_EQ(s34stkk(140000, 72000 + 100000, &o.N, &o.E, 1, "", nullptr), ST_BOUNDARY_SERIOUS);
  EXPECT_EQ(s34stkk(140000, 72000, &o.N, &o.E, 0, "", nullptr), ST_ILLEGAL);
  EXPECT_EQ(utgs(6200000, 500000, &o.N, &o.E, 'x', 1, "", nullptr), ST_BOUNDARY_SERIOUS);
  EXPECT_EQ(utgs(6500000, 500000, &o.N, &o.E, 'd', 1, "", nullptr), ST_BOUNDARY_SERIOUS);
  EXPECT_EQ(utgs(100000, 50000, &o.N, &o.E, 'd', 0, "", nullptr), ST_ILLEGAL);
  EXPECT_EQ(o.N, -1.0);
}

TEST(Conformal, UtgsLandsdelReport) {
  std::FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  Out o;
  utgs(6200000, 500000, &o.N, &o.E, 'x', 1, "", f);
  std::rewind(f);
  char buf[512] = "";
  buf[std::fread(buf, 1, sizeof buf - 1, f)] = '\0';
  std::fclose(f);
  EXPECT_NE(std::string(buf).find("utgs(landsdel?)"), std::string::npos) << buf;
}

TEST(Conformal, PairsRoundTripOverTheirAreas) {
  struct Case {
    const char* name;
    int (*fn)(double, double, double*, double*, int, const char*, FILE*);
    double n0, n1, e0, e1, tol;
  } cases[] = {
      {"s34jtos", s34jtos, 42000, 110000, 225000, 335000, 0.0005},
      {"s34stkk", s34stkk, 60000, 220000, -20000, 160000, 0.005},
      {"utsb", utsb, 6126000, 6140000, 612000, 630000, 0.0005},
  };
  for (const Case& c : cases)
    for (double N = c.n0; N <= c.n1; N += (c.n1 - c.n0) / 4)
      for (double E = c.e0; E <= c.e1; E += (c.e1 - c.e0) / 4) {
        Out o, b;
        ASSERT_EQ(c.fn(N, E, &o.N, &o.E, 1, "", nullptr), 0) << c.name << N << " " << E;
        ASSERT_EQ(c.fn(o.N, o.E, &b.N, &b.E, -1, "", nullptr), 0) << c.name;
        EXPECT_NEAR(b.N, N, c.tol) << c.name;
        EXPECT_NEAR(b.E, E, c.tol) << c.name;
      }
  for (int region : {'d', 'b'}) {
    const bool d = region == 'd';
    for (double N = d ? 6050000 : 6090000; N <= (d ? 6410000 : 6140000); N += d ? 90000 : 12000)
      for (double E = d ? 430000 : 475000; E <= (d ? 760000 : 520000); E += d ? 80000 : 11000) {
        Out o, b;
        ASSERT_EQ(utgs(N, E, &o.N, &o.E, region, 1, "", nullptr), 0);
        ASSERT_EQ(utgs(o.N, o.E, &b.N, &b.E, region, -1, "", nullptr), 0) << N << " " << E << " " << o.N << " " << o.E;
        EXPECT_NEAR(b.N, N, 0.01);
        EXPECT_NEAR(b.E, E, 0.01);
      }
  }
}

TEST(Provisional, CountsEvaluationsOfProvisionalTables) {
  const auto before = gk::dk::provisional_uses();
  Out o;
  utsb(6132585.0, 619480.0, &o.N, &o.E, 1, "", nullptr);  // published
  EXPECT_EQ(gk::dk::provisional_uses(), before);
  s34stkk(140000, 72000, &o.N, &o.E, 1, "", nullptr);  // provisional
  EXPECT_EQ(gk::dk::provisional_uses(), before + 1);
  // A "u" point in the main box but outside its polygon passes through untouched by any table.
  tcts_u(6000000, 400000, &o.N, &o.E, 'u', 1, "", nullptr, nullptr);
  EXPECT_EQ(gk::dk::provisional_uses(), before + 1);
  tcts_u(6200000, 560000, &o.N, &o.E, 'u', 1, "", nullptr, nullptr);  // provisional main table
  EXPECT_EQ(gk::dk::provisional_uses(), before + 2);
}

}  // namespace
