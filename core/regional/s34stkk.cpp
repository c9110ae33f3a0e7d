// System 1934 Sjaelland <-> the Copenhagen municipal system by a conformal polynomial pair.
#include <cmath>

#include "geokern.h"
#include "regional/dk_conformal.hpp"

using namespace gk::dk;

extern "C" GK_API int s34stkk(double N, double E, double* Nout, double* Eout, int direction,
                              const char* usertxt, FILE* tr_error) {
  if (direction == 0)
    return t_status(tr_error, usertxt, "s34stkk", ST_ILLEGAL, "m ", "", N, E);
  const bool fwd = direction > 0;
  const double* first = fwd ? k_s34stkk_fwd : k_s34stkk_inv;
  const double* second = fwd ? k_s34stkk_inv : k_s34stkk_fwd;
  if (k_s34stkk_fwd_provisional || k_s34stkk_inv_provisional) note_provisional();

  double n1, e1, bN = N, bE = E;
  int st = conf_pass(first, N, E, &n1, &e1, form_ne, check_100km, read_ne);
  if (st == 0) {
    *Nout = n1;
    *Eout = e1;
    st = conf_pass(second, n1, e1, &bN, &bE, form_ne, check_100km, read_ne);
    if (st == 0 && within_tolerance(second, N, E, bN, bE)) return 0;
    if (st == 0) st = ST_TOLERANCE;
  }
  return t_status(tr_error, usertxt, "s34stkk", st, "m ", "", bN, bE, bN - N, bE - E);
}
