// Map projections against independent values: exact transverse Mercator points from an
// independent implementation (fixture), EPSG Guidance Note 7-2 worked examples, the EPSG
// closed-form formulas evaluated here, and geometric properties (conformality, equal area).

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/hand_label.hpp"
#include "geokern.h"

using namespace gk::test;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
// The US survey foot in metres, about 0.3048006. The Texas example is published in these feet, so
// its false easting, expected values and rounding are all multiplied by it.
constexpr double kUsFoot = 1200.0 / 3937.0;

// One answer from ptg. What n and e hold depends on the wrapper that filled it: northing and
// easting from to_plane, latitude and longitude in radians from to_geo.
struct Res {
  int st;
  double n, e;
};

// Forward call, by default direction -1. The outputs start as NaN, so a coordinate that ptg leaves
// unwritten fails every later EXPECT_NEAR instead of passing on a leftover value.
Res to_plane(const geo_lab& g, double lat, double lon, int dir = -1) {
  Res r{0, kNaN, kNaN};
  r.st = ptg(&g, dir, lat, lon, &r.n, &r.e, "", nullptr);
  return r;
}
// Inverse call, by default direction 1. The arguments are northing first, then easting, and the
// result has the latitude in n and the longitude in e.
Res to_geo(const geo_lab& g, double n, double e, int dir = 1) {
  Res r{0, kNaN, kNaN};
  r.st = ptg(&g, dir, n, e, &r.n, &r.e, "", nullptr);
  return r;
}

// Angular differences as metres on the ellipsoid (a is enough for a tolerance).
double geo_miss_m(const geo_lab& g, double lat1, double lon1, double lat2, double lon2) {
  const double a = g.u_c_lab.a;
  // v_red folds the longitude difference, so that -180 and 180 degrees count as one meridian. The
  // factor cos(lat1) turns it into a distance along the parallel, which lets longitude errors fade
  // out towards the poles, where they hardly move the point.
  return std::hypot(a * (lat1 - lat2), a * std::cos(lat1) * v_red(lon1 - lon2));
}

// ---- EPSG closed forms (Guidance Note 7-2), independent of the series in the library ------

struct Epsg {
  // Supplies the closed-form ellipsoid quantities (psi, W, beta, Rq) on which the formulas below
  // are built.
  Closed el;
  explicit Epsg(Ellipsoid e) : el(e) {}
  // Is 1 at the equator and falls towards 0 at the north pole. Southern latitudes give values
  // above 1, which is why epsg_polar negates a southern latitude before calling it.
  double t(double phi) const { return std::exp(-el.psi(phi)); }
  // Radius of the parallel at phi as a fraction of a. The same number is the Mercator scale k0
  // that makes phi the standard parallel, as caspian() and batavia_parallel() use it.
  double m(double phi) const { return std::cos(phi) / el.W(phi); }
  // Divisor that makes k0 the scale at the pole itself in epsg_polar. With e = 0 it is 1, the case
  // of the sphere.
  double k_polar() const {
    const double e = el.e;
    return std::sqrt(std::pow(1 + e, 1 + e) * std::pow(1 - e, 1 - e));
  }
};

// Mercator with scale k0 on the equator, FN at the equator.
void epsg_mercator(const Epsg& x, double k0, double lam0, double FE, double FN, double phi,
                   double lam, double& N, double& E) {
  // The longitude difference is not reduced here, so callers must pass lam within half a turn of
  // lam0 to get the same easting as the library.
  E = FE + x.el.a * k0 * (lam - lam0);
  N = FN + x.el.a * k0 * x.el.psi(phi);
}

// Lambert conformal conic, two standard parallels (phi1 == phi2: one parallel, k0 = 1).
void epsg_lcc(const Epsg& x, double phiF, double lamF, double phi1, double phi2, double EF,
              double NF, double phi, double lam, double& N, double& E) {
  // With equal parallels the quotient would be 0/0, so its limit sin(phi1) is taken. The exact
  // comparison is enough because a one-parallel caller passes the very same value twice.
  const double n = phi1 == phi2 ? std::sin(phi1)
                                : (std::log(x.m(phi1)) - std::log(x.m(phi2))) /
                                      (std::log(x.t(phi1)) - std::log(x.t(phi2)));
  // Chosen so that the scale on phi1 is 1: there r = a m(phi1) / n, and the arc n r per radian of
  // longitude equals a m(phi1), the true radius of the parallel.
  const double F = x.m(phi1) / (n * std::pow(x.t(phi1), n));
  const double r = x.el.a * F * std::pow(x.t(phi), n);
  // Radius of the parallel through the false origin. At phi = phiF and lam = lamF the angle th is
  // 0 and r equals rF, which leaves exactly N = NF and E = EF.
  const double rF = x.el.a * F * std::pow(x.t(phiF), n);
  const double th = n * (lam - lamF);
  E = EF + r * std::sin(th);
  N = NF + rF - r * std::cos(th);
}

// Polar stereographic variant A, north (south: mirror the latitude and the northing).
void epsg_polar(const Epsg& x, bool south, double k0, double lam0, double FE, double FN,
                double phi, double lam, double& N, double& E) {
  // The southern case is computed as its northern mirror image, so t goes to 0 at whichever pole
  // is the centre.
  const double t = x.t(south ? -phi : phi);
  const double rho = 2.0 * x.el.a * k0 * t / x.k_polar();
  E = FE + rho * std::sin(lam - lam0);
  // Seen from the north pole the meridian lam0 runs down the map, so the northing drops by rho
  // along it. From the south pole it runs up, hence the plus sign. The easting has the same sign
  // in both cases.
  N = south ? FN + rho * std::cos(lam - lam0) : FN - rho * std::cos(lam - lam0);
}

// Lambert azimuthal equal-area, oblique case. It divides by cos(b0), so the origin phi0 must not
// be a pole.
void epsg_laea(const Epsg& x, double phi0, double lam0, double FE, double FN, double phi,
               double lam, double& N, double& E) {
  const double Rq = x.el.Rq();
  const double b0 = x.el.beta(phi0), b = x.el.beta(phi);
  // Equals Rq at the origin, where the bracket is 1 + sin² + cos² = 2. At the point opposite the
  // origin the bracket becomes 0 and the formula has no value.
  const double B = Rq * std::sqrt(2.0 / (1.0 + std::sin(b0) * std::sin(b) +
                                         std::cos(b0) * std::cos(b) * std::cos(lam - lam0)));
  // Stretches the easting and shrinks the northing by the same factor. The product of the two is
  // unchanged, so areas are kept, while the scale at the origin becomes the same in both
  // directions.
  const double D = x.el.a * x.m(phi0) / (Rq * std::cos(b0));
  E = FE + B * D * std::cos(b) * std::sin(lam - lam0);
  N = FN + (B / D) * (std::cos(b0) * std::sin(b) - std::sin(b0) * std::cos(b) * std::cos(lam - lam0));
}

// ---- labels of the EPSG examples --------------------------------------------------------

