// GEOXF_TransformArrayViaHandle over the core built here (which has gd_trans_n): against a
// loop of GEOXF_TransformViaHandle for a table of label pairs (projections, datum shifts, the
// Danish local systems, heights) over points that succeed, warn and fail, across the core's
// blocks; with the horizon workaround and with geoid heights; count 0 and absent arrays.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "batch_compare.hpp"
#include "wrapper_api.hpp"

namespace {

constexpr double kDeg = M_PI / 180;
constexpr double kMetres = 5e-9;   // the core's promise for its batch entry
constexpr double kRadians = 1e-14;

bool geographic(const char* label) { return std::strncmp(label, "geo", 3) == 0; }

// 300 points (two blocks of the core) spread over and beyond the area of the labels, with a
// few that no transformation takes, one of them on each side of the blocks' border.
std::vector<BatchPoint> points_for(const char* label) {
  std::vector<BatchPoint> p;
  for (int k = 0; k < 300; ++k) {
    const double u = (k % 29) / 28.0, v = (k % 31) / 30.0;
    if (geographic(label))
      p.push_back({(2 + 18 * u) * kDeg, (50 + 12 * v) * kDeg, 40.0 * u});
    else
      p.push_back({150000 + 800000 * u, 5800000 + 800000 * v, 40.0 * v});
  }
  const BatchPoint odd_geo[] = {{0, 100 * kDeg, 0},          {9 * kDeg, -95 * kDeg, 0},
                                {400 * kDeg, 56 * kDeg, 0},  {NAN, 1, 0},
                                {179 * kDeg, 89.9 * kDeg, 0}};
  const BatchPoint odd_grid[] = {
      {-3e7, 6e6, 0}, {5e5, 1e9, 0}, {5e5, -2e7, 0}, {NAN, 6e6, 0}, {300000, 5500000, 0}};
  const int at[] = {3, 100, 255, 256, 299};
  for (int i = 0; i < 5; ++i)
    p[at[i]] = geographic(label) ? odd_geo[i] : odd_grid[i];
  return p;
}

struct Pair {
  const char* in;
  const char* out;
};
// The last pair's plan has no step at all (only the height kind changes): its points beyond a
// pole are refused by the driver's own range check alone.
const Pair kPairs[] = {
    {"utm32_euref89", "geo_euref89"},   {"geo_euref89", "utm32_euref89"},
    {"utm32_euref89", "utm33_euref89"}, {"utm32_ed50", "utm32_euref89"},
    {"geo_ed50", "utm32_euref89"},      {"utm32_euref89", "crt_euref89"},
    {"utm32_wgs84", "s34j"},            {"s34j", "utm32_wgs84"},
    {"s34s", "s45b"},                   {"DK_utm32Heuref89_h_dvr90", "geoEeuref89"},
    {"geoHeuref89_h_msl", "geoEeuref89"},
};

class RealArray : public testing::Test {
 protected:
  WrapperApi w = linked_wrapper();
  void SetUp() override { ASSERT_EQ(w.init(), GEOXF_OK); }
  void TearDown() override { w.terminate(); }

