// geoxf as a daily tool: getopt-style options, skipped header lines and chosen columns,
// semicolons, degrees-minutes-seconds, EPSG codes, help and version, suggestions for near-miss
// labels, the missing table directory, and no progress line off a terminal.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "../../tools/geoxf_cli.hpp"
#include "geokern.h"

namespace {

namespace gx = gk::geoxf;

// Runs normalise_args on a command line and returns what remains after the program name. The argv
// pointers refer to the strings in args, so "geoxf" is inserted before any pointer is taken; a
// later insertion would move the strings. hooked lists further option letters that take a value.
std::vector<std::string> normalised(std::vector<std::string> args, gx::Cli* cli,
                                    const char* hooked = "") {
  std::vector<char*> argv;
  args.insert(args.begin(), "geoxf");
  for (std::string& a : args) argv.push_back(a.data());
  gx::normalise_args(static_cast<int>(argv.size()), argv.data(), cli, hooked);
  return std::vector<std::string>(cli->args.begin() + 1, cli->args.end());
}

// An exit of -1 means that the program should go on; any other value is the status to end with.
TEST(GeoxfOptions, ClustersAndLongFormsBecomeOneOptionPerArgument) {
  using V = std::vector<std::string>;
  const struct {
    V in, out;
  } cases[] = {
      {{"-p2", "a", "b"}, {"-p", "2", "a", "b"}},
      {{"-Ip2"}, {"-I", "-p", "2"}},
      {{"-Il"}, {"-I", "-l"}},
      {{"-p", "3"}, {"-p", "3"}},
      {{"--decimals=3", "--inverse"}, {"-p", "3", "-I"}},
      {{"--unit", "sx", "--table-dir=/x/"}, {"-u", "sx", "-d", "/x/"}},
      {{"-usx", "-DEPSG:25832"}, {"-u", "sx", "-D", "EPSG:25832"}},
      {{"--", "-p2", "-"}, {"--", "-p2", "-"}},        // after "--" nothing is an option
      {{"-M", "lab", "-x2"}, {"-M", "lab", "-x2"}},    // letters of others pass unchanged
      {{"--version", "--mgrs"}, {"--version", "--mgrs"}},
      {{"-", "file"}, {"-", "file"}},
  };
  // normalise_args stores its findings in the Cli, so each case starts with a new one.
  for (const auto& c : cases) {
    gx::Cli cli;
    EXPECT_EQ(normalised(c.in, &cli), c.out) << ::testing::PrintToString(c.in);
    EXPECT_EQ(cli.exit, -1);
  }
  // Value letters of other headers hooked into the loop cluster too.
  for (const auto& c : {std::pair<V, V>{{"-It2020.5", "-m", "std"}, {"-I", "-t", "2020.5", "-m", "std"}},
                        std::pair<V, V>{{"-Ip2T2021"}, {"-I", "-p", "2T2021"}},
                        std::pair<V, V>{{"-Iv", "grid"}, {"-I", "-v", "grid"}}}) {
    // The first letter that takes a value swallows the rest of its argument. In "-Ip2T2021" that
    // is p, so its value is "2T2021" and the T is not split off, although T is hooked here.
    gx::Cli cli;
    EXPECT_EQ(normalised(c.first, &cli, "tTmv"), c.second) << ::testing::PrintToString(c.first);
    EXPECT_EQ(cli.exit, -1);
  }
  // Options that the Cli handles itself are taken out of the list and leave only their fields
  // behind. Column numbers are stored as typed, counted from 1.
  gx::Cli cli;
  EXPECT_EQ(normalised({"-s2", "-c", "3,2", "--no-progress", "a"}, &cli), V{"a"});
  EXPECT_EQ(cli.skip, 2);
  EXPECT_EQ(cli.ncolumns, 2);
  EXPECT_EQ(cli.column[0], 3);
  EXPECT_EQ(cli.column[1], 2);
  EXPECT_FALSE(cli.progress);
}

// Besides malformed numbers, this covers a single column, a repeated one, column 0, four columns,
// a wrong separator, a value given to a flag, and options whose value is missing at the end of the
// line.
TEST(GeoxfOptions, BadValuesEndWithUsageStatus) {
  for (const std::vector<std::string>& bad :
       {std::vector<std::string>{"-s", "x"}, {"-s-1"}, {"-c", "1"}, {"-c", "2,2"}, {"-c", "0,1"},
        {"-c", "1,2,3,4"}, {"-c", "1;2"}, {"--inverse=1"}, {"--skip"}, {"-p"}}) {
    gx::Cli cli;
    normalised(bad, &cli);
    EXPECT_EQ(cli.exit, 2) << ::testing::PrintToString(bad);
  }
}

// The hemis letter names the axis being read: with 'N' the text may end in N or S, with 'E' in W.
// S and W make the value negative.
TEST(GeoxfDms, FormsPeopleType) {
  const double d = M_PI / 180.0;
  const struct {
    const char* text;
    char hemis;
    double degrees;
  } ok[] = {
      {"55d40'33.96\"N", 'N', 55 + 40 / 60.0 + 33.96 / 3600},
      {"55d40'33.96\"S", 'N', -(55 + 40 / 60.0 + 33.96 / 3600)},
      {"12d34'05.88\"W", 'E', -(12 + 34 / 60.0 + 5.88 / 3600)},
      {"55:40:33.96", 'N', 55 + 40 / 60.0 + 33.96 / 3600},
      {"-55:40:33.96", 'N', -(55 + 40 / 60.0 + 33.96 / 3600)},
      {"55:40.566", 'N', 55 + 40.566 / 60.0},
      {"55\xc2\xb0" "40'33.96\"", 'N', 55 + 40 / 60.0 + 33.96 / 3600},
      {"12d30'", 'E', 12.5},
      {"55d", 'N', 55.0},
  };
  // read_dms returns radians, so the result is divided by d before it is compared with degrees.
  for (const auto& c : ok) {
    double v = 0.0;
    ASSERT_TRUE(gx::read_dms(c.text, true, c.hemis, &v)) << c.text;
    EXPECT_NEAR(v / d, c.degrees, 1e-12) << c.text;
  }
  // Among the refused texts are a plain decimal number without any mark, a letter of the wrong
  // axis, a minus sign together with a letter, minutes or seconds of 60 and more, and a fraction
  // in a part that is not the last. The 7.0 shows that a refused text leaves the output untouched.
  for (const char* bad : {"55.5", "55d40'33.96\"E", "-55d40'N", "55d70'", "55d40'61\"",
                          "55.5d30'", "55d40'33\"12", "d40'", "55:", "55::40", "abc", "55d40x"}) {
    double v = 7.0;
    EXPECT_FALSE(gx::read_dms(bad, true, 'N', &v)) << bad;
    EXPECT_EQ(v, 7.0) << bad;
  }
  double v = 0.0;
  EXPECT_FALSE(gx::read_dms("55d", false, 0, &v));  // lengths are never sexagesimal
}

// Degrees, minutes and seconds written by hand from the decimal degrees.
TEST(GeoxfDms, WrittenInBothFormsRoundedOnceWithCarries) {
  // Both units are made with 5 decimals only to have valid ones; the loop sets the decimals of
  // each case. The form with marks shows the sign as a hemisphere letter where there is one, the
  // form with colons as a minus.
  const double d = M_PI / 180.0;
  gx::Unit marks, colons;
  ASSERT_TRUE(gx::make_unit("dms", gx::Kind::kAngle, 5, &marks));
  ASSERT_TRUE(gx::make_unit("dms:", gx::Kind::kAngle, 5, &colons));
  const auto NS = gx::Hemisphere::kNorthSouth, EW = gx::Hemisphere::kEastWest;
  const struct {
    double degrees;
    int decimals;
    gx::Hemisphere hemi;
    const char *with_marks, *with_colons;
  } cases[] = {
      // 55.676099999 = 55 40' 33.9599964"; 12.568300006 = 12 34' 05.8800216"
      {55.676099999, 5, NS, "55d40'33.96000\"N", "55:40:33.96000"},
      {12.568300006, 5, EW, "12d34'05.88002\"E", "12:34:05.88002"},
      {12.568300006, 0, EW, "12d34'06\"E", "12:34:06"},
      {-8.2, 2, EW, "8d12'00.00\"W", "-8:12:00.00"},
      {-33.5, 1, NS, "33d30'00.0\"S", "-33:30:00.0"},
      // 59.9999999 seconds and 59 minutes carry into the degrees
      {10.0 + 3599.99999 / 3600.0, 3, NS, "11d00'00.000\"N", "11:00:00.000"},
      {-0.00001 / 3600.0, 3, NS, "0d00'00.000\"N", "0:00:00.000"},  // no negative zero
      {179.999999, 2, gx::Hemisphere::kNone, "180d00'00.00\"", "180:00:00.00"},
      {-0.5, 0, gx::Hemisphere::kNone, "-0d30'00\"", "-0:30:00"},
  };
  for (const auto& c : cases) {
    marks.decimals = colons.decimals = c.decimals;
    // write_value returns the end of the text, and the strings are built from that range, so the
    // test does not depend on a terminating null.
    char buf[GK_PUTG_LNG];
    char* end = gx::write_value(buf, c.degrees * d, marks, c.hemi);
    EXPECT_EQ(std::string(buf, end), c.with_marks) << c.degrees;
    end = gx::write_value(buf, c.degrees * d, colons, c.hemi);
    EXPECT_EQ(std::string(buf, end), c.with_colons) << c.degrees;
    // What is written reads back to the value within half the last decimal.
    double back = 0.0;
    // The reader needs the axis letter to accept N, S, E or W; 0 stands for an angle without
    // hemisphere.
    const char h = c.hemi == NS ? 'N' : c.hemi == EW ? 'E' : 0;
    ASSERT_TRUE(gx::read_dms(c.with_marks, true, h, &back)) << c.with_marks;
    // Compared in seconds of arc: with 2 decimals the allowed difference is 0.005", plus 1e-9 for
    // the arithmetic.
    EXPECT_NEAR(back / d * 3600.0, c.degrees * 3600.0, 0.5 * std::pow(10.0, -c.decimals) + 1e-9);
    ASSERT_TRUE(gx::read_dms(c.with_colons, true, h, &back)) << c.with_colons;
    EXPECT_NEAR(back / d * 3600.0, c.degrees * 3600.0, 0.5 * std::pow(10.0, -c.decimals) + 1e-9);
  }
  // A value that cannot be written as an angle, be it NaN or far too large, becomes a single star.
  char buf[GK_PUTG_LNG];
  char* end = gx::write_value(buf, std::nan(""), marks, NS);
  EXPECT_EQ(std::string(buf, end), "*");
  end = gx::write_value(buf, 1e300, colons, NS);
  EXPECT_EQ(std::string(buf, end), "*");
}

// read_value returns metres whatever the unit: 1000 ft x 0.3048 = 304.8, and 3937 US survey feet
// are 1200 m by definition. A unit of the wrong kind is refused by make_unit.
TEST(GeoxfUnits, FeetAndSurveyFeetAndOneSideOnly) {
  gx::Unit ft, usft, m;
  ASSERT_TRUE(gx::make_unit("ft", gx::Kind::kLength, 4, &ft));
  ASSERT_TRUE(gx::make_unit("usft", gx::Kind::kLength, 4, &usft));
  EXPECT_FALSE(gx::make_unit("ft", gx::Kind::kAngle, 4, &m));
  EXPECT_FALSE(gx::make_unit("dms", gx::Kind::kLength, 4, &m));
  double v = 0.0;
  ASSERT_TRUE(gx::read_value("1000", ft, gx::Kind::kLength, &v));
  EXPECT_DOUBLE_EQ(v, 304.8);
  ASSERT_TRUE(gx::read_value("3937", usft, gx::Kind::kLength, &v));
  EXPECT_DOUBLE_EQ(v, 1200.0);
  ASSERT_TRUE(gx::make_unit("m", gx::Kind::kLength, 4, &m));
  // The suffix in the text overrides the unit m passed in: 12 x 1200 / 3937 = 3.6576 m.
  ASSERT_TRUE(gx::read_value("12usft", m, gx::Kind::kLength, &v));  // a unit of its own
  EXPECT_NEAR(v, 12 * 1200.0 / 3937.0, 1e-12);

  gx::Unit angle, length;
  ASSERT_TRUE(gx::make_unit("dg", gx::Kind::kAngle, 9, &angle));
  length = m;
  // Each name goes to the side whose kind it fits, so "usft" changes the length and "dms" the
  // angle. A null return means that all names were accepted; otherwise the refused name comes
  // back.
  EXPECT_EQ(gx::apply_units({"usft", "dms"}, 2, &angle, &length), nullptr);
  EXPECT_STREQ(length.name, "usft");
  EXPECT_EQ(length.decimals, 2);
  EXPECT_EQ(angle.dms, 1);
  EXPECT_EQ(angle.decimals, 3);  // seconds: 0.001" is 3 cm, as 0.01 m
  EXPECT_STREQ(gx::apply_units({"furlong"}, 2, &angle, &length), "furlong");
}

// With "3,2" the third field comes first and the second next; the others follow in their old
// order, and the separator of the line is kept.
TEST(GeoxfColumns, ChosenColumnsComeFirst) {
  gx::Cli cli;
  ASSERT_TRUE(gx::parse_columns("3,2", &cli));
  std::string buf;
  EXPECT_EQ(gx::columns_first("cph;724351.929;6175804.022;x", cli, &buf),
            "6175804.022;724351.929;cph;x");
  EXPECT_EQ(gx::columns_first("a b", cli, &buf), "a b");  // too few columns: read as it is
  EXPECT_EQ(gx::columns_first("# comment", cli, &buf), "# comment");
  // The Latin-1 byte E6 becomes the two bytes C3 A6, while the ASCII letters stay as they are.
  EXPECT_EQ(gx::latin1_to_utf8("Sj\xe6lland"), "Sj\xc3\xa6lland");
}

// Returns the whole file byte for byte, or an empty string if it cannot be opened.
std::string slurp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// The program is looked for beside the running test binary: /build/bin/some_test gives
// /build/bin/geoxf. readlink writes no terminating null, so the length it returns sets the end of
// the path.
std::string geoxf_path() {
  char self[PATH_MAX] = "";
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  std::string dir = n > 0 ? std::string(self, static_cast<std::size_t>(n)) : std::string();
  return dir.substr(0, dir.rfind('/')) + "/geoxf";
}

// A status of -1 remains when the command did not end by a normal exit.
struct Result {
  int status = -1;
  std::string out, err;
};

class GeoxfCli : public ::testing::Test {
 protected:
  // mkdtemp writes the chosen name into its argument, so tmpl has to be a writable array and not a
  // pointer to a literal.
  void SetUp() override {
    char tmpl[] = "/tmp/geoxf_cli_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  // rmdir removes only an empty directory, so a new file written by run must be added to this list
  // as well.
  void TearDown() override {
    for (const char* f : {"/in", "/out", "/err"}) std::remove((dir_ + f).c_str());
    rmdir(dir_.c_str());
  }
  // Runs geoxf through the shell with its three streams tied to files, so it never sees a
  // terminal. args goes into the command as it is, and a label with a blank needs quotes from the
  // caller. The variable is set for this one command only. Each call overwrites the files of the
  // last one, but the Result holds copies.
  Result run(const std::string& args, const std::string& input = "",
             const std::string& tabdir = GEOKERN_DATA_DIR "/") {
    // This temporary stream is closed, and the input complete, before the shell starts.
    std::ofstream(dir_ + "/in", std::ios::binary) << input;
    const std::string cmd = "GEOKERN_TABDIR=" + tabdir + " " + geoxf_path() + " " + args + " <" +
                            dir_ + "/in >" + dir_ + "/out 2>" + dir_ + "/err";
    Result r;
    const int st = std::system(cmd.c_str());
    // std::system returns a wait status, from which the exit code must be extracted.
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    r.out = slurp(dir_ + "/out");
    r.err = slurp(dir_ + "/err");
    return r;
  }
  std::string dir_;
};

// Reads the leading numbers of a line, with commas and semicolons taken as blanks. It stops at the
// first word that is no number: "1;2 cph" gives 1 and 2.
std::vector<double> numbers(std::string line) {
  for (char& c : line)
    if (c == ',' || c == ';') c = ' ';
  std::vector<double> v;
  std::stringstream s(line);
  for (double x; s >> x;) v.push_back(x);
  return v;
}

// Reference: PROJ cs2cs 9.1.1, EPSG:4258 -> EPSG:25832, 55.6761 12.5683 -> 724351.9286 6175804.0221;
// EPSG:4326 -> EPSG:32734, -33.5 18.25 -> 244526.5949 6289895.3284.
TEST_F(GeoxfCli, OptionsHeaderColumnsSemicolonsAndDms) {
  // With -I the labels keep their order but the computation runs from the second to the first. The
  // 3 decimals count for metres; angles in degrees get 5 more, hence 8, and the trailing text is
  // carried along.
  Result r = run("-Ip3 geo_euref89 utm32_euref89", "6175804.0221 724351.9286 cph\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "55.67610000 12.56830000 cph\n");

  // The skipped header is copied unchanged. Columns 3 and 2 put the latitude before the longitude,
  // as geo_euref89 wants them, and the name moves behind the results.
  r = run("-s 1 -c 3,2 --decimals=2 geo_euref89 utm32_euref89",
          "name;lon;lat\ncph;12.5683;55.6761\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "name;lon;lat\n6175804.02;724351.93;cph\n");

  // Both lines are the same point in two notations: 40'33.96" is 2433.96 seconds, or 0.6761
  // degrees. Each output line must therefore match the same reference.
  r = run("geo_euref89 EPSG:25832", "55d40'33.96\"N 12d34'05.88\"E\n55:40:33.96 12:34:05.88\n");
  EXPECT_EQ(r.status, 0) << r.err;
  std::stringstream lines(r.out);
  for (std::string line; std::getline(lines, line);) {
    const auto v = numbers(line);
    ASSERT_EQ(v.size(), 2u) << line;
    EXPECT_NEAR(v[0], 6175804.0221, 1e-3);
    EXPECT_NEAR(v[1], 724351.9286, 1e-3);
  }
  r = run("EPSG:4326 EPSG:32734", "33d30'S 18d15'E\n");
  EXPECT_EQ(r.status, 0) << r.err;
  const auto v = numbers(r.out);
  ASSERT_EQ(v.size(), 2u) << r.out;
  // The reference quotes the easting first, geoxf writes the northing first.
  EXPECT_NEAR(v[0], 6289895.3284, 1e-3);
  EXPECT_NEAR(v[1], 244526.5949, 1e-3);
}

// Reference: PROJ cs2cs 9.1.1, EPSG:25832 -> EPSG:4258, 6175804.022 724351.929 ->
// 55.676099999 12.568300006 (data/points_utm32.txt); 1 ft = 0.3048 m, 1 US ft = 1200/3937 m.
TEST_F(GeoxfCli, UnitsOfInputAndOutputApart) {
  // The northing and easting in US survey feet in, degrees, minutes and seconds out.
  char in[128];
  // Six decimals of a foot are below a micrometre, so the rounding of this text cannot reach the
  // fifth decimal of the seconds, which is about 0.3 mm.
  std::snprintf(in, sizeof in, "%.6f %.6f cph\n", 6175804.022 * 3937.0 / 1200.0,
                724351.929 * 3937.0 / 1200.0);
  Result r = run("-i usft -o dms utm32_euref89 geo_euref89", in);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "55d40'33.96000\"N 12d34'05.88002\"E cph\n");
  // With -p2 the lengths would have 2 decimals and the seconds get 3, the same step from metres to
  // seconds as in apply_units.
  r = run("--in-unit=usft --out-unit=dms: -p2 utm32_euref89 geo_euref89", in);
  EXPECT_EQ(r.out, "55:40:33.960 12:34:05.880 cph\n") << r.err;
  // Back: DMS in (any form), international feet out.
  r = run("-o ft geo_euref89 utm32_euref89", "55d40'33.9599964\"N 12:34:05.8800216\n");
  EXPECT_EQ(r.status, 0) << r.err;
  const auto v = numbers(r.out);
  ASSERT_EQ(v.size(), 2u) << r.out;
  EXPECT_NEAR(v[0] * 0.3048, 6175804.022, 1e-3);
  EXPECT_NEAR(v[1] * 0.3048, 724351.929, 1e-3);
  // -u sets both sides; -i then the input only.
  r = run("-u ft -i m utm32_euref89 utm32_euref89", "6175804.022 724351.929\n");
  EXPECT_EQ(r.out, "20261824.2192 2376482.7067\n") << r.err;  // 6175804.022 / 0.3048, ...
  // Wrong unit options end with the usage status before any point is written, so standard output
  // stays empty.
  for (const char* bad : {"-i furlong", "-o dms -o dg -o ft"}) {
    r = run(std::string(bad) + " utm32_euref89 geo_euref89", "1 2\n");
    EXPECT_EQ(r.status, 2) << bad;
    EXPECT_EQ(r.out, "") << bad;
  }
}

// The two outputs are compared as text, so a code must give the same digits and the same layout as
// its label, not just a close value.
TEST_F(GeoxfCli, EpsgCodesAreTheirLabels) {
  const std::string pts = "6175804.022 724351.929\n6100000 500000\n";
  const Result a = run("EPSG:25832 EPSG:4258", pts);
  const Result b = run("utm32_euref89 geo_euref89", pts);
  EXPECT_EQ(a.status, 0) << a.err;
  EXPECT_EQ(a.out, b.out);
  // A code that is known but cannot be used as a label is refused with its name in the message,
  // not merely as unknown.
  const Result bad = run("EPSG:7416 geo_euref89", pts);
  EXPECT_EQ(bad.status, 2);
  EXPECT_EQ(bad.out, "");
  EXPECT_NE(bad.err.find("EPSG:7416 (ETRS89 / UTM zone 32N + DVR90 height"), std::string::npos)
      << bad.err;
  const Result list = run("-l");
  EXPECT_EQ(list.status, 0);
  EXPECT_NE(list.out.find("utm**"), std::string::npos);
  EXPECT_NE(list.out.find("EPSG:25832   utm32_euref89        ETRS89 / UTM zone 32N"),
            std::string::npos);
  const Result d = run("-D EPSG:25832");
  EXPECT_EQ(d.status, 0) << d.err;
  EXPECT_NE(d.out.find("Axis order:         northing, easting (N, E)"), std::string::npos) << d.out;
  EXPECT_NE(d.out.find("central meridian 9 dg"), std::string::npos) << d.out;
  EXPECT_NE(d.out.find("EPSG code:          EPSG:25832"), std::string::npos) << d.out;
  // This label has its axes the other way round from the northing-first order above, and the
  // description has to say so.
  EXPECT_NE(run("-D geoi_euref89").out.find("longitude, latitude (E, N)"), std::string::npos);
}

TEST_F(GeoxfCli, HelpVersionSuggestionsAndMissingData) {
  const Result help = run("--help");
  EXPECT_EQ(help.status, 0);
  for (const char* says : {"W-1 means", "W-2 means", "Axis order", "-s N", "-c COLS", "EPSG:25832"})
    EXPECT_NE(help.out.find(says), std::string::npos) << says;
  const Result version = run("--version");
  EXPECT_EQ(version.status, 0);
  // rfind with start 0 can match only at the beginning, so this tests that the output starts with
  // the text.
  EXPECT_EQ(version.out.rfind("geoxf (GeoKern) ", 0), 0u) << version.out;
  EXPECT_NE(version.out.find("Table directory: " GEOKERN_DATA_DIR "/"), std::string::npos);

  // Three kinds of slip: wrong case, two digits swapped, and one letter left out.
  for (const char* near : {"UTM32_EUREF89", "utm32_euref98", "utm32_eurf89"}) {
    const Result r = run(std::string(near) + " geo_euref89", "1 2\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("did you mean \"utm32_euref89\"?"), std::string::npos) << near << r.err;
  }
  const Result none = run("xyz_abc geo_euref89", "1 2\n");
  EXPECT_NE(none.err.find("unknown label \"xyz_abc\""), std::string::npos) << none.err;

  // The directory is never created, so no label can be resolved. The message has to name the
  // directory and must not blame the label, which is correct.
  const Result missing = run("utm32_euref89 geo_euref89", "1 2\n", dir_ + "/nowhere/");
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.err.find("unknown label"), std::string::npos) << missing.err;
  EXPECT_NE(missing.err.find("table directory \"" + dir_ + "/nowhere/\""), std::string::npos)
      << missing.err;
}

// The 1.1 million points make about 16 MB of input. Standard error must be completely empty, so
// any warning fails the test just as a progress line would.
TEST_F(GeoxfCli, NoProgressLineWhenStandardErrorIsAFile) {
  std::string many;
  // Each line has 15 characters, so 16 per line is enough to build the text without reallocation.
  many.reserve(1100000 * 16);
  for (int i = 0; i < 1100000; ++i) many += "6100000 500000\n";
  const Result r = run("utm32_euref89 utm33_euref89", many);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
}

}  // namespace