Params osgb() {
  // The kind and mode stay at the defaults of Params. N0 is the northing given to latitude B0, not
  // to the equator: a point at 49 N on the central meridian gets -100000.
  Params p;
  p.ell = kAiry1830;
  p.B0 = deg(49);
  p.N0 = -100000;
  p.L0 = deg(-2);
  p.E0 = 400000;
  p.scale = 0.9996012717;
  return p;
}
Params texas() {  // NAD27 / Texas South Central, lengths in metres
  // N0 is left at its default, and the closed-form comparison accordingly uses a false northing of
  // 0.
  Params p;
  p.cstm = 5;
  p.mode = 2;
  p.ell = kClarke1866;
  p.B0 = dms(27, 50, 0);
  p.L0 = deg(-99);
  p.B1 = dms(28, 23, 0);
  p.B2 = dms(30, 17, 0);
  // 2,000,000 US survey feet are 609601.2192 m.
  p.E0 = 2000000.0 * kUsFoot;
  return p;
}
Params jamaica() {  // Jamaica 1969 / Jamaica National Grid
  Params p;
  p.cstm = 5;
  p.mode = 1;
  p.ell = kClarke1866;
  // With one standard parallel the origin lies on it, so both fields take 18 degrees. B2 is not
  // set; mode 1 marks the one-parallel case here, mode 2 in texas() the two-parallel one.
  p.B0 = p.B1 = deg(18);
  p.L0 = deg(-77);
  p.N0 = 150000;
  p.E0 = 250000;
  return p;
}
// Mercator labels carry the standard parallel as B0 and the northing N0 given to it; the EPSG
// systems count from the equator, so N0 is that parallel's northing in closed form.
Params caspian() {  // Pulkovo 1942 / Caspian Sea Mercator (variant B)
  Params p;
  p.cstm = 4;
  p.ell = kKrassowsky;
  p.B0 = deg(42);
  p.L0 = deg(51);
  const Epsg x(p.ell);
  // This is epsg_mercator at phi = B0 with k0 = m(B0) and FN = 0. It must use the same ellipsoid
  // and parallel as the label, or the whole grid would be shifted in northing.
  p.N0 = x.el.a * x.m(p.B0) * x.el.psi(p.B0);
  return p;
}
double batavia_parallel() {  // latitude where cos/W = 0.997 (variant A's k0), by bisection
  const Epsg x(kBessel1841);
  // The bracket must enclose the root: m is 1 at the equator and about 0.88 at 0.5 rad, falling in
  // between. lo stays on the side where m is above 0.997 and ends near 4.45 degrees. The 200
  // halvings are more than a double can resolve, so no stopping test is needed.
  double lo = 0.0, hi = 0.5;
  for (int i = 0; i < 200; ++i) {
    const double mid = (lo + hi) / 2.0;
    (x.m(mid) > 0.997 ? lo : hi) = mid;
  }
  return lo;
}
Params batavia() {  // Batavia / NEIEZ (variant A)
  Params p;
  p.cstm = 4;
  p.ell = kBessel1841;
  p.B0 = batavia_parallel();
  p.L0 = deg(110);
  p.E0 = 3900000;
  const Epsg x(p.ell);
  // Variant A puts the false northing 900000 on the equator, while the label wants the northing of
  // its standard parallel. The difference is the distance from the equator to B0 at scale 0.997.
  p.N0 = 900000 + x.el.a * 0.997 * x.el.psi(p.B0);
  return p;
}
Params ups_north() {
  Params p;
  // Kind 6 with mode 2 is centred on the north pole; the southern grid below reuses these
  // parameters with mode -2.
  p.cstm = 6;
  p.mode = 2;
  p.ell = kWGS84;
  p.N0 = p.E0 = 2000000;
  p.scale = 0.994;
  return p;
}
Params antarctic() {  // WGS 84 / Australian Antarctic Polar Stereographic (variant B)
  Params p;
  p.cstm = 6;
  // The negative sign selects the south pole. Variant B takes its scale from the standard parallel
  // B1, so no scale is set here, unlike in ups_north().
  p.mode = -5;
  p.ell = kWGS84;
  p.B1 = deg(71);  // the reader keeps B1 positive; the mode says south
  p.L0 = deg(70);
  p.N0 = p.E0 = 6000000;
  return p;
}
Params laea_europe() {
  // The ellipsoid stays at the default of Params; the closed-form grid reads it back from p.ell,
  // so both sides use the same one.
  Params p;
  p.cstm = 7;
  p.mode = 7;
  p.B0 = deg(52);
  p.N0 = 3210000;
  p.L0 = deg(10);
  p.E0 = 4321000;
  return p;
}

// ---- transverse Mercator -----------------------------------------------------------------

struct TmRow {
  // Angles in degrees, lengths in metres, in the column order of the data file. Easting comes
  // before northing here, the reverse of Res.
  double lat, lon, e, n;
};

std::vector<TmRow> load_tm_fixture() {
  // A file that cannot be opened yields no lines and so an empty vector, not an error. The caller
  // has to check the number of rows.
  std::ifstream in(std::string(GEOKERN_TEST_SRC) + "/engine/data/tm_exact_geographiclib.txt");
  std::vector<TmRow> rows;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream ls(line);
    TmRow r{};
    // A line without four readable numbers is dropped silently. The minimum row count in the test
    // guards against a file that has become largely unreadable.
    if (ls >> r.lat >> r.lon >> r.e >> r.n) rows.push_back(r);
  }
  return rows;
}

TEST(PtgTm, AgreesWithExactTransverseMercatorWithin3000km) {
  const auto rows = load_tm_fixture();
  // Without this check an absent or empty fixture would let the loop below run zero times and the
  // test pass.
  ASSERT_GT(rows.size(), 200u);
  const geo_lab g = label(utm(32));
  double worst_fwd = 0.0, worst_inv = 0.0;
  for (const auto& r : rows) {
    const Res p = to_plane(g, deg(r.lat), deg(r.lon));
    EXPECT_EQ(p.st, 0) << r.lat << " " << r.lon;
    const double fwd = std::hypot(p.n - r.n, p.e - r.e);
    EXPECT_LT(fwd, 1e-3) << r.lat << " " << r.lon;
    worst_fwd = std::max(worst_fwd, fwd);
    // The inverse starts from the reference plane coordinates, not from p, so an error of the
    // forward direction cannot be cancelled by the same error on the way back.
    const Res q = to_geo(g, r.n, r.e);
    EXPECT_EQ(q.st, 0) << r.lat << " " << r.lon;
    const double inv = geo_miss_m(g, deg(r.lat), deg(r.lon), q.n, q.e);
    EXPECT_LT(inv, 1e-3) << r.lat << " " << r.lon;
    worst_inv = std::max(worst_inv, inv);
  }
  std::printf("worst miss against the exact TM: forward %.3g m, inverse %.3g m\n", worst_fwd,
              worst_inv);
}

