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

// 0, -1, -3 by the normalised easting; a NaN counts as beyond every limit.
int tm_status(double abs_e) {
  if (abs_e <= kTmAccurate) return 0;
  if (abs_e <= kTmInaccurate) return ST_BOUNDARY_INACCURATE;
  return ST_BOUNDARY_SERIOUS;
}

int tm_fwd(const Proj& p, Pt in, Pt& out) {
  const crd_lab& l = p.l;
  const double chi = p.gauss ? in.n : gk::trc::gauss_lat(l.gauss_to_geo, -1, in.n);
  double lam = in.e - l.L0;
  if (p.reverse) lam = -lam;
  const double sc = std::sin(chi), cc = std::cos(chi);
  const double sl = std::sin(lam), cl = std::cos(lam);
  // Spherical transverse Mercator on the conformal sphere:
  //   N' = atan2(sin chi, cos chi cos lam)
  //   E' = ln tan(pi/4 + E''/2) = asinh(u), u = tan E'' = cos chi sin lam / hypot(...)
  // The series needs sin/cos 2N' and sinh/cosh 2E', which follow from the same quantities
  // without further transcendental calls.
  const double y = cc * cl;
  const double r2 = sc * sc + y * y;
  const double u = cc * sl / std::sqrt(r2);
  const double w = std::sqrt(1.0 + u * u);  // cosh E'
  double np = std::atan2(sc, y);
  double ep = std::asinh(u);
  gk::trc::add_csin_series(l.geo_to_utm, 2.0 * sc * y / r2, (y * y - sc * sc) / r2, 2.0 * u * w,
                           1.0 + 2.0 * u * u, np, ep);
  const double ae = std::fabs(ep);
  if (!(ae <= kTmMax)) {
    out = Pt{};
    return ST_BOUNDARY_SERIOUS;
  }
  out.n = l.Zb + l.Qn * np;
  out.e = l.E0 + l.Qn * ep;
  return tm_status(ae);
}

int tm_inv(const Proj& p, Pt in, Pt& out) {
  const crd_lab& l = p.l;
  double np = (in.n - l.Zb) / l.Qn;
  double ep = (in.e - l.E0) / l.Qn;
  if (p.reverse) ep = -ep;
  const int st = tm_status(std::fabs(ep));
  if (!(std::fabs(ep) <= kTmMax)) {
    out = Pt{};
    return ST_BOUNDARY_SERIOUS;
  }
  gk::trc::add_csin_series(l.utm_to_geo, 2.0 * np, 2.0 * ep, np, ep);
  // Back on the conformal sphere: with E'' = 2 (atan(exp E') - pi/4), cos E'' = sech E' > 0
  // cancels out of both atan2, and cosh E' is the hypotenuse of the latitude's triangle.
  const double sh = std::sinh(ep);
  const double sn = std::sin(np), cn = std::cos(np);
  const double r = std::sqrt(sh * sh + cn * cn);
  const double chi = std::atan2(sn, r);
  const double lam = std::atan2(sh, cn);
  if (p.gauss) {
    out.n = chi;
  } else {
    const double ch2 = 1.0 + sh * sh;  // cosh^2 E' = sin^2 chi + cos^2 chi, scaled
    out.n = chi + gk::trc::sin2_series(l.gauss_to_geo, 2.0 * sn * r / ch2, (r * r - sn * sn) / ch2);
  }
  out.e = reduce_angle(lam + l.L0);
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
    case Family::tm:
      return geo_to_plane ? tm_fwd(p, in, out) : tm_inv(p, in, out);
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
  int st = run(fam, p, geo_in, in, res, true);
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
