// The ITRF transformation on the bundled manager.gps and plate file, against values computed
// here from the published parameters with the IERS formula (independently of the records of
// manager.gps, which are derived differences), against PROJ's cct on the EUREF sets, and
// against the rotation-vector formula of the plate models.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "itrf/itrf_fixture.hpp"

namespace {

using gk::test::days_of;
using gk::test::itrf;
using gk::test::ItrfOut;
using gk::test::kDeg;
using gk::test::kMas;

// A 14-parameter set as the IERS tables print it: T mm, D ppb, R mas, rates per year, epoch.
struct Iers {
  double t0;
  double T[3], D, R[3];
  double dT[3], dD, dR[3];
};

// X + T + D X + R x X at the decimal year t.
void iers_apply(const Iers& p, double t, const double X[3], double out[3]) {
  const double dt = t - p.t0;
  double T[3], R[3];
  for (int k = 0; k < 3; ++k) {
    T[k] = (p.T[k] + p.dT[k] * dt) * 1e-3;
    R[k] = (p.R[k] + p.dR[k] * dt) * kMas;
  }
  const double D = (p.D + p.dD * dt) * 1e-9;
  out[0] = X[0] + T[0] + D * X[0] - R[2] * X[1] + R[1] * X[2];
  out[1] = X[1] + T[1] + R[2] * X[0] + D * X[1] - R[0] * X[2];
  out[2] = X[2] + T[2] - R[1] * X[0] + R[0] * X[1] + D * X[2];
}

Iers negated(Iers p) {
  for (int k = 0; k < 3; ++k) p.T[k] = -p.T[k], p.R[k] = -p.R[k], p.dT[k] = -p.dT[k], p.dR[k] = -p.dR[k];
  p.D = -p.D;
  p.dD = -p.dD;
  return p;
}

// Transcribed from the IERS tables (Transfo-ITRF2014_ITRFs.txt, Transfo-ITRF2020_TRFs.txt,
// Transfo-ITRF2008_ITRFs.txt).
const Iers kItrf2014To2008 = {2010.0, {1.6, 1.9, 2.4}, -0.02, {0, 0, 0}, {0.0, 0.0, -0.1}, 0.03, {0, 0, 0}};
const Iers kItrf2020To2005 = {2015.0, {2.7, 0.1, -1.4}, 0.65, {0, 0, 0}, {0.3, -0.1, 0.1}, 0.03, {0, 0, 0}};
const Iers kItrf2020To1993 = {2015.0, {-65.8, 1.9, -71.3}, 4.47, {-3.36, -4.33, 0.75},
                              {-2.8, -0.2, -2.3}, 0.12, {-0.11, -0.19, 0.07}};
const Iers kItrf2008To2000 = {2000.0, {-1.9, -1.7, -10.5}, 1.34, {0, 0, 0}, {0.1, 0.1, -1.8}, 0.08, {0, 0, 0}};

// Stations (m): near Copenhagen, in southern Africa, on the equator in the Pacific, in
// Antarctica.
const double kStations[][3] = {{3513638.0, 778956.0, 5248216.0},
                               {5039000.0, 1670000.0, -3545000.0},
                               {-6377000.0, 0.0, 1000.0},
                               {-1311000.0, 310000.0, -6213000.0}};

class ItrfBundled : public gk::test::ItrfDir {
 protected:
  void SetUp() override {
    ItrfDir::SetUp();
    use_bundled();
  }
  // A step between two cartesian ITRF labels against the IERS formula at decimal year `year`
  // (the epoch given as January 1st of a whole year).
  void check_step(const char* from, const char* to, int year, const Iers& p) {
    char lf[64], lt[64];
    std::snprintf(lf, sizeof lf, "%s %d0101", from, year);
    std::snprintf(lt, sizeof lt, "%s %d0101", to, year);
    geo_lab a = label(lf), b = label(lt);
    for (const auto& X : kStations) {
      const ItrfOut o = itrf(a, b, X, a.u_c_lab.date_jd);
      ASSERT_EQ(o.status, 0) << from << " " << to << o.report;
      double want[3];
      iers_apply(p, year, X, want);
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(o.crd[k], want[k], 1e-4) << from << " -> " << to << " axis " << k;
    }
  }
};

// Each step against the published set: direct, negated, and with rotations and their rates.
TEST_F(ItrfBundled, StepsEqualTheIersFormula) {
  check_step("crt_itrf14", "crt_itrf08", 2020, kItrf2014To2008);
  check_step("crt_itrf14", "crt_itrf08", 2003, kItrf2014To2008);
  check_step("crt_itrf20", "crt_itrf05", 2022, kItrf2020To2005);
  check_step("crt_itrf20", "crt_itrf93", 2024, kItrf2020To1993);
  check_step("crt_itrf00", "crt_itrf08", 2012, negated(kItrf2008To2000));
}

// There and back at one epoch returns the point.
TEST_F(ItrfBundled, ChainThereAndBack) {
  for (const char* mid : {"crt_itrf08 20240101", "crt_itrf88 20240101", "crt_itrf93 20240101", "crt_igs05 20240101"}) {
    geo_lab a = label("crt_itrf20 20240101"), b = label(mid), c = label("crt_itrf20 20240101");
    for (const auto& X : kStations) {
      const ItrfOut o1 = itrf(a, b, X, a.u_c_lab.date_jd);
      ASSERT_EQ(o1.status, 0) << mid << o1.report;
      const ItrfOut o2 = itrf(b, c, o1.crd, b.u_c_lab.date_jd);
      ASSERT_EQ(o2.status, 0) << mid << o2.report;
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(o2.crd[k], X[k], 1e-6) << mid;
    }
  }
}

// ITRF to ETRS89 (ETRF2000) against PROJ's cct with the EUREF sets, values in a fixture.
TEST_F(ItrfBundled, ItrfToEtrf2000MatchesCct) {
  std::ifstream in(std::string(GEOKERN_TEST_SRC) + "/itrf/data/cct_itrf_etrf2000.txt");
  ASSERT_TRUE(in.good());
  std::string line;
  int checked = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    std::string from;
    double X[3], t, Y[3];
    ASSERT_TRUE(s >> from >> X[0] >> X[1] >> X[2] >> t >> Y[0] >> Y[1] >> Y[2]) << line;
    char lf[64];
    std::snprintf(lf, sizeof lf, "crt_%s %.0f0101", from.c_str(), t);
    geo_lab a = label(lf), b = label("EU_crt_etrf89");
    // The European label has no epoch of its own: the output takes the input's.
    const ItrfOut o = itrf(a, b, X, a.u_c_lab.date_jd);
    ASSERT_EQ(o.status, 0) << line << o.report;
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(o.crd[k], Y[k], 2e-4) << line;
    // And back.
    const ItrfOut r = itrf(b, a, Y, a.u_c_lab.date_jd);
    ASSERT_EQ(r.status, 0) << line << r.report;
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(r.crd[k], X[k], 2e-4) << line;
    ++checked;
  }
  EXPECT_GE(checked, 6);
}

