// gtc: geographic <-> geocentric cartesian, against published values, closed forms and round
// trips with explicit tolerances in metres.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <numbers>
#include <string>

#include "geokern.h"

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kDeg = kPi / 180.0;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

double dms(double d, double m, double s) { return (d + m / 60.0 + s / 3600.0) * kDeg; }

struct Ellipsoid {
  const char* name;
  double a;
  double inv_f;  // 0: a sphere
};

// Defining constants: EPSG 7030 (WGS 84), 7019 (GRS 1980), 7022 (International 1924),
// 7004 (Bessel 1841); the sphere checks the f = 0 limit.
constexpr Ellipsoid kEllipsoids[] = {
    {"wgs84", 6378137.0, 298.257223563},
    {"grs80", 6378137.0, 298.257222101},
    {"hayford", 6378388.0, 297.0},
    {"bessel", 6377397.155, 299.1528128},
    {"sphere", 6371000.0, 0.0},
};

geo_lab make_label(double a, double inv_f) {
  geo_lab lab{};
  lab.u_c_lab.lab_type = CRD_LAB;
  lab.u_c_lab.cstm = 2;
  lab.u_c_lab.a = a;
  lab.u_c_lab.f = inv_f == 0.0 ? 0.0 : 1.0 / inv_f;
  return lab;
}

struct Geo {
  double phi, lam, h;
};
struct Cart {
  double x, y, z;
};

int to_cart(const geo_lab& lab, const Geo& g, Cart& c) {
  return gtc(&lab, +1, g.phi, g.lam, g.h, &c.x, &c.y, &c.z, "", nullptr);
}
int to_geo(const geo_lab& lab, const Cart& c, Geo& g) {
  return gtc(&lab, -1, c.x, c.y, c.z, &g.phi, &g.lam, &g.h, "", nullptr);
}

// Largest ground distance, in metres, between two geographic points (h in metres).
double geo_miss(double a, const Geo& p, const Geo& q) {
  const double dn = a * (p.phi - q.phi);
  double dl = std::remainder(p.lam - q.lam, 2.0 * kPi);
  const double de = a * std::cos(q.phi) * dl;
  return std::fmax(std::fabs(dn), std::fmax(std::fabs(de), std::fabs(p.h - q.h)));
}
double cart_miss(const Cart& p, const Cart& q) {
  return std::fmax(std::fabs(p.x - q.x), std::fmax(std::fabs(p.y - q.y), std::fabs(p.z - q.z)));
}

// The control tolerance: 5e-7 arc-seconds times a.
double control_tolerance(double a) { return a * 5e-7 / 206264.80624709636; }

// EPSG Guidance Note 7-2 (IOGP 373-7-2), method 9602, WGS 84:
// 53°48'33.820"N 2°07'46.380"E 73.0 m <-> X 3771793.968 Y 140253.342 Z 5124304.349.
TEST(Gtc, EpsgGuidanceNoteExampleForward) {
  const geo_lab lab = make_label(6378137.0, 298.257223563);
  Cart c{};
  ASSERT_EQ(to_cart(lab, {dms(53, 48, 33.820), dms(2, 7, 46.380), 73.0}, c), ST_OK);
  EXPECT_NEAR(c.x, 3771793.968, 1e-3);
  EXPECT_NEAR(c.y, 140253.342, 1e-3);
  EXPECT_NEAR(c.z, 5124304.349, 1e-3);
}

TEST(Gtc, EpsgGuidanceNoteExampleInverse) {
  const geo_lab lab = make_label(6378137.0, 298.257223563);
  Geo g{};
  ASSERT_EQ(to_geo(lab, {3771793.968, 140253.342, 5124304.349}, g), ST_OK);
  // The published cartesian values are rounded to 0.5 mm.
  EXPECT_LT(geo_miss(6378137.0, g, {dms(53, 48, 33.820), dms(2, 7, 46.380), 73.0}), 1e-3);
}

