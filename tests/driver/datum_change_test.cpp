// gd_trans across a datum change into ED50: against the engine functions composed by hand along
// the route the driver must take, round trips, and the ED50 shift against the published EPSG
// parameters evaluated here in closed form.
//
// ED50 labels are national (imit 3): the output leg ends in the Danish bridge "DK_tcgeo_ed50"
// (ptg, gtc, ctc, gtc, ptg on the bridge) and dk_trans carries the point from tcgeo_ed50 to the
// target. Outside the longitude window of dk_trans (about 6 to 18 degrees east) tcgeo_ed50 is
// geographic ED50 itself, so the chain is exactly ptg -> gtc -> ctc -> gtc. Inside the window
// tcgeo_ed50 is the technical system: the point is projected to tc32_ed50, moved to utm32_ed50
// by the tcts_u polynomial and projected back (then onto the target's own projection for a
// generic ED50 system).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>

#include "geokern.h"

namespace {

constexpr double kDeg = std::numbers::pi / 180.0;
constexpr double kSec = kDeg / 3600.0;
// Angles compared as lengths on the Earth's surface.
constexpr double kEarth = 6.4e6;

const geo_lab& label(const char* text) {
  // One record per text for the whole program, so the driver's plan cache sees stable labels.
  static geo_lab store[16];
  static std::string names[16];
  static int used = 0;
  for (int i = 0; i < used; ++i)
    if (names[i] == text) return store[i];
  EXPECT_LT(used, 16);
  geo_lab& l = store[used];
  names[used++] = text;
  EXPECT_EQ(conv_lab(text, &l, ""), CRD_LAB) << text;
  return l;
}

struct Pt {
  double n, e, h;
  int st;
};

Pt driver(const char* from, const char* to, double n, double e, double h = 0.0) {
  static geoid_set set{};
  Pt r{};
  double g = 0;
  r.st = gd_trans(&label(from), &label(to), n, e, h, &r.n, &r.e, &r.h, &g, -1, &set, "",
                  nullptr);
  return r;
}

// ptg -> gtc -> ctc -> gtc from a projection into geographic coordinates on another datum.
Pt plain(const char* from, const char* to_geo, double n, double e) {
  const geo_lab& a = label(from);
  const geo_lab& b = label(to_geo);
  Pt p{n, e, 0.0, 0};
  int st = ptg(&a, +1, p.n, p.e, &p.n, &p.e, "", nullptr);
  st = std::min(st, gtc(&a, +1, p.n, p.e, p.h, &p.n, &p.e, &p.h, "", nullptr));
  st = std::min(st, ctc(&a, &b, p.n, p.e, p.h, &p.n, &p.e, &p.h, "", nullptr));
  st = std::min(st, gtc(&b, -1, p.n, p.e, p.h, &p.n, &p.e, &p.h, "", nullptr));
  p.st = st;
  return p;
}

// tcgeo_ed50 -> geo_ed50 inside the window: tc32 grid, tcts_u to utm32_ed50, geographic again.
Pt technical_to_geo(Pt p) {
  const geo_lab& u = label("DK_utm32_ed50");
  p.st = std::min(p.st, ptg(&u, -1, p.n, p.e, &p.n, &p.e, "", nullptr));
  p.st = std::min(p.st, tcts_u(p.n, p.e, &p.n, &p.e, 'u', +1, "", nullptr, nullptr));
  p.st = std::min(p.st, ptg(&u, +1, p.n, p.e, &p.n, &p.e, "", nullptr));
  return p;
}

double angular_gap(const Pt& a, const Pt& b) {
  return kEarth * std::hypot(a.n - b.n, (a.e - b.e) * std::cos(a.n));
}

// UTM 32 ETRS89 points: (N, E), whether the longitude lies in the technical window, and
// whether the point lies in the area of the tc32_ed50 -> utm32_ed50 polynomial (outside it
// tcts_u returns the point unchanged).
struct Case {
  const char* where;
  double n, e;
  bool window, polynomial;
};
const Case kCases[] = {
    {"Jylland", 6200000.0, 520000.0, true, true},       // about 55.95 N, 9.3 E
    {"Sjaelland", 6170000.0, 720000.0, true, true},     // about 55.6 N, 12.5 E
    {"Bornholm", 6120000.0, 870000.0, true, true},      // about 55.1 N, 14.9 E
    {"North Sea", 6250000.0, 340000.0, true, false},    // about 56.4 N, 6.4 E, just inside
    {"west of 6 E", 6180000.0, 300000.0, false, false},  // about 55.8 N, 5.8 E
    {"Biscay", 5000000.0, 150000.0, false, false},       // about 45 N, 5 E
    {"Baltic 19 E", 6150000.0, 1130000.0, false, false},  // about 54.8 N, 19 E
};

TEST(DatumChange, Utm32Euref89ToGeoEd50IsTheComposedRoute) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.where);
    Pt want = plain("utm32_euref89", "geo_ed50", c.n, c.e);
    const bool in_window = std::fabs(want.e - 0.2094499822148315) < 0.1047092831441478;
    ASSERT_EQ(in_window, c.window) << "case longitude " << want.e / kDeg;
    if (in_window) want = technical_to_geo(want);
    const Pt got = driver("utm32_euref89", "geo_ed50", c.n, c.e);
    EXPECT_GE(got.st, -1);
    EXPECT_EQ(got.st, want.st);
    EXPECT_LT(angular_gap(got, want), 1e-9);
  }
}