  // Every pair of the table: array against loop. Counts of the loop's codes per kind.
  void compare_pairs(const std::string& what, int& ok, int& failed) {
    for (const Pair& pair : kPairs) compare(what, pair, ok, failed);
  }
  void compare(const std::string& what, const Pair& pair, int& ok, int& failed) {
    {
      GEOXF_HANDLE in = w.create(pair.in);
      GEOXF_HANDLE out = w.create(pair.out);
      ASSERT_TRUE(in && out) << pair.in << " " << pair.out;
      const std::vector<BatchPoint> p = points_for(pair.in);
      testing::internal::CaptureStdout();  // the core may report a refused point
      const BatchRun want = loop_of_one(w, in, out, p);
      const BatchRun got = array_call(w, in, out, p);
      testing::internal::GetCapturedStdout();
      expect_same(got, want, geographic(pair.out) ? kRadians : kMetres,
                  what + " " + pair.in + " -> " + pair.out);
      for (int r : want.result) {
        ok += r == GEOXF_OK;
        failed += r == GEOXF_TRANSFORM_FAILED;
      }
      w.release(in);
      w.release(out);
    }
  }
};

TEST_F(RealArray, SameAsOnePointLoopForATableOfPairs) {
  int ok = 0, failed = 0;
  compare_pairs("plain", ok, failed);
  EXPECT_GT(ok, 1000);
  EXPECT_GT(failed, 20) << "the table holds failing points";
}

TEST_F(RealArray, LatitudesBeyondAPoleOnAPlanThatOnlyChangesTheHeightKind) {
  int ok = 0, failed = 0;
  compare("plain", {"geoHeuref89_h_msl", "geoEeuref89"}, ok, failed);
  EXPECT_GE(failed, 2);
}

TEST_F(RealArray, SameAsOnePointLoopWithTheHorizonWorkaround) {
  w.horizon(1);
  int ok = 0, failed = 0;
  compare_pairs("horizon", ok, failed);
  EXPECT_GT(ok, 1000);
}

TEST_F(RealArray, SameAsOnePointLoopWithGeoidHeights) {
  ASSERT_EQ(w.geoid(GEOKERN_DATA_DIR), GEOXF_OK);
  int ok = 0, failed = 0;
  compare_pairs("geoid", ok, failed);
  EXPECT_GT(ok, 1000);
}

TEST_F(RealArray, CountZeroAndAbsentArrays) {
  GEOXF_HANDLE in = w.create("utm32_euref89");
  GEOXF_HANDLE out = w.create("geo_euref89");
  double x[2] = {500000, -3e7}, y[2] = {0, 6e6}, xo[2] = {1, 1}, yo[2] = {2, 2};
  int st[2] = {3, 3}, r[2] = {4, 4};
  EXPECT_EQ(w.via_n(in, out, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                    nullptr),
            GEOXF_OK);
  EXPECT_EQ(w.via_n(in, out, 0, x, y, nullptr, xo, yo, nullptr, st, r), GEOXF_OK);
  EXPECT_EQ(w.via_n(in, out, 2, x, nullptr, nullptr, xo, yo, nullptr, st, r), GEOXF_BAD_ARGUMENT);
  EXPECT_EQ(w.via_n(in, out, -5, x, y, nullptr, xo, yo, nullptr, st, r), GEOXF_BAD_ARGUMENT);
  for (int k = 0; k < 2; ++k) {
    EXPECT_EQ(xo[k], 1);
    EXPECT_EQ(yo[k], 2);
    EXPECT_EQ(st[k], 3);
    EXPECT_EQ(r[k], 4);
  }
  // Only the codes; (500000, 0) in UTM 32 is longitude 9 degrees on the equator, exactly.
  testing::internal::CaptureStdout();
  const int worst = w.via_n(in, out, 2, x, y, nullptr, nullptr, nullptr, nullptr, st, r);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(r[0], GEOXF_OK);
  EXPECT_EQ(st[0], 0);
  EXPECT_EQ(worst, r[1]);
  EXPECT_EQ(w.via_n(in, out, 1, x, y, nullptr, xo, yo, nullptr, nullptr, nullptr), GEOXF_OK);
  EXPECT_NEAR(xo[0], 9 * kDeg, 1e-14);
  EXPECT_NEAR(yo[0], 0, 1e-14);
  w.release(in);
  w.release(out);
}

TEST(RealArrayUnloaded, EveryPointIsAFaultBeforeTheCoreIsLoaded) {
  double x[2] = {1, 2}, y[2] = {3, 4}, xo[2] = {5, 5};
  int st[2] = {6, 6}, r[2] = {7, 7};
  int fake_record = 0;  // never read: without a core there is nothing to call
  EXPECT_EQ(GEOXF_TransformArrayViaHandle(&fake_record, &fake_record, 2, x, y, nullptr, xo,
                                          nullptr, nullptr, st, r),
            GEOXF_CORE_FAULT);
  for (int k = 0; k < 2; ++k) {
    EXPECT_EQ(r[k], GEOXF_CORE_FAULT);
    EXPECT_EQ(st[k], 6);
    EXPECT_EQ(xo[k], 5);
  }
}

}  // namespace
