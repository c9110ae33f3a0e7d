// The bundled EGM96 15' table, opened through the standard geoid list of the installation's
// manager.tab, against independent geoid heights (tests/tables/data/egm96_points.txt).
#include <gtest/gtest.h>

#include <fstream>
#include <numbers>
#include <sstream>
#include <string>

#include "geokern.h"

namespace {

constexpr double kDeg = std::numbers::pi / 180.0;

TEST(Egm96, StandardListAgreesWithPublishedAndIndependentValues) {
  settabdir(GEOKERN_DATA_DIR "/");
  geoid_set set{};
  char report[GK_STATUS_LNG] = "";
  ASSERT_EQ(geoid_i("STD", GEOID, &set, report), 1) << report;
  EXPECT_STREQ(set.tables[0].mlb, "egm96g.01");
  geo_lab wgs, etrs;
  ASSERT_EQ(conv_lab("geo_wgs84", &wgs, ""), CRD_LAB);
  ASSERT_EQ(conv_lab("geo_etrs89", &etrs, ""), CRD_LAB);

  std::ifstream in(GEOKERN_TEST_SRC "/tables/data/egm96_points.txt");
  ASSERT_TRUE(in.good());
  std::string line;
  int rows = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    std::string kind;
    double lat, lon, want;
    ASSERT_TRUE(s >> kind >> lat >> lon >> want) << line;
    // nga: the harmonic model itself; bilinear interpolation in the 15' grid departs from it by
    // a few centimetres in these smooth areas (up to decimetres in high mountains), so 0.10 m.
    // proj: the same grid and the same bilinear interpolation; 1 cm, although the two agree to
    // the float32 resolution of the grid values (about 1e-5 m).
    const double tol = kind == "nga" ? 0.10 : 0.01;
    for (const geo_lab* lab : {&wgs, &etrs}) {
      double v = 0;
      ASSERT_EQ(grid_val(lab, &set, lat * kDeg, lon * kDeg, &v, report), 0) << line << report;
      EXPECT_NEAR(v, want, tol) << line;
    }
    ++rows;
  }
  EXPECT_EQ(rows, 22);
  geoid_c(&set, 0, nullptr);
}

}  // namespace
