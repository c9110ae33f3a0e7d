// Angle reduction used on every projected point; inline so the projections pay no call.
#pragma once

#include <cmath>
#include <numbers>

namespace gk {

// Geographic input beyond these is refused, not reduced: a latitude past a pole by more than a
// rounding error is no point, and a longitude of more than 16 turns is no real input (its
// reduction would keep ever fewer digits; from 1e16 rad on, none at all).
inline constexpr double kMaxLatitude = std::numbers::pi / 2 + 1e-10;
inline constexpr double kMaxLongitude = 32 * std::numbers::pi;

// True for a latitude and longitude (radians) that a geographic input may hold.
inline bool geographic_in_range(double N, double E) {
  return std::fabs(N) <= kMaxLatitude && std::fabs(E) <= kMaxLongitude;
}

// Into -pi..pi by whole turns; exactly +-pi stays as it is. remainder() is exact, so a value
// already in range is returned bit for bit.
inline double reduce_angle(double x) {
  constexpr double pi = std::numbers::pi;
  if (x >= -pi && x <= pi) return x;
  return std::remainder(x, 2.0 * pi);
}

}  // namespace gk
