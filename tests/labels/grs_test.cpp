// Reference ellipsoids: level-ellipsoid constants against published values, the item words,
// the reports, and bad definition files.
#include "labels/set_grs.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <numbers>
#include <string>

#include "geokern.h"
#include "labels/capture_fd.hpp"

namespace {

using gk::test::report;

namespace fs = std::filesystem;
using gk::ellipsoid::Defining;

// Fetches an ellipsoid by its number: with nr given, the name buffer is output, whereas nr -1
// searches for the name held in it. The checks use EXPECT, so a failed lookup still returns g and
// the caller's own comparisons run as well. The name is copied to a std::string because the buffer
// ends with this call.
grs lookup(int nr, std::string* name_out = nullptr) {
  char name[MLBLNG] = "";
  grs g{};
  EXPECT_EQ(set_grs(nr, name, &g, nullptr), nr);
  if (name_out != nullptr) *name_out = name;
  return g;
}

// GRS 1980, Moritz (2000), J. Geodesy 74: 128-133, derived geometric and physical constants.
TEST(GrsBundled, Grs80DerivedConstantsMatchThePublishedValues) {
  std::string name;
  const grs g = lookup(1, &name);
  EXPECT_EQ(name, "grs80");
  // Defining constants are compared exactly, since no arithmetic should touch them. Derived ones
  // get half a unit of the last published digit: 298.257222101 has nine decimals, hence 5e-10.
  EXPECT_EQ(g.a, 6378137.0);
  EXPECT_NEAR(g.f, 0.00335281068118, 5e-15);
  EXPECT_NEAR(1.0 / g.f, 298.257222101, 5e-10);
  EXPECT_NEAR(g.a * (1.0 - g.f), 6356752.3141, 5e-5);  // b
  EXPECT_EQ(g.J2, 108263e-8);
  EXPECT_NEAR(g.U0, 62636860.850, 5e-4);
  EXPECT_NEAR(g.geq, 9.7803267715, 5e-11);
  EXPECT_NEAR(g.ksf, 0.001931851353, 5e-13);
  // Published to 0.1 mm; the elliptic integral of the second kind (mpmath, 30 digits) gives
  // 10001965.72923, so the published last digit is off by 0.7 of its unit.
  EXPECT_NEAR(g.Mkv, 10001965.7293, 1e-4);
}

// WGS 84, NGA.STND.0036 (NIMA TR8350.2 tables 3.1 to 3.5).
TEST(GrsBundled, Wgs84DerivedConstantsMatchThePublishedValues) {
  std::string name;
  const grs g = lookup(2, &name);
  EXPECT_EQ(name, "wgs84");
  EXPECT_NEAR(1.0 / g.f, 298.257223563, 1e-12);
  EXPECT_EQ(g.GM, 3986004.418e8);
  EXPECT_EQ(g.omg, 7292115e-11);
  // The published harmonic is fully normalised with the opposite sign, C20 = -J2 / sqrt(5), so J2
  // = 0.00108262982 gives -0.00048416677.
  EXPECT_NEAR(-g.J2 / std::sqrt(5.0), -0.484166774985e-3, 5e-16);  // normalised C20
  EXPECT_NEAR(g.U0, 62636851.7146, 5e-5);
  EXPECT_NEAR(g.geq, 9.7803253359, 5e-11);
  // The closed formula evaluated in 40 digits (mpmath) gives 0.00193185265245827; the published
  // figure differs by 5e-14.
  EXPECT_NEAR(g.ksf, 0.00193185265241, 1e-13);
  EXPECT_NEAR(g.J2, 0.001082629821313306, 1e-18);
}

// The geometric ellipsoids: EPSG a and 1/f, found by number and by name alike.
TEST(GrsBundled, GeometricEllipsoidsByNumberAndName) {
  struct Row {
    int nr;
    const char* name;
    double a, inv_f;
  };
  const Row rows[] = {{3, "hayford", 6378388.0, 297.0},         {5, "bessel", 6377397.155, 299.1528128},
                      {9, "krassovsky", 6378245.0, 298.3},      {14, "nwl9d", 6378145.0, 298.25},
                      {6, "clarke66", 6378206.4, 294.9786982138982}};
  for (const Row& r : rows) {
    std::string name;
    const grs g = lookup(r.nr, &name);
    EXPECT_EQ(name, r.name);
    EXPECT_EQ(g.a, r.a) << r.name;
    EXPECT_NEAR(1.0 / g.f, r.inv_f, 1e-9) << r.name;
    // set_grs takes a writable name and may overwrite it, as the "undef ell" case shows, so the
    // literal is copied first.
    char buf[MLBLNG];
    std::snprintf(buf, sizeof buf, "%s", r.name);
    grs h{};
    // The reverse direction: -1 asks for a search by name, and the return value is the number
    // found.
    EXPECT_EQ(set_grs(-1, buf, &h, nullptr), r.nr);
    EXPECT_EQ(h.a, g.a);
  }
  // Clarke 1866 is defined by a and b (EPSG 7008).
  EXPECT_NEAR(lookup(6).a * (1.0 - lookup(6).f), 6356583.8, 1e-6);
}

TEST(GrsBundled, UnknownNameGivesUndefEll) {
  char name[MLBLNG] = "nosuchellipsoid";
  grs g{};
  // A non-zero start value shows that a failed search clears the struct rather than leaving the
  // old contents in place.
  g.a = 1.0;
  EXPECT_EQ(set_grs(-1, name, &g, nullptr), -2);
  EXPECT_STREQ(name, "undef ell");
  EXPECT_EQ(g.a, 0.0);
  // The buffer now holds "undef ell", which is itself an unknown name, so the repeat needs no new
  // text.
  EXPECT_EQ(set_grs(-1, name, &g, nullptr), -2);  // and again: the file stays usable
  EXPECT_EQ(lookup(1).a, 6378137.0);
}

// Mode 1 (J2 defining) and mode 3 (f defining) are the two directions of one relation.
TEST(GrsLevel, ModesOneAndThreeAreInverse) {
  grs g3{}, g1{};
  double toise = 0.0;
  // The initialiser holds number, mode and four constants whose meaning follows the mode. The
  // first is a, or the length of a degree in mode 4. The second is J2 in mode 1 and the flattening
  // otherwise. The third is GM, or equatorial gravity in mode 2, and the fourth is the rotation
  // rate. The number matters too: 4, 7, 8 and 15 have readings of their own, so the general tests
  // use 2.
  ASSERT_TRUE(gk::ellipsoid::level_ellipsoid({2, 3, 6378137.0, 298.257222101, 3.986005e14, 7.292115e-5}, &g3, &toise));
  EXPECT_NEAR(g3.J2, 108263e-8, 1e-14);
  // The unrounded J2 of the first call goes back in. The rounded 108263e-8 would add its own error
  // and defeat the 1e-16 tolerance on f.
  ASSERT_TRUE(gk::ellipsoid::level_ellipsoid({2, 1, 6378137.0, g3.J2, 3.986005e14, 7.292115e-5}, &g1, &toise));
  EXPECT_NEAR(g1.f, g3.f, 1e-16);
  EXPECT_NEAR(g1.U0, g3.U0, 1e-7);
  EXPECT_NEAR(g1.geq, g3.geq, 1e-13);
}

// Mode 2 gives GM from normal gravity: GRS 1980's published gamma_e gives back its GM.
TEST(GrsLevel, ModeTwoGivesGmFromEquatorialGravity) {
  grs g{};
  double toise = 0.0;
  ASSERT_TRUE(gk::ellipsoid::level_ellipsoid({2, 2, 6378137.0, 298.257222101, 9.7803267715, 7.292115e-5}, &g, &toise));
  // GM is of the order of 4e14, so the comparison is made on the ratio; an absolute tolerance
  // would hide the relative accuracy.
  EXPECT_NEAR(g.GM / 3.986005e14, 1.0, 1e-10);
  // In mode 2 gravity is an input and must come back bit for bit, while J2 follows from the
  // flattening.
  EXPECT_EQ(g.geq, 9.7803267715);
  EXPECT_NEAR(g.J2, 108263e-8, 1e-13);
}

// A sphere has no singular constants: J2 is the rotational term alone (e = 0), the
// quadrant is a quarter circle.
TEST(GrsLevel, SphereIsRegular) {
  grs g{};
  double toise = 0.0;
  // The second constant 0.0 stands for f = 0 and must not be inverted like 298.257.
  ASSERT_TRUE(gk::ellipsoid::level_ellipsoid({2, 3, 6371000.0, 0.0, 3.986005e14, 7.292115e-5}, &g, &toise));
  EXPECT_EQ(g.f, 0.0);
  EXPECT_NEAR(g.Mkv, 6371000.0 * std::numbers::pi / 2.0, 1e-8);
  // m = omg^2 a^3 / GM, about 0.00344979 here, so J2 is about -0.00114993. The full report of the
  // sphere further down prints the same value.
  const double m = 7.292115e-5 * 7.292115e-5 * std::pow(6371000.0, 3) / 3.986005e14;
  EXPECT_NEAR(g.J2, -m / 3.0, 1e-15);
  // Closed formulas for gravity divide by powers of the eccentricity, so a sphere that is not
  // handled separately would give NaN or infinity here.
  EXPECT_TRUE(std::isfinite(g.geq) && std::isfinite(g.ksf));
}

// Mode 4: the meridian quadrant is 90 mean degrees, whatever the unit of the degree.
TEST(GrsLevel, ModeFourDegreeLengthInToisesAndMetres) {
  struct Row {
    int nr;
    double degree, second, per_toise;
  };
  // With per_toise about 1.949062, the first row's degree is 57013.109 * 1.949062, or about
  // 111122.10 m. A per_toise of 0.0 marks a degree already given in metres.
  const Row rows[] = {{7, 57013.109, 299.15, std::exp(0.6673484054641172)},
                      {8, 57013.109, 299.15, std::exp(0.6673350504705778)},
                      {15, 57013.109, 0.0016741848, 1.9490363103},
                      {20, 111132.954, 298.257222101, 0.0}};
  for (const Row& r : rows) {
    grs g{};
    // Starting from -1 proves that the function also writes the 0.0 of the metre row.
    double toise = -1.0;
    ASSERT_TRUE(gk::ellipsoid::level_ellipsoid({r.nr, 4, r.degree, r.second, 3.986005e14, 7.292115e-5}, &g, &toise));
    EXPECT_EQ(toise, r.per_toise) << r.nr;
    const double metres = r.degree * (r.per_toise != 0.0 ? r.per_toise : 1.0);
    EXPECT_NEAR(g.Mkv, 90.0 * metres, 1e-6) << r.nr;
    // For number 15 the second constant is n = (a - b) / (a + b), not 1/f. From f = 2n / (1 + n),
    // n = 0.0016741848 gives 1/f of about 299.1528, the Bessel value.
    if (r.nr == 15) {
      EXPECT_NEAR(g.f, 2.0 * r.second / (1.0 + r.second), 1e-18);
    } else {
      EXPECT_NEAR(g.f, 1.0 / r.second, 1e-18);
    }
  }
  EXPECT_NEAR(std::exp(0.6673350504705778), 1.949036310, 5e-9);  // the legal toise
}

TEST(GrsLevel, EllipsoidFourReadsTheNormalisedC20) {
  grs g{};
  double toise = 0.0;
  ASSERT_TRUE(gk::ellipsoid::level_ellipsoid({4, 1, 6378137.0, -0.484166774985e-3, 3986004.418e8, 7.292115e-5}, &g, &toise));
  // Number 4 in mode 1 takes the normalised, negative C20, so J2 is -sqrt(5) times the input. The
  // same mode under number 2 takes J2 as it stands.
  EXPECT_NEAR(g.J2, std::sqrt(5.0) * 0.484166774985e-3, 1e-18);
  EXPECT_NEAR(1.0 / g.f, 298.257223563, 1e-6);  // WGS 84 from its C20 of 12 digits
}

TEST(GrsLevel, IllegalModesAndImpossibleConstantsAreRefused) {
  grs g{};
  // A sentinel: the last check needs it untouched after every refusal. set_grs differs, since it
  // hands back a zeroed struct when it fails.
  g.a = 7.0;
  double toise = 0.0;
  // Modes 1 to 4 are the legal ones; the values just outside that range and a negative one must be
  // refused.
  for (int mode : {0, 5, -1}) {
    EXPECT_FALSE(gk::ellipsoid::level_ellipsoid({2, mode, 6378137.0, 298.0, 3.986e14, 7.29e-5}, &g, &toise));
  }
  EXPECT_FALSE(gk::ellipsoid::level_ellipsoid({2, 1, 6378137.0, -1.0, 3.986e14, 7.29e-5}, &g, &toise));
  EXPECT_FALSE(gk::ellipsoid::level_ellipsoid({2, 3, -5.0, 298.0, 3.986e14, 7.29e-5}, &g, &toise));
  // Constants beyond the range of doubles (found by fuzzing: accepted with infinite U0 and geq).
  EXPECT_FALSE(gk::ellipsoid::level_ellipsoid({2, 3, 6378137.0, 298.0, 3.986e14, 1e200}, &g, &toise));
  // In mode 2 the third constant is gravity, so 1e300 puts the derived GM and potential beyond the
  // range of doubles.
  EXPECT_FALSE(gk::ellipsoid::level_ellipsoid({2, 2, 6378137.0, 298.0, 1e300, 7.29e-5}, &g, &toise));
  EXPECT_EQ(g.a, 7.0);
}

TEST(GrsItems, ThirdParameterWordsAndOperators) {
  struct Row {
    const char* item;
    double value;
  };
  // KMW84 begins with the letters of KM, so the longer word has to be recognised before the rest
  // is taken for an operator and operand. The expected values repeat the same double arithmetic,
  // which allows exact comparison.
  const Row rows[] = {{"KMW84", 398600441800000.0}, {"KM", 398600500000000.0}, {"GEQ", 9.78049},
                      {"KM*2", 398600500000000.0 * 2}, {"KM/2", 398600500000000.0 / 2},
                      {"KM-5", 398600500000000.0 - 5}, {"KM+0.5", 398600500000000.0 + 0.5},
                      {"3.986005e14", 3.986005e14}};
  for (const Row& r : rows) {
    double v = 0.0;
    EXPECT_TRUE(gk::ellipsoid::third_item(r.item, &v)) << r.item;
    EXPECT_EQ(v, r.value) << r.item;
  }
  double v = 0.0;
  // In order: unknown operator, missing operand, non-numeric operand, unknown word, trailing
  // letters, empty item, division by zero, and overflow, since 3.986005e14 * 1e300 passes the
  // largest double of about 1.8e308.
  for (const char* bad : {"KMX2", "KM*", "KM*x", "WORD", "12abc", "", "KM/0", "KM*1e300"}) {
    EXPECT_FALSE(gk::ellipsoid::third_item(bad, &v)) << bad;
  }
}

TEST(GrsItems, FourthParameterWordsAndNegativeValues) {
  struct Row {
    const char* item;
    double value;
  };
  // Words are case-sensitive: OMEGA gives the standard rotation rate, and so does a negative
  // number such as -1, while another word such as "omega" or "ANY" means no rotation.
  const Row rows[] = {{"OMEGA", 7.292115e-05}, {"-1", 7.292115e-05}, {"omega", 0.0},
                      {"ANY", 0.0}, {"7.2921151467e-5", 7.2921151467e-5}, {"0", 0.0}};
  for (const Row& r : rows) {
    // Several rows expect 0.0, so the start value differs from it to show that the result was
    // really written.
    double v = 9.0;
    EXPECT_TRUE(gk::ellipsoid::fourth_item(r.item, &v)) << r.item;
    EXPECT_EQ(v, r.value) << r.item;
  }
  double v = 0.0;
  EXPECT_FALSE(gk::ellipsoid::fourth_item("1.2.3", &v));
}

// ---- Definition files of our own, each read by a fresh process -----------------------------

class GrsFile : public ::testing::Test {
 protected:
  // The threadsafe style runs the test program anew for each death test instead of only forking.
  // set_grs keeps its file position between calls, so a plain fork would inherit whatever earlier
  // tests in this process had opened.
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }

  // Runs `check` in a fresh process whose current directory holds `content` as def_grs.txt
  // (none when `content` is null) and whose table directory is empty of it. Standard output
  // of the child is collected into `out` for the check.
  static void fresh(const char* content, const std::function<bool(const std::string& dir)>& check) {
    // The block runs in the child, whose verdict reaches the parent as its exit status: 0 if check
    // returned true, else 1. Checks therefore return a bool instead of relying on EXPECT macros.
    // The process id in the directory name keeps parallel runs apart, and the child leaves the
    // directory before removing it.
    EXPECT_EXIT(
        {
          const fs::path dir = fs::temp_directory_path() / ("gk_grs_" + std::to_string(::getpid()));
          fs::create_directories(dir / "tab");
          fs::current_path(dir);
          if (content != nullptr) std::ofstream("def_grs.txt", std::ios::binary) << content;
          settabdir((dir / "tab").string().append("/").c_str());
          const bool ok = check(dir.string());
          std::fflush(stdout);
          fs::current_path(fs::temp_directory_path());
          fs::remove_all(dir);
          std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
  }
};

// Standard output of `fn` as text.
std::string captured(const std::function<void()>& fn) { return gk::test::captured_fd(1, fn); }

// Each entry is a "#name" label followed by number, mode and four constants. A comment line may
// precede the "#def_grs" label that identifies the file. "inv" and "flat" describe the same
// ellipsoid, once by 1/f and once by f, and "badmode" carries the illegal mode 5.
const char* kSmall =
    "* test ellipsoids ;\n"
    "#def_grs\n"
    "#inv\n  21  3  6378137.0  298.257222101  KM  OMEGA\n"
    "#flat\n  22  3  6378137.0  0.003352810681182319  KM  OMEGA\n"
    "#words\n  23  3  6378137.0  298.257222101  KM/2  -1\n"
    "#minus\n  24  3  6378137.0  298.257222101  KM-5  omg\n"
    "#geq\n  25  2  6378137.0  298.257222101  GEQ  OMEGA\n"
    "#toise7\n  7  4  57013.109  299.15  KM  OMEGA\n"
    "#ball\n  26  3  6371000.0  0  KM  OMEGA\n"
    "#badmode\n  27  5  6378137.0  298.0  KM  OMEGA\n"
    "#stop\n";

TEST_F(GrsFile, InverseFlatteningAndFlatteningAgree) {
  fresh(kSmall, [](const std::string&) {
    char a[MLBLNG] = "inv", b[MLBLNG] = "flat";
    grs ga{}, gb{};
    // The && chain runs from left to right: the first report fills ga and gb, the second compares
    // them. Doubles near 0.00335 lie about 4.3e-19 apart, so 1e-18 allows a difference of two
    // steps at most.
    return report(set_grs(-1, a, &ga, nullptr) == 21 && set_grs(-1, b, &gb, nullptr) == 22, "lookup") &&
           report(std::fabs(ga.f - gb.f) < 1e-18 && ga.U0 == gb.U0, "same f");
  });
}

TEST_F(GrsFile, WordsOfTheThirdAndFourthParameter) {
  fresh(kSmall, [](const std::string&) {
    char n1[MLBLNG] = "words", n2[MLBLNG] = "minus", n3[MLBLNG] = "geq";
    grs g1{}, g2{}, g3{};
    // Each lookup stands before the checks on its own struct, because && fixes the order of
    // evaluation. "minus" has the fourth word "omg", which is not OMEGA and so gives a rate of
    // zero.
    return report(set_grs(-1, n1, &g1, nullptr) == 23 && g1.GM == 398600500000000.0 / 2 &&
                      g1.omg == 7.292115e-05, "KM/2 and -1") &&
           report(set_grs(-1, n2, &g2, nullptr) == 24 && g2.GM == 398600500000000.0 - 5 && g2.omg == 0.0,
                  "KM-5 and a word") &&
           report(set_grs(-1, n3, &g3, nullptr) == 25 && g3.geq == 9.78049, "GEQ");
  });
}

TEST_F(GrsFile, EllipsoidSevenConvertsToises) {
  fresh(kSmall, [](const std::string&) {
    // The search is by number here, so the empty buffer is filled with the label found in the
    // file.
    char name[MLBLNG] = "";
    grs g{};
    return report(set_grs(7, name, &g, nullptr) == 7 && std::string(name) == "toise7", "by number") &&
           report(std::fabs(g.Mkv - 90.0 * 57013.109 * std::exp(0.6673484054641172)) < 1e-6, "quadrant");
  });
}

TEST_F(GrsFile, IllegalModeInTheFile) {
  fresh(kSmall, [](const std::string&) {
    char name[MLBLNG] = "badmode";
    grs g{};
    g.a = 5.0;
    int r = 0;
    // The call happens inside the lambda so that its message on standard output is caught; r is
    // captured by reference to bring the result out.
    const std::string out = captured([&] { r = set_grs(-1, name, &g, nullptr); });
    char next[MLBLNG] = "inv";
    grs h{};
    // -1 means that the entry was found but cannot be used, as against -2 for no entry. The struct
    // is cleared in both cases, and the next search must still work.
    return report(r == -1 && g.a == 0.0, "result") &&
           report(out == "\n** set_grs: mode 5 is illegal\n", "message: " + out) &&
           report(set_grs(-1, next, &h, nullptr) == 21, "later call");
  });
}

TEST_F(GrsFile, UserDefinedEllipsoidAndItsReport) {
  fresh(nullptr, [](const std::string&) {
    // With a "#" command the struct is input as well as output: a and f come from it, and no
    // definition file exists in this test. GM and omg stay zero here and must be replaced by the
    // standard values.
    grs g{};
    g.a = 6378137.0;
    g.f = 298.257222101;  // 1/f, read as for the file
    char name[MLBLNG] = "#3";
    const int r = set_grs(-1, name, &g, nullptr);
    grs u{};
    u.a = 6378137.0;
    // This time f is given directly and not as 1/f; both forms are accepted, as they are in the
    // file.
    u.f = 1.0 / 298.257222101;
    // A leading "?" asks for the full report, written to the stream passed as the last argument.
    char cmd[MLBLNG] = "?#3";
    std::string text;
    {
      FILE* tmp = std::tmpfile();
      set_grs(-1, cmd, &u, tmp);
      std::rewind(tmp);
      // c is an int so that EOF stays distinct from the byte 0xFF.
      for (int c; (c = std::fgetc(tmp)) != EOF;) text += static_cast<char>(c);
      std::fclose(tmp);
    }
    const std::string tail =
        "\nUser-defined Geodetic Reference System.\nDefining parameters are indicated.\n";
    // The size test comes first, because a text shorter than tail would make the unsigned
    // subtraction wrap and substr throw.
    return report(r == 0 && g.GM == 398600500000000.0 && g.omg == 7.292115e-05, "defaults") &&
           report(std::fabs(g.J2 - 108263e-8) < 1e-12, "J2") &&
           report(text.size() > tail.size() && text.substr(text.size() - tail.size()) == tail, "tail " + text);
  });
}

// Brief and full reports, byte for byte.
TEST_F(GrsFile, BriefListingOfEveryEllipsoidThenMinusOneThenAgain) {
  const char* two =
      "#def_grs\n#grs80\n  1  1  6378137.0  1.08263e-3  3.986005e14  7.292115e-5\n"
      "#ball\n  26  3  6371000.0  0  KM  OMEGA\n#stop\n";
  fresh(two, [](const std::string&) {
    FILE* tmp = std::tmpfile();
    grs g{};
    // Each "!" call lists one entry and returns its number, then -1 once at the end, after which
    // the walk starts over. The position is kept between calls, so the four calls must run in this
    // order.
    char cmd[MLBLNG] = "!";
    const int r1 = set_grs(-1, cmd, &g, tmp);
    const int r2 = set_grs(-1, cmd, &g, tmp);
    const int r3 = set_grs(-1, cmd, &g, tmp);
    const int r4 = set_grs(-1, cmd, &g, tmp);
    std::rewind(tmp);
    std::string text;
    for (int c; (c = std::fgetc(tmp)) != EOF;) text += static_cast<char>(c);
    std::fclose(tmp);
    // The heading comes with the first entry of each walk, hence twice here. A sphere prints a
    // word in place of 1/f, with the letter \xE6 as a single Latin-1 byte; the "r" after it is no
    // hex digit, so the escape ends there.
    const std::string want =
        "\n\n   Ellipsoid    VOK-nr             a            1/f"
        "\n   grs80           1        6378137.0000 m    298.25722210"
        "\n   ball           26        6371000.0000 m  Sf\xE6risk"
        "\n\n   Ellipsoid    VOK-nr             a            1/f"
        "\n   grs80           1        6378137.0000 m    298.25722210";
    return report(r1 == 1 && r2 == 26 && r3 == -1 && r4 == 1, "results") &&
           report(text == want, "text:" + text) && report(std::string(cmd) == "!", "command kept");
  });
}

TEST_F(GrsFile, FullReportsOfASphereAndOfGrs80) {
  const char* two =
      "#def_grs\n#grs80\n  1  1  6378137.0  1.08263e-3  3.986005e14  7.292115e-5\n"
      "#ball\n  26  3  6371000.0  0  KM  OMEGA\n#stop\n";
  fresh(two, [](const std::string&) {
    // Each command gets its own stream and a writable copy of its text, so one report cannot leak
    // into the next.
    auto text_of = [](const char* command) {
      FILE* tmp = std::tmpfile();
      grs g{};
      char cmd[MLBLNG];
      std::snprintf(cmd, sizeof cmd, "%s", command);
      set_grs(-1, cmd, &g, tmp);
      std::rewind(tmp);
      std::string text;
      for (int c; (c = std::fgetc(tmp)) != EOF;) text += static_cast<char>(c);
      std::fclose(tmp);
      return text;
    };
    const std::string ball = text_of("?ball");
    // "definition." follows the mode: the sphere is mode 3 and marks f, while grs80 is mode 1 and
    // marks J2. With f = 0 the line shows f itself, as 1/f does not exist.
    const std::string want_ball =
        "\n\nEllipsoid =           ball\nVOK_nmb:                26"
        "\n\na   =              6371000 m       definition."
        "\nf   =    0.0000000000e+00     definition."
        "\nJ2  =        -1.149928e-03"
        "\nGM  =         3.986005e+14 m3/s2   definition."
        "\nomg =         7.292115e-05 rad/s   definition.";
    const std::string grs80 = text_of("?grs80");
    const std::string want_grs80 =
        "\n\nEllipsoid =          grs80\nVOK_nmb:                 1"
        "\n\na   =              6378137 m       definition."
        "\n1/f =        298.257222101"
        "\nJ2  =         1.082630e-03         definition."
        "\nGM  =         3.986005e+14 m3/s2   definition."
        "\nomg =         7.292115e-05 rad/s   definition."
        "\nU0  =         6.263686e+07 m2/s2"
        "\ngeq =         9.780327e+00 m/s2"
        "\nksf =         1.931851e-03"
        "\nMkv =        10001965.7292 m\n";
    // rfind with position 0 tests for a prefix, so the sphere's report is checked only up to omg;
    // the one for grs80 must match in full.
    return report(ball.rfind(want_ball, 0) == 0, "ball:" + ball) && report(grs80 == want_grs80, "grs80:" + grs80);
  });
}

// ---- Bad definition files ----------------------------------------------------------------

TEST_F(GrsFile, MissingOrEmptyFileGivesMinusTwo) {
  fresh(nullptr, [](const std::string&) {
    char name[MLBLNG] = "grs80";
    grs g{};
    return report(set_grs(-1, name, &g, nullptr) == -2, "missing");
  });
  // A second child process covers the file that exists but has no content, this time searched by
  // number.
  fresh("", [](const std::string&) {
    char name[MLBLNG] = "grs80";
    grs g{};
    return report(set_grs(1, name, &g, nullptr) == -2, "empty");
  });
}

TEST_F(GrsFile, WrongFirstLabelIsReportedAndALaterCallReopens) {
  fresh("#def_dtm\n#grs80\n  1  1  6378137.0  1.08263e-3  3.986005e14  7.292115e-5\n#stop\n",
        [](const std::string& dir) {
          char name[MLBLNG] = "grs80";
          grs g{};
          int r = 0;
          const std::string out = captured([&] { r = set_grs(-1, name, &g, nullptr); });
          // Repair the file: the next call opens it again.
          std::ofstream("def_grs.txt", std::ios::binary)
              << "#def_grs\n#grs80\n  1  1  6378137.0  1.08263e-3  3.986005e14  7.292115e-5\n#stop\n";
          (void)dir;
          // The last call passes name again without resetting it, so it succeeds only if the
          // rejected file left "grs80" in the buffer, unlike a search that ends in "undef ell".
          return report(r == -2, "result") &&
                 report(out == "\n*** set_grs: def_grs.txt not a GRS definition file ;\n", "message " + out) &&
                 report(set_grs(-1, name, &g, nullptr) == 1, "reopened");
        });
}

TEST_F(GrsFile, TruncatedEntriesNonNumericValuesAndNoStop) {
  const char* bad =
      "#def_grs\n"
      "#cut\n"                                                    // no data line at all
      "#short\n  31  3  6378137.0\n"                              // too few items
      "#text\n  32  3  6378137.0  flat  KM  OMEGA\n"              // non-numeric f
      "#gm\n  33  3  6378137.0  298.0  LOTS  OMEGA\n"             // unknown third word
      "#good\n  34  3  6378137.0  298.257222101  KM  OMEGA\n";    // and no "stop"
  fresh(bad, [](const std::string&) {
    bool ok = true;
    // The entries are tried in file order, and each failure must leave the reader able to find the
    // next label.
    for (const char* n : {"cut", "short", "text", "gm"}) {
      char name[MLBLNG];
      std::snprintf(name, sizeof name, "%s", n);
      grs g{};
      g.a = 3.0;
      int r = 0;
      const std::string out = captured([&] { r = set_grs(-1, name, &g, nullptr); });
      // report stands to the left of && ok, so it runs even after an earlier failure and every
      // broken entry gets its own message.
      ok = report(r == -1 && g.a == 0.0, std::string("result of ") + n) && ok;
      ok = report(out.find("bad data line of " + std::string(n)) != std::string::npos, "message " + out) && ok;
    }
    char name[MLBLNG] = "good";
    grs g{};
    ok = report(set_grs(-1, name, &g, nullptr) == 34 && g.a == 6378137.0, "entry after the bad ones") && ok;
    // The last entry is followed by the end of the file, which must end the search just as "#stop"
    // does.
    char none[MLBLNG] = "absent";
    ok = report(set_grs(-1, none, &g, nullptr) == -2 && std::string(none) == "undef ell", "end without stop") && ok;
    // The previous search ran to the end of the file, so finding number 34 requires starting again
    // from the top.
    ok = report(set_grs(34, name, &g, nullptr) == 34, "later call by number") && ok;
    return ok;
  });
}

TEST_F(GrsFile, OverLongNameEndsTheSearchSafely) {
  const std::string long_name(200, 'q');
  // The 200-character label sits between two valid entries, to show what happens on either side of
  // it.
  const std::string content = "#def_grs\n#first\n  41  3  6378137.0  298.0  KM  OMEGA\n#" + long_name +
                              "\n  42  3  6378137.0  298.0  KM  OMEGA\n#last\n  43  3  6378137.0  298.0  KM  OMEGA\n#stop\n";
  static std::string keep;
  keep = content;
  fresh(keep.c_str(), [](const std::string&) {
    char name[MLBLNG] = "last";
    grs g{};
    const int r = set_grs(-1, name, &g, nullptr);
    char first[MLBLNG] = "first";
    // A label too long for the name buffer ends the search, so "last" is reported as unknown
    // although its entry is well formed. "first" lies before it and is still found afterwards.
    return report(r == -2 && std::string(name) == "undef ell", "beyond the long label") &&
           report(set_grs(-1, first, &g, nullptr) == 41, "later call");
  });
}

}  // namespace
