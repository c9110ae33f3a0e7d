// Projection constants against closed forms and published values.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "engine/hand_label.hpp"
#include "geokern.h"

using namespace gk::test;

namespace {

// The comparisons are exact on purpose. The first call turns 298.257222101 into its reciprocal and
// sets init to 1; if the second call inverted again, f would be back near 298.26.
TEST(SetTrc, InverseFlatteningIsNormalisedOnce) {
  geo_lab g = raw_label(utm(32));
  crd_lab& c = g.u_c_lab;
  ASSERT_EQ(set_trc(&c), 3);
  EXPECT_EQ(c.f, 1.0 / 298.257222101);
  EXPECT_EQ(c.init, 1);
  ASSERT_EQ(set_trc(&c), 3);
  EXPECT_EQ(c.f, 1.0 / 298.257222101);
}

TEST(SetTrc, ToleranceIsOneMicroArcSecondOnA) {
  const crd_lab c = label(utm(32)).u_c_lab;
  // 206264.806... is the number of arc-seconds in a radian, so the expected value is about
  // 4.85e-12 rad times a, or 3.1e-5 m.
  EXPECT_NEAR(c.tol, 6378137.0 * 1e-6 / 206264.80624709636, 1e-18);
}

TEST(SetTrc, UtmOriginNorthingConstantIsZero) {
  const crd_lab c = label(utm(32)).u_c_lab;
  EXPECT_NEAR(c.Zb, 0.0, 1e-9);
  // Qn is k0 times the rectifying radius: the quarter meridian is Qn * pi/2 / k0.
  const Closed el(kGRS80);
  EXPECT_NEAR(c.Qn * (kPi / 2.0) / 0.9996, el.arc(kPi / 2.0), 1e-6);
}

TEST(SetTrc, TransverseMercatorOriginLatitudeGetsN0) {
  // OSGB 1936 / British National Grid: the northing constant puts N0 at B0 on the meridian.
  Params p;
  p.ell = kAiry1830;
  p.B0 = deg(49.0);
  p.N0 = -100000.0;
  p.L0 = deg(-2.0);
  p.E0 = 400000.0;
  p.scale = 0.9996012717;
  const crd_lab c = label(p).u_c_lab;
  const Closed el(kAiry1830);
  // The arc from the equator to 49 degrees is about 5 429 229 m. Scaled and taken from N0 =
  // -100000, it gives a Zb of roughly -5 527 064 m.
  EXPECT_NEAR(c.Zb, p.N0 - p.scale * el.arc(p.B0), 1e-6);
}

TEST(SetTrc, NotACoordinateLabelIsLeftUnchanged) {
  geo_lab g = raw_label(utm(32));
  g.u_c_lab.lab_type = HGT_LAB;
  geo_lab before = g;
  EXPECT_EQ(set_trc(&g.u_c_lab), -1);
  // The whole geo_lab is compared, not only u_c_lab, so a write to a neighbouring member before
  // the refusal would show as well.
  EXPECT_EQ(std::memcmp(&before, &g, sizeof g), 0);
  EXPECT_EQ(set_trc(nullptr), -1);
}

TEST(SetTrc, GaussianLatitudeMatchesClosedForm) {
  const crd_lab c = label(utm(32)).u_c_lab;
  const Closed el(kGRS80);
  // A step of 0.5 is exact in binary, so the loop lands on 89.0 and tests it; a step such as 0.1
  // would drift and could miss the last latitude.
  for (double d = -89.0; d <= 89.0; d += 0.5) {
    const double phi = deg(d);
    const double chi = gatg(c.gauss_to_geo, -1, phi);
    EXPECT_NEAR(chi, el.chi(phi), 1e-14) << d;  // 1e-14 rad is 0.06 mm on the Earth
    // Each direction is held against the closed form separately, because a round trip alone would
    // also pass if both directions shared an error that cancels.
    EXPECT_NEAR(gatg(c.gauss_to_geo, +1, el.chi(phi)), phi, 1e-14) << d;
    // direction +1 after -1 returns the start far below a micro-arc-second (4.8e-12 rad)
    EXPECT_NEAR(gatg(c.gauss_to_geo, +1, chi), phi, 1e-14) << d;
  }
}

TEST(SetTrc, GatgWithoutDirectionReportsAndGivesHugeValue) {
  const crd_lab c = label(utm(32)).u_c_lab;
  testing::internal::CaptureStderr();
  const double r = gatg(c.gauss_to_geo, 0, 0.5);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "\nUndefined direction of Gauss <-> geo transformation");
  EXPECT_EQ(r, 1e+30);
}

