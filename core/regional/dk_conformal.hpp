// The forward-and-back pattern shared by the conformal Danish transformations: evaluate the
// first table, then the second table on the result, and compare the back point with the input
// within the second table's tolerance.
#pragma once

#include <cmath>
#include <complex>

#include "regional/dk_tables.hpp"

namespace gk::dk {

// One pass: the function forms z from a point and the pass's table, checks it, and reads the
// output point from w. Returns 0 or the check's status (nothing computed then).
template <class Form, class Check, class Read>
int conf_pass(const double* t, double N, double E, double* oN, double* oE, Form form,
              Check check, Read read) {
  const std::complex<double> z = form(t, N, E);
  const int st = check(z);
  if (st != 0) return st;
  read(conf_eval(t, z), oN, oE);
  return 0;
}

inline bool within_tolerance(const double* second, double N, double E, double bN, double bE) {
  const double tol = second[1];
  return std::fabs(bN - N) < tol && std::fabs(bE - E) < tol;
}

}  // namespace gk::dk
