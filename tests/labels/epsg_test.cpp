// EPSG codes: the texts that name a code, the errors for codes we cannot express, the listing,
// and for every code of data/epsg.txt our transformation of points in its area of use against
// PROJ's cs2cs (values taken once into tests/labels/data/epsg_cs2cs.txt).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "geokern.h"

namespace {

// Radians per degree: the reference points are in degrees, gd_trans works in radians.
constexpr double kDeg = M_PI / 180.0;

struct Lookup {
  int r;
  std::string label, why;
};

// Both buffers start as "unchanged", so a test can see whether epsg_lab wrote to them. r is 1 for
// a code with a label, 0 for a text that is no EPSG code and -1 for a code that cannot be used,
// with the reason in why.
Lookup lookup(const char* text) {
  char label[64] = "unchanged";
  char why[256] = "unchanged";
  Lookup l;
  l.r = epsg_lab(text, label, sizeof label, why, sizeof why);
  l.label = label;
  l.why = why;
  return l;
}

class Epsg : public ::testing::Test {
 protected:
  // The directory is given with its closing slash, as in the other calls of settabdir here.
  void SetUp() override { settabdir(GEOKERN_DATA_DIR "/"); }
};

TEST_F(Epsg, CodesNameTheLabelOfTheSameSystem) {
  const struct {
    const char* text;
    const char* label;
  } cases[] = {
      {"EPSG:25832", "utm32_euref89"}, {"epsg:25832", "utm32_euref89"},
      {" EPSG: 4258 ", "geo_euref89"}, {"EPSG:4326", "geo_wgs84"},
      {"EPSG:32733", "utm33s_wgs84"},  {"EPSG:4936", "crt_euref89"},
      {"EPSG:4096", "dktm4"},          {"EPSG:9707", "geoHwgs84_h_msl"},
      {"EPSG:3301", "eel2p"},
  };
  // The prefix may be in either case and blanks around the number are allowed. On success why
  // stays untouched, so it may be read only after -1.
  for (const auto& c : cases) {
    const Lookup l = lookup(c.text);
    EXPECT_EQ(l.r, 1) << c.text << ": " << l.why;
    EXPECT_EQ(l.label, c.label) << c.text;
    EXPECT_EQ(l.why, "unchanged") << c.text;
  }
  EXPECT_EQ(epsg_of_lab("utm32_euref89"), 25832);
  EXPECT_EQ(epsg_of_lab("s34j"), 0);  // EPSG has no System 34
}

TEST_F(Epsg, OtherTextsAreLabelsAndBadCodesSayWhichCode) {
  // 0 leaves both buffers alone, so a caller can go on and read the text as an ordinary label. The
  // prefix counts only at the start and with its colon: "EPSG" and "geo_epsg:4258" are not codes.
  for (const char* text : {"utm32_euref89", "EPSG", "EPSGX:1", "", "geo_epsg:4258"}) {
    const Lookup l = lookup(text);
    EXPECT_EQ(l.r, 0) << text;
    EXPECT_EQ(l.label, "unchanged") << text;
    EXPECT_EQ(l.why, "unchanged") << text;
  }
  EXPECT_EQ(epsg_lab(nullptr, nullptr, 0, nullptr, 0), 0);

  // Three kinds of failure: a listed code without a label, which gives its name and reason; a
  // number that is not listed; and a text after the colon that is no code, such as one with a
  // sign, a trailing letter or nine digits.
  const struct {
    const char* text;
    const char* says;  // the message names the code and, where we know it, the reason
  } bad[] = {
      {"EPSG:7416", "EPSG:7416 (ETRS89 / UTM zone 32N + DVR90 height: DVR90 heights need"},
      {"EPSG:3173", "EPSG:3173 (fk89 / Faroe Lambert FK89: our Faroese grid labels"},
      {"EPSG:2000", "EPSG:2000 is not a coordinate system our labels express"},
      {"EPSG:", "\"EPSG:\" is not an EPSG code"},
      {"EPSG:25832x", "\"EPSG:25832x\" is not an EPSG code"},
      {"EPSG:123456789", "\"EPSG:123456789\" is not an EPSG code"},
      {"EPSG:-4258", "\"EPSG:-4258\" is not an EPSG code"},
  };
  for (const auto& b : bad) {
    const Lookup l = lookup(b.text);
    EXPECT_EQ(l.r, -1) << b.text;
    EXPECT_EQ(l.label, "unchanged") << b.text;
    EXPECT_NE(l.why.find(b.says), std::string::npos) << b.text << ": " << l.why;
  }
  // A label that does not fit the caller's buffer is refused, not cut.
  char small[8] = "x";
  char why[128] = "";
  // "utm32_euref89" needs 14 bytes with its closing zero and small has 8. The old content must
  // survive, as a cut label could name another system.
  EXPECT_EQ(epsg_lab("EPSG:25832", small, sizeof small, why, sizeof why), -1);
  EXPECT_STREQ(small, "x");
  EXPECT_NE(std::strstr(why, "EPSG:25832"), nullptr) << why;
}

// In a process of its own: the table is read once per process.
void missing_table_then_found() {
  // mkdtemp writes the final name into this array, so it cannot be a string constant. Working in
  // the new, empty directory keeps a table in the former current directory from being found.
  char dir[] = "/tmp/gk_epsg_XXXXXX";
  // Status 2 marks a failed set-up, 1 a failed check; the caller accepts only 0.
  if (mkdtemp(dir) == nullptr || chdir(dir) != 0) std::exit(2);
  const std::string tab = std::string(dir) + "/";
  settabdir(tab.c_str());
  const Lookup l = lookup("EPSG:25832");
  // EXPECT_EXIT matches its pattern against what the child writes to standard error, so the
  // message has to be printed there.
  std::fprintf(stderr, "%s\n", l.why.c_str());
  const bool says = l.r == -1 && l.why.find("EPSG:25832") != std::string::npos &&
                    l.why.find(tab) != std::string::npos;
  // Found once the table directory names the data: the file is looked for again.
  settabdir(GEOKERN_DATA_DIR "/");
  // The failed search may not be remembered: after the change of directory the same code must
  // resolve.
  const bool found = lookup("EPSG:25832").r == 1;
  rmdir(dir);
  std::exit(says && found ? 0 : 1);
}

TEST(EpsgFile, MissingTableSaysWhereItLooked) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process: nothing read yet
  EXPECT_EXIT(missing_table_then_found(), ::testing::ExitedWithCode(0), "EPSG:25832: the table");
}

