// Geographic <-> geocentric cartesian coordinates on the ellipsoid of a coordinate label.
//
// The inverse is Bowring's closed form (tan u = (Z/p)(b/a + a e^2/r)) followed by one fixed
// correction of the latitude, tan phi = (Z + e^2 N sin phi) / p. The closed form alone is off
// by up to 1.6 um near the surface; the correction contracts the error by about e^2, which
// leaves only rounding (about 1e-8 m) from -10 km to beyond geostationary heights, still
// without a loop. The control of a forward conversion uses the closed form alone, whose error
// is a tenth of the tolerance. Near the centre of the earth (inside a few thousand km) neither
// form holds and the control computation reports it.
//
// Every formula works on the two legs of an angle's tangent rather than on the angle: square
// roots and divisions, chained one after the other, are what a point waits for, and the legs
// spare all trigonometric calls but the ones that produce the output angles.
#include <cmath>

#include "engine/angle.hpp"
#include "engine/fastmath.hpp"
#include "geokern.h"

namespace {

// 5e-7 arc-seconds in radians; times a it is the control tolerance (about 15 um).
constexpr double kControlArc = 5e-7 / 206264.80624709636;
constexpr double kHalfPi = 1.5707963267948966;

struct Ellipsoid {
  double a, e2;
  double b_a;  // b / a = sqrt(1 - e^2) = 1 - f
};

// Cartesian coordinates from the sines and cosines of latitude and longitude.
void geo_to_cart(const Ellipsoid& el, double sp, double cp, double sl, double cl, double h,
                 double& X, double& Y, double& Z) {
  const double n = el.a / std::sqrt(1.0 - el.e2 * sp * sp);
  const double nh = n + h;
  X = nh * cp * cl;
  Y = nh * cp * sl;
  Z = (nh - el.e2 * n) * sp;
}

// A cartesian point with a latitude given by the legs of its tangent, tan phi = zl / pl.
struct Geodetic {
  double p, p2, Z;  // distance from the axis (and its square), Z
  double zl, pl;    // legs of the latitude
  double inv_rl;    // 1 / sqrt(zl^2 + pl^2)
  double w;         // sqrt(pl^2 + (1 - e^2) zl^2), so that N = a / (w inv_rl)
  double h;
};

// Bowring's closed form, tan u = Z (b/a + a e^2 / r) / p and
// tan phi = (Z + (a e^2 / (b/a)) sin^3 u) / (p - a e^2 cos^3 u), both multiplied through by
// their denominators (r, then b/a ru^3).
Geodetic bowring(const Ellipsoid& el, double X, double Y, double Z) {
  const double a = el.a, e2 = el.e2, b_a = el.b_a;
  Geodetic g;
  g.Z = Z;
  g.p2 = X * X + Y * Y;
  g.p = std::sqrt(g.p2);
  const double r = std::sqrt(g.p2 + Z * Z);
  const double zu = Z * (b_a * r + a * e2);
  const double pu = g.p * r;
  const double ru2 = zu * zu + pu * pu;
  const double ru3 = ru2 * std::sqrt(ru2);
  g.zl = b_a * Z * ru3 + a * e2 * zu * zu * zu;
  g.pl = b_a * (g.p * ru3 - a * e2 * pu * pu * pu);
  return g;
}

// The correction tan phi = (Z + e^2 N(phi0) sin phi0) / p, where
// N sin phi0 = a zl / sqrt((1 - e^2) zl^2 + pl^2) does not depend on the legs' scale.
void correct(const Ellipsoid& el, Geodetic& g) {
  g.zl = g.Z + el.e2 * el.a * g.zl / std::sqrt((1.0 - el.e2) * g.zl * g.zl + g.pl * g.pl);
  g.pl = g.p;
}

// h = p cos phi + Z sin phi - a sqrt(1 - e^2 sin^2 phi), over the common sqrt(zl^2 + pl^2).
void height(const Ellipsoid& el, Geodetic& g) {
  const double z2 = g.zl * g.zl, p2 = g.pl * g.pl;
  g.inv_rl = 1.0 / std::sqrt(z2 + p2);
  g.w = std::sqrt(p2 + (1.0 - el.e2) * z2);
  g.h = (g.p * g.pl + g.Z * g.zl - el.a * g.w) * g.inv_rl;
}

// The inline atan2 is faster here than the library's; the sines stay with the library, whose
// sincos is the faster of the two.
double longitude(double X, double Y) { return gk::reduce_angle(gk::fm::atan2(Y, X)); }

}  // namespace

