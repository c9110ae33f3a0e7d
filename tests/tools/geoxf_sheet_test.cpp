// geoxf -M (the map sheet of each point) and geoxf on the Greenland labels: refused naming the
// correction table when it is missing, transforming with a test table of its layout.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "driver/gd_fixture.hpp"
#include "geokern.h"
#include "tables/table_fixture.hpp"

namespace {

constexpr double kDeg = std::numbers::pi / 180.0;

std::string geoxf_path() {
  char self[PATH_MAX] = "";
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  std::string dir = n > 0 ? std::string(self, static_cast<std::size_t>(n)) : std::string();
  return dir.substr(0, dir.rfind('/')) + "/geoxf";
}

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> v;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) v.push_back(l);
  return v;
}

struct Result {
  int status = -1;
  std::string out, err;
};

class GeoxfRun : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/geoxf_sheet_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    ASSERT_EQ(access(geoxf_path().c_str(), X_OK), 0) << "build the geoxf program first";
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // geoxf with args (trusted test texts) on the standard input text, in the table directory
  // tabdir.
  Result run(const std::string& args, const std::string& input,
             const std::string& tabdir = GEOKERN_DATA_DIR "/") {
    std::ofstream(dir_ + "/in", std::ios::binary) << input;
    const std::string cmd = "cd " + dir_ + " && GEOKERN_TABDIR=" + tabdir + " " + geoxf_path() +
                            " " + args + " <in >out 2>err";
    Result r;
    const int st = std::system(cmd.c_str());
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    r.out = slurp(dir_ + "/out");
    r.err = slurp(dir_ + "/err");
    return r;
  }
  std::string dir_;
};

// The 1:25000 sheet of column c, row r of the main grid (number base 1010) or the eastern grid
// (1710): code and name as geoxf prints them, joined by the line's separator sep.
std::string sheet(int c, int r, int base, const std::string& sep) {
  static const char* kQuadrant[] = {"", "I", "II", "III", "IV"};
  static const char* kSub[] = {"", "N\xD8", "S\xD8", "SV", "NV"};
  const int m = 100 * (c / 4) + r / 4 + base;
  const bool east = c % 4 >= 2, north = r % 4 >= 2;
  const int q = north ? (east ? 1 : 4) : (east ? 2 : 3);
  const int s = r % 2 == 1 ? (c % 2 == 1 ? 1 : 4) : (c % 2 == 1 ? 2 : 3);
  return std::to_string(m * 100 + 10 * q + s) + sep + std::to_string(m) + " " + kQuadrant[q] +
         " " + kSub[s];
}

TEST_F(GeoxfRun, MapSheets) {
  // Sheet centres of the main grid (in gs) and of the eastern grid (utm33_ed50) in utm32_ed50.
  const geo_lab u32 = gk::test::label("utm32_ed50"), gs = gk::test::label("gs"),
                u33 = gk::test::label("utm33_ed50");
  geoid_set set{};
  std::string input = "# sheets\n";
  std::vector<std::string> want = {"# sheets"};
  const struct {
    const geo_lab* sys;
    int c, r;
  } centres[] = {{&gs, 20, 12}, {&gs, 14, 9}, {&gs, 8, 33}, {&u33, 4, 11}, {&u33, 5, 12}};
  for (const auto& k : centres) {
    const bool main = k.sys == &gs;
    const double n = main ? -90391.0144 + (k.r + 0.5) * 11298 : 5996400 + (k.r + 0.5) * 11300;
    const double e = main ? 197730.34386 - (k.c + 0.5) * 14123 : 424400 + (k.c + 0.5) * 14150;
    const auto p = gk::test::run(*k.sys, u32, n, e, 0.0, set, -1);
    ASSERT_EQ(p.st, 0);
    char line[128];
    std::snprintf(line, sizeof line, "%.3f,%.3f,point", p.n, p.e);
    input += std::string(line) + "\n";
    want.push_back(std::string(line) + "," + sheet(k.c, k.r, main ? 1010 : 1710, ","));
  }
  input += "6200000 300000\n5700000 100000\n6200000 east\n";
  want.push_back("6200000 300000 1 west");
  want.push_back("5700000 100000 -2 outside");
  want.push_back("6200000 east * *");
  const Result r = run("-M utm32_ed50", input);
  EXPECT_EQ(r.status, 1) << r.err;  // the bad line
  EXPECT_EQ(lines(r.out), want);
  EXPECT_NE(r.err.find("<stdin>:9: expected two coordinates"), std::string::npos) << r.err;
}