TEST_F(Epsg, ListingGivesEveryEntryOnce) {
  std::set<int> codes;
  int expressible = 0, not_expressible = 0;
  for (int i = 0;; ++i) {
    int code = 0;
    char label[64], name[256];
    // Index i counts the entries from 0, and a result of 0 ends the list. 1 is an entry with a
    // label; any other value is one without, whose name field then carries the reason after a
    // colon.
    const int r = epsg_list(i, &code, label, sizeof label, name, sizeof name);
    if (r == 0) break;
    EXPECT_TRUE(codes.insert(code).second) << "EPSG:" << code << " listed twice";
    if (r == 1) {
      ++expressible;
      geo_lab lab{};
      // The label must also be accepted by conv_lab as a coordinate label, so a misspelt label in
      // the table fails here.
      EXPECT_EQ(conv_lab(label, &lab, ""), CRD_LAB) << "EPSG:" << code << " " << label;
    } else {
      ++not_expressible;
      EXPECT_STREQ(label, "");
      EXPECT_NE(std::strchr(name, ':'), nullptr) << name;  // name: reason
    }
  }
  // As many as the file has entries of each kind.
  std::ifstream f(GEOKERN_DATA_DIR "/epsg.txt");
  int lines_expressible = 0, lines_not = 0;
  for (std::string line; std::getline(f, line);) {
    std::istringstream s(line);
    std::string code, label;
    // The file is counted independently of epsg_list. Comment lines and lines with fewer than two
    // fields are skipped, and "-" in the label's place marks a code without one.
    if (line.empty() || line[0] == '#' || !(s >> code >> label)) continue;
    ++(label == "-" ? lines_not : lines_expressible);
  }
  EXPECT_GT(lines_expressible, 0);
  EXPECT_EQ(expressible, lines_expressible);
  EXPECT_EQ(not_expressible, lines_not);
  EXPECT_EQ(epsg_list(-1, nullptr, nullptr, 0, nullptr, 0), 0);
}

// One reference point: the codes from and to, the allowed distance tol in metres, and the
// coordinates before and after. Geographic ones are latitude and longitude in degrees, then the
// height in metres.
struct Row {
  int from, to;
  double tol;
  double in[3], out[3];
};

