// Geodesic problems against reference solutions of an independent solver (fixture
// data/geodesic_reference.txt, which names the tool), plus closed forms and bad input.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "geokern.h"

namespace {

// Checks the ellipsoidal geodesic routines (inverse, direct, short-line forms, densification) and
// the grid distance and area corrections. Fixture lines are parsed into records, converted from
// degrees to radians at each call, and the answers compared per class with bounds in millimetres
// and arc-seconds. Other tests need no reference: they feed an inverse result back into the direct
// problem, compare with closed forms on the equator and meridian, or pin the status codes and
// messages for awkward input. Densification writes binary points to a temporary stream, which is
// read back and measured with the inverse solver.
constexpr double kA = 6378137.0;
constexpr double kInvF = 298.257223563;
constexpr double kF = 1 / kInvF;
constexpr double kDeg = std::numbers::pi / 180;
constexpr double kArcsec = kDeg / 3600;

// One fixture line, angles in degrees and lengths in metres. For kind 'I' in holds B1 L1 B2 L2 and
// out holds A1 A2 S; otherwise in holds B1 L1 A1 S and out holds B2 L2 A2.
struct Ref {
  char kind;
  std::string cls;
  double in[4];
  double out[3];
};

std::vector<Ref> load_reference() {
  std::ifstream in(std::string(GEOKERN_TEST_SRC) + "/engine/data/geodesic_reference.txt");
  std::vector<Ref> refs;
  std::string line;
  while (std::getline(in, line)) {
    // Blank lines and lines starting with '#' carry no record.
    if (line.empty() || line[0] == '#') continue;
    std::istringstream ss(line);
    Ref r;
    ss >> r.kind >> r.cls >> r.in[0] >> r.in[1] >> r.in[2] >> r.in[3] >> r.out[0] >> r.out[1] >>
        r.out[2];
    if (!ss) ADD_FAILURE() << "bad fixture line: " << line;
    refs.push_back(r);
  }
  return refs;
}

// Angle difference in -pi..pi.
double adiff(double x, double y) { return std::remainder(x - y, 2 * std::numbers::pi); }

// Worst errors of one class.
struct Worst {
  // Maxima over the class; they feed the printed table, while the pass or fail decision is taken
  // line by line against kBounds.
  double dist_mm = 0, az_as = 0, pos_mm = 0, pos_as = 0;
  int n = 0, nonconv = 0;
};

// Honest bounds per class (measured worst error, rounded up): distance and position in mm,
// azimuth and latitude/longitude in arc-seconds.
struct Bound {
  double mm, as;
};
// Keyed by the class word in the fixture. Short lines get the widest azimuth bound because a small
// position error is a large angle there: 0.001 mm across 2 km is already about 1e-4 arc-seconds.
const std::map<std::string, Bound> kBounds = {
    {"short", {0.01, 1e-4}},    {"medium", {0.05, 2e-6}}, {"long", {0.005, 2e-7}},
    {"antipodal", {0.02, 1e-5}}, {"equator", {0.001, 1e-8}}, {"meridian", {0.05, 2e-6}},
    {"pole", {0.01, 5e-7}},
};

}  // namespace

