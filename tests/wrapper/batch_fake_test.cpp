// GEOXF_TransformArrayViaHandle over the stand-in core (fake_world.hpp), once with its batch
// entry gd_trans_n (fakebatch/) and once without it (fake/: the wrapper still loads and goes
// point by point): against a loop of GEOXF_TransformViaHandle for warnings, failures, faults
// of the whole call and of single points inside a block, the horizon workaround and geoid
// handling; the arguments that are refused; which entry of the core did the work.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "batch_compare.hpp"
#include "fake_world.hpp"
#include "wrapper_api.hpp"

namespace {

class FakeArray : public testing::TestWithParam<const char*> {
 protected:
  WrapperApi w{};
  void* core = nullptr;
  PromptLog log;

  bool batch_core() const { return std::string(GetParam()) == "fakebatch"; }
  std::string core_path() const {
    return std::string(GEOXF_TEST_FIXTURES) + "/" + GetParam() + "/libGeoKern.so";
  }
  template <class T>
  T& var(const char* name) const {
    void* address = dlsym(core, name);
    EXPECT_NE(address, nullptr) << name;
    static T none{};
    return address != nullptr ? *static_cast<T*>(address) : none;
  }

  void SetUp() override {
    w = fixture_wrapper(GetParam());
    ASSERT_NE(w.via_n, nullptr);
    log.answer = GEOXF_ANSWER_OK;  // the stand-in has its own size
    w.prompts(PromptLog::handle, &log);
    ASSERT_EQ(w.init(), GEOXF_OK) << "a core without gd_trans_n loads as well";
    core = dlopen(core_path().c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(core, nullptr) << "the fake core is not the one loaded";
    ASSERT_EQ(dlsym(core, "gd_trans_n") != nullptr, batch_core());
  }
  void TearDown() override {
    if (core != nullptr) dlclose(core);
    w.terminate();
    w.prompts(nullptr, nullptr);
    EXPECT_FALSE(is_loaded(core_path()));
  }

  // Every pair of a table of labels over a table of points: array against loop.
  void compare_all(const std::string& what) {
    const char* labels[] = {"utm32_wgs84", "utm32_other", "s34j", "S45B", "fault"};
    std::vector<GEOXF_HANDLE> h;
    for (const char* l : labels) {
      h.push_back(w.create(l));
      ASSERT_NE(h.back(), nullptr) << l;
    }
    h.push_back(nullptr);  // no handle: every point is a fault, as one by one
    // 600 points (three blocks of the core): inside, beyond the horizon, and two that fault
    // by themselves, one in the first block and one in the second.
    std::vector<BatchPoint> points;
    for (int k = 0; k < 600; ++k) {
      const double n = k % 5 == 0 ? 6600000 + 100.0 * k : 6000000 + 700.0 * k;
      points.push_back({400000 + 300.0 * k, n, 0.5 * k});
    }
    points[7].y = fake_world::kFaultN;
    points[300].y = fake_world::kFaultN;
    int faults = 0, failures = 0;
    for (std::size_t i = 0; i < h.size(); ++i)
      for (std::size_t o = 0; o < h.size(); ++o) {
        const BatchRun want = loop_of_one(w, h[i], h[o], points);
        const BatchRun got = array_call(w, h[i], h[o], points);
        expect_same(got, want, 0, what + " pair " + std::to_string(i) + " " + std::to_string(o));
        for (int r : want.result) {
          faults += r == GEOXF_CORE_FAULT;
          failures += r == GEOXF_TRANSFORM_FAILED;
        }
      }
    EXPECT_GT(faults, 0) << "the table holds faulting points";
    for (GEOXF_HANDLE x : h) w.release(x);
    if (failures == 0) ADD_FAILURE() << what << ": the table holds no failing point";
  }
};

TEST_P(FakeArray, SameAsOnePointLoopForEveryPairAndPoint) {
  compare_all("plain");
}

TEST_P(FakeArray, SameAsOnePointLoopWithTheHorizonWorkaround) {
  w.horizon(1);
  compare_all("horizon");
}

TEST_P(FakeArray, SameAsOnePointLoopWithGeoidHeights) {
  ASSERT_EQ(w.geoid("/tmp/geoids"), GEOXF_OK);
  compare_all("geoid");
  EXPECT_EQ(var<int>("fake_last_req_gh"), 0);
}

TEST_P(FakeArray, TheBatchEntryDoesTheWorkWhenTheCoreHasIt) {
  GEOXF_HANDLE utm = w.create("utm32_wgs84");
  GEOXF_HANDLE other = w.create("utm32_other");
  constexpr int kCount = 600;
  std::vector<double> x(kCount), y(kCount), xo(kCount), yo(kCount), zo(kCount);
  std::vector<int> st(kCount, 9), r(kCount, 9);
  for (int k = 0; k < kCount; ++k) {
    x[k] = 300000 + 10.0 * k;
    y[k] = 6000000 + 20.0 * k;
  }
  const int one_calls = var<int>("fake_gd_trans_calls");
  ASSERT_EQ(w.via_n(utm, other, kCount, x.data(), y.data(), nullptr, xo.data(), yo.data(),
                    zo.data(), st.data(), r.data()),
            GEOXF_OK);
  for (int k = 0; k < kCount; ++k) {
    ASSERT_EQ(r[k], GEOXF_OK) << k;
    ASSERT_EQ(st[k], 0) << k;
    ASSERT_EQ(xo[k], x[k] + fake_world::kOtherShiftE) << k;
    ASSERT_EQ(yo[k], y[k] + fake_world::kOtherShiftN) << k;
    ASSERT_EQ(zo[k], 0) << k << ": no heights are heights 0";
  }
  if (batch_core()) {
    EXPECT_EQ(var<long>("fake_gd_trans_n_points"), kCount);
    EXPECT_EQ(var<int>("fake_gd_trans_n_calls"), 3) << "blocks of 256";
    EXPECT_EQ(var<int>("fake_gd_trans_calls"), one_calls);
  } else {
    EXPECT_EQ(var<int>("fake_gd_trans_calls"), one_calls + kCount);
  }
  // A fault inside a block: that block is done again point by point, the others are not.
  y[300] = fake_world::kFaultN;
  const int before = var<int>("fake_gd_trans_calls");
  EXPECT_EQ(w.via_n(utm, other, kCount, x.data(), y.data(), nullptr, xo.data(), yo.data(),
                    zo.data(), st.data(), r.data()),
            GEOXF_CORE_FAULT);
  EXPECT_EQ(r[300], GEOXF_CORE_FAULT);
  EXPECT_EQ(r[299], GEOXF_OK);
  EXPECT_EQ(r[301], GEOXF_OK);
  EXPECT_EQ(var<int>("fake_gd_trans_calls") - before, batch_core() ? 256 : kCount);
  // The wrapper and its lock still work afterwards.
  double px = 0, py = 0, pz = 0;
  int status = 5;
  EXPECT_EQ(w.via(utm, other, 1, 2, 3, &px, &py, &pz, &status), GEOXF_OK);
  EXPECT_EQ(px, 1 + fake_world::kOtherShiftE);
  w.release(utm);
  w.release(other);
}

TEST_P(FakeArray, CountZeroNullArraysAndRefusedArguments) {
  GEOXF_HANDLE utm = w.create("utm32_wgs84");
  GEOXF_HANDLE s34j = w.create("s34j");
  const int calls = var<int>("fake_gd_trans_calls");
  double x[3] = {500000, 510000, 520000}, y[3] = {6100000, 6600000, 6200000}, z[3] = {1, 2, 3};
  double xo[3] = {7, 7, 7}, yo[3] = {8, 8, 8}, zo[3] = {9, 9, 9};
  int st[3] = {5, 5, 5}, r[3] = {6, 6, 6};
  const auto untouched = [&](const char* what) {
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(xo[k], 7) << what;
      EXPECT_EQ(yo[k], 8) << what;
      EXPECT_EQ(zo[k], 9) << what;
      EXPECT_EQ(st[k], 5) << what;
      EXPECT_EQ(r[k], 6) << what;
    }
  };
  EXPECT_EQ(w.via_n(utm, s34j, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                    nullptr),
            GEOXF_OK);
  EXPECT_EQ(w.via_n(nullptr, nullptr, 0, x, y, z, xo, yo, zo, st, r), GEOXF_OK);
  EXPECT_EQ(w.via_n(utm, s34j, 0, x, y, z, xo, yo, zo, st, r), GEOXF_OK);
  untouched("count 0");
  EXPECT_EQ(w.via_n(utm, s34j, -1, x, y, z, xo, yo, zo, st, r), GEOXF_BAD_ARGUMENT);
  untouched("count -1");
  EXPECT_EQ(w.via_n(utm, s34j, 3, nullptr, y, z, xo, yo, zo, st, r), GEOXF_BAD_ARGUMENT);
  untouched("no x");
  EXPECT_EQ(w.via_n(utm, s34j, 3, x, nullptr, z, xo, yo, zo, st, r), GEOXF_BAD_ARGUMENT);
  untouched("no y");
  EXPECT_EQ(var<int>("fake_gd_trans_calls"), calls);
  if (batch_core()) {
    EXPECT_EQ(var<int>("fake_gd_trans_n_calls"), 0);
  }

