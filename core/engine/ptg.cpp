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

// Until the inline elementary functions land, the library's.
namespace fm {
inline void sincos(double x, double& s, double& c) {
  s = std::sin(x);
  c = std::cos(x);
}
inline double atan2(double y, double x) { return std::atan2(y, x); }
inline double asinh(double x) { return std::asinh(x); }
inline double exp(double x) { return std::exp(x); }
}  // namespace fm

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
// Geographic -> conformal sphere -> spherical transverse Mercator -> complex sine series, and
// back. A point costs two sincos, one atan2 and one logarithm forward, one sincos, one exp and
// two atan2 back, all inline (engine/fastmath.hpp); the other sines follow from these by the
// addition theorems over the series' small corrections, and sin/cos 2N', sinh/cosh 2E' from
// the spherical triangle without further calls.

// 0, -1, -3 by the normalised easting; a NaN counts as beyond every limit.
int tm_status(double abs_e) {
  if (abs_e <= kTmAccurate) return 0;
  if (abs_e <= kTmInaccurate) return ST_BOUNDARY_INACCURATE;
  return ST_BOUNDARY_SERIOUS;
}

// Steps up to kSmall: sin, cos, sinh, cosh by Taylor series exact to rounding there (the
// first term left out is below 1e-20 of the result). Coefficients 1/k! are multiplied, not
// divided: a division costs a point many cycles.
constexpr double kSmall = 0.05;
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

// Geographic (or Gaussian, gauss) latitude and longitude difference to normalised N', E'
// (before Zb, E0 and Qn); cos of the given latitude in cp for the control.
int tm_fwd(const crd_lab& l, bool gauss, double B, double lam, Pt& out, double& cp) {
  double sp;
  fm::sincos(B, sp, cp);
  double sc = sp, cc = cp;
  if (!gauss) {
    // chi = B + S(B), S from sin 2B and cos 2B; |S| stays below 0.004 for any B.
    const double S = gk::trc::sin2_series(l.geo_to_gauss, 2.0 * sp * cp, (cp - sp) * (cp + sp));
    const double ss = sin_s(S), cs = cos_s(S);
    sc = sp * cs + cp * ss;
    cc = cp * cs - sp * ss;
  }
  double sl, cl;
  fm::sincos(lam, sl, cl);
  // Spherical transverse Mercator on the conformal sphere:
  //   N' = atan2(sin chi, cos chi cos lam),  E' = asinh(u), u = cos chi sin lam / r,
  //   r = hypot(sin chi, cos chi cos lam), cosh E' = 1 / r.
  const double y = cc * cl;
  const double ir = 1.0 / std::sqrt(sc * sc + y * y);
  const double u = cc * sl * ir, w = ir;
  double np = fm::atan2(sc, y);
  double ep = fm::asinh(u);  // not log(w + u): w = 1/r is not exactly cosh at u = 0
  const double ir2 = ir * ir;
  gk::trc::add_csin_series(l.geo_to_utm, 2.0 * sc * y * ir2, (y - sc) * (y + sc) * ir2,
                           2.0 * u * w, 1.0 + 2.0 * u * u, np, ep);
  out.n = np;
  out.e = ep;
  const double ae = std::fabs(ep);
  return ae <= kTmMax ? tm_status(ae) : ST_BOUNDARY_SERIOUS;
}

// Normalised N', E' to latitude and longitude difference.
void tm_inv(const crd_lab& l, bool gauss, double NP, double EP, Pt& out) {
  double s1, c1;
  fm::sincos(NP, s1, c1);
  const double ex = fm::exp(EP), iex = 1.0 / ex;
  const double sh1 = 0.5 * (ex - iex), ch1 = 0.5 * (ex + iex);
  double np = NP, ep = EP;
  gk::trc::add_csin_series(l.utm_to_geo, 2.0 * s1 * c1, (c1 - s1) * (c1 + s1), 2.0 * sh1 * ch1,
                           1.0 + 2.0 * sh1 * sh1, np, ep);
  const double dn = np - NP, de = ep - EP;
  double sn, cn, sh;
  if (std::fabs(dn) <= kSmall && std::fabs(de) <= kSmall) {
    const double sd = sin_s(dn), cd = cos_s(dn);
    sn = s1 * cd + c1 * sd;
    cn = c1 * cd - s1 * sd;
    sh = sh1 * cosh_s(de) + ch1 * sinh_s(de);
  } else {
    fm::sincos(np, sn, cn);
    const double e2 = fm::exp(ep);
    sh = 0.5 * (e2 - 1.0 / e2);
  }
  // Back on the conformal sphere: cos E'' = sech E' > 0 cancels out of both atan2, and
  // cosh E' is the hypotenuse of the latitude's triangle.
  const double r = std::sqrt(sh * sh + cn * cn);
  const double chi = fm::atan2(sn, r);
  out.e = fm::atan2(sh, cn);
  if (gauss) {
    out.n = chi;
  } else {
    const double ich2 = 1.0 / (1.0 + sh * sh);
    out.n = chi + gk::trc::sin2_series(l.gauss_to_geo, 2.0 * sn * r * ich2,
                                       (r - sn) * (r + sn) * ich2);
  }
}

