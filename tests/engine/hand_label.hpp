// Coordinate labels filled by hand (the fields the label reader would set), for the projection
// tests: a zero-initialised record with the ellipsoid and parameters, completed by set_trc.
#pragma once

#include <cmath>
#include <numbers>

#include "geokern.h"

namespace gk::test {

constexpr double kPi = std::numbers::pi;
inline double deg(double d) { return d * kPi / 180.0; }
inline double dms(double d, double m, double s) {
  const double sign = d < 0.0 ? -1.0 : 1.0;
  return sign * deg(std::fabs(d) + m / 60.0 + s / 3600.0);
}

struct Ellipsoid {
  double a, inv_f;
};
// EPSG 7019, 7030, 7001, 7008, 7004, 7024, 7022.
constexpr Ellipsoid kGRS80{6378137.0, 298.257222101};
constexpr Ellipsoid kWGS84{6378137.0, 298.257223563};
constexpr Ellipsoid kAiry1830{6377563.396, 299.3249646};
constexpr Ellipsoid kClarke1866{6378206.4, 294.9786982};
constexpr Ellipsoid kBessel1841{6377397.155, 299.1528128};
constexpr Ellipsoid kKrassowsky{6378245.0, 298.3};
constexpr Ellipsoid kIntl1924{6378388.0, 297.0};

struct Params {
  int cstm = 3, mode = 0;
  Ellipsoid ell = kGRS80;
  double B0 = 0, N0 = 0, L0 = 0, E0 = 0, scale = 1.0, B1 = 0, B2 = 0;
  int W_lng = 0, W_crd = 0;
};

// The record before set_trc (f given as 1/f, as the ellipsoid file holds it).
inline geo_lab raw_label(const Params& p) {
  geo_lab g{};
  crd_lab& c = g.u_c_lab;
  c.lab_type = CRD_LAB;
  c.version = 4;
  c.cstm = static_cast<int16_t>(p.cstm);
  c.mode = static_cast<int16_t>(p.mode);
  c.ncoord = 2;
  c.a = p.ell.a;
  c.f = p.ell.inv_f;
  c.B0 = p.B0;
  c.N0 = p.N0;
  c.L0 = p.L0;
  c.E0 = p.E0;
  c.scale = p.scale;
  c.B1 = p.B1;
  c.B2 = p.B2;
  c.W_lng = static_cast<int16_t>(p.W_lng);
  c.W_crd = static_cast<int16_t>(p.W_crd);
  return g;
}

inline geo_lab label(const Params& p) {
  geo_lab g = raw_label(p);
  set_trc(&g.u_c_lab);
  return g;
}

inline Params utm(int zone, Ellipsoid e = kGRS80) {
  Params p;
  p.ell = e;
  p.L0 = deg(6.0 * zone - 183.0);
  p.E0 = 500000.0;
  p.scale = 0.9996;
  return p;
}

// Independent closed forms on an ellipsoid, for checking the series-based code.
struct Closed {
  double a, f, e2, e;
  explicit Closed(Ellipsoid el)
      : a(el.a), f(1.0 / el.inv_f), e2(f * (2.0 - f)), e(std::sqrt(e2)) {}
  double W(double phi) const { return std::sqrt(1.0 - e2 * std::sin(phi) * std::sin(phi)); }
  double Nrad(double phi) const { return a / W(phi); }
  double Mrad(double phi) const { return a * (1.0 - e2) / std::pow(W(phi), 3); }
  // Isometric latitude.
  double psi(double phi) const {
    return std::asinh(std::tan(phi)) - e * std::atanh(e * std::sin(phi));
  }
  // Conformal latitude.
  double chi(double phi) const { return std::atan(std::sinh(psi(phi))); }
  double q(double phi) const {
    const double s = std::sin(phi);
    return (1.0 - e2) * (s / (1.0 - e2 * s * s) - std::log((1.0 - e * s) / (1.0 + e * s)) / (2.0 * e));
  }
  // Authalic latitude and radius.
  double beta(double phi) const { return std::asin(q(phi) / q(kPi / 2.0)); }
  double Rq() const { return a * std::sqrt(q(kPi / 2.0) / 2.0); }
  // Meridian arc by 64-point composite Gauss-Legendre (4 nodes per panel) of M.
  double arc(double phi) const {
    static const double x[4] = {-0.8611363115940526, -0.3399810435848563, 0.3399810435848563,
                                0.8611363115940526};
    static const double w[4] = {0.3478548451374538, 0.6521451548625461, 0.6521451548625461,
                                0.3478548451374538};
    const int panels = 64;
    const double h = phi / panels;
    double s = 0.0;
    for (int i = 0; i < panels; ++i) {
      const double mid = (i + 0.5) * h;
      for (int k = 0; k < 4; ++k) s += w[k] * Mrad(mid + x[k] * h / 2.0);
    }
    return s * h / 2.0;
  }
};

}  // namespace gk::test
