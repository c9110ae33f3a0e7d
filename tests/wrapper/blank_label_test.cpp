// Empty, blank and non-coordinate labels through GEOXF_Transform over the core built here, in
// either position. The result code follows from what the label reader makes of the text: no
// record (0 or -1) is result 1; any record is a handle, and a record that is no coordinate label
// (the empty text is the reader's stop label, kind 63) is refused by the core: result 2.
#include <gtest/gtest.h>

#include <string>

#include "geokern.h"
#include "wrapper_api.hpp"

namespace {

class BlankLabels : public testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(GEOXF_InitLibrary(), GEOXF_OK); }
  void TearDown() override { GEOXF_TerminateLibrary(); }
};

struct Case {
  const char* text;
  int reader;  // what the core's label reader returns for the text
  int result;  // GEOXF_Transform with the text in either position
};

TEST_F(BlankLabels, ResultFollowsTheLabelReader) {
  const Case cases[] = {
      {"", 63, GEOXF_TRANSFORM_FAILED},          // stop label: a record, not a coordinate label
      {"stop", 63, GEOXF_TRANSFORM_FAILED},      // the same kind by its name
      {"h_dvr90", 2, GEOXF_TRANSFORM_FAILED},    // a height label
      {" ", -1, GEOXF_BAD_LABEL},                // one character: no label, no such file
      {"   ", -1, GEOXF_BAD_LABEL},
      {"\t", -1, GEOXF_BAD_LABEL},
      {" \t \t ", -1, GEOXF_BAD_LABEL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("label \"" + std::string(c.text) + "\"");
    testing::internal::CaptureStdout();  // the label reader reports on standard output
    geo_lab lab{};
    const int reader = conv_lab(c.text, &lab, "");
    double x = -1, y = -1, z = -1;
    const int as_input = GEOXF_Transform(c.text, "geo_euref89", 0.1, 1.0, 0, &x, &y, &z);
    const int as_output = GEOXF_Transform("utm32_euref89", c.text, 500000, 6200000, 0, &x, &y, &z);
    GEOXF_HANDLE h = GEOXF_CreateProjectionHandle(c.text);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(reader, c.reader);
    EXPECT_EQ(as_input, c.result);
    EXPECT_EQ(as_output, c.result);
    EXPECT_EQ(h != nullptr, c.result != GEOXF_BAD_LABEL);
    GEOXF_ReleaseProjectionHandle(h);
  }
}

TEST_F(BlankLabels, RefusedRecordReportsTheCoreStatus) {
  testing::internal::CaptureStdout();
  GEOXF_HANDLE empty = GEOXF_CreateProjectionHandle("");
  GEOXF_HANDLE geo = GEOXF_CreateProjectionHandle("geo_euref89");
  testing::internal::GetCapturedStdout();
  ASSERT_TRUE(empty && geo);
  double x = 7, y = 8, z = 9;
  int status = 0;
  EXPECT_EQ(GEOXF_TransformViaHandle(empty, geo, 0.1, 1.0, 0, &x, &y, &z, &status),
            GEOXF_TRANSFORM_FAILED);
  EXPECT_EQ(status, -5);  // "gd_trans(unintelligible input label)"
  status = 0;
  EXPECT_EQ(GEOXF_TransformViaHandle(geo, empty, 0.1, 1.0, 0, &x, &y, &z, &status),
            GEOXF_TRANSFORM_FAILED);
  EXPECT_EQ(status, -5);  // "gd_trans(unintelligible output label)"
  GEOXF_ReleaseProjectionHandle(empty);
  GEOXF_ReleaseProjectionHandle(geo);
}

TEST_F(BlankLabels, NullLabelIsNoLabel) {
  double x, y, z;
  EXPECT_EQ(GEOXF_CreateProjectionHandle(nullptr), nullptr);
  EXPECT_EQ(GEOXF_Transform(nullptr, "geo_euref89", 0, 0, 0, &x, &y, &z), GEOXF_BAD_LABEL);
  EXPECT_EQ(GEOXF_Transform("geo_euref89", nullptr, 0, 0, 0, &x, &y, &z), GEOXF_BAD_LABEL);
}

}  // namespace