TEST(Geodesic, AgainstReferenceSolutions) {
  const auto refs = load_reference();
  // An unreadable fixture gives an empty list, and the loop below would then pass without
  // comparing anything.
  ASSERT_GT(refs.size(), 50u);
  std::map<std::string, Worst> worst;
  for (const auto& r : refs) {
    Worst& w = worst[r.cls];
    ++w.n;
    if (r.kind == 'I') {
      double a1 = 0, a2 = 0, s = 0;
      // The solver takes both latitudes before both longitudes, whereas the fixture stores
      // latitude and longitude point by point, hence the index order 0, 2, 1, 3.
      const int st = bshlm2(kA, kF, r.in[0] * kDeg, r.in[2] * kDeg, r.in[1] * kDeg,
                            r.in[3] * kDeg, &a1, &a2, &s, 0);
      if (st == 2) {
        // Bessel's iteration may fail only near the antipode; it then says so and writes 0.
        EXPECT_EQ(r.cls, "antipodal") << r.in[0] << " " << r.in[1] << " " << r.in[2] << " " << r.in[3];
        EXPECT_EQ(s, 0.0);
        EXPECT_EQ(a1, 0.0);
        ++w.nonconv;
        // Leaves before the comparison: the zeros written on status 2 are not a solution and would
        // break the bounds.
        continue;
      }
      // Metres to millimetres, the unit of Bound::mm.
      const double ds = std::fabs(s - r.out[2]) * 1000;
      // Azimuths at a pole are conventions of the longitude; compare elsewhere.
      double da = 0;
      if (std::fabs(r.in[0]) != 90) da = std::fabs(adiff(a1, r.out[0] * kDeg)) / kArcsec;
      if (std::fabs(r.in[2]) != 90) da = std::max(da, std::fabs(adiff(a2, r.out[1] * kDeg)) / kArcsec);
      w.dist_mm = std::max(w.dist_mm, ds);
      w.az_as = std::max(w.az_as, da);
      // at() throws for a class without an entry, so a new class in the fixture needs its own
      // bound first.
      const Bound b = kBounds.at(r.cls);
      EXPECT_LE(ds, b.mm) << r.cls << " I " << r.in[0] << " " << r.in[1] << " " << r.in[2] << " " << r.in[3];
      EXPECT_LE(da, b.as) << r.cls << " I " << r.in[0] << " " << r.in[1] << " " << r.in[2] << " " << r.in[3];
    } else {
      double B2 = 0, L2 = 0, a2 = 0;
      bshlm1(kA, kF, r.in[0] * kDeg, &B2, r.in[1] * kDeg, &L2, r.in[2] * kDeg, &a2, r.in[3]);
      const double dB = adiff(B2, r.out[0] * kDeg);
      const double dL = adiff(L2, r.out[1] * kDeg);
      // A longitude difference is scaled by cos(B2) to become an arc on the ground; without it,
      // points near a pole would show large errors for tiny displacements.
      const double pos_as = std::max(std::fabs(dB), std::fabs(dL * std::cos(B2))) / kArcsec;
      // Radians times the semi-major axis gives metres, times 1000 millimetres: 1e-12 rad is about
      // 0.0064 mm.
      const double pos_mm = std::hypot(dB, dL * std::cos(B2)) * kA * 1000;
      const double da = std::fabs(adiff(a2, r.out[2] * kDeg)) / kArcsec;
      w.pos_mm = std::max(w.pos_mm, pos_mm);
      w.pos_as = std::max(w.pos_as, pos_as);
      w.az_as = std::max(w.az_as, da);
      const Bound b = kBounds.at(r.cls);
      EXPECT_LE(pos_mm, b.mm) << r.cls << " D " << r.in[0] << " " << r.in[1] << " " << r.in[2] << " " << r.in[3];
      EXPECT_LE(da, b.as) << r.cls << " D " << r.in[0] << " " << r.in[1] << " " << r.in[2] << " " << r.in[3];
    }
  }
  std::printf("class       lines  inverse dist mm  direct pos mm  pos arcsec  azimuth arcsec  non-conv\n");
  for (const auto& [cls, w] : worst)
    std::printf("%-10s %6d %16.3g %14.3g %11.3g %15.3g %9d\n", cls.c_str(), w.n, w.dist_mm, w.pos_mm,
                w.pos_as, w.az_as, w.nonconv);
}

namespace gk::geodesic {
// Declared by hand to reach the Gauss form without going through bshlm2. Both latitudes come
// before both longitudes; since all are plain doubles, a swapped order would still compile and
// link.
int gauss_inverse(double a, double f, double B1, double B2, double L1, double L2, double* A1,
                  double* A2, double* S);
}

