// Gauss's mid-latitude formulas for short geodesics. Differences of latitude, longitude and
// azimuth are series in the mid-point values; the second-order terms come from an expansion of
// the geodesic equations on both sides of the line's middle (tools/gauss_midlat_series.py).
// With u = s sin(az_m)/N_m, v = s cos(az_m)/N_m, t = tan(phi_m), q = e'2 cos2(phi_m):
//   dphi = v (1+q) (1 + A),  dlam = u / cos(phi_m) (1 + B),  daz = u t (1 + C)
// The neglected terms are of fourth order: about s (s/R)^4, well below a millimetre for the
// lengths where the library uses them.

#include <cmath>

#include "engine/angle.hpp"
#include "engine/geodesic.hpp"
#include "geokern.h"

namespace {

struct Terms {
  double A, B, C;
};

Terms second_order(double u, double v, double t, double q) {
  const double u2 = u * u, v2 = v * v, t2 = t * t;
  return {(2 * u2 + 3 * t2 * u2 + 2 * q * u2 - 3 * q * v2 + 3 * q * t2 * v2 - 3 * q * q * v2 -
           12 * q * q * t2 * v2) / 24,
          (t2 * u2 - v2 - q * v2 + 9 * q * t2 * v2) / 24,
          (2 * u2 + 2 * v2 + t2 * u2 + 2 * q * u2 + 7 * q * v2 + 9 * q * t2 * v2 + 5 * q * q * v2) /
              24};
}

// Above this |latitude| (about 86 degrees) the series in tan(phi) is not trusted.
constexpr double kMaxLat = 1.500983156715123501;
constexpr int kMaxIter = 50;

}  // namespace

namespace gk::geodesic {

int gauss_inverse(double a, double f, double B1, double B2, double L1, double L2, double* A1,
                  double* A2, double* S) {
  f = flattening(f);
  const double ep2 = f * (2 - f) / ((1 - f) * (1 - f));
  const double c = a / (1 - f);
  const double phim = (B1 + B2) / 2, dphi = B2 - B1;
  const double dlam = reduce_angle(L2 - L1);
  const double cm = std::cos(phim), t = std::tan(phim);
  const double q = ep2 * cm * cm, V2 = 1 + q;
  const double Nm = c / std::sqrt(V2);
  const double v0 = dphi / V2, u0 = dlam * cm;
  const Terms k = second_order(u0, v0, t, q);
  const double v = v0 / (1 + k.A), u = u0 / (1 + k.B);
  const double s = Nm * std::hypot(u, v);
  const double azm = std::atan2(u, v);
  const double daz = u * t * (1 + second_order(u, v, t, q).C);
  *S = s;
  *A1 = reduce_angle(azm - daz / 2);
  *A2 = reduce_angle(azm + daz / 2);
  if (s < 0.01 * a) return 0;
  return s < 0.03 * a ? 1 : 2;
}

}  // namespace gk::geodesic

extern "C" GK_API int gmb1(double a, double f, double B1, double* B2, double L1, double* L2,
                           double A1, double* A2, double S) {
  using namespace gk::geodesic;
  f = flattening(f);
  const double ep2 = f * (2 - f) / ((1 - f) * (1 - f));
  const double c = a / (1 - f);
  double dphi = 0, dlam = 0, daz = 0;
  double phim = B1, azm = A1;
  for (int it = 0; it < kMaxIter; ++it) {
    const double cm = std::cos(phim), t = std::tan(phim);
    const double q = ep2 * cm * cm;
    const double Nm = c / std::sqrt(1 + q);
    const double u = S * std::sin(azm) / Nm, v = S * std::cos(azm) / Nm;
    const Terms k = second_order(u, v, t, q);
    const double nphi = v * (1 + q) * (1 + k.A);
    const double nlam = u / cm * (1 + k.B);
    const double naz = u * t * (1 + k.C);
    const bool done = std::fabs(nphi - dphi) <= 1e-13 && std::fabs(naz - daz) <= 1e-13 &&
                      std::fabs(nlam - dlam) <= 1e-13;
    dphi = nphi;
    dlam = nlam;
    daz = naz;
    if (done) break;
    phim = B1 + dphi / 2;
    azm = A1 + daz / 2;
  }
  *B2 = B1 + dphi;
  *L2 = L1 + dlam;
  *A2 = gk::reduce_angle(A1 + daz);
  return std::fabs(B1) < kMaxLat && std::fabs(S) < 0.001 * a ? 0 : 1;
}
