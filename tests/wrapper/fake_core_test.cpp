// The wrapper over a stand-in core whose behaviour is known exactly (fake_world.hpp): what the
// wrapper hands to the core (axis order, height request, geoid set and folder), the handle
// table (counts, reuse without parsing, the 25th label, replacement), faults inside the core,
// the geoid initialisation and the horizon workaround with its fitted maps.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "fake_world.hpp"
#include "wrapper_api.hpp"

namespace {

const std::string kFakeCore = std::string(GEOXF_TEST_FIXTURES) + "/fake/libGeoKern.so";

// The counters and last arguments the fake core exports.
struct FakeCore {
  void* module = nullptr;
  template <class T>
  T& var(const char* name) const {
    void* address = dlsym(module, name);
    EXPECT_NE(address, nullptr) << name;
    return *static_cast<T*>(address);
  }
  int& conv_lab_calls() const { return var<int>("fake_conv_lab_calls"); }
  int& gd_trans_calls() const { return var<int>("fake_gd_trans_calls"); }
};

class FakeCoreWrapper : public testing::Test {
 protected:
  static WrapperApi w;
  FakeCore core;
  PromptLog log;

  static void SetUpTestSuite() { w = fixture_wrapper("fake"); }

  void SetUp() override {
    ASSERT_NE(w.init, nullptr);
    log.answer = GEOXF_ANSWER_OK;  // the stand-in has its own size
    w.prompts(PromptLog::handle, &log);
    ASSERT_EQ(w.init(), GEOXF_OK);
    core.module = dlopen(kFakeCore.c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(core.module, nullptr) << "the fake core is not the one loaded";
  }
  void TearDown() override {
    if (core.module != nullptr) dlclose(core.module);
    w.terminate();
    w.prompts(nullptr, nullptr);
    EXPECT_FALSE(is_loaded(kFakeCore));
  }
};
WrapperApi FakeCoreWrapper::w{};

TEST_F(FakeCoreWrapper, SwapsAxesAndAsksForNoGeoidBeforeInitialisation) {
  double x = -1, y = -1, z = -1;
  // s34s (x, y) = (97000, 130000): the core gets N = 130000, E = 97000.
  ASSERT_EQ(w.transform("s34s", "utm32_wgs84", 97000, 130000, 5, &x, &y, &z), GEOXF_OK);
  EXPECT_EQ(core.var<double>("fake_last_N"), 130000);
  EXPECT_EQ(core.var<double>("fake_last_E"), 97000);
  EXPECT_EQ(core.var<double>("fake_last_H"), 5);
  EXPECT_EQ(core.var<int>("fake_last_req_gh"), -1);
  EXPECT_NE(core.var<void*>("fake_last_gh_set"), nullptr);
  double e, n;
  fake_world::kLocal[1].inverse(97000, 130000, e, n);
  EXPECT_NEAR(x, e, 1e-6);  // easting back in x
  EXPECT_NEAR(y, n, 1e-6);
  EXPECT_EQ(z, 5);
}

TEST_F(FakeCoreWrapper, ViaHandleGivesTheCoreStatusAndResult) {
  GEOXF_HANDLE utm = w.create("utm32_wgs84");
  GEOXF_HANDLE other = w.create("utm32_other");
  GEOXF_HANDLE s34j = w.create("s34j");
  ASSERT_TRUE(utm && other && s34j);
  struct Case {
    GEOXF_HANDLE in, out;
    double y;
    int result, status;
  } cases[] = {
      {utm, other, 6100000, GEOXF_OK, 0},
      {utm, other, 6600000, GEOXF_OK, -2},  // a warning delivers the point
      {utm, s34j, 6600000, GEOXF_TRANSFORM_FAILED, -3},
  };
  for (const Case& c : cases) {
    double x = 0, y = 0, z = 0;
    int status = 99;
    EXPECT_EQ(w.via(c.in, c.out, 500000, c.y, 0, &x, &y, &z, &status), c.result) << c.y;
    EXPECT_EQ(status, c.status) << c.y;
    if (c.result == GEOXF_OK) {
      EXPECT_EQ(x, 500000 + fake_world::kOtherShiftE);
    }
  }
  for (GEOXF_HANDLE h : {utm, other, s34j}) w.release(h);
}

TEST_F(FakeCoreWrapper, FaultInsideTheCoreIsResultThreeWithOutputsUntouched) {
  double x = 1, y = 2, z = 3;
  int status = 77;
  GEOXF_HANDLE fault = w.create("fault");
  GEOXF_HANDLE utm = w.create("utm32_wgs84");
  ASSERT_TRUE(fault && utm);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(w.via(fault, utm, 10, 20, 30, &x, &y, &z, &status), GEOXF_CORE_FAULT);
    EXPECT_EQ(w.transform("utm32_wgs84", "fault", 10, 20, 30, &x, &y, &z), GEOXF_CORE_FAULT);
  }
  EXPECT_EQ(status, 77);
  EXPECT_EQ(x, 1);
  EXPECT_EQ(y, 2);
  EXPECT_EQ(z, 3);
  // The wrapper (and its lock) still works afterwards.
  EXPECT_EQ(w.via(utm, utm, 10, 20, 30, &x, &y, &z, &status), GEOXF_OK);
  EXPECT_EQ(x, 10);
  EXPECT_EQ(w.via(nullptr, utm, 10, 20, 30, &x, &y, &z, &status), GEOXF_CORE_FAULT);
  w.release(fault);
  w.release(utm);
}

TEST_F(FakeCoreWrapper, SameLabelSameHandleCountedAndReusedWithoutParsing) {
  GEOXF_HANDLE a = w.create("s34j");
  GEOXF_HANDLE b = w.create("s34j");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a, b);
  EXPECT_EQ(core.conv_lab_calls(), 1);
  w.release(a);
  w.release(b);
  EXPECT_EQ(w.create("s34j"), a) << "a released handle stays cached";
  EXPECT_EQ(core.conv_lab_calls(), 1);
  GEOXF_HANDLE upper = w.create("S34J");
  EXPECT_NE(upper, nullptr);
  EXPECT_NE(upper, a) << "the text is compared case-sensitively";
  EXPECT_EQ(core.conv_lab_calls(), 2);
  double x, y, z;
  for (int i = 0; i < 5; ++i) w.transform("s34j", "utm32_wgs84", 1000, 2000, 0, &x, &y, &z);
  EXPECT_EQ(core.conv_lab_calls(), 3) << "repeated transformations parse each label once";
}