TEST(Geodesic, GaussFormulasOnShortLines) {
  // The mid-latitude forms alone, on the short reference lines (below 10 km).
  for (const auto& r : load_reference()) {
    if (r.cls != "short") continue;
    if (r.kind == 'I') {
      double a1 = 0, a2 = 0, s = 0;
      EXPECT_EQ(gk::geodesic::gauss_inverse(kA, kF, r.in[0] * kDeg, r.in[2] * kDeg, r.in[1] * kDeg,
                                            r.in[3] * kDeg, &a1, &a2, &s), 0);
      // Tolerance of one micrometre, in metres.
      EXPECT_NEAR(s, r.out[2], 1e-6);
      EXPECT_NEAR(adiff(a1, r.out[0] * kDeg) / kArcsec, 0, 1e-4);
      EXPECT_NEAR(adiff(a2, r.out[1] * kDeg) / kArcsec, 0, 1e-4);
    } else {
      double B2 = 0, L2 = 0, a2 = 0;
      const int st = gmb1(kA, kF, r.in[0] * kDeg, &B2, r.in[1] * kDeg, &L2, r.in[2] * kDeg, &a2, r.in[3]);
      // The status tells whether the line is within the length limit of 0.001 a, about 6378 m.
      // Fixture lines run up to 10 km, so a longer one is expected to return 1 and must still meet
      // the tolerances below.
      EXPECT_EQ(st, r.in[3] < 0.001 * kA ? 0 : 1);
      EXPECT_NEAR(adiff(B2, r.out[0] * kDeg) * kA, 0, 1e-6);
      EXPECT_NEAR(adiff(L2, r.out[1] * kDeg) * kA * std::cos(B2), 0, 1e-6);
      EXPECT_NEAR(adiff(a2, r.out[2] * kDeg) / kArcsec, 0, 1e-4);
    }
  }
}

TEST(Geodesic, GaussInverseStatusByLength) {
  double a1, a2, s;
  EXPECT_EQ(gk::geodesic::gauss_inverse(kA, kF, 0.9, 0.9 + 0.005, 0.2, 0.2, &a1, &a2, &s), 0);
  EXPECT_EQ(gk::geodesic::gauss_inverse(kA, kF, 0.9, 0.9 + 0.02, 0.2, 0.2, &a1, &a2, &s), 1);
  EXPECT_EQ(gk::geodesic::gauss_inverse(kA, kF, 0.9, 0.9 + 0.04, 0.2, 0.2, &a1, &a2, &s), 2);
  EXPECT_GT(s, 0.03 * kA);  // still written
}

// The outputs start at -1, so the exact comparisons also prove they were written. With no distance
// to travel, the start point and azimuth must come back without any rounding.
TEST(Geodesic, DirectZeroDistanceAnsweredByShortLineForm) {
  double B2 = -1, L2 = -1, A2 = -1;
  EXPECT_EQ(bshlm1(kA, kF, 45 * kDeg, &B2, 10 * kDeg, &L2, 30 * kDeg, &A2, 0.0), 0);
  EXPECT_EQ(B2, 45 * kDeg);
  EXPECT_EQ(L2, 10 * kDeg);
  EXPECT_EQ(A2, 30 * kDeg);
  // At the pole the short-line form is not allowed: Bessel answers and flags the short line.
  EXPECT_EQ(bshlm1(kA, kF, 90 * kDeg, &B2, 10 * kDeg, &L2, 30 * kDeg, &A2, 0.0), 1);
  EXPECT_NEAR(B2, 90 * kDeg, 1e-12);
}

// Brackets both limits of gmb1. Length: 0.0009 a is about 5740 m and passes, 0.0011 a about 7016 m
// is flagged. Latitude: at 100 m, 1.5009 rad passes and 1.5015 rad is flagged, so the limit lies
// near 86 degrees; the negative value shows that the southern side is accepted up to the same
// region.
TEST(Geodesic, ShortLineStatusThresholds) {
  double B2, L2, A2;
  EXPECT_EQ(gmb1(kA, kF, 0.5, &B2, 0.1, &L2, 1.0, &A2, 0.0009 * kA), 0);
  EXPECT_EQ(gmb1(kA, kF, 0.5, &B2, 0.1, &L2, 1.0, &A2, 0.0011 * kA), 1);
  EXPECT_EQ(gmb1(kA, kF, 1.5015, &B2, 0.1, &L2, 1.0, &A2, 100.0), 1);
  EXPECT_EQ(gmb1(kA, kF, -1.5009, &B2, 0.1, &L2, 1.0, &A2, 100.0), 0);
}

