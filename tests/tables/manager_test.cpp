// Manager look-up (geoid_t) and zone numbers (get_zone).
#include <cmath>
#include <cstring>
#include <numbers>
#include <string>

#include "geokern.h"
#include "tables/table_fixture.hpp"

namespace {

// Checks two look-ups with hand-written input. The Manager tests put a manager.tab on disk, ask
// geoid_t for a name, and compare the return value, the filled tab_lab and the two text outputs.
// The GetZone test needs no file of its own: it feeds get_zone labels, one read by conv_lab and
// others built field by field, and distinguishes the refusals by their negative codes.
constexpr double kPi = std::numbers::pi;

// Record order matters: good records follow damaged ones, so finding dk98g.01 and grsoek.06 shows
// that a bad record does not end its section. The record after.01 is well formed and fails only
// because it stands behind the #notes header.
const char* kManager =
    "#geoid  manager  777\n"
    "STD  STD\n"
    "STD list\n"
    "dk98g.01\n"
    "stop\n"
    "REC_TABLE\n"
    "short.01  2  0  4  3  geo_euref89\n"
    "dk98g.01  2  0  4  3  geo_euref89  \"Danish geoid 1998\"\n"
    "noquote.01  1  0  4  3  geo_euref89  \"open ended\n"
    "longlab.01  1  0  4  3  abcdefghijklmnopqrstuvwxyz0123456  \"too long\"\n"
    "grsoek.06  1  0  4  3  utm32_euref89  \"grsoek family\"\n"
    "stop\n"
    "#dhtab  manager  775\n"
    "REC_TABLE\n"
    "dhdn.01  1  1  -4  4  geo_euref89  \"height differences\"\n"
    "stop\n"
    "#notes\n"
    "#tddtab  manager  768\n"
    "REC_TABLE\n"
    "after.01  1  0  8  2  geo_euref89  \"behind an unknown section\"\n"
    "stop\n";

class Manager : public gk::test::TableDir {
 protected:
  // Clearing both structure and texts first keeps an earlier hit from satisfying a later check.
  // The zeroed lab also supplies the terminator that strncpy omits when a name fills all MLBLNG -
  // 1 characters.
  int look(const char* name, tab_lab& lab) {
    std::memset(&lab, 0, sizeof lab);
    std::strncpy(lab.mlb, name, MLBLNG - 1);
    c_lab_[0] = descr_[0] = '\0';
    return geoid_t(&lab, c_lab_, descr_);
  }
  char c_lab_[MLBLNG];
  char descr_[512];
};

// The type and mark come from the section header, the rest from the record: "2 0 4 3" gives compl_
// 2, rec_size 4 and decimals 3. The dhdn.01 record checks that a negative size keeps its sign.
TEST_F(Manager, FindsEntriesWithTheirFields) {
  write("manager.tab", kManager);
  tab_lab lab;
  ASSERT_EQ(look("dk98g.01", lab), 0);
  EXPECT_EQ(lab.lab_type, GEOID);
  EXPECT_EQ(lab.table_mark, 777);
  EXPECT_EQ(lab.compl_, 2);
  EXPECT_EQ(lab.rec_size, 4);
  EXPECT_EQ(lab.decimals, 3);
  EXPECT_STREQ(c_lab_, "geo_euref89");
  EXPECT_STREQ(descr_, "Danish geoid 1998");

  ASSERT_EQ(look("dhdn.01", lab), 0);
  EXPECT_EQ(lab.lab_type, DHTAB);
  EXPECT_EQ(lab.table_mark, 775);
  EXPECT_EQ(lab.global, 1);
  EXPECT_EQ(lab.rec_size, -4);
}

TEST_F(Manager, PrefixMatchAndGrsoekAlias) {
  write("manager.tab", kManager);
  tab_lab lab;
  ASSERT_EQ(look("dk98", lab), 0);  // the record's name merely begins with the sought one
  EXPECT_EQ(lab.decimals, 3);
  EXPECT_STREQ(descr_, "Danish geoid 1998");
  ASSERT_EQ(look("grsoek.05", lab), 0);
  EXPECT_STREQ(descr_, "grsoek family");
}

// The first three names lack a description, lack its closing quote, and carry a 33-character
// label. The empty name must fail too, although it is formally a prefix of any record name.
TEST_F(Manager, BadRecordsAreSkippedAndUnknownSectionEndsTheFile) {
  write("manager.tab", kManager);
  tab_lab lab;
  for (const char* name : {"short.01", "noquote.01", "longlab.01", "after.01", "missing.01", ""}) {
    lab.lab_type = 99;
    EXPECT_EQ(look(name, lab), -1) << name;
    EXPECT_EQ(lab.lab_type, 0) << name;
  }
}

TEST_F(Manager, WorkingDirectoryFileWithoutTheTableFallsBackToTableDirectory) {
  write("manager.tab", kManager);
  const auto sub = dir_ / "work";
  std::filesystem::create_directory(sub);
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // look-ups.
  std::ofstream(sub / "manager.tab") << "#geoid  manager  777\nREC_TABLE\nother.01  1  0  4  3  geo_euref89  \"x\"\nstop\n";
  std::filesystem::current_path(sub);
  tab_lab lab;
  EXPECT_EQ(look("dhdn.01", lab), 0);
  EXPECT_EQ(look("other.01", lab), 0);
}

// The inputs cover a record cut off mid-field, a number too large for 32 bits, an unclosed comment
// and overlong lines.
TEST_F(Manager, TruncatedAndGarbageFilesGiveNotFound) {
  tab_lab lab;
  for (std::string text : {std::string("#geoid  manager  777\nREC_TABLE\ndk98g.01  2  0  4"),
                           std::string("#geoid  manager  777\nREC_TABLE\ndk98g.01  99999999999  0  4  3  geo  \"x\"\n"),
                           std::string("\"\"\"\"#####\n/* never closed"), std::string(5000, '#'),
                           std::string("#geoid  manager  777\nREC_TABLE\n") + std::string(3000, 'd')}) {
    write("manager.tab", text);
    EXPECT_EQ(look("dk98g.01", lab), -1);
  }
}

// Fields not set here, such as B0 and region, stay zero.
crd_lab utm_label(const char* mlb, int cstm, int mode, double L0) {
  crd_lab c{};
  c.lab_type = CRD_LAB;
  std::strncpy(c.mlb, mlb, MLBLNG - 1);
  c.cstm = static_cast<int16_t>(cstm);
  c.mode = static_cast<int16_t>(mode);
  c.L0 = L0;
  return c;
}

TEST(GetZone, ZonesOfReadLabelsAndHandMadeOnes) {
  geo_lab g;
  ASSERT_EQ(conv_lab("utm32_euref89", &g, ""), CRD_LAB);
  EXPECT_EQ(get_zone(&g.u_c_lab), 32);
  g.u_c_lab.L0 += 1e-12;
  EXPECT_EQ(get_zone(&g.u_c_lab), -2);

  // This is 1.5 / 30 * pi = 0.05 pi, or 9 degrees east.
  const double l32 = (32 - 30.5) / 30.0 * kPi;
  // The literal holding \xE6 is split because the following 2 would otherwise be read as another
  // hex digit.
  struct Case {
    const char* mlb;
    int cstm, mode;
    double L0;
    int want;
  } cases[] = {
      {"utm32_euref89", 3, 0, l32, 32},     {"utm61_euref89", 3, 0, l32, -3},
      {"utmx2_euref89", 3, 0, l32, -3},     {"utm\xE6" "2_euref89", 3, 0, l32, -3},
      {"utm", 3, 0, l32, -3},               {"utm32_euref89", 3, 2, l32, -1},
      {"tm21_x", 3, 8, 21 * kPi / 180, 21}, {"tm22_x", 3, 8, 22 * kPi / 180, -3},
  };
  for (const auto& c : cases) {
    const crd_lab lab = utm_label(c.mlb, c.cstm, c.mode, c.L0);
    EXPECT_EQ(get_zone(&lab), c.want) << c.mlb << " mode " << c.mode;
  }
  crd_lab h = utm_label("h_dvr90", 3, 0, l32);
  h.lab_type = HGT_LAB;
  EXPECT_EQ(get_zone(&h), -4);
  crd_lab gr = utm_label("lm3_gr96", 5, 1, 0);
  gr.B0 = (84.0 - 9.0) / 180.0 * kPi;
  EXPECT_EQ(get_zone(&gr), -1);  // not in the Greenland region
  gr.region = 18258;
  EXPECT_EQ(get_zone(&gr), 3);
  // Only the name changes here, so the refusal comes from the number in it.
  std::strcpy(gr.mlb, "lm31_gr96");
  EXPECT_EQ(get_zone(&gr), -3);
}

}  // namespace