// A station near Copenhagen on the Eurasian plate moves by the rotation of ITRF2014-PMM's
// Eurasia pole (Altamimi et al. 2017: -0.085, -0.531, 0.770 mas/yr) over ten years.
TEST_F(ItrfBundled, PlateMotionOfEurasia) {
  geo_lab a = label("crt_itrf14 20100101"), b = label("crt_itrf14 20200101");
  const double X[3] = {3513638.0, 778956.0, 5248216.0};
  const ItrfOut o = itrf(a, b, X, a.u_c_lab.date_jd, "nnr_itrf14");
  ASSERT_EQ(o.status, 0) << o.report;
  EXPECT_EQ(o.plate_found, 1);
  EXPECT_STREQ(o.plate_name, "EURA");
  EXPECT_STREQ(o.plm_used, "nnr_itrf14");
  const double w[3] = {-0.085 * kMas, -0.531 * kMas, 0.770 * kMas};
  const double years = (days_of(20200101) - days_of(20100101)) / 365.25;
  const double v[3] = {w[1] * X[2] - w[2] * X[1], w[2] * X[0] - w[0] * X[2], w[0] * X[1] - w[1] * X[0]};
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(o.crd[k], X[k] + v[k] * years, 1e-5) << k;
  const double speed = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  EXPECT_NEAR(speed, 0.025, 0.002);

  // Geographic in and out: the same motion, seen in latitude and longitude.
  geo_lab g = label("geoEitrf14 20100101"), h = label("geoEitrf14 20200101");
  double B = 0, L = 0, H = 0;
  ASSERT_EQ(gtc(&g, -1, X[0], X[1], X[2], &B, &L, &H, "", nullptr), 0);
  const double p[3] = {B, L, H};
  const ItrfOut q = itrf(g, h, p, g.u_c_lab.date_jd, "nnr_itrf14");
  ASSERT_EQ(q.status, 0) << q.report;
  double Y[3];
  ASSERT_EQ(gtc(&h, +1, q.crd[0], q.crd[1], q.crd[2], &Y[0], &Y[1], &Y[2], "", nullptr), 0);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(Y[k], X[k] + v[k] * years, 1e-5) << k;
}