// The flattening argument may be given as f or as 1/f. Exact equality is fair because kF is itself
// computed as 1 / kInvF, so both calls should work with the same double.
TEST(Geodesic, InverseFlatteningAccepted) {
  double a1, a2, s, b1, b2, t;
  ASSERT_EQ(bshlm2(kA, kF, 0.3, -0.4, 0.1, 2.0, &a1, &a2, &s, 0), 0);
  ASSERT_EQ(bshlm2(kA, kInvF, 0.3, -0.4, 0.1, 2.0, &b1, &b2, &t, 0), 0);
  EXPECT_EQ(s, t);
  EXPECT_EQ(a1, b1);
  double B2, L2, A2, C2, M2, D2;
  bshlm1(kA, kF, 0.3, &B2, 0.1, &L2, 0.7, &A2, 5e6);
  bshlm1(kA, kInvF, 0.3, &C2, 0.1, &M2, 0.7, &D2, 5e6);
  EXPECT_EQ(B2, C2);
  EXPECT_EQ(L2, M2);
}

TEST(Geodesic, BranchesAlongEquatorAndMeridian) {
  // Equator: the other way round is the circumference minus the line; one more turn adds it.
  const double circ = 2 * std::numbers::pi * kA;
  double a1, a2, s0, s1, s2;
  ASSERT_EQ(bshlm2(kA, kF, 0, 0, 0, 30 * kDeg, &a1, &a2, &s0, 0), 0);
  // 30 degrees of the equator is 3339584.7 m; with a circumference of 40075016.7 m, branch 1 must
  // give 36735432.0 m and branch 2 43414601.4 m.
  EXPECT_NEAR(s0, kA * 30 * kDeg, 1e-6);
  ASSERT_EQ(bshlm2(kA, kF, 0, 0, 0, 30 * kDeg, &a1, &a2, &s1, 1), 0);
  EXPECT_NEAR(s1, circ - s0, 1e-6);
  // Going the long way round from west to east means leaving westwards, and arriving westwards
  // too.
  EXPECT_NEAR(a1, -90 * kDeg, 1e-12);
  EXPECT_NEAR(a2, -90 * kDeg, 1e-12);
  ASSERT_EQ(bshlm2(kA, kF, 0, 0, 0, 30 * kDeg, &a1, &a2, &s2, 2), 0);
  EXPECT_NEAR(s2, circ + s0, 1e-6);
  // Meridian: the full meridian ellipse is four times the quadrant 'Q' of erad.
  const double mer = 4 * erad(kA, kF, std::numbers::pi / 2, 'Q');
  ASSERT_EQ(bshlm2(kA, kF, 60 * kDeg, 70 * kDeg, 0, 0, &a1, &a2, &s0, 0), 0);
  ASSERT_EQ(bshlm2(kA, kF, 60 * kDeg, 70 * kDeg, 0, 0, &a1, &a2, &s1, 1), 0);
  // The short way and the long way between two points of one meridian together make the whole
  // ellipse.
  EXPECT_NEAR(s0 + s1, mer, 1e-4);
  // Due south may be reported as +pi or -pi, so the sign is dropped.
  EXPECT_NEAR(std::fabs(a1), std::numbers::pi, 1e-12);
}

TEST(Geodesic, BranchesReachTheSecondPoint) {
  const double pts[][4] = {{55, 12, 35, 139}, {-40, 10, 30, -50}, {10, 0, 20, 100}};
  for (const auto& p : pts)
    for (int br = 0; br < 4; ++br) {
      double a1, a2, s, B2, L2, A2;
      ASSERT_EQ(bshlm2(kA, kF, p[0] * kDeg, p[2] * kDeg, p[1] * kDeg, p[3] * kDeg, &a1, &a2, &s, br), 0);
      // A coarse check that the branch really lengthens the line: branches 1, 2 and 3 are roughly
      // one turn less the line, one turn plus it, and two turns less it, or over 20000, 40000 and
      // 60000 km, well above the 15000, 30000 and 45000 km asked for.
      EXPECT_GT(s, br * 1.5e7);
      // Round trip: the azimuth and length of the inverse must lead the direct solution to the
      // second point, however many turns are included.
      bshlm1(kA, kF, p[0] * kDeg, &B2, p[1] * kDeg, &L2, a1, &A2, s);
      EXPECT_NEAR(B2 * kA, p[2] * kDeg * kA, 1e-4) << br;
      EXPECT_NEAR(adiff(L2, p[3] * kDeg) * kA, 0, 1e-4) << br;
      EXPECT_NEAR(adiff(A2, a2), 0, 1e-11) << br;
    }
}

