// The horizon workaround over the core built here, with the real Danish systems s34j, s34s and
// s45b: the fitted maps pass through the core's own results at the three reference points
// (solved here independently, by Cramer's rule), take over exactly where the core refuses a
// point, leave the core's results alone where it succeeds, chain two local systems through
// "utm32_wgs84", and do not help systems that are not local.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

#include "geokern.h"
#include "wrapper_api.hpp"

namespace {

struct Local {
  const char* name;
  double ref[3][2];  // "utm32_wgs84" (E, N) of the three reference points
};
const Local kLocal[] = {
    {"s34j", {{432669, 6032169}, {665123, 6032169}, {548896, 6412495}}},
    {"s34s", {{612490, 6038685}, {742667, 6038685}, {677578.5, 6251384}}},
    {"s45b", {{850731, 6092551}, {897921, 6092551}, {874326, 6160489}}},
};

// UTM 32 points that no local system covers: the core refuses them (status -3).
constexpr double kBeyond[][2] = {{300000, 5500000}, {950000, 6300000}, {450000, 6500000}};

// t = c0 + c1 u + c2 v through three points, by Cramer's rule.
struct Plane {
  double c0, c1, c2;
  double operator()(double u, double v) const { return c0 + c1 * u + c2 * v; }
};
Plane through(const double u[3], const double v[3], const double t[3]) {
  auto det = [](double a, double b, double c, double d, double e, double f, double g, double h,
                double i) { return a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g); };
  const double d = det(1, u[0], v[0], 1, u[1], v[1], 1, u[2], v[2]);
  return {det(t[0], u[0], v[0], t[1], u[1], v[1], t[2], u[2], v[2]) / d,
          det(1, t[0], v[0], 1, t[1], v[1], 1, t[2], v[2]) / d,
          det(1, u[0], t[0], 1, u[1], t[1], 1, u[2], t[2]) / d};
}

// The four maps of one local system, from the core's results at the reference points.
struct Maps {
  Plane x, y;  // UTM (E, N) -> local x, y
  Plane e, n;  // local (x, y) -> UTM E, N
};

class HorizonReal : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(GEOXF_InitLibrary(), GEOXF_OK);
    utm = GEOXF_CreateProjectionHandle("utm32_wgs84");
    ASSERT_NE(utm, nullptr);
    // The core's own results at the reference points, with the workaround off.
    for (int k = 0; k < 3; ++k) {
      double e[3], n[3], x[3], y[3];
      for (int i = 0; i < 3; ++i) {
        e[i] = kLocal[k].ref[i][0];
        n[i] = kLocal[k].ref[i][1];
        double z = 0;
        ASSERT_EQ(GEOXF_Transform("utm32_wgs84", kLocal[k].name, e[i], n[i], 0, &x[i], &y[i], &z),
                  GEOXF_OK)
            << kLocal[k].name << " reference point " << i;
      }
      maps[k] = {through(e, n, x), through(e, n, y), through(x, y, e), through(x, y, n)};
    }
  }
  void TearDown() override {
    GEOXF_ReleaseProjectionHandle(utm);
    GEOXF_TerminateLibrary();
  }

  // One transformation through handles of two labels; the handles stay cached.
  struct Result {
    int r, status;
    double x, y, z;
  };
  Result via(const char* from, const char* to, double x, double y, double z = 25.0) {
    GEOXF_HANDLE a = GEOXF_CreateProjectionHandle(from);
    GEOXF_HANDLE b = GEOXF_CreateProjectionHandle(to);
    EXPECT_TRUE(a && b) << from << " " << to;
    Result out{-1, 99, -1, -1, -1};
    out.r = GEOXF_TransformViaHandle(a, b, x, y, z, &out.x, &out.y, &out.z, &out.status);
    GEOXF_ReleaseProjectionHandle(a);
    GEOXF_ReleaseProjectionHandle(b);
    return out;
  }

  GEOXF_HANDLE utm = nullptr;
  std::array<Maps, 3> maps{};
};

TEST_F(HorizonReal, ReferencePointsAreTransformedByTheCore) {
  // The fits need real results: every reference point lies where the core still answers
  // (at most a warning), and the maps found from them are proper (non-degenerate) planes.
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(kLocal[k].name);
    for (const auto& p : kLocal[k].ref) {
      const Result r = via("utm32_wgs84", kLocal[k].name, p[0], p[1]);
      EXPECT_EQ(r.r, GEOXF_OK);
      EXPECT_GE(r.status, -2);
    }
    const Maps& m = maps[k];
    // A similarity close to the identity in scale (both systems are conformal and metric).
    EXPECT_NEAR(std::hypot(m.x.c1, m.x.c2), 1.0, 1e-3);
    // Forward then inverse is the identity: dE/dE of the composition is 1.
    EXPECT_NEAR(m.e.c1 * m.x.c1 + m.e.c2 * m.y.c1, 1.0, 1e-9);
  }
}

TEST_F(HorizonReal, RefusedUtmPointGoesThroughTheForwardFit) {
  for (int k = 0; k < 3; ++k) {
    for (const auto& p : kBeyond) {
      SCOPED_TRACE(std::string(kLocal[k].name) + " E " + std::to_string(p[0]));
      const Result off = via("utm32_wgs84", kLocal[k].name, p[0], p[1]);
      ASSERT_EQ(off.status, -3) << "the point must be beyond the core's domain";
      EXPECT_EQ(off.r, GEOXF_TRANSFORM_FAILED);

      GEOXF_EnableHorizonWorkaround(1);
      const Result on = via("utm32_wgs84", kLocal[k].name, p[0], p[1]);
      GEOXF_EnableHorizonWorkaround(0);
      EXPECT_EQ(on.r, GEOXF_OK);
      EXPECT_EQ(on.status, -2);
      EXPECT_EQ(on.z, 0.0);
      EXPECT_NEAR(on.x, maps[k].x(p[0], p[1]), 1e-6);
      EXPECT_NEAR(on.y, maps[k].y(p[0], p[1]), 1e-6);
    }
  }
}

