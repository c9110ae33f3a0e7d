// geoxf: the line reading and writing module, and the program end to end on a fixture file
// (comments, extra columns, bad lines, an unknown label, an unreadable file, round trips).
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <functional>
#include <memory>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "../../tools/geoxf_io.hpp"
#include "geokern.h"

namespace {

using gk::geoxf::Kind;
using gk::geoxf::LineKind;
using gk::geoxf::Unit;

constexpr double kDeg = std::numbers::pi / 180.0;
constexpr double kEarth = 6378137.0;  // metres per radian on the surface, for tolerances

// ---------------------------------------------------------------------------------------------
// split_line

struct SplitCase {
  const char* line;
  int want;
  LineKind kind;
  int count;
  const char* f0;
  const char* f1;
  const char* sep;
  const char* rest;
};

TEST(GeoxfSplit, FieldsSeparatorsAndRest) {
  const SplitCase cases[] = {
      {"", 2, LineKind::kEmpty, 0, "", "", "", ""},
      {" \t ", 2, LineKind::kEmpty, 0, "", "", "", ""},
      {"\r", 2, LineKind::kEmpty, 0, "", "", "", ""},
      {"  # a comment 1 2", 2, LineKind::kComment, 0, "", "", "", ""},
      {"1 2", 2, LineKind::kPoint, 2, "1", "2", " ", ""},
      {"1 2\r", 2, LineKind::kPoint, 2, "1", "2", " ", ""},
      {"1,2,name", 2, LineKind::kPoint, 2, "1", "2", ",", ",name"},
      {"1 , 2 , x y", 2, LineKind::kPoint, 2, "1", "2", " , ", " , x y"},
      {"\t1\t2\t3", 2, LineKind::kPoint, 2, "1", "2", "\t", "\t3"},
      {"1 2 # c", 2, LineKind::kPoint, 2, "1", "2", " ", " # c"},
      {"1 2 3", 3, LineKind::kPoint, 3, "1", "2", " ", ""},
      // too few fields, a comment where a coordinate should be, an empty CSV field
      {"1", 2, LineKind::kShort, 1, "1", "", "", ""},
      {"1 2", 3, LineKind::kShort, 2, "1", "2", " ", ""},
      {"1 #2", 2, LineKind::kShort, 1, "1", "", " ", ""},
      {"1,,2", 2, LineKind::kShort, 1, "1", "", ",,", ""},
  };
  for (const SplitCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "line \"" << c.line << "\" want " << c.want);
    const auto s = gk::geoxf::split_line(c.line, c.want);
    EXPECT_EQ(s.kind, c.kind);
    if (c.kind == LineKind::kEmpty || c.kind == LineKind::kComment) continue;
    EXPECT_EQ(s.count, c.count);
    EXPECT_EQ(s.field[0], c.f0);
    if (c.count > 1) {
      EXPECT_EQ(s.field[1], c.f1);
    }
    EXPECT_EQ(s.sep, c.sep);
    if (c.kind == LineKind::kPoint) {
      EXPECT_EQ(s.rest, c.rest);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// read_value and write_value

Unit unit(const char* name, Kind kind, int decimals) {
  Unit u;
  EXPECT_TRUE(gk::geoxf::make_unit(name, kind, decimals, &u)) << name;
  return u;
}

TEST(GeoxfValues, UnitsOfTheUnitTable) {
  Unit u;
  EXPECT_FALSE(gk::geoxf::make_unit("m", Kind::kAngle, 4, &u));   // a length for angles
  EXPECT_FALSE(gk::geoxf::make_unit("dg", Kind::kLength, 4, &u)); // an angle for lengths
  EXPECT_FALSE(gk::geoxf::make_unit("ppm", Kind::kLength, 4, &u));
  EXPECT_FALSE(gk::geoxf::make_unit("xyz", Kind::kAngle, 4, &u));
  EXPECT_FALSE(gk::geoxf::make_unit("toolong", Kind::kAngle, 4, &u));
  EXPECT_TRUE(gk::geoxf::make_unit("gon", Kind::kAngle, 4, &u));
  EXPECT_FALSE(u.packed);
  EXPECT_TRUE(gk::geoxf::make_unit("sx", Kind::kAngle, 4, &u));
  EXPECT_TRUE(u.packed);
  // Resolution on the ground: 1e-4 m is about 1e-9 degree, 1e-5 second, 1e-11 radian.
  EXPECT_EQ(gk::geoxf::angle_decimals(unit("dg", Kind::kAngle, 0), 4), 9);
  EXPECT_EQ(gk::geoxf::angle_decimals(unit("sx", Kind::kAngle, 0), 4), 5);
  EXPECT_EQ(gk::geoxf::angle_decimals(unit("rad", Kind::kAngle, 0), 4), 10);
}

struct ReadCase {
  const char* field;
  const char* unit;
  Kind kind;
  bool ok;
  double value;  // internal units
  gk::geoxf::Hemisphere hemi = gk::geoxf::Hemisphere::kNone;
};

constexpr auto kNS = gk::geoxf::Hemisphere::kNorthSouth;
constexpr auto kEW = gk::geoxf::Hemisphere::kEastWest;

TEST(GeoxfValues, Read) {
  const ReadCase cases[] = {
      {"12.5", "dg", Kind::kAngle, true, 12.5 * kDeg},
      {"+12.5", "dg", Kind::kAngle, true, 12.5 * kDeg},
      {"-0.5", "dg", Kind::kAngle, true, -0.5 * kDeg},
      {"1e2", "m", Kind::kLength, true, 100.0},
      {"1.5", "km", Kind::kLength, true, 1500.0},
      {"100", "gon", Kind::kAngle, true, 90.0 * kDeg},
      // packed sexagesimal 55 30 36.0 and 12 15.5'
      {"553036", "sx", Kind::kAngle, true, (55.0 + 30.0 / 60 + 36.0 / 3600) * kDeg},
      {"1215.5", "nt", Kind::kAngle, true, (12.0 + 15.5 / 60) * kDeg},
      // a value carrying its own unit
      {"55.5dg", "sx", Kind::kAngle, true, 55.5 * kDeg},
      {"2.5km", "m", Kind::kLength, true, 2500.0},
      {"55.5m", "dg", Kind::kAngle, false, 0},
      {"12dg", "m", Kind::kLength, false, 0},
      {"abc", "dg", Kind::kAngle, false, 0},
      {"12.5x", "m", Kind::kLength, false, 0},
      {"1.2.3", "m", Kind::kLength, false, 0},
      {"nan", "m", Kind::kLength, false, 0},
      {"inf", "m", Kind::kLength, false, 0},
      {"1e999", "m", Kind::kLength, false, 0},
      {"+-1", "m", Kind::kLength, false, 0},
      {"", "m", Kind::kLength, false, 0},
      {"1111111111111111111111111111111111111111111111111111111111111111111111x", "m",
       Kind::kLength, false, 0},
      // A leading letter is no number (a point name in the first column).
      {"p1", "m", Kind::kLength, false, 0},
      {"p1", "dg", Kind::kAngle, false, 0},
      {"p1", "sx", Kind::kAngle, false, 0},
      {"x55", "dg", Kind::kAngle, false, 0, kNS},
      {"N55", "dg", Kind::kAngle, false, 0, kNS},
      // Only names of the unit table, of the value's kind.
      {"12.5mx", "m", Kind::kLength, false, 0},
      {"5ppm", "m", Kind::kLength, false, 0},
      {"12.5 ", "m", Kind::kLength, false, 0},
      {"12.5dgs", "dg", Kind::kAngle, false, 0},
      {"12.5e", "dg", Kind::kAngle, false, 0},
      {"1e5sx", "dg", Kind::kAngle, false, 0},
      // Hemisphere letters: degrees (the unit in use) with a sign, N/S only on a latitude,
      // E/W only on a longitude, never on a length or a signed number.
      {"55.6761N", "dg", Kind::kAngle, true, 55.6761 * kDeg, kNS},
      {"33.9S", "dg", Kind::kAngle, true, -33.9 * kDeg, kNS},
      {"12.5683E", "dg", Kind::kAngle, true, 12.5683 * kDeg, kEW},
      {"0.5W", "dg", Kind::kAngle, true, -0.5 * kDeg, kEW},
      {"554033.96N", "sx", Kind::kAngle, true, (55.0 + 40.0 / 60 + 33.96 / 3600) * kDeg, kNS},
      {"1215.5W", "nt", Kind::kAngle, true, -(12.0 + 15.5 / 60) * kDeg, kEW},
      {"12.5683E", "dg", Kind::kAngle, false, 0, kNS},
      {"55.6761N", "dg", Kind::kAngle, false, 0, kEW},
      {"55.6761N", "dg", Kind::kAngle, false, 0},
      {"12.5E", "m", Kind::kLength, false, 0},
      {"-55N", "dg", Kind::kAngle, false, 0, kNS},
      {"+55N", "dg", Kind::kAngle, false, 0, kNS},
      {"55n", "dg", Kind::kAngle, false, 0, kNS},
      {"55NN", "dg", Kind::kAngle, false, 0, kNS},
      {"N", "dg", Kind::kAngle, false, 0, kNS},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.field);
    const Unit u = unit(c.unit, c.kind, 4);
    double v = -1.0;
    EXPECT_EQ(gk::geoxf::read_value(c.field, u, c.kind, &v, c.hemi), c.ok);
    if (c.ok) {
      EXPECT_NEAR(v, c.value, 1e-12 * (1.0 + std::fabs(c.value)));
    } else {
      EXPECT_EQ(v, -1.0);  // untouched
    }
  }
}

std::string written(double value, const Unit& u) {
  char buf[GK_PUTG_LNG + 8];
  char* end = gk::geoxf::write_value(buf, value, u);
  return std::string(buf, end);
}

TEST(GeoxfValues, Write) {
  EXPECT_EQ(written(55.5 * kDeg, unit("dg", Kind::kAngle, 9)), "55.500000000");
  EXPECT_EQ(written(-1e-13, unit("dg", Kind::kAngle, 9)), "-0.000000000");
  EXPECT_EQ(written(-0.0, unit("m", Kind::kLength, 3)), "0.000");
  EXPECT_EQ(written(6094791.4208754, unit("m", Kind::kLength, 4)), "6094791.4209");
  EXPECT_EQ(written(1234.56, unit("km", Kind::kLength, 3)), "1.235");
  // Packed sexagesimal through sputg, without padding: 55 30 36.12345"
  EXPECT_EQ(written((55.0 + 30.0 / 60 + 36.12345 / 3600) * kDeg, unit("sx", Kind::kAngle, 5)),
            "553036.12345");
  EXPECT_EQ(written(-(9.0 + 1.0 / 60) * kDeg, unit("sx", Kind::kAngle, 1)), "-90100.0");
}

// ---------------------------------------------------------------------------------------------
// LineReader and the output line

std::vector<std::string> read_lines(const std::string& text, std::vector<bool>* cut = nullptr) {
  FILE* f = std::tmpfile();
  std::fwrite(text.data(), 1, text.size(), f);
  std::rewind(f);
  auto r = std::make_unique<gk::geoxf::LineReader>(f);
  std::vector<std::string> lines;
  std::string_view l;
  while (r->next(&l)) {
    lines.emplace_back(l);
    if (cut) cut->push_back(r->too_long());
  }
  EXPECT_FALSE(r->error());
  EXPECT_EQ(r->number(), static_cast<long>(lines.size()));
  std::fclose(f);
  return lines;
}

TEST(GeoxfReader, LinesAcrossBlocksAndTheLastLine) {
  // Many short lines cross the reader's block boundaries; the last has no line end.
  std::string text;
  for (int i = 0; i < 200000; ++i) text += std::to_string(i) + " " + std::to_string(2 * i) + "\n";
  text += "last";
  const auto lines = read_lines(text);
  ASSERT_EQ(lines.size(), 200001u);
  EXPECT_EQ(lines[0], "0 0");
  EXPECT_EQ(lines[123456], "123456 246912");
  EXPECT_EQ(lines[200000], "last");
  EXPECT_TRUE(read_lines("").empty());
  EXPECT_EQ(read_lines("\n\n").size(), 2u);
}

TEST(GeoxfReader, TooLongLinesAreCutAndSkipped) {
  const std::size_t max = gk::geoxf::kMaxLine;
  const std::string huge(3 * (1 << 18) + 5, 'x');  // longer than a read block
  std::vector<bool> cut;
  const auto lines = read_lines("a\n" + std::string(max, 'y') + "\n" + std::string(max + 1, 'z') +
                                    "\n" + huge + "\nb\n" + huge,
                                &cut);
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0], "a");
  EXPECT_EQ(lines[1].size(), max);
  EXPECT_FALSE(cut[1]);
  EXPECT_EQ(lines[2].size(), max);
  EXPECT_TRUE(cut[2]);
  EXPECT_EQ(lines[3].size(), max);
  EXPECT_TRUE(cut[3]);
  EXPECT_EQ(lines[4], "b");
  EXPECT_FALSE(cut[4]);
  EXPECT_TRUE(cut[5]);
}

