// Map projections of a coordinate label, both ways, each result checked by running the
// opposite direction on it.
//
// Every constant comes from the label (set_trc), so a point costs only its own arithmetic: no
// allocation, no set-up, no I/O except the failure report. The families:
//   transverse Mercator   conformal sphere -> complex sine series (exact to well below 1 mm
//                         within 3000 km of the central meridian)
//   conformal family      Mercator, Lambert conformal conic, polar and oblique stereographic,
//                         all through the Gaussian (conformal) latitude
//   equal-area family     sinusoidal, cylindrical and azimuthal on the authalic sphere
//
// Angles are radians; pairs are northing (latitude) first.

#include <cmath>
#include <numbers>

#include "engine/angle.hpp"
#include "geokern.h"
#include "labels/trc_series.hpp"

namespace {

using std::numbers::pi;
using gk::reduce_angle;

// Normalised easting |E'| of the transverse Mercator: full accuracy up to the first limit,
// degraded up to the second, results still computed up to the third.
constexpr double kTmAccurate = 1.14691472225;
constexpr double kTmInaccurate = 2.2938245694606;
constexpr double kTmMax = 2.623395162778;

// Lambert and stereographic: a normalised radius beyond this is no point of the map.
constexpr double kConeMaxRadius = 5.72e7;

struct Pt {
  double n = 0.0, e = 0.0;
};

// Per-call view of the label with the flags every family needs.
struct Proj {
  const crd_lab& l;
  bool gauss;    // the geographic side holds the Gaussian (authalic) latitude
  bool reverse;  // longitudes and eastings count in opposite senses
};

// --- transverse Mercator -----------------------------------------------------------------
//
// A point costs four library calls each way (one sincos pair for the latitude or the
// northing, one for the longitude or an exp, and the arc functions of the output); the other
// angles are reached from these by the addition theorems over small steps. The control
// computation starts from the stored result like the full opposite direction, but steps from
// the angles the first direction already has (the two directions meet at the same points of
// the sphere), so it needs no library call: its sines and cosines come from short series, and
// the control's angles are compared by the sines of their differences. Whenever a step is not
// small (nothing close to a round trip) or a value is not a number, ptg runs the full control
// computation instead, which alone decides and reports a miss.

// 0, -1, -3 by the normalised easting; a NaN counts as beyond every limit.
int tm_status(double abs_e) {
  if (abs_e <= kTmAccurate) return 0;
  if (abs_e <= kTmInaccurate) return ST_BOUNDARY_INACCURATE;
  return ST_BOUNDARY_SERIOUS;
}

// Steps up to kSmall: sin, cos, sinh, cosh by Taylor series exact to rounding there (the
// first term left out is below 1e-20 of the result). A NaN step fails every "<=" guard.
constexpr double kSmall = 0.05;
// Taylor coefficients 1/k! (multiplied, not divided: a division costs a point many cycles).
constexpr double kF3 = 1.0 / 6.0, kF5 = 1.0 / 120.0, kF7 = 1.0 / 5040.0, kF9 = 1.0 / 362880.0;
constexpr double kF2 = 0.5, kF4 = 1.0 / 24.0, kF6 = 1.0 / 720.0, kF8 = 1.0 / 40320.0,
                 kF10 = 1.0 / 3628800.0;
inline double sin_s(double d) {
  const double q = d * d;
  return d + d * q * (-kF3 + q * (kF5 + q * (-kF7 + q * kF9)));
}
inline double cos_s(double d) {
  const double q = d * d;
  return 1.0 + q * (-kF2 + q * (kF4 + q * (-kF6 + q * (kF8 - q * kF10))));
}
inline double sinh_s(double d) {
  const double q = d * d;
  return d + d * q * (kF3 + q * (kF5 + q * (kF7 + q * kF9)));
}
inline double cosh_s(double d) {
  const double q = d * d;
  return 1.0 + q * (kF2 + q * (kF4 + q * (kF6 + q * (kF8 + q * kF10))));
}
// Differences of angles from the sine (or sinh) of the difference, for |x| up to kTiny.
constexpr double kTiny = 1e-3;
inline double asin_s(double x) {
  const double q = x * x;
  return x + x * q * (kF3 + q * 0.075);
}
inline double asinh_s(double x) {
  const double q = x * x;
  return x - x * q * (kF3 - q * 0.075);
}

// What the geographic-to-plane way knows about its point.
struct TmFwd {
  double cp = 0.0;              // cos of the latitude as given
  double S = 0.0;               // Gaussian minus given latitude (0 when given as Gaussian)
  double sc = 0.0, cc = 0.0;    // sin, cos of the Gaussian latitude chi
  double sl = 0.0, cl = 0.0;    // sin, cos of lam
  double y = 0.0, ir = 0.0;     // cos chi cos lam, 1 / hypot(sin chi, y)
  double u = 0.0, w = 0.0;      // sinh, cosh of the spherical E'
  double np = 0.0, ep = 0.0;    // the spherical N', E'
  double s2 = 0.0, c2 = 0.0, sh2 = 0.0, ch2 = 0.0;  // sin, cos 2N', sinh, cosh 2E'
};

int tm_fwd(const Proj& p, Pt in, Pt& out, TmFwd& f) {
  const crd_lab& l = p.l;
  double sp, cp;
  sp = std::sin(in.n);
  cp = std::cos(in.n);
  f.cp = cp;
  if (p.gauss) {
    f.sc = sp;
    f.cc = cp;
  } else {
    // chi = B + S(B), S from sin 2B and cos 2B; S is a few thousandths at most.
    f.S = gk::trc::sin2_series(l.geo_to_gauss, 2.0 * sp * cp, (cp - sp) * (cp + sp));
    if (std::fabs(f.S) <= kSmall) {
      const double ss = sin_s(f.S), cs = cos_s(f.S);
      f.sc = sp * cs + cp * ss;
      f.cc = cp * cs - sp * ss;
    } else {
      f.sc = std::sin(in.n + f.S);
      f.cc = std::cos(in.n + f.S);
    }
  }
  double lam = in.e - l.L0;
  if (p.reverse) lam = -lam;
  f.sl = std::sin(lam);
  f.cl = std::cos(lam);
  // Spherical transverse Mercator on the conformal sphere:
  //   N' = atan2(sin chi, cos chi cos lam)
  //   E' = ln tan(pi/4 + E''/2) = asinh(u), u = tan E'' = cos chi sin lam / hypot(...)
  // The series needs sin/cos 2N' and sinh/cosh 2E', which follow from the same quantities
  // without further transcendental calls.
  const double sc = f.sc, y = f.cc * f.cl;
  const double r2 = sc * sc + y * y;
  f.y = y;
  f.ir = 1.0 / std::sqrt(r2);
  f.u = f.cc * f.sl * f.ir;
  f.w = std::sqrt(1.0 + f.u * f.u);  // cosh E'
  f.np = std::atan2(sc, y);
  f.ep = std::asinh(f.u);
  const double ir2 = f.ir * f.ir;
  f.s2 = 2.0 * sc * y * ir2;
  f.c2 = (y * y - sc * sc) * ir2;
  f.sh2 = 2.0 * f.u * f.w;
  f.ch2 = 1.0 + 2.0 * f.u * f.u;
  double np = f.np, ep = f.ep;
  gk::trc::add_csin_series(l.geo_to_utm, f.s2, f.c2, f.sh2, f.ch2, np, ep);
  const double ae = std::fabs(ep);
  if (!(ae <= kTmMax)) {
    out = Pt{};
    return ST_BOUNDARY_SERIOUS;
  }
  out.n = l.Zb + l.Qn * np;
  out.e = l.E0 + l.Qn * ep;
  return tm_status(ae);
}

// The control of tm_fwd: plane to geographic from the result (N, E), true when it returns to
// the input within tol. Worked in the forward's sense of the easting, which only mirrors the
// differences when the senses are reversed.
bool tm_fwd_control_ok(const crd_lab& l, bool gauss, const TmFwd& f, double B, double N,
                       double E) {
  // The control's latitude lies within a quarter turn: a latitude beyond is a miss, which
  // the sines of the differences would not see.
  if (!(std::fabs(B) <= pi / 2.0)) return false;
  const double iq = 1.0 / l.Qn;
  const double NP = (N - l.Zb) * iq, EP = (E - l.E0) * iq;
  if (!(std::fabs(EP) <= kTmMax)) return false;
  // sin, cos 2N' and sinh, cosh 2E' at the result, stepping from the spherical point.
  const double dn = 2.0 * (NP - f.np), de = 2.0 * (EP - f.ep);
  if (!(std::fabs(dn) <= kSmall && std::fabs(de) <= kSmall)) return false;
  const double sdn = sin_s(dn), cdn = cos_s(dn), shd = sinh_s(de), chd = cosh_s(de);
  double np = NP, ep = EP;
  gk::trc::add_csin_series(l.utm_to_geo, f.s2 * cdn + f.c2 * sdn, f.c2 * cdn - f.s2 * sdn,
                           f.sh2 * chd + f.ch2 * shd, f.ch2 * chd + f.sh2 * shd, np, ep);
  // Back on the sphere: sin, cos N' and sinh E' by one more small step.
  const double an = np - f.np, ae = ep - f.ep;
  if (!(std::fabs(an) <= kSmall && std::fabs(ae) <= kSmall)) return false;
  const double sn0 = f.sc * f.ir, cn0 = f.y * f.ir, sa = sin_s(an), ca = cos_s(an);
  const double sn = sn0 * ca + cn0 * sa, cn = cn0 * ca - sn0 * sa;
  const double sh = f.u * cosh_s(ae) + f.w * sinh_s(ae);
  const double r = std::sqrt(sh * sh + cn * cn), ir = 1.0 / r;
  const double ch2 = 1.0 + sh * sh, ich2 = 1.0 / ch2;
  // chi of the control is atan2(sn, r), its longitude atan2(sh, cn): differences from the
  // input's chi and lam by their sines (cosines positive: no half-turn ambiguity).
  const double sdx = (sn * f.cc - r * f.sc) * std::sqrt(ich2), sdl = (sh * f.cl - cn * f.sl) * ir;
  if (!(r * f.cc + sn * f.sc > 0.0 && cn * f.cl + sh * f.sl > 0.0)) return false;
  if (!(std::fabs(sdx) <= kTiny && std::fabs(sdl) <= kTiny)) return false;
  double dlat = asin_s(sdx);
  // The control's latitude is chi_c + S'(chi_c), the input's chi - S.
  if (!gauss)
    dlat += f.S + gk::trc::sin2_series(l.gauss_to_geo, 2.0 * sn * r * ich2, (r * r - sn * sn) * ich2);
  return std::fabs(l.Qn * dlat) < l.tol && std::fabs(l.Qn * f.cp * asin_s(sdl)) < l.tol;
}

// What the plane-to-geographic way knows about its point.
struct TmInv {
  double NP = 0.0, EP = 0.0;   // normalised input (easting in the working sense)
  double np = 0.0, ep = 0.0;   // spherical N', E' after the series
  double sn = 0.0, cn = 0.0;   // sin, cos N'
  double sh = 0.0, ch = 0.0;   // sinh, cosh E'
  double r = 0.0;              // hypot(sh, cn)
  double chi = 0.0, lam = 0.0;
};

int tm_inv(const Proj& p, Pt in, Pt& out, TmInv& v) {
  const crd_lab& l = p.l;
  const double iq = 1.0 / l.Qn;
  v.NP = (in.n - l.Zb) * iq;
  v.EP = (in.e - l.E0) * iq;
  if (p.reverse) v.EP = -v.EP;
  const double aE = std::fabs(v.EP);
  const int st = tm_status(aE);
  if (!(aE <= kTmMax)) {
    out = Pt{};
    return ST_BOUNDARY_SERIOUS;
  }
  const double s1 = std::sin(v.NP), c1 = std::cos(v.NP);
  const double em = std::expm1(v.EP), e1 = em + 1.0;
  const double sh1 = em * (em + 2.0) / (2.0 * e1), ch1 = sh1 + 1.0 / e1;
  v.np = v.NP;
  v.ep = v.EP;
  gk::trc::add_csin_series(l.utm_to_geo, 2.0 * s1 * c1, (c1 - s1) * (c1 + s1), 2.0 * sh1 * ch1,
                           1.0 + 2.0 * sh1 * sh1, v.np, v.ep);
  const double dn = v.np - v.NP, de = v.ep - v.EP;
  if (std::fabs(dn) <= kSmall && std::fabs(de) <= kSmall) {
    const double sd = sin_s(dn), cd = cos_s(dn);
    v.sn = s1 * cd + c1 * sd;
    v.cn = c1 * cd - s1 * sd;
    v.sh = sh1 * cosh_s(de) + ch1 * sinh_s(de);
  } else {
    v.sn = std::sin(v.np);
    v.cn = std::cos(v.np);
    v.sh = std::sinh(v.ep);
  }
  // Back on the conformal sphere: with E'' = 2 (atan(exp E') - pi/4), cos E'' = sech E' > 0
  // cancels out of both atan2, and cosh E' is the hypotenuse of the latitude's triangle.
  const double sh = v.sh, sn = v.sn, cn = v.cn;
  v.r = std::sqrt(sh * sh + cn * cn);
  const double ch2 = 1.0 + sh * sh;  // cosh^2 E' = sin^2 chi + cos^2 chi, scaled
  const double ich2 = 1.0 / ch2;
  v.ch = std::sqrt(ch2);
  v.chi = std::atan2(sn, v.r);
  v.lam = std::atan2(sh, cn);
  if (p.gauss) {
    out.n = v.chi;
  } else {
    out.n = v.chi + gk::trc::sin2_series(l.gauss_to_geo, 2.0 * sn * v.r * ich2,
                                         (v.r * v.r - sn * sn) * ich2);
  }
  out.e = reduce_angle(v.lam + l.L0);
  return st;
}

// The control of tm_inv: geographic to plane from the result (B, L), true when it returns to
// the input within tol; worked in the inverse's sense of the easting.
bool tm_inv_control_ok(const crd_lab& l, bool gauss, const TmInv& v, double B, double L) {
  // The control's N' is an atan2 in -pi..pi: near a half turn only the full control can tell
  // whether it comes back on the same branch.
  if (!(std::fabs(v.np) <= 3.0)) return false;
  const double ich = 1.0 / v.ch, ir = 1.0 / v.r;
  const double sx = v.sn * ich, cx = v.r * ich;  // sin, cos chi
  // The control's Gaussian latitude: B + S(B), one small step (B - chi) from chi and back.
  double dx = 0.0;
  if (!gauss) {
    const double d = B - v.chi, d2 = 2.0 * d;
    if (!(std::fabs(d2) <= kSmall)) return false;
    const double s2x = 2.0 * sx * cx, c2x = (cx - sx) * (cx + sx);
    const double sd = sin_s(d2), cd = cos_s(d2);
    dx = d + gk::trc::sin2_series(l.geo_to_gauss, s2x * cd + c2x * sd, c2x * cd - s2x * sd);
  } else {
    dx = B - v.chi;
  }
  const double dl = (L - l.L0) - v.lam;
  if (!(std::fabs(dx) <= kSmall && std::fabs(dl) <= kSmall)) return false;
  const double sdx = sin_s(dx), cdx = cos_s(dx), sdl = sin_s(dl), cdl = cos_s(dl);
  const double sc = sx * cdx + cx * sdx, cc = cx * cdx - sx * sdx;
  const double sl0 = v.sh * ir, cl0 = v.cn * ir;
  const double sl = sl0 * cdl + cl0 * sdl, cl = cl0 * cdl - sl0 * sdl;
  // Spherical N', E' of the control against the inverse's, by sin and sinh of the differences.
  const double y = cc * cl, r2 = sc * sc + y * y, irr = 1.0 / std::sqrt(r2), irr2 = irr * irr;
  const double u = cc * sl * irr, w = std::sqrt(1.0 + u * u);
  const double sdn = (sc * v.cn - y * v.sn) * irr, shde = u * v.ch - w * v.sh;
  if (!(y * v.cn + sc * v.sn > 0.0)) return false;
  if (!(std::fabs(sdn) <= kTiny && std::fabs(shde) <= kTiny)) return false;
  double fn = 0.0, fe = 0.0;
  gk::trc::add_csin_series(l.geo_to_utm, 2.0 * sc * y * irr2, (y * y - sc * sc) * irr2, 2.0 * u * w,
                           1.0 + 2.0 * u * u, fn, fe);
  const double dN = asin_s(sdn) + fn + (v.np - v.NP);
  const double dE = asinh_s(shde) + fe + (v.ep - v.EP);
  return std::fabs(l.Qn * dN) < l.tol && std::fabs(l.Qn * dE) < l.tol;
}

// --- conformal family: Mercator, Lambert, stereographic ------------------------------------

bool is_south(const crd_lab& l) {
  // Mode -5 is the southern form of mode 5 as -1 and -2 are of 1 and 2.
  return l.cstm == 6 && (l.mode == -1 || l.mode == -2 || l.mode == -5);
}
bool is_oblique(const crd_lab& l) { return l.cstm == 6 && (l.mode == 3 || l.mode == 4); }

int conf_fwd(const Proj& p, Pt in, Pt& out) {
  const crd_lab& l = p.l;
  double chi = p.gauss ? in.n : gk::trc::gauss_lat(l.gauss_to_geo, -1, in.n);
  double dl = reduce_angle(in.e - l.L0);
  if (p.reverse) dl = -dl;
  const bool south = is_south(l);
  if (south) chi = -chi;
  if (is_oblique(l)) {
    // Turn the sphere so that the origin becomes the pole: the azimuth from the origin is
    // the new longitude (counted from the south), the distance the new colatitude.
    const double colat = 2.0 * std::atan(l.cP * std::tan(pi / 4.0 - chi / 2.0));
    double at_point, azimuth;
    const double s = sftr(dl, l.B1, colat, &at_point, &azimuth);
    dl = pi - azimuth;
    chi = pi / 2.0 - s;
  }
  const double t = std::tan(pi / 4.0 - chi / 2.0);
  if (l.cstm == 4) {
    out.e = l.E0 + l.Qn * dl;
    out.n = l.Zb - l.Qn * std::log(t);
    return 0;
  }
  double rho, theta;
  if (l.cstm == 6) {
    rho = l.Qn * t;
    theta = dl;
  } else {
    rho = l.Qn * std::pow(t, l.cP);
    theta = l.cP * dl;
  }
  out.e = l.E0 + rho * std::sin(theta);
  out.n = south ? l.Zb + rho * std::cos(theta) : l.Zb - rho * std::cos(theta);
  return 0;
}

// wrap: bring a Mercator easting more than half a turn from E0 back by one turn (only for the
// caller's own input, so in.e is updated for the control to compare with).
int conf_inv(const Proj& p, Pt& in, Pt& out, bool wrap) {
  const crd_lab& l = p.l;
  if (wrap && l.cstm == 4) {
    const double de = in.e - l.E0;
    if (de > pi * l.Qn)
      in.e -= 2.0 * pi * l.Qn;
    else if (de < -pi * l.Qn)
      in.e += 2.0 * pi * l.Qn;
  }
  double x = (in.e - l.E0) / l.Qn;
  if (p.reverse) x = -x;
  double y = (l.Zb - in.n) / l.Qn;
  const bool south = is_south(l);
  if (south) y = -y;
  double chi, dl;
  if (l.cstm == 4) {
    chi = pi / 2.0 - 2.0 * std::atan(std::exp(y));
    dl = x;
  } else {
    const double r = std::hypot(y, x);
    if (!(r <= kConeMaxRadius)) {
      out = Pt{};
      return ST_BOUNDARY_SERIOUS;
    }
    const double theta = std::atan2(x, y);
    double t;
    if (l.cstm == 6) {
      t = r;
      dl = theta;
    } else {
      t = std::pow(r, 1.0 / l.cP);
      dl = theta / l.cP;
    }
    chi = pi / 2.0 - 2.0 * std::atan(t);
  }
  if (is_oblique(l)) {
    double at_point, at_pole;
    const double s = sftr(pi - dl, l.B1, pi / 2.0 - chi, &at_point, &at_pole);
    dl = at_pole;
    chi = pi / 2.0 - 2.0 * std::atan(std::tan(s / 2.0) / l.cP);
  }
  double B = p.gauss ? chi : gk::trc::gauss_lat(l.gauss_to_geo, +1, chi);
  if (south) B = -B;
  out.n = B;
  out.e = reduce_angle(dl + l.L0);
  return 0;
}

// --- equal-area family ----------------------------------------------------------------------
// The label's gauss_to_geo/geo_to_gauss hold the authalic series here; Qn = Zb is the authalic
// radius; for mode 7 geo_to_utm[0..1] hold sin and cos of the origin's authalic latitude and
// cP the factor D.

bool equ_mode_ok(const crd_lab& l) { return l.mode >= 1 && l.mode <= 7; }

int equ_fwd(const Proj& p, Pt in, Pt& out) {
  const crd_lab& l = p.l;
  double B = in.n;
  if (l.mode == 5) B = -B;
  double dl = reduce_angle(in.e - l.L0);
  if (p.reverse) dl = -dl;
  if (l.mode == 1) {
    out.e = erad(l.a, l.f, B, 'r') * dl;
    out.n = erad(l.a, l.f, B, 'Q');
    return 0;
  }
  const double beta = p.gauss ? B : gk::trc::gauss_lat(l.gauss_to_geo, -1, B);
  switch (l.mode) {
    case 2:
      out.n = l.N0 + l.Qn * beta;
      out.e = l.E0 + l.Qn * dl * std::cos(beta);
      break;
    case 3:
      out.n = l.N0 + l.Qn * std::sin(beta);
      out.e = l.E0 + l.Qn * dl;
      break;
    case 4:
    case 5: {
      const double rho = 2.0 * l.Zb * std::sin(pi / 4.0 - beta / 2.0);
      out.e = l.E0 + rho * std::sin(dl);
      out.n = l.N0 + rho * std::cos(dl);
      break;
    }
    case 6:
      out.n = l.N0 + beta;
      out.e = l.E0 + dl;
      break;
    default: {  // 7
      const double sb0 = l.geo_to_utm[0], cb0 = l.geo_to_utm[1], D = l.cP;
      const double sb = std::sin(beta), cb = std::cos(beta);
      const double sd = std::sin(dl), cd = std::cos(dl);
      const double b = l.Qn * std::sqrt(2.0 / (1.0 + sb0 * sb + cb0 * cb * cd));
      out.e = l.E0 + b * D * cb * sd;
      out.n = l.N0 + (b / D) * (cb0 * sb - sb0 * cb * cd);
      break;
    }
  }
  return 0;
}

int equ_inv(const Proj& p, Pt in, Pt& out) {
  const crd_lab& l = p.l;
  double x = in.e - l.E0;
  if (l.mode == 1) x = in.e;  // no false origin
  if (p.reverse) x = -x;
  const double y = in.n - l.N0;
  double beta = 0.0, dl = 0.0, B;
  if (l.mode == 1) {
    B = erad(l.a, l.f, in.n, 'L');
    const double cb = std::cos(B);
    dl = cb == 0.0 ? 0.0 : x / (erad(l.a, l.f, B, 'N') * cb);
  } else {
    switch (l.mode) {
      case 2: {
        beta = y / l.Qn;
        if (!(std::fabs(beta) < 1.5707963277948966)) {
          out = Pt{};
          return ST_BOUNDARY_SERIOUS;
        }
        const double cb = std::cos(beta);
        dl = cb < 1e-9 ? 0.0 : x / (l.Qn * cb);
        break;
      }
      case 3: {
        const double sb = y / l.Qn;
        if (!(std::fabs(sb) < 1.000000001)) {
          out = Pt{};
          return ST_BOUNDARY_SERIOUS;
        }
        beta = std::asin(std::fmin(1.0, std::fmax(-1.0, sb)));
        dl = x / l.Qn;
        break;
      }
      case 4:
      case 5: {
        const double q = std::hypot(y, x) / (2.0 * l.Zb);
        if (!(q < 1.000000001)) {
          out = Pt{};
          return ST_BOUNDARY_SERIOUS;
        }
        dl = std::atan2(x, y);
        beta = q < 1.0 ? pi / 2.0 - 2.0 * std::asin(q) : -pi / 2.0;
        break;
      }
      case 6:
        beta = y;
        dl = x;
        break;
      default: {  // 7
        const double sb0 = l.geo_to_utm[0], cb0 = l.geo_to_utm[1], D = l.cP;
        const double xs = x / D, ys = D * y;
        const double rho = std::hypot(xs, ys);
        if (!(rho <= 2.0 * l.Qn)) {
          out = Pt{};
          return ST_BOUNDARY_SERIOUS;
        }
        const double c = 2.0 * std::asin(std::fmin(1.0, rho / (2.0 * l.Qn)));
        const double sc = std::sin(c), cc = std::cos(c);
        beta = rho < 1e-10 ? std::atan2(sb0, cb0)
                           : std::asin(std::fmin(1.0, std::fmax(-1.0, cc * sb0 + ys * sc * cb0 / rho)));
        dl = std::atan2(xs * sc, rho * cb0 * cc - ys * sb0 * sc);
        break;
      }
    }
    B = p.gauss ? beta : gk::trc::gauss_lat(l.gauss_to_geo, +1, beta);
  }
  if (l.mode == 5) B = -B;
  out.n = B;
  out.e = reduce_angle(l.L0 + dl);
  return 0;
}

// --- dispatch -------------------------------------------------------------------------------

enum class Family { none, tm, conformal, equal_area };

Family family_of(const crd_lab& l) {
  switch (l.cstm) {
    case 3:
      return Family::tm;
    case 4:
    case 5:
    case 6:
    case 9:
      return Family::conformal;
    case 7:
      return equ_mode_ok(l) ? Family::equal_area : Family::none;
    default:
      return Family::none;
  }
}

const char* fnc_name(int cstm) {
  switch (cstm) {
    case 3:
      return "ptg(utm)";
    case 4:
      return "ptg(mrc)";
    case 5:
    case 9:
      return "ptg(lmb)";
    case 6:
      return "ptg(stg)";
    case 7:
      return "ptg(equ)";
    default:
      return "ptg(undef)";
  }
}

// geo_to_plane: the direction of this leg. wrap: the leg works on the caller's input.
int run(Family fam, const Proj& p, bool geo_to_plane, Pt& in, Pt& out, bool wrap) {
  switch (fam) {
    case Family::tm:
      if (geo_to_plane) {
        TmFwd f;
        return tm_fwd(p, in, out, f);
      } else {
        TmInv v;
        return tm_inv(p, in, out, v);
      }
    case Family::conformal:
      return geo_to_plane ? conf_fwd(p, in, out) : conf_inv(p, in, out, wrap);
    case Family::equal_area:
      return geo_to_plane ? equ_fwd(p, in, out) : equ_inv(p, in, out);
    default:
      return 0;
  }
}

bool within(double d, double tol) { return std::fabs(d) < tol; }  // NaN: a miss

}  // namespace

