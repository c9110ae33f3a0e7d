// Radii of curvature, the meridian arc and its inverse. The arc series are sixth order in the
// third flattening n (Helmert's form, as used for the transverse Mercator), far below a
// micrometre on the Earth's ellipsoids.
//
// The series coefficients are a few multiplications from n, so they are formed on each call
// instead of kept in process-wide state.

#include <cmath>
#include <cstdio>

#include "geokern.h"
#include "labels/trc_series.hpp"

namespace {

struct Arc {
  double scale;  // a / (1 + n) * (1 + n^2/4 + n^4/64 + n^6/256): the rectifying radius
  double fwd[5];
  double inv[5];
  Arc(double a, double n) {
    const double n2 = n * n, n3 = n2 * n, n4 = n3 * n, n5 = n4 * n;
    scale = a / (1.0 + n) * (1.0 + n2 / 4.0 + n4 / 64.0 + n4 * n2 / 256.0);
    fwd[0] = -3.0 / 2.0 * n + 9.0 / 16.0 * n3 - 3.0 / 32.0 * n5;
    fwd[1] = 15.0 / 16.0 * n2 - 15.0 / 32.0 * n4;
    fwd[2] = -35.0 / 48.0 * n3 + 105.0 / 256.0 * n5;
    fwd[3] = 315.0 / 512.0 * n4;
    fwd[4] = -693.0 / 1280.0 * n5;
    inv[0] = 3.0 / 2.0 * n - 27.0 / 32.0 * n3 + 269.0 / 512.0 * n5;
    inv[1] = 21.0 / 16.0 * n2 - 55.0 / 32.0 * n4;
    inv[2] = 151.0 / 96.0 * n3 - 417.0 / 128.0 * n5;
    inv[3] = 1097.0 / 512.0 * n4;
    inv[4] = 8011.0 / 2560.0 * n5;
  }
  double arc(double B) const { return scale * (B + gk::trc::sin2_series(fwd, B)); }
  double lat(double s) const {
    const double mu = s / scale;
    return mu + gk::trc::sin2_series(inv, mu);
  }
};

}  // namespace

extern "C" {

GK_API double erad(double a, double f, double B, int type) {
  if (f >= 1.0) f = 1.0 / f;
  const double n = f / (2.0 - f);
  const double c = a / (1.0 - f);
  const double ep2 = f * (2.0 - f) / ((1.0 - f) * (1.0 - f));
  auto V2 = [ep2](double phi) {
    const double cb = std::cos(phi);
    return 1.0 + ep2 * cb * cb;
  };
  switch (type) {
    case 'N':
      return c / std::sqrt(V2(B));
    case 'M': {
      const double v2 = V2(B);
      return c / (v2 * std::sqrt(v2));
    }
    case 'R':
      return c / V2(B);
    case 'r':
      return c / std::sqrt(V2(B)) * std::cos(B);
    case 'G': {
      const double R = c / V2(B);
      return 1.0 / (R * R);
    }
    case 'K': {
      const double R = c / V2(Arc(a, n).lat(B));
      return 1.0 / (2.0 * R * R);
    }
    case 'Q':
      return Arc(a, n).arc(B);
    case 'L':
      return Arc(a, n).lat(B);
    default:
      std::fprintf(stderr, "\n*** undef. call of erad with type %c", type);
      return 0.0;
  }
}

}  // extern "C"
