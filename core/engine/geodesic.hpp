// Shared pieces of the geodesic problems: the ellipsoid from (a, f), Helmert's series in his
// parameter eps on the auxiliary sphere, and the Gauss mid-latitude inverse used for short lines.
#pragma once

namespace gk::geodesic {

// An f of 1 or more is an inverse flattening.
inline double flattening(double f) { return f >= 1.0 ? 1.0 / f : f; }

// Constants of one line on the auxiliary sphere, fixed by the azimuth at the equator alpha0.
struct Line {
  double eps;     // Helmert's parameter (sqrt(1+k2)-1)/(sqrt(1+k2)+1), k2 = e'2 cos2 alpha0
  double B;       // scale of the distance: s = B (tau2 - tau1)
  double c1[3];   // tau = sigma + sum c1[l] sin 2(l+1) sigma (sigma from the equator)
  double c1p[3];  // sigma = tau + sum c1p[l] sin 2(l+1) tau
  double a3;      // longitude: omega - lambda = f sin(alpha0) a3 (sigma + sum c3[l] sin ...)
  double c3[3];
};

// Sets up the series for a line whose azimuth at the equator has cosine cos_alpha0.
void line_setup(double a, double f, double cos_alpha0, Line& ln);

// Sum c[0] sin 2x + c[1] sin 4x + c[2] sin 6x.
double sin_series(const double c[3], double x);

// Gauss's mid-latitude inverse problem: distance s, azimuth alpha1 at P1 and the azimuth alpha2
// at P2 pointing away from P1. Returns 0 for s below 0.01 a, 1 below 0.03 a, else 2 (the
// series then loses its accuracy; results are still written).
int gauss_inverse(double a, double f, double B1, double B2, double L1, double L2, double* A1,
                  double* A2, double* S);

}  // namespace gk::geodesic
