// Wrapper lifecycle: the version text, reference-counted initialisation and termination, and
// loading the core by file name with its size check: the core built here loads silently, one
// of another size asks "Use anyway?", one without an export is refused without a message, and
// a wrapper under another file name does not look beside itself.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "wrapper_api.hpp"

namespace {

const std::string kFixtures = GEOXF_TEST_FIXTURES;

TEST(GeoxfVersion, BoundedCopyOfTheVersionText) {
  const WrapperApi w = linked_wrapper();
  struct Case {
    int length;
    std::string expected;  // the first length bytes of the buffer
  } cases[] = {
      {10, "GEOXFLIB 2"},
      {23, "GEOXFLIB 2.0 B15X (DLL)"},
      {256, std::string("GEOXFLIB 2.0 B15X (DLL)") + std::string(256 - 23, '\0')},
  };
  for (const Case& c : cases) {
    char buffer[300];
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(w.version(buffer, c.length), buffer);
    EXPECT_EQ(std::string(buffer, c.length), c.expected) << c.length;
    EXPECT_EQ(buffer[c.length], '#') << "wrote beyond length " << c.length;
  }
  char untouched[4] = "abc";
  w.version(untouched, 0);
  EXPECT_STREQ(untouched, "abc");
}

TEST(GeoxfLifecycle, TerminateWithoutInitialisationDoesNothing) {
  const WrapperApi w = linked_wrapper();
  w.terminate();
  w.terminate();
  EXPECT_FALSE(is_loaded(GEOXF_TEST_CORE));
  EXPECT_EQ(w.init(), GEOXF_OK);
  w.terminate();
}

TEST(GeoxfLifecycle, CoreBuiltHereLoadsWithoutAnyMessage) {
  const WrapperApi w = linked_wrapper();
  PromptLog log;
  w.prompts(PromptLog::handle, &log);
  ASSERT_EQ(w.init(), GEOXF_OK);
  EXPECT_TRUE(log.shown.empty()) << log.shown[0].text;
  EXPECT_TRUE(is_loaded(GEOXF_TEST_CORE));
  w.terminate();
  EXPECT_FALSE(is_loaded(GEOXF_TEST_CORE));
  w.prompts(nullptr, nullptr);
}

TEST(GeoxfLifecycle, CountedInitialisationKeepsHandlesUntilTheLastTermination) {
  const WrapperApi w = linked_wrapper();
  ASSERT_EQ(w.init(), GEOXF_OK);
  ASSERT_EQ(w.init2(), GEOXF_OK);
  GEOXF_HANDLE in = w.create("utm32_euref89");
  GEOXF_HANDLE out = w.create("geo_euref89");
  ASSERT_NE(in, nullptr);
  ASSERT_NE(out, nullptr);
  w.terminate();
  EXPECT_TRUE(is_loaded(GEOXF_TEST_CORE));
  double x = 0, y = 0, z = 0;
  int status = 1;
  EXPECT_EQ(w.via(in, out, 500000, 0, 0, &x, &y, &z, &status), GEOXF_OK);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(w.create("utm32_euref89"), in) << "the cached handle survives the first termination";
  w.terminate();
  EXPECT_FALSE(is_loaded(GEOXF_TEST_CORE));
  // Unloaded: nothing reaches the core.
  EXPECT_EQ(w.create("utm32_euref89"), nullptr);
  EXPECT_EQ(w.transform("utm32_euref89", "geo_euref89", 500000, 0, 0, &x, &y, &z), GEOXF_BAD_LABEL);
  EXPECT_EQ(w.geoid(GEOKERN_DATA_DIR), GEOXF_GEOID_FAILED);
  w.terminate();  // one too many: no effect
  ASSERT_EQ(w.init(), GEOXF_OK);
  EXPECT_EQ(w.transform("utm32_euref89", "geo_euref89", 500000, 0, 0, &x, &y, &z), GEOXF_OK);
  w.terminate();
}

// Loads of the fixture copies each run in a process of their own (ctest runs every test
// alone), so the core one copy loads is never the one another copy finds by name.

TEST(GeoxfLifecycle, ForeignSizeCorePromptsAndOkUsesIt) {
  const WrapperApi w = fixture_wrapper("foreign");
  ASSERT_NE(w.init, nullptr);
  PromptLog log;
  log.answer = GEOXF_ANSWER_OK;
  w.prompts(PromptLog::handle, &log);
  ASSERT_EQ(w.init(), GEOXF_OK);
  ASSERT_EQ(log.shown.size(), 1u);
  const std::string core = kFixtures + "/foreign/libGeoKern.so";
  EXPECT_EQ(log.shown[0].caption, "libGeoKern.so version validation failed.");
  EXPECT_EQ(log.shown[0].buttons, GEOXF_PROMPT_OK_CANCEL);
  const std::string head = core + ": \nExpected file size: ";
  EXPECT_EQ(log.shown[0].text.substr(0, head.size()), head);
  EXPECT_NE(log.shown[0].text.find(" bytes, creation date: "), std::string::npos);
  EXPECT_EQ(log.shown[0].text.substr(log.shown[0].text.size() - 13), ". Use anyway?");
  EXPECT_TRUE(is_loaded(core));

  // Counted again without loading, validating or asking.
  ASSERT_EQ(w.init(), GEOXF_OK);
  EXPECT_EQ(log.shown.size(), 1u);
  double x = 0, y = 0, z = 0;
  EXPECT_EQ(w.transform("utm32_euref89", "geo_euref89", 500000, 0, 0, &x, &y, &z), GEOXF_OK);
  w.terminate();
  w.terminate();
  EXPECT_FALSE(is_loaded(core));
}

TEST(GeoxfLifecycle, ForeignSizeCoreDeclinedFailsWithOneMessage) {
  const WrapperApi w = fixture_wrapper("foreign");
  ASSERT_NE(w.init, nullptr);
  PromptLog log;
  log.answer = GEOXF_ANSWER_CANCEL;
  w.prompts(PromptLog::handle, &log);
  EXPECT_EQ(w.init(), GEOXF_INIT_FAILED);
  ASSERT_EQ(log.shown.size(), 2u);
  EXPECT_EQ(log.shown[0].buttons, GEOXF_PROMPT_OK_CANCEL);
  EXPECT_EQ(log.shown[1].caption, "Failed to initialise transformation library");
  EXPECT_EQ(log.shown[1].text, "Incorrect libGeoKern.so creation date or file size.");
  EXPECT_EQ(log.shown[1].buttons, GEOXF_PROMPT_OK);
  EXPECT_FALSE(is_loaded(kFixtures + "/foreign/libGeoKern.so"));
  // Nothing counted: a termination does nothing, a new attempt asks again.
  w.terminate();
  log.answer = GEOXF_ANSWER_OK;
  EXPECT_EQ(w.init(), GEOXF_OK);
  EXPECT_EQ(log.shown.size(), 3u);
  w.terminate();
}

TEST(GeoxfLifecycle, CoreWithoutAnExportFailsSilentlyAndIsUnloaded) {
  const WrapperApi w = fixture_wrapper("noexport");
  ASSERT_NE(w.init, nullptr);
  PromptLog log;
  log.answer = GEOXF_ANSWER_OK;  // the stand-in core has its own size: accept it
  w.prompts(PromptLog::handle, &log);
  EXPECT_EQ(w.init(), GEOXF_INIT_FAILED);
  ASSERT_EQ(log.shown.size(), 1u) << "no message beyond the size question";
  EXPECT_EQ(log.shown[0].caption, "libGeoKern.so version validation failed.");
  EXPECT_FALSE(is_loaded(kFixtures + "/noexport/libGeoKern.so"));
  w.terminate();  // nothing counted
  double x = 0, y = 0, z = 0;
  EXPECT_EQ(w.transform("utm32_wgs84", "s34j", 1, 2, 3, &x, &y, &z), GEOXF_BAD_LABEL);
  EXPECT_EQ(w.init(), GEOXF_INIT_FAILED);
  EXPECT_EQ(log.shown.size(), 2u);
}

TEST(GeoxfLifecycle, WrapperUnderAnotherNameDoesNotLookBesideItself) {
  const WrapperApi w = fixture_wrapper("renamed", "libGEOXFLIB_other.so");
  ASSERT_NE(w.init, nullptr);
  PromptLog log;
  w.prompts(PromptLog::handle, &log);
  EXPECT_EQ(w.init(), GEOXF_INIT_FAILED);
  ASSERT_EQ(log.shown.size(), 1u);
  EXPECT_EQ(log.shown[0].caption, "Failed to initialise transformation library");
  // Not found by the search order: the error number is ENOENT (2).
  EXPECT_EQ(log.shown[0].text,
            "Could not to load VOK Transformation DLL (libGeoKern.so). GetLastError returned 2. "
            "Please check if libGeoKern.so is installed.");
  EXPECT_FALSE(is_loaded(kFixtures + "/renamed/libGeoKern.so"));
}

}  // namespace
