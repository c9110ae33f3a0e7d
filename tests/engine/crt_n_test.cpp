// The vector kernels of gtc and ctc against the scalar functions point by point: over the
// globe from pole to pole, longitudes past a half turn, heights from below the sea to beyond
// geostationary orbit and down near the centre of the earth, NaN, and datum shifts whose
// control fails, for two tail lengths of a block. A point a kernel settles is one the scalar
// function passes with status 0, and its results are the scalar ones within 5e-9 m (1e-14 rad;
// two units in the last place for coordinates far above the earth; the vector functions are
// exact to 1-3 units in the last place, the C library's rounded correctly); every other point
// is left untouched and marked for the scalar function.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "driver/gd_fixture.hpp"
#include "engine/crt_n.hpp"
#include "geokern.h"

namespace {

using gk::test::label;

constexpr double kDeg = 3.14159265358979323846 / 180.0;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct Pts {
  std::vector<double> a, b, c;
  void add(double x, double y, double z) {
    a.push_back(x);
    b.push_back(y);
    c.push_back(z);
  }
};

// Geographic points with heights, or (cartesian) the same points through gtc.
Pts points(const geo_lab& lab, bool cartesian) {
  Pts p;
  const double heights[] = {-6.3e6, -2.0e5, -50.0, 0.0, 1234.5, 3.6e7};
  for (int i = -18; i <= 18; ++i)
    for (int j = -19; j <= 19; ++j)
      for (double h : heights) {
        const double lat = 4.999 * i * kDeg, lon = 9.7 * j * kDeg;
        if (!cartesian) {
          p.add(lat, lon, h);
          continue;
        }
        double X, Y, Z;
        gtc(&lab, +1, lat, lon, h, &X, &Y, &Z, "", nullptr);
        p.add(X, Y, Z);
      }
  p.add(kNaN, 0.1, 0.0);
  p.add(55 * kDeg, kNaN, 0.0);
  if (cartesian) {
    p.add(0.0, 0.0, 0.0);
    p.add(0.0, 0.0, 6.35e6);  // on the axis
    p.add(1000.0, 2000.0, 3000.0);
  } else {
    p.add(90.00000001 * kDeg, 0.1, 0.0);
    p.add(55 * kDeg, 101.0, 0.0);  // past 16 turns: gtc refuses it
    p.add(55 * kDeg, 4.0, 0.0);    // past a half turn: gtc reduces it
  }
  return p;
}

using Scalar = std::function<int(double, double, double, double*, double*, double*)>;
using Kernel = std::function<void(double*, double*, double*, bool*, size_t)>;

// The kernel on the points from offset first on, against the scalar function; returns the
// number of points it settled.
size_t check(const Pts& p0, size_t first, const Kernel& kernel, const Scalar& scalar,
             double tol_ab, double tol_c) {
  std::vector<double> a(p0.a.begin() + first, p0.a.end()), b(p0.b.begin() + first, p0.b.end()),
      c(p0.c.begin() + first, p0.c.end());
  const size_t m = a.size();
  std::unique_ptr<bool[]> redo(new bool[m]());
  redo[1] = true;  // marked before: left alone
  kernel(a.data(), b.data(), c.data(), redo.get(), m);
  size_t settled = 0;
  const auto same = [](double x, double y) { return x == y || (std::isnan(x) && std::isnan(y)); };
  for (size_t k = 0; k < m; ++k) {
    const size_t i = first + k;
    if (redo[k]) {
      EXPECT_TRUE(same(a[k], p0.a[i]) && same(b[k], p0.b[i]) && same(c[k], p0.c[i])) << k;
      continue;
    }
    double x, y, z;
    const int st = scalar(p0.a[i], p0.b[i], p0.c[i], &x, &y, &z);
    EXPECT_EQ(st, 0) << "point " << k << ": " << p0.a[i] << " " << p0.b[i] << " " << p0.c[i];
    // Far above the earth (4e7 m) a unit in the last place is 7.5e-9 m: two of them allowed.
    // A route without shifts passes a NaN on with status 0, as ctc does.
    const auto near = [&](double v, double ref, double t) {
      return same(v, ref) || std::fabs(v - ref) <= std::fmax(t, 4.5e-16 * std::fabs(ref));
    };
    EXPECT_TRUE(near(a[k], x, tol_ab) && near(b[k], y, tol_ab) && near(c[k], z, tol_c))
        << "point " << k << ": " << a[k] << "/" << x << " " << b[k] << "/" << y << " " << c[k]
        << "/" << z;
    ++settled;
  }
  return settled;
}

TEST(GtcN, SettlesWhatGtcPassesAndLeavesTheRest) {
  for (const char* name : {"geo_euref89", "geo_rt90g", "geo_ed50"}) {
    const geo_lab lab = label(name);
    for (int direct : {+1, -1}) {
      SCOPED_TRACE(std::string(name) + " direct " + std::to_string(direct));
      ASSERT_TRUE(gk::engine::gtc_n_serves(&lab, direct));
      const Pts p = points(lab, direct < 0);
      const Kernel kernel = [&](double* a, double* b, double* c, bool* redo, size_t m) {
        gk::engine::gtc_n(&lab, direct, a, b, c, redo, m);
      };
      const Scalar scalar = [&](double a, double b, double c, double* x, double* y, double* z) {
        return gtc(&lab, direct, a, b, c, x, y, z, "", nullptr);
      };
      const double tol_ab = direct > 0 ? 5e-9 : 1e-14;
      for (size_t first : {size_t{0}, size_t{3}}) {
        const size_t settled = check(p, first, kernel, scalar, tol_ab, 5e-9);
        // Most of the globe has a positive X or is taken forward: the kernel takes the bulk.
        EXPECT_GT(settled, p.a.size() / 3);
        EXPECT_LT(settled, p.a.size() - 10);
      }
    }
  }
  const geo_lab geo = label("geo_euref89");
  EXPECT_FALSE(gk::engine::gtc_n_serves(&geo, 0));
  EXPECT_FALSE(gk::engine::gtc_n_serves(nullptr, 1));
}

TEST(CtcN, SettlesWhatCtcPassesAndLeavesTheRest) {
  struct Pair {
    const char* from;
    const char* to;
  };
  // Seven parameters each way, ED50's shift, both own shifts, no shift at all.
  for (const Pair pr : {Pair{"crt_euref89", "crt_rt90g"}, Pair{"crt_rt90g", "crt_euref89"},
                        Pair{"crt_ed50", "crt_wgs84"}, Pair{"crt_ed50", "crt_rt90g"},
                        Pair{"crt_wgs84", "crt_euref89"}}) {
    SCOPED_TRACE(std::string(pr.from) + " -> " + pr.to);
    const geo_lab in = label(pr.from), out = label(pr.to);
    const Pts p = points(in, true);
    const Kernel kernel = [&](double* a, double* b, double* c, bool* redo, size_t m) {
      ASSERT_TRUE(gk::engine::ctc_n(&in, &out, a, b, c, redo, m));
    };
    const Scalar scalar = [&](double a, double b, double c, double* x, double* y, double* z) {
      return ctc(&in, &out, a, b, c, x, y, z, "", nullptr);
    };
    for (size_t first : {size_t{0}, size_t{3}})
      EXPECT_GT(check(p, first, kernel, scalar, 5e-9, 5e-9), p.a.size() / 2);
  }
}

// A rotation that is no longer orthogonal: ctc's control fails for every point far from the
// centre, and the kernel leaves them all.
TEST(CtcN, ControlOfTheSimilarityIsKept) {
  const geo_lab in = label("crt_euref89");
  geo_lab out = label("crt_rt90g");
  ASSERT_NE(out.u_c_lab.dtm_shift.type, 0);
  out.u_c_lab.dtm_shift.rot[0][1] += 1e-9;
  const Pts p = points(in, true);
  std::vector<double> a = p.a, b = p.b, c = p.c;
  std::unique_ptr<bool[]> redo(new bool[a.size()]());
  ASSERT_TRUE(gk::engine::ctc_n(&in, &out, a.data(), b.data(), c.data(), redo.get(), a.size()));
  int failing = 0;
  for (size_t k = 0; k < a.size(); ++k) {
    double x, y, z;
    const int st = ctc(&in, &out, p.a[k], p.b[k], p.c[k], &x, &y, &z, "", nullptr);
    if (st == 0) continue;
    ++failing;
    EXPECT_TRUE(redo[k]) << k;
  }
  EXPECT_GT(failing, static_cast<int>(a.size() / 2));
}

}  // namespace
