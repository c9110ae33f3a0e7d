// Projection constants of a coordinate label. Everything a projection needs that depends only
// on the label (series coefficients, scale radius, northing constant, cone constant) is
// computed here once, so ptg does no set-up work per point.
//
// The series are fifth-order in the third flattening n; their truncation error is far below a
// micrometre on the Earth's ellipsoids.

#include <cmath>
#include <cstdio>
#include <numbers>

#include "geokern.h"
#include "labels/trc_series.hpp"

namespace {

using std::numbers::pi;

// p(n) = c1 n + c2 n^2 + ... + c5 n^5 (no constant term).
double poly5(double n, double c1, double c2, double c3, double c4, double c5) {
  // Horner's scheme. A leading zero in a row drops that power of n, and n = 0 yields 0 for the
  // whole row, so on a sphere the series leave a latitude unchanged.
  return n * (c1 + n * (c2 + n * (c3 + n * (c4 + n * c5))));
}

// Slot k-1 holds the factor of sin(2kx), the layout sin2_series expects. With f = 1/298.257, n is
// about 0.0016792 and g2g[0] about 0.0033566.
void fill_gauss(double n, double* g2g, double* geo2g) {
  g2g[0] = poly5(n, 2.0, -2.0 / 3.0, -2.0, 116.0 / 45.0, 26.0 / 45.0);
  g2g[1] = poly5(n, 0.0, 7.0 / 3.0, -8.0 / 5.0, -227.0 / 45.0, 2704.0 / 315.0);
  g2g[2] = poly5(n, 0.0, 0.0, 56.0 / 15.0, -136.0 / 35.0, -1262.0 / 105.0);
  g2g[3] = poly5(n, 0.0, 0.0, 0.0, 4279.0 / 630.0, -332.0 / 35.0);
  g2g[4] = poly5(n, 0.0, 0.0, 0.0, 0.0, 4174.0 / 315.0);

  geo2g[0] = poly5(n, -2.0, 2.0 / 3.0, 4.0 / 3.0, -82.0 / 45.0, 32.0 / 45.0);
  geo2g[1] = poly5(n, 0.0, 5.0 / 3.0, -16.0 / 15.0, -13.0 / 9.0, 904.0 / 315.0);
  geo2g[2] = poly5(n, 0.0, 0.0, -26.0 / 15.0, 34.0 / 21.0, 8.0 / 5.0);
  geo2g[3] = poly5(n, 0.0, 0.0, 0.0, 1237.0 / 630.0, -12.0 / 5.0);
  geo2g[4] = poly5(n, 0.0, 0.0, 0.0, 0.0, -734.0 / 315.0);
}

// Despite the names, the latitude on the geographic side is the Gaussian one: set_trc feeds chi0,
// not B0, to the g2u table.
void fill_utm(double n, double* u2g, double* g2u) {
  u2g[0] = poly5(n, -1.0 / 2.0, 2.0 / 3.0, -37.0 / 96.0, 1.0 / 360.0, 81.0 / 512.0);
  u2g[1] = poly5(n, 0.0, -1.0 / 48.0, -1.0 / 15.0, 437.0 / 1440.0, -46.0 / 105.0);
  u2g[2] = poly5(n, 0.0, 0.0, -17.0 / 480.0, 37.0 / 840.0, 209.0 / 4480.0);
  u2g[3] = poly5(n, 0.0, 0.0, 0.0, -4397.0 / 161280.0, 11.0 / 504.0);
  u2g[4] = poly5(n, 0.0, 0.0, 0.0, 0.0, -4583.0 / 161280.0);

  g2u[0] = poly5(n, 1.0 / 2.0, -2.0 / 3.0, 5.0 / 16.0, 41.0 / 180.0, -127.0 / 288.0);
  g2u[1] = poly5(n, 0.0, 13.0 / 48.0, -3.0 / 5.0, 557.0 / 1440.0, 281.0 / 630.0);
  g2u[2] = poly5(n, 0.0, 0.0, 61.0 / 240.0, -103.0 / 140.0, 15061.0 / 26880.0);
  g2u[3] = poly5(n, 0.0, 0.0, 0.0, 49561.0 / 161280.0, -179.0 / 168.0);
  g2u[4] = poly5(n, 0.0, 0.0, 0.0, 0.0, 34729.0 / 80640.0);
}

void fill_authalic(double n, double* a2g, double* g2a) {
  a2g[0] = poly5(n, 4.0 / 3.0, 4.0 / 45.0, -16.0 / 35.0, -2582.0 / 14175.0, 60136.0 / 467775.0);
  a2g[1] = poly5(n, 0.0, 46.0 / 45.0, 152.0 / 945.0, -11966.0 / 14175.0, -21016.0 / 51975.0);
  a2g[2] = poly5(n, 0.0, 0.0, 3044.0 / 2835.0, 3802.0 / 14175.0, -94388.0 / 66825.0);
  a2g[3] = poly5(n, 0.0, 0.0, 0.0, 6059.0 / 4725.0, 41072.0 / 93555.0);
  a2g[4] = poly5(n, 0.0, 0.0, 0.0, 0.0, 768272.0 / 467775.0);

  g2a[0] = poly5(n, -4.0 / 3.0, -4.0 / 45.0, 88.0 / 315.0, 538.0 / 4725.0, 20824.0 / 467775.0);
  g2a[1] = poly5(n, 0.0, 34.0 / 45.0, 8.0 / 105.0, -2482.0 / 14175.0, -37192.0 / 467775.0);
  g2a[2] = poly5(n, 0.0, 0.0, -1532.0 / 2835.0, -898.0 / 14175.0, 54968.0 / 467775.0);
  g2a[3] = poly5(n, 0.0, 0.0, 0.0, 6007.0 / 14175.0, 24496.0 / 467775.0);
  g2a[4] = poly5(n, 0.0, 0.0, 0.0, 0.0, -23356.0 / 66825.0);
}

// Ellipsoid quantities of one label, after f is normalised.
struct Ell {
  // Members are initialised in this order, and ep2 reads e2, so e2 must stay declared before it. c
  // is the radius of curvature at the pole.
  double a, f, n, e2, ep2, c;
  explicit Ell(const crd_lab& l)
      : a(l.a), f(l.f), n(f / (2.0 - f)), e2(f * (2.0 - f)), ep2(e2 / ((1.0 - f) * (1.0 - f))),
        c(a / (1.0 - f)) {}
  // Radius of curvature in the prime vertical. Since 1 + ep2 = 1/(1-f)^2, it gives a at the
  // equator and c at the pole.
  double N(double B) const {
    const double cb = std::cos(B);
    return c / std::sqrt(1.0 + ep2 * cb * cb);
  }
  double m(double B) const { return N(B) * std::cos(B); }
};

}  // namespace