std::string out_text(const std::function<void(gk::geoxf::OutBuf&)>& fill) {
  FILE* f = std::tmpfile();
  {
    gk::geoxf::OutBuf out(f);
    fill(out);
  }
  std::rewind(f);
  std::string s;
  for (int c; (c = std::fgetc(f)) != EOF;) s += static_cast<char>(c);
  std::fclose(f);
  return s;
}

TEST(GeoxfOutput, PointLinesWarningsAndFailures) {
  const Unit dg = unit("dg", Kind::kAngle, 9);
  const Unit m = unit("m", Kind::kLength, 3);
  const Unit* units[3] = {&dg, &dg, &m};
  const double v[3] = {55.5 * kDeg, 9.25 * kDeg, 42.0};
  EXPECT_EQ(out_text([&](auto& o) { gk::geoxf::put_point(o, v, units, 3, " ", " p1", 0); }),
            "55.500000000 9.250000000 42.000 p1\n");
  EXPECT_EQ(out_text([&](auto& o) { gk::geoxf::put_point(o, v, units, 2, ",", "", -1); }),
            "55.500000000,9.250000000,W-1\n");
  EXPECT_EQ(out_text([&](auto& o) { gk::geoxf::put_point(o, v, units, 2, "\t", "\tx", -2); }),
            "55.500000000\t9.250000000\tx\tW-2\n");
  EXPECT_EQ(out_text([&](auto& o) { gk::geoxf::put_failed(o, 3, ", ", ", p2"); }),
            "*, *, *, p2\n");
  // Views without data (a one-field line has no separator, a short line no rest): nothing is
  // copied from them (copying from their null data was undefined, caught under UBSan).
  EXPECT_EQ(out_text([&](auto& o) {
              gk::geoxf::put_failed(o, 2, std::string_view(), std::string_view());
              gk::geoxf::put_point(o, v, units, 1, std::string_view(), std::string_view(), -1);
            }),
            "**\n55.500000000W-1\n");
}

