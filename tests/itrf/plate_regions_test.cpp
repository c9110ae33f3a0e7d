// itrf_trans with a cartesian input places most points by the rectangles of the plate found
// last instead of converting them and searching: on the bundled data, the plates, statuses and
// coordinates are those of the conversion and the search for every point, for runs of points
// on one plate, points on and beside the edges of the rectangles (quick boxes and caps, grid
// cells), beside the outlines' vertices, at the poles and the 180 degree meridian, and at and
// beyond the heights where the conversion is skipped.
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "itrf/itrf_fixture.hpp"
#include "itrf/itrf_trans.hpp"

namespace {

using gk::test::ItrfOut;
using gk::test::kDeg;
using Point = std::array<double, 3>;

class PlateRegions : public gk::test::ItrfDir {
 protected:
  void SetUp() override {
    ItrfDir::SetUp();
    use_bundled();
    geo = label("geoEitrf14");
  }
  void TearDown() override {
    gk::itrf::use_plate_regions(true);
    ItrfDir::TearDown();
  }

 public:
  // A point of latitude and longitude (degrees) and ellipsoidal height, cartesian.
  Point at(double b, double l, double h = 0.0) {
    Point X{};
    EXPECT_EQ(gtc(&geo, +1, b * kDeg, l * kDeg, h, &X[0], &X[1], &X[2], "", nullptr), 0) << b << " " << l;
    return X;
  }

 protected:
  // The points in order, from a fresh state, with or without the rectangles.
  std::vector<ItrfOut> run(const std::vector<Point>& points, const char* in, const char* out, const char* model,
                           bool regions) {
    gk::test::itrf_close();
    gk::itrf::use_plate_regions(regions);
    geo_lab a = label(in), b = label(out);
    std::vector<ItrfOut> r;
    r.reserve(points.size());
    for (const Point& p : points) r.push_back(gk::test::itrf(a, b, p.data(), a.u_c_lab.date_jd, model));
    return r;
  }
  // Both runs agree point by point (coordinates to the bit); returns the points placed by a
  // rectangle.
  long compare(const std::vector<Point>& points, const char* in, const char* out, const char* model) {
    const std::vector<ItrfOut> exact = run(points, in, out, model, false);
    const long before = gk::itrf::plate_region_hits();
    const std::vector<ItrfOut> fast = run(points, in, out, model, true);
    const long hits = gk::itrf::plate_region_hits() - before;
    int differ = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
      const ItrfOut &e = exact[i], &f = fast[i];
      bool same = e.status == f.status && e.plate_found == f.plate_found && e.plm_ep == f.plm_ep &&
                  std::string(e.plate_name) == f.plate_name && std::string(e.plm_used) == f.plm_used;
      for (int k = 0; k < 3; ++k)
        same = same && (e.crd[k] == f.crd[k] || (std::isnan(e.crd[k]) && std::isnan(f.crd[k])));
      if (!same && ++differ < 10) {
        ADD_FAILURE() << "point " << i << " (" << points[i][0] << ", " << points[i][1] << ", " << points[i][2]
                      << "): status " << f.status << " plate " << f.plate_name << " crd " << f.crd[0] << " "
                      << f.crd[1] << " " << f.crd[2] << " instead of status " << e.status << " plate "
                      << e.plate_name << " crd " << e.crd[0] << " " << e.crd[1] << " " << e.crd[2];
      }
    }
    EXPECT_EQ(differ, 0) << points.size() << " points, " << hits << " placed by rectangles";
    return hits;
  }
  geo_lab geo{};
};

// Latitude and longitude offsets (radians) about an edge: on it, within the margin of the
// rectangles and beyond it, on both sides.
const double kOffsets[] = {0.0, 1e-12, -1e-12, 3e-9, -3e-9, 1e-8, -1e-8, 2e-8, -2e-8, 1e-6, -1e-6};