extern "C" GK_API int gtc(const geo_lab* lab, int direct, double N, double E, double H,
                          double* Nout, double* Eout, double* Hout, const char* usertxt,
                          FILE* tr_error) {
  const char* unit = direct > 0 ? "sx" : "m ";
  if (lab == nullptr || lab->u_hdr.lab_type != CRD_LAB || direct == 0)
    return t_status(tr_error, usertxt, "gtc", ST_PROGRAM_FAULT, unit, "m ", N, E, H);

  const double f = lab->u_c_lab.f;
  const Ellipsoid el{lab->u_c_lab.a, f * (2.0 - f), 1.0 - f};
  const double tol = el.a * kControlArc;
  // Comparisons are written so that a NaN difference counts as a miss.
  auto within = [tol](double d1, double d2, double d3) {
    return std::fabs(d1) < tol && std::fabs(d2) < tol && std::fabs(d3) < tol;
  };
  double d1, d2, d3;  // control minus input

  if (direct > 0) {
    // A longitude of more than a few turns is no real input: refused, not reduced (a latitude
    // out of range, and any non-number, the control below finds).
    if (std::isfinite(E) && std::fabs(E) > gk::kMaxLongitude)
      return t_status(tr_error, usertxt, "gtc(illegal longitude)", ST_ILLEGAL, unit, "m ", N, E, H);
    E = gk::reduce_angle(E);
    const double sp = std::sin(N), cp = std::cos(N);
    const double sl = std::sin(E), cl = std::cos(E);
    double X, Y, Z;
    geo_to_cart(el, sp, cp, sl, cl, H, X, Y, Z);
    *Nout = X;
    *Eout = Y;
    *Hout = Z;

    Geodetic g = bowring(el, X, Y, Z);
    height(el, g);
    d3 = g.h - H;
    // For a proper latitude whose control lies within a quarter turn, the sines of the latitude
    // and longitude differences stand in for the differences (they agree to 1e-24 relative at
    // the tolerance), scaled by the positive 1/rl and 1/p; anything else takes the arc tangents.
    if (std::fabs(N) <= kHalfPi) {
      const double sdf = (g.zl * cp - g.pl * sp) * g.inv_rl;
      const double cdf = g.pl * cp + g.zl * sp;
      const double sdl_p = Y * cl - X * sl, cdl_p = X * cl + Y * sl;
      if (cdf > 0.0 && cdl_p > 0.0 && within(el.a * sdf, 0.0, d3) &&
          std::fabs(el.a * cp * sdl_p) < tol * g.p)
        return ST_OK;
    }
    d1 = el.a * (gk::fm::atan2(g.zl, g.pl) - N);
    d2 = el.a * cp * gk::reduce_angle(longitude(X, Y) - E);
  } else {
    Geodetic g = bowring(el, N, E, H);
    correct(el, g);
    height(el, g);
    *Nout = gk::fm::atan2(g.zl, g.pl);
    *Eout = longitude(N, E);
    *Hout = g.h;

    // The opposite conversion from the result's sine and cosine, sin phi = zl / rl and
    // cos phi cos lambda = (p / rl)(X / p) = X / rl (which holds on the axis too), with
    // N / rl = a / w.
    const double n_rl = el.a / g.w;
    const double nh_rl = n_rl + g.h * g.inv_rl;
    d1 = nh_rl * N - N;
    d2 = nh_rl * E - E;
    d3 = (nh_rl - el.e2 * n_rl) * g.zl - H;
  }

  if (within(d1, d2, d3)) return ST_OK;
  return t_status(tr_error, usertxt, "gtc", ST_TOLERANCE, unit, "m ", N, E, H, d1, d2, d3);
}
