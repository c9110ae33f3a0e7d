// Datums: the bundled definitions, lookups by name and number, listings, shifts checked against
// EPSG worked examples, and bad definition files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>

#include "geokern.h"
#include "labels/capture_fd.hpp"

namespace {

using gk::test::captured_fd;
using gk::test::report;

namespace fs = std::filesystem;

// The defaults show what a failed lookup left alone: parent starts at -9, so it can be told from
// the -1 that set_dtm writes when the parent datum is not in the file.
struct Found {
  int nr = 0;
  int16_t parent = -9;
  std::string p_name, e_name;
  dtm_shift shift{};
};

// Looks a datum up by name, which set_dtm does when its number argument is 0. The text is copied
// first because set_dtm takes a writable buffer and may write to it; a text longer than
// GK_DTM_LIST_LNG - 1 characters is cut. p and e start empty, so the strings are valid even when
// nothing is found.
Found by_name(const char* text) {
  Found f;
  char name[GK_DTM_LIST_LNG];
  std::snprintf(name, sizeof name, "%s", text);
  char p[MLBLNG] = "", e[MLBLNG] = "";
  f.nr = set_dtm(0, name, &f.parent, p, e, &f.shift);
  f.p_name = p;
  f.e_name = e;
  return f;
}

// X' = T + scale * rot * X, the forward shift of a datum to its parent.
void forward(const dtm_shift& s, const double x[3], double out[3]) {
  // rot is applied row by row to the unshifted point, so out must not be the same array as x:
  // out[0] is written before x[0] is read for the second row.
  const double t[3] = {s.tx, s.ty, s.tz};
  for (int i = 0; i < 3; ++i) {
    out[i] = t[i] + s.scale * (s.rot[i][0] * x[0] + s.rot[i][1] * x[1] + s.rot[i][2] * x[2]);
  }
}

// Radians per arc second, about 4.848e-6.
constexpr double kSx = 3.141592653589793 / (180.0 * 3600.0);

// Every datum that a predefined label, a regional or table rule or the ITRF frames name, with
// the numbers other parts rely on (0: any number above 0).
TEST(DtmBundled, EveryDatumTheLabelsNeedResolvesWithItsEllipsoid) {
  struct Row {
    const char* name;
    int nr;
  };
  // Several names may share a number: itrf00 and itrf88 both give 6, the family entry. In
  // "hj\xF8rsey" the hex escape ends at the r, which is no hex digit, so the name holds the single
  // byte F8.
  const Row rows[] = {{"wgs84", 1},   {"ed50", 2},     {"nwl9d", 3},    {"euref89", 4},  {"etrs89", 4},
                      {"etrf89", 5},  {"itrf00", 6},   {"itrf88", 6}, {"igs05", 7},    {"etrf00", 8},
                      {"eeref89", 51}, {"nad83g", 62}, {"s34j", 128},   {"s34s", 129},   {"s45b", 0},
                      {"eesti42", 0}, {"eeold42", 0},  {"eepv37", 0},   {"gr96", 0},     {"qornoq", 0},
                      {"scosd", 0},   {"ammlk", 0},    {"hj\xF8rsey", 0}, {"isn93", 0},  {"gs", 0},
                      {"gsb", 0},     {"fd54", 0},     {"fk54", 0},     {"fg54", 0},     {"fk89", 0},
                      {"fg50", 0},    {"fu50", 0},     {"asb", 0},      {"dks", 0},      {"sb", 0},
                      {"sbf", 0},     {"rt38g", 0},    {"rt90g", 0},    {"rt38v", 0},    {"rt90v", 0},
                      {"kk", 0},      {"os", 0},       {"qng24", 0},    {"qbc2001", 0},  {"igsn", 0},
                      {"msl", 202},   {"dnn", 0},      {"dvr90", 208}};
  for (const Row& r : rows) {
    const Found f = by_name(r.name);
    if (r.nr != 0) {
      EXPECT_EQ(f.nr, r.nr) << r.name;
    } else {
      // A row with 0 has no fixed number, but must lie above 8, clear of the low numbers fixed by
      // the rows above.
      EXPECT_GT(f.nr, 8) << r.name;
    }
    EXPECT_GE(f.parent, 1) << r.name;
    // A datum numbered above 5 with a real shift (type not 0) must hang directly under one of the
    // datums 1 to 5. Datums with type 0 are left out, so they may have a parent with a higher
    // number.
    if (f.nr > 5 && f.shift.type != 0) {
      EXPECT_LE(f.parent, 5) << r.name << ": parent is no base datum";
    }
    char e[MLBLNG];
    std::snprintf(e, sizeof e, "%s", f.e_name.c_str());
    grs g{};
    // The ellipsoid name that set_dtm returns must in turn be known to set_grs, otherwise the
    // datum could be found but not computed with. The name goes through a writable buffer here
    // too.
    EXPECT_GT(set_grs(-1, e, &g, nullptr), 0) << r.name << " on " << f.e_name;
  }
  // Height datums of fixed meaning: Danish ones lie in 203..209.
  const Found dnn = by_name("dnn");
  EXPECT_TRUE(dnn.nr >= 203 && dnn.nr <= 209);
}

TEST(DtmBundled, Ed50GivesTheAuthoredParametersAndRotationMatrix) {
  const Found f = by_name("ED50");  // lowered before the search
  ASSERT_EQ(f.nr, 2);
  EXPECT_EQ(f.p_name, "euref89");
  EXPECT_EQ(f.parent, 4);
  EXPECT_EQ(f.e_name, "hayford");
  EXPECT_EQ(f.shift.type, 1);
  EXPECT_DOUBLE_EQ(f.shift.tx, -81.1);
  EXPECT_DOUBLE_EQ(f.shift.ty, -89.4);
  EXPECT_DOUBLE_EQ(f.shift.tz, -115.8);
  // The scale comes back as the whole factor, 1 plus the correction, and not as ppm. Doubles just
  // below 1 lie about 1.1e-16 apart, so a tolerance of 1e-18 in effect asks for the identical
  // value.
  EXPECT_NEAR(f.shift.scale, 1.0 - 0.54e-6, 1e-18);
  // EPSG 1626 is position-vector: R = [[1, -rz, ry], [rz, 1, -rx], [-ry, rx, 1]] to first order.
  const double rx = 0.485 * kSx, ry = 0.024 * kSx, rz = 0.413 * kSx;
  // The largest product of two angles here is rx * rz, about 2.35e-6 * 2.00e-6 = 4.7e-12, which is
  // why this first-order matrix can be compared at 1e-11. A wrong sign would show as a difference
  // of at least twice ry, some 2.3e-7.
  const double want[3][3] = {{1, -rz, ry}, {rz, 1, -rx}, {-ry, rx, 1}};
  // second-order terms of angles near 2e-6 rad stay below 1e-11
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(f.shift.rot[i][j], want[i][j], 1e-11) << i << j;
  }
  // Orthonormal: rot * rot^T = I.
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      double s = 0;
      // Dot product of rows i and j: 1 for a row with itself, 0 for two different rows. The
      // first-order matrix above would fail this at 1e-15, so it shows that the rotation is built
      // from sines and cosines.
      for (int k = 0; k < 3; ++k) s += f.shift.rot[i][k] * f.shift.rot[j][k];
      EXPECT_NEAR(s, i == j ? 1.0 : 0.0, 1e-15);
    }
  }
}

