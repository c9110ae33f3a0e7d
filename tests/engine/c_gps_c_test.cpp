// c_gps_c: linearised seven-parameter transformation against closed forms and the EPSG
// Guidance Note 7-2 Position Vector example.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "geokern.h"

namespace {

constexpr double kArcSec = std::numbers::pi / (180.0 * 3600.0);

struct Case {
  const char* name;
  double par[9];  // -, -, m, tx, ty, tz, rx, ry, rz
  double x, y, z;
  double tx, ty, tz;
};

const Case kCases[] = {
    {"identity", {9, 9, 0, 0, 0, 0, 0, 0, 0}, 1e6, 2e6, 3e6, 1e6, 2e6, 3e6},
    {"translation", {0, 0, 0, 1.5, -2.5, 3.5, 0, 0, 0}, 1e6, 2e6, 3e6, 1e6 + 1.5, 2e6 - 2.5,
     3e6 + 3.5},
    {"scale", {0, 0, 1e-6, 0, 0, 0, 0, 0, 0}, 1e6, 2e6, 3e6, 1e6 + 1.0, 2e6 + 2.0, 3e6 + 3.0},
    // Small rotations, position-vector signs: rz turns X towards Y.
    {"rz", {0, 0, 0, 0, 0, 0, 0, 0, 1e-6}, 1e6, 2e6, 3e6, 1e6 - 2.0, 2e6 + 1.0, 3e6},
    {"rx", {0, 0, 0, 0, 0, 0, 1e-6, 0, 0}, 1e6, 2e6, 3e6, 1e6, 2e6 - 3.0, 3e6 + 2.0},
    {"ry", {0, 0, 0, 0, 0, 0, 0, 1e-6, 0}, 1e6, 2e6, 3e6, 1e6 + 3.0, 2e6, 3e6 - 1.0},
    // The scale difference does not multiply the rotation terms.
    {"scale with rotation", {0, 0, 1e-3, 0, 0, 0, 0, 0, 1e-3}, 1e6, 2e6, 0, 1e6 + 1e3 - 2e3,
     2e6 + 2e3 + 1e3, 0},
};

TEST(CGpsC, ClosedForms) {
  for (const Case& k : kCases) {
    SCOPED_TRACE(k.name);
    double x, y, z;
    ASSERT_EQ(c_gps_c(k.par, k.x, k.y, k.z, &x, &y, &z), ST_OK);
    EXPECT_NEAR(x, k.tx, 1e-9);
    EXPECT_NEAR(y, k.ty, 1e-9);
    EXPECT_NEAR(z, k.tz, 1e-9);
  }
}

// EPSG Guidance Note 7-2, Position Vector WGS 72 -> WGS 84 (tZ 4.5 m, rZ +0.554", dS +0.219
// ppm): the linearised form differs from the rigorous one by far less than the published cm.
TEST(CGpsC, EpsgGuidanceNotePositionVectorExample) {
  const double par[9] = {0, 0, 0.219e-6, 0, 0, 4.5, 0, 0, 0.554 * kArcSec};
  double x, y, z;
  ASSERT_EQ(c_gps_c(par, 3657660.66, 255768.55, 5201382.11, &x, &y, &z), ST_OK);
  // The note's formula evaluated from the published Xs in 40-digit decimal arithmetic.
  EXPECT_NEAR(x, 3657660.774, 1e-3);
  EXPECT_NEAR(y, 255778.430, 1e-3);
  EXPECT_NEAR(z, 5201387.749, 1e-3);
  // Published to the cm, from unrounded input: within 1 cm.
  EXPECT_NEAR(x, 3657660.78, 0.01);
  EXPECT_NEAR(y, 255778.43, 0.01);
  EXPECT_NEAR(z, 5201387.75, 0.01);
}

}  // namespace
