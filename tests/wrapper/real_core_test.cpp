// The wrapper over the core built here: transformations by labels and through handles against
// closed forms, round trips and the core called directly, geoid heights through the bundled
// tables against an independent value, label refusals, and several threads at once.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "geokern.h"
#include "wrapper_api.hpp"

namespace {

constexpr double kDeg = M_PI / 180;

class RealCore : public testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(GEOXF_InitLibrary(), GEOXF_OK); }
  void TearDown() override { GEOXF_TerminateLibrary(); }
};

TEST_F(RealCore, CentralMeridianOnTheEquatorInEastingFirstOrder) {
  // UTM zone 32: E 500000 m, N 0 is longitude 9 degrees, latitude 0, exactly.
  double x = 0, y = 1, z = 7;
  ASSERT_EQ(GEOXF_Transform("utm32_euref89", "geo_euref89", 500000, 0, 3, &x, &y, &z), GEOXF_OK);
  EXPECT_NEAR(x, 9 * kDeg, 1e-12);
  EXPECT_NEAR(y, 0, 1e-12);
  ASSERT_EQ(GEOXF_Transform("geo_euref89", "utm32_euref89", 9 * kDeg, 0, 0, &x, &y, &z), GEOXF_OK);
  EXPECT_NEAR(x, 500000, 1e-6);
  EXPECT_NEAR(y, 0, 1e-6);
}

TEST_F(RealCore, SameResultsAsTheCoreCalledDirectlyAndRoundTrips) {
  geo_lab utm32, utm33, geo;
  ASSERT_EQ(conv_lab("utm32_euref89", &utm32, ""), CRD_LAB);
  ASSERT_EQ(conv_lab("utm33_euref89", &utm33, ""), CRD_LAB);
  ASSERT_EQ(conv_lab("geo_euref89", &geo, ""), CRD_LAB);
  GEOXF_HANDLE h32 = GEOXF_CreateProjectionHandle("utm32_euref89");
  GEOXF_HANDLE h33 = GEOXF_CreateProjectionHandle("utm33_euref89");
  ASSERT_TRUE(h32 && h33);
  for (double e : {450000.0, 530000.0, 710000.0})
    for (double n : {6050000.0, 6300000.0}) {
      double x, y, z;
      int status = 9;
      ASSERT_EQ(GEOXF_TransformViaHandle(h32, h33, e, n, 0, &x, &y, &z, &status), GEOXF_OK);
      EXPECT_EQ(status, 0);
      double N, E, H, g;
      geoid_set none{};
      ASSERT_EQ(gd_trans(&utm32, &utm33, n, e, 0, &N, &E, &H, &g, -1, &none, "", nullptr), 0);
      EXPECT_NEAR(x, E, 1e-9);
      EXPECT_NEAR(y, N, 1e-9);
      double bx, by, bz;
      ASSERT_EQ(GEOXF_Transform("utm33_euref89", "utm32_euref89", x, y, 0, &bx, &by, &bz), GEOXF_OK);
      EXPECT_NEAR(bx, e, 0.001);
      EXPECT_NEAR(by, n, 0.001);
    }
  GEOXF_ReleaseProjectionHandle(h32);
  GEOXF_ReleaseProjectionHandle(h33);
}