TEST(PtgTm, OriginLatitudeAndFalseNorthing) {
  // OSGB 1936 / British National Grid, EPSG GN 7-2 point (50 30 N, 0 30 E). Reference from
  // GeographicLib 2.1.2, exact algorithm: TransverseMercatorProj -e 6377563.396 1/299.3249646
  // -k 0.9996012717 -l -2 -p 4 gives x 177274.9838, y 5596804.3071 at the point and y
  // 5427063.8148 at (49 N, 2 W): E = 400000 + x, N = y - 5427063.8148 - 100000.
  const geo_lab g = label(osgb());
  const Res p = to_plane(g, dms(50, 30, 0), dms(0, 30, 0));
  ASSERT_EQ(p.st, 0);
  // 400000 + 177274.9838 gives the easting. The northing is 5596804.3071 - 5427063.8148 - 100000 =
  // 69740.4923.
  EXPECT_NEAR(p.e, 577274.9838, 1e-3);
  EXPECT_NEAR(p.n, 69740.4923, 1e-3);
}

TEST(PtgTm, CentralMeridianNorthingIsScaledMeridianArc) {
  const geo_lab g = label(utm(32));
  const Closed el(kGRS80);
  // On the central meridian the projection reduces to the meridian arc times the scale, so the
  // northing can be checked against the closed-form arc without any other transverse Mercator
  // implementation.
  for (double lat : {0.0, 10.0, 55.0, 80.0}) {
    const Res p = to_plane(g, deg(lat), deg(9));
    ASSERT_EQ(p.st, 0);
    EXPECT_NEAR(p.e, 500000.0, 1e-9);
    EXPECT_NEAR(p.n, 0.9996 * el.arc(deg(lat)), 1e-4) << lat;
  }
}

TEST(PtgTm, RoundTripInsideUtmZoneToDoubleResolution) {
  const geo_lab g = label(utm(32));
  double worst = 0.0;
  // The steps 2.0 and 0.75 are exact in binary, so the loops reach 84 and 12 degrees without
  // rounding drift: 83 latitudes by 9 meridians, the central meridian 9 among them.
  for (double lat = -80.0; lat <= 84.0; lat += 2.0) {
    for (double lon = 6.0; lon <= 12.0; lon += 0.75) {
      const Res p = to_plane(g, deg(lat), deg(lon));
      ASSERT_EQ(p.st, 0);
      const Res q = to_geo(g, p.n, p.e);
      ASSERT_EQ(q.st, 0);
      const double miss = geo_miss_m(g, deg(lat), deg(lon), q.n, q.e);
      worst = std::max(worst, miss);
      // One unit in the last place of a latitude near 1 rad is 2.2e-16 rad, 1.4 nm on the
      // Earth: the round trip stays within a few of them.
      EXPECT_LT(miss, 2e-8) << lat << " " << lon;
    }
  }
  std::printf("worst UTM round trip: %.3g m\n", worst);
}

TEST(PtgTm, BoundaryStatuses) {
  const geo_lab g = label(utm(32));
  // 90 degrees of longitude from the central meridian on the equator: beyond every limit.
  Res p = to_plane(g, 0.0, deg(99));
  EXPECT_EQ(p.st, ST_BOUNDARY_SERIOUS);
  // The wrapper had set NaN, so the zeros show that ptg itself clears both outputs on this status.
  EXPECT_EQ(p.n, 0.0);
  EXPECT_EQ(p.e, 0.0);
  // The same point without control: status 0.
  p = to_plane(g, 0.0, deg(99), -11);
  EXPECT_EQ(p.st, 0);
  // An easting far beyond the limits in the inverse.
  const double qn = g.u_c_lab.Qn;
  p = to_geo(g, 0.0, 500000.0 + 2.7 * qn);
  EXPECT_EQ(p.st, ST_BOUNDARY_SERIOUS);
  EXPECT_EQ(p.n, 0.0);
  EXPECT_EQ(p.e, 0.0);
  // Between the second and third limit the result is computed but reported serious.
  p = to_geo(g, 0.0, 500000.0 + 2.4 * qn);
  EXPECT_EQ(p.st, ST_BOUNDARY_SERIOUS);
  // Between the first and second limit the control decides: a good round trip is 0.
  p = to_geo(g, 0.0, 500000.0 + 1.5 * qn);
  // Statuses are negative and grow more severe downwards. The two bounds admit a pass, a slight
  // miss or a tolerance miss, but nothing worse.
  EXPECT_LE(p.st, 0);
  EXPECT_GE(p.st, ST_TOLERANCE);
}

TEST(PtgTm, GaussianLatitudeDirectionsSkipTheConversion) {
  const geo_lab g = label(utm(32));
  const double lat = deg(56.3), lon = deg(10.2);
  // Direction -1 of gatg turns the geodetic latitude into the Gaussian one, the step that ptg does
  // itself for direction -1 and leaves out for -2.
  const double chi = gatg(g.u_c_lab.gauss_to_geo, -1, lat);
  const Res a = to_plane(g, lat, lon, -1);
  const Res b = to_plane(g, chi, lon, -2);
  ASSERT_EQ(b.st, 0);
  EXPECT_NEAR(a.n, b.n, 1e-9);
  EXPECT_NEAR(a.e, b.e, 1e-9);
  const Res c = to_geo(g, a.n, a.e, 2);
  ASSERT_EQ(c.st, 0);
  // Direction 2 stops at the Gaussian latitude, so the result is compared with chi, not with lat.
  EXPECT_NEAR(c.n, chi, 1e-15);
  EXPECT_NEAR(c.e, lon, 1e-15);
}

// The control computation is what catches a label whose tables no longer fit each other: a
// wrong coefficient of size d moves the round trip by about Qn d |sin 2N'| (6 m for 1e-6 at
// 56 degrees north), between tol and a million tol (-1), or beyond it for 1e-4 (-2).
TEST(PtgTm, ControlCatchesTablesThatDoNotFit) {
  const double lat = deg(56.0), lon = deg(10.5);
  const geo_lab good = label(utm(32));
  const Res plane = to_plane(good, lat, lon);
  ASSERT_EQ(plane.st, 0);
  // Indexes tab below: 0 and 1 are the tables between plane and Gaussian coordinates, 2 and 3
  // those between Gaussian and geodetic latitude.
  for (int which = 0; which < 4; ++which) {
    for (const auto& [d, st] : {std::pair{1e-6, ST_BOUNDARY_INACCURATE}, std::pair{1e-4, ST_TOLERANCE}}) {
      // A fresh copy for every case, so that one table is wrong at a time and errors do not add
      // up.
      geo_lab g = good;
      crd_lab& c = g.u_c_lab;
      double* tab[] = {c.utm_to_geo, c.geo_to_utm, c.gauss_to_geo, c.geo_to_gauss};
      // One table of a pair is changed and its partner left alone. The control goes back through
      // the partner, so the mismatch shows in both directions, whichever of the two was altered.
      tab[which][0] += d;
      EXPECT_EQ(to_plane(g, lat, lon).st, st) << which << " " << d;
      EXPECT_EQ(to_geo(g, plane.n, plane.e).st, st) << which << " " << d;
      // The Gaussian-latitude directions leave out only the latitude tables.
      const int gs = which < 2 ? st : 0;
      // Taken from the good label, since g may carry an altered latitude table and would then give
      // a different starting point.
      const double chi = gatg(good.u_c_lab.gauss_to_geo, -1, lat);
      EXPECT_EQ(to_plane(g, chi, lon, -2).st, gs) << which << " " << d;
      EXPECT_EQ(to_geo(g, plane.n, plane.e, 2).st, gs) << which << " " << d;
    }
  }
}

