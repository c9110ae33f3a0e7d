// MGRS references (utmtmgr) against references and UTM coordinates taken once from GeoConvert
// (GeographicLib, a black box; tests/translators/data/mgrs_geoconvert.txt names the version),
// the worked cases of the reference layout, and malformed references.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "geokern.h"

namespace {

constexpr double kDeg = std::numbers::pi / 180.0;
constexpr double kFalseNorthing = 10000000.0;
constexpr double kMm = 0.001;
constexpr double kRadTol = 2e-10;  // about 1 mm on the ground

geo_lab utm_label(int zone, const char* datum = "wgs84") {
  char text[64];
  std::snprintf(text, sizeof text, "utm%02d_%s", zone, datum);
  geo_lab lab;
  std::memset(&lab, 0, sizeof lab);
  EXPECT_EQ(conv_lab(text, &lab, ""), CRD_LAB) << text;
  return lab;
}

struct Result {
  int res;
  double n, e, b, l;
  std::string ref;
  std::string out;  // standard output of the call
};

Result forward(const geo_lab& lab, double n, double e, int digits) {
  Result r{0, n, e, -9.0, -9.0, "", ""};
  char mgr[GK_MGRS_LNG + 8];
  std::memset(mgr, '#', sizeof mgr);
  mgr[sizeof mgr - 1] = '\0';
  std::fflush(stdout);
  ::testing::internal::CaptureStdout();
  r.res = utmtmgr(&lab, 1, &r.n, &r.e, &r.b, &r.l, mgr, digits);
  std::fflush(stdout);
  r.out = ::testing::internal::GetCapturedStdout();
  // Never written beyond the reference and its NUL.
  const std::size_t len = strnlen(mgr, sizeof mgr);
  if (r.res != -100) {
    EXPECT_LT(len, static_cast<std::size_t>(GK_MGRS_LNG));
    for (std::size_t k = len + 1; k < sizeof mgr - 1; ++k) EXPECT_EQ(mgr[k], '#');
    r.ref = std::string(mgr, len);
  }
  return r;
}

Result reverse(const geo_lab& lab, const char* mgr) {
  Result r{0, -1.0, -1.0, -9.0, -9.0, std::string(mgr, strnlen(mgr, GK_MGRS_LNG)), ""};
  std::fflush(stdout);
  ::testing::internal::CaptureStdout();
  r.res = utmtmgr(&lab, -1, &r.n, &r.e, &r.b, &r.l, const_cast<char*>(mgr), 0);
  std::fflush(stdout);
  r.out = ::testing::internal::GetCapturedStdout();
  return r;
}

// ---------------------------------------------------------------------------------------------
// The fixture

struct Row {
  int label_zone;
  double lat, lon;
  int digits;
  int zone;
  std::string hemi;
  double e, n;
  std::string rounded, truncated;
  std::string c_hemi;
  double c_e, c_n, c_lat, c_lon;
  std::string what;
};

std::vector<Row> read_fixture() {
  std::ifstream f(GEOKERN_TEST_SRC "/translators/data/mgrs_geoconvert.txt");
  EXPECT_TRUE(f.good());
  std::vector<Row> rows;
  std::string line, what;
  while (std::getline(f, line)) {
    if (line.empty()) continue;
    if (line[0] == '#') {
      what = line.substr(2);
      continue;
    }
    std::istringstream in(line);
    Row r;
    in >> r.label_zone >> r.lat >> r.lon >> r.digits >> r.zone >> r.hemi >> r.e >> r.n >>
        r.rounded >> r.truncated >> r.c_hemi >> r.c_e >> r.c_n >> r.c_lat >> r.c_lon;
    EXPECT_FALSE(in.fail()) << line;
    r.what = what;
    // Our labels count northings from the equator on both sides.
    if (r.hemi == "s") r.n -= kFalseNorthing;
    if (r.c_hemi == "s") r.c_n -= kFalseNorthing;
    rows.push_back(r);
  }
  return rows;
}

class Mgrs : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { settabdir(GEOKERN_DATA_DIR "/"); }
};

