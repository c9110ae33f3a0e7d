// Scale factor and meridian convergence of the projections: against the derivative of the
// projection itself (finite differences of ptg, fourth-order stencil), the closed forms of the
// conformal family, and the behaviour of the coefficient array and the reports.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/hand_label.hpp"
#include "geokern.h"

using namespace gk::test;

namespace {

// The coefficient array a caller keeps for the life of the process.
double g_coef[4];

struct PairRes {
  int st;
  double n, e, k, gamma;
};

PairRes run(const geo_lab& g, int dir, double n, double e, double* coef = g_coef) {
  PairRes r{0, NAN, NAN, NAN, NAN};
  double sc[2] = {NAN, NAN};
  r.st = ptg_d(&g, dir, n, e, &r.n, &r.e, "", nullptr, sc, coef);
  r.k = sc[0];
  r.gamma = sc[1];
  return r;
}

// Scale and convergence from the derivative of the projection (geographic to plane): the
// length of the image of a unit step along the parallel over the parallel's radius, and the
// angle of the image of the parallel against grid east.
struct Deriv {
  double k_par, k_mer, gamma;
};

Deriv by_differences(const geo_lab& g, double phi, double lam) {
  const double fl = g.u_c_lab.f;
  const Closed el(Ellipsoid{g.u_c_lab.a, fl < 1 ? 1 / fl : fl});
  const double h = 1e-4;
  double n[5], e[5], m[5], f[5];
  for (int i = -2; i <= 2; ++i) {
    ptg(&g, -1, phi, lam + i * h, &n[i + 2], &e[i + 2], "", nullptr);
    ptg(&g, -1, phi + i * h, lam, &m[i + 2], &f[i + 2], "", nullptr);
  }
  auto d = [&](const double* v) { return (v[0] - 8 * v[1] + 8 * v[3] - v[4]) / (12 * h); };
  const double dn_l = d(n), de_l = d(e), dn_p = d(m), de_p = d(f);
  return {std::hypot(dn_l, de_l) / (el.Nrad(phi) * std::cos(phi)), std::hypot(dn_p, de_p) / el.Mrad(phi),
          std::atan2(dn_l, de_l)};
}

}  // namespace

TEST(PtgD, CoefficientsForGRS80) {
  // The exact series to n^4, derived in rational arithmetic by tools/tm_scale_series.py.
  const geo_lab g = label(utm(32));
  double sc[2], n, e;
  double coef[4] = {0, 0, 0, 0};
  geo_lab other = g;
  other.u_c_lab.ellipsoid = 77;  // force a fill whatever came before
  ASSERT_EQ(ptg_d(&other, 1, 6e6, 500000, &n, &e, "", nullptr, sc, coef), 0);
  const double n1 = 1 / (2 * 298.257222101 - 1);  // n = f/(2-f)
  const double n2 = n1 * n1, n3 = n2 * n1, n4 = n3 * n1;
  const double want[4] = {n1 - 4.0 / 3 * n2 + 1.0 / 3 * n3 + 62.0 / 45 * n4,
                          5.0 / 6 * n2 - 26.0 / 15 * n3 + 4.0 / 9 * n4,
                          16.0 / 15 * n3 - 178.0 / 63 * n4, 2069.0 / 1260 * n4};
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(coef[k], want[k], 1e-15 * std::fabs(want[k])) << k;
}

TEST(PtgD, UtmAgainstExactTransverseMercatorWithin3000km) {
  std::ifstream in(std::string(GEOKERN_TEST_SRC) + "/engine/data/tm_scale_geographiclib.txt");
  const geo_lab g = label(utm(32));
  const double arcsec = deg(1.0 / 3600);
  int rows = 0;
  double worst_k = 0, worst_g = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream ls(line);
    double lat, lon, gamma_deg, k;
    ASSERT_TRUE(ls >> lat >> lon >> gamma_deg >> k) << line;
    ++rows;
    const PairRes r = run(g, -1, deg(lat), deg(lon));
    ASSERT_EQ(r.st, 0) << line;
    const double dk = std::fabs(r.k - k) / k, dg = std::fabs(r.gamma - deg(gamma_deg)) / arcsec;
    EXPECT_LT(dk, 1e-11) << line;
    EXPECT_LT(dg, 2e-6) << line;
    worst_k = std::max(worst_k, dk);
    worst_g = std::max(worst_g, dg);
  }
  EXPECT_GT(rows, 200);
  std::printf("worst against the exact TM: scale %.2g (relative), convergence %.2g arc-seconds\n",
              worst_k, worst_g);
}

