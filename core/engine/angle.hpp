// Angle reduction used on every projected point; inline so the projections pay no call.
#pragma once

#include <cmath>
#include <numbers>

namespace gk {

// Into -pi..pi by whole turns; exactly +-pi stays as it is. remainder() is exact, so a value
// already in range is returned bit for bit.
inline double reduce_angle(double x) {
  constexpr double pi = std::numbers::pi;
  if (x >= -pi && x <= pi) return x;
  return std::remainder(x, 2.0 * pi);
}

}  // namespace gk
