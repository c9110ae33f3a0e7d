// Map projection with the point scale factor and the meridian convergence.
//
// The coordinates, the control computation, the statuses and the reports are those of ptg: it
// does the work (silently) and the report is rebuilt here under this function's name from the
// same control computation. The pair is taken in the plane-to-geographic step, from the
// quantities of that step:
//   transverse Mercator  k = scale exp(Re Y - S) / sqrt(1 - (cos chi sin lam)^2),
//                        gamma = atan2(sin chi sin lam, cos lam) - Im Y, with Y the logarithm
//                        of the derivative of the series (cosine series in ck) at the conformal
//                        sphere's transverse coordinates, S the same on the central meridian;
//   Mercator, Lambert, polar stereographic: the radius of the map over the parallel radius.

#include <cmath>
#include <numbers>

#include "engine/angle.hpp"
#include "geokern.h"
#include "labels/trc_series.hpp"

namespace {

using std::numbers::pi;

constexpr double kTmMax = 2.623395162778;
constexpr double kConeMaxRadius = 5.72e7;

// Which ellipsoid the caller's coefficient array was last filled for (per thread: each thread
// keeps an array of its own).
thread_local int g_filled = 0;
thread_local int16_t g_ellipsoid = 0;

const char* fnc_name(int cstm) {
  switch (cstm) {
    case 3:
      return "ptg_d(utm)";
    case 4:
      return "ptg_d(mrc)";
    case 5:
    case 9:
      return "ptg_d(lmb)";
    case 6:
      return "ptg_d(stg)";
    case 7:
      return "ptg_d(equ)";
    default:
      return "ptg_d(undef)";
  }
}

bool projected(const crd_lab& l) {
  return (l.cstm >= 3 && l.cstm <= 6) || l.cstm == 9 || (l.cstm == 7 && l.mode >= 1 && l.mode <= 7);
}

bool is_south(const crd_lab& l) {
  return l.cstm == 6 && (l.mode == -1 || l.mode == -2 || l.mode == -5);
}

double flattening(double f) { return f >= 1.0 ? 1.0 / f : f; }

// Cosine series in the conformal latitude of log(nu cos(phi) / (A cos(chi))), to n^4; exact
// rationals derived by tools/tm_scale_series.py.
void fill_coefficients(double f, double* c) {
  const double n = f / (2 - f), n2 = n * n, n3 = n2 * n, n4 = n3 * n;
  c[0] = n - 4.0 / 3 * n2 + 1.0 / 3 * n3 + 62.0 / 45 * n4;
  c[1] = 5.0 / 6 * n2 - 26.0 / 15 * n3 + 4.0 / 9 * n4;
  c[2] = 16.0 / 15 * n3 - 178.0 / 63 * n4;
  c[3] = 2069.0 / 1260 * n4;
}

// Scale and convergence of the transverse Mercator at the plane point (N, E); false when the
// point lies beyond the last limit of the series.
bool tm_pair(const crd_lab& l, const double* coef, double N, double E, double* sc) {
  double np = (N - l.Zb) / l.Qn;
  double ep = (E - l.E0) / l.Qn;
  if (l.W_lng != l.W_crd) ep = -ep;
  if (!(std::fabs(ep) <= kTmMax)) return false;
  gk::trc::add_csin_series(l.utm_to_geo, 2.0 * np, 2.0 * ep, np, ep);
  // Y is taken at the easting before its arc-tangent transform: the series is a function of
  // the transverse coordinates themselves (taken after the transform, the convergence is off
  // by some 4e-9 rad at 9 degrees from the central meridian).
  double yr = 0, yi = 0;
  clenshaw('C', coef, 4, 2.0 * np, 2.0 * ep, &yr, &yi);
  const double eg = 2.0 * (std::atan(std::exp(ep)) - pi / 4);  // onto the sphere
  const double chi = std::atan2(std::cos(eg) * std::sin(np),
                                std::hypot(std::sin(eg), std::cos(eg) * std::cos(np)));
  const double lam = std::atan2(std::sin(eg), std::cos(eg) * std::cos(np));
  double s = 0, unused = 0;
  clenshaw('c', coef, 4, 2.0 * chi, 0.0, &s, &unused);
  const double cs = std::cos(chi) * std::sin(lam);
  sc[0] = l.scale * std::exp(yr - s) / std::sqrt(1 - cs * cs);
  sc[1] = std::atan2(std::sin(chi) * std::sin(lam), std::cos(lam)) - yi;
  return true;
}

// Mercator, Lambert and polar stereographic. gauss: the latitude is left Gaussian.
bool conformal_pair(const crd_lab& l, bool gauss, double N, double E, double* sc) {
  if (l.cstm == 6 && (l.mode == 3 || l.mode == 4)) return false;  // oblique: not covered
  double x = (E - l.E0) / l.Qn;
  if (l.W_lng != l.W_crd) x = -x;
  double y = (l.Zb - N) / l.Qn;
  const bool south = is_south(l);
  if (south) y = -y;
  double chi, dl, r = 0;
  if (l.cstm == 4) {
    chi = pi / 2 - 2 * std::atan(std::exp(y));
    dl = x;
  } else {
    r = std::hypot(y, x);
    if (!(r <= kConeMaxRadius)) return false;
    const double theta = std::atan2(x, y);
    const double t = l.cstm == 6 ? r : std::pow(r, 1.0 / l.cP);
    dl = l.cstm == 6 ? theta : theta / l.cP;
    chi = pi / 2 - 2 * std::atan(t);
  }
  double phi = gauss ? chi : gk::trc::gauss_lat(l.gauss_to_geo, +1, chi);
  if (south) phi = -phi;
  const double f = flattening(l.f);
  const double ep2 = f * (2 - f) / ((1 - f) * (1 - f));
  const double cp = std::cos(phi);
  const double m = l.a / (1 - f) * cp / std::sqrt(1 + ep2 * cp * cp);
  if (l.cstm == 4) {
    sc[0] = l.Qn / m;
    sc[1] = 0;
  } else if (l.cstm == 6) {
    sc[0] = l.Qn * r / m;
    sc[1] = south ? -dl : dl;
  } else {
    sc[0] = l.cP * l.Qn * r / m;
    sc[1] = l.cP * dl;
  }
  return true;
}

}  // namespace

