// Clenshaw summation of sine, cosine and Chebyshev series, real and complex. Running the
// recurrence from the last coefficient keeps the sum stable and needs one trigonometric
// evaluation however long the series is.

#include <complex>

#include "geokern.h"

namespace {

using cplx = std::complex<double>;

// b_k = c_k + w b_{k+1} - b_{k+2} for k = last..first; returns (b_first, b_first+1).
template <typename T>
void recur(const double* coef, int first, int last, T w, T& b1, T& b2) {
  b1 = T(0.0);
  b2 = T(0.0);
  for (int k = last; k >= first; --k) {
    const T b = coef[k - first] + w * b1 - b2;
    b2 = b1;
    b1 = b;
  }
}

}  // namespace

extern "C" {

GK_API double clenshaw(int kind, const double* coef, int count, double x, double y, double* re,
                       double* im) {
  double r = 0.0, i = 0.0;
  const bool known = kind == 's' || kind == 'c' || kind == 'S' || kind == 'C' || kind == 'g' ||
                     kind == 'G';
  if (!known || coef == nullptr || count < 0) {
    if (re != nullptr) *re = 0.0;
    if (im != nullptr) *im = 0.0;
    return 0.0;
  }
  switch (kind) {
    case 's':
    case 'c': {
      double b1, b2;
      recur(coef, 1, count, 2.0 * std::cos(x), b1, b2);
      r = kind == 's' ? std::sin(x) * b1 : std::cos(x) * b1 - b2;
      if (re != nullptr) *re = r;
      return r;
    }
    case 'S':
    case 'C': {
      const cplx z(x, y);
      cplx b1, b2;
      recur(coef, 1, count, 2.0 * std::cos(z), b1, b2);
      const cplx s = kind == 'S' ? std::sin(z) * b1 : std::cos(z) * b1 - b2;
      r = s.real();
      i = s.imag();
      break;
    }
    case 'g': {
      double b1, b2;
      recur(coef, 0, count, 2.0 * x, b1, b2);
      r = b1 - x * b2;
      if (re != nullptr) *re = r;
      return r;
    }
    default: {  // 'G'
      const cplx z(x, y);
      cplx b1, b2;
      recur(coef, 0, count, 2.0 * z, b1, b2);
      const cplx s = b1 - z * b2;
      r = s.real();
      i = s.imag();
      break;
    }
  }
  if (re != nullptr) *re = r;
  if (im != nullptr) *im = i;
  return r;
}

}  // extern "C"
