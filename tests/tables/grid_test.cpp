// Table files, table administration and grid interpolation on small tables made in the test:
// a 4 x 4 geographic geoid, a projected terrain table, a double table and one with a hole.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <sstream>
#include <string>

#include "geokern.h"
#include "tables/table_fixture.hpp"

namespace {

// Geographic points go to grid_val in radians, and the limits in an opened label are radians too,
// while table texts and the head of a geographic table file hold degrees. Projected coordinates
// are metres everywhere and take no factor.
constexpr double kDeg = std::numbers::pi / 180.0;

// In a REC_TABLE entry the third number gives the record: 4 for float32, 8 for double, -4 for
// integers; the fourth is the number of decimals in text output. Tests depend on the exact text:
// ManagerListing expects 7 geoids + 1 terrain table = 8 entries, and StandardListFailures searches
// for the lines geo4x4.01, stop and REC_TABLE directly after each other.
const char* kManager =
    "#geoid  manager  777\n"
    "STD  STD\n"
    "STD list\n"
    "geo4x4.01\n"
    "stop\n"
    "REC_TABLE\n"
    "geo4x4.01  2  0  4  3  geo_euref89  \"test geoid 4 x 4\"\n"
    "geodbl.01  2  0  8  2  geo_euref89  \"double test geoid\"\n"
    "geohole.01  1  0  4  3  geo_euref89  \"geoid with a hole\"\n"
    "geoint.01  1  0  -4  3  geo_euref89  \"integer test geoid\"\n"
    "geo20.01  1  0  4  3  geo_euref89  \"20 columns\"\n"
    "geoglob.01  1  0  4  3  geo_euref89  \"whole globe from -180\"\n"
    "geoed50.01  1  0  4  3  geo_ed50  \"on another datum\"\n"
    "stop\n"
    "#dtmtab  manager  776\n"
    "REC_TABLE\n"
    "prj4x4.01  1  0  4  2  utm32_euref89  \"projected test table\"\n"
    "stop\n";

// Linear in both coordinates, so bilinear interpolation reproduces it exactly.
double lin(double B, double L) { return 10.0 + 0.5 * B + 0.25 * L; }

// Text of a table with limits (degrees or metres), values f(lat or N, lon or E) row by row.
using gk::test::table_text;

// Most tests follow one path: table_text gives a text, make turns it into a binary file in dir_,
// geoid_i opens that into set_, grid_val interpolates and geoid_c closes the set. Tests of the
// reader call conv_tab instead; a positive result leaves the file open in u_t_lab.fd, and the test
// must close it itself.
class Tables : public gk::test::TableDir {
 protected:
  void SetUp() override {
    TableDir::SetUp();
    // The manager has to be there before the first table is made, because the creator looks the
    // table's name up in it and refuses a name it does not find.
    write("manager.tab", kManager);
    // The standard list names geo4x4.01: a named geoid is opened together with that list.
    make_geo4x4();
  }
  // Makes a binary table from text with tab_adm_f mode 'b' (limits in the text, no block lines).
  int make(const char* name, const std::string& text, int blocks = 0) {
    // in.txt and trace.txt are overwritten by the next call, so a test that wants to look at
    // either must do so before making another table.
    write("in.txt", text);
    FILE* in = std::fopen(path("in.txt").c_str(), "r");
    FILE* trace = std::fopen(path("trace.txt").c_str(), "w");
    char report[GK_STATUS_LNG] = "";
    const int r = tab_adm_f(name, 'b', blocks, 1, (dir_.string() + "/").c_str(), in, trace, report);
    std::fclose(in);
    std::fclose(trace);
    // ADD_FAILURE puts the creator's report in the test log but does not end the test, so callers
    // wrap make in ASSERT_EQ(..., 0) to stop there.
    if (r != 0) ADD_FAILURE() << report;
    return r;
  }
  // Writes the table with mode 't' and third argument 1. Text obtained here therefore goes back
  // through make with blocks = 1, not with the default 0 that suits table_text.
  std::string as_text(const char* name) {
    FILE* out = std::fopen(path("out.txt").c_str(), "w");
    char report[GK_STATUS_LNG] = "";
    const int r = tab_adm_f(name, 't', 1, 1, (dir_.string() + "/").c_str(), nullptr, out, report);
    std::fclose(out);
    EXPECT_EQ(r, 0) << report;
    return read("out.txt");
  }
  // Rows 54 to 57 and columns 8 to 11 with values from lin: 39.0 in the south-west corner, 41.25
  // in the north-east. It returns void because ASSERT_EQ can only be used in a function without a
  // result.
  void make_geo4x4() { ASSERT_EQ(make("geo4x4.01", table_text("geo4x4.01", 54, 57, 8, 11, 1, 1, "geo_euref89", lin)), 0); }
  // For coordinate systems, not tables: conv_lab answers a table name with the table's type, GEOID
  // for instance, and the check for CRD_LAB would fail.
  static geo_lab label(const char* mlb) {
    geo_lab g;
    EXPECT_EQ(conv_lab(mlb, &g, ""), CRD_LAB) << mlb;
    return g;
  }
  // Starts zeroed, which is the closed state (tab_init 0). Tests that open it close it with
  // geoid_c, so that its table files do not stay open.
  geoid_set set_{};
};

// The file has four columns but stores 16 per row, a full block: estop is 16, and a block of 16
// float32 values is 64 bytes, here also a whole row. With the 64-byte head the file is 64 + 4 x 16
// x 4 = 320 bytes.
TEST_F(Tables, OpenedLabelHasTheGeometryOfTheHead) {
  make_geo4x4();
  geo_lab g;
  ASSERT_EQ(conv_tab("geo4x4.01", nullptr, &g, ""), GEOID);
  const tab_lab& t = g.u_t_lab;
  EXPECT_EQ(t.n_max, 4);
  EXPECT_EQ(t.e_max, 4);
  EXPECT_EQ(t.estop, 16);
  EXPECT_EQ(t.blk_size, 64);
  EXPECT_EQ(t.row_size, 64);
  EXPECT_EQ(t.table_mark, 777);
  EXPECT_EQ(t.compl_, 2);
  EXPECT_EQ(t.datum, 4);
  EXPECT_NEAR(t.B_min, 54 * kDeg, 1e-15);
  EXPECT_NEAR(t.L_ext, 3 * kDeg, 1e-15);
  EXPECT_EQ(t.global, 0);
  EXPECT_EQ(read("geo4x4.01").size(), 64u + 4 * 16 * 4);
  // t refers into g, so this closes the file that conv_tab opened; g is not used after it.
  std::fclose(t.fd);

  // The label reader hands table names to the table reader.
  geo_lab viaLab;
  EXPECT_EQ(conv_lab("geo4x4.01", &viaLab, ""), GEOID);
  if (viaLab.u_t_lab.fd) std::fclose(viaLab.u_t_lab.fd);
}

// The western limit -180 is kept as +180, and columns are counted eastwards from there. Longitude
// 90 lies 270 degrees on, at column 3 of the 90-degree grid; -45 lies 135 degrees on, midway
// between column 1 (-90) and column 2 (0), which gives -45.
TEST_F(Tables, WholeGlobeKeepsItsFirstColumnLongitude) {
  ASSERT_EQ(make("geoglob.01", table_text("geoglob.01", -90, 90, -180, 180, 90, 90, "geo_euref89",
                                           [](double b, double l) { return b + l; })), 0);
  // The result is the number of opened tables: the named one, placed first, and geo4x4.01 from the
  // standard list.
  ASSERT_EQ(geoid_i("geoglob.01", GEOID, &set_, nullptr), 2);
  const tab_lab& t = set_.tables[0];
  EXPECT_EQ(t.global, 0);  // the manager entry's flag replaces the derived one
  EXPECT_NEAR(t.L_ext, 2 * std::numbers::pi, 1e-12);
  EXPECT_NEAR(t.L_min, std::numbers::pi, 1e-12);
  geo_lab p = label("geo_euref89");
  double v = 0;
  // Node (lat 0, lon 90) holds 90; lon -90 (= 270) holds -90; lon -0.5 lies between 0 and 90? no:
  // between -90 and 0, so it is looked up at 359.5.
  for (auto [lon, want] : {std::pair{90.0, 90.0}, {-90.0, -90.0}, {270.0, -90.0}, {-45.0, -45.0}, {0.0, 0.0}}) {
    ASSERT_EQ(grid_val(&p, &set_, 0.0, lon * kDeg, &v, nullptr), 0) << lon;
    EXPECT_NEAR(v, want, 1e-4) << lon;
  }
  geoid_c(&set_, 0, nullptr);
}

// The points take in the four corners, where the northern row or eastern column has no neighbour
// beyond it and the interpolation cell must be chosen inwards, besides edges, a node and cell
// interiors.
TEST_F(Tables, BilinearValuesAtNodesCentresAndEdges) {
  make_geo4x4();
  char report[GK_STATUS_LNG] = "";
  ASSERT_EQ(geoid_i("geo4x4.01", GEOID, &set_, report), 2) << report;
  geo_lab p = label("geo_wgs84");  // datums 1 and 4 are accepted together
  struct Case {
    double B, L;
  } cases[] = {{57, 8},      {54, 11},    {55, 9},     {56.5, 9.5},  {55.5, 10.5}, {54, 9.25},
               {57, 10.75},  {55.3, 8},   {55.3, 11},  {54.0, 8.0},  {56.9999, 10.9999}};
  for (const auto& c : cases) {
    double v = 0;
    ASSERT_EQ(grid_val(&p, &set_, c.B * kDeg, c.L * kDeg, &v, report), 0) << c.B << " " << c.L << report;
    EXPECT_NEAR(v, lin(c.B, c.L), 2e-6) << c.B << " " << c.L;  // float32 storage of ~40 m values
  }
  double v = 0;
  // Two tables (the named one and the standard list) and neither covers the point.
  EXPECT_EQ(grid_val(&p, &set_, 53.9 * kDeg, 9 * kDeg, &v, report), ST_TABLE_NONE);
  // 9999.9 is what grid_val leaves in the value when it has no height to give; it is set here
  // together with an error status, and for holes together with status 0.
  EXPECT_EQ(v, 9999.9);
  EXPECT_NE(std::string(report).find("grid_val(geoid)"), std::string::npos) << report;
  // A projected point never selects a geographic table.
  geo_lab u = label("utm32_euref89");
  // With several tables open the status is ST_TABLE_NONE. A set with a single table gives
  // ST_TABLE_AREA for the same kind of miss, as the projected table further down shows.
  EXPECT_EQ(grid_val(&u, &set_, 6100000, 500000, &v, report), ST_TABLE_NONE);
  // Another datum is refused.
  geo_lab ed = label("geo_ed50");
  EXPECT_EQ(grid_val(&ed, &set_, 55 * kDeg, 9 * kDeg, &v, report), ST_TABLE_LABEL);
  geoid_c(&set_, 0, nullptr);
}

TEST_F(Tables, DoubleIntegerAndProjectedTables) {
  // The product term makes the surface curved, yet it stays linear along each parallel and
  // meridian, which is all that bilinear interpolation needs to be exact.
  auto curved = [](double b, double l) { return 1.0 + b * l / 100.0; };
  ASSERT_EQ(make("geodbl.01", table_text("geodbl.01", 54, 57, 8, 11, 1, 1, "geo_euref89", curved)), 0);
  ASSERT_EQ(make("geoint.01", table_text("geoint.01", 54, 57, 8, 11, 1, 1, "geo_euref89", lin)), 0);
  ASSERT_EQ(make("prj4x4.01", table_text("prj4x4.01", 6000000, 6003000, 500000, 503000, 1000, 1000, "utm32_euref89",
                                          [](double n, double e) { return (n - 6000000) / 1000 + 2 * (e - 500000) / 1000; })),
            0);
  geo_lab p = label("geo_euref89");
  double v = 0;
  ASSERT_EQ(geoid_i("geodbl.01", GEOID, &set_, nullptr), 2);
  // Cell centre: the mean of the four corners (bilinear of b*l is exact, too).
  ASSERT_EQ(grid_val(&p, &set_, 55.5 * kDeg, 9.5 * kDeg, &v, nullptr), 0);
  // The corner products 495, 550, 504 and 560 have the mean 527.25 = 55.5 x 9.5, so the value is
  // 6.2725. A tolerance of 1e-12 is far below float32 resolution and holds only if the nodes are
  // stored and read as doubles.
  EXPECT_NEAR(v, curved(55.5, 9.5), 1e-12);
  // Asked for while geodbl.01 is still open in the set. The value below tells the two apart:
  // geoint.01 gives 40.0625 at that point, geodbl.01 would give about 6.39.
  ASSERT_EQ(geoid_i("geoint.01", GEOID, &set_, nullptr), 2);
  ASSERT_EQ(grid_val(&p, &set_, 55.25 * kDeg, 9.75 * kDeg, &v, nullptr), 0);
  EXPECT_NEAR(v, lin(55.25, 9.75), 2e-6);  // micrometre integers
  geoid_c(&set_, 0, nullptr);

  // One table, not two: the standard geoid list is joined to a named geoid, not to a terrain
  // table.
  ASSERT_EQ(geoid_i("prj4x4.01", DTMTAB, &set_, nullptr), 1);
  EXPECT_EQ(set_.tables[0].projection, 32);
  geo_lab u = label("utm32_euref89");
  ASSERT_EQ(grid_val(&u, &set_, 6001500, 502250, &v, nullptr), 0);
  // The point is 1.5 steps north and 2.25 steps east of the south-west corner, and the surface
  // counts eastward steps twice: 1.5 + 2 x 2.25 = 6.
  EXPECT_NEAR(v, 1.5 + 4.5, 1e-5);
  ASSERT_EQ(grid_val(&u, &set_, 6000000, 503000, &v, nullptr), 0);  // south-east corner
  EXPECT_NEAR(v, 6.0, 1e-5);
  EXPECT_EQ(grid_val(&p, &set_, 55 * kDeg, 9 * kDeg, &v, nullptr), ST_TABLE_AREA);
  geoid_c(&set_, 0, nullptr);
}

// A single missing corner spoils the whole cell. The point 55.5, 9.5 uses the nodes 55 and 56 by 9
// and 10, among them the hole at 56, 9; the point 54.5, 10.5 lies in a cell without it and gets
// its normal value.
TEST_F(Tables, HoleGivesNoValueAndIsCounted) {
  ASSERT_EQ(make("geohole.01", table_text("geohole.01", 54, 57, 8, 11, 1, 1, "geo_euref89",
                                           [](double b, double l) { return b == 56 && l == 9 ? 9999.99 : 1.0; })),
            0);
  ASSERT_EQ(geoid_i("geohole.01", GEOID, &set_, nullptr), 2);
  geo_lab p = label("geo_euref89");
  double v = 0;
  // Status 0 although there is no height: the point is inside the table, so a caller has to look
  // at the value 9999.9 or at set_.holes to notice the hole.
  EXPECT_EQ(grid_val(&p, &set_, 55.5 * kDeg, 9.5 * kDeg, &v, nullptr), 0);
  EXPECT_EQ(v, 9999.9);
  EXPECT_EQ(set_.holes, 1);
  EXPECT_EQ(grid_val(&p, &set_, 54.5 * kDeg, 10.5 * kDeg, &v, nullptr), 0);
  EXPECT_NEAR(v, 1.0, 1e-9);
  geoid_c(&set_, 0, nullptr);
}

// Each interpolation reads four nodes, so 100 calls make 400 reads. The cell touches the rows of
// 55 and 56, one block each; these two are loaded from the file once and the other 398 reads are
// met from the pages.
TEST_F(Tables, BlockCacheStatisticsAfterAKnownPattern) {
  make_geo4x4();
  ASSERT_EQ(geoid_i("geo4x4.01", GEOID, &set_, nullptr), 2);
  geo_lab p = label("geo_euref89");
  double v = 0;
  for (int k = 0; k < 100; ++k) ASSERT_EQ(grid_val(&p, &set_, 55.5 * kDeg, 9.5 * kDeg, &v, nullptr), 0);
  FILE* out = std::fopen(path("stats.txt").c_str(), "w");
  // Level 2 prints the statistics while closing the set; the other tests pass 0 and no output
  // file.
  geoid_c(&set_, 2, out);
  std::fclose(out);
  const std::string text = read("stats.txt");
  EXPECT_NE(text.find("\n   In pages             398"), std::string::npos) << text;
  EXPECT_NE(text.find("\n   Loaded                 2"), std::string::npos) << text;
  EXPECT_NE(text.find("\n   Pages                  8"), std::string::npos) << text;
  EXPECT_NE(text.find("geo4x4.01"), std::string::npos);
  EXPECT_NE(text.find("     100"), std::string::npos) << text;
}

TEST_F(Tables, StandardListOpensThroughTheManager) {
  make_geo4x4();
  char report[GK_STATUS_LNG] = "";
  // Opened by the list's name, the set holds just the one table of that list, against two when
  // geo4x4.01 is named directly.
  ASSERT_EQ(geoid_i("STD", GEOID, &set_, report), 1) << report;
  EXPECT_STREQ(set_.tables[0].mlb, "geo4x4.01");
  geo_lab p = label("geo_euref89");
  double v = 0;
  ASSERT_EQ(grid_val(&p, &set_, 55 * kDeg, 9 * kDeg, &v, nullptr), 0);
  // A single table that does not cover the point names itself.
  EXPECT_EQ(grid_val(&p, &set_, 53.9 * kDeg, 9 * kDeg, &v, report), ST_TABLE_AREA);
  EXPECT_NE(std::string(report).find("grid_val(geo4x4.01)"), std::string::npos) << report;
  geoid_c(&set_, 0, nullptr);
  // A closed set opens the standard list itself.
  ASSERT_EQ(grid_val(&p, &set_, 55 * kDeg, 9 * kDeg, &v, nullptr), 0);
  EXPECT_NEAR(v, lin(55, 9), 2e-6);
  geoid_c(&set_, 0, nullptr);
  // A name with a table's ending is looked up as a table, one without it as a list in the manager,
  // hence two different errors. After both the set must still count as closed, or a later grid_val
  // would use tables that were not opened.
  EXPECT_EQ(geoid_i("nosuch.01", GEOID, &set_, report), ST_TABLE_NAME);
  EXPECT_EQ(geoid_i("OTHER", GEOID, &set_, report), ST_MANAGER_REGION);
  EXPECT_EQ(set_.tab_init, 0);
}

// The table is rebuilt under its own name from its own text. The binaries compared are those of
// the first and second rebuild, so the loss of digits in the first printing does not matter; from
// then on text and file must not change.
TEST_F(Tables, TextBinaryTextRoundTripIsByteIdentical) {
  make_geo4x4();
  const std::string t1 = as_text("geo4x4.01");
  ASSERT_EQ(make("geo4x4.01", t1, 1), 0);
  const std::string bin1 = read("geo4x4.01");
  const std::string t2 = as_text("geo4x4.01");
  EXPECT_EQ(t1, t2);
  ASSERT_EQ(make("geo4x4.01", t2, 1), 0);
  EXPECT_EQ(read("geo4x4.01"), bin1);
  EXPECT_NE(t1.find("\n # geo4x4.01 \n"), std::string::npos) << t1;
}

TEST_F(Tables, TwentyColumnsArePaddedToThirtyTwo) {
  ASSERT_EQ(make("geo20.01", table_text("geo20.01", 54, 55, 0, 19, 1, 1, "geo_euref89", lin)), 0);
  EXPECT_EQ(read("geo20.01").size(), 64u + 2 * 32 * 4);
  const std::string bin = read("geo20.01");
  float pad;
  // Columns 20 to 31 fill up the second block of a row. Byte 64 + 20 x 4 is the first of them in
  // the first row, and it must hold the no-value mark 9999.99, not a number that could pass for a
  // height.
  std::memcpy(&pad, bin.data() + 64 + 20 * 4, 4);
  EXPECT_FLOAT_EQ(pad, 9999.99f);
  char report[GK_STATUS_LNG] = "";
  // Mode 'z' empties the table in place: the size stays the same, and a real node (column 3 of the
  // first row) now holds the no-value mark. The directory "./" means the test expects to run
  // inside the table directory.
  EXPECT_EQ(tab_adm_f("geo20.01", 'z', 0, 0, "./", nullptr, nullptr, report), 0) << report;
  const std::string z = read("geo20.01");
  ASSERT_EQ(z.size(), bin.size());
  std::memcpy(&pad, z.data() + 64 + 3 * 4, 4);
  EXPECT_FLOAT_EQ(pad, 9999.99f);
  EXPECT_EQ(tab_adm_f("geo20.01", 'd', 0, 0, "./", nullptr, nullptr, report), 0) << report;
  // An unknown mode is refused with a fixed text and without any change to the expected report,
  // which is why the whole string is compared.
  EXPECT_EQ(tab_adm_f("geo20.01", 'q', 0, 0, "./", nullptr, nullptr, report), -1);
  EXPECT_STREQ(report, "\n*** tab_adm_f: i/o undefined;");
}

// Every case starts from a good file and changes one thing. The results separate the stages of
// opening: -1 for an empty file, -2 for a head that is cut off or senseless, -3 when the size does
// not fit the counts derived from the head, and 0 when the head disagrees with the kind of table.
TEST_F(Tables, BadFilesGiveTheirStatusAndNeverReadOutside) {
  make_geo4x4();
  const std::string good = read("geo4x4.01");
  struct Case {
    const char* what;
    std::string bytes;
    int want;
  };
  // Writes a 4-byte field of the head: the table mark is at byte 0, the datum at 52 and the
  // projection at 56.
  auto with_i32 = [&](std::size_t at, int v) {
    std::string s = good;
    std::memcpy(s.data() + at, &v, 4);
    return s;
  };
  // Writes one of the six doubles that begin at byte 4: south, north, west, east, then the steps
  // in latitude (36) and longitude (44). They are not aligned to 8 bytes, so memcpy is needed
  // rather than a pointer cast.
  auto with_f64 = [&](std::size_t at, double v) {
    std::string s = good;
    std::memcpy(s.data() + at, &v, 8);
    return s;
  };
  Case cases[] = {
      {"empty", "", -1},
      {"mark only", good.substr(0, 4), -2},
      {"truncated head", good.substr(0, 40), -2},
      {"not a table", with_i32(0, 778), -2},
      {"projected geoid", with_i32(56, 32), 0},
      {"short file", good.substr(0, good.size() - 1), -3},
      {"long file", good + "x", -3},
      {"zero step", with_f64(36, 0.0), -2},
      {"negative step", with_f64(44, -1.0), -2},
      {"tiny step", with_f64(36, 1e-300), -3},
      {"NaN limit", with_f64(4, std::nan("")), -2},
      {"huge extent", with_f64(12, 1e11), -3},
      {"wrong kind", with_i32(0, 776), -2},
  };
  for (const auto& c : cases) {
    // The bad bytes go under the name geo4x4.01 because the reader needs a manager entry for the
    // table; with another name the lookup could fail before the file is judged.
    write("geo4x4.01", c.bytes);
    geo_lab g;
    const int r = conv_tab("geo4x4.01", nullptr, &g, "");
    EXPECT_EQ(r, c.want) << c.what;
    // A positive result here means a case was accepted that should not have been; the file is then
    // open and has to be closed before the next round overwrites it.
    if (r > 0) std::fclose(g.u_t_lab.fd);
  }
  geo_lab g;
  EXPECT_EQ(conv_tab(std::string(40, 'a').c_str(), nullptr, &g, ""), -1);
}

TEST_F(Tables, ListingAndChecksum) {
  make_geo4x4();
  geo_lab g;
  ASSERT_EQ(conv_tab("geo4x4.01", nullptr, &g, ""), GEOID);
  FILE* out = std::fopen(path("list.txt").c_str(), "w");
  // The name OUTPUT lists an already opened label instead of opening one, and returns its type
  // while its checksum holds.
  EXPECT_EQ(conv_tab("OUTPUT", nullptr, &g, out), GEOID);
  // Changing one field by hand breaks the label's checksum, so the next listing returns 0 and
  // prints the sum fault. Code that alters a label after conv_tab must expect this.
  g.u_t_lab.dB *= 2;
  EXPECT_EQ(conv_tab("OUTPUT", nullptr, &g, out), 0);
  std::fclose(out);
  std::fclose(g.u_t_lab.fd);
  const std::string text = read("list.txt");
  for (const char* want : {"\n DESCRIPTION: test geoid 4 x 4", "\n\n  Standard Table\n", "\n  n_max              4",
                           "     rec_p_bl          16", "has sum fault;"})
    EXPECT_NE(text.find(want), std::string::npos) << want << "\n" << text;
}

TEST_F(Tables, StandardListFailures) {
  char report[GK_STATUS_LNG] = "";
  auto with_list = [&](const std::string& list) {
    std::string m = kManager;
    const auto at = m.find("geo4x4.01\nstop\nREC_TABLE");
    // Replaces the name and the stop line but leaves REC_TABLE, so each list must bring its own
    // "stop". If kManager no longer holds the searched lines, find gives npos and replace throws
    // std::out_of_range.
    m.replace(at, std::string("geo4x4.01\nstop\n").size(), list);
    write("manager.tab", m);
  };
  std::string eleven;
  for (int k = 0; k < 11; ++k) eleven += "geo4x4.01\n";
  with_list(eleven + "stop\n");
  EXPECT_EQ(geoid_i("STD", GEOID, &set_, report), ST_GEOID_TOO_MANY);
  EXPECT_EQ(set_.tab_init, 0);
  // The first name is good and the second is not, so the failure comes when one table of the list
  // has already been handled; the whole call must still fail.
  with_list("geo4x4.01\nprj4x4.01\nstop\n");  // not a geoid
  EXPECT_EQ(geoid_i("STD", GEOID, &set_, report), ST_MANAGER_MISSING);
  with_list(std::string(40, 'g') + "\nstop\n");  // longer than a list name may be
  EXPECT_EQ(geoid_i("STD", GEOID, &set_, report), ST_MANAGER_MISSING);
  // A list without "stop" runs into the end of the file.
  write("manager.tab", "#geoid  manager  777\nSTD  STD\nSTD\ngeo4x4.01\n");
  EXPECT_EQ(geoid_i("STD", GEOID, &set_, report), ST_MANAGER_MISSING);
  // A set stays usable after failures.
  write("manager.tab", kManager);
  EXPECT_EQ(geoid_i("STD", GEOID, &set_, report), 1) << report;
  geoid_c(&set_, 0, nullptr);
  std::filesystem::remove(dir_ / "manager.tab");
  EXPECT_EQ(geoid_i("STD", GEOID, &set_, report), ST_MANAGER_MISSING);
  EXPECT_NE(std::string(report).find("geoid_i"), std::string::npos) << report;
}

// An integer table marks its hole differently from a float table, but the behaviour must be the
// same: status 0, value 9999.9 and one hole counted. In text the hole is written as a bare 9999
// between its neighbours 56 - 8 = 48 and 56 - 10 = 46.
TEST_F(Tables, IntegerHolesAndNodeList) {
  ASSERT_EQ(make("geoint.01", table_text("geoint.01", 54, 57, 8, 11, 1, 1, "geo_euref89",
                                          [](double b, double l) { return b == 56 && l == 9 ? 9999.0 : b - l; })),
            0);
  ASSERT_EQ(geoid_i("geoint.01", GEOID, &set_, nullptr), 2);
  geo_lab p = label("geo_euref89");
  double v = 0;
  EXPECT_EQ(grid_val(&p, &set_, 55.5 * kDeg, 9.5 * kDeg, &v, nullptr), 0);
  EXPECT_EQ(v, 9999.9);
  EXPECT_EQ(set_.holes, 1);
  EXPECT_EQ(grid_val(&p, &set_, 54.5 * kDeg, 10.5 * kDeg, &v, nullptr), 0);
  EXPECT_NEAR(v, 44.0, 1e-6);
  geoid_c(&set_, 0, nullptr);
  const std::string text = as_text("geoint.01");
  EXPECT_NE(text.find("   +48.000 9999   +46.000"), std::string::npos) << text;

  FILE* out = std::fopen(path("list.txt").c_str(), "w");
  char report[GK_STATUS_LNG] = "";
  EXPECT_EQ(tab_adm_f("geoint.01", 'l', 0, 1, "./", nullptr, out, report), 0) << report;
  std::fclose(out);
  const std::string list = read("list.txt");
  EXPECT_NE(list.find("\nOUTPUT TABLE geoint.01 AS LIST"), std::string::npos);
  EXPECT_NE(list.find("\n    3     3 "), std::string::npos) << list;  // 16 nodes, the last at row 3, column 3
}

TEST_F(Tables, ManagerListing) {
  FILE* out = std::fopen(path("doc.txt").c_str(), "w");
  // The result is the number of entries listed, over both sections of the manager; the second call
  // narrows it to the one name beginning with prj.
  EXPECT_EQ(tab_doc_f("*", out), 8);
  EXPECT_EQ(tab_doc_f("!prj", out), 1);
  std::fclose(out);
  const std::string doc = read("doc.txt");
  EXPECT_NE(doc.find("\ngeo4x4.01         geo_euref89     => test geoid 4 x 4"), std::string::npos) << doc;
  EXPECT_NE(doc.find("\n\nDTMTAB\n"), std::string::npos) << doc;
}

TEST_F(Tables, CreationRefusals) {
  char report[GK_STATUS_LNG] = "";
  const std::string dir = dir_.string() + "/";
  // Like make, but it hands back the refusal without adding a failure, since -1 is the wanted
  // result here; the reason is then checked in report, which the next call overwrites.
  auto run = [&](const char* name, const std::string& text) {
    write("in.txt", text);
    FILE* in = std::fopen(path("in.txt").c_str(), "r");
    const int r = tab_adm_f(name, 'b', 0, 1, dir.c_str(), in, nullptr, report);
    std::fclose(in);
    return r;
  };
  EXPECT_EQ(run("unknown.01", "#unknown.01\n54 55 8 9\n1 1\n#geo_euref89\n1 2 3 4\n"), -1);
  EXPECT_NE(std::string(report).find("not found in manager.tab"), std::string::npos) << report;
  EXPECT_EQ(run("geodbl.01", "#geodbl.01\n54 55 8 9\n1 1\n#utm32_euref89\n1 2 3 4\n"), -1);
  EXPECT_NE(std::string(report).find("NOT the same as in manager(geo_euref89)"), std::string::npos) << report;
  // Two rows and two columns need four values and the text has three. The report counts from 0, so
  // n = 1, e = 1 is the fourth node, the one left without a value.
  EXPECT_EQ(run("geodbl.01", "#geodbl.01\n54 55 8 9\n1 1\n#geo_euref89\n1 2 3\n"), -1);
  EXPECT_NE(std::string(report).find("*** TABLE OUT n = 1, e= 1"), std::string::npos) << report;
  EXPECT_EQ(run("geodbl.01", "no label here"), -1);
  EXPECT_EQ(tab_adm_f("geodbl.01", 'b', 0, 1, nullptr, nullptr, nullptr, report), -1);
  EXPECT_STREQ(report, "\nglobal_dir undefined");
}

// A table file written byte by byte: head and `nodes` float32 values of 1.0.
std::string raw_table(int mark, const double lim[6], int projection, std::size_t nodes) {
  // nodes counts what is stored, padding included: five columns take 16 nodes per row. Bytes 60 to
  // 63 of the head stay zero.
  std::string s(64 + 4 * nodes, '\0');
  std::memcpy(s.data(), &mark, 4);
  std::memcpy(s.data() + 4, lim, 48);
  const int datum = 4;
  std::memcpy(s.data() + 52, &datum, 4);
  std::memcpy(s.data() + 56, &projection, 4);
  const float one = 1.0f;
  for (std::size_t k = 0; k < nodes; ++k) std::memcpy(s.data() + 64 + 4 * k, &one, 4);
  return s;
}

// Limits of 54 to 58 by 1 and 8 to 16 by 2 degrees give 5 rows and 5 columns, stored as 5 x 16
// nodes. Western longitudes are moved into 0 to 360, so -10 becomes 350 with the extent 40
// unchanged. Limits are rounded to whole arc-seconds: 54.00001 is 194400.036 seconds and becomes
// 54.
TEST_F(Tables, HeadsAreReadAsDocumented) {
  struct Case {
    const char* what;
    double lim[6];
    int projection;
    std::size_t nodes;
    int want, n_max, e_max;
    double L_min, L_ext;  // degrees
  } cases[] = {
      {"1 x 2 degree steps", {54, 58, 8, 16, 1, 2}, 0, 5 * 16, GEOID, 5, 5, 8, 8},
      {"one byte short", {54, 58, 8, 16, 1, 2}, 0, 5 * 16 - 1, -3, 0, 0, 0, 0},
      {"west of Greenwich", {54, 58, -10, 30, 1, 10}, 0, 5 * 16, GEOID, 5, 5, 350, 40},
      {"whole globe 0..360", {0, 2, 0, 360, 1, 90}, 0, 3 * 16, GEOID, 3, 5, 0, 360},
      {"not whole arc-seconds", {54.00001, 58, 8, 16.00001, 1, 2}, 0, 5 * 16, GEOID, 5, 5, 8, 8},
      {"UTM zone on a geoid", {54, 58, 8, 16, 1, 2}, 32, 5 * 16, 0, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    write("geo4x4.01", raw_table(777, c.lim, c.projection, c.nodes));
    geo_lab g;
    // conv_tab writes its complaints to standard output. GoogleTest allows one capture at a time,
    // so it is ended right after the call, before an assertion can leave the loop body.
    testing::internal::CaptureStdout();
    const int r = conv_tab("geo4x4.01", nullptr, &g, "");
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_EQ(r, c.want) << c.what << out;
    if (c.want == -3) {
      EXPECT_NE(out.find("\nconv_tab check: file geo4x4.01 inconsistent ***\nAssumed head size 64"), std::string::npos) << out;
      EXPECT_NE(out.find("\n  rows           5   columns       16   data cols      5"), std::string::npos) << out;
    }
    if (c.want == 0) {
      EXPECT_NE(out.find("not geogr. grid ;"), std::string::npos) << out;
    }
    if (r <= 0) continue;
    const tab_lab& t = g.u_t_lab;
    EXPECT_EQ(t.n_max, c.n_max) << c.what;
    EXPECT_EQ(t.e_max, c.e_max) << c.what;
    EXPECT_NEAR(t.L_min / kDeg, c.L_min, 1e-9) << c.what;
    EXPECT_NEAR(t.L_ext / kDeg, c.L_ext, 1e-9) << c.what;
    EXPECT_NEAR(t.B_min / kDeg * 3600, std::round(c.lim[0] * 3600), 1e-6) << c.what;
    std::fclose(t.fd);
  }
}

TEST_F(Tables, CoordinateSystemMustFitTheFile) {
  write("manager.tab", std::string(kManager) + "#tabtab  manager  772\nREC_TABLE\nutm33.01  1  0  4  2  utm33_euref89  \"zone 33\"\nstop\n");
  const double lim[6] = {6000000, 6001000, 500000, 501000, 1000, 1000};
  // The head says zone 32 while the manager entry says utm33_euref89. Size and mark are right (2
  // rows x 16 stored columns), so the disagreement over the zone is what makes the reader refuse;
  // the same file with 33 is accepted.
  write("utm33.01", raw_table(772, lim, 32, 2 * 16));
  geo_lab g;
  testing::internal::CaptureStdout();
  EXPECT_EQ(conv_tab("utm33.01", nullptr, &g, ""), 0);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("\n***conv_tab: Unknown coordsys utm33_euref89"), std::string::npos);
  write("utm33.01", raw_table(772, lim, 33, 2 * 16));
  ASSERT_EQ(conv_tab("utm33.01", nullptr, &g, ""), TABTAB);
  EXPECT_EQ(g.u_t_lab.comptb, 2);
  std::fclose(g.u_t_lab.fd);
}

TEST_F(Tables, CreatorStoresWesternAndWholeGlobeLimits) {
  ASSERT_EQ(make("geo20.01", table_text("geo20.01", 54, 55, -10, -5, 1, 5, "geo_euref89", lin)), 0);
  double lim[6];
  std::memcpy(lim, read("geo20.01").data() + 4, 48);
  // lim[2] and lim[3] are the western and eastern limits. The creator already stores -10 and -5 as
  // 350 and 355, so the file itself holds no negative longitudes.
  EXPECT_EQ(lim[2], 350.0);
  EXPECT_EQ(lim[3], 355.0);
  // Equal western and eastern limits: a whole-globe table of 360 / 90 + 1 columns.
  write("in.txt", "#geo20.01\n54 55 0 0\n1 90\n#geo_euref89\n" + std::string(40, ' ') + "1 2 3 4 5 6 7 8 9 10\n");
  FILE* in = std::fopen(path("in.txt").c_str(), "r");
  char report[GK_STATUS_LNG] = "";
  ASSERT_EQ(tab_adm_f("geo20.01", 'b', 0, 1, "./", in, nullptr, report), 0) << report;
  std::fclose(in);
  std::memcpy(lim, read("geo20.01").data() + 4, 48);
  // The equal limits 0 and 0 are stored as 0 and 360. Five columns are padded to 16, which gives 2
  // x 16 x 4 bytes of data after the head.
  EXPECT_EQ(lim[3], 360.0);
  EXPECT_EQ(read("geo20.01").size(), 64u + 2 * 16 * 4);
}

TEST_F(Tables, OneRowTableCoversNothing) {
  // Interpolation needs a row on either side of the point, and this table has one row in all. The
  // standard list behind it has 39.75 at 55, 9, but the search ends at the first table that covers
  // the point, so the result is an error and not that value.
  ASSERT_EQ(make("geodbl.01", table_text("geodbl.01", 55, 55, 8, 11, 1, 1, "geo_euref89", lin)), 0);
  ASSERT_EQ(geoid_i("geodbl.01", GEOID, &set_, nullptr), 2);
  geo_lab p = label("geo_euref89");
  double v = 0;
  // The one-row table covers the point first, and its reduced row index is -1.
  EXPECT_EQ(grid_val(&p, &set_, 55 * kDeg, 9 * kDeg, &v, nullptr), ST_TABLE_AREA);
  EXPECT_EQ(v, 9999.9);
  geoid_c(&set_, 0, nullptr);
}


// Head of a projected TABTAB table on utm32 (projection code 32) with 1 m steps.
std::string utm_head(double rows, double cols) {
  std::string s(64, '\0');
  const int mark = 772, datum = 4, projection = 32;
  // The limits are the positions of the outermost nodes, hence the - 1: 65537 rows with 1 m steps
  // run from 6000000 to 6065536.
  const double lim[6] = {6000000, 6000000 + rows - 1, 500000, 500000 + cols - 1, 1, 1};
  std::memcpy(s.data(), &mark, 4);
  std::memcpy(s.data() + 4, lim, 48);
  std::memcpy(s.data() + 52, &datum, 4);
  std::memcpy(s.data() + 56, &projection, 4);
  return s;
}

const std::string kBigManager = std::string(kManager) + "#tabtab  manager  772\nREC_TABLE\nbig.01  1  0  4  2  utm32_euref89  \"big\"\nstop\n";

// Tables whose head announces more rows and columns than the file holds: counts whose byte
// product wraps in 32 bits to the real size of the file must not pass for that size.
TEST_F(Tables, HeadAnnouncingHugeCountsIsRefused) {
  write("manager.tab", kBigManager);
  // 65537 rows of 16384 float32 nodes: 2^32 + 65536 bytes of data, 65600 with the head when
  // counted in 32 bits; the file is that small.
  std::string small = utm_head(65537, 16384);
  small.resize(65600, '\0');
  const double hugest[][2] = {{65537, 16384}, {1e8, 1e8}, {2, 1e8}, {1e8, 2}};
  for (const auto& rc : hugest) {
    std::string bytes = utm_head(rc[0], rc[1]);
    // The first case gets exactly the size that a 32-bit count would produce; the others get one
    // block of 16 nodes, far less than their heads announce.
    bytes.resize(rc[0] == 65537 ? 65600 : 64 + 16 * 4, '\0');
    write("big.01", bytes);
    geo_lab g;
    testing::internal::CaptureStdout();
    EXPECT_EQ(conv_tab("big.01", nullptr, &g, ""), -3) << rc[0] << " x " << rc[1];
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("\nconv_tab check: file big.01 inconsistent ***"), std::string::npos) << out;
    // A refused table must not leave a label that looks usable: its type stays 0, and geoid_i
    // below likewise leaves the set closed.
    EXPECT_EQ(g.u_t_lab.lab_type, 0);
    EXPECT_EQ(geoid_i("big.01", TABTAB, &set_, nullptr), ST_TABLE_NAME);
    EXPECT_EQ(set_.tab_init, 0);
    char report[GK_STATUS_LNG] = "";
    // Text output, node list and check each open the table on their own, so each has to refuse it;
    // the message on standard output is captured and dropped.
    for (char mode : {'t', 'l', 'd'}) {
      FILE* out_f = std::fopen(path("adm.txt").c_str(), "w");
      testing::internal::CaptureStdout();
      EXPECT_EQ(tab_adm_f("big.01", mode, 0, 1, "./", nullptr, out_f, report), -1) << mode;
      testing::internal::GetCapturedStdout();
      std::fclose(out_f);
    }
  }
}