// ED50 to ETRS89 with EPSG 1626 at 55.68 N, 12.57 E: the point of the public data notes (section
// 7.2, computed there with the GN 7-2 position-vector formula).
TEST(DtmBundled, Ed50ShiftMovesACartesianPointAsEpsg1626) {
  const Found f = by_name("ed50");
  const double xs[3] = {3518103.967, 784455.520, 5244544.527};
  double xt[3];
  // Traced for X: 3518103.967 - 81.1 (tx) - 1.900 (scale, -0.54e-6 * X) - 1.571 (-rz * Y) + 0.610
  // (ry * Z) = 3518020.007. With the rotation signs turned round X would come out about 1.9 m off.
  forward(f.shift, xs, xt);
  EXPECT_NEAR(xt[0], 3518020.007, 1e-3);
  EXPECT_NEAR(xt[1], 784360.409, 1e-3);
  EXPECT_NEAR(xt[2], 5244427.330, 1e-3);
}

// EPSG Guidance Note 7-2, position vector worked example (EPSG 1238, WGS 72 to WGS 84), with
// the set that the provisional nwl9d entry carries.
TEST(DtmBundled, PositionVectorWorkedExampleOfGuidanceNote7_2) {
  const Found f = by_name("nwl9d");
  ASSERT_EQ(f.nr, 3);
  const double xs[3] = {3657660.66, 255768.55, 5201382.11};
  double xt[3];
  forward(f.shift, xs, xt);
  // The expected coordinates are given to the centimetre, so rounding alone can use 0.005 m of the
  // 0.006 m allowed.
  EXPECT_NEAR(xt[0], 3657660.78, 0.006);
  EXPECT_NEAR(xt[1], 255778.43, 0.006);
  EXPECT_NEAR(xt[2], 5201387.75, 0.006);
}

