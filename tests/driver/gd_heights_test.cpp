// Heights in gd_trans and gd_t_val with the bundled EGM96 table: MSL <-> ellipsoidal heights
// against independent geoid heights (the PROJ rows of tests/tables/data/egm96_points.txt), the
// height request, height-datum pairs, missing tables and table values.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "driver/gd_fixture.hpp"
#include "geokern.h"

namespace {

using gk::test::Capture;
using gk::test::label;
using gk::test::Out;
using gk::test::run;

constexpr double kDeg = std::numbers::pi / 180.0;
constexpr double kEarth = 6.4e6;

struct GeoidPoint {
  double lat, lon, N;
};

// Rows computed with PROJ 9.1.1 on the same EGM96 15' grid, inside UTM zone 32's reach.
std::vector<GeoidPoint> geoid_points() {
  std::ifstream f(GEOKERN_TEST_SRC "/tables/data/egm96_points.txt");
  std::vector<GeoidPoint> rows;
  std::string line;
  while (std::getline(f, line)) {
    std::istringstream s(line);
    std::string kind;
    GeoidPoint p{};
    if (!(s >> kind >> p.lat >> p.lon >> p.N) || kind != "proj") continue;
    double lon = p.lon > 180 ? p.lon - 360 : p.lon;
    if (p.lat > 40 && p.lat < 72 && lon > 0 && lon < 18) rows.push_back(p);
  }
  EXPECT_GE(rows.size(), 1u);
  return rows;
}

class GdHeights : public ::testing::Test {
 protected:
  void TearDown() override { geoid_c(&set_, 0, nullptr); }
  geoid_set set_{};
};

TEST_F(GdHeights, MslHeightToEllipsoidalAndBack) {
  const geo_lab msl = label("utm32Nwgs84"), ell = label("geoEwgs84");
  for (const GeoidPoint& p : geoid_points()) {
    SCOPED_TRACE(p.lat);
    double n, e;
    ASSERT_GE(ptg(&msl, -1, p.lat * kDeg, p.lon * kDeg, &n, &e, "", nullptr), -1);
    const Out a = run(msl, ell, n, e, 100.0, set_);
    ASSERT_EQ(a.st, 0);
    EXPECT_NEAR(a.h, 100.0 + p.N, 1e-3);
    EXPECT_NEAR(a.n * kEarth, p.lat * kDeg * kEarth, 1e-3);
    EXPECT_NEAR(a.e * kEarth * std::cos(a.n), p.lon * kDeg * kEarth * std::cos(a.n), 1e-3);
    EXPECT_EQ(set_.tab_init, 1);  // opened on demand

    const Out b = run(ell, msl, a.n, a.e, a.h, set_);
    ASSERT_EQ(b.st, 0);
    EXPECT_NEAR(b.h, 100.0, 1e-3);
    EXPECT_NEAR(b.n, n, 1e-3);
    EXPECT_NEAR(b.e, e, 1e-3);

    // Forced geoid handling reports the geoid height; a point without height lies on the geoid.
    const Out c = run(msl, ell, n, e, 100.0, set_, 1);
    EXPECT_NEAR(c.g, p.N, 1e-3);
    const Out d = run(label("geo_wgs84"), ell, a.n, a.e, 0.0, set_);
    EXPECT_NEAR(d.h, p.N, 1e-3);
    // Cartesian output: the same ellipsoidal height through gtc.
    const geo_lab crt = label("crt_wgs84");
    const Out x = run(msl, crt, n, e, 100.0, set_);
    double X, Y, Z;
    gtc(&crt, +1, a.n, a.e, a.h, &X, &Y, &Z, "", nullptr);
    EXPECT_NEAR(x.n, X, 1e-3);
    EXPECT_NEAR(x.e, Y, 1e-3);
    EXPECT_NEAR(x.h, Z, 1e-3);
  }
}

TEST_F(GdHeights, EllipsoidalToMslKeepsThePlanePoint) {
  const geo_lab ell = label("utm32Eeuref89"), msl = label("utm32Nwgs84");
  const GeoidPoint p = geoid_points().front();
  double n, e;
  ptg(&ell, -1, p.lat * kDeg, p.lon * kDeg, &n, &e, "", nullptr);
  const Out a = run(ell, label("utm32Nwgs84"), n, e, 80.0, set_, 1);
  ASSERT_EQ(a.st, 0);
  EXPECT_NEAR(a.h, 80.0 - p.N, 1e-3);
  EXPECT_NEAR(a.g, p.N, 1e-3);
  // ETRS89 to WGS 84 is a zero shift, through cartesian coordinates and back.
  EXPECT_NEAR(a.n, n, 1e-4);
  EXPECT_NEAR(a.e, e, 1e-4);
  (void)msl;
}

TEST_F(GdHeights, NoGeoidWhenNotAskedFor) {
  const geo_lab ell = label("geoEwgs84"), msl = label("utm32Nwgs84"),
                msl2 = label("utm33Nwgs84");
  // Request -1: no tables even for 'E' to 'H'; the height passes through.
  Out a = run(ell, msl, 55 * kDeg, 9 * kDeg, 77.5, set_, -1);
  EXPECT_EQ(a.st, 0);
  EXPECT_EQ(a.h, 77.5);
  EXPECT_EQ(a.g, 0.0);
  EXPECT_EQ(set_.tab_init, 0);
  // 'H' to 'H' of one height datum: no look-up.
  a = run(msl, msl2, 6100000.0, 500000.0, 12.25, set_);
  EXPECT_EQ(a.st, 0);
  EXPECT_EQ(a.h, 12.25);
  EXPECT_EQ(set_.tab_init, 0);
}

TEST_F(GdHeights, IllegalPairOfHeightDatums) {
  geo_lab in = label("DK_utm32Heuref89_h_dvr90"), out = label("DK_utm32Heuref89_h_dvr90");
  in.u_c_lab.h_dtm = 203;   // category 2
  out.u_c_lab.h_dtm = 210;  // category 3
  out.u_c_lab.ch_tsum += 1;
  Capture cap;
  EXPECT_EQ(run(in, out, 6100000.0, 500000.0, 10.0, set_, 0, cap.stream()).st, ST_ILLEGAL);
  EXPECT_NE(cap.text().find("gd_trans(ill. kote TRF)"), std::string::npos) << cap.text();
}

TEST_F(GdHeights, MissingGeoidTablesFail) {
  namespace fs = std::filesystem;
  const geo_lab msl = label("utm32Nwgs84"), ell = label("geoEwgs84");
  char tmpl[] = "/tmp/gk_driver_XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const fs::path dir = tmpl;
  for (const char* f : {"def_grs.txt", "def_dtm.txt"})
    fs::copy_file(fs::path(GEOKERN_DATA_DIR) / f, dir / f);
  const std::string old_tabdir = gettabdir();
  const fs::path old_cwd = fs::current_path();
  fs::current_path(dir);
  settabdir((dir.string() + "/").c_str());
  Capture cap;
  const Out a = run(msl, ell, 6100000.0, 500000.0, 10.0, set_, 0, cap.stream());
  const Out b = run(msl, ell, 6100000.0, 500000.0, 10.0, set_, 0);
  settabdir(old_tabdir.c_str());
  fs::current_path(old_cwd);
  fs::remove_all(dir);
  EXPECT_EQ(a.st, ST_NO_GEOID);
  EXPECT_NE(cap.text().find("gd_trans(unintelligible labels)"), std::string::npos) << cap.text();
  EXPECT_EQ(b.st, ST_NO_GEOID);  // planned again, failed again: no made-up height
  // With the tables back the same labels work.
  EXPECT_EQ(run(msl, ell, 6100000.0, 500000.0, 10.0, set_).st, 0);
}

TEST_F(GdHeights, GeoidSetNotZeroInitialised) {
  geoid_set set;
  std::memset(&set, 0xA5, sizeof set);
  const geo_lab msl = label("utm32Nwgs84"), ell = label("geoEwgs84");
  const GeoidPoint p = geoid_points().front();
  double n, e;
  ptg(&msl, -1, p.lat * kDeg, p.lon * kDeg, &n, &e, "", nullptr);
  const Out a = run(msl, ell, n, e, 1.0, set);
  EXPECT_EQ(a.st, 0);
  EXPECT_NEAR(a.h, 1.0 + p.N, 1e-3);
  geoid_c(&set, 0, nullptr);
}

TEST_F(GdHeights, TableValueOfTheGeoid) {
  const geo_lab geo = label("geo_euref89");
  double v = 0;
  char report[GK_STATUS_LNG] = "";
  EXPECT_EQ(gd_t_val(&geo, 55 * kDeg, 9 * kDeg, &v, &set_, report), ST_TABLE_NONE);
  EXPECT_NE(std::string(report).find("TABLE NONE FOUND"), std::string::npos) << report;
  EXPECT_NE(std::string(report).find("gd_t_val"), std::string::npos) << report;
  ASSERT_EQ(geoid_i("STD", GEOID, &set_, report), 1) << report;
  for (const GeoidPoint& p : geoid_points()) {
    EXPECT_EQ(gd_t_val(&geo, p.lat * kDeg, p.lon * kDeg, &v, &set_, report), 0) << report;
    EXPECT_NEAR(v, p.N, 1e-3);
  }
}

}  // namespace
