// The array call against its reference, a loop of the one-point call over the same points:
// per point the same result code and status, coordinates within a tolerance, and the same
// outputs left untouched (every output starts from a value of its own, so an untouched one is
// seen as that value).
#ifndef GK_TESTS_WRAPPER_BATCH_COMPARE_HPP
#define GK_TESTS_WRAPPER_BATCH_COMPARE_HPP

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "wrapper_api.hpp"

struct BatchPoint {
  double x, y, z;
};

struct BatchRun {
  std::vector<double> x, y, z;
  std::vector<int> status, result;
  int worst = -1;  // the array call's return; the loop's largest code

  explicit BatchRun(std::size_t n) : status(n), result(n) {
    for (std::size_t k = 0; k < n; ++k) {
      x.push_back(-1e6 - static_cast<double>(k));
      y.push_back(-2e6 - static_cast<double>(k));
      z.push_back(-3e6 - static_cast<double>(k));
      status[k] = 1000 + static_cast<int>(k);
      result[k] = -1000 - static_cast<int>(k);
    }
  }
};

inline BatchRun loop_of_one(const WrapperApi& w, GEOXF_HANDLE in, GEOXF_HANDLE out,
                            const std::vector<BatchPoint>& p) {
  BatchRun r(p.size());
  r.worst = GEOXF_OK;
  for (std::size_t k = 0; k < p.size(); ++k) {
    r.result[k] = w.via(in, out, p[k].x, p[k].y, p[k].z, &r.x[k], &r.y[k], &r.z[k], &r.status[k]);
    r.worst = std::max(r.worst, r.result[k]);
  }
  return r;
}

inline BatchRun array_call(const WrapperApi& w, GEOXF_HANDLE in, GEOXF_HANDLE out,
                           const std::vector<BatchPoint>& p) {
  BatchRun r(p.size());
  std::vector<double> x, y, z;
  for (const BatchPoint& q : p) {
    x.push_back(q.x);
    y.push_back(q.y);
    z.push_back(q.z);
  }
  r.worst = w.via_n(in, out, static_cast<int>(p.size()), x.data(), y.data(), z.data(), r.x.data(),
                    r.y.data(), r.z.data(), r.status.data(), r.result.data());
  return r;
}

inline bool same_value(double a, double b, double tolerance) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  return a == b || std::fabs(a - b) <= tolerance;
}

// xy_tolerance for x and y (metres, or radians for a geographic output), 5e-9 m for z.
inline void expect_same(const BatchRun& got, const BatchRun& want, double xy_tolerance,
                        const std::string& what) {
  EXPECT_EQ(got.worst, want.worst) << what;
  for (std::size_t k = 0; k < want.result.size(); ++k) {
    EXPECT_EQ(got.result[k], want.result[k]) << what << " point " << k;
    EXPECT_EQ(got.status[k], want.status[k]) << what << " point " << k;
    EXPECT_PRED3(same_value, got.x[k], want.x[k], xy_tolerance) << what << " point " << k;
    EXPECT_PRED3(same_value, got.y[k], want.y[k], xy_tolerance) << what << " point " << k;
    EXPECT_PRED3(same_value, got.z[k], want.z[k], 5e-9) << what << " point " << k;
  }
}

#endif
