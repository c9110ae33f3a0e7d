// Bivariate real and complex polynomials: the two forms in which the regional transformations
// keep their fitted corrections. The power-term writers (gpow, gk_cpow) produce the rows of a
// least-squares fit in exactly the coefficient order the evaluators (gpol, cpol) consume, so a
// fit and its later evaluation can never disagree about the layout.
//
// Real layout, degree n: (n+1)(n+2)/2 coefficients by rising power of y, and within y^j by
// rising power of x up to x^(n-j). Complex layout: a0..an as (real, imaginary) pairs.

#include "geokern.h"

extern "C" {

GK_API double* gpow(double x, double y, double* terms, int n) {
  double yj = 1.0;
  for (int j = 0; j <= n; ++j) {
    double t = yj;
    for (int i = 0; i <= n - j; ++i) {
      *terms++ = t;
      t *= x;
    }
    yj *= y;
  }
  return terms;
}

GK_API double gpol(const double* coef, int n, double x, double y) {
  if (n < 0) return 0.0;
  // Start of the block for y^j: n+1 + n + ... + (n-j+2) coefficients precede it.
  double sum = 0.0;
  for (int j = n; j >= 0; --j) {
    const int start = j * (n + 1) - j * (j - 1) / 2;
    const double* c = coef + start;
    double px = 0.0;
    for (int i = n - j; i >= 0; --i) px = px * x + c[i];
    sum = sum * y + px;
  }
  return sum;
}

GK_API void gk_cpow(double x, double y, double* row1, double* row2, int n) {
  double u = 1.0, v = 0.0;
  for (int k = 0; k <= n; ++k) {
    *row1++ = u;
    *row1++ = -v;
    *row2++ = v;
    *row2++ = u;
    const double nu = u * x - v * y;
    v = u * y + v * x;
    u = nu;
  }
}

GK_API double cpol(const double* coef, int n, double x, double y, double* re, double* im) {
  double wr = 0.0, wi = 0.0;
  if (n >= 0) {
    wr = coef[2 * n];
    wi = coef[2 * n + 1];
    for (int k = n - 1; k >= 0; --k) {
      const double tr = wr * x - wi * y + coef[2 * k];
      wi = wr * y + wi * x + coef[2 * k + 1];
      wr = tr;
    }
  }
  *re = wr;
  *im = wi;
  return wr;
}

}  // extern "C"