TEST_F(HorizonReal, RefusedLocalPointGoesThroughTheInverseFit) {
  for (int k = 0; k < 3; ++k) {
    for (const auto& p : kBeyond) {
      // The local point that the forward fit gives for a refused UTM point.
      const double x = maps[k].x(p[0], p[1]), y = maps[k].y(p[0], p[1]);
      SCOPED_TRACE(std::string(kLocal[k].name) + " x " + std::to_string(x));
      const Result off = via(kLocal[k].name, "utm32_wgs84", x, y);
      ASSERT_LE(off.status, -2) << "the point must be at or beyond the core's domain";

      GEOXF_EnableHorizonWorkaround(1);
      const Result on = via(kLocal[k].name, "utm32_wgs84", x, y);
      GEOXF_EnableHorizonWorkaround(0);
      EXPECT_EQ(on.r, GEOXF_OK);
      EXPECT_EQ(on.status, -2);
      EXPECT_EQ(on.z, 0.0);
      EXPECT_NEAR(on.x, maps[k].e(x, y), 1e-6);
      EXPECT_NEAR(on.y, maps[k].n(x, y), 1e-6);
      // Three points fit both ways exactly: the inverse fit undoes the forward one.
      EXPECT_NEAR(on.x, p[0], 1e-4);
      EXPECT_NEAR(on.y, p[1], 1e-4);
    }
  }
}

TEST_F(HorizonReal, PointsTheCoreTransformsKeepTheCoresResult) {
  const struct {
    const char* local;
    int k;
    double e, n;
  } inside[] = {
      {"s34j", 0, 560000, 6200000}, {"s34s", 1, 700000, 6100000}, {"s45b", 2, 880000, 6130000}};
  for (const auto& c : inside) {
    SCOPED_TRACE(c.local);
    const Result off = via("utm32_wgs84", c.local, c.e, c.n);
    ASSERT_EQ(off.r, GEOXF_OK);
    ASSERT_GE(off.status, -1);
    GEOXF_EnableHorizonWorkaround(1);
    const Result on = via("utm32_wgs84", c.local, c.e, c.n);
    const Result back = via(c.local, "utm32_wgs84", on.x, on.y);
    GEOXF_EnableHorizonWorkaround(0);
    EXPECT_EQ(on.r, GEOXF_OK);
    EXPECT_EQ(on.status, off.status);
    EXPECT_EQ(on.x, off.x);
    EXPECT_EQ(on.y, off.y);
    EXPECT_EQ(on.z, off.z);
    EXPECT_EQ(back.status, off.status);
    EXPECT_NEAR(back.x, c.e, 1e-3);
    EXPECT_NEAR(back.y, c.n, 1e-3);
    // Inside the triangle of reference points the fitted plane stays near the core: the
    // fallback is continuous with the real transformation at the edge of the domain.
    const Maps& m = maps[c.k];
    EXPECT_LT(std::hypot(on.x - m.x(c.e, c.n), on.y - m.y(c.e, c.n)), 50.0);
  }
}

TEST_F(HorizonReal, TwoLocalSystemsChainThroughUtm) {
  // A s34j point beyond the horizon to s45b: inverse fit of s34j, then the core refuses the
  // UTM point for s45b too, so the forward fit of s45b follows.
  const double* p = kBeyond[0];
  const double x = maps[0].x(p[0], p[1]), y = maps[0].y(p[0], p[1]);
  const Result off = via("s34j", "s45b", x, y);
  ASSERT_LE(off.status, -2);
  GEOXF_EnableHorizonWorkaround(1);
  const Result on = via("s34j", "s45b", x, y);
  double gx = 0, gy = 0, gz = 0;
  const int by_labels = GEOXF_Transform("s34j", "s45b", x, y, 0, &gx, &gy, &gz);
  GEOXF_EnableHorizonWorkaround(0);
  EXPECT_EQ(on.r, GEOXF_OK);
  EXPECT_EQ(on.status, -2);
  EXPECT_EQ(on.z, 0.0);
  const double e = maps[0].e(x, y), n = maps[0].n(x, y);
  EXPECT_NEAR(on.x, maps[2].x(e, n), 1e-5);
  EXPECT_NEAR(on.y, maps[2].y(e, n), 1e-5);
  EXPECT_EQ(by_labels, GEOXF_OK);
  EXPECT_EQ(gx, on.x);
  EXPECT_EQ(gy, on.y);
}

TEST_F(HorizonReal, SystemsThatAreNotLocalGetNoFallback) {
  // kk and os are Danish local systems too, but not among the three the workaround fits.
  GEOXF_EnableHorizonWorkaround(1);
  for (const char* other : {"kk", "os"}) {
    SCOPED_TRACE(other);
    const Result r = via("utm32_wgs84", other, kBeyond[0][0], kBeyond[0][1]);
    ASSERT_LE(r.status, -3) << "the point must be beyond the core's domain";
    EXPECT_EQ(r.r, GEOXF_TRANSFORM_FAILED);
  }
  GEOXF_EnableHorizonWorkaround(0);
}

}  // namespace