TEST_F(Mgrs, FixtureCoversTheBandsAndDigitCounts) {
  const std::vector<Row> rows = read_fixture();
  ASSERT_GT(rows.size(), 150u);
  std::string bands;
  int digits_seen[6] = {};
  for (const Row& r : rows) {
    if (bands.find(r.rounded[2]) == std::string::npos) bands += r.rounded[2];
    ++digits_seen[r.digits];
  }
  for (char b : std::string("CDEFGHJKLMNPQRSTUVWX"))
    EXPECT_NE(bands.find(b), std::string::npos) << "band " << b;
  for (int d = 1; d <= 5; ++d) EXPECT_GT(digits_seen[d], 0);
}

TEST_F(Mgrs, ForwardMatchesGeoConvertWithRounding) {
  for (const Row& r : read_fixture()) {
    SCOPED_TRACE(r.what + " digits " + std::to_string(r.digits));
    const geo_lab lab = utm_label(r.label_zone);
    double n = r.n, e = r.e;
    if (r.zone != r.label_zone) {
      // The point in the label's own zone, far from its central meridian.
      ASSERT_GE(ptg(&lab, -1, r.lat * kDeg, r.lon * kDeg, &n, &e, "", nullptr), ST_BOUNDARY_INACCURATE);
    }
    const Result got = forward(lab, n, e, r.digits);
    EXPECT_EQ(got.res, r.zone - r.label_zone);
    EXPECT_EQ(got.ref, r.rounded);
    EXPECT_NEAR(got.n, r.n, kMm);
    EXPECT_NEAR(got.e, r.e, kMm);
    EXPECT_NEAR(got.b, r.lat * kDeg, kRadTol);
    EXPECT_NEAR(std::remainder(got.l - r.lon * kDeg, 2 * std::numbers::pi), 0.0, kRadTol);
    EXPECT_EQ(got.out, "");
  }
}

TEST_F(Mgrs, ReverseGivesTheSouthWestCornerOfGeoConvert) {
  for (const Row& r : read_fixture()) {
    SCOPED_TRACE(r.what + " " + r.rounded);
    const geo_lab lab = utm_label(r.label_zone);
    const Result got = reverse(lab, r.rounded.c_str());
    EXPECT_EQ(got.res, r.zone - r.label_zone) << got.out;
    EXPECT_NEAR(got.n, r.c_n, kMm);
    EXPECT_NEAR(got.e, r.c_e, kMm);
    EXPECT_NEAR(got.b, r.c_lat * kDeg, kRadTol);
    EXPECT_NEAR(std::remainder(got.l - r.c_lon * kDeg, 2 * std::numbers::pi), 0.0, kRadTol);
  }
}

// The README's claim: a rounded reference and a truncating tool's name the same cell or the
// neighbouring one to the north and/or east (one unit of the last digit, possibly across a
// square's edge).
TEST_F(Mgrs, RoundedAndTruncatedReferencesDifferByAtMostOneUnit) {
  int differing = 0;
  for (const Row& r : read_fixture()) {
    SCOPED_TRACE(r.what + " " + r.rounded + " " + r.truncated);
    const geo_lab lab = utm_label(r.zone);
    const Result ours = reverse(lab, r.rounded.c_str());
    const Result theirs = reverse(lab, r.truncated.c_str());
    ASSERT_EQ(ours.res, 0);
    ASSERT_EQ(theirs.res, 0);
    const double unit = std::pow(10.0, 5 - r.digits);
    const double dn = ours.n - theirs.n, de = ours.e - theirs.e;
    EXPECT_TRUE(std::fabs(dn) < kMm || std::fabs(dn - unit) < kMm) << dn;
    EXPECT_TRUE(std::fabs(de) < kMm || std::fabs(de - unit) < kMm) << de;
    if (r.rounded != r.truncated) ++differing;
  }
  EXPECT_GT(differing, 10);
}

// ---------------------------------------------------------------------------------------------
// Worked cases of the layout