extern "C" GK_API int ptg_d(const geo_lab* lab, int direct, double N, double E, double* Nout,
                            double* Eout, const char* usertxt, FILE* tr_error, double* sc_cv,
                            double* coef) {
  const char* unit = direct > 0 ? "m " : "sx";
  if (lab == nullptr || lab->u_c_lab.lab_type != CRD_LAB)
    return t_status(tr_error, usertxt, "ptg_d -crd_lab", ST_ILLEGAL, unit, "", N, E);
  const crd_lab& l = lab->u_c_lab;
  if (l.init == 0)
    return t_status(tr_error, usertxt, "ptg_d -TC_init", ST_PROGRAM_FAULT, unit, "", N, E);
  // The caller owes both arrays; without them nothing can be delivered.
  if (sc_cv == nullptr || coef == nullptr)
    return t_status(tr_error, usertxt, "ptg_d -Dinit", ST_ILLEGAL, unit, "", N, E);
  if (l.cstm == 3 && (g_filled == 0 || l.ellipsoid != g_ellipsoid)) {
    fill_coefficients(flattening(l.f), coef);
    g_filled = 1;
    g_ellipsoid = l.ellipsoid;
  }
  if (direct == 0) return t_status(tr_error, usertxt, "ptg_d -direct", ST_ILLEGAL, unit, "", N, E);
  if (l.cstm < 1 || !projected(l)) return 0;

  const int adir = direct < 0 ? -direct : direct;
  double n1 = 0, e1 = 0;
  const int st = ptg(lab, direct, N, E, &n1, &e1, usertxt, nullptr);
  *Nout = n1;
  *Eout = e1;

  // The pair comes from the plane-to-geographic step: the request itself for a positive
  // direction, the control computation for a negative one (none beyond -10, none after -3).
  const bool gauss = adir >= 2;
  if (l.cstm == 3 || l.cstm == 4 || l.cstm == 5 || l.cstm == 6 || l.cstm == 9) {
    const bool plane_in = direct > 0;
    if (plane_in || (adir <= 10 && st > ST_BOUNDARY_SERIOUS)) {
      const double pn = plane_in ? N : n1, pe = plane_in ? E : e1;
      double pair[2];
      const bool ok = l.cstm == 3 ? tm_pair(l, coef, pn, pe, pair) : conformal_pair(l, gauss, pn, pe, pair);
      if (ok) {
        sc_cv[0] = pair[0];
        sc_cv[1] = pair[1];
      }
    }
  }

  if (st == 0 || adir > 10) return st;
  if (st <= ST_BOUNDARY_SERIOUS) return t_status(tr_error, usertxt, fnc_name(l.cstm), st, unit, "", N, E);

  // Rebuild the control differences of ptg for the report under this function's name.
  const bool geo_in = direct < 0;
  double in_n = N, in_e = geo_in ? gk::reduce_angle(E) : E;
  if (!geo_in && l.cstm == 4) {
    const double de = in_e - l.E0;
    if (de > pi * l.Qn)
      in_e -= 2 * pi * l.Qn;
    else if (de < -pi * l.Qn)
      in_e += 2 * pi * l.Qn;
  }
  double cn = 0, ce = 0;
  ptg(lab, -direct, n1, e1, &cn, &ce, usertxt, nullptr);
  double dn = cn - in_n, de = ce - in_e;
  if (geo_in || (l.cstm == 7 && l.mode == 6)) {
    de = gk::reduce_angle(de) * l.Qn * std::cos(in_n);
    dn *= l.Qn;
  }
  return t_status(tr_error, usertxt, fnc_name(l.cstm), st, unit, "", N, E, dn, de);
}