TEST(SetTrc, EqualAreaRadiusAndAuthalicLatitude) {
  Params p;
  p.cstm = 7;
  p.mode = 2;
  const crd_lab c = label(p).u_c_lab;
  EXPECT_NEAR(c.Qn, 6371007.1809, 1e-4);  // GRS80 authalic radius (Moritz 1980)
  EXPECT_EQ(c.Zb, c.Qn);
  const Closed el(kGRS80);
  EXPECT_NEAR(c.Qn, el.Rq(), 1e-6);
  for (double d = -89.5; d <= 89.5; d += 0.5) {
    const double phi = deg(d);
    // asin in the closed form loses digits towards the poles
    const double tol = std::fabs(d) <= 85.0 ? 1e-14 : 1e-13;
    EXPECT_NEAR(gatg(c.gauss_to_geo, -1, phi), el.beta(phi), tol) << d;
    EXPECT_NEAR(gatg(c.gauss_to_geo, +1, el.beta(phi)), phi, tol) << d;
    // The round trip does not involve the closed form's asin, so it keeps the tighter 1e-14 even
    // at 89.5 degrees.
    EXPECT_NEAR(gatg(c.gauss_to_geo, +1, gatg(c.gauss_to_geo, -1, phi)), phi, 1e-14) << d;
  }
}

TEST(SetTrc, EqualAreaObliqueOriginConstants) {
  Params p;  // ETRS89 / LAEA Europe
  p.cstm = 7;
  p.mode = 7;
  p.B0 = deg(52.0);
  const crd_lab c = label(p).u_c_lab;
  const Closed el(kGRS80);
  const double b0 = el.beta(p.B0);
  // The stored sine and cosine belong to the authalic latitude of the origin, not to the geodetic
  // 52 degrees in B0.
  EXPECT_NEAR(c.geo_to_utm[0], std::sin(b0), 1e-14);
  EXPECT_NEAR(c.geo_to_utm[1], std::cos(b0), 1e-14);
  // D is the radius of the parallel at B0 on the ellipsoid divided by that of the matching
  // parallel on the authalic sphere; without flattening it would be 1.
  const double D = el.a * (std::cos(p.B0) / el.W(p.B0)) / (el.Rq() * std::cos(b0));
  EXPECT_NEAR(c.cP, D, 1e-13);
}

TEST(SetTrc, EqualAreaUnknownModeIsRefusedAfterTheCommonPart) {
  Params p;
  p.cstm = 7;
  p.mode = 8;
  geo_lab g = raw_label(p);
  testing::internal::CaptureStderr();
  EXPECT_EQ(set_trc(&g.u_c_lab), -1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "\n*** set_trc: unintelligible mode 8 for equiv. projections");
  // Unlike a label of the wrong type, this one is changed although the call returns -1: init, f,
  // tol and geo_to_gauss are already set, and only the projection part, such as Qn, is still zero.
  EXPECT_EQ(g.u_c_lab.init, 1);
  EXPECT_EQ(g.u_c_lab.f, 1.0 / 298.257222101);
  EXPECT_GT(g.u_c_lab.tol, 0.0);
  EXPECT_NE(g.u_c_lab.geo_to_gauss[0], 0.0);
  EXPECT_EQ(g.u_c_lab.Qn, 0.0);
}

TEST(SetTrc, LambertTwoParallelsConeConstantMatchesClosedForm) {
  // NAD27 / Texas South Central standard parallels.
  Params p;
  p.cstm = 5;
  p.mode = 2;
  p.ell = kClarke1866;
  p.B0 = dms(27, 50, 0);
  p.B1 = dms(28, 23, 0);
  p.B2 = dms(30, 17, 0);
  const crd_lab c = label(p).u_c_lab;
  const Closed el(kClarke1866);
  auto m = [&](double phi) { return std::cos(phi) / el.W(phi); };
  auto t = [&](double phi) { return std::exp(-el.psi(phi)); };
  // Equal scale on both parallels means m1 / t1^n = m2 / t2^n, and taking logarithms gives n. The
  // result, about 0.49, lies between sin(B1) = 0.475 and sin(B2) = 0.504.
  const double n = (std::log(m(p.B1)) - std::log(m(p.B2))) / (std::log(t(p.B1)) - std::log(t(p.B2)));
  EXPECT_NEAR(c.cP, n, 1e-14);
  const double F = m(p.B1) / (n * std::pow(t(p.B1), n));
  EXPECT_NEAR(c.Qn, el.a * F, 1e-6);
  EXPECT_NEAR(c.Zb, el.a * F * std::pow(t(p.B0), n), 1e-6);
}