extern "C" {

GK_API int ptg(const geo_lab* lab, int direct, double N, double E, double* Nout, double* Eout,
               const char* usertxt, FILE* tr_error) {
  const char* unit = direct > 0 ? "m " : "sx";
  if (lab == nullptr || lab->u_c_lab.lab_type != CRD_LAB)
    return t_status(tr_error, usertxt, "ptg -crd_lab", ST_ILLEGAL, unit, "", N, E);
  const crd_lab& l = lab->u_c_lab;
  if (l.init == 0)
    return t_status(tr_error, usertxt, "ptg -TC_init", ST_PROGRAM_FAULT, unit, "", N, E);
  if (l.cstm < 1) return t_status(tr_error, usertxt, "ptg illegal", ST_ILLEGAL, unit, "", N, E);
  if (direct == 0)
    return t_status(tr_error, usertxt, "ptg -direct", ST_ILLEGAL, unit, "", N, E);

  const Family fam = family_of(l);
  if (fam == Family::none) return 0;

  const int adir = direct < 0 ? -direct : direct;
  const Proj p{l, adir >= 2, l.W_lng != l.W_crd};
  const bool geo_in = direct < 0;

  // A latitude past a pole or an absurd longitude is no point: refused under the kind's name.
  if (geo_in && !gk::geographic_in_range(N, E))
    return t_status(tr_error, usertxt, fnc_name(l.cstm), ST_ILLEGAL, unit, "", N, E);
  Pt in{N, geo_in ? reduce_angle(E) : E};
  Pt res;
  int st;
  if (fam == Family::tm && adir <= 10) {
    // The quick control either confirms the round trip or leaves it to the full one below.
    bool ok;
    if (geo_in) {
      TmFwd f;
      st = tm_fwd(p, in, res, f);
      ok = st > ST_BOUNDARY_SERIOUS && tm_fwd_control_ok(l, p.gauss, f, in.n, res.n, res.e);
    } else {
      TmInv v;
      st = tm_inv(p, in, res, v);
      ok = st > ST_BOUNDARY_SERIOUS && tm_inv_control_ok(l, p.gauss, v, res.n, res.e);
    }
    if (ok) {
      *Nout = res.n;
      *Eout = res.e;
      return 0;
    }
  } else {
    st = run(fam, p, geo_in, in, res, true);
  }
  if (st <= ST_BOUNDARY_SERIOUS) res = Pt{};
  *Nout = res.n;
  *Eout = res.e;
  if (adir > 10) return 0;
  if (st <= ST_BOUNDARY_SERIOUS) return t_status(tr_error, usertxt, fnc_name(l.cstm), st, unit, "", N, E);

  Pt ctl;
  run(fam, p, !geo_in, res, ctl, false);

  double dn = ctl.n - in.n, de = ctl.e - in.e;
  // Angles become lengths on the projection's sphere; the authalic coordinates of mode 6 are
  // angles on both sides.
  const bool angles = geo_in || (l.cstm == 7 && l.mode == 6);
  if (angles) {
    de = reduce_angle(de) * l.Qn * std::cos(in.n);
    dn *= l.Qn;
  }
  // An infinite result (Mercator at a pole, say) is no usable point even if its control
  // comes back: count it as a miss like a NaN.
  const bool finite = std::isfinite(res.n) && std::isfinite(res.e);
  if (finite && within(dn, l.tol) && within(de, l.tol)) return 0;
  const double wide = 1000000.0 * l.tol;
  st = finite && within(dn, wide) && within(de, wide) ? ST_BOUNDARY_INACCURATE : ST_TOLERANCE;
  return t_status(tr_error, usertxt, fnc_name(l.cstm), st, unit, "", N, E, dn, de);
}

}  // extern "C"
