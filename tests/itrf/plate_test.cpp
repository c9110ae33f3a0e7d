// Plate-motion models (conv_plm), the plate file (pla_adm_f) and the plate search
// (srch_plate): on small models and plate files made in the test, and the search on the
// bundled PB2002 plate file for named places on every major plate, near the poles and across
// the 180 degree meridian.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "itrf/itrf_fixture.hpp"

namespace {

using gk::test::kDeg;
using gk::test::kMas;

// Three plates: a box from 10..20 N, 10..20 E inside a square 0..30 N, 0..30 E; a plate
// across the 180 degree meridian (type 5, 10 S..10 N, 170 E..170 W); a northern cap from
// 80 N with no polygon.
const char* kPlates =
    "# geo_euref89\n"
    "* plate  type  cap  B_min  B_max  L_min  L_max ;\n"
    " 1  4  0dg  10dg  20dg  10dg  20dg\n"
    " 2  5  0dg  1dg  -1dg  1dg  -1dg\n"
    " 3  1  80dg  1dg  -1dg  1dg  -1dg\n"
    " 0  0  0dg  0dg  0dg  0dg  0dg\n"
    "* poly_a ;\n"
    " 1\n 1001p  0dg  0dg\n 1002  0dg  30dg\n 1003  30dg  30dg\n 1004  30dg  0dg\n -1z\n"
    " 2\n 2001p  -10dg  170dg\n 2002  -10dg  -170dg\n 2003  10dg  -170dg\n 2004  10dg  170dg\n -1z\n"
    " 3\n -1z\n"
    " 0\n"
    "* poly_b ;\n"
    " 1\n 1001p  -20dg  0dg\n 1002  -20dg  10dg\n 1003  -10dg  10dg\n 1004  -10dg  0dg\n 1005  -20dg  0dg\n -1z\n"
    " 2\n -1z\n 3\n -1z\n"
    " 0\n";

std::string model(const char* name, const std::vector<std::string>& plates) {
  std::string s = std::string("#") + name + "  manager  874\n* test model ;\nREC_TABLE\n";
  for (const auto& p : plates) s += p;
  return s + "stop\n";
}
std::string plate(const char* name, const char* rot) {
  return std::string(name) + "\nfree\nfree\n" + rot + "\n";
}

// The search as the plate file says it, record by record with the whole polygon test (no
// grid, no boxes, no edge lists): the plate found last first, then the quick tests of every
// record, then the polygons a, then the polygons b.
class RecordsInOrder {
 public:
  explicit RecordsInOrder(std::string bin) : bin_(std::move(bin)) {
    for (; count < GK_PLATES && 64 * (count + 1) <= static_cast<int>(bin_.size()); ++count) {
      const char* rec = bin_.data() + 64 * count;
      std::memcpy(&info[count].plate, rec, 2);
      std::memcpy(&info[count].type, rec + 2, 2);
      std::memcpy(&info[count].poly_a_size, rec + 4, 16);
      std::memcpy(&info[count].cap_lat, rec + 24, 40);
      if (info[count].plate <= 0) break;
    }
  }
  const double* poly(int32_t adr) const { return reinterpret_cast<const double*>(bin_.data() + adr); }
  int operator()(int last, double B, double L) const {
    if (last >= 0) {
      const plate_info& r = info[last];
      if (quick(r, B, L) || holds(r, r.poly_a_adr, r.poly_a_size, B, L) || holds(r, r.poly_b_adr, r.poly_b_size, B, L))
        return last;
    }
    for (int k = 0; k < count; ++k)
      if (quick(info[k], B, L)) return k;
    for (int k = 0; k < count; ++k)
      if (holds(info[k], info[k].poly_a_adr, info[k].poly_a_size, B, L)) return k;
    for (int k = 0; k < count; ++k)
      if (holds(info[k], info[k].poly_b_adr, info[k].poly_b_size, B, L)) return k;
    return -1;
  }

  plate_info info[GK_PLATES]{};
  int count = 0;

