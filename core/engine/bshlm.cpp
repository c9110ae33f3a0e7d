// Bessel's method for long geodesics: the line is mapped onto the auxiliary sphere (reduced
// latitudes), where the triangle pole-P1-P2 is solved exactly; distance and longitude are
// carried between ellipsoid and sphere by Helmert's series in eps. The series are kept to the
// third power of eps (eps is below 0.0017 on terrestrial ellipsoids), which holds distances to
// a few micrometres over half the globe.
//
// Arcs sigma on the auxiliary sphere are counted from the equator crossing (node) of the line.

#include <cmath>
#include <cstdio>
#include <numbers>

#include "engine/angle.hpp"
#include "engine/geodesic.hpp"
#include "geokern.h"

namespace {

using std::numbers::pi;

// Bessel below this |latitude| hands short lines to Gauss's formulas.
constexpr double kGaussMaxLat = 1.500983156715123501;
constexpr int kMaxIter = 20;

}  // namespace

namespace gk::geodesic {

void line_setup(double a, double f, double cos_alpha0, Line& ln) {
  const double ep2 = f * (2 - f) / ((1 - f) * (1 - f));
  const double x = ep2 * cos_alpha0 * cos_alpha0;
  // eps = (sqrt(1+x)-1)/(sqrt(1+x)+1) as a binomial series: no cancellation for small x.
  const double e = x * (1.0 / 4 + x * (-1.0 / 8 + x * (5.0 / 64 + x * (-7.0 / 128 +
                   x * (21.0 / 512 + x * (-33.0 / 1024))))));
  const double e2 = e * e, e3 = e2 * e;
  const double n = f / (2 - f), n2 = n * n;
  ln.eps = e;
  ln.B = a * (1 - f) * (1 + e2 / 4) / (1 - e);
  ln.c1[0] = -e * (1 - 3.0 / 8 * e2) / 2;
  ln.c1[1] = -e2 / 16;
  ln.c1[2] = -e3 / 48;
  ln.c1p[0] = e * (1 - 9.0 / 16 * e2) / 2;
  ln.c1p[1] = 5.0 / 16 * e2;
  ln.c1p[2] = 29.0 / 96 * e3;
  ln.a3 = 1 - (1.0 / 2 - n / 2) * e - (1.0 / 4 + n / 8 - 3.0 / 8 * n2) * e2 -
          (1.0 / 16 + 3.0 / 16 * n + n2 / 16) * e3;
  ln.c3[0] = (1.0 / 4 - n / 4) * e + (1.0 / 8 - n2 / 8) * e2 +
             (3.0 / 64 + 3.0 / 64 * n - n2 / 64) * e3;
  ln.c3[1] = (1.0 / 16 - 3.0 / 32 * n + n2 / 32) * e2 + (3.0 / 64 - n / 32 - 3.0 / 64 * n2) * e3;
  ln.c3[2] = (5.0 / 192 - 3.0 / 64 * n + 5.0 / 192 * n2) * e3;
}

double sin_series(const double c[3], double x) {
  double re = 0, im = 0;
  return clenshaw('s', c, 3, 2 * x, 0.0, &re, &im);
}

}  // namespace gk::geodesic

namespace {

using namespace gk::geodesic;

// Helmert's longitude correction omega - lambda for the arc sigma1 .. sigma1 + sigma.
double lon_correction(double f, double sin_alpha0, const Line& ln, double sigma1, double sigma) {
  return f * sin_alpha0 * ln.a3 *
         (sigma + sin_series(ln.c3, sigma1 + sigma) - sin_series(ln.c3, sigma1));
}

}  // namespace