// Geographic -> cartesian -> geographic and cartesian -> geographic -> cartesian, both with
// status 0 and within 1e-6 m, over every latitude band (poles and equator included), heights
// from -10 km to 40 000 km and longitudes up to the date line, on several ellipsoids.
TEST(Gtc, RoundTripsWithinMicrometre) {
  const double lats[] = {-90.0, -89.9999999, -89.5, -60.0, -45.0, -33.5, -1e-9, 0.0,
                         1e-9,  12.5,        45.0,  55.0,  66.6,  89.99, 90.0};
  const double lons[] = {-180.0, -179.999, -90.0, 0.0, 9.0, 90.0, 135.0, 179.999, 180.0};
  const double heights[] = {-10000.0, -1000.0, -0.5, 0.0,    0.5,   1000.0, 8848.0,
                            1e5,      1e6,     2e7, 35786e3, 3.9e7, 4e7};
  for (const Ellipsoid& el : kEllipsoids) {
    const geo_lab lab = make_label(el.a, el.inv_f);
    for (double lat : lats)
      for (double lon : lons)
        for (double h : heights) {
          SCOPED_TRACE(std::string(el.name) + " lat " + std::to_string(lat) + " lon " +
                       std::to_string(lon) + " h " + std::to_string(h));
          const Geo g{lat * kDeg, lon * kDeg, h};
          Cart c{};
          Geo back{};
          ASSERT_EQ(to_cart(lab, g, c), ST_OK);
          ASSERT_EQ(to_geo(lab, c, back), ST_OK);
          EXPECT_LT(geo_miss(el.a, back, g), 1e-6);
          Cart again{};
          ASSERT_EQ(to_cart(lab, back, again), ST_OK);
          EXPECT_LT(cart_miss(again, c), 1e-6);
        }
  }
}

// Closed forms: on the equator and on the poles the conversion reduces to radii.
TEST(Gtc, EquatorAndPolesClosedForm) {
  for (const Ellipsoid& el : kEllipsoids) {
    SCOPED_TRACE(el.name);
    const geo_lab lab = make_label(el.a, el.inv_f);
    const double f = el.inv_f == 0.0 ? 0.0 : 1.0 / el.inv_f;
    const double b = el.a * (1.0 - f);
    for (double h : {-10000.0, 0.0, 123.456, 4e7}) {
      Cart c{};
      ASSERT_EQ(to_cart(lab, {0.0, 90.0 * kDeg, h}, c), ST_OK);
      EXPECT_NEAR(c.x, 0.0, 1e-6);
      EXPECT_NEAR(c.y, el.a + h, 1e-6);
      EXPECT_NEAR(c.z, 0.0, 1e-6);
      ASSERT_EQ(to_cart(lab, {-90.0 * kDeg, 0.0, h}, c), ST_OK);
      EXPECT_NEAR(c.z, -(b + h), 1e-6);

      Geo g{};
      ASSERT_EQ(to_geo(lab, {el.a + h, 0.0, 0.0}, g), ST_OK);
      EXPECT_EQ(g.phi, 0.0);
      EXPECT_EQ(g.lam, 0.0);
      EXPECT_NEAR(g.h, h, 1e-6);
      // A pole (X = Y = 0) needs no special case: latitude +-pi/2, longitude 0, |Z| - b.
      for (double sign : {+1.0, -1.0}) {
        ASSERT_EQ(to_geo(lab, {0.0, 0.0, sign * (b + h)}, g), ST_OK);
        EXPECT_DOUBLE_EQ(g.phi, sign * kPi / 2);
        EXPECT_EQ(g.lam, 0.0);
        EXPECT_NEAR(g.h, h, 1e-6);
      }
    }
  }
}

// A longitude of 7 rad is reduced by a whole turn before the conversion, and the control
// compares against the reduced value (status 0, not a miss of 2 pi).
TEST(Gtc, LongitudeReducedBeforeConversion) {
  const geo_lab lab = make_label(6378137.0, 298.257222101);
  Cart c7{}, cr{};
  ASSERT_EQ(to_cart(lab, {0.5, 7.0, 10.0}, c7), ST_OK);
  ASSERT_EQ(to_cart(lab, {0.5, 7.0 - 2.0 * kPi, 10.0}, cr), ST_OK);
  EXPECT_LT(cart_miss(c7, cr), 1e-6);
  Geo g{};
  ASSERT_EQ(to_geo(lab, c7, g), ST_OK);
  EXPECT_NEAR(g.lam, 7.0 - 2.0 * kPi, 1e-12);
}

// Near the centre of the earth the closed form does not hold. The control computation must say
// so: a status 0 is only ever given to a result that converts back within the tolerance, and
// the centre itself (no direction defined) is a miss.
TEST(Gtc, NearTheCentreTheControlReports) {
  const double a = 6378137.0;
  const geo_lab lab = make_label(a, 298.257222101);
  int misses = 0;
  for (double r : {0.0, 1e-3, 1.0, 1e3, 1e4, 5e4, 1e5, 1e6, 3e6}) {
    for (double t = -90.0; t <= 90.0; t += 7.5) {
      SCOPED_TRACE("r " + std::to_string(r) + " t " + std::to_string(t));
      const Cart c{r * std::cos(t * kDeg) * 0.6, r * std::cos(t * kDeg) * 0.8,
                   r * std::sin(t * kDeg)};
      Geo g{};
      const int st = to_geo(lab, c, g);
      if (st == ST_OK) {
        Cart back{};
        to_cart(lab, g, back);
        EXPECT_LT(cart_miss(back, c), control_tolerance(a));
      } else {
        EXPECT_EQ(st, ST_TOLERANCE);
        ++misses;
      }
    }
  }
  EXPECT_GT(misses, 0);
  Geo g{};
  EXPECT_EQ(to_geo(lab, {0.0, 0.0, 0.0}, g), ST_TOLERANCE);
}