TEST_F(GeoxfRun, MapSheetOfGeographicPoints) {
  // A point of another system is carried to utm32_ed50 first; hemisphere letters are read.
  const Result a = run("-M geo_euref89", "55.6761 12.5683 cph\n55.6761N 12.5683E\n");
  ASSERT_EQ(a.status, 0) << a.err;
  const auto out = lines(a.out);
  ASSERT_EQ(out.size(), 2u);
  const std::string tail = out[0].substr(std::string("55.6761 12.5683 cph ").size());
  EXPECT_EQ(out[1], "55.6761N 12.5683E " + tail);
  // The same sheet as u32_to_map of the point made here.
  const geo_lab geo = gk::test::label("geo_euref89"), u32 = gk::test::label("utm32_ed50");
  geoid_set set{};
  const auto p = gk::test::run(geo, u32, 55.6761 * kDeg, 12.5683 * kDeg, 0.0, set, -1);
  char name[16];
  const int code = u32_to_map(p.n, p.e, name);
  EXPECT_EQ(tail, std::to_string(code) + " " + name);
  EXPECT_EQ(run("-M nolabel", "").status, 2);
}

TEST_F(GeoxfRun, GreenlandWithoutTheTable) {
  for (const char* args : {"geo_nad83g geo_gr96", "-I geo_nad83g geo_gr96", "utm22_gr96 utm22_nad83g",
                           "gk8w geo_nad83g"}) {
    const Result r = run(args, "61.25 -49.5\n");
    EXPECT_EQ(r.status, 2) << args;
    EXPECT_EQ(r.out, "") << args;
    EXPECT_NE(r.err.find("\"nadggr96.06\""), std::string::npos) << args << ": " << r.err;
  }
  // Pairs without nad83g need no table.
  const Result ok = run("gk8w utm22_gr96", "20000 30000\n");
  EXPECT_EQ(ok.status, 0) << ok.err;
}

TEST_F(GeoxfRun, GreenlandWithATable) {
  // A table directory with the definitions and a correction table of the layout: constant
  // corrections, so the expected point is plain.
  namespace fs = std::filesystem;
  const std::string tab = dir_ + "/tab";
  fs::create_directory(tab);
  for (const char* f : {"def_grs.txt", "def_dtm.txt"}) fs::copy_file(fs::path(GEOKERN_DATA_DIR) / f, tab + "/" + f);
  std::ofstream(tab + "/manager.tab")
      << "#geoid  manager  777\nREC_TABLE\nstop\n#t3dtab  manager  770\nREC_TABLE\n"
         "nadggr96.06  1  0  4  4  geo_nad83g  \"test\"\nstop\n";
  const auto text = [](double v) {
    return gk::test::table_text("nadggr96.06", 59, 66, -56, -40, 1, 2, "geo_nad83g",
                                [v](double, double) { return v; });
  };
  std::ofstream(tab + "/nadggr96.06Ex") << text(-20.0);
  std::ofstream(tab + "/nadggr96.06Hx") << text(0.5);
  std::ofstream(tab + "/in.txt") << text(12.5);
  const fs::path cwd = fs::current_path();
  fs::current_path(tab);
  FILE* in = std::fopen("in.txt", "r");
  FILE* trace = std::fopen("trace.txt", "w");
  char report[GK_STATUS_LNG] = "";
  const int made = tab_adm_f("nadggr96.06", 'b', 0, 1, (tab + "/").c_str(), in, trace, report);
  std::fclose(in);
  std::fclose(trace);
  fs::current_path(cwd);
  ASSERT_EQ(made, 0) << report;
  const Result r = run("-p 6 geoEnad83g geoEgr96", "61.25 -49.5 100\n", tab + "/");
  ASSERT_EQ(r.status, 0) << r.err;
  double b = 0, l = 0, h = 0;
  ASSERT_EQ(std::sscanf(r.out.c_str(), "%lf %lf %lf", &b, &l, &h), 3) << r.out;
  EXPECT_NEAR(b, 61.25 + 12.5e-7 / kDeg, 1e-10);
  EXPECT_NEAR(l, -49.5 - 20e-7 / kDeg, 1e-10);
  EXPECT_NEAR(h, 100.5, 1e-6);
}

}  // namespace
