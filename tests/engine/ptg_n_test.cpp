// The vector kernel of the transverse Mercator against ptg point by point: over a grid that
// runs from the central meridian past the degraded zone and the cut-off, up to the poles, with
// NaN and a longitude past a half turn, for every length of a block's tail. A point the kernel
// settles is one ptg projects with status 0, and its coordinates are ptg's within 5e-9 m
// (1e-14 rad; the vector functions are exact to 1-3 units in the last place, the C library's
// rounded correctly); every other point is left untouched and marked for ptg.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "driver/gd_fixture.hpp"
#include "engine/ptg_n.hpp"
#include "geokern.h"

namespace {

using gk::test::label;

constexpr double kDeg = 3.14159265358979323846 / 180.0;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct Case {
  const char* lab;
  int direct;
};

// Geographic to plane and back, geodetic and Gaussian latitudes, two ellipsoids, a zone with
// another datum.
const Case kCases[] = {{"utm32_euref89", -1}, {"utm32_euref89", 1}, {"utm33_wgs84", -1},
                       {"utm33_wgs84", 1},    {"utm32_ed50", -1},   {"utm32_ed50", 1},
                       {"utm32_euref89", -2}, {"utm32_euref89", 2}};

// Geographic points around the zone of lab, as latitude/longitude or as that projection's
// coordinates (projected with ptg, the failing ones kept as they are).
void points(const geo_lab& lab, int direct, std::vector<double>& n, std::vector<double>& e) {
  const double L0 = lab.u_c_lab.L0;
  for (int i = -18; i <= 18; ++i)
    for (int j = -24; j <= 24; ++j) {
      const double lat = 4.99 * i * kDeg, lon = L0 + 3.7 * j * kDeg;
      if (direct < 0) {
        n.push_back(lat);
        e.push_back(lon);
      } else {
        double pn, pe;
        if (ptg(&lab, -direct, lat, lon, &pn, &pe, "", nullptr) < ST_TOLERANCE) {
          pn = 6.0e6 + 1.0e5 * i;
          pe = 5.0e5 + 3.0e5 * j;
        }
        n.push_back(pn);
        e.push_back(pe);
      }
    }
  n.push_back(kNaN);
  e.push_back(direct < 0 ? L0 : 5.0e5);
  n.push_back(direct < 0 ? 55 * kDeg : 6.0e6);
  e.push_back(direct < 0 ? 200 * kDeg : kNaN);
  n.push_back(direct < 0 ? 90.00000001 * kDeg : 2.0e7);
  e.push_back(direct < 0 ? L0 : 5.0e5);
}

TEST(PtgTmN, SettlesWhatPtgPassesAndLeavesTheRest) {
  std::printf("vector kernels on %s\n", gk::engine::simd_target());
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.lab) + " direct " + std::to_string(c.direct));
    const geo_lab lab = label(c.lab);
    ASSERT_TRUE(gk::engine::ptg_tm_n_serves(&lab, c.direct));
    std::vector<double> n0, e0;
    points(lab, c.direct, n0, e0);
    const bool angles = c.direct > 0;
    const double tol = angles ? 1e-14 : 5e-9;
    for (size_t first : {size_t{0}, size_t{3}}) {  // every tail length through the offsets
      std::vector<double> n(n0.begin() + first, n0.end()), e(e0.begin() + first, e0.end());
      std::unique_ptr<bool[]> redo(new bool[n.size()]());
      redo[1] = true;  // marked before: left alone
      const double n1 = n[1], e1 = e[1];
      gk::engine::ptg_tm_n(&lab, c.direct, n.data(), e.data(), redo.get(),
                           n.size());
      EXPECT_TRUE(n[1] == n1 || std::isnan(n1));
      EXPECT_TRUE(e[1] == e1 || std::isnan(e1));
      size_t settled = 0, worst_k = 0;
      double worst = -1.0;
      for (size_t k = 0; k < n.size(); ++k) {
        const size_t i = first + k;
        double pn, pe;
        const int st = ptg(&lab, c.direct, n0[i], e0[i], &pn, &pe, "", nullptr);
        if (redo[k]) {
          if (k != 1) {
            EXPECT_TRUE(n[k] == n0[i] || std::isnan(n0[i])) << k;
            EXPECT_TRUE(e[k] == e0[i] || std::isnan(e0[i])) << k;
          }
          continue;
        }
        ++settled;
        EXPECT_EQ(st, 0) << "point " << k << " " << n0[i] << " " << e0[i];
        const auto over = [&](double x, double y) { return std::fabs(x - y) - tol; };
        const double d = std::fmax(over(n[k], pn), over(e[k], pe));
        if (d > worst) {
          worst = d;
          worst_k = k;
        }
      }
      EXPECT_LE(worst, 0.0) << "point " << worst_k;
      // Most of the grid is within the zone: the kernel takes the bulk of it.
      EXPECT_GT(settled, n.size() / 4);
    }
  }
}

TEST(PtgTmN, ServesOnlyCheckedTransverseMercator) {
  const geo_lab utm = label("utm32_euref89"), geo = label("geo_euref89"),
                lcc = label("etrs-lcc");
  EXPECT_FALSE(gk::engine::ptg_tm_n_serves(&utm, 11));
  EXPECT_FALSE(gk::engine::ptg_tm_n_serves(&utm, 0));
  EXPECT_FALSE(gk::engine::ptg_tm_n_serves(&geo, -1));
  EXPECT_FALSE(gk::engine::ptg_tm_n_serves(&lcc, -1));
  EXPECT_FALSE(gk::engine::ptg_tm_n_serves(nullptr, -1));
}

}  // namespace