// The root is its own parent and has type 0, so code that climbs from parent to parent has to stop
// at datum 1 and not wait for a missing parent.
TEST(DtmBundled, RootAndNullShifts) {
  const Found w = by_name("wgs84");
  EXPECT_EQ(w.nr, 1);
  EXPECT_EQ(w.parent, 1);
  EXPECT_EQ(w.p_name, "wgs84");
  EXPECT_EQ(w.shift.type, 0);
  const Found e = by_name("euref89");
  // Compared exactly, without a tolerance: zero angles give sines of 0 and cosines of 1, so a
  // datum without rotation or scale must have the pure unit matrix.
  EXPECT_EQ(e.shift.scale, 1.0);
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) EXPECT_EQ(e.shift.rot[i][j], i == j ? 1.0 : 0.0);
  }
}

TEST(DtmBundled, NamesThatAreNoNameLookup) {
  EXPECT_LE(by_name("w").nr, 0);
  EXPECT_LE(by_name("").nr, 0);
  EXPECT_LE(by_name("9ed50").nr, 0);
  EXPECT_LE(by_name("nosuchdatum").nr, 0);
  EXPECT_LE(by_name("ed5").nr, 0);           // "yy" only for names from 'i' or 'e' ...
  EXPECT_LE(by_name("wgsyy84").nr, 0);
  EXPECT_EQ(by_name("itrf97").nr, 6);        // ... which fall back to the family entry
  // An over-long name must simply not be found. by_name has already cut it to its buffer, so
  // set_dtm sees at most GK_DTM_LIST_LNG - 1 letters.
  EXPECT_LE(by_name(std::string(300, 'e').c_str()).nr, 0);
}

TEST(DtmBundled, NumberLookup) {
  char name[GK_DTM_LIST_LNG] = "";
  int16_t p = 0;
  // With a number as first argument the roles turn round: name is output and receives the datum's
  // name. The other outputs may be null.
  EXPECT_EQ(set_dtm(2, name, &p, nullptr, nullptr, nullptr), 2);
  EXPECT_STREQ(name, "ed50");
  EXPECT_EQ(set_dtm(128, name, &p, nullptr, nullptr, nullptr), 128);
  EXPECT_STREQ(name, "s34j");
  // 9999 is in no entry, so the search runs to the end and gives -1.
  EXPECT_EQ(set_dtm(9999, name, &p, nullptr, nullptr, nullptr), -1);
}