TEST_F(Mgrs, ZoneThirtyTwoExampleBothWays) {
  const geo_lab lab = utm_label(32, "euref89");
  const Result f = forward(lab, 6170000.0, 500000.0, 5);
  EXPECT_EQ(f.res, 0);
  EXPECT_EQ(f.ref, "32UNG0000070000");
  EXPECT_DOUBLE_EQ(f.n, 6170000.0);
  EXPECT_DOUBLE_EQ(f.e, 500000.0);
  const Result r = reverse(lab, "32UNG0000070000");
  EXPECT_EQ(r.res, 0);
  EXPECT_NEAR(r.n, 6170000.0, 1e-6);
  EXPECT_NEAR(r.e, 500000.0, 1e-6);
  EXPECT_NEAR(r.l, 9.0 * kDeg, 1e-12);
  // Lower-case letters read as their capitals.
  const Result lower = reverse(lab, "32ung0000070000");
  EXPECT_EQ(lower.res, 0);
  EXPECT_NEAR(lower.n, 6170000.0, 1e-6);
}

TEST_F(Mgrs, DigitCountsAreClampedToOneToFive) {
  const geo_lab lab = utm_label(32);
  struct Case {
    int digits;
    const char* ref;
  } cases[] = {{-3, "32UNG07"}, {0, "32UNG07"}, {1, "32UNG07"}, {2, "32UNG0070"},
               {3, "32UNG000700"}, {4, "32UNG00007000"}, {5, "32UNG0000070000"},
               {9, "32UNG0000070000"}};
  for (const Case& c : cases) {
    const Result f = forward(lab, 6170000.0, 500000.0, c.digits);
    EXPECT_EQ(f.res, 0);
    EXPECT_EQ(f.ref, c.ref) << c.digits;
  }
}

TEST_F(Mgrs, OneDigitRoundsToTheNearestTenKilometresHalfUp) {
  const geo_lab lab = utm_label(32);
  // 96000 m north: the second 100-km row (zone 32 starts its rows at F), digit 0.
  EXPECT_EQ(forward(lab, 96000.0, 500000.0, 1).ref, "32NNG00");
  EXPECT_EQ(forward(lab, 94999.0, 500000.0, 1).ref, "32NNF09");
  EXPECT_EQ(forward(lab, 95000.0, 500000.0, 1).ref, "32NNG00");  // half up
  EXPECT_EQ(forward(lab, 95000.0, 504999.0, 1).ref, "32NNG00");
  EXPECT_EQ(forward(lab, 95000.0, 505000.0, 1).ref, "32NNG10");
}

// Southern points on a label without false northing, on and just below the 100-km lines and
// the equator: the square and digits of the position rounded half up (floor, not truncation
// toward zero, of negative northings). Expected squares and digits from GeoConvert (GeographicLib
// 2.1.2, Debian geographiclib-tools) of the point moved half a unit north and east, hemisphere
// s with 10 000 km false northing; the band is the point's own (M just south of the equator).
TEST_F(Mgrs, SouthernSquareEdgesRoundHalfUp) {
  const geo_lab lab = utm_label(32);
  ASSERT_EQ(lab.u_c_lab.N0, 0.0);
  struct Case {
    double n, e;
    int digits;
    const char* ref;
  } cases[] = {
      {-100000.0, 400000.0, 5, "32MME0000000000"},  // GeoConvert: 32s 400000.5 9900000.5
      {-100000.6, 400000.0, 5, "32MMD0000099999"},  // 32s 400000.5 9899999.9
      {-0.6, 699999.4, 5, "32MPE9999999999"},       // 32s 699999.9 9999999.9
      {-0.5, 500000.0, 5, "32MNF0000000000"},       // 32n 500000.5 0
      {-5000.0, 500000.0, 1, "32MNF00"},            // 32n 505000 0, one digit
      {-5000.1, 500000.0, 1, "32MNE09"},            // 32s 505000 9999999.9, one digit
  };
  for (const Case& c : cases) {
    const Result f = forward(lab, c.n, c.e, c.digits);
    EXPECT_EQ(f.res, 0) << c.ref;
    EXPECT_EQ(f.ref, c.ref) << c.n << " " << c.e;
  }
}