// Minus s along azimuth 0.5 is the same walk as plus s along the opposite azimuth. The end
// azimuths then differ by pi, which the last check adds back. The lengths span 500 m to 8000 km.
TEST(Geodesic, NegativeDistanceGoesBackwards) {
  for (double s : {-500.0, -2e5, -8e6}) {
    double B2, L2, A2, C2, M2, D2;
    bshlm1(kA, kF, 0.8, &B2, 0.2, &L2, 0.5, &A2, s);
    bshlm1(kA, kF, 0.8, &C2, 0.2, &M2, 0.5 + std::numbers::pi, &D2, -s);
    EXPECT_NEAR(B2 * kA, C2 * kA, 1e-4) << s;
    EXPECT_NEAR(adiff(L2, M2) * kA, 0, 1e-4) << s;
    EXPECT_NEAR(adiff(A2, D2 + std::numbers::pi), 0, 1e-10) << s;
  }
}

TEST(Geodesic, CoincidentPoints) {
  double a1 = -1, a2 = -1, s = -1;
  EXPECT_EQ(bshlm2(kA, kF, 0.9, 0.9, 0.3, 0.3, &a1, &a2, &s, 0), 1);
  EXPECT_EQ(s, 0.0);
  // At the pole, longitudes 0.3 and 1.3 name the same point. The length is compared with a
  // tolerance, since the cosine of the double nearest pi/2 is not exactly zero.
  EXPECT_EQ(bshlm2(kA, kF, 90 * kDeg, 90 * kDeg, 0.3, 1.3, &a1, &a2, &s, 0), 1);
  EXPECT_NEAR(s, 0.0, 1e-6);
}

TEST(Geodesic, AntipodalPointsReportNonConvergence) {
  // The first two pairs are exact antipodes. On the equator the shortest line leaves the equator
  // beyond about 179.4 degrees, so 179.5 is past that point. In the last pair the longitudes
  // differ by 180.3 degrees, which is 179.7 the other way.
  const double pts[][4] = {{30, 0, -30, 180}, {0, 0, 0, 180}, {0, 0, 0, 179.5}, {45, 10, -44.8, -170.3}};
  for (const auto& p : pts) {
    // Filled with 7 so that the zeros expected below can only come from the call.
    double a1 = 7, a2 = 7, s = 7;
    testing::internal::CaptureStderr();
    const int st = bshlm2(kA, kF, p[0] * kDeg, p[2] * kDeg, p[1] * kDeg, p[3] * kDeg, &a1, &a2, &s, 0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(st, 2);
    EXPECT_EQ(err, "\n***BESSEL-HELMERT konvergerer EJ");
    EXPECT_EQ(a1, 0.0);
    EXPECT_EQ(a2, 0.0);
    EXPECT_EQ(s, 0.0);
  }
}

TEST(Geodesic, BadInputNeverHangs) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  double a1, a2, s, B2, L2, A2;
  testing::internal::CaptureStderr();
  EXPECT_EQ(bshlm2(kA, kF, nan, 0.2, 0.1, 0.3, &a1, &a2, &s, 0), 2);
  EXPECT_EQ(bshlm2(kA, kF, 0.1, 0.2, 0.1, nan, &a1, &a2, &s, 0), 2);
  testing::internal::GetCapturedStderr();
  // The direct problem lets a NaN distance run through to a NaN latitude with status 0, unlike the
  // inverse, which reports 2.
  EXPECT_EQ(bshlm1(kA, kF, 0.1, &B2, 0.2, &L2, 0.3, &A2, nan), 0);
  EXPECT_TRUE(std::isnan(B2));
  EXPECT_EQ(gmb1(kA, kF, nan, &B2, 0.2, &L2, 0.3, &A2, 100), 1);
  // Latitudes beyond +-90 degrees are not refused; the formulas answer something finite.
  const int st = bshlm2(kA, kF, 100 * kDeg, 20 * kDeg, 0.1, 0.5, &a1, &a2, &s, 0);
  // Either outcome is accepted; what matters is that the call returns with a finite length.
  EXPECT_TRUE(st == 0 || st == 2);
  EXPECT_TRUE(std::isfinite(s));
  bshlm1(kA, kF, 120 * kDeg, &B2, 0.2, &L2, 0.3, &A2, 1e6);
  EXPECT_TRUE(std::isfinite(B2));
}

