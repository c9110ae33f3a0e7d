// The Estonian and Faroese systems through the wrapper (easting first): the published constant
// terms of their polynomial links at the expansion points, and round trips by label.
#include <gtest/gtest.h>

#include <cmath>

#include "geokern.h"
#include "wrapper_api.hpp"

namespace {

// Checks GEOXF_Transform on text labels alone, with the library loaded by the fixture before each
// test and terminated after it. One test compares two results with fixed coordinates. The other
// goes from geo_euref89 into six systems and back, which shows that the two directions agree, not
// that the coordinates in between are right.
constexpr double kDeg = M_PI / 180;

class EeFeWrapper : public testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(GEOXF_InitLibrary(), GEOXF_OK); }
  void TearDown() override { GEOXF_TerminateLibrary(); }
};

TEST_F(EeFeWrapper, PublishedConstantTerms) {
  double x, y, z;
  ASSERT_EQ(GEOXF_Transform("eetm27", "utm35_euref89", 5434819.352771, 6510883.289185, 0, &x, &y,
                            &z),
            GEOXF_OK);
  EXPECT_NEAR(x, 434723.27044, 1e-6);
  EXPECT_NEAR(y, 6508154.9576, 1e-6);
  ASSERT_EQ(GEOXF_Transform("fu50", "FE_utm29_euref89", 612360.5191, 6879602.8851, 0, &x, &y, &z),
            GEOXF_OK);
  EXPECT_NEAR(x, 612251.98856, 1e-6);
  EXPECT_NEAR(y, 6879366.4259, 1e-6);
}

TEST_F(EeFeWrapper, RoundTripsByLabel) {
  const struct {
    const char* sys;
    double lon, lat;
  } cases[] = {{"eelmse", 26.3, 58.4}, {"tm21_eeold42", 23.5, 58.9}, {"eegeo", 25.0, 59.2},
               {"fk89", -6.8, 62.0},   {"fg50", -7.2, 61.8},         {"fk54", -6.6, 61.5}};
  for (const auto& c : cases) {
    double x, y, z, lon, lat, h;
    ASSERT_EQ(GEOXF_Transform("geo_euref89", c.sys, c.lon * kDeg, c.lat * kDeg, 0, &x, &y, &z),
              GEOXF_OK)
        << c.sys;
    ASSERT_EQ(GEOXF_Transform(c.sys, "geo_euref89", x, y, 0, &lon, &lat, &h), GEOXF_OK) << c.sys;
    // Differences in radians become rough metres: 6.4e6 is about the earth's radius, so 0.04
    // allows some 4 cm, or 6.25e-9 radians.
    EXPECT_NEAR(lat * 6.4e6, c.lat * kDeg * 6.4e6, 0.04) << c.sys;
    // A parallel shrinks with the cosine of the latitude: 6.4e6 * cos(59 degrees) is about 3.3e6.
    EXPECT_NEAR(lon * 3.3e6, c.lon * kDeg * 3.3e6, 0.04) << c.sys;
  }
}

}  // namespace