// The standard model is ITRF2020-PMM; a plate of no velocity, a plate the model has no pole
// for, an unknown model: statuses, never a point left where it was as if moved.
TEST_F(ItrfBundled, PlateModelStatuses) {
  geo_lab a = label("geoEitrf20 20100101"), b = label("geoEitrf20 20200101");
  const double cph[3] = {55.7 * kDeg, 12.6 * kDeg, 0.0};
  ItrfOut o = itrf(a, b, cph, a.u_c_lab.date_jd, "std");
  ASSERT_EQ(o.status, 0) << o.report;
  EXPECT_STREQ(o.plm_used, "nnr_itrf20");
  EXPECT_STREQ(o.plate_name, "EURA");

  // Ankara lies on the Anatolian plate, which no shipped model gives a pole.
  const double ankara[3] = {39.93 * kDeg, 32.86 * kDeg, 0.0};
  o = itrf(a, b, ankara, a.u_c_lab.date_jd, "std");
  EXPECT_EQ(o.status, ST_PLATE_VELOCITY) << o.report;
  EXPECT_EQ(o.plate_found, 0);
  // The Caribbean plate has a pole in ITRF2020-PMM, not in ITRF2014-PMM.
  const double carib[3] = {15.0 * kDeg, -75.0 * kDeg, 0.0};
  o = itrf(a, b, carib, a.u_c_lab.date_jd, "std");
  EXPECT_EQ(o.status, 0) << o.report;
  EXPECT_STREQ(o.plate_name, "CARB");
  o = itrf(a, b, carib, a.u_c_lab.date_jd, "nnr_itrf14");
  EXPECT_EQ(o.status, ST_PLATE_VELOCITY) << o.report;

  o = itrf(a, b, cph, a.u_c_lab.date_jd, "nnr_nosuch");
  EXPECT_EQ(o.status, ST_ITRF_NONE);
  EXPECT_NE(std::string(o.report).find("unknown plate model: nnr_nosuch"), std::string::npos) << o.report;
  // After a refused model the next call plans again and works.
  o = itrf(a, b, cph, a.u_c_lab.date_jd, "nnr_nuvel1a");
  EXPECT_EQ(o.status, 0) << o.report;
  EXPECT_STREQ(o.plate_name, "EURA");
}

// Identity, a cartesian output, and the reuse of a plan.
TEST_F(ItrfBundled, IdentityCartesianOutputAndReuse) {
  geo_lab a = label("geoEitrf14 20150101");
  const double p[3] = {55.7 * kDeg, 12.6 * kDeg, 40.0};
  ItrfOut o = itrf(a, a, p, a.u_c_lab.date_jd);
  ASSERT_EQ(o.status, 0);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(o.crd[k], p[k]);

  geo_lab c = label("crt_itrf14 20150101");
  o = itrf(a, c, p, a.u_c_lab.date_jd);
  ASSERT_EQ(o.status, 0);
  double X[3];
  ASSERT_EQ(gtc(&a, +1, p[0], p[1], p[2], &X[0], &X[1], &X[2], "", nullptr), 0);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(o.crd[k], X[k], 1e-6);

  // A projected output with ellipsoidal heights.
  geo_lab u = label("utm32Eitrf14 20150101");
  o = itrf(a, u, p, a.u_c_lab.date_jd);
  ASSERT_EQ(o.status, 0) << o.report;
  double N = 0, E = 0;
  ASSERT_GE(ptg(&u, -1, p[0], p[1], &N, &E, "", nullptr), -2);
  EXPECT_NEAR(o.crd[0], N, 1e-4);
  EXPECT_NEAR(o.crd[1], E, 1e-4);
  EXPECT_NEAR(o.crd[2], 40.0, 1e-6);

  // Labels without ellipsoidal heights, and a label that is no coordinate label.
  geo_lab flat = label("geo_itrf14 20150101");
  o = itrf(flat, c, p, a.u_c_lab.date_jd);
  EXPECT_EQ(o.status, ST_PROGRAM_FAULT);
  EXPECT_NE(std::string(o.report).find("itrf_trans(i/o CRT or Ellipsoid error)"), std::string::npos) << o.report;
  geo_lab m;
  ASSERT_EQ(conv_lab("nnr_itrf20", &m, ""), PLM_LAB);
  o = itrf(m, c, p, a.u_c_lab.date_jd);
  EXPECT_EQ(o.status, ST_PROGRAM_FAULT);
  EXPECT_NE(std::string(o.report).find("itrf_trans(i/o labels error)"), std::string::npos) << o.report;
}

