// geoxf --mgrs end to end: references to UTM coordinates and back, in the label's order and
// zone, with passed-through columns, refused lines and options. Reference values: the zone 32
// case of the layout and GeoConvert's cells (tests/translators/data/mgrs_geoconvert.txt).
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "geokern.h"

namespace {

std::string slurp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// The built program lies beside this test program.
std::string geoxf_path() {
  char self[PATH_MAX] = "";
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  std::string dir = n > 0 ? std::string(self, static_cast<std::size_t>(n)) : std::string();
  return dir.substr(0, dir.rfind('/')) + "/geoxf";
}

struct Result {
  int status = -1;
  std::string out, err;
};

class GeoxfMgrs : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/geoxf_mgrs_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    ASSERT_EQ(access(geoxf_path().c_str(), X_OK), 0) << "build the geoxf program first";
    settabdir(GEOKERN_DATA_DIR "/");
  }
  void TearDown() override {
    for (const char* f : {"/out", "/err", "/in"}) std::remove((dir_ + f).c_str());
    rmdir(dir_.c_str());
  }

  // Runs geoxf --mgrs with args (trusted test texts) and the standard input text.
  Result run(const std::string& args, const std::string& input = "") {
    {
      std::ofstream in(dir_ + "/in", std::ios::binary);
      in << input;
    }
    const std::string cmd = "GEOKERN_TABDIR=" GEOKERN_DATA_DIR "/ " + geoxf_path() + " --mgrs " +
                            args + " <" + dir_ + "/in >" + dir_ + "/out 2>" + dir_ + "/err";
    Result r;
    const int st = std::system(cmd.c_str());
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    r.out = slurp(dir_ + "/out");
    r.err = slurp(dir_ + "/err");
    return r;
  }

  std::string dir_;
};

TEST_F(GeoxfMgrs, BothWaysWithPassedColumns) {
  const Result r = run("utm32_euref89",
                       "# references and points\n"
                       "32UNG0000070000 cph\n"
                       "6170000 500000 cph\n"
                       "\n"
                       "32ung07,x\n"
                       "6170000.4,500000.6,rounded\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "# references and points\n"
            "6170000.0000 500000.0000 cph\n"
            "32UNG0000070000 cph\n"
            "\n"
            "6170000.0000 500000.0000,x\n"
            "32UNG0000170000,rounded\n");
  EXPECT_EQ(r.err, "");

  // To 1 km: 724351.929 rounds to 724 km in column Q, 6175804.022 to 6176 km.
  const Result two = run("-n 2 -p 1 utm32_euref89", "6175804.022 664351.929\n32UQG2476\n");
  EXPECT_EQ(two.status, 0) << two.err;
  EXPECT_EQ(two.out, "32UPG6476\n6176000.0 724000.0\n");
  // Copenhagen lies 3.6 degrees east of zone 32's meridian: its reference is of zone 33
  // (GeoConvert: 33n 347090.9383 6172711.7862).
  const Result cph = run("-n 2 utm32_euref89", "6175804.022 724351.929\n");
  EXPECT_EQ(cph.out, "33UUB4773\n");
}

TEST_F(GeoxfMgrs, EastingFirstLabelsAndOtherZones) {
  const Result r = run("utmi32_wgs84", "500000 6170000\n32UNG0000070000\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "32UNG0000070000\n500000.0000 6170000.0000\n");

  // A reference of zone 33 comes out in the coordinates of the zone 32 label: the cell corner
  // that GeoConvert gives (55N 13E, rounded to 1 m), projected in zone 32.
  geo_lab lab;
  ASSERT_EQ(conv_lab("utm32_wgs84", &lab, ""), CRD_LAB);
  const double deg = std::numbers::pi / 180.0;
  double n = 0, e = 0;
  ASSERT_EQ(ptg(&lab, -1, 55.000002685139 * deg, 13.000002858735 * deg, &n, &e, "", nullptr), 0);
  const Result z = run("utm32_wgs84", "33UUA7207296621\n");
  EXPECT_EQ(z.status, 0) << z.err;
  double got_n = 0, got_e = 0;
  ASSERT_EQ(std::sscanf(z.out.c_str(), "%lf %lf", &got_n, &got_e), 2) << z.out;
  EXPECT_NEAR(got_n, n, 0.002);
  EXPECT_NEAR(got_e, e, 0.002);
  // and the point itself gives the reference of its own zone
  char line[64];
  std::snprintf(line, sizeof line, "%.4f %.4f\n", n, e);
  EXPECT_EQ(run("utm32_wgs84", line).out, "33UUA7207296621\n");
}

TEST_F(GeoxfMgrs, RefusedLinesGoOnWithTheRun) {
  const Result r = run("utm32_euref89",
                       "32UIG0000070000 a\n"
                       "32UNG00000700000 b\n"
                       "abc def\n"
                       "9900000 500000 c\n"
                       "6170000\n"
                       "32UNG0000070000 d\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out,
            "* * a\n"
            "* * b\n"
            "* abc def\n"
            "* 9900000 500000 c\n"
            "* 6170000\n"
            "6170000.0000 500000.0000 d\n");
  EXPECT_NE(r.err.find("<stdin>:1: \"32UIG0000070000\": *** utmtmgr: INKONSISTENT MGR-KODE"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("<stdin>:2: reference longer than 15 characters"), std::string::npos);
  EXPECT_NE(r.err.find("<stdin>:3: coordinate 1 \"abc\" is not a number"), std::string::npos);
  EXPECT_NE(r.err.find("<stdin>:4: *** utmtmgr: point outside the MGRS latitudes"), std::string::npos);
  EXPECT_NE(r.err.find("<stdin>:5: neither a reference nor two coordinates"), std::string::npos);
}

TEST_F(GeoxfMgrs, LabelsAndOptions) {
  EXPECT_EQ(run("").status, 2);
  EXPECT_EQ(run("geo_wgs84").status, 2);
  EXPECT_NE(run("geo_wgs84").err.find("not a UTM label"), std::string::npos);
  EXPECT_EQ(run("nolabel_xyz").status, 2);
  EXPECT_EQ(run("output").status, 2);
  EXPECT_EQ(run("-n 6 utm32_wgs84").status, 2);
  EXPECT_EQ(run("-n 0 utm32_wgs84").status, 2);
  EXPECT_EQ(run("-p x utm32_wgs84").status, 2);
  EXPECT_EQ(run("-q utm32_wgs84").status, 2);
  EXPECT_EQ(run("utm32_wgs84 /nonexistent/file").status, 1);
  const Result h = run("-h");
  EXPECT_EQ(h.status, 0);
  EXPECT_NE(h.out.find("round"), std::string::npos);
  EXPECT_NE(h.out.find("truncate"), std::string::npos);
}

}  // namespace