// The Danish step is not the identity where the polynomial applies (otherwise the test above
// would not tell the two routes apart), and it is a correction of metres, not a different
// place.
TEST(DatumChange, TechnicalCorrectionOnlyInItsArea) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.where);
    const Pt bare = plain("utm32_euref89", "geo_ed50", c.n, c.e);
    const Pt got = driver("utm32_euref89", "geo_ed50", c.n, c.e);
    const double gap = angular_gap(got, bare);
    if (c.polynomial) {
      EXPECT_GT(gap, 1e-3);
      EXPECT_LT(gap, 20.0);
    } else {
      // Inside the window without the polynomial: only a projection there and back.
      EXPECT_LT(gap, c.window ? 1e-7 : 1e-9);
    }
  }
}

// A generic ED50 system (not in the Danish name table) gets its own projection after the
// Danish steps; west of the window the chain is the plain composition into that projection.
TEST(DatumChange, GenericEd50SystemWestOfTheWindow) {
  const double n = 6180000.0, e = 300000.0;  // UTM 32, about 5.8 E
  Pt want = plain("utm32_euref89", "geo_ed50", n, e);
  want.st = std::min(want.st, ptg(&label("utm31_ed50"), -1, want.n, want.e, &want.n, &want.e,
                                  "", nullptr));
  const Pt got = driver("utm32_euref89", "utm31_ed50", n, e);
  EXPECT_EQ(got.st, want.st);
  EXPECT_LT(std::hypot(got.n - want.n, got.e - want.e), 1e-9);
}

TEST(DatumChange, GenericEd50SystemInsideTheWindow) {
  const double n = 6120000.0, e = 870000.0;  // UTM 32, Bornholm
  Pt want = technical_to_geo(plain("utm32_euref89", "geo_ed50", n, e));
  want.st = std::min(want.st, ptg(&label("utm34_ed50"), -1, want.n, want.e, &want.n, &want.e,
                                  "", nullptr));
  const Pt got = driver("utm32_euref89", "utm34_ed50", n, e);
  EXPECT_EQ(got.st, want.st);
  EXPECT_LT(std::hypot(got.n - want.n, got.e - want.e), 1e-9);
}