// Eastings counted westwards mirror the plane about E0 and still come back.
TEST(PtgTm, ReversedEastingMirrorsAboutTheFalseEasting) {
  Params p = utm(32);
  p.W_crd = 1;
  const geo_lab rev = label(p);
  const geo_lab fwd = label(utm(32));
  // Covers both sides of the central meridian, the meridian itself, where mirroring changes
  // nothing, and 12 degrees, well outside the 3-degree half width of the zone.
  for (double dl : {-4.0, -0.5, 0.0, 2.5, 12.0}) {
    const Res a = to_plane(fwd, deg(57.0), deg(9.0 + dl));
    const Res b = to_plane(rev, deg(57.0), deg(9.0 + dl));
    ASSERT_EQ(b.st, 0) << dl;
    EXPECT_NEAR(b.n, a.n, 1e-9) << dl;
    EXPECT_NEAR(b.e - 500000.0, 500000.0 - a.e, 1e-9) << dl;
    const Res q = to_geo(rev, b.n, b.e);
    ASSERT_EQ(q.st, 0) << dl;
    EXPECT_LT(geo_miss_m(rev, deg(57.0), deg(9.0 + dl), q.n, q.e), 1e-8) << dl;
  }
}

// Far round the back of the cylinder the northing of the control may come back a whole turn
// away: a miss, not a pass.
TEST(PtgTm, NorthingBeyondAHalfTurnIsAMiss) {
  const geo_lab g = label(utm(32));
  const double qn = g.u_c_lab.Qn;
  int misses = 0;
  // Northing divided by Qn is an angle, so the range straddles the half turn at 3.14159. Statuses
  // on both sides are acceptable; what is excluded is status 0 with a point that does not map
  // back.
  for (double k = 3.13; k < 3.16; k += 0.001) {
    const Res q = to_geo(g, -k * qn, 500000.0 + 0.3 * qn);
    if (q.st != 0) {
      ++misses;
      continue;
    }
    // Accepted: the geographic point must map back onto the input.
    const Res b = to_plane(g, q.n, q.e);
    EXPECT_NEAR(b.n, -k * qn, 1e-6) << k;
  }
  // Makes sure that the range really reached the rejected side. If every northing were accepted,
  // the loop alone could still pass.
  EXPECT_GT(misses, 0);
}

TEST(PtgTm, SouthernZoneFalseNorthing) {
  Params p = utm(33);
  p.N0 = 10000000.0;
  const geo_lab g = label(p);
  const geo_lab north = label(utm(33));
  const Res s = to_plane(g, deg(-33.9), deg(18.4));
  // The same point in a label without the false northing. Comparing the two isolates N0 from the
  // projection: the northings differ by it and the eastings agree.
  const Res n = to_plane(north, deg(-33.9), deg(18.4));
  ASSERT_EQ(s.st, 0);
  EXPECT_NEAR(s.n - n.n, 10000000.0, 1e-6);
  EXPECT_NEAR(s.e, n.e, 1e-9);
}

// ---- EPSG worked examples ----------------------------------------------------------------

struct Example {
  const char* name;
  Params p;
  double lat, lon;  // radians
  double E, N;      // published, metres
  // The values are published to 0.01 of their unit, so half the rounding is 0.005. In metres that
  // gives 0.006; in US feet 0.005 ft is 0.0015 m, about 0.0025 m in all.
  double tol;       // half the published rounding plus 1 mm
};

TEST(PtgEpsg, GuidanceNote7_2WorkedExamples) {
  // Each row is name, label, latitude, longitude, easting, northing, tolerance. Easting stands
  // before northing, as the examples are published.
  const Example cases[] = {
      {"LCC 2SP Texas South Central", texas(), deg(28.5), deg(-96), 2963503.91 * kUsFoot,
       254759.80 * kUsFoot, 0.005 * kUsFoot + 0.001},
      {"LCC 1SP Jamaica", jamaica(), dms(17, 55, 55.80), dms(-76, 56, 37.26), 255966.58,
       142493.51, 0.006},
      {"Mercator A Batavia", batavia(), deg(-3), deg(120), 5009726.58, 569150.82, 0.006},
      {"Mercator B Caspian", caspian(), deg(53), deg(53), 165704.29, 5171848.07, 0.006},
      {"Polar stereographic A UPS N", ups_north(), deg(73), deg(44), 3320416.75, 632668.43,
       0.006},
      {"Polar stereographic B Antarctic", antarctic(), deg(-75), deg(120), 7255380.79,
       7053389.56, 0.006},
      {"LAEA Europe", laea_europe(), deg(50), deg(5), 3962799.45, 2999718.85, 0.006},
  };
  for (const auto& c : cases) {
    const geo_lab g = label(c.p);
    const Res p = to_plane(g, c.lat, c.lon);
    EXPECT_EQ(p.st, 0) << c.name;
    EXPECT_NEAR(p.e, c.E, c.tol) << c.name;
    EXPECT_NEAR(p.n, c.N, c.tol) << c.name;
    // Starts from the published plane coordinates, northing first as to_geo wants it. Their
    // rounding carries over to the geographic point, which is why the same tolerance applies.
    const Res q = to_geo(g, c.N, c.E);
    EXPECT_EQ(q.st, 0) << c.name;
    EXPECT_LT(geo_miss_m(g, c.lat, c.lon, q.n, q.e), c.tol) << c.name;
  }
}

// The same systems over a grid of points against the EPSG closed forms, to 1 mm both ways.
template <typename Closed>
void check_grid(const char* name, const geo_lab& g, double lat0, double lat1, double lon0,
                double lon1, Closed closed) {
  // Closed is here the template parameter, a callable that writes N and E for a latitude and
  // longitude; it hides the ellipsoid type of the same name. The value printed at the end covers
  // the forward direction.
  double worst = 0.0;
  for (int i = 0; i <= 8; ++i) {
    for (int j = 0; j <= 8; ++j) {
      // Dividing by 8 puts points on both edges, 81 in all. Where the longitudes run from -180 to
      // 180 degrees the first and last column are one meridian, and geo_miss_m accepts either sign
      // for it.
      const double lat = lat0 + (lat1 - lat0) * i / 8.0, lon = lon0 + (lon1 - lon0) * j / 8.0;
      double N, E;
      closed(lat, lon, N, E);
      const Res p = to_plane(g, lat, lon);
      EXPECT_EQ(p.st, 0) << name << " " << lat << " " << lon;
      const double miss = std::hypot(p.n - N, p.e - E);
      EXPECT_LT(miss, 1e-3) << name << " " << lat << " " << lon;
      const Res q = to_geo(g, N, E);
      EXPECT_EQ(q.st, 0) << name;
      EXPECT_LT(geo_miss_m(g, lat, lon, q.n, q.e), 1e-3) << name << " " << lat << " " << lon;
      worst = std::max(worst, miss);
    }
  }
  std::printf("%-24s worst miss against closed form %.3g m\n", name, worst);
}