// A caller's velocity instead of a plate model: the point moves by it, and the velocity
// comes out transformed by the rates of the ITRF step.
TEST_F(ItrfBundled, CallerVelocity) {
  geo_lab a = label("crt_itrf14 20100101"), b = label("crt_itrf08 20200101");
  const double X[3] = {3513638.0, 778956.0, 5248216.0};
  const double V[3] = {-0.0150, 0.0170, 0.0090};
  const ItrfOut o = itrf(a, b, X, a.u_c_lab.date_jd, "std", "", 1, V);
  ASSERT_EQ(o.status, 0) << o.report;
  EXPECT_EQ(o.plate_found, 0);
  // ITRF2014 to ITRF2008 runs towards the older frame: the step is taken at the output epoch.
  double want[3];
  iers_apply(kItrf2014To2008, 2020.0, X, want);
  const double years = (days_of(20200101) - days_of(20100101)) / 365.25;
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(o.crd[k], want[k] + V[k] * years, 1e-4) << k;
  // Velocity: V + dT + dD X (the ITRF2014 -> ITRF2008 rates: dTz -0.1 mm/yr, dD 0.03 ppb/yr).
  EXPECT_NEAR(o.vel[0], V[0] + 0.03e-9 * X[0], 1e-9);
  EXPECT_NEAR(o.vel[1], V[1] + 0.03e-9 * X[1], 1e-9);
  EXPECT_NEAR(o.vel[2], V[2] - 0.0001 + 0.03e-9 * X[2], 1e-9);
}

// A close without a plan, a close after one, and planning again after it.
TEST_F(ItrfBundled, CloseAndPlanAgain) {
  gk::test::itrf_close();
  double p[3] = {0, 0, 0}, q[3], v[3];
  int i1, i2;
  double d1, d2, d3;
  char s1[MLBLNG], s2[MLBLNG], s3[MLBLNG];
  EXPECT_EQ(itrf_trans(nullptr, nullptr, 0, "", "", p, p, 0.0, q, v, &i1, &i2, &d1, &d2, &d3, s1, s2, s3, "", nullptr),
            -999);
  geo_lab a = label("geoEitrf20 20100101"), b = label("geoEitrf20 20200101");
  const double cph[3] = {55.7 * kDeg, 12.6 * kDeg, 0.0};
  const ItrfOut first = itrf(a, b, cph, a.u_c_lab.date_jd, "std");
  ASSERT_EQ(first.status, 0);
  EXPECT_EQ(itrf_trans(nullptr, &b, 0, "", "", p, p, 0.0, q, v, &i1, &i2, &d1, &d2, &d3, s1, s2, s3, "", nullptr), 0);
  const ItrfOut again = itrf(a, b, cph, a.u_c_lab.date_jd, "std");
  ASSERT_EQ(again.status, 0) << again.report;
  for (int k = 0; k < 3; ++k) EXPECT_EQ(again.crd[k], first.crd[k]);
  EXPECT_STREQ(again.plate_name, "EURA");
}

// Threads keep their own plans, models and plate searches: two threads alternating between
// different pairs give the results of one thread doing each alone.
TEST_F(ItrfBundled, ThreadsKeepTheirOwnPlans) {
  geo_lab a1 = label("geoEitrf20 20100101"), b1 = label("geoEitrf20 20200101");
  geo_lab a2 = label("crt_itrf14 20150101"), b2 = label("EU_crt_etrf89");
  const double p1[3] = {55.7 * kDeg, 12.6 * kDeg, 0.0};
  const double p2[3] = {3513638.0, 778956.0, 5248216.0};
  const ItrfOut w1 = itrf(a1, b1, p1, a1.u_c_lab.date_jd, "std");
  const ItrfOut w2 = itrf(a2, b2, p2, a2.u_c_lab.date_jd, "nnr_itrf14");
  ASSERT_EQ(w1.status, 0);
  ASSERT_EQ(w2.status, 0);
  std::vector<int> bad(2, 0);
  auto run = [&](int which) {
    for (int n = 0; n < 300; ++n) {
      const ItrfOut o = which == 0 ? itrf(a1, b1, p1, a1.u_c_lab.date_jd, "std")
                                   : itrf(a2, b2, p2, a2.u_c_lab.date_jd, "nnr_itrf14");
      const ItrfOut& w = which == 0 ? w1 : w2;
      for (int k = 0; k < 3; ++k)
        if (o.crd[k] != w.crd[k] || o.status != w.status) ++bad[which];
    }
    gk::test::itrf_close();
  };
  std::thread t1(run, 0), t2(run, 1);
  t1.join();
  t2.join();
  EXPECT_EQ(bad[0], 0);
  EXPECT_EQ(bad[1], 0);
}

}  // namespace