// The full ptg for the transverse Mercator: requested direction, then the opposite one from
// the result as the control. Returns the status before the control (0, -1, -3), the control's
// differences in dn, de (metres).
int tm_ptg(const crd_lab& l, bool gauss, bool reverse, bool geo_in, bool control, Pt in, Pt& res,
           double& dn, double& de) {
  const double iq = 1.0 / l.Qn;
  int st;
  if (geo_in) {
    double lam = in.e - l.L0;
    if (reverse) lam = -lam;
    Pt p;
    double cp;
    st = tm_fwd(l, gauss, in.n, lam, p, cp);
    if (st <= ST_BOUNDARY_SERIOUS) return st;
    // Only the longitude difference changes sense: the easting keeps the forward's sign, and
    // the inverse reverses the normalised easting instead.
    res.n = l.Zb + l.Qn * p.n;
    res.e = l.E0 + l.Qn * p.e;
    if (!control) return st;
    double EP = (res.e - l.E0) * iq;
    if (reverse) EP = -EP;
    Pt g;  // beyond the limit the inverse gives (0, 0), a miss
    if (std::fabs(EP) <= kTmMax) tm_inv(l, gauss, (res.n - l.Zb) * iq, EP, g);
    dn = (g.n - in.n) * l.Qn;
    de = reduce_angle(g.e - (in.e - l.L0)) * l.Qn * cp;
    return st;
  }
  const double NP = (in.n - l.Zb) * iq;
  double EP = (in.e - l.E0) * iq;
  if (reverse) EP = -EP;
  const double aE = std::fabs(EP);
  if (!(aE <= kTmMax)) return ST_BOUNDARY_SERIOUS;
  st = tm_status(aE);
  Pt g;
  tm_inv(l, gauss, NP, EP, g);
  res.n = g.n;
  res.e = reduce_angle(g.e + l.L0);
  if (!control) return st;
  double lam = res.e - l.L0;
  if (reverse) lam = -lam;
  Pt p;
  double cp;
  tm_fwd(l, gauss, res.n, lam, p, cp);
  dn = (l.Zb + l.Qn * p.n) - in.n;
  de = (l.E0 + l.Qn * p.e) - in.e;
  return st;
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

  Pt in{N, geo_in ? reduce_angle(E) : E};
  Pt res;
  const bool control = adir <= 10;
  double dn = 0.0, de = 0.0;
  int st;
  if (fam == Family::tm) {
    st = tm_ptg(l, p.gauss, p.reverse, geo_in, control, in, res, dn, de);
  } else {
    st = run(fam, p, geo_in, in, res, true);
  }
  if (st <= ST_BOUNDARY_SERIOUS) res = Pt{};
  *Nout = res.n;
  *Eout = res.e;
  if (!control) return 0;
  if (st <= ST_BOUNDARY_SERIOUS) return t_status(tr_error, usertxt, fnc_name(l.cstm), st, unit, "", N, E);

  if (fam != Family::tm) {
    Pt ctl;
    run(fam, p, !geo_in, res, ctl, false);
    dn = ctl.n - in.n;
    de = ctl.e - in.e;
    // Angles become lengths on the projection's sphere; the authalic coordinates of mode 6
    // are angles on both sides.
    const bool angles = geo_in || (l.cstm == 7 && l.mode == 6);
    if (angles) {
      de = reduce_angle(de) * l.Qn * std::cos(in.n);
      dn *= l.Qn;
    }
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