// ---------------------------------------------------------------------------------------------
// The program end to end

std::string slurp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

std::vector<std::string> split_lines(const std::string& s) {
  std::vector<std::string> v;
  std::stringstream in(s);
  for (std::string l; std::getline(in, l);) v.push_back(l);
  return v;
}

std::vector<double> numbers(const std::string& line) {
  std::vector<double> v;
  std::string t = line;
  for (char& c : t)
    if (c == ',' || c == '\t') c = ' ';
  std::stringstream s(t);
  for (std::string w; s >> w;) {
    char* end = nullptr;
    const double d = std::strtod(w.c_str(), &end);
    if (*end != '\0') break;
    v.push_back(d);
  }
  return v;
}

// The built program lies beside this test program.
std::string geoxf_path() {
  char self[PATH_MAX] = "";
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  std::string dir = n > 0 ? std::string(self, static_cast<std::size_t>(n)) : std::string();
  dir = dir.substr(0, dir.rfind('/'));
  return dir + "/geoxf";
}

struct Result {
  int status = -1;
  std::string out, err;
};

class GeoxfProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/geoxf_test_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    ASSERT_EQ(access(geoxf_path().c_str(), X_OK), 0) << "build the geoxf program first";
  }
  void TearDown() override {
    std::remove((dir_ + "/out").c_str());
    std::remove((dir_ + "/err").c_str());
    std::remove((dir_ + "/in").c_str());
    rmdir(dir_.c_str());
  }

  // Runs geoxf with args (trusted test texts, quoted by the caller where needed) and the
  // standard input text.
  Result run(const std::string& args, const std::string& input = "") {
    {
      std::ofstream in(dir_ + "/in", std::ios::binary);
      in << input;
    }
    const std::string cmd = "GEOKERN_TABDIR=" GEOKERN_DATA_DIR "/ " + geoxf_path() + " " + args +
                            " <" + dir_ + "/in >" + dir_ + "/out 2>" + dir_ + "/err";
    Result r;
    const int st = std::system(cmd.c_str());
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    r.out = slurp(dir_ + "/out");
    r.err = slurp(dir_ + "/err");
    return r;
  }

  std::string dir_;
};