// ---- densification ----

namespace {

// Owns an anonymous temporary file that the C library removes on close. The destructor closes the
// handle, so an object must not be copied.
struct WorkFile {
  FILE* f = std::tmpfile();
  ~WorkFile() {
    if (f) std::fclose(f);
  }
  std::vector<double> read() {
    std::vector<double> v;
    // Needed between writing and reading the same stream: it flushes pending output and moves back
    // to the start.
    std::rewind(f);
    double x;
    while (std::fread(&x, sizeof x, 1, f) == 1) v.push_back(x);
    return v;
  }
};

}  // namespace

// The file holds latitude and longitude in radians for each point after the first, the end point
// included. The pieces are therefore measured starting from P1, which is not in the file.
TEST(GetCent, PiecesAreShortAndOnTheLine) {
  struct Line {
    double B1, L1, B2, L2, max_len;
  };
  const Line lines[] = {
      {55.7, 12.6, 56.2, 10.2, 20000},      // Gauss inverse
      {55.7, 12.6, 35.7, 139.7, 500000},    // Bessel, long
      {10, 20, 10.001, 20.002, 50},
      {-30, -60, 89, 100, 1e6},             // towards the pole
  };
  for (const auto& ln : lines) {
    WorkFile wf;
    int count = 0;
    const double B1 = ln.B1 * kDeg, L1 = ln.L1 * kDeg, B2 = ln.B2 * kDeg, L2 = ln.L2 * kDeg;
    ASSERT_EQ(get_cent(wf.f, kA, kF, B1, L1, B2, L2, ln.max_len, &count), 0);
    const auto v = wf.read();
    ASSERT_EQ(v.size(), 2u * count);
    ASSERT_GE(count, 1);
    double az0, az2, total;
    ASSERT_EQ(bshlm2(kA, kF, B1, B2, L1, L2, &az0, &az2, &total, 0), 0);
    // A lower bound only, since halving may produce more pieces than needed: the third line is
    // about 246 m with a maximum of 50 m, so at least 5.
    EXPECT_GE(count, std::ceil(total / ln.max_len));
    EXPECT_NEAR(v[2 * count - 2], B2, 1e-14);
    EXPECT_NEAR(adiff(v[2 * count - 1], L2), 0, 1e-14);
    double pb = B1, pl = L1, sum = 0;
    for (int k = 0; k < count; ++k) {
      double a1, a2, s;
      bshlm2(kA, kF, pb, v[2 * k], pl, v[2 * k + 1], &a1, &a2, &s, 0);
      // The relative margin absorbs rounding in the length.
      EXPECT_LE(s, ln.max_len * (1 + 1e-9));
      sum += s;
      // Every point lies on the line: the distance from P1 adds up along it.
      double b1, b2, s1;
      bshlm2(kA, kF, B1, v[2 * k], L1, v[2 * k + 1], &b1, &b2, &s1, 0);
      EXPECT_NEAR(s1, sum, 1e-3);
      pb = v[2 * k];
      pl = v[2 * k + 1];
    }
    EXPECT_NEAR(sum, total, 1e-3);
  }
}

TEST(GetCent, ShortLineWritesOnlyTheEndPoint) {
  WorkFile wf;
  int count = 5;
  EXPECT_EQ(get_cent(wf.f, kA, kF, 0.9, 0.2, 0.9001, 0.2001, 10000, &count), 0);
  // The counter is added to, not reset: 5 becomes 6. A caller wanting the count of one line must
  // zero it first.
  EXPECT_EQ(count, 6);
  const auto v = wf.read();
  ASSERT_EQ(v.size(), 2u);
  EXPECT_EQ(v[0], 0.9001);
  EXPECT_EQ(v[1], 0.2001);
}