TEST(PtgEpsg, ClosedFormsOverTheirAreas) {
  {
    const Params p = texas();
    const Epsg x(p.ell);
    check_grid("LCC 2SP", label(p), deg(20), deg(50), deg(-120), deg(-75),
               [&](double la, double lo, double& N, double& E) {
                 epsg_lcc(x, p.B0, p.L0, p.B1, p.B2, p.E0, 0.0, la, lo, N, E);
               });
  }
  {
    const Params p = jamaica();
    const Epsg x(p.ell);
    check_grid("LCC 1SP", label(p), deg(0), deg(40), deg(-100), deg(-55),
               [&](double la, double lo, double& N, double& E) {
                 // B1 is passed twice to take the one-parallel branch of epsg_lcc, because
                 // jamaica() leaves B2 unset.
                 epsg_lcc(x, p.B0, p.L0, p.B1, p.B1, p.E0, p.N0, la, lo, N, E);
               });
  }
  {
    const Params p = caspian();
    const Epsg x(p.ell);
    // Measured from the central meridian at 51 degrees the longitudes run from -151 to 119, within
    // half a turn, as epsg_mercator needs because it does not reduce the difference.
    check_grid("Mercator", label(p), deg(-80), deg(80), deg(-100), deg(170),
               [&](double la, double lo, double& N, double& E) {
                 // The false northing is 0 because N0 of the label already places the zero on the
                 // equator. The scale is m at 42 degrees, the standard parallel.
                 epsg_mercator(x, x.m(deg(42)), p.L0, 0.0, 0.0, la, lo, N, E);
               });
  }
  {
    const Params p = ups_north();
    const Epsg x(p.ell);
    // Stops at 89.9 degrees because the longitude is undefined at the pole itself and could not be
    // compared after the round trip.
    check_grid("Polar stereographic N", label(p), deg(60), deg(89.9), deg(-180), deg(180),
               [&](double la, double lo, double& N, double& E) {
                 epsg_polar(x, false, 0.994, 0.0, 2e6, 2e6, la, lo, N, E);
               });
  }
  {
    Params p = ups_north();
    // Only the sign of the mode changes. Scale and false coordinates are the same for both poles,
    // as the arguments of epsg_polar below show.
    p.mode = -2;
    const Epsg x(p.ell);
    check_grid("Polar stereographic S", label(p), deg(-89.9), deg(-60), deg(-180), deg(180),
               [&](double la, double lo, double& N, double& E) {
                 epsg_polar(x, true, 0.994, 0.0, 2e6, 2e6, la, lo, N, E);
               });
  }
  {
    const Params p = laea_europe();
    const Epsg x(p.ell);
    check_grid("LAEA", label(p), deg(25), deg(80), deg(-30), deg(50),
               [&](double la, double lo, double& N, double& E) {
                 epsg_laea(x, p.B0, p.L0, p.E0, p.N0, la, lo, N, E);
               });
  }
}

// ---- conformal family ----------------------------------------------------------------------

// Scale along the meridian and the parallel and the angle between their images.
struct Local {
  // h is the scale along the meridian, k along the parallel. A conformal projection has h equal to
  // k and cos_angle 0.
  double h, k, cos_angle;
};
Local local_scale(const geo_lab& g, double lat, double lon) {
  // In radians, about 6.4 m on the ground: short enough for the curvature of the map to cancel in
  // the central difference, long enough for rounding in the coordinates not to matter at the 1e-7
  // tolerance of the callers.
  const double d = 1e-6;
  const Res n1 = to_plane(g, lat + d, lon), n0 = to_plane(g, lat - d, lon);
  const Res e1 = to_plane(g, lat, lon + d), e0 = to_plane(g, lat, lon - d);
  // mn and me are the change of northing and easting per radian of latitude, pn and pe per radian
  // of longitude. None of the four statuses is checked, so the caller must choose a point well
  // within the domain.
  const double mn = (n1.n - n0.n) / (2 * d), me = (n1.e - n0.e) / (2 * d);
  const double pn = (e1.n - e0.n) / (2 * d), pe = (e1.e - e0.e) / (2 * d);
  // The label stores the flattening, while Ellipsoid takes its inverse.
  const Closed el(Ellipsoid{g.u_c_lab.a, 1.0 / g.u_c_lab.f});
  Local l;
  // Plane metres per radian divided by ground metres per radian. Along the meridian the ground
  // length is the meridian radius, along the parallel the radius Nrad times cos(lat), so lat must
  // not be a pole.
  l.h = std::hypot(mn, me) / el.Mrad(lat);
  l.k = std::hypot(pn, pe) / (el.Nrad(lat) * std::cos(lat));
  l.cos_angle = (mn * pn + me * pe) / (std::hypot(mn, me) * std::hypot(pn, pe));
  return l;
}

TEST(PtgConformal, ObliqueStereographic) {
  for (int mode : {3, 4}) {
    Params p;  // RD-like origin
    p.cstm = 6;
    p.mode = mode;
    p.ell = kBessel1841;
    p.B0 = dms(52, 9, 22.178);
    p.L0 = dms(5, 23, 15.5);
    p.scale = 0.9999079;
    // The expected northing at the origin follows the label in both modes: 463000 for mode 3, 0
    // for mode 4.
    p.N0 = mode == 3 ? 463000 : 0.0;
    p.E0 = 155000;
    const geo_lab g = label(p);
    const Res o = to_plane(g, p.B0, p.L0);
    ASSERT_EQ(o.st, 0);
    EXPECT_NEAR(o.n, p.N0, 1e-6) << mode;
    EXPECT_NEAR(o.e, p.E0, 1e-6) << mode;
    // North is up, east is right.
    EXPECT_GT(to_plane(g, p.B0 + deg(1), p.L0).n, p.N0 + 100000);
    // A degree of longitude at 52 degrees north is about 68 km, a degree of latitude 111 km, so
    // both bounds hold with room to spare. The conformality checks below cannot see a mirrored
    // axis, since h, k and the right angle stay the same; these two can.
    EXPECT_GT(to_plane(g, p.B0, p.L0 + deg(1)).e, p.E0 + 60000);
    for (double dlat : {-20.0, -3.0, 0.0, 1.0, 15.0}) {
      for (double dlon : {-30.0, -2.0, 0.5, 25.0}) {
        const double lat = p.B0 + deg(dlat), lon = p.L0 + deg(dlon);
        const Res a = to_plane(g, lat, lon);
        ASSERT_EQ(a.st, 0) << mode << " " << dlat << " " << dlon;
        const Res b = to_geo(g, a.n, a.e);
        ASSERT_EQ(b.st, 0);
        EXPECT_LT(geo_miss_m(g, lat, lon, b.n, b.e), 5e-8);
        const Local s = local_scale(g, lat, lon);
        EXPECT_NEAR(s.h / s.k, 1.0, 1e-7) << mode << " " << dlat << " " << dlon;
        EXPECT_NEAR(s.cos_angle, 0.0, 1e-7);
      }
    }
  }
}

