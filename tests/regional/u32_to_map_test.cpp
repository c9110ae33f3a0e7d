// u32_to_map: sheets of points well inside their sheets, expected from the sheet grids'
// definitions (edges, sheet sizes, the shifted areas and the numbering of quadrants and
// sub-quadrants) worked out here; the eastern grid; the sides of the covered area.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "driver/gd_fixture.hpp"
#include "geokern.h"
#include "regional/map_sheet.hpp"

namespace {

// The main grid in "gs" (x north, y growing westwards): western edge, southern edge, sheet
// width and height; the eastern grid in utm33_ed50: western and southern edge, width, height.
constexpr double kWest = 197730.34386, kSouth = -90391.0144, kW = 14123, kH = 11298;
constexpr double kWest33 = 424400, kSouth33 = 5996400, kW33 = 14150, kH33 = 11300;

struct Shift {
  double x0, x1, y0, y1, dN, dE;
};
// The shifted areas of the main grid, first match wins.
constexpr Shift kShifts[] = {
    {271173.0432, 316368.5504, -28247.19198, 37662.92264, 0, 9415},
    {184548.321066, 195847.197866, -80033.71061, -65910.11462, -3766, 4707},
    {180782.0288, 192080.9056, -84741.57594, -70617.97995, -3766, 4707},
    {241042.705068, 271173.0431, -56494.38396, -28247.19198, 7532, 0},
};

struct Sheet {
  int number;  // sheet number x 100 + code
  std::string text;
};

// The 1:25000 sheet of column c (from the west) and row r (from the south) of a grid whose
// 1:100000 numbers begin at base. A 1:100000 sheet is 4 x 4 sheets; its quadrants are
// I north-east, II south-east, III south-west, IV north-west, each of four sub-quadrants
// NØ (1), SØ (2), SV (3), NV (4).
Sheet expected(int c, int r, int base) {
  const int m = 100 * (c / 4) + r / 4 + base;
  const bool east = c % 4 >= 2, north = r % 4 >= 2;
  const int q = north ? (east ? 1 : 4) : (east ? 2 : 3);
  const bool sub_east = c % 2 == 1, sub_north = r % 2 == 1;
  const int s = sub_north ? (sub_east ? 1 : 4) : (sub_east ? 2 : 3);
  static const char* kQuadrant[] = {"", "I", "II", "III", "IV"};
  static const char* kSub[] = {"", "N\xD8", "S\xD8", "SV", "NV"};
  return {m * 100 + 10 * q + s, std::to_string(m) + " " + kQuadrant[q] + " " + kSub[s]};
}

// Column and row of a main-grid point, with its distance from the nearest sheet edge.
Sheet main_expected(double x, double y, double* margin) {
  double dN = 0, dE = 0;
  for (const Shift& s : kShifts) {
    if (s.x0 <= x && x <= s.x1 && s.y0 <= y && y <= s.y1) {
      dN = s.dN;
      dE = s.dE;
      break;
    }
  }
  const double fc = (kWest + dE - y) / kW, fr = (x + dN - kSouth) / kH;
  const int c = static_cast<int>(std::floor(fc)), r = static_cast<int>(std::floor(fr));
  *margin = std::min({(fc - c) * kW, (c + 1 - fc) * kW, (fr - r) * kH, (r + 1 - fr) * kH});
  return expected(c, r, 1010);
}

// Centre of sheet (c, r) of the main grid under the shift of an area.
void main_centre(int c, int r, const Shift* s, double* x, double* y) {
  *y = kWest + (s ? s->dE : 0) - (c + 0.5) * kW;
  *x = kSouth - (s ? s->dN : 0) + (r + 0.5) * kH;
}

// gs and utm33_ed50 points into utm32_ed50 through the general driver.
void to_utm32(const char* from, double n, double e, double* N, double* E) {
  static const geo_lab u32 = gk::test::label("utm32_ed50");
  const geo_lab lab = gk::test::label(from);
  geoid_set set{};
  const auto r = gk::test::run(lab, u32, n, e, 0.0, set, -1);
  ASSERT_EQ(r.st, 0) << from << " " << n << " " << e;
  *N = r.n;
  *E = r.e;
}

// Main-grid points, given by their sheet or their gs coordinates, one or more in every
// shifted area and beside them.
TEST(MapSheet, MainGridSheetsWellInside) {
  struct Case {
    double x, y;
  };
  std::vector<Case> cases;
  // Sheet centres outside the shifted areas, among them c = 20, r = 12: 1513 III SV.
  for (const auto& [c, r] : {std::pair{20, 12}, {0, 0}, {27, 31}, {5, 17}, {11, 26}, {14, 9},
                             {21, 22}, {3, 38}, {17, 5}, {8, 33}})
    cases.push_back({kSouth + (r + 0.5) * kH, kWest - (c + 0.5) * kW});
  // Inside the shifted areas (centres of their shifted sheets and other points).
  for (const auto& [c, r] : {std::pair{13, 33}, {15, 34}, {12, 32}}) {
    double x, y;
    main_centre(c, r, &kShifts[0], &x, &y);
    cases.push_back({x, y});
  }
  double x, y;
  main_centre(19, 24, &kShifts[1], &x, &y);
  cases.push_back({x, y});
  cases.push_back({182000.0, -83000.0});  // second part of the second area only
  main_centre(17, 31, &kShifts[3], &x, &y);
  cases.push_back({x, y});
  cases.push_back({262000.0, -50000.0});
  // Beside the areas: unshifted sheets.
  cases.push_back({300000.0, 45000.0});
  cases.push_back({200000.0, -75000.0});

  int in_areas = 0;
  for (const Case& k : cases) {
    double margin = 0;
    const Sheet want = main_expected(k.x, k.y, &margin);
    bool in_area = false;
    for (const Shift& s : kShifts) in_area |= s.x0 <= k.x && k.x <= s.x1 && s.y0 <= k.y && k.y <= s.y1;
    in_areas += in_area;
    ASSERT_GT(margin, 500.0) << k.x << " " << k.y;  // well inside its sheet
    char text[gk::sheet::kSheetText];
    EXPECT_EQ(gk::sheet::main_grid(k.x, k.y, text), want.number) << k.x << " " << k.y;
    EXPECT_EQ(std::string(text), want.text) << k.x << " " << k.y;
  }
  EXPECT_EQ(in_areas, 7);
  // The example of the sheet names.
  EXPECT_EQ(expected(20, 12, 1010).number, 151333);
  EXPECT_EQ(expected(20, 12, 1010).text, "1513 III SV");
}

// In the first shifted area the sheet edges lie 9415 m further west (y): a point 3000 m west
// of an unshifted edge belongs to the column east of it.
TEST(MapSheet, ShiftedAreaMovesTheEdges) {
  const double x = 290000.0;
  const double edge = kWest - 14 * kW;  // between columns 13 and 14 without the shift
  char text[gk::sheet::kSheetText];
  const int got = gk::sheet::main_grid(x, edge + 3000.0, text);
  const int r = static_cast<int>(std::floor((x - kSouth) / kH));
  const int c = static_cast<int>(std::floor((kWest + 9415.0 - edge - 3000.0) / kW));
  EXPECT_EQ(c, 14);
  EXPECT_EQ(got, expected(c, r, 1010).number);
  // Without the shift (just outside the area) the same y is in column 13.
  EXPECT_EQ(gk::sheet::main_grid(kShifts[0].x0 - 1000.0, edge + 3000.0, text),
            expected(13, static_cast<int>(std::floor((kShifts[0].x0 - 1000.0 - kSouth) / kH)),
                     1010)
                .number);
}

TEST(MapSheet, MainGridSides) {
  char text[gk::sheet::kSheetText] = "x";
  EXPECT_EQ(gk::sheet::main_grid(100000.0, kWest + 1.0, text), 1);
  EXPECT_EQ(gk::sheet::main_grid(361564.0576 + 1.0, 0.0, text), 2);
  EXPECT_EQ(gk::sheet::main_grid(kSouth - 1.0, 0.0, text), 3);
}

TEST(MapSheet, EasternGridSheetsWellInside) {
  for (const auto& [c, r] : {std::pair{0, 0}, {3, 10}, {4, 11}, {5, 12}, {6, 10}, {11, 39}}) {
    const double N = kSouth33 + (r + 0.5) * kH33, E = kWest33 + (c + 0.5) * kW33;
    const Sheet want = expected(c, r, 1710);
    char text[gk::sheet::kSheetText];
    EXPECT_EQ(gk::sheet::eastern(N, E, text), want.number) << c << " " << r;
    EXPECT_EQ(std::string(text), want.text);
  }
  // Just west of the grid's western edge: counted in the first column.
  char text[gk::sheet::kSheetText];
  EXPECT_EQ(gk::sheet::eastern(kSouth33 + 5.5 * kH33, kWest33 - 300.0, text),
            expected(0, 5, 1710).number);
  EXPECT_EQ(gk::sheet::eastern(6100000.0, 594200.0 + 1.0, text), 4);
  EXPECT_EQ(gk::sheet::eastern(6448400.0 + 1.0, 500000.0, text), 2);
  EXPECT_EQ(gk::sheet::eastern(kSouth33 - 1.0, 500000.0, text), 3);
}

// The whole function on utm32_ed50 points made from sheet centres of both grids.
TEST(MapSheet, U32ToMapOnSheetCentres) {
  struct Case {
    const char* system;
    int c, r;
    const Shift* shift;
  } cases[] = {
      {"gs", 20, 12, nullptr},  // 1513 III SV
      {"gs", 14, 9, nullptr},     {"gs", 21, 22, nullptr},   {"gs", 8, 33, nullptr},
      {"gs", 25, 18, nullptr},    {"gs", 13, 33, &kShifts[0]}, {"gs", 19, 24, &kShifts[1]},
      {"gs", 17, 31, &kShifts[3]},
      // Bornholm
      {"utm33_ed50", 4, 11, nullptr}, {"utm33_ed50", 5, 12, nullptr},
      {"utm33_ed50", 3, 10, nullptr}, {"utm33_ed50", 6, 11, nullptr},
  };
  for (const Case& k : cases) {
    const bool gs = std::strcmp(k.system, "gs") == 0;
    double n, e;
    if (gs) {
      main_centre(k.c, k.r, k.shift, &n, &e);
    } else {
      n = kSouth33 + (k.r + 0.5) * kH33;
      e = kWest33 + (k.c + 0.5) * kW33;
    }
    double N = 0, E = 0;
    to_utm32(k.system, n, e, &N, &E);
    const Sheet want = expected(k.c, k.r, gs ? 1010 : 1710);
    char text[gk::sheet::kSheetText] = "junk";
    EXPECT_EQ(u32_to_map(N, E, text), want.number) << k.system << " " << k.c << " " << k.r;
    EXPECT_EQ(std::string(text), want.text);
  }
  char text[gk::sheet::kSheetText];
  double N, E;
  to_utm32("gs", kSouth + 12.5 * kH, kWest - 20.5 * kW, &N, &E);
  ASSERT_EQ(u32_to_map(N, E, text), 151333);
  EXPECT_STREQ(text, "1513 III SV");
  EXPECT_EQ(u32_to_map(N, E, nullptr), 151333);  // no text wanted
}

TEST(MapSheet, U32ToMapSides) {
  struct Case {
    double N, E;
    int want;
  } cases[] = {
      {5700000, 100000, -2},  // far outside in both
      {5700000, 1300000, -2},
      {7000000, 100000, -2},
      {5700000, 500000, 3},   // south
      {6200000, 300000, 1},   // west
      {6200000, 995000, 4},   // east
      {6500000, 500000, 2},   // north
      {5985000, 600000, 3},
      // beyond the eastern grid, reached through utm33_ed50
      {6100000, 985000, 4},
      {6470000, 800000, 2},
      {6000000, 800000, 3},
  };
  for (const Case& k : cases) {
    char text[gk::sheet::kSheetText] = "junk";
    EXPECT_EQ(u32_to_map(k.N, k.E, text), k.want) << k.N << " " << k.E;
    EXPECT_STREQ(text, "");
  }
}

TEST(MapSheet, U32ToMapBadPoints) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  char text[gk::sheet::kSheetText] = "junk";
  EXPECT_EQ(u32_to_map(nan, 600000, text), -1);
  EXPECT_STREQ(text, "");
  EXPECT_EQ(u32_to_map(6200000, nan, text), -1);
  EXPECT_EQ(u32_to_map(inf, -inf, text), -1);
}

// Without definition files no label can be read: -1 and the label's name on standard error.
TEST(MapSheetDeathTest, LabelNotReadable) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        char dir[] = "/tmp/gk_sheet_XXXXXX";
        if (mkdtemp(dir) == nullptr || chdir(dir) != 0) std::exit(2);
        settabdir((std::string(dir) + "/").c_str());
        char text[gk::sheet::kSheetText];
        const int r = u32_to_map(6200000, 600000, text);
        rmdir(dir);
        std::exit(r == -1 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "label ej kendt \\(conv_lab\\), utm32_ed50");
}

}  // namespace