  // Outputs may be left out; the return is still the largest code (point 1 is beyond the
  // horizon of s34j: -3).
  EXPECT_EQ(w.via_n(utm, s34j, 3, x, y, z, nullptr, nullptr, nullptr, nullptr, nullptr),
            GEOXF_TRANSFORM_FAILED);
  EXPECT_EQ(w.via_n(utm, s34j, 3, x, y, z, nullptr, nullptr, nullptr, st, r),
            GEOXF_TRANSFORM_FAILED);
  EXPECT_EQ(r[0], GEOXF_OK);
  EXPECT_EQ(r[1], GEOXF_TRANSFORM_FAILED);
  EXPECT_EQ(st[1], -3);
  EXPECT_EQ(r[2], GEOXF_OK);

  // In place, and without heights: the same as one point at a time with z 0.
  std::vector<BatchPoint> p;
  for (int k = 0; k < 3; ++k) p.push_back({x[k], y[k], 0});
  const BatchRun want = loop_of_one(w, utm, s34j, p);
  BatchRun got(3);
  got.x.assign(x, x + 3);
  got.y.assign(y, y + 3);
  got.z = {0, 0, 0};
  // What the core leaves unwritten at a failing point is the input, as in the loop's outputs
  // started from the same values.
  BatchRun want_in_place(3);
  want_in_place.worst = GEOXF_OK;
  for (int k = 0; k < 3; ++k) {
    want_in_place.x[k] = x[k];
    want_in_place.y[k] = y[k];
    want_in_place.z[k] = 0;
    want_in_place.result[k] =
        w.via(utm, s34j, x[k], y[k], 0, &want_in_place.x[k], &want_in_place.y[k],
              &want_in_place.z[k], &want_in_place.status[k]);
    want_in_place.worst = std::max(want_in_place.worst, want_in_place.result[k]);
  }
  got.worst = w.via_n(utm, s34j, 3, got.x.data(), got.y.data(), nullptr, got.x.data(),
                      got.y.data(), got.z.data(), got.status.data(), got.result.data());
  expect_same(got, want_in_place, 0, "in place");
  EXPECT_EQ(want.worst, want_in_place.worst);
  w.release(utm);
  w.release(s34j);
}

INSTANTIATE_TEST_SUITE_P(Cores, FakeArray, testing::Values("fakebatch", "fake"),
                         [](const testing::TestParamInfo<const char*>& core) {
                           return std::string(core.param) == "fake" ? "WithoutBatchEntry"
                                                                     : "WithBatchEntry";
                         });

}  // namespace