// A sparse file of `size` bytes that starts with `head` and holds float32 `value` at the
// given offsets; false when the file system keeps no holes (the test is then skipped).
bool sparse_table(const std::string& path, const std::string& head, long long size,
                  std::initializer_list<std::pair<long long, float>> values) {
  const int fd = ::open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
  if (fd < 0) return false;
  // A trial run: the file is stretched to 64 MiB, and holes count as kept if less than 1 MiB is
  // really allocated (st_blocks counts units of 512 bytes). Without this test a file system
  // lacking holes would have to store several gigabytes.
  bool ok = ::ftruncate(fd, 64 << 20) == 0;
  struct stat st {};
  ok = ok && ::fstat(fd, &st) == 0 && st.st_blocks * 512LL < (1 << 20);  // holes are kept
  // Back to length 0 before the real content is written. Each step runs only if the ones before it
  // succeeded, while close is reached in every case.
  ok = ok && ::ftruncate(fd, 0) == 0 && ::pwrite(fd, head.data(), head.size(), 0) == static_cast<ssize_t>(head.size());
  for (const auto& [at, v] : values) ok = ok && ::pwrite(fd, &v, 4, at) == 4;
  // Stretching to the full length comes last; the parts that were not written read as zeros and
  // take no space.
  ok = ok && ::ftruncate(fd, size) == 0;
  ::close(fd);
  return ok;
}

