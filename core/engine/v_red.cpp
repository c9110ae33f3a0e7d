// Angle reductions by whole turns.

#include <numbers>

#include "engine/angle.hpp"
#include "geokern.h"

extern "C" {

GK_API double v_red(double x) { return gk::reduce_angle(x); }

GK_API double v_std(double x) {
  const double r = gk::reduce_angle(x);
  return r < 0.0 ? r + 2.0 * std::numbers::pi : r;
}

}  // extern "C"