extern "C" {

// `tables` must point to ten consecutive values, because a negative `direct` reads the second
// five. The value 1e+30 marks a refused call.
GK_API double gatg(const double* tables, int direct, double B) {
  if (direct == 0) {
    std::fputs("\nUndefined direction of Gauss <-> geo transformation", stderr);
    return 1e+30;
  }
  return gk::trc::gauss_lat(tables, direct, B);
}

// Call it once on a freshly read label: some branches multiply scale in place, so another call
// would apply the factor again.
GK_API int set_trc(crd_lab* c_lab) {
  if (c_lab == nullptr || c_lab->lab_type != CRD_LAB) return -1;
  crd_lab& l = *c_lab;

  l.init = 1;
  // Accepts the flattening or its inverse: 298.257 becomes 0.0033528, while 0 stays 0 for a
  // sphere.
  if (l.f >= 1.0) l.f = 1.0 / l.f;
  // One millionth of an arc second as a length, about 0.03 mm for a = 6378137.
  l.tol = l.a * 1e-6 * pi / 180.0 / 3600.0;

  const Ell el(l);
  const double n = el.n;
  // Must precede any use of t, which converts latitudes through these tables.
  fill_gauss(n, l.gauss_to_geo, l.geo_to_gauss);

  // t(B) = tan(pi/4 - chi/2), chi the Gaussian latitude.
  auto t = [&l](double B) { return std::tan(pi / 4.0 - gatg(l.gauss_to_geo, -1, B) / 2.0); };

  switch (l.cstm) {
    case 3:
    case 12: {
      fill_utm(n, l.utm_to_geo, l.geo_to_utm);
      const double n2 = n * n;
      // Radius of the sphere with the same meridian length, times the scale: about 6367449 m for a
      // = 6378137 before scaling.
      l.Qn = l.a * l.scale / (1.0 + n) * (1.0 + n2 / 4.0 + n2 * n2 / 64.0 + n2 * n2 * n2 / 256.0);
      const double chi0 = gatg(l.gauss_to_geo, -1, l.B0);
      l.Zb = l.N0 - l.Qn * (chi0 + gk::trc::sin2_series(l.geo_to_utm, chi0));
      break;
    }
    case 4:
      // Qn is the radius of the parallel at B0. For B0 = 0, t is 1 and its logarithm 0, so Zb is
      // just N0.
      l.Qn = el.m(l.B0);
      l.Zb = l.N0 + l.Qn * std::log(t(l.B0));
      break;
    case 5:
    case 9:
      if (l.mode == 1) {
        // One standard parallel. Qn makes Qn * t(B1)^cP equal N(B1)/tan(B1), so B1 must not be 0.
        l.cP = std::sin(l.B1);
        l.Qn = el.N(l.B1) / (std::tan(l.B1) * std::pow(t(l.B1), l.cP));
      } else if (l.mode == 2 || l.mode == 3) {
        double phic;
        // Below 0.1 degree apart the quotient of logarithms nears 0/0, so the mean latitude is
        // used: 55 and 55.05 degrees give phic = 55.025.
        if (std::fabs(l.B2 - l.B1) >= 0.0017453292519943296) {
          l.cP = std::log(el.m(l.B2) / el.m(l.B1)) / std::log(t(l.B2) / t(l.B1));
          phic = std::asin(l.cP);
        } else {
          phic = (l.B1 + l.B2) / 2.0;
          l.cP = std::sin(phic);
        }
        // Qn * cP / F(B) is the scale at B. Mode 2 takes the mean of F1 and F2, which agree when
        // cP came from the quotient; mode 3 makes the scales at B1, B2 and, counted twice, phic
        // average 1.
        auto F = [&](double B) { return el.m(B) / std::pow(t(B), l.cP); };
        const double F1 = F(l.B1), F2 = F(l.B2), Fc = F(phic);
        if (l.mode == 2)
          l.Qn = (F1 + F2) / (2.0 * l.cP);
        else
          l.Qn = (4.0 / l.cP) / (2.0 / Fc + 1.0 / F1 + 1.0 / F2);
        l.scale = l.scale * l.Qn * l.cP / Fc;
      }
      l.Zb = l.N0 + l.Qn * std::pow(t(l.B0), l.cP);
      break;
    case 6: {
      const double e = std::sqrt(el.e2);
      const double H = std::pow((1.0 - e) / (1.0 + e), e / 2.0);
      switch (l.mode) {
        case 1:
        case -1:
        case 2:
        case -2:
          l.Qn = 2.0 * l.a * l.scale * H / (1.0 - l.f);
          l.Zb = l.N0;
          break;
        case 3:
          // B1 is overwritten with the colatitude of B0. cP, the ratio of the geographic to the
          // Gaussian half-colatitude tangent, is 1 on a sphere and undefined at the north pole.
          l.Qn = 2.0 * l.scale * el.N(l.B0);
          l.B1 = pi / 2.0 - l.B0;
          l.cP = std::tan(l.B1 / 2.0) / t(l.B0);
          l.Zb = l.N0;
          break;
        case 4: {
          // Here the scale follows from N0 and replaces the label's own: N0 at one hundredth of R
          // gives 0.99995.
          const double R = 2.0 * el.N(l.B0);
          const double q = l.N0 / R;
          l.scale = 1.0 - q * q / 2.0;
          l.Qn = l.scale * R;
          l.B1 = pi / 2.0 - l.B0;
          l.cP = std::tan(l.B1 / 2.0) / t(l.B0);
          l.Zb = l.N0;
          break;
        }
        case 5:
        case -5:
          l.Zb = l.N0;
          // Turns true scale at B1 into the scale at the pole; Qn itself is left without the
          // label's factor.
          l.scale = l.scale * el.m(l.B1) / (t(l.B1) * 2.0 * l.a * H / (1.0 - l.f));
          l.Qn = el.m(l.B1) / t(l.B1);
          break;
        default:
          break;
      }
      break;
    }
    case 7: {
      if (l.mode < 1 || l.mode > 7) {
        std::fputs("\n*** set_trc: unintelligible ", stderr);
        std::fprintf(stderr, "mode %d for equiv. projections", l.mode);
        return -1;
      }
      // Ratio of the radius of the sphere of equal area to a. Zb holds that radius here, not a
      // northing.
      const double q = std::sqrt((1.0 - n) / (1.0 + n) *
                                 (1.0 + n * (2.0 / 3.0 + n * (14.0 / 15.0 + n * (34.0 / 35.0 +
                                        n * (62.0 / 63.0 + n * 98.0 / 99.0))))));
      l.Qn = l.Zb = l.a * q;
      // Overwrites the Gaussian series, so from here on gatg on this label converts authalic
      // latitudes.
      fill_authalic(n, l.gauss_to_geo, l.geo_to_gauss);
      if (l.mode == 7) {
        const double beta0 = l.B0 + gk::trc::sin2_series(l.geo_to_gauss, l.B0);
        // With no transverse series in this case, two of its slots carry the sine and cosine of
        // the authalic latitude of the origin.
        l.geo_to_utm[0] = std::sin(beta0);
        l.geo_to_utm[1] = std::cos(beta0);
        const double sb = std::sin(l.B0);
        l.cP = (std::cos(l.B0) * l.a / l.Qn) / (std::sqrt(1.0 - el.e2 * sb * sb) * std::cos(beta0));
      }
      break;
    }
    case 8: {
      const double cb = std::cos(l.B0);
      // Mean radius of curvature at B0, the root of the meridian and prime vertical radii
      // multiplied, times the scale.
      const double R = (l.a * l.scale / (1.0 - l.f)) / (1.0 + el.ep2 * cb * cb);
      l.Zb = l.cP = 1.0 / (2.0 * R * R);
      break;
    }
    default:
      break;
  }
  return l.cstm;
}

}  // extern "C"