// Longitude has no meaning at a pole, so the written end point carries the start's 0.2 instead of
// the given 2.0. The maximum of 1e9 m exceeds the line, which leaves the end point as the one
// record.
TEST(GetCent, PointAtPoleTakesTheOtherLongitude) {
  WorkFile wf;
  int count = 0;
  EXPECT_EQ(get_cent(wf.f, kA, kF, 0.9, 0.2, std::numbers::pi / 2, 2.0, 1e9, &count), 0);
  const auto v = wf.read();
  ASSERT_EQ(v.size(), 2u);
  EXPECT_EQ(v[1], 0.2);
}

TEST(GetCent, NonPositiveMaximumLengthIsRefused) {
  WorkFile wf;
  int count = 0;
  // NaN is refused too, and so is a positive length as tiny as 1e-9 m; a refusal leaves both
  // counter and file untouched.
  for (double m : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN(), 1e-9}) {
    EXPECT_EQ(get_cent(wf.f, kA, kF, 0.1, 0.2, 0.3, 0.4, m, &count), -1) << m;
  }
  EXPECT_EQ(count, 0);
  EXPECT_TRUE(wf.read().empty());
}

TEST(GetCent, WriteFailureReported) {
  // Opened for reading, so a write to it fails. The macro must be a string literal, because it is
  // joined to the path at compile time.
  FILE* ro = std::fopen(GEOKERN_TEST_SRC "/engine/data/geodesic_reference.txt", "rb");
  ASSERT_NE(ro, nullptr);
  int count = 0;
  testing::internal::CaptureStdout();
  const int st = get_cent(ro, kA, kF, 0.1, 0.2, 0.1001, 0.2001, 1e5, &count);
  const std::string out = testing::internal::GetCapturedStdout();
  std::fclose(ro);
  EXPECT_EQ(st, 1);
  // This message goes to stdout, whereas the non-convergence message of the inverse goes to
  // stderr.
  EXPECT_EQ(out, "\n***problemer med workarea;");
}

// A failed write ends the densification: the message once, status 1, and no further
// halving or writing of the rest of the line.
TEST(GetCent, StopsAtTheFirstFailedWrite) {
  const std::string message = "\n***problemer med workarea;";
  // About 1000 pieces, more than a stream buffer holds: the read-only stream refuses the
  // first write, /dev/full the first (unbuffered) or the one that overflows the buffer.
  const double B1 = 0.1, L1 = 0.2, B2 = 0.3, L2 = 0.4, max_len = 2e3;
  WorkFile ok;
  int total = 0;
  ASSERT_EQ(get_cent(ok.f, kA, kF, B1, L1, B2, L2, max_len, &total), 0);
  // More than 600 points of two 8-byte doubles is over 9600 bytes, enough to force a buffered
  // stream to flush before the line is finished.
  ASSERT_GT(total, 600);

  struct Sink {
    const char* name;
    const char* path;
    const char* mode;
    bool unbuffered;
  };
  const Sink sinks[] = {
      {"read-only file", GEOKERN_TEST_SRC "/engine/data/geodesic_reference.txt", "rb", false},
      {"/dev/full unbuffered", "/dev/full", "wb", true},
      {"/dev/full buffered", "/dev/full", "wb", false},
  };
  for (const Sink& s : sinks) {
    SCOPED_TRACE(s.name);
    FILE* f = std::fopen(s.path, s.mode);
    if (f == nullptr) {
      // Recorded without ending the test, so the remaining sinks still run.
      ADD_FAILURE() << "cannot open " << s.path;
      continue;
    }
    // Has to come before the first write, as setvbuf may not follow other operations on the
    // stream.
    if (s.unbuffered) std::setvbuf(f, nullptr, _IONBF, 0);
    int count = 0;
    testing::internal::CaptureStdout();
    const int st = get_cent(f, kA, kF, B1, L1, B2, L2, max_len, &count);
    const std::string out = testing::internal::GetCapturedStdout();
    std::fclose(f);
    EXPECT_EQ(st, 1);
    EXPECT_EQ(out, message);
    // The point of the failed write is counted; none after it.
    EXPECT_GE(count, 1);
    EXPECT_LT(count, total);
    // Here the very first write fails. In the buffered case the early points fit in the buffer, so
    // the count at failure depends on its size.
    if (s.unbuffered || s.mode[0] == 'r') {
      EXPECT_EQ(count, 1);
    }
  }
}

