// The forward-and-back pattern shared by the conformal Danish transformations: evaluate the
// first table, then the second table on the result, and compare the back point with the input
// within the second table's tolerance.
#pragma once

#include <cmath>
#include <complex>

#include "geokern.h"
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

// The plain axes: z = (N - N0) + i (E - E0) from the pass's table origin.
inline std::complex<double> form_ne(const double* t, double N, double E) {
  return {N - t[2], E - t[3]};
}

// Both parts of z within 100 km of the table origin.
inline int check_100km(std::complex<double> z) {
  return (std::fabs(z.real()) < 100000.0 && std::fabs(z.imag()) < 100000.0)
             ? 0
             : ST_BOUNDARY_SERIOUS;
}

// The output point with N the real and E the imaginary part of w.
inline void read_ne(std::complex<double> w, double* N, double* E) {
  *N = w.real();
  *E = w.imag();
}

inline bool within_tolerance(const double* second, double N, double E, double bN, double bE) {
  const double tol = second[1];
  return std::fabs(bN - N) < tol && std::fabs(bE - E) < tol;
}

// What a report shows: the back point with the back point minus the input (s34jtos, s34stkk,
// utgs), or the input with the input minus the back point (utsb). Each function keeps its own
// form, so logs read alike from one release to the next.
enum class Shown { back_point, input_point };

// The end of the pattern: st is the failure of an earlier check, or 0 when both passes ran and
// (bN, bE) is the back point of (N, E). Returns 0 when the back point lies within the second
// table's tolerance; otherwise reports st, or ST_TOLERANCE, and returns it.
inline int conf_control(int st, const double* second, double N, double E, double bN, double bE,
                        const char* fnc, Shown shown, const char* usertxt, FILE* tr_error) {
  if (st == 0 && within_tolerance(second, N, E, bN, bE)) return 0;
  if (st == 0) st = ST_TOLERANCE;
  return shown == Shown::back_point
             ? t_status(tr_error, usertxt, fnc, st, "m ", "", bN, bE, bN - N, bE - E)
             : t_status(tr_error, usertxt, fnc, st, "m ", "", N, E, N - bN, E - bE);
}

// The conformal functions over a given table pair (each exported function passes its own), so
// that any pair of the same layout can be run. A provisional pair is noted once a result from
// it is written.
int s34jtos_pair(const ConfPair& p, double N, double E, double* Nout, double* Eout, int direction,
                 const char* usertxt, FILE* tr_error);
int s34stkk_pair(const ConfPair& p, double N, double E, double* Nout, double* Eout, int direction,
                 const char* usertxt, FILE* tr_error);
int utsb_pair(const ConfPair& p, double N, double E, double* Nout, double* Eout, int direction,
              const char* usertxt, FILE* tr_error);
// denmark: utm32_ed50 <-> gs; bornholm: utm33_ed50 <-> gsb.
int utgs_pair(const ConfPair& denmark, const ConfPair& bornholm, double N, double E, double* Nout,
              double* Eout, int region, int direction, const char* usertxt, FILE* tr_error);

}  // namespace gk::dk