TEST(PtgD, UtmCentralMeridianAndWorkedPoint) {
  const geo_lab g = label(utm(32));
  const PairRes c = run(g, -1, deg(55), deg(9));
  EXPECT_EQ(c.st, 0);
  EXPECT_NEAR(c.k, 0.9996, 1e-15);
  EXPECT_NEAR(c.gamma, 0.0, 1e-15);
  const PairRes p = run(g, -1, deg(55), deg(12));
  EXPECT_EQ(p.st, 0);
  EXPECT_NEAR(p.k, 1.0000517, 1e-7);
  EXPECT_NEAR(p.gamma, 0.042904, 1e-6);
  // The plane way gives the same pair at the same point.
  const PairRes q = run(g, 1, p.n, p.e);
  EXPECT_NEAR(q.k, p.k, 1e-14);
  EXPECT_NEAR(q.gamma, p.gamma, 1e-14);
  EXPECT_NEAR(q.n, deg(55), 1e-12);
}

TEST(PtgD, UtmAgainstDerivativeOverAGrid) {
  int16_t number = 40;  // the ellipsoid number tells ptg_d when to refill the coefficients
  for (Ellipsoid el : {kGRS80, kIntl1924, kBessel1841}) {
    geo_lab g = label(utm(32, el));
    g.u_c_lab.ellipsoid = ++number;
    for (double lat : {-80.0, -45.0, -10.0, 0.5, 30.0, 55.0, 70.0, 84.0})
      for (double dl : {-9.0, -3.0, -0.5, 0.0, 1.0, 3.0, 6.0, 12.0}) {
        const double phi = deg(lat), lam = deg(9 + dl);
        const PairRes r = run(g, -1, phi, lam);
        ASSERT_EQ(r.st, 0) << lat << " " << dl;
        const Deriv d = by_differences(g, phi, lam);
        EXPECT_NEAR(r.k, d.k_par, 1e-9) << lat << " " << dl;
        EXPECT_NEAR(r.k, d.k_mer, 1e-9) << lat << " " << dl;
        EXPECT_NEAR(r.gamma, d.gamma, 1e-9) << lat << " " << dl;
      }
  }
}

TEST(PtgD, UtmClosedFormNearTheCentralMeridian) {
  // k = k0 (1 + (1 + eta^2) l^2 cos^2 phi / 2 + ...) and gamma = l sin phi (1 + ...): the first
  // terms of the classical expansions, exact in the limit of a small longitude difference.
  const geo_lab g = label(utm(32));
  const Closed el(kGRS80);
  const double phi = deg(50), l = 1e-4;
  const double ep2 = el.e2 / (1 - el.e2);
  const double eta2 = ep2 * std::cos(phi) * std::cos(phi);
  const PairRes r = run(g, -1, phi, deg(9) + l);
  EXPECT_NEAR(r.k, 0.9996 * (1 + (1 + eta2) * l * l * std::cos(phi) * std::cos(phi) / 2), 1e-15);
  EXPECT_NEAR(r.gamma, l * std::sin(phi), 1e-12);
}