extern "C" {

GK_API int bshlm1(double a, double f, double B1, double* B2, double L1, double* L2, double A1,
                  double* A2, double S) {
  f = flattening(f);
  // Lengths are compared by magnitude: a negative distance runs the line backwards and is no
  // shorter for it.
  if (std::fabs(S) < 0.008 * a && std::fabs(B1) < kGaussMaxLat) {
    if (gmb1(a, f, B1, B2, L1, L2, A1, A2, S) == 0) return 0;
  }
  const double u1 = std::atan((1 - f) * std::tan(B1));
  const double su1 = std::sin(u1), cu1 = std::cos(u1);
  const double sin_a0 = cu1 * std::sin(A1);
  const double cos_a0 = std::hypot(std::cos(A1), std::sin(A1) * su1);
  Line ln;
  line_setup(a, f, cos_a0, ln);
  const double sigma1 = std::atan2(su1, cu1 * std::cos(A1));
  const double tau2 = sigma1 + sin_series(ln.c1, sigma1) + S / ln.B;
  const double sigma = tau2 + sin_series(ln.c1p, tau2) - sigma1;

  double at_p2 = 0, omega = 0;
  const double colat2 = sftr(A1, pi / 2 - u1, sigma, &at_p2, &omega);
  const double u2 = pi / 2 - colat2;
  *B2 = std::atan2(std::sin(u2), (1 - f) * std::cos(u2));
  *L2 = L1 + omega - lon_correction(f, sin_a0, ln, sigma1, sigma);
  *A2 = gk::reduce_angle(pi - at_p2);
  return std::fabs(S) <= 1e-6 * a ? 1 : 0;
}

GK_API int bshlm2(double a, double f, double B1, double B2, double L1, double L2, double* A1,
                  double* A2, double* S, int branch) {
  f = flattening(f);
  const double ep2 = f * (2 - f) / ((1 - f) * (1 - f));
  const double u1 = std::atan((1 - f) * std::tan(B1));
  const double u2 = std::atan((1 - f) * std::tan(B2));
  const double su1 = std::sin(u1), cu1 = std::cos(u1);
  const double dlam = gk::reduce_angle(L2 - L1);
  const double c1 = std::cos(B1), c2 = std::cos(B2);
  double omega = 2 * dlam / (std::sqrt(1 + ep2 * c1 * c1) + std::sqrt(1 + ep2 * c2 * c2));

  // The branch adds whole turns around the great circle; odd branches take the other way round.
  const bool odd = (branch & 1) != 0;
  const double turns = 2 * pi * ((branch + 1) / 2);

  Line ln{};
  double corr = 0, sigma1 = 0, sigma = 0, alpha1 = 0, alpha2 = 0;
  bool converged = false;
  for (int it = 0; it < kMaxIter; ++it) {
    double at_p1 = 0, at_p2 = 0;
    const double arc = sftr(omega, pi / 2 - u2, pi / 2 - u1, &at_p1, &at_p2);
    sigma = (odd ? -arc : arc) + turns;
    alpha1 = odd ? at_p1 + pi : at_p1;
    alpha2 = odd ? -at_p2 : pi - at_p2;
    const double sin_a0 = cu1 * std::sin(alpha1);
    const double cos_a0 = std::hypot(std::cos(alpha1), std::sin(alpha1) * su1);
    line_setup(a, f, cos_a0, ln);
    sigma1 = std::atan2(su1, cu1 * std::cos(alpha1));
    const double next = lon_correction(f, sin_a0, ln, sigma1, sigma);
    const bool done = std::fabs(next - corr) <= 1e-10 * std::fabs(next);
    corr = next;
    omega = dlam + corr;
    if (done) {
      converged = true;
      break;
    }
  }
  if (!converged) {
    std::fputs("\n***BESSEL-HELMERT konvergerer EJ", stderr);
    *A1 = 0;
    *A2 = 0;
    *S = 0;
    return 2;
  }
  const double s = ln.B * (sigma + sin_series(ln.c1, sigma1 + sigma) - sin_series(ln.c1, sigma1));
  *A1 = gk::reduce_angle(alpha1);
  *A2 = gk::reduce_angle(alpha2);
  *S = s;
  return s <= 1e-6 * a ? 1 : 0;
}

}  // extern "C"
