// Geographic <-> geocentric cartesian coordinates on the ellipsoid of a coordinate label.
//
// The inverse is Bowring's closed form (tan u = (Z/p)(b/a + a e^2/r)) followed by one fixed
// correction of the latitude, tan phi = (Z + e^2 N sin phi) / p. The closed form alone is off
// by up to 1.6 um near the surface; the correction contracts the error by about e^2, which
// leaves only rounding (about 1e-8 m) from -10 km to beyond geostationary heights, still
// without a loop. Near the centre of the earth (inside a few thousand km) neither form holds
// and the control computation reports it.
#include <cmath>

#include "geokern.h"

namespace {

// 5e-7 arc-seconds in radians; times a it is the control tolerance (about 15 um).
constexpr double kControlArc = 5e-7 / 206264.80624709636;

void geo_to_cart(double a, double e2, double phi, double lam, double h, double& X, double& Y,
                 double& Z) {
  const double sp = std::sin(phi);
  const double cp = std::cos(phi);
  const double n = a / std::sqrt(1.0 - e2 * sp * sp);
  const double nh = n + h;
  X = nh * cp * std::cos(lam);
  Y = nh * cp * std::sin(lam);
  Z = (nh - e2 * n) * sp;
}

void cart_to_geo(double a, double e2, double X, double Y, double Z, double& phi, double& lam,
                 double& h) {
  const double p = std::sqrt(X * X + Y * Y);
  const double r = std::sqrt(p * p + Z * Z);
  const double b_a = std::sqrt(1.0 - e2);
  const double u = std::atan2(Z * (b_a + a * e2 / r), p);
  const double su = std::sin(u);
  const double cu = std::cos(u);
  double f = std::atan2(Z + (a * e2 / b_a) * su * su * su, p - a * e2 * cu * cu * cu);
  double sf = std::sin(f);
  f = std::atan2(Z + e2 * a / std::sqrt(1.0 - e2 * sf * sf) * sf, p);
  sf = std::sin(f);
  phi = f;
  h = p * std::cos(f) + Z * sf - a * std::sqrt(1.0 - e2 * sf * sf);
  lam = v_red(std::atan2(Y, X));
}

}  // namespace

extern "C" GK_API int gtc(const geo_lab* lab, int direct, double N, double E, double H,
                          double* Nout, double* Eout, double* Hout, const char* usertxt,
                          FILE* tr_error) {
  const char* unit = direct > 0 ? "sx" : "m ";
  if (lab == nullptr || lab->u_hdr.lab_type != CRD_LAB || direct == 0)
    return t_status(tr_error, usertxt, "gtc", ST_PROGRAM_FAULT, unit, "m ", N, E, H);

  const double a = lab->u_c_lab.a;
  const double f = lab->u_c_lab.f;
  const double e2 = f * (2.0 - f);
  double d1, d2, d3;  // control minus input
  if (direct > 0) {
    E = v_red(E);
    double X, Y, Z;
    geo_to_cart(a, e2, N, E, H, X, Y, Z);
    *Nout = X;
    *Eout = Y;
    *Hout = Z;
    double phi, lam, h;
    cart_to_geo(a, e2, X, Y, Z, phi, lam, h);
    d1 = a * (phi - N);
    d2 = a * std::cos(N) * v_red(lam - E);
    d3 = h - H;
  } else {
    double phi, lam, h;
    cart_to_geo(a, e2, N, E, H, phi, lam, h);
    *Nout = phi;
    *Eout = lam;
    *Hout = h;
    double X, Y, Z;
    geo_to_cart(a, e2, phi, lam, h, X, Y, Z);
    d1 = X - N;
    d2 = Y - E;
    d3 = Z - H;
  }

  // Written so that a NaN difference counts as a miss.
  const double tol = a * kControlArc;
  if (std::fabs(d1) < tol && std::fabs(d2) < tol && std::fabs(d3) < tol) return ST_OK;
  return t_status(tr_error, usertxt, "gtc", ST_TOLERANCE, unit, "m ", N, E, H, d1, d2, d3);
}