// A UTM label is a transverse Mercator grid of scale 0.9996 whose central meridian is a
// zone's, -177 to 177 degrees in steps of 6, to within 1e-9 of a zone's width.
TEST_F(Mgrs, LabelsOnAndOffTheZoneMeridians) {
  const geo_lab base = utm_label(32);
  struct Case {
    double l0;  // radians
    const char* ref;  // of N 6170000, E 500000; nullptr: refused
  } cases[] = {
      {9.0 * kDeg, "32UNG0000070000"},
      {9.0 * kDeg + 1e-12, "32UNG0000070000"},
      {9.0 * kDeg - 1e-12, "32UNG0000070000"},
      {-177.0 * kDeg, "01UEB0000070000"},  // GeoConvert: 1n 500000 6170000
      {177.0 * kDeg, "60UWG0000070000"},   // GeoConvert: 60n 500000 6170000
      {9.0 * kDeg + 1e-6 * kDeg, nullptr},
      {9.0 * kDeg - 1e-6 * kDeg, nullptr},
      {12.0 * kDeg, nullptr},  // a zone's edge, half-way between two meridians
      {180.0 * kDeg, nullptr},
      {-180.0 * kDeg, nullptr},
      {0.0, nullptr},
  };
  for (const Case& c : cases) {
    geo_lab lab = base;
    lab.u_c_lab.L0 = c.l0;
    const Result f = forward(lab, 6170000.0, 500000.0, 5);
    if (c.ref == nullptr) {
      EXPECT_EQ(f.res, -100) << c.l0 / kDeg;
      EXPECT_NE(f.out.find("not a UTM label"), std::string::npos) << c.l0 / kDeg;
    } else {
      EXPECT_EQ(f.res, 0) << c.l0 / kDeg;
      EXPECT_EQ(f.ref, c.ref) << c.l0 / kDeg;
      const Result r = reverse(lab, c.ref);
      EXPECT_EQ(r.res, 0) << c.ref;
      EXPECT_NEAR(r.n, 6170000.0, kMm) << c.ref;
    }
  }
}

TEST_F(Mgrs, BandXReachesFrom72To84North) {
  const geo_lab lab = utm_label(33);
  for (double lat : {72.0001, 79.99, 80.0, 82.0, 83.999}) {
    double n = 0, e = 0;
    ASSERT_EQ(ptg(&lab, -1, lat * kDeg, 15.0 * kDeg, &n, &e, "", nullptr), 0);
    const Result f = forward(lab, n, e, 5);
    ASSERT_EQ(f.res, 0) << lat;
    EXPECT_EQ(f.ref[2], 'X') << lat;
    const Result r = reverse(lab, f.ref.c_str());
    EXPECT_EQ(r.res, 0);
    EXPECT_NEAR(r.b, lat * kDeg, 1e-6);  // within the metre of the reference
  }
  double n = 0, e = 0;
  ASSERT_EQ(ptg(&lab, -1, 71.999 * kDeg, 15.0 * kDeg, &n, &e, "", nullptr), 0);
  EXPECT_EQ(forward(lab, n, e, 5).ref[2], 'W');
}

TEST_F(Mgrs, PointsOutsideTheLatitudesAreRefused) {
  const geo_lab lab = utm_label(33);
  for (double lat : {84.0, 86.0, -80.001, -85.0}) {
    double n = 0, e = 0;
    ptg(&lab, -1, lat * kDeg, 15.0 * kDeg, &n, &e, "", nullptr);
    const double n0 = n, e0 = e;
    const Result f = forward(lab, n, e, 5);
    EXPECT_EQ(f.res, -100) << lat;
    EXPECT_NE(f.out.find("utmtmgr"), std::string::npos);
    EXPECT_EQ(f.n, n0);
    EXPECT_EQ(f.e, e0);
    EXPECT_EQ(f.b, -9.0);
  }
  const double nan = std::nan("");
  EXPECT_EQ(forward(lab, nan, 500000.0, 5).res, -100);
  EXPECT_EQ(forward(lab, 6e6, INFINITY, 5).res, -100);
  EXPECT_EQ(forward(lab, 6e6, 1e12, 5).res, -100);
}