TEST(DtmBundled, ListingEveryDatumOnceThenStopThenAgain) {
  int count = 0, last = 0;
  std::string first_line;
  // The limit of 500 only keeps the test from looping for ever should the end not be reported.
  for (int i = 0; i < 500; ++i) {
    // A lone "!" asks for the next entry. set_dtm keeps its place between calls and overwrites the
    // buffer with the listing line, so the "!" has to be set anew each time.
    char name[GK_DTM_LIST_LNG] = "!";
    last = set_dtm(0, name, nullptr, nullptr, nullptr, nullptr);
    if (last < 1) break;
    if (count == 0) first_line = name;
    ++count;
  }
  EXPECT_EQ(last, -1);  // the number of the stop entry
  EXPECT_GT(count, 40);
  EXPECT_EQ(first_line, "wgs84        * \"World Geodetic System 1984 (EPSG datum 6326)\";");
  char name[GK_DTM_LIST_LNG] = "?";
  EXPECT_EQ(set_dtm(0, name, nullptr, nullptr, nullptr, nullptr), 1);  // starts again
  // Reads on to the stop entry, so that a later listing in the same process starts at the first
  // datum and not in the middle.
  char back[GK_DTM_LIST_LNG] = "!";
  while (set_dtm(0, back, nullptr, nullptr, nullptr, nullptr) > 0) std::strcpy(back, "!");
}

TEST(DtmBundled, ListingByNumberAndByNameAndRawRecord) {
  // "!" followed by a number or a name lists that one entry instead of the next one.
  char name[GK_DTM_LIST_LNG] = "!128";
  EXPECT_EQ(set_dtm(0, name, nullptr, nullptr, nullptr, nullptr), 128);
  // rfind with position 0 tests for a prefix. The name is padded to 13 columns before the star:
  // "s34j" plus nine blanks, as "wgs84" plus eight.
  EXPECT_EQ(std::string(name).rfind("s34j         * ", 0), 0u) << name;
  // A leading "*" asks for the record as written in the file: the scale without the added 1, and
  // the three angles in radians in the first row of rot instead of a matrix. The stored signs are
  // the opposite of the position-vector angles: -0.485 here against rx = 0.485 above.
  char raw[GK_DTM_LIST_LNG] = "*ed50";
  dtm_shift s{};
  EXPECT_EQ(set_dtm(0, raw, nullptr, nullptr, nullptr, &s), 2);
  EXPECT_EQ(s.type, 1);
  EXPECT_DOUBLE_EQ(s.tz, -115.8);
  EXPECT_NEAR(s.scale, -0.54e-6, 1e-18);  // s itself
  EXPECT_NEAR(s.rot[0][0], -0.485 * kSx, 1e-15);
  EXPECT_NEAR(s.rot[0][2], -0.413 * kSx, 1e-15);
  tpd t{}, sc{}, r{};
  // In a raw record the last row of rot holds no numbers but the units of translation, scale and
  // rotation as tpd records. They are copied out bytewise, since reading a double through a tpd
  // pointer would break the aliasing rules.
  std::memcpy(&t, &s.rot[2][0], sizeof t);
  std::memcpy(&sc, &s.rot[2][1], sizeof sc);
  std::memcpy(&r, &s.rot[2][2], sizeof r);
  EXPECT_EQ(t.gf, 4);   // metres
  EXPECT_EQ(sc.gf, 12); // ppm
  EXPECT_EQ(r.gf, 1);   // sexagesimal seconds
  char yy[GK_DTM_LIST_LNG] = "!itrf00";
  EXPECT_EQ(set_dtm(0, yy, nullptr, nullptr, nullptr, nullptr), 6);
  char none[GK_DTM_LIST_LNG] = "!nosuch";
  EXPECT_EQ(set_dtm(0, none, nullptr, nullptr, nullptr, nullptr), -1);
}

// ---- Definition files of our own, each read by a fresh process -----------------------------