// Block offsets are 32-bit in the set's page records: a table file beyond 2 GB cannot be
// read at its true offsets, so it is refused at opening instead of read at a wrapped offset.
TEST_F(Tables, TableBeyondThirtyTwoBitOffsetsIsRefused) {
  write("manager.tab", kBigManager);
  // 70000 rows of 16384 float32 nodes, 64 KiB a row: 4.6 GB, mostly holes on disk. Rows 65600
  // and 65601 hold 5.0 at column 0; rows 64 and 65, where a 32-bit offset of row 65600 lands,
  // hold 7.0.
  const long long row = 16384 * 4;
  const long long size = 64 + 70000 * row;
  // A row is 65536 bytes, so row 65600 begins 4299161600 bytes into the data. Less 2^32 that is
  // 4194304 = 64 x 65536, the start of row 64. The values 5 and 7 would thus show whether a true
  // or a wrapped offset was read.
  if (!sparse_table(path("big.01"), utm_head(70000, 16384), size,
                    {{64 + 65600 * row, 5.0f}, {64 + 65600 * row + 4, 5.0f}, {64 + 65601 * row, 5.0f},
                     {64 + 65601 * row + 4, 5.0f}, {64 + 64 * row, 7.0f}, {64 + 64 * row + 4, 7.0f},
                     {64 + 65 * row, 7.0f}, {64 + 65 * row + 4, 7.0f}})) {
    std::filesystem::remove(path("big.01"));
    GTEST_SKIP() << "no sparse files here";
  }
  geo_lab g;
  testing::internal::CaptureStdout();
  const int r = conv_tab("big.01", nullptr, &g, "");
  const std::string out = testing::internal::GetCapturedStdout();
  if (r > 0) std::fclose(g.u_t_lab.fd);
  EXPECT_EQ(r, -3) << out;
  EXPECT_NE(out.find("\n  rows       70000   columns    16384   data cols  16384"), std::string::npos) << out;
  ASSERT_EQ(geoid_i("big.01", TABTAB, &set_, nullptr), ST_TABLE_NAME);
  EXPECT_EQ(set_.tab_init, 0);
  std::filesystem::remove(path("big.01"));
}