TEST(PtgD, ConformalFamilyAgainstDerivative) {
  struct Case {
    const char* what;
    Params p;
    double lat, lon;
  };
  Params merc;
  merc.cstm = 4;
  merc.ell = kGRS80;
  merc.scale = 1;
  Params lcc;
  lcc.cstm = 5;
  lcc.mode = 2;
  lcc.ell = kGRS80;
  lcc.B0 = deg(52);
  lcc.L0 = deg(10);
  lcc.B1 = deg(35);
  lcc.B2 = deg(65);
  lcc.E0 = 4000000;
  lcc.N0 = 2800000;
  Params lcc1;
  lcc1.cstm = 5;
  lcc1.mode = 1;
  lcc1.ell = kClarke1866;
  lcc1.B0 = lcc1.B1 = deg(18);
  lcc1.L0 = deg(-77);
  lcc1.E0 = 250000;
  lcc1.N0 = 150000;
  Params ups;
  ups.cstm = 6;
  ups.mode = 2;
  ups.ell = kWGS84;
  ups.N0 = ups.E0 = 2000000;
  ups.scale = 0.994;
  Params south;
  south.cstm = 6;
  south.mode = -5;
  south.ell = kWGS84;
  south.B1 = deg(71);
  south.L0 = deg(70);
  south.N0 = south.E0 = 6000000;
  const Case cases[] = {
      {"mercator", merc, 40, 30},       {"mercator south", merc, -65, -100},
      {"lambert 2", lcc, 40, 25},       {"lambert 2 north", lcc, 70, -5},
      {"lambert 1", lcc1, 17, -76},     {"ups", ups, 84, 45},
      {"ups far", ups, 65, -130},       {"south polar", south, -75, 120},
      {"south polar 2", south, -60, 0},
  };
  for (const auto& c : cases) {
    const geo_lab g = label(c.p);
    const PairRes r = run(g, -1, deg(c.lat), deg(c.lon));
    ASSERT_EQ(r.st, 0) << c.what;
    const Deriv d = by_differences(g, deg(c.lat), deg(c.lon));
    EXPECT_NEAR(r.k, d.k_par, 1e-9) << c.what;
    EXPECT_NEAR(r.k, d.k_mer, 1e-9) << c.what;
    EXPECT_NEAR(r.gamma, d.gamma, 1e-9) << c.what;
  }
}

TEST(PtgD, MercatorEquatorAndLambertStandardParallel) {
  Params merc;
  merc.cstm = 4;
  merc.ell = kGRS80;
  merc.scale = 1;
  const PairRes m = run(label(merc), -1, 0.0, deg(20));
  EXPECT_NEAR(m.k, 1.0, 1e-12);
  EXPECT_EQ(m.gamma, 0.0);
  Params lcc1;
  lcc1.cstm = 5;
  lcc1.mode = 1;
  lcc1.ell = kClarke1866;
  lcc1.B0 = lcc1.B1 = deg(18);
  lcc1.L0 = deg(-77);
  const PairRes l = run(label(lcc1), -1, deg(18), deg(-70));
  EXPECT_NEAR(l.k, 1.0, 1e-12);
  EXPECT_NEAR(l.gamma, deg(7) * std::sin(deg(18)), 1e-12);
}

TEST(PtgD, DirectionsWritingThePair) {
  const geo_lab g = label(utm(32));
  double n0, e0;
  ptg(&g, -1, deg(55), deg(12), &n0, &e0, "", nullptr);
  const PairRes a = run(g, 11, n0, e0);
  EXPECT_EQ(a.st, 0);
  EXPECT_NEAR(a.k, 1.0000517, 1e-7);
  EXPECT_NEAR(a.n, gatg(g.u_c_lab.gauss_to_geo, -1, deg(55)), 1e-12);  // Gaussian latitude
  const PairRes b = run(g, -11, gatg(g.u_c_lab.gauss_to_geo, -1, deg(55)), deg(12));
  EXPECT_TRUE(std::isnan(b.k));
  EXPECT_TRUE(std::isnan(b.gamma));
  EXPECT_NEAR(b.n, n0, 1e-3);
  const PairRes c = run(g, -2, gatg(g.u_c_lab.gauss_to_geo, -1, deg(55)), deg(12));
  EXPECT_NEAR(c.k, a.k, 1e-14);
}

TEST(PtgD, PairAtTheBoundaries) {
  const geo_lab g = label(utm(32));
  const double Qn = g.u_c_lab.Qn;
  // |E'| between the second and the last limit: -3, outputs 0, the pair still written.
  const PairRes r = run(g, 1, 1e6, 500000 + 2.5 * Qn);
  EXPECT_EQ(r.st, ST_BOUNDARY_SERIOUS);
  EXPECT_EQ(r.n, 0.0);
  EXPECT_TRUE(std::isfinite(r.k));
  // Beyond the last limit nothing is computed.
  const PairRes s = run(g, 1, 1e6, 500000 + 2.7 * Qn);
  EXPECT_EQ(s.st, ST_BOUNDARY_SERIOUS);
  EXPECT_TRUE(std::isnan(s.k));
  // Geographic input 90 degrees from the central meridian: the forward step gives up.
  const PairRes t = run(g, -1, 0.0, deg(99));
  EXPECT_EQ(t.st, ST_BOUNDARY_SERIOUS);
  EXPECT_TRUE(std::isnan(t.k));
}