class DtmFile : public ::testing::Test {
 protected:
  // In this style the child starts the test program anew instead of going on from a fork, so
  // set_dtm has read no file before check runs.
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
  // Runs check in a child process whose current directory holds content as def_dtm.txt; null means
  // no file at all. The table directory is set to an empty one, so the bundled definitions cannot
  // be found in its place. Only the exit status reaches the parent, so check must return its
  // verdict: a failed EXPECT inside it would go unnoticed. The process id keeps tests running side
  // by side apart, and the directory is left before it is removed.
  static void fresh(const std::string* content, const std::function<bool()>& check) {
    EXPECT_EXIT(
        {
          const fs::path dir = fs::temp_directory_path() / ("gk_dtm_" + std::to_string(::getpid()));
          fs::create_directories(dir / "tab");
          fs::current_path(dir);
          if (content != nullptr) std::ofstream("def_dtm.txt", std::ios::binary) << *content;
          settabdir((dir / "tab").string().append("/").c_str());
          const bool ok = check();
          fs::current_path(fs::temp_directory_path());
          fs::remove_all(dir);
          std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
  }
};

// An entry is a label, then number, parent and ellipsoid, then type and three translations, then
// scale and three rotations, then a quoted text. "units" mixes units on purpose: 12cm is 0.12 m,
// 0.5km is 500 m and the bare -3 counts as metres.
const std::string kUnits =
    "#def_dtm\n"
    "#root\n  1  root  grs80\n  0  0  0  0\n  0  0  0  0\n  \"the root\"\n"
    "#units\n  60  root  grs80\n  -1  12cm  0.5km  -3\n  2ppm  0.3sx  0.001dg  0\n  \"with units\"\n"
    "#itrfyy\n  6  root  grs80\n  1  0  0  0\n  0  0  0  0\n  \"family\"\n"
    "#orphan\n  61  nowhere  grs80\n  1  0  0  0\n  0  0  0  0\n  \"no parent\"\n"
    "#stop\n  -1\n";

TEST_F(DtmFile, ValuesWithUnitsAndTheParentLookup) {
  fresh(&kUnits, [] {
    // The angles end up in the matrix as rot[2][0] = sin(ry) and rot[1][2] = sin(rx) * cos(ry),
    // with the signs as in the file; 0.001dg is about 1.745e-5 rad.
    const Found u = by_name("units");
    const double r2 = 0.001 * 3.141592653589793 / 180.0;
    return report(u.nr == 60 && u.parent == 1 && u.shift.type == -1, "numbers") &&
           report(std::fabs(u.shift.tx - 0.12) < 1e-15 && u.shift.ty == 500.0 && u.shift.tz == -3.0,
                  "translations") &&
           report(std::fabs(u.shift.scale - (1 + 2e-6)) < 1e-18, "scale") &&
           report(std::fabs(u.shift.rot[2][0] - std::sin(r2)) < 1e-18, "ry in degrees") &&
           report(std::fabs(u.shift.rot[1][2] - std::sin(0.3 * kSx) * std::cos(r2)) < 1e-15, "rx");
  });
}

TEST_F(DtmFile, YearFallbackAndMissingParent) {
  fresh(&kUnits, [] {
    Found o;
    // A datum whose parent is missing is still found under its own number, 61, with parent -1, and
    // the complaint goes to standard error. The lookups that follow must work as if nothing had
    // happened.
    const std::string err = captured_fd(2, [&] { o = by_name("orphan"); });
    return report(by_name("itrf00").nr == 6 && by_name("ITRF05").nr == 6, "itrfyy") &&
           report(o.nr == 61 && o.parent == -1, "orphan") &&
           report(err == "\n*** set_dtm PROG FEJL, parent datum mgl for orphan", "message " + err) &&
           report(by_name("units").nr == 60, "later call");
  });
}

TEST_F(DtmFile, MissingOrEmptyFile) {
  // -2 means that there is no usable definition file, as distinct from a name that a good file
  // lacks.
  fresh(nullptr, [] { return report(by_name("root").nr == -2, "missing"); });
  const std::string empty;
  fresh(&empty, [] {
    char name[GK_DTM_LIST_LNG] = "!";
    return report(set_dtm(0, name, nullptr, nullptr, nullptr, nullptr) == -2 && by_name("x1").nr == -2,
                  "empty");
  });
}

TEST_F(DtmFile, WrongFirstLabelThenRepairedFile) {
  const std::string wrong = "#def_grs\n" + kUnits;
  fresh(&wrong, [] {
    Found f;
    const std::string out = captured_fd(1, [&] { f = by_name("root"); });
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before the next lookup. That lookup must open it again: the earlier -2 may not be
    // remembered.
    std::ofstream("def_dtm.txt", std::ios::binary) << kUnits;
    return report(f.nr == -2, "result") &&
           report(out == "\n*** set_dtm: def_dtm.txt not a datum definition file ;\n", "message " + out) &&
           report(by_name("root").nr == 1, "reopened");
  });
}

TEST_F(DtmFile, TruncatedNonNumericOverLongAndNoStop) {
  // "cut" ends in the middle of its numbers, so the reader meets the next label where it expects a
  // value and has to pick up again there. The last label is too long for a name, and no stop entry
  // follows.
  static const std::string bad =
      "#def_dtm\n"
      "#root\n  1  root  grs80\n  0  0  0  0\n  0  0  0  0\n  \"the root\"\n"
      "#cut\n  70  root  grs80\n  1  0  0\n"                                   // lines missing
      "#text\n  71  root  grs80\n  1  north  0  0\n  0  0  0  0\n  \"bad\"\n"   // non-numeric
      "#nonum\n  x72  root  grs80\n  1  0  0  0\n  0  0  0  0\n  \"bad\"\n"
      "#after\n  73  root  grs80\n  1  1  2  3\n  0  0  0  0\n  \"fine\"\n"
      "#" + std::string(100, 'z') + "\n  74  root  grs80\n  1  0  0  0\n  0  0  0  0\n  \"long\"\n";
  fresh(&bad, [] {
    bool ok = true;
    for (const char* n : {"cut", "text", "nonum"}) {
      Found f;
      const std::string out = captured_fd(1, [&] { f = by_name(n); });
      // report stands before && ok so that it runs even after an earlier failure, and each failed
      // check is reported.
      ok = report(f.nr <= 0, std::string("result ") + n) && ok;
      ok = report(out.find("bad entry " + std::string(n)) != std::string::npos, "message " + out) && ok;
    }
    const Found a = by_name("after");
    ok = report(a.nr == 73 && a.shift.tz == 3.0, "entry after the bad ones") && ok;
    ok = report(by_name("absent1").nr <= 0, "not found without stop") && ok;
    // The listing meets the bad entries, then the end without "stop".
    int last = 0, n = 0;
    // Only "root" and "after" are listed, hence n == 2: the three bad entries and the over-long
    // label are passed over. Reaching the end without a stop entry still gives -1, but with a
    // message on standard error.
    std::string err = captured_fd(2, [&] {
      for (; n < 20; ++n) {
        char name[GK_DTM_LIST_LNG] = "!";
        last = set_dtm(0, name, nullptr, nullptr, nullptr, nullptr);
        if (last < 1) break;
      }
    });
    ok = report(last == -1 && n == 2 && err.find("\n*** set_dtm def_dtm.txt ERROR after count ") != std::string::npos,
                "listing end: " + err) && ok;
    char name[GK_DTM_LIST_LNG] = "";
    // After the failed listing a search by number must start from the beginning again, since
    // "after" lies before the place where the listing ended.
    ok = report(set_dtm(73, name, nullptr, nullptr, nullptr, nullptr) == 73 && std::string(name) == "after",
                "later call") && ok;
    return ok;
  });
}

}  // namespace