// A point that rounds across the edge of a band's squares keeps the band of the point, and
// such a reference reads back in its band: the squares of a band reach up to 100 km beyond it.
TEST_F(Mgrs, SquaresStraddlingABandEdgeReadBackNearTheBand) {
  const geo_lab lab = utm_label(32);
  struct Case {
    const char* ref;
    double n;
  } cases[] = {
      {"32UNU0016", 5316000.0},        // the cell's corner lies in band T
      {"32UNH01", 6210000.0},          // the cell's corner lies in band V
      {"32TNT0000000000", 5200000.0},  // GeoConvert: 32n 500000 5200000
  };
  for (const Case& c : cases) {
    const Result r = reverse(lab, c.ref);
    EXPECT_EQ(r.res, 0) << c.ref << r.out;
    EXPECT_NEAR(r.n, c.n, kMm) << c.ref;
  }
}

TEST_F(Mgrs, ZoneOfThePointAndTheZoneDifference) {
  const geo_lab lab = utm_label(32);
  struct Case {
    double lat, lon;
    int diff;
    const char* zone;
  } cases[] = {
      {55.0, 12.0 - 1e-6, 0, "32"},   // within 3 degrees: the label's zone
      {55.0, 12.0 + 1e-6, 1, "33"},
      {55.0, 13.0, 1, "33"},           // 4 degrees east
      {55.0, 14.0, 1, "33"},           // 5 degrees east
      {55.0, 4.0, -1, "31"},           // 5 degrees west
      {-0.5, -0.5, -2, "30"},
      {10.0, 179.5, 28, "60"},
  };
  for (const Case& c : cases) {
    double n = 0, e = 0;
    ptg(&lab, -1, c.lat * kDeg, c.lon * kDeg, &n, &e, "", nullptr);
    const Result f = forward(lab, n, e, 3);
    EXPECT_EQ(f.res, c.diff) << c.lon;
    EXPECT_EQ(f.ref.substr(0, 2), c.zone) << c.lon;
    const Result r = reverse(lab, f.ref.c_str());
    EXPECT_EQ(r.res, c.diff);
    EXPECT_NEAR(r.b, c.lat * kDeg, 2e-5);
    EXPECT_NEAR(r.l, c.lon * kDeg, 2e-5);
  }
  // A point at 0.5 degrees south lies in band M.
  double n = 0, e = 0;
  ptg(&lab, -1, -0.5 * kDeg, 9.5 * kDeg, &n, &e, "", nullptr);
  EXPECT_EQ(forward(lab, n, e, 5).ref.substr(0, 3), "32M");
}

// ---------------------------------------------------------------------------------------------
// Bad input

TEST_F(Mgrs, MalformedReferencesAreRefusedWithOutputsUntouched) {
  const geo_lab lab = utm_label(32);
  const char* bad[] = {
      "",                   // wrong lengths
      "32UNG0",
      "32UNG000",
      "32UNG00000700000",   // 16
      "32UNG000007000000",
      "32UNG 0000 70000",
      "32UIG0000070000",    // letters I and O
      "32UNO0000070000",
      "32ONG0000070000",
      "32ANG0000070000",    // bands outside C..X
      "32BNG0000070000",
      "32YNG0000070000",
      "32ZNG0000070000",
      "32UAG0000070000",    // column letter of another zone's set
      "32USG0000070000",
      "32UNW0000070000",    // row letters beyond V
      "32UNZ0000070000",
      "32UNL0000000000",    // a square that band U does not reach (GeoConvert: not in band)
      "32CNG00",
      "32UNG00a0070000",    // digits that are not digits
      "32UNG+0000-7000",
      "32UNG0000 70000",
      "3xUNG0000070000",
      "00UNG0000070000",    // zones outside 1..60
      "61UNG0000070000",
      "99UNG0000070000",
      "32U\xD8G0000070000",
      "32UNG000\xFF""0700",
  };
  for (const char* m : bad) {
    const Result r = reverse(lab, m);
    EXPECT_EQ(r.res, -100) << m;
    EXPECT_EQ(r.n, -1.0) << m;
    EXPECT_EQ(r.e, -1.0) << m;
    EXPECT_EQ(r.b, -9.0) << m;
    EXPECT_NE(r.out.find("INKONSISTENT MGR-KODE"), std::string::npos) << m;
  }
}