 private:
  static bool quick(const plate_info& r, double B, double L) {
    const bool box = r.B_min <= B && B <= r.B_max && r.L_min <= L && L <= r.L_max;
    const int d = r.type % 10;
    return d == 1 ? (B >= r.cap_lat || box) : d == 3 ? B <= r.cap_lat : (d == 4 || d == 5) ? box : false;
  }
  bool holds(const plate_info& r, int32_t adr, int32_t size, double B, double L) const {
    if (size == 0) return false;
    double Lt = r.type == 5 ? v_red(L + std::numbers::pi) : v_red(L);
    return inpoly(poly(adr), &B, &Lt) >= 0;
  }
  std::string bin_;
};

const std::string kModels =
    "#linktab  manager  878\nREC_TABLE\nstop\n" +
    model("nnr_first", {plate("ALPHA", "1prad  2prad  3prad"), plate("BETA", "-1mas  0mas  1mas"), plate("GAMMA", "none")}) +
    model("nnr_second", {plate("ALPHA2", "4prad  5prad  6prad"), plate("BETA2", "7  8  9"), plate("GAMMA2", "1  1  1")}) +
    model("xyz_other", {plate("X", "1  1  1")}) + "#stop  manager  871\n";

class Plates : public gk::test::ItrfDir {
 protected:
  void SetUp() override {
    ItrfDir::SetUp();
    write("manager.gps", kModels);
    ASSERT_EQ(make_plates(kPlates), 0);
  }
  void TearDown() override {
    if (plm_.u_plm_lab.fd != nullptr) std::fclose(plm_.u_plm_lab.fd);
    ItrfDir::TearDown();
  }
  // Loads a model and opens the plate file into it, reading the area records.
  void load(const char* name, const char* file = "itrf_plat.bin") {
    if (plm_.u_plm_lab.fd != nullptr) std::fclose(plm_.u_plm_lab.fd);
    ASSERT_EQ(conv_lab(name, &plm_, ""), PLM_LAB) << name;
    FILE* f = std::fopen(path(file).c_str(), "rb");
    ASSERT_NE(f, nullptr);
    unsigned char rec[64];
    int k = 0;
    for (; k < GK_PLATES && std::fread(rec, 64, 1, f) == 1; ++k) {
      plate_info& r = info_[k];
      std::memcpy(&r.plate, rec, 2);
      std::memcpy(&r.type, rec + 2, 2);
      std::memcpy(&r.poly_a_size, rec + 4, 4);
      std::memcpy(&r.poly_b_size, rec + 8, 4);
      std::memcpy(&r.poly_a_adr, rec + 12, 4);
      std::memcpy(&r.poly_b_adr, rec + 16, 4);
      std::memcpy(&r.cap_lat, rec + 24, 40);
      if (r.plate <= 0) break;
    }
    plm_.u_plm_lab.fd = f;
  }
  int search(double b, double l) {
    report_[0] = '\0';
    std::memset(&par_, 0x55, sizeof par_);
    return srch_plate(info_, b * kDeg, l * kDeg, &plm_.u_plm_lab, &par_, report_);
  }
  geo_lab plm_{};
  plate_info info_[GK_PLATES]{};
  hlm_par par_{};
  char report_[GK_STATUS_LNG] = "";
};

// A model section: its plates in order, rotations in radians per year (default unit prad),
// "none" for a plate without a pole; "std" takes the first "nnr_" model.
TEST_F(Plates, ModelsAreReadFromTheirSections) {
  geo_lab m;
  ASSERT_EQ(conv_lab("nnr_second", &m, ""), PLM_LAB);
  const plm_lab& p = m.u_plm_lab;
  EXPECT_STREQ(p.mlb, "nnr_second");
  EXPECT_EQ(p.plates, 3);
  EXPECT_EQ(p.table_mark, 874);
  EXPECT_EQ(p.compl_, 2);
  EXPECT_EQ(p.full_name, 1);
  EXPECT_EQ(p.sepix, 10);
  EXPECT_STREQ(p.plate[1].name, "BETA2");
  EXPECT_NEAR(p.plate[1].wx, 7e-9, 1e-20);
  EXPECT_NEAR(p.plate[1].wz, 9e-9, 1e-20);
  EXPECT_EQ(p.ch_sum, labchsum(&m, &p.ch_sum));

  ASSERT_EQ(conv_lab("nnr_std", &m, ""), PLM_LAB);
  EXPECT_STREQ(m.u_plm_lab.mlb, "nnr_first");
  EXPECT_EQ(m.u_plm_lab.sepix, 0);
  EXPECT_NEAR(m.u_plm_lab.plate[1].wx, -1.0 * kMas, 1e-20);
  EXPECT_TRUE(std::isnan(m.u_plm_lab.plate[2].wy));

  // Only the section of that very name: "xyz_other" is no "nnr_" model.
  testing::internal::CaptureStdout();
  EXPECT_LE(conv_lab("nnr_other", &m, ""), 0);
  EXPECT_EQ(m.u_hdr.lab_type, 0);
  ASSERT_EQ(conv_lab("nnr_plates", &m, ""), PLM_LAB);
  EXPECT_EQ(m.u_plm_lab.plates, 0);
  EXPECT_EQ(m.u_plm_lab.compl_, 0);
  testing::internal::GetCapturedStdout();

  // Printing.
  ASSERT_EQ(conv_lab("nnr_first", &m, ""), PLM_LAB);
  FILE* out = std::fopen(path("list.txt").c_str(), "w");
  EXPECT_EQ(conv_lab("OUTPUT", &m, out), PLM_LAB);
  std::fclose(out);
  const std::string list = read("list.txt");
  EXPECT_NE(list.find("\n nnr_first\n "), std::string::npos) << list;
  EXPECT_NE(list.find("\nplates    =               3"), std::string::npos) << list;
  EXPECT_NE(list.find("\ndatum     =               6         itrf"), std::string::npos) << list;
}

// Malformed and oversized models.
TEST_F(Plates, BadModelsAreRefused) {
  std::vector<std::string> many;
  for (int k = 0; k < 56; ++k) many.push_back(plate("P", "1  1  1"));
  std::vector<std::string> full(many.begin(), many.begin() + 55);
  write("manager.gps", model("nnr_many", many) + model("nnr_full", full) + model("nnr_empty", {}) +
                           model("nnr_badrot", {plate("A", "1  x")}) + "nnr_cut\n" +
                           model("nnr_short", {"A\nfree\n"}) + "#stop  manager  871\n");
  geo_lab m;
  struct Case {
    const char* name;
    const char* message;
  } cases[] = {{"nnr_many", "ITRF TOO MANY"},
               {"nnr_empty", "ITRFyy NONE FOUND"},
               {"nnr_badrot", "rotation of plate A of nnr_badrot not read"},
               {"nnr_short", "of nnr_short not read"}};
  for (const auto& c : cases) {
    testing::internal::CaptureStdout();
    const int r = conv_lab(c.name, &m, "");
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_LE(r, 0) << c.name;
    EXPECT_EQ(m.u_hdr.lab_type, 0) << c.name;
    EXPECT_NE(out.find(c.message), std::string::npos) << c.name << ": " << out;
  }
  ASSERT_EQ(conv_lab("nnr_full", &m, ""), PLM_LAB);
  EXPECT_EQ(m.u_plm_lab.plates, 55);
  // No manager.gps anywhere: no model.
  std::filesystem::remove(path("manager.gps"));
  settabdir((dir_.string() + "/none/").c_str());
  testing::internal::CaptureStdout();
  EXPECT_LE(conv_lab("nnr_full", &m, ""), 0);
  testing::internal::GetCapturedStdout();
}

// The search: quick tests, polygons a and b, the shifted plate across 180 degrees, the cap,
// boundaries, and no plate.
TEST_F(Plates, SearchFindsThePlate) {
  load("nnr_first");
  struct Case {
    double b, l;
    int plate;
  } cases[] = {
      {15, 15, 0},    // in the box
      {5, 5, 0},      // in polygon a only
      {-15, 5, 0},    // in polygon b
      {0, 0, 0},      // a vertex of polygon a
      {0, 12.5, 0},   // on its southern (horizontal) edge
      {-20, 5, 0},    // on polygon b's edge, whose first vertex is repeated at the end
      {0, 179, 1},    // tested at -1 degree
      {0, -179, 1},   // tested at +1 degree
      {5, 180, 1},    // on the meridian
      {-10, 175, 1},  // on the southern edge
      {85, 100, 2},   // in the cap
      {80, -60, 2},   // on the cap's limit
  };
  for (const auto& c : cases) {
    EXPECT_EQ(search(c.b, c.l), c.plate) << c.b << " " << c.l << report_;
  }
  EXPECT_EQ(search(50, 50), -1);
  EXPECT_NE(std::string(report_).find("\nsrch_plate: NO PLATE FOUND :  50.0000dg,  50.0000dg\n"), std::string::npos)
      << report_;
  EXPECT_EQ(search(-5, 12), -1);
  EXPECT_EQ(search(79.99, 0), -1);
}

// The plate's model entry goes into plate_par, on a cached hit too, and after a model change
// the new model's entry.
// On the small file, whose outlines lie on whole degrees (the edges of the search's cells and
// latitude bands), a dense grid of points on, beside and between them: the search gives what
// the records in order give, whichever plate it found last.
TEST_F(Plates, SearchAgreesWithTheRecordsInOrderOnCellEdges) {
  load("nnr_first");
  const RecordsInOrder reference(read("itrf_plat.bin"));
  ASSERT_EQ(reference.count, 3);
  std::vector<double> ls;
  for (double l = -30.0; l <= 40.0; l += 0.5) ls.push_back(l);
  for (double l = 160.0; l <= 180.0; l += 0.5) ls.push_back(l), ls.push_back(-l);
  // The plate found last, from the previous search, set first: record 0 by its inner box.
  ASSERT_EQ(search(15.0, 15.0), 0);
  int last = 0, differ = 0, points = 0;
  for (double b = -30.0; b <= 90.0; b += 0.5) {
    for (double l : ls) {
      for (double d : {0.0, 1e-12, -1e-9}) {
        const double B = (b + d) * kDeg, L = (l - d) * kDeg;
        const int want = reference(last, B, L);
        const int got = srch_plate(info_, B, L, &plm_.u_plm_lab, &par_, report_);
        ++points;
        if ((got < 0 ? -1 : got) != want && ++differ < 10)
          ADD_FAILURE() << b + d << " " << l - d << ": " << got << " instead of " << want;
        if (want >= 0) last = want;
      }
    }
  }
  EXPECT_EQ(differ, 0) << points << " points";
}

TEST_F(Plates, PlateParFollowsTheModel) {
  load("nnr_first");
  ASSERT_EQ(search(15, 15), 0);
  EXPECT_STREQ(par_.name, "ALPHA");
  EXPECT_NEAR(par_.rx, 1e-9, 1e-20);
  EXPECT_NEAR(par_.rz, 3e-9, 1e-20);
  ASSERT_EQ(search(16, 16), 0);  // the plate found last
  EXPECT_STREQ(par_.name, "ALPHA");
  EXPECT_NEAR(par_.ry, 2e-9, 1e-20);
  ASSERT_EQ(search(85, 0), 2);
  EXPECT_STREQ(par_.name, "GAMMA");
  EXPECT_TRUE(std::isnan(par_.rx));
  load("nnr_second");
  ASSERT_EQ(search(85, 10), 2);
  EXPECT_STREQ(par_.name, "GAMMA2");
  EXPECT_NEAR(par_.rx, 1e-9, 1e-20);
  ASSERT_EQ(search(15, 15), 0);
  EXPECT_STREQ(par_.name, "ALPHA2");
}

// A plate file whose polygons cannot be read: a point the quick tests place is still found,
// one that needs a polygon gives -2 with the report.
TEST_F(Plates, UnreadablePolygons) {
  load("nnr_first");
  EXPECT_EQ(search(85, 0), 2);
  // Polygon a of plate 1 announced far beyond the end of the file.
  info_[0].poly_a_adr = 1 << 30;
  EXPECT_EQ(search(15, 15), 0);
  // Plate 1 was found last, so its polygons are read first: the read fails.
  EXPECT_EQ(search(5, 5), -2);
  EXPECT_NE(std::string(report_).find("\nsrch_plate: ERROR at read of poly_a\n poly_a_adr 1073741824 plate  =    1"),
            std::string::npos)
      << report_;
  // A size that disagrees with the polygon's vertex count.
  load("nnr_first");
  info_[0].poly_a_size += 2;
  EXPECT_EQ(search(5, 5), -2);
  // Larger than any polygon a reader holds.
  info_[0].poly_a_size = 4501;
  EXPECT_EQ(search(5, 5), -2);
  // No plate file at all.
  load("nnr_first");
  std::fclose(plm_.u_plm_lab.fd);
  plm_.u_plm_lab.fd = nullptr;
  EXPECT_EQ(search(5, 5), -2);
  EXPECT_EQ(search(15, 15), 0);
}

// The search keeps the plate file in memory; it sees another file behind the caller's stream:
// one opened in place of the last (mostly at the same address) at once, the same file read by
// the caller in between as before, and the file rewritten under the open stream within a few
// hundred calls.
TEST_F(Plates, SearchSeesAnotherFile) {
  // Polygon a of plate 1 moved 40 degrees east; the same sizes and offsets.
  std::string moved = kPlates;
  const std::string square = " 1001p  0dg  0dg\n 1002  0dg  30dg\n 1003  30dg  30dg\n 1004  30dg  0dg\n";
  ASSERT_NE(moved.find(square), std::string::npos);
  moved.replace(moved.find(square), square.size(), " 1001p  0dg  40dg\n 1002  0dg  70dg\n 1003  30dg  70dg\n 1004  30dg  40dg\n");
  ASSERT_EQ(make_plates(moved, "moved.bin"), 0);
  ASSERT_EQ(read("moved.bin").size(), read("itrf_plat.bin").size());

  load("nnr_first");
  EXPECT_EQ(search(5, 5), 0);
  EXPECT_EQ(search(5, 45), -1);
  // The same file through a new stream, then the other file.
  load("nnr_first");
  EXPECT_EQ(search(5, 5), 0);
  load("nnr_first", "moved.bin");
  EXPECT_EQ(search(5, 45), 0);
  EXPECT_EQ(search(5, 5), -1);
  load("nnr_first");
  EXPECT_EQ(search(5, 5), 0);
  // The caller reads the records again through the stream.
  std::rewind(plm_.u_plm_lab.fd);
  unsigned char rec[64];
  ASSERT_EQ(std::fread(rec, 64, 1, plm_.u_plm_lab.fd), 1u);
  EXPECT_EQ(search(5, 5), 0);
  EXPECT_EQ(search(5, 45), -1);
  // Rewritten in place (one value longer, as a rewrite within the file system's clock tick
  // may keep the modification time).
  write("itrf_plat.bin", read("moved.bin") + std::string(8, '\0'));
  int calls = 1;
  while (calls <= 1000 && search(5, 45) != 0) ++calls;
  EXPECT_LE(calls, 257);
  EXPECT_EQ(search(5, 5), -1);
}

// The listing writes the plates back in the text form; building from it gives the same file.
TEST_F(Plates, ListAndBuildAgain) {
  FILE* bin = std::fopen(path("itrf_plat.bin").c_str(), "rb");
  FILE* out = std::fopen(path("list.txt").c_str(), "w");
  char report[GK_STATUS_LNG] = "";
  ASSERT_EQ(pla_adm_f('t', bin, nullptr, out, report), 0) << report;
  std::fclose(bin);
  std::fclose(out);
  const std::string list = read("list.txt");
  EXPECT_NE(list.find("\n 2   5 "), std::string::npos) << list;
  // The type-5 plate's longitudes come back unshifted.
  EXPECT_NE(list.find("\n 4001p    -10.0000 dg    170.0000 dg"), std::string::npos) << list;
  EXPECT_NE(list.find("\n 1001p    -20.0000 dg      0.0000 dg"), std::string::npos) << list;
  ASSERT_EQ(make_plates(list, "again.bin"), 0);
  EXPECT_EQ(read("again.bin"), read("itrf_plat.bin"));
}

// The type-5 plate is stored at longitude + 180 degrees.
TEST_F(Plates, ShiftedPlateIsStoredShifted) {
  const std::string bin = read("itrf_plat.bin");
  int32_t adr = 0;
  std::memcpy(&adr, bin.data() + 64 + 12, 4);
  double v[9];
  std::memcpy(v, bin.data() + adr, sizeof v);
  EXPECT_EQ(v[0], 4.0);
  EXPECT_NEAR(v[1], -10 * kDeg, 1e-12);
  EXPECT_NEAR(v[2], -10 * kDeg, 1e-12);  // 170 E + 180
  EXPECT_NEAR(v[4], 10 * kDeg, 1e-12);   // 170 W + 180
}

// Texts the builder refuses, each with its message.
TEST_F(Plates, BuildRefusesBadTexts) {
  struct Case {
    std::string text;
    const char* message;
  } cases[] = {
      {"1  4  0dg  0dg  0dg  0dg  0dg\n 0\n", "mangler label"},
      {"# geo_euref89\n 1  4  0dg  0dg  0dg  0dg  0dg\n 2  4  0dg  0dg  0dg  0dg  0dg\n 0\n 2\n 1  0dg  0dg\n -1z\n 0\n 0\n",
       "sequence error of info and poly_a"},
      {"# geo_euref89\n 1  4  0dg  0dg  0dg  0dg  0dg\n 0\n 1\n -1z\n 0\n 1\n -1z\n 1\n -1z\n 0\n", "sequence error of info and poly_b"},
      {"# geo_euref89\n 1  4  0dg  0dg  0dg  0dg\n 0\n", "not read"},
      {"# geo_euref89\n 1  4  0dg  0dg  0dg  0dg  0dg\n", "not ended"},
      {"# geo_euref89\n 1  4  0dg  0dg  0dg  0dg  0dg\n 0\n 1\n 1  0dg  0dg\n", "not ended"},
      {"# geo_euref89\n 1  4  0dg  0dg  0dg  0dg  0dg\n 0\n 1\n 1  0dg  x\n -1z\n 0\n 0\n", "not read"},
  };
  for (const auto& c : cases) {
    write("bad.txt", c.text);
    FILE* in = std::fopen(path("bad.txt").c_str(), "r");
    FILE* out = std::fopen(path("bad.bin").c_str(), "w+b");
    char report[GK_STATUS_LNG] = "";
    testing::internal::CaptureStdout();
    EXPECT_EQ(pla_adm_f('b', in, nullptr, out, report), -1) << c.text;
    testing::internal::GetCapturedStdout();
    EXPECT_NE(std::string(report).find(c.message), std::string::npos) << c.text << " -> " << report;
    std::fclose(in);
    std::fclose(out);
  }
  // A polygon of 2250 vertices is more than a reader holds.
  std::string big = "# geo_euref89\n 1  4  0dg  0dg  0dg  0dg  0dg\n 0\n 1\n";
  for (int k = 1; k <= 2250; ++k) big += std::to_string(k) + "  " + std::to_string(k * 0.01) + "dg  0dg\n";
  big += " -1z\n 0\n 0\n";
  write("big.txt", big);
  FILE* in = std::fopen(path("big.txt").c_str(), "r");
  FILE* out = std::fopen(path("big.bin").c_str(), "w+b");
  char report[GK_STATUS_LNG] = "";
  EXPECT_EQ(pla_adm_f('b', in, nullptr, out, report), -1);
  EXPECT_NE(std::string(report).find("more than 2249 vertices"), std::string::npos) << report;
  std::fclose(in);
  std::fclose(out);
  EXPECT_EQ(pla_adm_f('x', nullptr, nullptr, nullptr, report), -1);
  EXPECT_STREQ(report, "\npla_adm_f : illegal mode : x\n");
}

// A listing of a plate file whose table has no end, or whose polygon lies beyond the file.
TEST_F(Plates, ListRefusesBadFiles) {
  std::string bin = read("itrf_plat.bin");
  std::string endless;
  for (int k = 0; k < 60; ++k) endless += bin.substr(0, 64);
  write("endless.bin", endless);
  std::string cut = bin.substr(0, bin.size() - 8);
  write("cut.bin", cut);
  for (const char* name : {"endless.bin", "cut.bin"}) {
    FILE* in = std::fopen(path(name).c_str(), "rb");
    FILE* out = std::fopen(path("l.txt").c_str(), "w");
    char report[GK_STATUS_LNG] = "";
    EXPECT_EQ(pla_adm_f('t', in, nullptr, out, report), -1) << name;
    EXPECT_NE(report[0], '\0') << name;
    std::fclose(in);
    std::fclose(out);
  }
}

// Point lists from pairs ('a'), and loops from numbered lines ('l'), a piece backwards.
TEST_F(Plates, PointListsAndLoops) {
  write("pairs.txt", "7\n10.5,55.25\n11.0,56.0\nend\n8\n-1.0,-2.0\nend\nend\n");
  FILE* in = std::fopen(path("pairs.txt").c_str(), "r");
  FILE* out = std::fopen(path("points.txt").c_str(), "w");
  char report[GK_STATUS_LNG] = "";
  ASSERT_EQ(pla_adm_f('a', in, nullptr, out, report), 0) << report;
  std::fclose(in);
  std::fclose(out);
  const std::string points = read("points.txt");
  EXPECT_NE(points.find("\n\n# geo_euref89\n\n\n    7001p   55.25000 dg    10.50000 dg\n    7002    56.00000 dg    11.00000 dg\n-1z\n"),
            std::string::npos)
      << points;
  EXPECT_NE(points.find("\n    8001p   -2.00000 dg    -1.00000 dg\n-1z\n"), std::string::npos) << points;
  EXPECT_NE(points.find("\n\nloops    :      2\n\npoints   :      3"), std::string::npos) << points;

  // The point lists are the lines; a loop of line 7 forwards and backwards, and pieces that
  // name no line or lie beyond one.
  write("loops.txt", "1\n7001  2\n7002  1\n9001  1\n7001  3\n0\n0\n");
  in = std::fopen(path("points.txt").c_str(), "r");
  FILE* aux = std::fopen(path("loops.txt").c_str(), "r");
  out = std::fopen(path("loop_out.txt").c_str(), "w");
  testing::internal::CaptureStdout();
  ASSERT_EQ(pla_adm_f('l', in, aux, out, report), 0) << report;
  testing::internal::GetCapturedStdout();
  std::fclose(in);
  std::fclose(aux);
  std::fclose(out);
  const std::string loops = read("loop_out.txt");
  EXPECT_NE(loops.find("\n\npolygons :      2\n\npoints   :      3\n\n"), std::string::npos) << loops;
  EXPECT_NE(loops.find("\n\n#geo_euref89\n\n*loop nr     1;\n"
                       "\n    1     55.2500 dg     10.5000 dg\n    2     56.0000 dg     11.0000 dg\n"
                       "\n    3     56.0000 dg     11.0000 dg\n    4     55.2500 dg     10.5000 dg\n"
                       "\nLine NOT found :9001  1 +++\n\nLine lim NOT found :7001  3 +++\n\n-1z\n"),
            std::string::npos)
      << loops;
  EXPECT_NE(loops.find("\n\nloops    :      1\n\npoints   :      4"), std::string::npos) << loops;
}

// The bundled plate file: named places on every major plate, near the poles and across the
// 180 degree meridian, with the standard model's plate names.
class BundledPlates : public gk::test::ItrfDir {
 protected:
  void SetUp() override {
    ItrfDir::SetUp();
    use_bundled();
  }
};

TEST_F(BundledPlates, NamedPlaces) {
  geo_lab a = label("geoEitrf20 20100101"), b = label("geoEitrf20 20200101");
  struct Place {
    const char* where;
    double b, l;
    const char* plate;
  } places[] = {
      {"Copenhagen", 55.68, 12.57, "EURA"},      {"Moscow", 55.75, 37.62, "EURA"},
      {"New York", 40.71, -74.01, "NOAM"},       {"Denver", 39.74, -104.99, "NOAM"},
      {"Nuuk", 64.18, -51.72, "NOAM"},           {"Honolulu", 21.31, -157.86, "PCFC"},
      {"Tahiti", -17.53, -149.57, "PCFC"},       {"Sydney", -33.87, 151.21, "AUST"},
      {"Perth", -31.95, 115.86, "AUST"},         {"Sao Paulo", -23.55, -46.63, "SOAM"},
      {"Cape Town", -33.92, 18.42, "NUBI"},      {"Lagos", 6.52, 3.38, "NUBI"},
      {"Mogadishu", 2.05, 45.32, "SOMA"},        {"Delhi", 28.61, 77.21, "INDI"},
      {"Riyadh", 24.71, 46.68, "ARAB"},          {"McMurdo", -77.85, 166.67, "ANTA"},
      {"Nazca plate", -20.0, -100.0, "NAZC"},    {"Caribbean Sea", 15.0, -75.0, "CARB"},
      {"Harbin", 45.75, 126.63, "AMUR"},
      {"North Pole", 90.0, 0.0, "NOAM"},         {"near the pole at 180", 89.9, 180.0, "NOAM"},
      {"South Pole", -90.0, 0.0, "ANTA"},        {"near the pole at -180", -89.9, -180.0, "ANTA"},
      {"Pacific at 179.99 E", 0.0, 179.99, "PCFC"}, {"Pacific at 179.99 W", 0.0, -179.99, "PCFC"},
      {"Pacific at 180", 30.0, 180.0, "PCFC"},   {"Pacific at -180", 30.0, -180.0, "PCFC"},
      {"Chukotka 179.9 E", 66.0, 179.9, "NOAM"}, {"Chukotka 179.9 W", 66.0, -179.9, "NOAM"},
      {"Southern Ocean at 180", -62.0, 180.0, "PCFC"}, {"Tasman Sea", -40.0, 160.0, "AUST"},
  };
  for (const auto& p : places) {
    const double q[3] = {p.b * kDeg, p.l * kDeg, 0.0};
    const auto o = gk::test::itrf(a, b, q, a.u_c_lab.date_jd, "std");
    EXPECT_EQ(o.status, 0) << p.where << o.report;
    EXPECT_STREQ(o.plate_name, p.plate) << p.where;
  }
  // The Cocos plate has a pole in NNR-NUVEL-1A only.
  const double cocos[3] = {8.0 * kDeg, -95.0 * kDeg, 0.0};
  auto co = gk::test::itrf(a, b, cocos, a.u_c_lab.date_jd, "std");
  EXPECT_EQ(co.status, ST_PLATE_VELOCITY) << co.report;
  co = gk::test::itrf(a, b, cocos, a.u_c_lab.date_jd, "nnr_nuvel1a");
  EXPECT_EQ(co.status, 0) << co.report;
  EXPECT_STREQ(co.plate_name, "COCO");
  // Places on plates of no velocity in any shipped model.
  for (const auto& p : {std::pair{"Ankara", std::pair{39.93, 32.86}}, {"Tokyo", {35.68, 139.69}}, {"Shanghai", {31.23, 121.47}}}) {
    const double q[3] = {p.second.first * kDeg, p.second.second * kDeg, 0.0};
    const auto o = gk::test::itrf(a, b, q, a.u_c_lab.date_jd, "std");
    EXPECT_EQ(o.status, ST_PLATE_VELOCITY) << p.first << o.report;
  }
}

// Every point of a coarse global grid lies on exactly one plate of the bundled file apart
// from boundaries: the outlines tile the globe.
TEST_F(BundledPlates, OutlinesTileTheGlobe) {
  geo_lab m;
  ASSERT_EQ(conv_lab("nnr_itrf20", &m, ""), PLM_LAB);
  FILE* f = std::fopen(path("itrf_plat.bin").c_str(), "rb");
  ASSERT_NE(f, nullptr);
  m.u_plm_lab.fd = f;
  plate_info info[GK_PLATES]{};
  unsigned char rec[64];
  for (int k = 0; k < GK_PLATES && std::fread(rec, 64, 1, f) == 1; ++k) {
    std::memcpy(&info[k].plate, rec, 2);
    std::memcpy(&info[k].type, rec + 2, 2);
    std::memcpy(&info[k].poly_a_size, rec + 4, 16);
    std::memcpy(&info[k].cap_lat, rec + 24, 40);
    if (info[k].plate <= 0) break;
  }
  int missing = 0;
  hlm_par par;
  char report[GK_STATUS_LNG];
  for (double b = -89.75; b < 90; b += 2.5)
    for (double l = -179.75; l < 180; l += 2.5)
      if (srch_plate(info, b * kDeg, l * kDeg, &m.u_plm_lab, &par, report) < 0) ++missing;
  EXPECT_EQ(missing, 0);
  std::fclose(f);
}


// The search with its grid gives what testing the records in order gives (the plate found
// last first, then the quick tests, then polygons a, then polygons b), for random points and
// for points on and beside the outlines' vertices, where neighbouring plates share boundaries.
TEST_F(BundledPlates, SearchAgreesWithTheRecordsInOrder) {
  const RecordsInOrder reference(read("itrf_plat.bin"));
  const plate_info* info = reference.info;
  const int count = reference.count;
  auto poly = [&](int32_t adr) { return reference.poly(adr); };
  geo_lab m;
  ASSERT_EQ(conv_lab("nnr_itrf20", &m, ""), PLM_LAB);
  FILE* f = std::fopen(path("itrf_plat.bin").c_str(), "rb");
  ASSERT_NE(f, nullptr);
  m.u_plm_lab.fd = f;
  hlm_par par;
  char report[GK_STATUS_LNG];
  std::vector<std::pair<double, double>> points;
  std::srand(7);
  for (int k = 0; k < 3000; ++k)
    points.push_back({std::asin(2.0 * std::rand() / RAND_MAX - 1.0), (2.0 * std::rand() / RAND_MAX - 1.0) * std::numbers::pi});
  // Vertices of every polygon a, and points a few metres beside them.
  for (int k = 0; k < count; ++k) {
    const double* p = poly(info[k].poly_a_adr);
    const int n = static_cast<int>(p[0]);
    for (int v = 0; v < n; v += 7) {
      double L = p[2 + 2 * v];
      if (info[k].type == 5) L = v_red(L - std::numbers::pi);
      for (double d : {0.0, 1e-6, -1e-6}) points.push_back({p[1 + 2 * v] + d, L - d});
    }
  }
  // The record the search found last: set it with a point inside the Eurasian box first.
  int last = srch_plate(info, 60 * kDeg, 50 * kDeg, &m.u_plm_lab, &par, report);
  ASSERT_EQ(last, 3);
  int differ = 0;
  for (const auto& [B, L] : points) {
    const int want = reference(last, B, L);
    const int got = srch_plate(info, B, L, &m.u_plm_lab, &par, report);
    const int got_rec = got < 0 ? -1 : got;  // plate numbers are the record positions here
    if (got_rec != want) {
      if (++differ < 10) ADD_FAILURE() << B / kDeg << " " << L / kDeg << ": " << got_rec << " instead of " << want;
    }
    if (want >= 0) last = want;
  }
  EXPECT_EQ(differ, 0) << points.size() << " points";
  std::fclose(f);
}

// The same on the edges of the search's cells (whole degrees) and latitude bands (multiples
// of 0.05 degrees), on the parallels of the outlines' vertices (where the polygon test
// follows the boundary along the parallel) and on the middle of their edges.
TEST_F(BundledPlates, SearchAgreesWithTheRecordsInOrderOnCellAndBandEdges) {
  const RecordsInOrder reference(read("itrf_plat.bin"));
  plate_info info[GK_PLATES]{};
  std::memcpy(info, reference.info, sizeof info);
  std::vector<std::pair<double, double>> points;  // degrees
  for (int b = -87; b <= 87; b += 3) {
    for (int l = -180; l < 180; l += 3) {
      points.push_back({b, l});
      points.push_back({b, l + 0.37});
      points.push_back({b + 0.41, l});
    }
  }
  for (int k = 0; k < reference.count; ++k) {
    const double* p = reference.poly(info[k].poly_a_adr);
    const int n = static_cast<int>(p[0]);
    for (int v = 0; v < n; v += 3) {
      const int w = v + 1 == n ? 0 : v + 1;
      double b = p[1 + 2 * v] / kDeg, l = p[2 + 2 * v] / kDeg;
      double b1 = p[1 + 2 * w] / kDeg, l1 = p[2 + 2 * w] / kDeg;
      if (info[k].type == 5) {
        l = v_red((l - 180.0) * kDeg) / kDeg;
        l1 = v_red((l1 - 180.0) * kDeg) / kDeg;
      }
      for (double d : {0.2, -0.2, 2e-7, -2e-7}) points.push_back({b, l + d});
      points.push_back({std::round(b / 0.05) * 0.05, l + 0.01});
      if (std::fabs(l1 - l) < 10.0) points.push_back({(b + b1) / 2, (l + l1) / 2});
    }
  }
  geo_lab m;
  ASSERT_EQ(conv_lab("nnr_itrf20", &m, ""), PLM_LAB);
  FILE* f = std::fopen(path("itrf_plat.bin").c_str(), "rb");
  ASSERT_NE(f, nullptr);
  m.u_plm_lab.fd = f;
  hlm_par par;
  char report[GK_STATUS_LNG];
  // The record the search found last: set it with a point inside the Eurasian box first.
  int last = srch_plate(info, 60 * kDeg, 50 * kDeg, &m.u_plm_lab, &par, report);
  ASSERT_EQ(last, 3);
  int differ = 0;
  for (const auto& [b, l] : points) {
    const double B = b * kDeg, L = l * kDeg;
    if (!(std::fabs(B) <= std::numbers::pi / 2)) continue;
    const int want = reference(last, B, L);
    const int got = srch_plate(info, B, L, &m.u_plm_lab, &par, report);
    if ((got < 0 ? -1 : got) != want && ++differ < 10)
      ADD_FAILURE() << b << " " << l << ": " << got << " instead of " << want;
    if (want >= 0) last = want;
  }
  EXPECT_EQ(differ, 0) << points.size() << " points";
  std::fclose(f);
}

}  // namespace