const std::string kFixture = GEOKERN_TEST_SRC "/tools/data/utm32_points.txt";

TEST_F(GeoxfProgram, FixtureToGeographic) {
  const Result r = run("utm32_euref89 geo_euref89 " + kFixture);
  EXPECT_EQ(r.status, 1) << r.err;  // the two bad lines
  const auto in = split_lines(slurp(kFixture));
  const auto out = split_lines(r.out);
  ASSERT_EQ(out.size(), in.size());
  int points = 0;
  for (std::size_t i = 0; i < in.size(); ++i) {
    SCOPED_TRACE(in[i]);
    const auto first = in[i].find_first_not_of(" \t");
    if (first == std::string::npos || in[i][first] == '#') {
      EXPECT_EQ(out[i], in[i]);  // comments and empty lines stay as they are
      continue;
    }
    if (in[i].find("bad") != std::string::npos || numbers(in[i]).size() < 2) {
      EXPECT_EQ(out[i].substr(0, 4), "* * ");
      EXPECT_EQ(out[i].substr(4), in[i]);  // the refused line is kept whole behind the stars
      continue;
    }
    // Output: lat lon, then the passed-through expected lat lon.
    const auto v = numbers(out[i]);
    ASSERT_GE(v.size(), 4u);
    EXPECT_NEAR((v[0] - v[2]) * kDeg * kEarth, 0.0, 1e-3);
    EXPECT_NEAR((v[1] - v[3]) * kDeg * kEarth * std::cos(v[2] * kDeg), 0.0, 1e-3);
    ++points;
  }
  EXPECT_EQ(points, 6);
  // Extra columns and separators are passed through.
  EXPECT_NE(r.out.find(",56.5,8.1,comma\n"), std::string::npos);
  EXPECT_NE(r.out.find("\t57.7\t12.6\ttab   # trailing comment\n"), std::string::npos);
  EXPECT_NE(r.out.find(" 60 6.5\n"), std::string::npos);
  // The bad lines are named on standard error with their line numbers.
  EXPECT_NE(r.err.find("utm32_points.txt:12: coordinate 2 \"east\" is not a number"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("utm32_points.txt:13: expected 2 coordinates, found 1"), std::string::npos)
      << r.err;
}

TEST_F(GeoxfProgram, ZoneChangeAgainstReference) {
  // utm32 -> utm33 against the exact transverse Mercator values of the driver's fixture.
  std::ifstream ref(GEOKERN_TEST_SRC "/driver/data/grs80_reference.txt");
  std::string input;
  std::vector<std::pair<double, double>> expect;
  for (std::string line; std::getline(ref, line);) {
    if (line.empty() || line[0] == '#') continue;
    const auto v = numbers(line);
    ASSERT_EQ(v.size(), 10u);
    input += std::to_string(v[3]) + " " + std::to_string(v[4]) + "\n";
    expect.emplace_back(v[5], v[6]);
  }
  ASSERT_FALSE(expect.empty());
  const Result r = run("utm32_euref89 utm33_euref89 -p 4", input);
  ASSERT_EQ(r.status, 0) << r.err;
  const auto out = split_lines(r.out);
  ASSERT_EQ(out.size(), expect.size());
  for (std::size_t i = 0; i < out.size(); ++i) {
    const auto v = numbers(out[i]);
    ASSERT_EQ(v.size(), 2u) << out[i];
    // to_string keeps 6 decimals of the input, so 1 mm holds
    EXPECT_NEAR(v[0], expect[i].first, 1e-3) << out[i];
    EXPECT_NEAR(v[1], expect[i].second, 1e-3) << out[i];
  }
}

TEST_F(GeoxfProgram, RoundTripWithinOneMillimetre) {
  std::string input;
  std::vector<std::pair<double, double>> pts;
  for (int i = 0; i < 50; ++i) {
    const double n = 6050000.0 + 7000.123 * i, e = 440000.0 + 5600.789 * i;
    pts.emplace_back(n, e);
    char line[64];
    std::snprintf(line, sizeof line, "%.4f %.4f pt%d\n", n, e, i);
    input += line;
  }
  const Result geo = run("utm32_euref89 geo_euref89", input);
  ASSERT_EQ(geo.status, 0) << geo.err;
  // Back with the inverse option: FROM and TO as before.
  const Result back = run("-I utm32_euref89 geo_euref89", geo.out);
  ASSERT_EQ(back.status, 0) << back.err;
  const auto out = split_lines(back.out);
  ASSERT_EQ(out.size(), pts.size());
  for (std::size_t i = 0; i < pts.size(); ++i) {
    const auto v = numbers(out[i]);
    ASSERT_GE(v.size(), 2u) << out[i];
    EXPECT_NEAR(v[0], pts[i].first, 1e-3) << out[i];
    EXPECT_NEAR(v[1], pts[i].second, 1e-3) << out[i];
    EXPECT_EQ(out[i].substr(out[i].rfind(' ')), " pt" + std::to_string(i));
  }
}

TEST_F(GeoxfProgram, UnitsOrderAndDecimals) {
  // 55 N 9 E is (6094791.4209, 500000) in zone 32; in seconds packed, and in gon with 2
  // decimals of length (so 2 + 5 decimals of gon).
  Result r = run("-u sx utm32_euref89 geo_euref89", "6094791.420875 500000\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "550000.00000 90000.00000\n");
  r = run("-u gon -p 2 geo_euref89 utm32_euref89", "61.1111111 10\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "6094791.42 500000.00\n");
  // geoi puts the longitude first; km for lengths
  r = run("-u km geoi_euref89 utm32_euref89", "9 55\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "6094.7914 500.0000\n");
}

TEST_F(GeoxfProgram, FailedPointsGoOnWithTheRun) {
  // A national system whose transformation is not available here fails every point with a
  // report; the run goes on and says so in its exit status.
  const Result r = run("geo_euref89 utm32_euref89 - " + kFixture, "55 9 a\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(split_lines(r.out).front(), "6094791.4209 500000.0000 a");
  const Result bad = run("-g off utm32_ed50 s34j", "6094791 500000 p\n6094792 500001\n");
  if (bad.status == 1) {
    EXPECT_EQ(bad.out, "* * p\n* *\n");
    EXPECT_NE(bad.err.find("<stdin>:1: point not transformed (status"), std::string::npos);
    EXPECT_NE(bad.err.find("<stdin>:2: point not transformed (status"), std::string::npos);
    EXPECT_NE(bad.err.find("ERROR"), std::string::npos);
  } else {
    EXPECT_EQ(bad.status, 0) << bad.err;  // once the Danish transformation is installed
  }
}

TEST_F(GeoxfProgram, ProvisionalTablesAreNotedOncePerRun) {
  const std::string note =
      "geoxf: note: results pass through provisional coefficient tables (see data/README.md); "
      "they are not official\n";
  const auto count = [&](const std::string& err) {
    std::size_t n = 0;
    for (std::size_t p = err.find(note); p != std::string::npos; p = err.find(note, p + 1)) ++n;
    return n;
  };
  // System 1934 Jylland rests on provisional tables: one note for three points, and the
  // points themselves are not marked.
  Result r = run("-g off s34j utm32_euref89", "168000 276000\n168100 276100 a\n168200 276200\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(count(r.err), 1u) << r.err;
  EXPECT_EQ(split_lines(r.out).size(), 3u);
  EXPECT_EQ(r.out.find('W'), std::string::npos) << r.out;
  // Both directions.
  r = run("-g off -I s34j utm32_euref89", "6200000 550000\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(count(r.err), 1u) << r.err;
  // No note without Danish tables, nor through the published UTM 32 <-> sb pair, nor when the
  // only line is a comment.
  for (const char* pair : {"utm32_euref89 geo_euref89", "utm32_ed50 sb", "s34j utm32_euref89"}) {
    const bool comment_only = std::string(pair) == "s34j utm32_euref89";
    r = run(std::string("-g off ") + pair, comment_only ? "# none\n" : "6132000 619000\n");
    EXPECT_EQ(r.status, 0) << pair << r.err;
    EXPECT_EQ(r.err, "") << pair;
  }
}

TEST_F(GeoxfProgram, FieldsAreNumbersUnitsOrHemispheres) {
  // A point name in the first column is a bad line, not a shifted point.
  Result r = run("utm32_euref89 geo_euref89", "p1,6175804.022,724351.929\n6175804.022,724351.929\n");
  EXPECT_EQ(r.status, 1);
  const auto out = split_lines(r.out);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0], "* * p1,6175804.022,724351.929");
  EXPECT_NE(r.err.find("<stdin>:1: coordinate 1 \"p1\" is not a number"), std::string::npos)
      << r.err;
  // Hemisphere letters mean degrees north and east: the same point as the signed numbers.
  r = run("geo_euref89 utm32_euref89", "55.6761N 12.5683E\n55.6761 12.5683\n-33.9 -0.5\n33.9S 0.5W\n");
  EXPECT_EQ(r.status, 0) << r.err;
  const auto pts = split_lines(r.out);
  ASSERT_EQ(pts.size(), 4u);
  EXPECT_EQ(pts[0], pts[1]);
  EXPECT_EQ(pts[2], pts[3]);
  const auto v = numbers(pts[0]);
  ASSERT_EQ(v.size(), 2u);
  EXPECT_NEAR(v[0], 6175804.0, 100.0);  // Copenhagen
  EXPECT_NEAR(v[1], 724352.0, 100.0);
  // An absurd longitude or a latitude past the pole is refused, not reduced into a point.
  r = run("geo_euref89 utm32_euref89", "55 1e300\n95 9\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "* *\n* *\n");
  // With easting first, E/W belong to the first field; a misplaced letter is a bad line.
  r = run("geoi_euref89 geo_euref89", "12.5683E 55.6761N\n55.6761N 12.5683E\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(split_lines(r.out)[0], "55.676100000 12.568300000");
  EXPECT_EQ(split_lines(r.out)[1].substr(0, 4), "* * ");
}

// A copy of the bundled table directory with one change, for runs with -d.
class GeoxfDamagedTables : public GeoxfProgram {
 protected:
  void SetUp() override {
    GeoxfProgram::SetUp();
    tabdir_ = dir_ + "/tables";
    std::filesystem::create_directory(tabdir_);
    for (const char* f : {"def_grs.txt", "def_dtm.txt", "manager.tab", "egm96g.01"})
      std::filesystem::copy_file(std::string(GEOKERN_DATA_DIR) + "/" + f, tabdir_ + "/" + f);
  }
  void TearDown() override {
    std::filesystem::remove_all(tabdir_);
    GeoxfProgram::TearDown();
  }
  // Overwrites the EGM96 node at (lat, lon) degrees with a float32 value.
  void set_node(double lat, double lon, float value) {
    const long row = std::lround((90.0 - lat) / 0.25), col = std::lround(lon / 0.25);
    std::fstream f(tabdir_ + "/egm96g.01", std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(64 + (row * 1456 + col) * 4);
    f.write(reinterpret_cast<const char*>(&value), 4);
    ASSERT_TRUE(f.good());
  }
  void replace_in_manager(const std::string& from, const std::string& to) {
    std::string m = slurp(tabdir_ + "/manager.tab");
    const std::size_t at = m.find(from);
    ASSERT_NE(at, std::string::npos);
    m.replace(at, from.size(), to);
    std::ofstream(tabdir_ + "/manager.tab", std::ios::binary) << m;
  }
  // A point near 55.7 N 12.6 E in UTM 32 with an orthometric height, to an ellipsoidal height.
  Result heights() {
    return run("-d " + tabdir_ + " utm32Nwgs84 geoEwgs84", "6175000 724000 10.0 a\n");
  }
  std::string tabdir_;
};

TEST_F(GeoxfDamagedTables, NodesWithoutDataGiveNoHeight) {
  // The intact table gives a height (EGM96 is some 37 m there).
  Result r = heights();
  ASSERT_EQ(r.status, 0) << r.err;
  const auto v = numbers(r.out);
  ASSERT_EQ(v.size(), 3u) << r.out;
  EXPECT_NEAR(v[2], 10.0 + 37.0, 3.0);
  // The fill value of a hole and nodes that are no finite numbers: no height, a failed point.
  const float bad[] = {9999.99f, std::numeric_limits<float>::infinity(),
                       -std::numeric_limits<float>::infinity(), std::nanf("")};
  for (float b : bad) {
    SCOPED_TRACE(b);
    std::filesystem::copy_file(std::string(GEOKERN_DATA_DIR) + "/egm96g.01", tabdir_ + "/egm96g.01",
                               std::filesystem::copy_options::overwrite_existing);
    set_node(55.75, 12.5, b);
    r = heights();
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_EQ(r.out, "* * * a\n");
    EXPECT_NE(r.err.find("status -100"), std::string::npos) << r.err;
  }
}

TEST_F(GeoxfDamagedTables, RecordTypeOtherThanTheFileIsRefused) {
  // The manager's record type must be the file's: an integer or unknown record size on the
  // float table refuses the table (no 1118 m heights from float bits read as integers).
  for (const char* size : {"-4", "-3", "2", "1", "0", "8"}) {
    SCOPED_TRACE(size);
    std::filesystem::copy_file(std::string(GEOKERN_DATA_DIR) + "/manager.tab",
                               tabdir_ + "/manager.tab",
                               std::filesystem::copy_options::overwrite_existing);
    replace_in_manager("egm96g.01  2  1  4  3", std::string("egm96g.01  2  1  ") + size + "  3");
    const Result r = heights();
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_EQ(r.out, "* * * a\n");
  }
}

TEST_F(GeoxfDamagedTables, LibraryMessagesStayOffTheResults) {
  // A table one byte short: the table reader says why on standard output of the library,
  // which geoxf sends to standard error; its own standard output holds the result lines only.
  std::filesystem::resize_file(tabdir_ + "/egm96g.01",
                               std::filesystem::file_size(tabdir_ + "/egm96g.01") - 1);
  const Result r = run("-d " + tabdir_ + " utm32Nwgs84 geoEwgs84",
                       "# a comment\n6175000 724000 10.0 a\n6175100 724100 11.0 b\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "# a comment\n* * * a\n* * * b\n");
  EXPECT_NE(r.err.find("inconsistent"), std::string::npos) << r.err;
}

TEST_F(GeoxfProgram, HeightDatumNeedsAGeoidOfThatDatum) {
  // EGM96 realises mean sea level: msl heights come from it, DVR90 heights (no DVR90 geoid is
  // installed) are refused rather than taken from it.
  Result r = run("geoEeuref89 geoHeuref89_h_msl", "55.6761 12.5683 50.0\n");
  EXPECT_EQ(r.status, 0) << r.err;
  const auto v = numbers(r.out);
  ASSERT_EQ(v.size(), 3u);
  EXPECT_NEAR(v[2], 50.0 - 36.0, 2.0);
  for (const char* to : {"geoHeuref89_h_dvr90", "DK_utm32Neuref89", "DK_geoHeuref89_h_dvr90"}) {
    r = run(std::string("geoEeuref89 ") + to, "55.6761 12.5683 50.0\n");
    EXPECT_EQ(r.status, 1) << to << " " << r.out;
    EXPECT_EQ(r.out, "* * *\n") << to;
    EXPECT_NE(r.err.find("status -300"), std::string::npos) << to << r.err;
    // The other way too: a DVR90 height is not turned into an ellipsoidal one by EGM96.
    r = run(std::string(to) + " geoEeuref89", to[0] == 'D' && to[3] == 'u' ? "6175804 724352 14.0\n"
                                                                          : "55.6761 12.5683 14.0\n");
    EXPECT_EQ(r.status, 1) << to << " " << r.out;
  }
}

TEST_F(GeoxfProgram, BadLabelsFilesAndOptions) {
  Result r = run("helloworld geo_euref89", "1 2\n");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("unknown label \"helloworld\""), std::string::npos) << r.err;
  // Texts that would make the label reader print or list are refused before it sees them.
  for (const char* word : {"SURVEY", "output", "input", "'?utm'", "'*'", "'&'"}) {
    r = run(std::string(word) + " geo_euref89", "1 2\n");
    EXPECT_EQ(r.status, 2) << word;
    EXPECT_EQ(r.out, "") << word;
  }
  r = run(std::string(300, 'u') + " geo_euref89", "");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("label longer than"), std::string::npos);
  // A device named as a label is no label file (it was read without end).
  r = run("/dev/zero geo_euref89", "");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("unknown label \"/dev/zero\""), std::string::npos) << r.err;
  r = run("geoid geo_euref89", "");  // a value label, not a point system
  EXPECT_EQ(r.status, 2);
  // An unreadable file is named; the next file is still transformed.
  r = run("utm32_euref89 geo_euref89 /nonexistent/points.txt -", "6094791.420875 500000\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("cannot read /nonexistent/points.txt: No such file or directory"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(r.out, "55.000000000 9.000000000\n");
  r = run("utm32_euref89 geo_euref89 /tmp", "");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("cannot read /tmp: Is a directory"), std::string::npos) << r.err;
  for (const char* bad : {"-x", "-p 11", "-p", "-g maybe", "-u furlong", "-d /nonexistent",
                          "utm32_euref89"}) {
    r = run(std::string(bad) + (std::string(bad).find("utm") ? " utm32_euref89 geo_euref89" : ""));
    EXPECT_EQ(r.status, 2) << bad;
    EXPECT_NE(r.err.find("geoxf: "), std::string::npos) << bad;
  }
}

TEST_F(GeoxfProgram, ListingAndDescription) {
  Result r = run("-l");
  EXPECT_EQ(r.status, 0);
  auto rows = split_lines(r.out);
  // The mini-labels; the EPSG codes follow after an empty line.
  rows.resize(static_cast<std::size_t>(std::find(rows.begin(), rows.end(), "") - rows.begin()));
  EXPECT_EQ(rows.size(), 125u);
  EXPECT_EQ(rows.front().substr(0, 2), "gg");
  EXPECT_NE(r.out.find("s34j"), std::string::npos);
  r = run("-D utm32_euref89");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("utm32_euref89"), std::string::npos);
  EXPECT_NE(r.out.find("Coordinates:"), std::string::npos) << r.out;
  r = run("-S utm32_euref89");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("utm32_euref89 slut"), std::string::npos) << r.out;
  r = run("-D nosuchlabel");
  EXPECT_EQ(r.status, 2);
}

TEST_F(GeoxfProgram, EstonianAndFaroeseSystems) {
  // The published constant terms of eetmtu_g +1 and fu50tu_g +1 at their expansion points,
  // with one note of the provisional tables per run.
  Result r = run("-g off eetm27 utm35_euref89", "6510883.289185 5434819.352771 a\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "6508154.9576 434723.2704 a\n");
  EXPECT_NE(r.err.find("provisional coefficient tables"), std::string::npos) << r.err;
  r = run("-g off fu50 FE_utm29_euref89", "6879602.8851 612360.5191\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "6879366.4259 612251.9886\n");
  // Round trip through three Estonian families and back with -I (the eelmne link holds 4 cm).
  r = run("-g off tm24_eeold42 eelmse", "6510000.0 8580000.0 p\n");
  ASSERT_EQ(r.status, 0) << r.err;
  const Result back = run("-g off -I tm24_eeold42 eelmse", r.out);
  ASSERT_EQ(back.status, 0) << back.err;
  const auto v = numbers(back.out);
  ASSERT_GE(v.size(), 2u) << back.out;
  EXPECT_NEAR(v[0], 6510000.0, 0.04);
  EXPECT_NEAR(v[1], 8580000.0, 0.04);
  // An Estonian and a Faroese system, which the driver does not join in one call, meet through
  // geographic ETRS89; a Faroese point lies outside every Estonian table, so the point fails
  // on the boundary rather than on the pair.
  r = run("-g off fk54 eetm27", "505045 387382\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "* *\n");
  EXPECT_NE(r.err.find("(status -3)"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("illegal"), std::string::npos) << r.err;
  // fke lies on ETRS89: an Estonian point goes there and back.
  r = run("-g off eetm27 fke", "6540000 5441000\n");
  ASSERT_EQ(r.status, 0) << r.err;
  const Result est = run("-g off fke eetm27", r.out);
  ASSERT_EQ(est.status, 0) << est.err;
  const auto w = numbers(est.out);
  ASSERT_GE(w.size(), 2u) << est.out;
  EXPECT_NEAR(w[0], 6540000.0, 0.002);
  EXPECT_NEAR(w[1], 5441000.0, 0.002);
}

}  // namespace

namespace {

// Chunks on several threads: the output and the messages are byte for byte those of one
// thread, on a file of several chunks with comments, bad lines, failing points and
// pass-through columns.
TEST_F(GeoxfProgram, ThreadsGiveTheOutputOfOneThread) {
  const std::string fixture = slurp(kFixture);
  std::string text;
  for (int i = 0; text.size() < 600000; ++i) {
    text += fixture;
    text += "6175804.022 3e7 far " + std::to_string(i) + "\n# block " + std::to_string(i) + "\n";
    text += "6175804.022,724351.929,cph," + std::to_string(i) + "\n";
  }
  const std::string file = dir_ + "/many";
  {
    std::ofstream f(file, std::ios::binary);
    f << text;
  }
  const Result one = run("-j 1 utm32_euref89 geo_euref89 " + file);
  EXPECT_EQ(one.status, 1);
  EXPECT_GT(std::count(one.out.begin(), one.out.end(), '\n'), 3 * 4096);
  EXPECT_NE(one.err.find("point not transformed (status -3)"), std::string::npos);
  for (const char* j : {"-j 2", "-j 3"}) {
    SCOPED_TRACE(j);
    const Result more = run(std::string(j) + " utm32_euref89 geo_euref89 " + file);
    EXPECT_EQ(more.status, one.status);
    EXPECT_TRUE(more.out == one.out);
    EXPECT_TRUE(more.err == one.err);
  }
  std::remove(file.c_str());
  const Result bad = run("-j 0 utm32_euref89 geo_euref89", "");
  EXPECT_EQ(bad.status, 2);
}

}  // namespace
