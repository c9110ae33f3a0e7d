// geoxf with epochs: the epoch texts, and the program end to end between ITRF-family labels
// against values of PROJ's cct (tests/itrf/data) and the rotation of a plate model.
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

#include "../../tools/geoxf_itrf.hpp"
#include "geokern.h"

namespace {

double days_of(double yyyymmdd) {
  double days = 0.0, frac = 0.0;
  cwtJD(yyyymmdd * 1e4, &days, &frac, 0, 0);
  return days;
}

TEST(GeoxfEpoch, DecimalYearsAndDates) {
  struct Case {
    const char* text;
    double days;
  } cases[] = {{"2015.0", days_of(20150101)},
               {"2015", days_of(20150101)},
               {"2020.5", days_of(20200702)},  // 2020 has 366 days: half of them is 183
               {"1989.0", days_of(19890101)},
               {"20200101", days_of(20200101)},
               {"19960814", days_of(19960814)}};
  for (const auto& c : cases) {
    double days = 0, packed = 0;
    ASSERT_TRUE(gk::geoxf::itrf::parse_epoch(c.text, &days, &packed)) << c.text;
    EXPECT_NEAR(days, c.days, 1e-9) << c.text;
  }
  for (const char* bad : {"", "abc", "2020-01-01", "1700.5", "2101.0", "20201301", "2020.5x", "nan", "1e400"}) {
    double days = 0, packed = 0;
    EXPECT_FALSE(gk::geoxf::itrf::parse_epoch(bad, &days, &packed)) << bad;
  }
}

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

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

class GeoxfItrf : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/geoxf_itrf_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    ASSERT_EQ(access(geoxf_path().c_str(), X_OK), 0) << "build the geoxf program first";
  }
  void TearDown() override {
    for (const char* f : {"/out", "/err", "/in"}) std::remove((dir_ + f).c_str());
    rmdir(dir_.c_str());
  }
  Result run(const std::string& args, const std::string& input) {
    std::ofstream(dir_ + "/in", std::ios::binary) << input;
    const std::string cmd = "cd " + dir_ + " && GEOKERN_TABDIR=" GEOKERN_DATA_DIR "/ " + geoxf_path() + " " + args +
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

// ITRF2014 to ETRS89 (ETRF2000) at 2015.0: cct's values (tests/itrf/data/cct_itrf_etrf2000.txt).
TEST_F(GeoxfItrf, ItrfToEtrf2000) {
  const Result r = run("-t 2015.0 crt_itrf14 EU_crt_etrf89", "3513638.0 778956.0 5248216.0 station\n");
  ASSERT_EQ(r.status, 0) << r.err;
  std::istringstream s(r.out);
  double x, y, z;
  std::string name;
  ASSERT_TRUE(s >> x >> y >> z >> name) << r.out;
  EXPECT_NEAR(x, 3513638.46650, 2e-4);
  EXPECT_NEAR(y, 778955.65042, 2e-4);
  EXPECT_NEAR(z, 5248215.72135, 2e-4);
  EXPECT_EQ(name, "station");
  // The same with the epoch in the label, and with -I.
  const Result l = run("\"crt_itrf14 20150101\" EU_crt_etrf89", "3513638.0 778956.0 5248216.0\n");
  EXPECT_EQ(l.out, r.out.substr(0, r.out.find(" station")) + "\n") << l.err;
  const Result back = run("-I -t 2015.0 crt_itrf14 EU_crt_etrf89", "3513638.46650 778955.65042 5248215.72135\n");
  std::istringstream b(back.out);
  ASSERT_TRUE(b >> x >> y >> z) << back.err;
  EXPECT_NEAR(x, 3513638.0, 2e-4);
  EXPECT_NEAR(z, 5248216.0, 2e-4);
}

// Ten years of ITRF2014-PMM Eurasia at Copenhagen, in degrees.
TEST_F(GeoxfItrf, PlateMotionBetweenEpochs) {
  const Result r = run("-p 5 -t 2010.0 -T 2020.0 -m nnr_itrf14 geoEitrf14 geoEitrf14", "55.7 12.6 0\n");
  ASSERT_EQ(r.status, 0) << r.err;
  std::istringstream s(r.out);
  double b, l, h;
  ASSERT_TRUE(s >> b >> l >> h) << r.out;
  // v = w x X with w = (-0.085, -0.531, 0.770) mas/yr, in north and east: about 15 and 18 mm/yr.
  const double kMas = M_PI / 180.0 / 3.6e6, a = 6378137.0;
  const double B = 55.7 * M_PI / 180, L = 12.6 * M_PI / 180;
  const double w[3] = {-0.085 * kMas, -0.531 * kMas, 0.770 * kMas};
  // On a sphere of radius a: X, v = w x X, and its north and east parts.
  const double X[3] = {a * std::cos(B) * std::cos(L), a * std::cos(B) * std::sin(L), a * std::sin(B)};
  const double v[3] = {w[1] * X[2] - w[2] * X[1], w[2] * X[0] - w[0] * X[2], w[0] * X[1] - w[1] * X[0]};
  const double vn = -std::sin(B) * std::cos(L) * v[0] - std::sin(B) * std::sin(L) * v[1] + std::cos(B) * v[2];
  const double ve = -std::sin(L) * v[0] + std::cos(L) * v[1];
  const double years = (days_of(20200101) - days_of(20100101)) / 365.25;
  // Sphere against ellipsoid: the metres per degree differ by some 0.5 %, 1 mm of the motion.
  EXPECT_NEAR((b - 55.7) * M_PI / 180 * a, vn * years, 2e-3);
  EXPECT_NEAR((l - 12.6) * M_PI / 180 * a * std::cos(B), ve * years, 2e-3);
  EXPECT_NEAR(h, 0.0, 1e-3);
}

// Refusals: a label without ellipsoidal heights, a bad epoch, no epoch at all, a point on a
// plate without velocity.
TEST_F(GeoxfItrf, Refusals) {
  Result r = run("-t 2020.0 geo_itrf14 geoEitrf08", "55 12\n");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("ellipsoidal heights"), std::string::npos) << r.err;
  r = run("-t 2020-01-01 crt_itrf14 crt_itrf08", "1 2 3\n");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("epoch \"2020-01-01\""), std::string::npos) << r.err;
  r = run("-m std crt_itrf14 crt_itrf08", "1 2 3\n");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("input epoch is needed"), std::string::npos) << r.err;
  r = run("-t 2010 -T 2020 -m std geoEitrf20 geoEitrf20", "39.93 32.86 0 Ankara\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "* * * Ankara\n");
  EXPECT_NE(r.err.find("status -90000"), std::string::npos) << r.err;
}

}  // namespace