TEST_F(FakeCoreWrapper, TwentyFifthLabelIsUnregisteredUntilAnEntryIsFree) {
  std::vector<GEOXF_HANDLE> held;
  for (int i = 0; i < 24; ++i) {
    held.push_back(w.create(("utm32_wgs84 #" + std::to_string(i)).c_str()));
    ASSERT_NE(held.back(), nullptr);
  }
  GEOXF_HANDLE extra = w.create("utm32_wgs84 #24");
  ASSERT_NE(extra, nullptr);
  const int parsed = core.conv_lab_calls();
  GEOXF_HANDLE extra_again = w.create("utm32_wgs84 #24");
  EXPECT_NE(extra_again, extra) << "an unregistered handle is not found by its text";
  EXPECT_EQ(core.conv_lab_calls(), parsed + 1);
  double x = 0, y = 0, z = 0;
  int status = 1;
  EXPECT_EQ(w.via(extra, held[0], 7, 8, 9, &x, &y, &z, &status), GEOXF_OK) << "it works";
  EXPECT_EQ(x, 7);
  w.release(extra);  // freed at once (the sanitizer build sees a leak or a double free)
  w.release(extra_again);

  // Entry 5 becomes free; the next new label takes its place, the old text parses anew.
  w.release(held[5]);
  GEOXF_HANDLE replacing = w.create("utm32_wgs84 #25");
  ASSERT_NE(replacing, nullptr);
  EXPECT_EQ(w.create("utm32_wgs84 #25"), replacing) << "registered";
  const int before = core.conv_lab_calls();
  GEOXF_HANDLE old5 = w.create("utm32_wgs84 #5");
  EXPECT_EQ(core.conv_lab_calls(), before + 1) << "entry 5 was replaced";
  w.release(old5);
  // Entries other than 5 are still cached.
  EXPECT_EQ(w.create("utm32_wgs84 #6"), held[6]);
  EXPECT_EQ(core.conv_lab_calls(), before + 1);
  // Handles still held are freed by the final termination (TearDown).
}

TEST_F(FakeCoreWrapper, LabelsThatGiveNoRecord) {
  double x, y, z;
  EXPECT_EQ(w.create("helloworld"), nullptr);
  EXPECT_EQ(w.create(nullptr), nullptr);
  EXPECT_EQ(w.transform("helloworld", "s34j", 1, 2, 3, &x, &y, &z), GEOXF_BAD_LABEL);
  EXPECT_EQ(w.transform("s34j", "helloworld", 1, 2, 3, &x, &y, &z), GEOXF_BAD_LABEL);
  EXPECT_EQ(core.gd_trans_calls(), 0);
  // The label reader's operation words never reach it with a text where it wants a stream.
  const int calls = core.conv_lab_calls();
  for (const char* word : {"input", "in_u_#", "output", "OUTPUT", "SURVEY", "&", "?", "*s34j"})
    EXPECT_EQ(w.create(word), nullptr) << word;
  EXPECT_EQ(core.conv_lab_calls(), calls);
  // The first handle of a failed pair is given back: its count returns to 0 and stays cached.
  GEOXF_HANDLE s34j = w.create("s34j");
  w.release(s34j);
  EXPECT_EQ(w.create("s34j"), s34j);
}