TEST(GetCent, AntipodalLineReportsTheInverseFailure) {
  WorkFile wf;
  int count = 0;
  testing::internal::CaptureStderr();
  const int st = get_cent(wf.f, kA, kF, 0.5, 0.0, -0.5, std::numbers::pi, 1e5, &count);
  testing::internal::GetCapturedStderr();
  // Tested as a bit, because the status can combine the inverse failure (2) with the write failure
  // (1).
  EXPECT_EQ(st & 2, 2);
}

// ---- true distances and areas ----

TEST(Sand, DistanceByGrid) {
  // The expected values are grid length divided by scale. For dktm2x, 100 km from the central
  // easting, the scale is 0.99998 * 1.00012269 = 1.00010269, so 500 m becomes about 499.949 m.
  EXPECT_DOUBLE_EQ(sand_afst("kp2000s", 1000, 500000), 1000 / 0.99995);
  EXPECT_DOUBLE_EQ(sand_afst("dktm4", 1000, 800000), 1000);
  const double y = 100000;
  EXPECT_DOUBLE_EQ(sand_afst("dktm2x", 500, 400000 + y), 500 / (0.99998 * (1 + y * y * 1.226938801e-14)));
  EXPECT_DOUBLE_EQ(sand_afst("euref89", 500, 500000 - y), 500 / (0.9996 * (1 + y * y * 1.226938801e-14)));
  EXPECT_DOUBLE_EQ(sand_afst("kp2000b", 10, 900000), 10);
  for (const char* bad : {"dktm5", "kp2000x", "etrs89x", "utm32", "", "dktm"}) EXPECT_EQ(sand_afst(bad, 1, 1), -1) << bad;
  // A null name is answered like an unknown grid, with -1.
  EXPECT_EQ(sand_afst(nullptr, 1, 1), -1);
}

TEST(Sand, AreaByGrid) {
  // A 1 km square centred 100 km east of the central meridian of dktm1.
  const double e0 = 200000 + 99500;
  // Layout: the number of points, then northing and easting of each.
  const double sq[] = {4, 6100000, e0, 6100000, e0 + 1000, 6101000, e0 + 1000, 6101000, e0};
  const double h = 100000;
  // 3 - 2m is the linear form of 1/m² for a scale m near 1. Here m is 1.00010269, giving about
  // 999794.6 m² for the square kilometre.
  const double want = 1e6 * (3 - 2 * 0.99998 * (1 + h * h * 1.226938801e-14));
  EXPECT_NEAR(sand_areal("dktm1", sq), want, 1e-6);
  const double closed[] = {5, 6100000, e0, 6100000, e0 + 1000, 6101000, e0 + 1000, 6101000, e0, 6100000, e0};
  // The repeated first point must not shift the easting used for the scale: a plain mean over five
  // points would move it from 300000 to 299900 and change the area.
  EXPECT_EQ(sand_areal("dktm1", closed), sand_areal("dktm1", sq));
  // Clockwise or counter-clockwise: the same area.
  const double rev[] = {4, 6100000, e0, 6101000, e0, 6101000, e0 + 1000, 6100000, e0 + 1000};
  EXPECT_NEAR(sand_areal("dktm1", rev), want, 1e-6);
  // A right triangle of legs 300 m and 400 m in UTM on the central meridian.
  const double tri[] = {3, 6e6, 500000, 6e6 + 300, 500000, 6e6, 500400};
  // The scale is taken 200 m from the central meridian, the middle of the easting range 500000 to
  // 500400, not at the vertex mean of 133 m. The tolerance is tight enough to tell the two apart,
  // as they differ by about 3e-5 m².
  EXPECT_NEAR(sand_areal("etrs89", tri), 60000 * (3 - 2 * 0.9996 * (1 + 200.0 * 200 * 1.226938801e-14)), 1e-8);
  EXPECT_EQ(sand_areal("dktm9", sq), -1);
}