// Tables of two and three values per node: the node list and the documentation check read
// every value of a node where the creator put it (blocks of 16 nodes x values x record size).
TEST_F(Tables, NodeListAndCheckOfMultiValueTables) {
  write("manager.tab", std::string(kManager) +
                           "#t3dtab  manager  770\nREC_TABLE\nvec3.01  1  0  4  3  geo_euref89  \"three values\"\nstop\n"
                           "#tddtab  manager  768\nREC_TABLE\nvecdd.01  1  0  8  2  geo_euref89  \"two doubles\"\nstop\n");
  // Each function makes its value tell where it belongs: at 55, 16 they give 55.16, -54.84 and
  // 1566. A value taken from the wrong column, row or position within the node would not match.
  auto f0 = [](double b, double l) { return b + l / 100.0; };
  auto f1 = [](double b, double l) { return -b + l / 100.0; };
  auto f2 = [](double b, double l) { return 1000.0 + b * 10.0 + l; };
  struct Case {
    const char* name;
    int values;
  } cases[] = {{"vecdd.01", 2}, {"vec3.01", 3}};
  for (const auto& c : cases) {
    const std::string n = c.name;
    // 20 columns: the second block of each row begins at column 16.
    write(n + "Ex", table_text(c.name, 54, 55, 0, 19, 1, 1, "geo_euref89", f1));
    write(n + "Hx", table_text(c.name, 54, 55, 0, 19, 1, 1, "geo_euref89", f2));
    ASSERT_EQ(make(c.name, table_text(c.name, 54, 55, 0, 19, 1, 1, "geo_euref89", f0)), 0) << c.name;
    const int size = c.values == 2 ? 8 : 4;
    // Padding applies to whole nodes: 64 + 2 x 32 x 3 x 4 = 832 bytes for vec3.01 and 64 + 2 x 32
    // x 2 x 8 = 1088 for vecdd.01.
    EXPECT_EQ(read(n).size(), 64u + 2 * 32 * c.values * size) << c.name;

    FILE* out = std::fopen(path("list.txt").c_str(), "w");
    char report[GK_STATUS_LNG] = "";
    ASSERT_EQ(tab_adm_f(c.name, 'l', 0, 1, "./", nullptr, out, report), 0) << report;
    std::fclose(out);
    const std::string list = read("list.txt");
    for (int row = 0; row < 2; ++row) {
      // First and last column, and both sides of the block boundary between 15 and 16, where a
      // wrong block size would show.
      for (int col : {0, 1, 15, 16, 19}) {
        char head[32];
        std::snprintf(head, sizeof head, "\n%5d %5d ", row, col);
        const auto at = list.find(head);
        ASSERT_NE(at, std::string::npos) << c.name << head << list;
        const std::string line = list.substr(at + 1, list.find('\n', at + 1) - at - 1);
        // The values follow the two positions (each ending in its unit); decimals as the
        // manager gives them.
        std::istringstream in(line.substr(line.rfind(" sx ") + 4));
        // Row 0 is the northernmost, so latitude falls as the row number grows: row 1 is 54.
        const double b = 55 - row, l = col;
        const double want[3] = {f0(b, l), f1(b, l), f2(b, l)};
        for (int k = 0; k < c.values; ++k) {
          double v = 0;
          ASSERT_TRUE(in >> v) << c.name << " " << line;
          // The list is rounded to two decimals at the coarsest, an error of up to 0.005, while
          // neighbouring columns differ by 0.01 in the first value; 0.006 lets the rounding pass
          // but not a neighbour.
          EXPECT_NEAR(v, want[k], 0.006) << c.name << " value " << k << " of " << line;
        }
        std::string word;
        EXPECT_FALSE(in >> word) << line;
      }
    }
    out = std::fopen(path("doc.txt").c_str(), "w");
    EXPECT_EQ(tab_adm_f(c.name, 'd', 0, 0, "./", nullptr, out, report), 0) << c.name << report;
    std::fclose(out);
    // The check's own lines count every value of a node.
    char file_line[64], data_line[64];
    std::snprintf(file_line, sizeof file_line, "\n  %-18s  %8zu bytes", "File", read(n).size());
    // The data line leaves the padding out and counts 20 columns: 2 x 20 x 3 x 4 = 480 bytes for
    // vec3.01 and 640 for vecdd.01, while the file line gives the full size with head and padding.
    std::snprintf(data_line, sizeof data_line, "\n  %-18s  %8d bytes", "Table data", 2 * 20 * c.values * size);
    const std::string doc = read("doc.txt");
    EXPECT_NE(doc.find(file_line), std::string::npos) << doc;
    EXPECT_NE(doc.find(data_line), std::string::npos) << doc;
    EXPECT_NE(doc.find("\n\n File OK\n"), std::string::npos) << doc;
  }
}

}  // namespace