TEST_F(FakeCoreWrapper, GeoidInitialisationOncePerLoad) {
  EXPECT_EQ(w.geoid("/tmp/geoids"), GEOXF_OK);
  EXPECT_STREQ(&core.var<char>("fake_tabdir"), "/tmp/geoids/") << "the separator is added";
  EXPECT_STREQ(&core.var<char>("fake_geoid_i_name"), "STD");
  EXPECT_EQ(core.var<int>("fake_geoid_i_type"), 3);
  EXPECT_EQ(w.geoid("/tmp/geoids/"), GEOXF_GEOID_ALREADY);
  EXPECT_EQ(core.var<int>("fake_geoid_i_calls"), 1);
  double x, y, z;
  ASSERT_EQ(w.transform("utm32_wgs84", "utm32_other", 500000, 6100000, 5, &x, &y, &z), GEOXF_OK);
  EXPECT_EQ(core.var<int>("fake_last_req_gh"), 0) << "automatic geoid handling from now on";
  EXPECT_EQ(z, 5 + fake_world::kGeoidHeight);

  // The final termination closes the tables; a new load starts without them.
  w.terminate();
  dlclose(core.module);
  core.module = nullptr;
  ASSERT_EQ(w.init(), GEOXF_OK);
  core.module = dlopen(kFakeCore.c_str(), RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(core.module, nullptr);
  ASSERT_EQ(w.transform("utm32_wgs84", "utm32_other", 500000, 6100000, 5, &x, &y, &z), GEOXF_OK);
  EXPECT_EQ(core.var<int>("fake_last_req_gh"), -1);
  EXPECT_EQ(w.geoid("/tmp/geoids/"), GEOXF_OK);
}

TEST_F(FakeCoreWrapper, GeoidFailuresLeaveTheFlagClear) {
  core.var<int>("fake_geoid_i_result") = -4;
  EXPECT_EQ(w.geoid("/tmp/geoids"), GEOXF_GEOID_FAILED);
  core.var<int>("fake_geoid_i_result") = 0;  // no table in the list is no failure
  EXPECT_EQ(w.geoid("/tmp/geoids"), GEOXF_OK);
}

TEST_F(FakeCoreWrapper, GeoidFolderThatDoesNotFitIsRefused) {
  const std::string fits(258, 'd');  // 258 + '/' + NUL = 260
  const std::string too_long(259, 'd');
  EXPECT_EQ(w.geoid(too_long.c_str()), GEOXF_GEOID_FAILED);
  EXPECT_EQ(core.var<int>("fake_geoid_i_calls"), 0);
  EXPECT_EQ(w.geoid(fits.c_str()), GEOXF_OK);
  EXPECT_EQ(std::string(&core.var<char>("fake_tabdir")), fits + "/");
}

TEST_F(FakeCoreWrapper, GeoidFolderFromTheSettingWhenNoneIsGiven) {
  setenv("GEOXF_GEOID_DIR", "/opt/geoid-tables", 1);
  EXPECT_EQ(w.geoid(nullptr), GEOXF_OK);
  unsetenv("GEOXF_GEOID_DIR");
  EXPECT_STREQ(&core.var<char>("fake_tabdir"), "/opt/geoid-tables/");
  w.terminate();
  dlclose(core.module);
  ASSERT_EQ(w.init(), GEOXF_OK);
  core.module = dlopen(kFakeCore.c_str(), RTLD_NOW | RTLD_NOLOAD);
  EXPECT_EQ(w.geoid(""), GEOXF_OK);
  EXPECT_STREQ(&core.var<char>("fake_tabdir"), GEOKERN_DATA_DIR "/");
}

// Horizon workaround. Expected values come from the fake's exact affine maps.

TEST_F(FakeCoreWrapper, WorkaroundMapsLocalPointsBeyondTheHorizon) {
  w.horizon(1);
  for (int k = 0; k < 3; ++k) {
    const fake_world::Affine& a = fake_world::kLocal[k];
    // UTM point beyond the horizon, and the same point in the local system.
    const double e = 600000 + 40000 * k, n = 6600000;
    double lx, ly;
    a.forward(e, n, lx, ly);
    double x = 0, y = 0, z = 99;
    int status = 0;
    GEOXF_HANDLE local = w.create(a.name);
    GEOXF_HANDLE utm = w.create("utm32_wgs84");
    EXPECT_EQ(w.via(local, utm, lx, ly, 50, &x, &y, &z, &status), GEOXF_OK) << a.name;
    EXPECT_EQ(status, -2);
    EXPECT_EQ(z, 0);
    EXPECT_NEAR(x, e, 1e-4) << a.name;
    EXPECT_NEAR(y, n, 1e-4) << a.name;
    EXPECT_EQ(w.via(utm, local, e, n, 50, &x, &y, &z, &status), GEOXF_OK) << a.name;
    EXPECT_NEAR(x, lx, 1e-4) << a.name;
    EXPECT_NEAR(y, ly, 1e-4) << a.name;
    w.release(local);
    w.release(utm);
  }
}

TEST_F(FakeCoreWrapper, WorkaroundBetweenTwoLocalSystemsGoesThroughUtm) {
  w.horizon(1);
  const double e = 700000, n = 6700000;
  double jx, jy, bx, by;
  fake_world::kLocal[0].forward(e, n, jx, jy);
  fake_world::kLocal[2].forward(e, n, bx, by);
  double x = 0, y = 0, z = 0;
  EXPECT_EQ(w.transform("S34J", "s45b", jx, jy, 0, &x, &y, &z), GEOXF_OK) << "any case is local";
  EXPECT_NEAR(x, bx, 1e-4);
  EXPECT_NEAR(y, by, 1e-4);
  // A second call is identical (the handles are cached, the fits kept).
  double x2, y2, z2;
  EXPECT_EQ(w.transform("s34j", "s45b", jx, jy, 0, &x2, &y2, &z2), GEOXF_OK);
  EXPECT_EQ(x2, x);
}

TEST_F(FakeCoreWrapper, WorkaroundDoesNotHelpSystemsThatAreNotLocal) {
  double x, y, z;
  EXPECT_EQ(w.transform("utm32_wgs84", "utm32_other", 500000, 6600000, 0, &x, &y, &z), GEOXF_OK);
  w.horizon(1);
  EXPECT_EQ(w.transform("utm32_wgs84", "utm32_other", 500000, 6600000, 0, &x, &y, &z),
            GEOXF_TRANSFORM_FAILED);
  EXPECT_EQ(w.transform("utm32_wgs84", "utm32_other", 500000, 6100000, 0, &x, &y, &z), GEOXF_OK);
}

TEST_F(FakeCoreWrapper, WorkaroundOffAgainAndAfterTheFinalTermination) {
  double lx, ly;
  fake_world::kLocal[0].forward(600000, 6600000, lx, ly);
  double x, y, z;
  w.horizon(1);
  w.horizon(1);  // already on: nothing
  EXPECT_EQ(w.transform("s34j", "utm32_wgs84", lx, ly, 0, &x, &y, &z), GEOXF_OK);
  w.horizon(0);
  EXPECT_EQ(w.transform("s34j", "utm32_wgs84", lx, ly, 0, &x, &y, &z), GEOXF_TRANSFORM_FAILED);
  w.horizon(1);
  w.terminate();
  dlclose(core.module);
  ASSERT_EQ(w.init(), GEOXF_OK);
  core.module = dlopen(kFakeCore.c_str(), RTLD_NOW | RTLD_NOLOAD);
  EXPECT_EQ(w.transform("s34j", "utm32_wgs84", lx, ly, 0, &x, &y, &z), GEOXF_TRANSFORM_FAILED)
      << "a new load starts with the workaround off";
}

TEST(GeoxfWorkaround, SwitchingOnBeforeInitialisationDoesNothing) {
  const WrapperApi w = fixture_wrapper("fake");
  ASSERT_NE(w.horizon, nullptr);
  w.horizon(1);
  PromptLog log;
  log.answer = GEOXF_ANSWER_OK;
  w.prompts(PromptLog::handle, &log);
  ASSERT_EQ(w.init(), GEOXF_OK);
  double lx, ly, x, y, z;
  fake_world::kLocal[0].forward(600000, 6600000, lx, ly);
  EXPECT_EQ(w.transform("s34j", "utm32_wgs84", lx, ly, 0, &x, &y, &z), GEOXF_TRANSFORM_FAILED);
  w.terminate();
  w.prompts(nullptr, nullptr);
}

}  // namespace