TEST_F(RealCore, TextsThatAreNoLabels) {
  double x, y, z;
  const std::string long_label(5000, 'u');
  std::vector<std::string> texts = {"helloworld", "input", "in_u_#", "output", "OUTPUT",
                                    "SURVEY",     "&",     "&_",     "?",      "*",
                                    long_label};
  std::vector<GEOXF_HANDLE> handles;
  testing::internal::CaptureStdout();  // the label reader reports on standard output
  for (const std::string& t : texts) handles.push_back(GEOXF_CreateProjectionHandle(t.c_str()));
  const int r1 = GEOXF_Transform("helloworld", "geo_euref89", 1, 2, 3, &x, &y, &z);
  const int r2 = GEOXF_Transform("geo_euref89", "", 1, 2, 3, &x, &y, &z);
  testing::internal::GetCapturedStdout();
  // Operation words of the label reader are refused before they reach it with a text where it
  // wants a stream or a buffer; a very long text is no label and overruns nothing.
  for (std::size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(handles[i], nullptr) << texts[i];
  EXPECT_EQ(r1, GEOXF_BAD_LABEL);
  // The empty text is the reader's stop label (kind 63), a record the core then refuses.
  EXPECT_EQ(r2, GEOXF_TRANSFORM_FAILED);
}

TEST_F(RealCore, GeoidHeightsOnlyAfterGeoidInitialisation) {
  // Copenhagen; EGM96 geoid height 36.025012 m there (PROJ 9.1.1 on the same 15' grid, the
  // fixture tests/tables/data/egm96_points.txt).
  const double lon = 12.5683 * kDeg, lat = 55.6761 * kDeg;
  double x, y, z = 0;
  ASSERT_EQ(GEOXF_Transform("geoHeuref89_h_msl", "geoEeuref89", lon, lat, 10, &x, &y, &z), GEOXF_OK);
  EXPECT_NEAR(z, 10, 0.001) << "without geoid tables the height passes through";
  ASSERT_EQ(GEOXF_InitialiseGeoidLibrary(GEOKERN_DATA_DIR), GEOXF_OK);
  EXPECT_EQ(GEOXF_InitialiseGeoidLibrary(GEOKERN_DATA_DIR), GEOXF_GEOID_ALREADY);
  ASSERT_EQ(GEOXF_Transform("geoHeuref89_h_msl", "geoEeuref89", lon, lat, 10, &x, &y, &z), GEOXF_OK);
  EXPECT_NEAR(z, 10 + 36.025012, 0.01);
  ASSERT_EQ(GEOXF_Transform("geoEeuref89", "geoHeuref89_h_msl", lon, lat, 46.025012, &x, &y, &z), GEOXF_OK);
  EXPECT_NEAR(z, 10, 0.01);
  // EGM96 realises mean sea level, not DVR90: no DVR90 heights from it.
  EXPECT_NE(GEOXF_Transform("geoEeuref89", "geoHeuref89_h_dvr90", lon, lat, 46.0, &x, &y, &z), GEOXF_OK);
  EXPECT_NE(GEOXF_Transform("geoHeuref89_h_dvr90", "geoEeuref89", lon, lat, 10, &x, &y, &z), GEOXF_OK);
}

TEST(RealCoreGeoid, FailsBeforeTheCoreIsLoaded) {
  EXPECT_EQ(GEOXF_InitialiseGeoidLibrary(GEOKERN_DATA_DIR), GEOXF_GEOID_FAILED);
}

TEST_F(RealCore, ThreadsAtOnceGiveTheResultsOfOneThread) {
  const char* pairs[][2] = {{"utm32_euref89", "geo_euref89"},
                            {"utm32_euref89", "utm33_euref89"},
                            {"geo_euref89", "utm32_euref89"},
                            {"utm33_euref89", "utm32_euref89"}};
  constexpr int kPoints = 400;
  auto point = [](int pair, int i, double& px, double& py) {
    if (pair == 2) {
      px = (7 + 0.01 * i) * kDeg;
      py = (54 + 0.005 * i) * kDeg;
    } else {
      px = 440000 + 500.0 * i;
      py = 6040000 + 900.0 * i;
    }
  };
  // One thread: every pair in turn, by labels and through handles.
  struct Out {
    double x, y, z;
    int r;
  };
  auto run = [&](int pair, bool handles, std::vector<Out>& out) {
    GEOXF_HANDLE a = handles ? GEOXF_CreateProjectionHandle(pairs[pair][0]) : nullptr;
    GEOXF_HANDLE b = handles ? GEOXF_CreateProjectionHandle(pairs[pair][1]) : nullptr;
    out.resize(kPoints);
    for (int i = 0; i < kPoints; ++i) {
      double px, py;
      point(pair, i, px, py);
      Out& o = out[i];
      int status;
      o.r = handles ? GEOXF_TransformViaHandle(a, b, px, py, 0, &o.x, &o.y, &o.z, &status)
                    : GEOXF_Transform(pairs[pair][0], pairs[pair][1], px, py, 0, &o.x, &o.y, &o.z);
    }
    GEOXF_ReleaseProjectionHandle(a);
    GEOXF_ReleaseProjectionHandle(b);
  };
  std::vector<Out> expected[4];
  for (int p = 0; p < 4; ++p) {
    run(p, false, expected[p]);
    for (const Out& o : expected[p]) ASSERT_EQ(o.r, GEOXF_OK);
  }
  // Eight threads at once, the pairs interleaved so that the core's plan changes all the time.
  constexpr int kThreads = 8;
  std::vector<std::vector<Out>> got(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int round = 0; round < 3; ++round) run(t % 4, (t + round) % 2 == 0, got[t]);
    });
  for (auto& th : threads) th.join();
  for (int t = 0; t < kThreads; ++t)
    for (int i = 0; i < kPoints; ++i) {
      const Out& e = expected[t % 4][i];
      const Out& g = got[t][i];
      ASSERT_EQ(g.r, e.r) << t << " " << i;
      ASSERT_EQ(g.x, e.x) << t << " " << i;
      ASSERT_EQ(g.y, e.y) << t << " " << i;
      ASSERT_EQ(g.z, e.z) << t << " " << i;
    }
}

}  // namespace