// Runs of points on one plate, with edges of the rectangles in between.
std::vector<Point> survey(PlateRegions& t) {
  std::vector<Point> pts;
  // Tracks over several plates, steps of a few kilometres, heights from below sea level to
  // mountain tops.
  const double heights[] = {0.0, 250.0, -30.0, 8800.0, 41.5};
  struct Track {
    double b, l, db, dl;
  } tracks[] = {{54.0, 3.0, 0.013, 0.021}, {30.0, -20.0, 0.05, 0.3},  {-40.0, 140.0, 0.11, 0.13},
                {10.0, 170.0, 0.02, 0.1},  {-70.0, -60.0, 0.3, 0.07}, {80.0, -170.0, 0.04, 0.9},
                {36.0, 20.0, 0.01, 0.05},  {-5.0, -80.0, 0.07, -0.07}};
  for (const auto& tr : tracks) {
    for (int k = 0; k < 400; ++k) {
      double b = tr.b + tr.db * k, l = tr.l + tr.dl * k + 0.003 * std::sin(k);
      if (b > 89.9) b = 89.9;
      l = std::remainder(l, 360.0);
      pts.push_back(t.at(b, l, heights[k % 5]));
    }
  }
  // The quick boxes and caps of the bundled file: runs inside, then every edge with offsets.
  struct Box {
    double b0, b1, l0, l1;
  } boxes[] = {{41.51, 84.49, 9.51, 103.99},   {-46.99, 33.49, -10.99, 26.49}, {-52.49, -1.51, -62.99, -18.01},
               {0.01, 26.49, 67.51, 91.49},    {-51.49, 34.49, -171.99, -118.01}, {36.01, 89.49, -120.49, -35.51}};
  for (const auto& bx : boxes) {
    const double bm = (bx.b0 + bx.b1) / 2, lm = (bx.l0 + bx.l1) / 2;
    for (double edge_b : {bx.b0, bx.b1}) {
      for (double d : kOffsets) {
        pts.push_back(t.at(bm, lm));
        pts.push_back(t.at(bm + 0.5, lm + 0.5));
        pts.push_back(t.at(edge_b + d / kDeg, lm));
      }
    }
    for (double edge_l : {bx.l0, bx.l1}) {
      for (double d : kOffsets) {
        pts.push_back(t.at(bm, lm));
        pts.push_back(t.at(bm - 0.5, lm));
        pts.push_back(t.at(bm, edge_l + d / kDeg));
      }
    }
  }
  for (double cap : {86.8149, -66.1732}) {
    for (double d : kOffsets) {
      const double inner = cap > 0 ? 88.0 : -80.0;
      pts.push_back(t.at(inner, 10.0));
      pts.push_back(t.at(inner, -100.0));
      pts.push_back(t.at(cap + d / kDeg, 45.0));
      pts.push_back(t.at(cap + d / kDeg, -135.0));
    }
  }
  // Grid cells of one plate west of the Eurasian box (whole degrees are their edges).
  for (int b = 50; b <= 60; ++b) {
    for (int l = 1; l <= 9; ++l) {
      for (double d : kOffsets) {
        pts.push_back(t.at(b + 0.5, l + 0.5));
        pts.push_back(t.at(b + 0.4, l + 0.6));
        pts.push_back(t.at(b + d / kDeg, l + 0.5));
        pts.push_back(t.at(b + 0.5, l + d / kDeg));
      }
    }
  }
  // The poles and the 180 degree meridian.
  for (double b : {90.0, 90.0 - 1e-7, 89.99, -90.0, -90.0 + 1e-7, -89.99}) {
    for (double l : {0.0, 180.0, -180.0, 179.9999999, -179.9999999, 33.0}) {
      pts.push_back(t.at(b > 0 ? 88.0 : -88.0, l));
      pts.push_back(t.at(b, l));
    }
  }
  for (double b : {-50.0, -20.0, 0.0, 30.0, 66.0}) {
    for (double d : kOffsets) {
      pts.push_back(t.at(b, 179.0));
      pts.push_back(t.at(b, 180.0 - std::fabs(d) / kDeg));
      pts.push_back(t.at(b, -180.0 + std::fabs(d) / kDeg));
    }
  }
  return pts;
}

