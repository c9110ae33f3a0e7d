// Tables of several values per node in their own sets: T3DTAB and T2DTAB (float32) in a
// tab3d_set, TDDTAB (float64) in a tabdd_set, made in the test with tab_adm_f from values of
// known bilinear functions, so every interpolated value has a closed form.
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <numbers>
#include <string>

#include "geokern.h"
#include "tables/table_fixture.hpp"

namespace {

constexpr double kDeg = std::numbers::pi / 180.0;
using gk::test::table_text;

const char* kManager =
    "#geoid  manager  777\nREC_TABLE\nstop\n"
    "#t3dtab  manager  770\nREC_TABLE\n"
    "vel3.01  1  0  4  4  geo_euref89  \"three values, geographic\"\n"
    "vel3w.01  1  0  4  4  geo_euref89  \"three values across 0 E\"\n"
    "vel3hole.01  1  0  4  4  geo_euref89  \"three values with a hole\"\n"
    "prj3.01  1  0  4  4  utm32_euref89  \"three values, projected\"\n"
    "vel3dbl.01  1  0  8  4  geo_euref89  \"three doubles: no page fits\"\n"
    "stop\n"
    "#t2dtab  manager  769\nREC_TABLE\n"
    "vel2.01  1  0  4  4  geo_euref89  \"two values\"\n"
    "stop\n"
    "#tddtab  manager  768\nREC_TABLE\n"
    "veldd.01  1  0  8  6  geo_euref89  \"two doubles\"\n"
    "velddf.01  1  0  4  4  geo_euref89  \"two floats in a double kind\"\n"
    "stop\n";

// Bilinear in (B, L) in degrees (or km for the projected table): interpolation reproduces
// them exactly, so the expected values need no table.
double f0(double b, double l) { return 1.5 + 0.25 * b - 0.5 * l + 0.01 * b * l; }
double f1(double b, double l) { return -2.0 + 0.125 * b + 0.75 * l - 0.02 * b * l; }
double f2(double b, double l) { return 3.0 - 0.5 * b + 0.0625 * l + 0.005 * b * l; }

class Tab3d : public gk::test::TableDir {
 protected:
  void SetUp() override {
    TableDir::SetUp();
    write("manager.tab", kManager);
  }
  void TearDown() override {
    tab3d_c(&set3_);
    tabdd_c(&setdd_);
    TableDir::TearDown();
  }
  // Makes a table of `values` values per node from f0, f1, f2 with tab_adm_f 'b'.
  int make(const char* name, int values, double b0, double b1, double l0, double l1, double db, double dl,
           const char* crd = "geo_euref89") {
    const std::string n = name;
    write(n + "Ex", table_text(name, b0, b1, l0, l1, db, dl, crd, f1, 12));
    if (values == 3) write(n + "Hx", table_text(name, b0, b1, l0, l1, db, dl, crd, f2, 12));
    write("in.txt", table_text(name, b0, b1, l0, l1, db, dl, crd, f0, 12));
    FILE* in = std::fopen(path("in.txt").c_str(), "r");
    FILE* trace = std::fopen(path("trace.txt").c_str(), "w");
    char report[GK_STATUS_LNG] = "";
    const int r = tab_adm_f(name, 'b', 0, 1, (dir_.string() + "/").c_str(), in, trace, report);
    std::fclose(in);
    std::fclose(trace);
    EXPECT_EQ(r, 0) << name << report;
    return r;
  }
  static geo_lab label(const char* mlb) {
    geo_lab g;
    EXPECT_EQ(conv_lab(mlb, &g, ""), CRD_LAB) << mlb;
    return g;
  }
  tab3d_set set3_{};
  tabdd_set setdd_{};
};

// Every value of each kind at points inside cells, on nodes and across the block boundary
// between columns 15 and 16, against the closed form.
TEST_F(Tab3d, InterpolatesEveryValueOfEachKind) {
  ASSERT_EQ(make("vel3.01", 3, 54, 56, 0, 19, 0.5, 1), 0);
  ASSERT_EQ(make("vel2.01", 2, 54, 56, 0, 19, 0.5, 1), 0);
  ASSERT_EQ(make("veldd.01", 2, 54, 56, 0, 19, 0.5, 1), 0);
  const geo_lab g = label("geo_euref89");
  const double pts[][2] = {{55.3, 7.7}, {54.0, 0.0}, {56.0, 0.0}, {56.0, 19.0}, {54.0, 19.0},
                           {55.5, 15.5}, {54.1, 15.99}, {55.75, 16.0}, {54.25, 18.2}};
  ASSERT_EQ(tab3d_i("vel3.01", T3DTAB, &set3_, nullptr), 1);
  for (const auto& p : pts) {
    double v[3] = {0, 0, 0};
    ASSERT_EQ(tab3d_val(&g, &set3_, p[0] * kDeg, p[1] * kDeg, v, nullptr), 0) << p[0] << " " << p[1];
    EXPECT_NEAR(v[0], f0(p[0], p[1]), 2e-6) << p[0] << " " << p[1];
    EXPECT_NEAR(v[1], f1(p[0], p[1]), 2e-6) << p[0] << " " << p[1];
    EXPECT_NEAR(v[2], f2(p[0], p[1]), 2e-6) << p[0] << " " << p[1];
  }
  ASSERT_EQ(tab3d_i("vel2.01", T2DTAB, &set3_, nullptr), 1);
  for (const auto& p : pts) {
    double v[3] = {0, 0, 7.0};
    ASSERT_EQ(tab3d_val(&g, &set3_, p[0] * kDeg, p[1] * kDeg, v, nullptr), 0);
    EXPECT_NEAR(v[0], f0(p[0], p[1]), 2e-6);
    EXPECT_NEAR(v[1], f1(p[0], p[1]), 2e-6);
    EXPECT_EQ(v[2], 7.0) << "a two-value table writes two values";
  }
  ASSERT_EQ(tabdd_i("veldd.01", TDDTAB, &setdd_), 1);
  for (const auto& p : pts) {
    double v[2] = {0, 0};
    ASSERT_EQ(tabdd_val(&g, &setdd_, p[0] * kDeg, p[1] * kDeg, v, nullptr), 0);
    // Doubles keep the written digits: the only error is the interpolation's rounding.
    EXPECT_NEAR(v[0], f0(p[0], p[1]), 1e-9);
    EXPECT_NEAR(v[1], f1(p[0], p[1]), 1e-9);
  }
}

// On the north-west corner the weights are zero: the node's own values, bit for bit as stored.
TEST_F(Tab3d, NorthWestCornerGivesNodeZero) {
  ASSERT_EQ(make("vel3.01", 3, 54, 56, 0, 19, 0.5, 1), 0);
  ASSERT_EQ(tab3d_i("vel3.01", T3DTAB, &set3_, nullptr), 1);
  const geo_lab g = label("geo_euref89");
  double v[3];
  ASSERT_EQ(tab3d_val(&g, &set3_, set3_.table.B_max, set3_.table.L_min, v, nullptr), 0);
  EXPECT_EQ(v[0], static_cast<double>(static_cast<float>(f0(56, 0))));
  EXPECT_EQ(v[1], static_cast<double>(static_cast<float>(f1(56, 0))));
  EXPECT_EQ(v[2], static_cast<double>(static_cast<float>(f2(56, 0))));
}

// A table in metres of a projected system.
TEST_F(Tab3d, ProjectedTable) {
  // Northings and eastings in km inside f, metres in the table.
  const std::string n = "prj3.01";
  auto g0 = [](double N, double E) { return f0(N / 1000.0 - 6000.0, E / 1000.0 - 500.0); };
  auto g1 = [](double N, double E) { return f1(N / 1000.0 - 6000.0, E / 1000.0 - 500.0); };
  auto g2 = [](double N, double E) { return f2(N / 1000.0 - 6000.0, E / 1000.0 - 500.0); };
  write(n + "Ex", table_text("prj3.01", 6000000, 6010000, 500000, 520000, 2000, 1000, "utm32_euref89", g1, 12));
  write(n + "Hx", table_text("prj3.01", 6000000, 6010000, 500000, 520000, 2000, 1000, "utm32_euref89", g2, 12));
  write("in.txt", table_text("prj3.01", 6000000, 6010000, 500000, 520000, 2000, 1000, "utm32_euref89", g0, 12));
  FILE* in = std::fopen(path("in.txt").c_str(), "r");
  char report[GK_STATUS_LNG] = "";
  ASSERT_EQ(tab_adm_f("prj3.01", 'b', 0, 1, (dir_.string() + "/").c_str(), in, nullptr, report), 0) << report;
  std::fclose(in);
  ASSERT_EQ(tab3d_i("prj3.01", T3DTAB, &set3_, nullptr), 1);
  const geo_lab g = label("utm32_euref89");
  double v[3];
  ASSERT_EQ(tab3d_val(&g, &set3_, 6003456.5, 517777.25, v, nullptr), 0);
  EXPECT_NEAR(v[0], g0(6003456.5, 517777.25), 2e-6);
  EXPECT_NEAR(v[1], g1(6003456.5, 517777.25), 2e-6);
  EXPECT_NEAR(v[2], g2(6003456.5, 517777.25), 2e-6);
  EXPECT_EQ(tab3d_val(&g, &set3_, 6010000.5, 510000, v, nullptr), ST_TABLE_AREA);
}

// A table given from 10 W to 10 E is stored from 350 E round through 0: longitudes written
// either way find the same nodes.
TEST_F(Tab3d, TableAcrossTheZeroMeridian) {
  auto w0 = [](double b, double l) { return f0(b, l < 180 ? l : l - 360); };
  const std::string n = "vel3w.01";
  auto w1 = [](double b, double l) { return f1(b, l < 180 ? l : l - 360); };
  auto w2 = [](double b, double l) { return f2(b, l < 180 ? l : l - 360); };
  write(n + "Ex", table_text("vel3w.01", 50, 52, -10, 10, 1, 1, "geo_euref89", w1, 12));
  write(n + "Hx", table_text("vel3w.01", 50, 52, -10, 10, 1, 1, "geo_euref89", w2, 12));
  write("in.txt", table_text("vel3w.01", 50, 52, -10, 10, 1, 1, "geo_euref89", w0, 12));
  FILE* in = std::fopen(path("in.txt").c_str(), "r");
  char report[GK_STATUS_LNG] = "";
  ASSERT_EQ(tab_adm_f("vel3w.01", 'b', 0, 1, (dir_.string() + "/").c_str(), in, nullptr, report), 0) << report;
  std::fclose(in);
  ASSERT_EQ(tab3d_i("vel3w.01", T3DTAB, &set3_, nullptr), 1);
  const geo_lab g = label("geo_euref89");
  for (double l : {-4.25, 355.75, 3.5, 363.5}) {
    double v[3];
    ASSERT_EQ(tab3d_val(&g, &set3_, 51.3 * kDeg, l * kDeg, v, nullptr), 0) << l;
    const double lw = l > 180 ? l - 360 : l;  // 355.75 is -4.25, 363.5 is 3.5
    EXPECT_NEAR(v[0], f0(51.3, lw), 2e-6) << l;
    EXPECT_NEAR(v[2], f2(51.3, lw), 2e-6) << l;
  }
  double v[3];
  EXPECT_EQ(tab3d_val(&g, &set3_, 51.3 * kDeg, 10.5 * kDeg, v, nullptr), ST_TABLE_AREA);
  EXPECT_EQ(tab3d_val(&g, &set3_, 51.3 * kDeg, -10.5 * kDeg, v, nullptr), ST_TABLE_AREA);
}

// A node without data in its third value refuses the cells around it, silently, with every
// output at its initial value; the neighbours' cells still interpolate.
TEST_F(Tab3d, HoleInOneValueRefusesTheCell) {
  const std::string n = "vel3hole.01";
  auto h2 = [](double b, double l) { return (b == 55 && l == 3) ? 9999.99 : f2(b, l); };
  write(n + "Ex", table_text("vel3hole.01", 54, 56, 0, 5, 1, 1, "geo_euref89", f1, 12));
  write(n + "Hx", table_text("vel3hole.01", 54, 56, 0, 5, 1, 1, "geo_euref89", h2, 12));
  write("in.txt", table_text("vel3hole.01", 54, 56, 0, 5, 1, 1, "geo_euref89", f0, 12));
  FILE* in = std::fopen(path("in.txt").c_str(), "r");
  char report[GK_STATUS_LNG] = "";
  ASSERT_EQ(tab_adm_f("vel3hole.01", 'b', 0, 1, (dir_.string() + "/").c_str(), in, nullptr, report), 0) << report;
  std::fclose(in);
  ASSERT_EQ(tab3d_i("vel3hole.01", T3DTAB, &set3_, nullptr), 1);
  const geo_lab g = label("geo_euref89");
  double v[3] = {1, 2, 3};
  std::strcpy(report, "untouched");
  EXPECT_EQ(tab3d_val(&g, &set3_, 55.5 * kDeg, 2.5 * kDeg, v, report), ST_TABLE_AREA);
  EXPECT_EQ(v[0], 9998.0);
  EXPECT_EQ(v[1], 9998.0);
  EXPECT_EQ(v[2], 9998.0);
  EXPECT_EQ(set3_.holes, 1);
  EXPECT_STREQ(report, "untouched");
  EXPECT_EQ(tab3d_val(&g, &set3_, 54.5 * kDeg, 3.5 * kDeg, v, report), ST_TABLE_AREA);
  EXPECT_EQ(set3_.holes, 2);
  ASSERT_EQ(tab3d_val(&g, &set3_, 55.5 * kDeg, 4.5 * kDeg, v, report), 0);
  EXPECT_NEAR(v[2], f2(55.5, 4.5), 2e-6);
}

// Openings that are refused: -500, nothing held open.
TEST_F(Tab3d, RefusedOpenings) {
  ASSERT_EQ(make("vel3.01", 3, 54, 56, 0, 4, 1, 1), 0);
  ASSERT_EQ(make("vel2.01", 2, 54, 56, 0, 4, 1, 1), 0);
  ASSERT_EQ(make("veldd.01", 2, 54, 56, 0, 4, 1, 1), 0);
  ASSERT_EQ(make("velddf.01", 2, 54, 56, 0, 4, 1, 1), 0);
  ASSERT_EQ(make("vel3dbl.01", 3, 54, 56, 0, 4, 1, 1), 0);
  struct Case {
    const char* name;
    int type;
  } cases3[] = {{"v3d", T3DTAB},       {"Vel3.01", T3DTAB},   {"vel2.01", T3DTAB},    {"vel3.01", T2DTAB},
                {"veldd.01", TDDTAB},  {"missing.01", T3DTAB}, {"vel3dbl.01", T3DTAB}, {"vel3.01", GEOID},
                {"/vel3.01", T3DTAB}};
  for (const auto& c : cases3) {
    EXPECT_EQ(tab3d_i(c.name, c.type, &set3_, nullptr), ST_TABLE_NAME) << c.name << " " << c.type;
    EXPECT_EQ(set3_.tab_init, 0) << c.name;
    EXPECT_EQ(set3_.table.fd, nullptr) << c.name;
  }
  Case casesdd[] = {{"vdd", TDDTAB}, {"velddf.01", TDDTAB}, {"vel2.01", T2DTAB}, {"vel3.01", T3DTAB}, {"veldd.01", T3DTAB}};
  for (const auto& c : casesdd) {
    EXPECT_EQ(tabdd_i(c.name, c.type, &setdd_), ST_TABLE_NAME) << c.name;
    EXPECT_EQ(setdd_.tab_init, 0) << c.name;
  }
  // A refused opening after a good one leaves the set closed, its file released.
  ASSERT_EQ(tab3d_i("vel3.01", T3DTAB, &set3_, nullptr), 1);
  EXPECT_EQ(tab3d_i("vel2.01", T3DTAB, &set3_, nullptr), ST_TABLE_NAME);
  EXPECT_EQ(set3_.tab_init, 0);
  const geo_lab g = label("geo_euref89");
  double v[3];
  EXPECT_EQ(tab3d_val(&g, &set3_, 55 * kDeg, 1 * kDeg, v, nullptr), ST_PROGRAM_FAULT);
}

// A point label whose coordinate system is not the table's; a closed set.
TEST_F(Tab3d, WrongLabelAndClosedSetAreReported) {
  ASSERT_EQ(make("vel3.01", 3, 54, 56, 0, 4, 1, 1), 0);
  ASSERT_EQ(make("veldd.01", 2, 54, 56, 0, 4, 1, 1), 0);
  const geo_lab other = label("geo_wgs84");
  char report[GK_STATUS_LNG] = "";
  double v[3];
  ASSERT_EQ(tab3d_i("vel3.01", T3DTAB, &set3_, nullptr), 1);
  EXPECT_EQ(tab3d_val(&other, &set3_, 55 * kDeg, 1 * kDeg, v, report), ST_TABLE_LABEL);
  EXPECT_NE(std::string(report).find("TABLE WRONG LABEL"), std::string::npos) << report;
  EXPECT_NE(std::string(report).find("tab3d_val"), std::string::npos) << report;
  EXPECT_EQ(v[0], 9998.0);
  ASSERT_EQ(tabdd_i("veldd.01", TDDTAB, &setdd_), 1);
  EXPECT_EQ(tabdd_val(&other, &setdd_, 55 * kDeg, 1 * kDeg, v, report), ST_TABLE_LABEL);
  EXPECT_NE(std::string(report).find("tabdd_val"), std::string::npos) << report;
  EXPECT_EQ(v[0], 99999999.0);
  EXPECT_EQ(v[1], 99999999.0);

  const geo_lab g = label("geo_euref89");
  EXPECT_EQ(tab3d_c(&set3_), 0);
  EXPECT_EQ(tab3d_c(&set3_), 0) << "closing a closed set";
  EXPECT_EQ(tab3d_val(&g, &set3_, 55 * kDeg, 1 * kDeg, v, report), ST_PROGRAM_FAULT);
  EXPECT_NE(std::string(report).find("SYSTEM/PROG FAULT"), std::string::npos) << report;
  EXPECT_NE(std::string(report).find("tab3d_val"), std::string::npos) << report;
  EXPECT_EQ(tabdd_c(&setdd_), 0);
  EXPECT_EQ(tabdd_val(&g, &setdd_, 55 * kDeg, 1 * kDeg, v, report), ST_PROGRAM_FAULT);
  tabdd_set fresh{};
  EXPECT_EQ(tabdd_val(&g, &fresh, 55 * kDeg, 1 * kDeg, v, report), ST_PROGRAM_FAULT);
}

// Two-value float tables are closed like three-value ones (a set never keeps a file after its
// closing); a set holding a kind its family never opens is left alone.
TEST_F(Tab3d, ClosingReleasesTwoValueTablesToo) {
  ASSERT_EQ(make("vel2.01", 2, 54, 56, 0, 4, 1, 1), 0);
  ASSERT_EQ(tab3d_i("vel2.01", T2DTAB, &set3_, nullptr), 1);
  EXPECT_EQ(tab3d_c(&set3_), 0);
  EXPECT_EQ(set3_.tab_init, 0);
  EXPECT_EQ(set3_.table.fd, nullptr);
  tab3d_set odd{};
  odd.tab_init = 1;
  odd.table.lab_type = GEOID;
  EXPECT_EQ(tab3d_c(&odd), 1);
  EXPECT_EQ(odd.tab_init, 1);
}

// The page cache: a second look-up in the same cell reads nothing; a block whose read failed
// leaves its page empty, so it is read again once the file is whole.
TEST_F(Tab3d, PageCacheAndReadErrors) {
  // 41 rows of 576 bytes: the blocks of the southern rows lie beyond the stream's buffer of
  // the first reads, so a read there goes to the file.
  ASSERT_EQ(make("vel3.01", 3, 54, 56, 0, 40, 0.05, 1), 0);
  ASSERT_EQ(tab3d_i("vel3.01", T3DTAB, &set3_, nullptr), 1);
  const geo_lab g = label("geo_euref89");
  double v[3];
  ASSERT_EQ(tab3d_val(&g, &set3_, 55.92 * kDeg, 3.3 * kDeg, v, nullptr), 0);
  EXPECT_EQ(set3_.loaded, 2);  // two rows of one block each
  EXPECT_EQ(set3_.in_pages, 2);
  ASSERT_EQ(tab3d_val(&g, &set3_, 55.93 * kDeg, 3.4 * kDeg, v, nullptr), 0);
  EXPECT_EQ(set3_.loaded, 2);
  EXPECT_EQ(set3_.in_pages, 6);

  const std::string whole = read("vel3.01");
  ASSERT_EQ(::truncate(path("vel3.01").c_str(), 64), 0);
  testing::internal::CaptureStdout();
  const int r = tab3d_val(&g, &set3_, 54.2 * kDeg, 35.5 * kDeg, v, nullptr);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(r, ST_TABLE_READ);
  EXPECT_NE(out.find("\n*** tab3d_val: ERROR input tab3de vel3.01"), std::string::npos) << out;
  EXPECT_NE(out.find(" blokaddr "), std::string::npos) << out;
  EXPECT_EQ(v[0], 9998.0);
  write("vel3.01", whole);
  ASSERT_EQ(tab3d_val(&g, &set3_, 54.2 * kDeg, 35.5 * kDeg, v, nullptr), 0);
  EXPECT_NEAR(v[1], f1(54.2, 35.5), 2e-6);
}

// Points outside the grid give -100 without a report; a table of one row has no cell.
TEST_F(Tab3d, OutsideTheGrid) {
  ASSERT_EQ(make("vel3.01", 3, 54, 56, 0, 4, 1, 1), 0);
  ASSERT_EQ(tab3d_i("vel3.01", T3DTAB, &set3_, nullptr), 1);
  const geo_lab g = label("geo_euref89");
  char report[GK_STATUS_LNG] = "";
  double v[3];
  for (const auto& p : {std::pair{53.99, 1.0}, {56.01, 1.0}, {55.0, 4.01}, {55.0, -0.01}, {-55.0, 2.0}}) {
    EXPECT_EQ(tab3d_val(&g, &set3_, p.first * kDeg, p.second * kDeg, v, report), ST_TABLE_AREA) << p.first;
    EXPECT_STREQ(report, "");
  }
  EXPECT_EQ(tab3d_val(&g, &set3_, NAN, 1.0 * kDeg, v, report), ST_TABLE_AREA);
}

// The text written by 't' is read back by 'b' into the same table, for each kind (doubles are
// written with two decimals, floats with the manager's).
TEST_F(Tab3d, TextRoundTripOfEachKind) {
  ASSERT_EQ(make("vel3.01", 3, 54, 56, 0, 19, 0.5, 1), 0);
  ASSERT_EQ(make("vel2.01", 2, 54, 56, 0, 19, 0.5, 1), 0);
  ASSERT_EQ(make("veldd.01", 2, 54, 56, 0, 19, 0.5, 1), 0);
  for (const char* name : {"vel3.01", "vel2.01", "veldd.01"}) {
    const std::string before = read(name);
    FILE* out = std::fopen(path("text.txt").c_str(), "w");
    char report[GK_STATUS_LNG] = "";
    ASSERT_EQ(tab_adm_f(name, 't', 1, 1, (dir_.string() + "/").c_str(), nullptr, out, report), 0) << report;
    std::fclose(out);
    std::filesystem::remove(path(name));
    FILE* in = std::fopen(path("text.txt").c_str(), "r");
    ASSERT_EQ(tab_adm_f(name, 'b', 1, 1, (dir_.string() + "/").c_str(), in, nullptr, report), 0) << name << report;
    std::fclose(in);
    if (std::string(name) != "veldd.01") {
      // f0..f2 need at most 4 decimals on these nodes: the floats come back unchanged.
      EXPECT_EQ(read(name), before) << name;
      continue;
    }
    ASSERT_EQ(tabdd_i(name, TDDTAB, &setdd_), 1);
    const geo_lab g = label("geo_euref89");
    for (double b : {54.0, 55.5, 56.0})
      for (double l : {0.0, 7.0, 16.0, 19.0}) {
        double v[2];
        ASSERT_EQ(tabdd_val(&g, &setdd_, b * kDeg, l * kDeg, v, nullptr), 0);
        EXPECT_NEAR(v[0], f0(b, l), 0.005 + 1e-9) << b << " " << l;
        EXPECT_NEAR(v[1], f1(b, l), 0.005 + 1e-9) << b << " " << l;
      }
  }
}

}  // namespace
