// h_trans: the tilted-plane model between two Danish height datums, checked through its
// meaning (a constant at the origin plus tilts in metres per metre north and east) and its
// refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "geokern.h"

namespace {

constexpr double kB0 = 0.9779661575341559;  // origin of the model
constexpr double kL0 = 0.16115206760080975;
constexpr double kR1 = 6370860.16748734;  // metres per radian north
constexpr double kR2 = 6390001.43609674;  // metres per radian east, times cos(latitude)

geo_lab dk_label(int16_t h_dtm) {
  geo_lab l{};
  EXPECT_EQ(conv_lab("DK_geoHeuref89_h_dvr90", &l, ""), 1);
  l.u_c_lab.h_dtm = h_dtm;
  return l;
}

TEST(HTrans, TiltedPlaneForBothOrdersOfThePair) {
  const geo_lab a = dk_label(208), b = dk_label(210);
  // Offsets in metres from the origin (north, east) and the expected difference: 11 mm at the
  // origin, 1.454441 mm per 100 km north, 5.332950 mm per 100 km east.
  const struct {
    double north, east, dh;
  } cases[] = {{0, 0, 0.011},
               {100000, 0, 0.011 + 1.454441043328608e-3},
               {-50000, 0, 0.011 - 0.727220521664304e-3},
               {0, 100000, 0.011 + 5.3329504922048954e-3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.north + c.east);
    const double N = kB0 + c.north / kR1;
    const double E = kL0 + c.east / (kR2 * std::cos(kB0));
    double d1 = 0, d2 = 0;
    ASSERT_EQ(h_trans(&a, 210, N, E, &d1, nullptr), 0);
    ASSERT_EQ(h_trans(&b, 208, N, E, &d2, nullptr), 0);
    // East offsets are taken at the origin's latitude, so the plane holds to 1e-9 m.
    EXPECT_NEAR(d1, c.dh, 1e-9);
    EXPECT_EQ(d1, d2);
  }
}

TEST(HTrans, RefusalsAreIllegalWithOneText) {
  geo_lab other_pair = dk_label(202);
  geo_lab projected{};
  ASSERT_EQ(conv_lab("DK_utm32Heuref89_h_dvr90", &projected, ""), 1);
  projected.u_c_lab.h_dtm = 208;
  geo_lab no_region = dk_label(208);
  no_region.u_c_lab.region = 0;
  geo_lab height_label{};
  ASSERT_EQ(conv_lab("h_dvr90", &height_label, ""), HGT_LAB);
  const geo_lab good = dk_label(208);
  const struct {
    const geo_lab* lab;
    int16_t h_dtm;
  } cases[] = {{&other_pair, 210}, {&projected, 210}, {&no_region, 210}, {&height_label, 210},
               {&good, 208},       {&good, 203},      {nullptr, 210}};
  for (const auto& c : cases) {
    char report[GK_STATUS_LNG] = "";
    double dh = 123.0;
    EXPECT_EQ(h_trans(c.lab, c.h_dtm, kB0, kL0, &dh, report), ST_ILLEGAL);
    EXPECT_EQ(dh, 123.0);  // not written
    EXPECT_NE(std::string(report).find("h_trans(i labels error)"), std::string::npos) << report;
  }
  double dh = 0;
  EXPECT_EQ(h_trans(&other_pair, 210, kB0, kL0, &dh, nullptr), ST_ILLEGAL);  // null report
}

}  // namespace