// Not a number and infinity, in any place and either direction: -2, never 0.
TEST(Gtc, NonFiniteInputIsAMiss) {
  const geo_lab lab = make_label(6378137.0, 298.257222101);
  for (int direct : {+1, -1}) {
    for (int place = 0; place < 3; ++place) {
      for (double bad : {kNaN, kInf, -kInf}) {
        double v[3] = {direct > 0 ? 0.9 : 3.5e6, direct > 0 ? 0.2 : 7e5, direct > 0 ? 50.0 : 5.2e6};
        v[place] = bad;
        double o[3];
        SCOPED_TRACE("direct " + std::to_string(direct) + " place " + std::to_string(place) +
                     " value " + std::to_string(bad));
        EXPECT_EQ(gtc(&lab, direct, v[0], v[1], v[2], &o[0], &o[1], &o[2], "", nullptr),
                  ST_TOLERANCE);
      }
    }
  }
}

// A latitude beyond +-90 degrees has no point of its own: the conversion lands on another
// latitude (or, a whole turn away, on the same sines and cosines), so the control misses.
TEST(Gtc, LatitudeBeyondTheRangeIsAMiss) {
  const geo_lab lab = make_label(6378137.0, 298.257222101);
  for (double lat : {kPi / 2 + 1e-6, 1.6, 3.0, -2.0, -kPi, 2.0 * kPi + 0.5, -2.0 * kPi}) {
    SCOPED_TRACE(lat);
    Cart c{};
    EXPECT_EQ(to_cart(lab, {lat, 0.2, 10.0}, c), ST_TOLERANCE);
  }
}

// A label of another kind, an empty (lab_type 0) label, a null label or direction 0: -6 with
// the out places untouched.
TEST(Gtc, WrongLabelOrDirectionIsProgramFault) {
  geo_lab other = make_label(6378137.0, 298.257222101);
  other.u_hdr.lab_type = HGT_LAB;
  geo_lab empty{};
  const geo_lab good = make_label(6378137.0, 298.257222101);
  struct Case {
    const geo_lab* lab;
    int direct;
  };
  for (const Case& k : {Case{&other, 1}, Case{&other, -1}, Case{&empty, 1}, Case{&empty, -1},
                        Case{nullptr, 1}, Case{&good, 0}}) {
    double o[3] = {-7.0, -7.0, -7.0};
    EXPECT_EQ(gtc(k.lab, k.direct, 0.9, 0.2, 50.0, &o[0], &o[1], &o[2], "", nullptr),
              ST_PROGRAM_FAULT);
    EXPECT_EQ(o[0], -7.0);
    EXPECT_EQ(o[1], -7.0);
    EXPECT_EQ(o[2], -7.0);
  }
}

std::string read_all(FILE* f) {
  std::string s;
  std::rewind(f);
  for (int c; (c = std::fgetc(f)) != EOF;) s.push_back(static_cast<char>(c));
  return s;
}

// Failures go to the caller's stream under the function's name; a null stream is silent.
TEST(Gtc, FailuresAreReportedToTheStream) {
  const geo_lab lab = make_label(6378137.0, 298.257222101);
  FILE* log = std::tmpfile();
  ASSERT_NE(log, nullptr);
  double o[3];
  EXPECT_EQ(gtc(&lab, 0, 0.9, 0.2, 50.0, &o[0], &o[1], &o[2], "pkt 1", log), ST_PROGRAM_FAULT);
  EXPECT_EQ(gtc(&lab, -1, kNaN, 0.0, 0.0, &o[0], &o[1], &o[2], "pkt 2", log), ST_TOLERANCE);
  EXPECT_EQ(gtc(&lab, -1, 3.5e6, 7e5, 5.2e6, &o[0], &o[1], &o[2], "pkt 3", log), ST_OK);
  const std::string text = read_all(log);
  std::fclose(log);
  EXPECT_NE(text.find("pkt 1"), std::string::npos);
  EXPECT_NE(text.find("SYSTEM/PROG FAULT"), std::string::npos);
  EXPECT_NE(text.find("pkt 2"), std::string::npos);
  EXPECT_NE(text.find("TOLERANCE EXCEEDED"), std::string::npos);
  EXPECT_NE(text.find("fnc: gtc"), std::string::npos);
  EXPECT_NE(text.find("diff"), std::string::npos);
}

}  // namespace