TEST(PtgConformal, ProjectionsAreConformal) {
  const Params labels[] = {texas(), jamaica(), caspian(), ups_north(), antarctic(), osgb()};
  for (const auto& p : labels) {
    const geo_lab g = label(p);
    // Polar labels are tested in their own hemisphere, chosen by the sign of the mode; the others
    // at 30 degrees north.
    const double lat = p.cstm == 6 ? (p.mode < 0 ? deg(-70) : deg(70)) : deg(30);
    const Local s = local_scale(g, lat, p.L0 + deg(3));
    EXPECT_NEAR(s.h / s.k, 1.0, 1e-7) << p.cstm << " " << p.mode;
    EXPECT_NEAR(s.cos_angle, 0.0, 1e-7) << p.cstm << " " << p.mode;
  }
}

TEST(PtgConformal, WestwardEastingReversesTheEastingSense) {
  Params p = jamaica();  // as the Faroese and Greenland systems: W_crd 1, W_lng 0
  p.W_crd = 1;
  const geo_lab g = label(p);
  const geo_lab plain = label(jamaica());
  const Res w = to_plane(g, deg(18.5), deg(-78));
  const Res e = to_plane(plain, deg(18.5), deg(-78));
  ASSERT_EQ(w.st, 0);
  // The point lies a degree west of the central meridian, so the plain easting is below E0 and the
  // westward one equally far above it.
  EXPECT_NEAR(w.e - p.E0, -(e.e - p.E0), 1e-6);
  EXPECT_NEAR(w.n, e.n, 1e-6);
  const Res back = to_geo(g, w.n, w.e);
  ASSERT_EQ(back.st, 0);
  EXPECT_LT(geo_miss_m(g, deg(18.5), deg(-78), back.n, back.e), 1e-8);
}

TEST(PtgConformal, MercatorEastingOneTurnAndAQuarterAway) {
  const Params p = caspian();
  const geo_lab g = label(p);
  const double qn = g.u_c_lab.Qn;
  // 2.5 pi is 2 pi + pi/2. The full turn must drop out and leave a quarter turn east of L0, here
  // 51 + 90 = 141 degrees. The northing N0 belongs to B0 by construction of the label.
  const Res q = to_geo(g, p.N0, p.E0 + 2.5 * kPi * qn);
  ASSERT_EQ(q.st, 0);
  EXPECT_NEAR(q.e, p.L0 + kPi / 2.0, 1e-12);
  EXPECT_NEAR(q.n, p.B0, 1e-12);
}

TEST(PtgConformal, FarOutsideTheConeIsSerious) {
  const geo_lab g = label(texas());
  const double qn = g.u_c_lab.Qn;
  const Res q = to_geo(g, 6e7 * qn, 0.0);
  EXPECT_EQ(q.st, ST_BOUNDARY_SERIOUS);
  EXPECT_EQ(q.n, 0.0);
  EXPECT_EQ(q.e, 0.0);
}

// ---- equal-area family -----------------------------------------------------------------

double area_ratio(const geo_lab& g, double lat, double lon) {
  // Same step and central differences as in local_scale, here combined into the Jacobian
  // determinant. Both factors of a product are differences over 2d, hence the division by 4 d².
  const double d = 1e-6;
  const Res n1 = to_plane(g, lat + d, lon), n0 = to_plane(g, lat - d, lon);
  const Res e1 = to_plane(g, lat, lon + d), e0 = to_plane(g, lat, lon - d);
  const double jac = ((n1.n - n0.n) * (e1.e - e0.e) - (n1.e - n0.e) * (e1.n - e0.n)) / (4 * d * d);
  const Closed el(Ellipsoid{g.u_c_lab.a, 1.0 / g.u_c_lab.f});
  // Ratio of plane area to ground area for the same small patch, 1 for an equal-area map. The
  // absolute value removes the sign, which tells only the orientation of the axes.
  return std::fabs(jac) / (el.Mrad(lat) * el.Nrad(lat) * std::cos(lat));
}

TEST(PtgEqualArea, EveryModeKeepsAreaAndRoundTrips) {
  for (int mode = 1; mode <= 7; ++mode) {
    Params p;
    p.cstm = 7;
    p.mode = mode;
    p.L0 = deg(10);
    // Mode 1 is tested without false coordinates and keeps the defaults.
    if (mode != 1) {
      p.N0 = 1000000;
      p.E0 = 2000000;
    }
    // Overrides the offsets set just above: the plane coordinates of this mode are angles, and
    // false origins in metres would swamp them. For the same reason the area check below leaves
    // mode 6 out.
    if (mode == 6) p.N0 = p.E0 = 0.0;  // angles
    if (mode == 7) p.B0 = deg(52);
    const geo_lab g = label(p);
    // Mode 5 is tested on southern latitudes, the other modes on northern ones.
    const double sign = mode == 5 ? -1.0 : 1.0;
    for (double lat : {5.0, 30.0, 52.0, 70.0, 85.0}) {
      for (double dlon : {-40.0, -1.0, 0.0, 2.0, 35.0}) {
        const double la = sign * deg(lat), lo = p.L0 + deg(dlon);
        const Res a = to_plane(g, la, lo);
        ASSERT_EQ(a.st, 0) << mode << " " << lat << " " << dlon;
        const Res b = to_geo(g, a.n, a.e);
        ASSERT_EQ(b.st, 0) << mode << " " << lat << " " << dlon;
        EXPECT_LT(geo_miss_m(g, la, lo, b.n, b.e), 1e-8) << mode << " " << lat << " " << dlon;
        if (mode != 6) {
          EXPECT_NEAR(area_ratio(g, la, lo), 1.0, 1e-7) << mode << " " << lat;
        }
      }
    }
  }
}

TEST(PtgEqualArea, DomainLimits) {
  Params p;
  p.cstm = 7;
  p.mode = 2;
  // Taken from the mode 2 label and used as the unit of length for the inputs of all the modes
  // below.
  const double R = label(p).u_c_lab.Qn;
  // Inputs a little past the edge of the map: 1.6 exceeds pi/2, 1.1 exceeds 1, and 2.1 exceeds 2.
  // An azimuthal equal-area map of the whole sphere ends at radius 2R, so 2.2 R in mode 7 belongs
  // to no point. Modes 1 and 6 have no row.
  const struct {
    int mode;
    double n, e;
  } beyond[] = {{2, 1.6 * R, 0.0}, {3, 1.1 * R, 0.0}, {4, 2.1 * R, 0.0}, {5, 0.0, 2.1 * R},
                {7, 0.0, 2.2 * R}};
  for (const auto& b : beyond) {
    p.mode = b.mode;
    const geo_lab g = label(p);
    const Res q = to_geo(g, b.n, b.e);
    EXPECT_EQ(q.st, ST_BOUNDARY_SERIOUS) << b.mode;
    EXPECT_EQ(q.n, 0.0);
    EXPECT_EQ(q.e, 0.0);
  }
}