TEST_F(PlateRegions, SurveyGivesWhatTheSearchGives) {
  const std::vector<Point> pts = survey(*this);
  const long hits = compare(pts, "crt_itrf14 20150101", "crt_itrf14 20250101", "nnr_itrf14");
  // Most points are placed so (else this test would prove nothing of them).
  EXPECT_GT(hits, static_cast<long>(pts.size()) / 3) << pts.size();
  // Geographic output, another model and frame.
  compare(pts, "crt_itrf20 20150101", "geoEitrf20 20250101", "nnr_itrf20");
}

// Beside the vertices of the outlines, each after a point of the same run some way off.
TEST_F(PlateRegions, OutlinesGiveWhatTheSearchGives) {
  const std::string bin = read("itrf_plat.bin");
  auto value = [&](std::size_t at) {
    double v;
    std::memcpy(&v, bin.data() + at, 8);
    return v;
  };
  std::vector<Point> pts;
  for (int k = 0; k < GK_PLATES && 64 * (k + 1) <= static_cast<int>(bin.size()); ++k) {
    int16_t plate, type;
    int32_t adr, size;
    std::memcpy(&plate, bin.data() + 64 * k, 2);
    std::memcpy(&type, bin.data() + 64 * k + 2, 2);
    std::memcpy(&size, bin.data() + 64 * k + 4, 4);
    std::memcpy(&adr, bin.data() + 64 * k + 12, 4);
    if (plate <= 0) break;
    if (size <= 0) continue;
    const int n = static_cast<int>(value(adr));
    for (int v = 0; v < n; v += 11) {
      const double b = value(adr + 8 + 16 * v) / kDeg;
      double l = value(adr + 16 + 16 * v) / kDeg;
      if (type == 5) l = std::remainder(l - 180.0, 360.0);
      for (double d : {0.0, 1e-9, -1e-8, 1e-6, -1e-6}) {
        pts.push_back(at(std::fmin(89.9, b + 0.3), l));
        pts.push_back(at(std::fmin(89.9, b + 0.3), l + 0.05));
        pts.push_back(at(b + d / kDeg, l - d / kDeg));
      }
    }
  }
  ASSERT_GT(pts.size(), 1000u);
  compare(pts, "crt_itrf14 20150101", "crt_itrf14 20250101", "nnr_itrf14");
}

// Heights at and beyond the limits within which the conversion is skipped (5 km below the
// poles, 100 km above the equator), the centre and no number: the statuses of the conversion.
TEST_F(PlateRegions, HeightsAtTheLimits) {
  const double a = geo.u_c_lab.a, f = geo.u_c_lab.f, bpol = a * (1.0 - f);
  std::vector<Point> pts;
  for (double b = -90.0; b <= 90.0; b += 7.5) {
    for (double l : {-170.0, 12.0, 100.0}) {
      const double cb = std::cos(b * kDeg), sb = std::sin(b * kDeg);
      const double cl = std::cos(l * kDeg), sl = std::sin(l * kDeg);
      for (double r : {bpol - 5000.0 + 1.0, bpol - 5000.0 - 1.0, bpol - 20000.0, a + 100000.0 - 1.0,
                       a + 100000.0 + 1.0, a + 1e6, 1e6, 1.0}) {
        pts.push_back(at(b, l, 0.0));
        pts.push_back({r * cb * cl, r * cb * sl, r * sb});
      }
    }
  }
  const double nan = std::numeric_limits<double>::quiet_NaN();
  pts.push_back({0.0, 0.0, 0.0});
  pts.push_back({nan, 1.0, 2.0});
  pts.push_back({1e300, 1e300, 1e300});
  compare(pts, "crt_itrf14 20150101", "crt_itrf14 20250101", "nnr_itrf14");
  // Without plate motion every point within the limits skips the conversion.
  compare(pts, "crt_itrf14 20150101", "crt_itrf08 20150101", "");
  compare(pts, "crt_itrf14 20150101", "geoEitrf08 20150101", "");
}

}  // namespace
