// The Greenland labels of the bundled definitions: every system the Greenland transformation
// and its bridge labels name reads, on the right datum; the old datums reach gr96
// as PROJ's cs2cs 9.1.1 computes it (EPSG 15957, 15899, 15900, values taken once into the
// table below).
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "driver/gd_fixture.hpp"
#include "geokern.h"

namespace {

constexpr double kDeg = std::numbers::pi / 180.0;
constexpr double kEarth = 6378137.0;

// Datum numbers of data/def_dtm.txt.
constexpr int kNad83g = 62, kGr96 = 150, kQornoq = 151, kScosd = 152, kAmmlk = 153;

TEST(GreenlandLabels, EveryNamedSystemReads) {
  const struct {
    const char* text;
    int datum;
    int cstm;  // 2 geographic, 1 cartesian, 3.. projections
  } cases[] = {
      {"geo_gr96", kGr96, 2},        {"GR_geo_gr96", kGr96, 2},
      {"geo_nad83g", kNad83g, 2},    {"GR_geo_nad83g", kNad83g, 2},
      {"crt_gr96", kGr96, 1},        {"crt_nad83g", kNad83g, 1},
      {"utm22_gr96", kGr96, 3},      {"utm24_nad83g", kNad83g, 3},
      {"utm22Egr96", kGr96, 3},      {"geoEnad83g", kNad83g, 2},
      {"geo_qornoq", kQornoq, 2},    {"geo_scosd", kScosd, 2},
      {"geo_ammlk", kAmmlk, 2},      {"utm23_qornoq", kQornoq, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    geo_lab l{};
    ASSERT_EQ(conv_lab(c.text, &l, ""), CRD_LAB);
    EXPECT_EQ(l.u_c_lab.datum, c.datum);
    EXPECT_EQ(l.u_c_lab.cstm, c.cstm);
  }
  // The Greenland conformal conics: qornoq west, and east scosd (5, 6), ammlk (7), else qornoq.
  for (int zone = 1; zone <= 8; ++zone) {
    const std::string w = "gk" + std::to_string(zone) + "w";
    const std::string e = "gk" + std::to_string(zone) + "e";
    geo_lab lw{}, le{};
    ASSERT_EQ(conv_lab(w.c_str(), &lw, ""), CRD_LAB) << w;
    ASSERT_EQ(conv_lab(e.c_str(), &le, ""), CRD_LAB) << e;
    EXPECT_EQ(lw.u_c_lab.datum, kQornoq) << w;
    const int east = zone == 5 || zone == 6 ? kScosd : zone == 7 ? kAmmlk : kQornoq;
    EXPECT_EQ(le.u_c_lab.datum, east) << e;
  }
}

// Latitude and longitude on gr96 from cs2cs (PROJ 9.1.1, EPSG dataset v10.076) for points of
// the old datums' areas: EPSG:4194 (Qornoq 1927), 4195 (Scoresbysund 1952), 4196 (Ammassalik
// 1958) to EPSG:4747 (GR96), degrees.
TEST(GreenlandLabels, OldDatumsToGr96AsCs2cs) {
  const struct {
    const char* from;
    double lat, lon, want_lat, want_lon;
  } cases[] = {
      {"geo_qornoq", 64.2, -51.7, 64.1987224090, -51.6955057930},
      {"geo_qornoq", 61.0, -46.0, 60.9984367671, -45.9959629543},
      {"geo_scosd", 70.5, -22.0, 70.4993856997, -21.9906088750},
      {"geo_scosd", 70.9, -24.0, 70.8995020694, -23.9904537598},
      {"geo_ammlk", 65.6, -37.6, 65.6017382826, -37.5932044674},
      {"geo_ammlk", 65.8, -36.5, 65.8016978379, -36.4930330666},
  };
  const geo_lab gr96 = gk::test::label("geo_gr96");
  geoid_set set{};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " " + std::to_string(c.lat));
    const geo_lab in = gk::test::label(c.from);
    const auto r = gk::test::run(in, gr96, c.lat * kDeg, c.lon * kDeg, 0.0, set);
    ASSERT_GE(r.st, ST_TOLERANCE);
    // 1 cm on the ground: the parameters are EPSG's, only rounding and the height differ.
    EXPECT_NEAR((r.n - c.want_lat * kDeg) * kEarth, 0.0, 0.01);
    EXPECT_NEAR((r.e - c.want_lon * kDeg) * kEarth * std::cos(c.lat * kDeg), 0.0, 0.01);
  }
}

}  // namespace