// ---- bad input and validation -------------------------------------------------------------

TEST(PtgBadInput, NonNumbersAreNeverAcceptedAsResults) {
  const Params labels[] = {utm(32),  texas(),    jamaica(),     caspian(),
                           ups_north(), antarctic(), laea_europe()};
  const double values[] = {kNaN, kInf, -kInf};
  for (const auto& p : labels) {
    const geo_lab g = label(p);
    for (double v : values) {
      for (int which = 0; which < 2; ++which) {
        // One coordinate is bad at a time and the other stays plausible, so a check that looks at
        // just one of the two would be noticed.
        const double a = which == 0 ? v : deg(50), b = which == 0 ? deg(10) : v;
        const Res f = to_plane(g, a, b);
        EXPECT_LT(f.st, 0) << p.cstm << " " << v << " " << which;
        // Adds the accepted coordinates to the output; the expectation above has already failed in
        // that case.
        if (f.st == 0) ADD_FAILURE() << "accepted " << f.n << " " << f.e;
        const Res q = to_geo(g, which == 0 ? v : 1e6, which == 0 ? 5e5 : v);
        EXPECT_LT(q.st, 0) << p.cstm << " " << v << " " << which;
      }
    }
  }
}

TEST(PtgBadInput, LatitudeBeyondThePoleMissesTheControl) {
  const Params labels[] = {utm(32), texas(), caspian(), ups_north(), laea_europe()};
  for (const auto& p : labels) {
    const geo_lab g = label(p);
    const Res f = to_plane(g, deg(100), deg(10));
    // An upper bound, not an equality: a refusal with a more severe status than the tolerance miss
    // also passes.
    EXPECT_LE(f.st, ST_TOLERANCE) << p.cstm;
  }
}

TEST(PtgBadInput, AbsurdGeographicInputIsIllegal) {
  const geo_lab g = label(utm(32));
  // The inputs are radians: even the smallest, 1e6, is about 159,000 turns. Reducing such an angle
  // would leave a longitude with little meaning, so a refusal is expected instead.
  for (double e : {1e300, -1e20, 1e6}) EXPECT_EQ(to_plane(g, deg(55), e).st, ST_ILLEGAL) << e;
  EXPECT_EQ(to_plane(g, deg(90.01), deg(9)).st, ST_ILLEGAL);
  // A few turns still reduce to the same point.
  const Res a = to_plane(g, deg(55), deg(9 + 3 * 360)), b = to_plane(g, deg(55), deg(9));
  EXPECT_EQ(a.st, 0);
  EXPECT_NEAR(a.e, b.e, 1e-6);
  // gtc likewise.
  double x, y, z;
  EXPECT_EQ(gtc(&g, 1, deg(55), 1e300, 0.0, &x, &y, &z, "", nullptr), ST_ILLEGAL);
  EXPECT_LE(gtc(&g, 1, deg(-95), deg(9), 0.0, &x, &y, &z, "", nullptr), ST_TOLERANCE);
}

TEST(PtgBadInput, MercatorAtThePoleIsNoResult) {
  const geo_lab g = label(caspian());
  // The Mercator northing grows without bound towards the pole. Which failure is reported is left
  // open; the test asks for a negative status.
  const Res f = to_plane(g, kPi / 2.0, deg(10));
  EXPECT_LT(f.st, 0);
}

TEST(PtgValidation, LabelChecksInOrder) {
  geo_lab g = label(utm(32));
  // Recognisable values that no call should overwrite; they are checked once at the end, after all
  // the refused calls.
  double n = 7.0, e = 8.0;
  g.u_c_lab.init = 0;
  EXPECT_EQ(ptg(&g, -1, 0.9, 0.1, &n, &e, "", nullptr), ST_PROGRAM_FAULT);
  g.u_c_lab.lab_type = HGT_LAB;  // the label kind is checked first
  EXPECT_EQ(ptg(&g, -1, 0.9, 0.1, &n, &e, "", nullptr), ST_ILLEGAL);
  EXPECT_EQ(ptg(nullptr, -1, 0.9, 0.1, &n, &e, "", nullptr), ST_ILLEGAL);
  // A new label before each further case, so that the damage done for the previous one does not
  // decide the status.
  g = label(utm(32));
  g.u_c_lab.cstm = 0;
  EXPECT_EQ(ptg(&g, -1, 0.9, 0.1, &n, &e, "", nullptr), ST_ILLEGAL);
  g = label(utm(32));
  EXPECT_EQ(ptg(&g, 0, 0.9, 0.1, &n, &e, "", nullptr), ST_ILLEGAL);
  EXPECT_EQ(n, 7.0);  // untouched after every validation failure
  EXPECT_EQ(e, 8.0);
}

TEST(PtgValidation, KindsWithoutProjectionLeaveTheOutputs) {
  // For these kinds status 0 does not mean that coordinates were computed: the outputs keep what
  // the caller had in them.
  for (int cstm : {1, 2, 8, 10, 12}) {
    Params p;
    p.cstm = cstm;
    const geo_lab g = label(p);
    double n = 7.0, e = 8.0;
    EXPECT_EQ(ptg(&g, -1, 0.9, 0.1, &n, &e, "", nullptr), 0) << cstm;
    EXPECT_EQ(n, 7.0);
    EXPECT_EQ(e, 8.0);
  }
}

// Returns what ptg writes to its report stream for one call, or an empty string if it writes
// nothing. The coordinates and the status are discarded.
std::string report_of(const geo_lab& g, int dir, double n, double e) {
  std::FILE* f = std::tmpfile();
  double on, oe;
  ptg(&g, dir, n, e, &on, &oe, "pkt 17", f);
  // Needed between writing and reading the same stream; without it the read would begin at the end
  // of the report. A line longer than the buffer arrives in pieces, which the appending joins
  // again.
  std::rewind(f);
  std::string s;
  char buf[256];
  while (std::fgets(buf, sizeof buf, f)) s += buf;
  std::fclose(f);
  return s;
}

TEST(PtgValidation, FailuresAreReportedWithTheKindName) {
  const geo_lab g = label(utm(32));
  // The point a quarter turn from the central meridian, which BoundaryStatuses shows to be refused
  // as serious.
  const std::string r = report_of(g, -1, 0.0, deg(99));
  EXPECT_NE(r.find("pkt 17"), std::string::npos) << r;
  EXPECT_NE(r.find("BOUNDARY EXCEEDED (serious)"), std::string::npos) << r;
  EXPECT_NE(r.find("ptg(utm)"), std::string::npos) << r;
  geo_lab bad = g;
  bad.u_c_lab.init = 0;
  EXPECT_NE(report_of(bad, 1, 0.0, 0.0).find("ptg -TC_init"), std::string::npos);
  EXPECT_EQ(report_of(g, -1, deg(55), deg(9)), "");  // success writes nothing
  EXPECT_NE(report_of(label(caspian()), -1, deg(100), 0.0).find("ptg(mrc)"), std::string::npos);
}

// ---- engine utilities ----------------------------------------------------------------------