TEST(SetTrc, LambertEqualParallelsTakeTheOneParallelPath) {
  Params p;
  p.cstm = 5;
  p.B0 = p.B1 = p.B2 = deg(62.0);
  p.mode = 1;
  const crd_lab one = label(p).u_c_lab;
  p.mode = 2;
  const crd_lab two = label(p).u_c_lab;
  // With B1 equal to B2 the two-parallel formula becomes 0/0, so the cone constant has to be
  // sin(B1) itself, which is why this check is exact.
  EXPECT_EQ(two.cP, std::sin(p.B1));
  EXPECT_NEAR(two.cP, one.cP, 1e-15);
  EXPECT_NEAR(two.Qn, one.Qn, 1e-6);
  EXPECT_NEAR(two.Zb, one.Zb, 1e-6);
  EXPECT_NEAR(two.scale, 1.0, 1e-15);
}

TEST(SetTrc, System34CurvatureIsHalfInverseGaussianRadiusSquared) {
  Params p;
  p.cstm = 8;
  p.mode = 1;
  p.ell = kIntl1924;
  p.B0 = dms(56, 8, 0);
  p.scale = 0.99995;
  const crd_lab c = label(p).u_c_lab;
  const Closed el(kIntl1924);
  const double R = p.scale * std::sqrt(el.Mrad(p.B0) * el.Nrad(p.B0));
  // cP is only about 1.2e-14, so an absolute tolerance on it would accept even zero. Multiplying
  // by 2 R^2 brings it to 1 and makes the check a relative one.
  EXPECT_NEAR(c.cP * 2.0 * R * R, 1.0, 1e-14);
  EXPECT_EQ(c.Zb, c.cP);
}

TEST(SetTrc, PolarStereographicTrueScaleParallel) {
  // Variant B: scale 1 on the parallel B1; set_trc rewrites scale to the pole's scale, which
  // EPSG gives in closed form.
  Params p;
  p.cstm = 6;
  p.mode = -5;
  p.ell = kWGS84;
  p.B1 = deg(71.0);
  const crd_lab c = label(p).u_c_lab;
  const Closed el(kWGS84);
  const double e = el.e;
  const double tF = std::exp(-el.psi(p.B1));
  const double mF = std::cos(p.B1) / el.W(p.B1);
  const double k0 = mF * std::sqrt(std::pow(1 + e, 1 + e) * std::pow(1 - e, 1 - e)) / (2 * tF);
  EXPECT_NEAR(c.scale, k0, 1e-14);
  // On the parallel B1 the radius Qn * tF equals a * mF, the true radius of that parallel, and
  // this is what scale 1 there means.
  EXPECT_NEAR(c.Qn, el.a * mF / tF, 1e-6);
}

TEST(SetTrc, ObliqueStereographicConstants) {
  Params p;
  p.cstm = 6;
  p.ell = kBessel1841;
  p.B0 = deg(52.0);
  p.N0 = 100000.0;
  p.scale = 0.9999;
  const Closed el(kBessel1841);
  const double t0 = std::exp(-el.psi(p.B0));
  p.mode = 3;
  crd_lab c = label(p).u_c_lab;
  EXPECT_NEAR(c.Qn, 2.0 * 0.9999 * el.Nrad(p.B0), 1e-6);
  // The label's B1 is overwritten with the colatitude of the origin, here 90 - 52 = 38 degrees,
  // and cP is built from half of it.
  EXPECT_NEAR(c.B1, kPi / 2.0 - p.B0, 1e-15);
  EXPECT_NEAR(c.cP, std::tan(c.B1 / 2.0) / t0, 1e-14);
  EXPECT_EQ(c.Zb, p.N0);
  // Mode 4 derives its scale from N0 as a distance from the origin on the sphere of 2 N(B0).
  p.mode = 4;
  c = label(p).u_c_lab;
  const double R = 2.0 * el.Nrad(p.B0);
  // The 0.9999 still set in p.scale is not used here. With N0 = 100 km and R about 12 781 km the
  // result is close to 1 - 3.06e-5 = 0.99997.
  EXPECT_NEAR(c.scale, 1.0 - (p.N0 / R) * (p.N0 / R) / 2.0, 1e-15);
  EXPECT_NEAR(c.Qn, c.scale * R, 1e-6);
}

TEST(SetTrc, KindsWithoutProjectionOnlyGetTheCommonPart) {
  Params p;
  p.cstm = 2;
  geo_lab g = raw_label(p);
  EXPECT_EQ(set_trc(&g.u_c_lab), 2);
  EXPECT_EQ(g.u_c_lab.init, 1);
  EXPECT_EQ(g.u_c_lab.Qn, 0.0);
  EXPECT_EQ(g.u_c_lab.utm_to_geo[0], 0.0);
}

}  // namespace
