// Sine series shared by the projection constants, the latitude conversions and the map
// projections. Kept inline so the per-point paths of ptg pay no call for them.
#pragma once

#include <cmath>

namespace gk::trc {

// S(x) = sum c[k-1] sin(2kx), k = 1..5, by Clenshaw's recurrence, from sin 2x and cos 2x.
inline double sin2_series(const double* c, double s2, double c2) {
  const double w = 2.0 * c2;
  double h1 = c[4];
  double h2 = 0.0;
  for (int k = 3; k >= 0; --k) {
    const double h = c[k] + w * h1 - h2;
    h2 = h1;
    h1 = h;
  }
  return s2 * h1;
}

inline double sin2_series(const double* c, double x) {
  return sin2_series(c, std::sin(2.0 * x), std::cos(2.0 * x));
}

// Complex sine series sum c[k-1] sin(k z) at z = x + iy, added to (re, im), from sin x,
// cos x, sinh y and cosh y (the projections have them at hand without further calls): the
// Clenshaw recurrence with 2 cos z, then sin z * b1.
inline void add_csin_series(const double* c, double sx, double cx, double shy, double chy,
                            double& re, double& im) {
  // 2 cos z = 2 (cos x cosh y - i sin x sinh y)
  const double wr = 2.0 * cx * chy, wi = -2.0 * sx * shy;
  double b1r = c[4], b1i = 0.0, b2r = 0.0, b2i = 0.0;
  for (int k = 3; k >= 0; --k) {
    const double br = c[k] + (wr * b1r - wi * b1i) - b2r;
    const double bi = (wr * b1i + wi * b1r) - b2i;
    b2r = b1r;
    b2i = b1i;
    b1r = br;
    b1i = bi;
  }
  // sin z = sin x cosh y + i cos x sinh y
  const double szr = sx * chy, szi = cx * shy;
  re += szr * b1r - szi * b1i;
  im += szr * b1i + szi * b1r;
}

// The same at z = x + iy from x and y.
inline void add_csin_series(const double* c, double x, double y, double& re, double& im) {
  const double ey = std::exp(y);
  add_csin_series(c, std::sin(x), std::cos(x), 0.5 * (ey - 1.0 / ey), 0.5 * (ey + 1.0 / ey), re,
                  im);
}

// Geographic <-> Gaussian latitude on the label's tables (gauss_to_geo, geo_to_gauss follow
// each other in the label): dir > 0 Gaussian to geographic, dir < 0 the other way.
inline double gauss_lat(const double* tables, int dir, double B) {
  return B + sin2_series(dir > 0 ? tables : tables + 5, B);
}

}  // namespace gk::trc