TEST_F(Mgrs, ANulEndsTheReference) {
  const geo_lab lab = utm_label(32);
  // The text before the NUL is the reference: 6 characters are refused, 7 are one digit.
  const char six[] = "32UNG0\0" "0070000";
  EXPECT_EQ(reverse(lab, six).res, -100);
  const char seven[] = "32UNG07\0" "000000";
  const Result r = reverse(lab, seven);
  EXPECT_EQ(r.res, 0);
  EXPECT_NEAR(r.n, 6170000.0, kMm);
  EXPECT_NEAR(r.e, 500000.0, kMm);
  // A text without any NUL is read no further than 16 characters.
  char unterminated[GK_MGRS_LNG];
  std::memset(unterminated, '1', sizeof unterminated);
  EXPECT_EQ(reverse(lab, unterminated).res, -100);
}

TEST_F(Mgrs, IllegalDirectionAndLabels) {
  const geo_lab lab = utm_label(32);
  double n = 6170000.0, e = 500000.0, b = -9.0, l = -9.0;
  char mgr[GK_MGRS_LNG] = "unchanged";
  for (int dir : {0, 2, -2}) {
    std::fflush(stdout);
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(utmtmgr(&lab, dir, &n, &e, &b, &l, mgr, 5), -100);
    std::fflush(stdout);
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "\n*** utmtmgr: illegal direct-param: " + std::to_string(dir));
  }
  EXPECT_STREQ(mgr, "unchanged");
  EXPECT_EQ(n, 6170000.0);
  EXPECT_EQ(b, -9.0);

  // Labels that are not UTM grids: no reference is made from them.
  for (const char* text : {"geo_wgs84", "tm09_wgs84", "s34j", "kp2000j"}) {
    geo_lab other;
    std::fflush(stdout);
    ::testing::internal::CaptureStdout();
    conv_lab(text, &other, "");
    std::fflush(stdout);
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(forward(other, 6170000.0, 500000.0, 5).res, -100) << text;
    EXPECT_EQ(reverse(other, "32UNG0000070000").res, -100) << text;
  }
  geo_lab empty;
  std::memset(&empty, 0, sizeof empty);
  EXPECT_EQ(forward(empty, 6170000.0, 500000.0, 5).res, -100);
  EXPECT_EQ(utmtmgr(nullptr, 1, &n, &e, &b, &l, mgr, 5), -100);
  EXPECT_EQ(utmtmgr(&lab, 1, &n, &e, &b, &l, nullptr, 5), -100);
}

// The label is only read: its central meridian is never moved, and threads may share it.
TEST_F(Mgrs, TheLabelIsNotWrittenAndMayBeShared) {
  const geo_lab lab = utm_label(32);
  geo_lab copy;
  std::memcpy(&copy, &lab, sizeof lab);
  double n = 0, e = 0;
  ptg(&lab, -1, 55.0 * kDeg, 16.0 * kDeg, &n, &e, "", nullptr);
  EXPECT_EQ(forward(lab, n, e, 5).res, 1);
  EXPECT_EQ(reverse(lab, "30UUG0000070000").res, -2);
  EXPECT_EQ(std::memcmp(&copy, &lab, sizeof lab), 0);

  std::vector<std::thread> threads;
  std::vector<int> failures(4, 0);
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 300; ++i) {
        const double lon = (t % 2 == 0 ? 4.0 : 14.0) + 0.001 * i;
        double pn = 0, pe = 0, b = 0, l = 0;
        ptg(&lab, -1, 55.0 * kDeg, lon * kDeg, &pn, &pe, "", nullptr);
        char mgr[GK_MGRS_LNG];
        const int res = utmtmgr(&lab, 1, &pn, &pe, &b, &l, mgr, 5);
        if (res != (t % 2 == 0 ? -1 : 1) || std::fabs(l - lon * kDeg) > 1e-9) ++failures[t];
        double rn = 0, re = 0;
        if (utmtmgr(&lab, -1, &rn, &re, &b, &l, mgr, 0) != res || std::fabs(rn - pn) > 0.51 ||
            std::fabs(re - pe) > 0.51)
          ++failures[t];
      }
    });
  }
  for (auto& th : threads) th.join();
  for (int t = 0; t < 4; ++t) EXPECT_EQ(failures[t], 0) << t;
  EXPECT_EQ(std::memcmp(&copy, &lab, sizeof lab), 0);
}

}  // namespace
