// Spherical triangle from two sides and the included angle, by Napier's analogies. The
// oblique stereographic projection turns its sphere with it.

#include <cmath>

#include "engine/angle.hpp"
#include "geokern.h"

extern "C" {

GK_API double sftr(double A, double b, double c, double* B, double* C) {
  const double sA = std::sin(A / 2.0), cA = std::cos(A / 2.0);
  const double dm = (b - c) / 2.0, sm = (b + c) / 2.0;
  const double y1 = std::cos(dm) * cA, x1 = std::cos(sm) * sA;  // tan P = y1 / x1
  const double y2 = std::sin(dm) * cA, x2 = std::sin(sm) * sA;  // tan M = y2 / x2
  const double P = std::atan2(y1, x1);
  const double M = std::atan2(y2, x2);
  if (B != nullptr) *B = gk::reduce_angle(P + M);
  if (C != nullptr) *C = gk::reduce_angle(P - M);
  return gk::reduce_angle(2.0 * std::atan2(std::hypot(y2, x2), std::hypot(y1, x1)));
}

}  // extern "C"