// 2-D labels drop the ellipsoidal height, so a round trip comes back at height 0 on the other
// ellipsoid: the tilt between the two datums' normals times the height change (about 35 m in
// Denmark) moves the point by up to a millimetre, more outside Denmark. Round trips of 2-D
// labels are therefore checked in Denmark, and everywhere with ellipsoidal heights carried.
TEST(DatumChange, RoundTripsToOneMillimetreInDenmark) {
  const char* targets[] = {"geo_ed50", "utm32_ed50", "utm33_ed50", "utm31_ed50"};
  for (const char* to : targets) {
    for (const Case& c : kCases) {
      if (!c.window) continue;
      SCOPED_TRACE(std::string(to) + " " + c.where);
      const Pt there = driver("utm32_euref89", to, c.n, c.e);
      ASSERT_GE(there.st, -2);
      const Pt back = driver(to, "utm32_euref89", there.n, there.e);
      ASSERT_GE(back.st, -2);
      EXPECT_LT(std::hypot(back.n - c.n, back.e - c.e), 1e-3);
    }
  }
}

TEST(DatumChange, RoundTripsWithEllipsoidalHeights) {
  const char* targets[] = {"geoEed50", "utm32Eed50", "utm31Eed50"};
  for (const char* to : targets) {
    for (const Case& c : kCases) {
      SCOPED_TRACE(std::string(to) + " " + c.where);
      const Pt there = driver("utm32Eeuref89", to, c.n, c.e, 80.0);
      ASSERT_GE(there.st, -2);
      const Pt back = driver(to, "utm32Eeuref89", there.n, there.e, there.h);
      ASSERT_GE(back.st, -2);
      EXPECT_LT(std::hypot(back.n - c.n, back.e - c.e), 1e-4);
      EXPECT_NEAR(back.h, 80.0, 1e-4);
    }
  }
}

// --- the ED50 shift against EPSG 1626 (ED50 to ETRS89, Denmark, position vector) ------------

// International 1924 and GRS80, geographic (radians, m) to geocentric in closed form.
struct Xyz {
  double x, y, z;
};
Xyz cartesian(double a, double inv_f, double lat, double lon, double h) {
  const double f = 1.0 / inv_f, e2 = f * (2.0 - f);
  const double nu = a / std::sqrt(1.0 - e2 * std::sin(lat) * std::sin(lat));
  return {(nu + h) * std::cos(lat) * std::cos(lon), (nu + h) * std::cos(lat) * std::sin(lon),
          (nu * (1.0 - e2) + h) * std::sin(lat)};
}

// EPSG 1626 exactly as published: tX, tY, tZ -81.1, -89.4, -115.8 m; rX, rY, rZ 0.485, 0.024,
// 0.413 arc-seconds (position vector, EPSG method 9606); dS -0.54 ppm. Full rotation matrix.
Xyz epsg1626(const Xyz& p) {
  const double rx = 0.485 * kSec, ry = 0.024 * kSec, rz = 0.413 * kSec, m = 1.0 - 0.54e-6;
  const double cx = std::cos(rx), sx = std::sin(rx), cy = std::cos(ry), sy = std::sin(ry),
               cz = std::cos(rz), sz = std::sin(rz);
  // r = R3(rz) R2(ry) R1(rx), the coordinate-frame rotation; the position-vector method
  // applies its transpose: X' = T + m r^T X.
  const double r[3][3] = {{cy * cz, cx * sz + sx * sy * cz, sx * sz - cx * sy * cz},
                          {-cy * sz, cx * cz - sx * sy * sz, sx * cz + cx * sy * sz},
                          {sy, -sx * cy, cx * cy}};
  return {-81.1 + m * (r[0][0] * p.x + r[1][0] * p.y + r[2][0] * p.z),
          -89.4 + m * (r[0][1] * p.x + r[1][1] * p.y + r[2][1] * p.z),
          -115.8 + m * (r[0][2] * p.x + r[1][2] * p.y + r[2][2] * p.z)};
}