TEST(EngineUtil, AngleReduction) {
  EXPECT_EQ(v_red(7.0), 7.0 - 2.0 * kPi);
  // Both ends of the range are kept as they are: pi and -pi are not folded onto each other, so
  // code comparing reduced angles must expect either.
  EXPECT_EQ(v_red(kPi), kPi);
  EXPECT_EQ(v_red(-kPi), -kPi);
  EXPECT_EQ(v_red(0.25), 0.25);
  // -7.5 pi + 8 pi = 0.5 pi, so several turns are taken off, not just one.
  EXPECT_NEAR(v_red(-7.5 * kPi), 0.5 * kPi, 1e-14);
  EXPECT_EQ(v_std(-0.5), 2.0 * kPi - 0.5);
  EXPECT_EQ(v_std(0.5), 0.5);
  EXPECT_TRUE(std::isnan(v_red(kNaN)));
}

TEST(EngineUtil, ClenshawSeries) {
  // The trigonometric kinds start at the first multiple: a single coefficient of 1 gives cos(x) or
  // sin(x) itself.
  const double one[] = {1.0};
  double re = 9, im = 9;
  EXPECT_NEAR(clenshaw('c', one, 1, 0.7, 0.0, &re, &im), std::cos(0.7), 1e-15);
  EXPECT_EQ(im, 9);  // real kinds write only the real output
  // Capital letters take a complex argument x + iy, given as two numbers: sin(x + iy) = sin x cosh
  // y + i cos x sinh y.
  clenshaw('S', one, 1, 0.7, 0.3, &re, &im);
  EXPECT_NEAR(re, std::sin(0.7) * std::cosh(0.3), 1e-15);
  EXPECT_NEAR(im, std::cos(0.7) * std::sinh(0.3), 1e-15);
  // The g kinds are Chebyshev sums that start at degree 0, so order 1 needs two coefficients: 0.5
  // + 2.0 * 0.3 = 1.1, and with 0.4 as imaginary part 2.0 * 0.4 = 0.8.
  const double cheb[] = {0.5, 2.0};
  EXPECT_NEAR(clenshaw('g', cheb, 1, 0.3, 0.0, &re, nullptr), 0.5 + 2.0 * 0.3, 1e-15);
  clenshaw('G', cheb, 1, 0.3, 0.4, &re, &im);
  EXPECT_NEAR(re, 0.5 + 2.0 * 0.3, 1e-15);
  EXPECT_NEAR(im, 2.0 * 0.4, 1e-15);
  // Longer series against direct sums.
  const double c[] = {0.3, -0.2, 0.1, 0.05};
  double s = 0, cs = 0, t = 0;
  const double x = 0.9;
  for (int k = 1; k <= 4; ++k) {
    s += c[k - 1] * std::sin(k * x);
    cs += c[k - 1] * std::cos(k * x);
  }
  // Uses T_k(x) = cos(k acos x), which needs x within -1 to 1. The sum runs from 0 to 3, so the
  // call below passes order 3 for the same four coefficients.
  for (int k = 0; k <= 3; ++k) t += c[k] * std::cos(k * std::acos(x));
  EXPECT_NEAR(clenshaw('s', c, 4, x, 0, &re, nullptr), s, 1e-15);
  EXPECT_NEAR(clenshaw('c', c, 4, x, 0, &re, nullptr), cs, 1e-15);
  EXPECT_NEAR(clenshaw('g', c, 3, x, 0, &re, nullptr), t, 1e-15);
  // An unknown kind returns 0 and clears both outputs, unlike the real kinds, which leave the
  // imaginary one alone.
  EXPECT_EQ(clenshaw('x', c, 4, x, 0, &re, &im), 0.0);
  EXPECT_EQ(re, 0.0);
  EXPECT_EQ(im, 0.0);
}

TEST(EngineUtil, SphericalTriangle) {
  double B, C;
  // The octant triangle: all sides and angles a right angle.
  EXPECT_NEAR(sftr(kPi / 2, kPi / 2, kPi / 2, &B, &C), kPi / 2, 1e-15);
  EXPECT_NEAR(B, kPi / 2, 1e-15);
  EXPECT_NEAR(C, kPi / 2, 1e-15);
  // A general triangle against the law of cosines and the law of sines.
  const double A = 0.8, b = 0.6, c = 1.1;
  const double a = sftr(A, b, c, &B, &C);
  EXPECT_NEAR(std::cos(a), std::cos(b) * std::cos(c) + std::sin(b) * std::sin(c) * std::cos(A), 1e-15);
  EXPECT_NEAR(std::sin(B) / std::sin(b), std::sin(A) / std::sin(a), 1e-14);
  EXPECT_NEAR(std::sin(C) / std::sin(c), std::sin(A) / std::sin(a), 1e-14);
  // Here b = 0.6 is shorter than c = 1.1. The law of sines cannot tell an angle from its
  // supplement, so this order is checked separately.
  EXPECT_LT(B, C);  // the larger angle faces the larger side
}

TEST(EngineUtil, RadiiAndMeridianArc) {
  const Closed el(kGRS80);
  // Despite its name f holds the inverse flattening, about 298.
  const double a = kGRS80.a, f = kGRS80.inv_f;  // 1/f form accepted
  for (double d : {0.0, 30.0, 55.0, 89.0}) {
    const double phi = deg(d);
    EXPECT_NEAR(erad(a, f, phi, 'N'), el.Nrad(phi), 1e-7) << d;
    EXPECT_NEAR(erad(a, f, phi, 'M'), el.Mrad(phi), 1e-7) << d;
    EXPECT_NEAR(erad(a, f, phi, 'R'), std::sqrt(el.Mrad(phi) * el.Nrad(phi)), 1e-7) << d;
    EXPECT_NEAR(erad(a, f, phi, 'r'), el.Nrad(phi) * std::cos(phi), 1e-7) << d;
    // Type G is the Gaussian curvature 1 / (M N), so the product with both radii must be 1.
    EXPECT_NEAR(erad(a, f, phi, 'G') * el.Mrad(phi) * el.Nrad(phi), 1.0, 1e-14) << d;
    const double arc = el.arc(phi);
    EXPECT_NEAR(erad(a, f, phi, 'Q'), arc, 1e-6) << d;
    // Types L and K take the meridian arc in metres as third argument, not a latitude. L undoes Q,
    // and K gives 1 / (2 M N) at the latitude belonging to that arc.
    EXPECT_NEAR(erad(a, f, arc, 'L'), phi, 1e-13) << d;  // 0.6 mm
    EXPECT_NEAR(erad(a, f, arc, 'K') * 2.0 * el.Mrad(phi) * el.Nrad(phi), 1.0, 1e-12) << d;
  }
  EXPECT_NEAR(erad(a, f, kPi / 2, 'Q'), 10001965.7293, 1e-4);  // GRS80 quarter meridian
  // The capture has to start before the call, since an unknown type reports itself on stderr and
  // returns 0. Fetching the text also ends the capture.
  testing::internal::CaptureStderr();
  EXPECT_EQ(erad(a, f, 0.5, 'x'), 0.0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "\n*** undef. call of erad with type x");
}

}  // namespace