TEST(PtgD, CoefficientArrayFilledPerEllipsoid) {
  geo_lab g = label(utm(32));
  g.u_c_lab.ellipsoid = 11;
  double sc[2], n, e;
  double c1[4] = {0, 0, 0, 0};
  ASSERT_EQ(ptg_d(&g, -1, deg(55), deg(12), &n, &e, "", nullptr, sc, c1), 0);
  EXPECT_NE(c1[0], 0.0);
  // The same ellipsoid number again: the array handed in is not touched.
  double c2[4] = {7, 7, 7, 7};
  ptg_d(&g, -1, deg(55), deg(12), &n, &e, "", nullptr, sc, c2);
  EXPECT_EQ(c2[0], 7.0);
  // Another ellipsoid number: filled again.
  geo_lab h = label(utm(32, kIntl1924));
  h.u_c_lab.ellipsoid = 12;
  ptg_d(&h, -1, deg(55), deg(12), &n, &e, "", nullptr, sc, c2);
  EXPECT_NE(c2[0], 7.0);
  EXPECT_NE(c2[0], c1[0]);
}

TEST(PtgD, KindsWithoutProjectionAndValidation) {
  double sc[2] = {5, 5}, n = 5, e = 5;
  geo_lab geo{};
  geo.u_c_lab.lab_type = CRD_LAB;
  geo.u_c_lab.cstm = 2;
  geo.u_c_lab.init = 1;
  EXPECT_EQ(ptg_d(&geo, 1, 1, 1, &n, &e, "", nullptr, sc, g_coef), 0);
  geo.u_c_lab.cstm = 0;
  EXPECT_EQ(ptg_d(&geo, 1, 1, 1, &n, &e, "", nullptr, sc, g_coef), 0);
  EXPECT_EQ(n, 5.0);
  EXPECT_EQ(sc[0], 5.0);

  FILE* out = std::tmpfile();
  geo_lab bad{};
  bad.u_c_lab.lab_type = HGT_LAB;
  EXPECT_EQ(ptg_d(&bad, 1, 1, 1, &n, &e, "u", out, sc, g_coef), ST_ILLEGAL);
  geo_lab noinit = label(utm(32));
  noinit.u_c_lab.init = 0;
  EXPECT_EQ(ptg_d(&noinit, 1, 1, 1, &n, &e, "u", out, sc, g_coef), ST_PROGRAM_FAULT);
  EXPECT_EQ(ptg_d(&geo, 0, 1, 1, &n, &e, "u", out, sc, g_coef), ST_ILLEGAL);
  std::rewind(out);
  std::string text;
  for (int ch; (ch = std::fgetc(out)) != EOF;) text += static_cast<char>(ch);
  std::fclose(out);
  EXPECT_NE(text.find("ptg_d -crd_lab"), std::string::npos);
  EXPECT_NE(text.find("ptg_d -TC_init"), std::string::npos);
  EXPECT_NE(text.find("ptg_d -direct"), std::string::npos);
  EXPECT_EQ(n, 5.0);
  EXPECT_EQ(sc[0], 5.0);
}

TEST(PtgD, ReportIsThatOfPtgUnderItsOwnName) {
  geo_lab g = label(utm(32));
  g.u_c_lab.tol = 1e-300;  // every control misses
  auto capture = [](auto call) {
    FILE* f = std::tmpfile();
    call(f);
    std::rewind(f);
    std::string s;
    for (int ch; (ch = std::fgetc(f)) != EOF;) s += static_cast<char>(ch);
    std::fclose(f);
    return s;
  };
  for (int dir : {1, -1}) {
    const double N = dir > 0 ? 6.1e6 : deg(55), E = dir > 0 ? 700000 : deg(12);
    double n1, e1, n2, e2, sc[2];
    int st1 = 0, st2 = 0;
    const std::string a = capture([&](FILE* f) { st1 = ptg(&g, dir, N, E, &n1, &e1, "pt", f); });
    const std::string b =
        capture([&](FILE* f) { st2 = ptg_d(&g, dir, N, E, &n2, &e2, "pt", f, sc, g_coef); });
    EXPECT_EQ(st1, st2);
    EXPECT_LT(st2, 0);
    EXPECT_EQ(n1, n2);
    std::string want = a;
    const auto pos = want.find("ptg(utm)");
    ASSERT_NE(pos, std::string::npos) << a;
    want.replace(pos, 10, "ptg_d(utm)");  // the name's field keeps its width
    EXPECT_EQ(b, want);
  }
}