// The worked vector of the public data sheet (its section "computed here", International
// 1924, h = 0): ED50 55.68 N, 12.57 E -> Xs, Xt and ETRS89 geographic coordinates.
TEST(DatumChangeEpsg, CtcMatchesThePublishedVector) {
  const geo_lab& ed = label("geo_ed50");
  const geo_lab& eu = label("geo_euref89");
  const Xyz xs_ref{3518103.967, 784455.520, 5244544.527};
  const Xyz xt_ref{3518020.007, 784360.409, 5244427.330};

  Xyz xs{};
  ASSERT_EQ(gtc(&ed, +1, 55.68 * kDeg, 12.57 * kDeg, 0.0, &xs.x, &xs.y, &xs.z, "", nullptr), 0);
  EXPECT_NEAR(xs.x, xs_ref.x, 1e-3);
  EXPECT_NEAR(xs.y, xs_ref.y, 1e-3);
  EXPECT_NEAR(xs.z, xs_ref.z, 1e-3);

  Xyz xt{};
  ASSERT_EQ(ctc(&ed, &eu, xs.x, xs.y, xs.z, &xt.x, &xt.y, &xt.z, "", nullptr), 0);
  EXPECT_NEAR(xt.x, xt_ref.x, 1e-3);
  EXPECT_NEAR(xt.y, xt_ref.y, 1e-3);
  EXPECT_NEAR(xt.z, xt_ref.z, 1e-3);

  double lat, lon, h;
  ASSERT_EQ(gtc(&eu, -1, xt.x, xt.y, xt.z, &lat, &lon, &h, "", nullptr), 0);
  EXPECT_NEAR(lat / kDeg, 55.679402737, 1e-8);  // 1e-8 degrees: about 1 mm
  EXPECT_NEAR(lon / kDeg, 12.568814806, 1.6e-8);
  EXPECT_NEAR(h, 34.077, 1e-3);
}

// The shift through the whole driver, ED50 geographic to ETRS89 cartesian, against the closed
// form with the EPSG parameters. West of the window (where tcgeo_ed50 is geographic ED50) the
// driver applies the bare datum shift.
TEST(DatumChangeEpsg, DriverMatchesClosedFormOutsideTheWindow) {
  const struct {
    double lat, lon, h;
  } pts[] = {{55.8, 5.5, 0.0}, {57.2, 4.0, 120.0}, {54.9, 18.7, -30.0}, {45.0, 2.0, 800.0}};
  for (const auto& p : pts) {
    SCOPED_TRACE(std::to_string(p.lat) + " " + std::to_string(p.lon));
    const Xyz want = epsg1626(cartesian(6378388.0, 297.0, p.lat * kDeg, p.lon * kDeg, p.h));
    const Pt got = driver("geoEed50", "crt_euref89", p.lat * kDeg, p.lon * kDeg, p.h);
    ASSERT_GE(got.st, -1);
    EXPECT_NEAR(got.n, want.x, 1e-3);
    EXPECT_NEAR(got.e, want.y, 1e-3);
    EXPECT_NEAR(got.h, want.z, 1e-3);
  }
}

// ctc itself reproduces the closed form everywhere, inside the window too.
TEST(DatumChangeEpsg, CtcMatchesClosedForm) {
  const geo_lab& ed = label("geo_ed50");
  const geo_lab& eu = label("geo_euref89");
  for (double lat : {54.6, 55.7, 57.7}) {
    for (double lon : {8.1, 10.5, 12.6, 15.1}) {
      const Xyz xs = cartesian(6378388.0, 297.0, lat * kDeg, lon * kDeg, 50.0);
      const Xyz want = epsg1626(xs);
      Xyz got{};
      ASSERT_EQ(ctc(&ed, &eu, xs.x, xs.y, xs.z, &got.x, &got.y, &got.z, "", nullptr), 0);
      EXPECT_NEAR(got.x, want.x, 1e-4);
      EXPECT_NEAR(got.y, want.y, 1e-4);
      EXPECT_NEAR(got.z, want.z, 1e-4);
    }
  }
}

}  // namespace