std::vector<Row> fixture() {
  // A file that cannot be opened gives no rows and no error here; the test on the number of rows
  // catches it.
  std::ifstream f(GEOKERN_TEST_SRC "/labels/data/epsg_cs2cs.txt");
  std::vector<Row> rows;
  std::string line;
  while (std::getline(f, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    Row r{};
    s >> r.from >> r.to >> r.tol >> r.in[0] >> r.in[1] >> r.in[2] >> r.out[0] >> r.out[1] >> r.out[2];
    EXPECT_FALSE(s.fail()) << line;
    rows.push_back(r);
  }
  return rows;
}

bool angular(const geo_lab& l) { return l.u_c_lab.cstm == 2; }

// Distance in metres between two points of a label's kind (geographic: on the sphere of 6371 km,
// plenty for millimetres).
double metres(const geo_lab& l, const double* a, const double* b) {
  if (!angular(l)) return std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
  // For scale: 1e-8 degrees of latitude is 1.745e-10 rad, or 1.1 mm. A difference in longitude is
  // shortened by the cosine of the latitude, and the height enters as metres.
  const double dn = (a[0] - b[0]) * kDeg * 6371000.0;
  const double de = (a[1] - b[1]) * kDeg * 6371000.0 * std::cos(a[0] * kDeg);
  return std::hypot(dn, de, a[2] - b[2]);
}

TEST_F(Epsg, EveryCodeAgreesWithCs2csInItsArea) {
  const std::vector<Row> rows = fixture();
  ASSERT_GT(rows.size(), 600u);
  std::map<int, int> checked;
  geoid_set set{};
  // The worst differences are kept apart by tolerance: rows allowed more than 0.01 m count as
  // having a datum shift, the others as plain projection work.
  double worst_shift = 0.0, worst_plain = 0.0;
  for (const Row& r : rows) {
    char fl[64], tl[64], why[256];
    ASSERT_EQ(epsg_lab(("EPSG:" + std::to_string(r.from)).c_str(), fl, sizeof fl, why, sizeof why), 1) << why;
    ASSERT_EQ(epsg_lab(("EPSG:" + std::to_string(r.to)).c_str(), tl, sizeof tl, why, sizeof why), 1) << why;
    geo_lab from{}, to{};
    ASSERT_EQ(conv_lab(fl, &from, ""), CRD_LAB) << fl;
    ASSERT_EQ(conv_lab(tl, &to, ""), CRD_LAB) << tl;
    // Only the first two coordinates are scaled; the height is in metres for either kind of label.
    const double f = angular(from) ? kDeg : 1.0;
    double got[3] = {0, 0, 0}, gh = 0;
    const int st = gd_trans(&from, &to, r.in[0] * f, r.in[1] * f, r.in[2], &got[0], &got[1],
                            &got[2], &gh, 0, &set, "", nullptr);
    // A status equal to ST_TOLERANCE still passes, because the distance check below judges the
    // result. Anything lower stops the test.
    ASSERT_GE(st, ST_TOLERANCE) << "EPSG:" << r.from << " -> EPSG:" << r.to;
    if (angular(to)) got[0] /= kDeg, got[1] /= kDeg;
    // When either system lacks a height there is nothing to compare, so the expected value is
    // copied and adds 0 to the distance.
    if (to.u_c_lab.ncoord < 3 || from.u_c_lab.ncoord < 3) got[2] = r.out[2];  // 2-D: no height
    const double d = metres(to, got, r.out);
    EXPECT_LE(d, r.tol) << "EPSG:" << r.from << " (" << fl << ") -> EPSG:" << r.to << " (" << tl
                        << ") at " << r.in[0] << " " << r.in[1] << ": got " << got[0] << " "
                        << got[1] << " " << got[2];
    (r.tol > 0.01 ? worst_shift : worst_plain) =
        std::max(r.tol > 0.01 ? worst_shift : worst_plain, d);
    ++checked[r.from];
  }
  geoid_c(&set, 0, nullptr);
  std::printf("largest difference from cs2cs: %.2e m without a datum shift, %.3f m with one\n",
              worst_plain, worst_shift);
  // Every code of the table is checked.
  for (int i = 0;; ++i) {
    int code = 0;
    const int r = epsg_list(i, &code, nullptr, 0, nullptr, 0);
    if (r == 0) break;
    if (r == 1) {
      // Only the from side is counted, so each code with a label needs at least three rows that
      // start in it. A code without any is entered by the map as 0 and fails.
      EXPECT_GE(checked[code], 3) << "EPSG:" << code << " has no reference points";
    }
  }
}

}  // namespace
