// System 1934 Sjaelland <-> the Copenhagen municipal system by a conformal polynomial pair.
#include <cmath>

#include "geokern.h"
#include "regional/dk_conformal.hpp"

namespace gk::dk {

// Transforms a point with one conformal table, then takes the result back through the opposite
// table to measure the error. The exported entry supplies both tables, and the sign of direction
// decides which goes first. The status and the back point then go to conf_control, whose value is
// returned.
int s34stkk_pair(const ConfPair& p, double N, double E, double* Nout, double* Eout, int direction,
                 const char* usertxt, FILE* tr_error) {
  if (direction == 0) return t_status(tr_error, usertxt, "s34stkk", ST_ILLEGAL, "m ", "", N, E);
  const bool fwd = direction > 0;
  const double* first = fwd ? p.fwd : p.inv;
  const double* second = fwd ? p.inv : p.fwd;

  double n1, e1, bN = N, bE = E;
  int st = conf_pass(first, N, E, &n1, &e1, form_ne, check_100km, read_ne);
  // When the first pass fails, Nout and Eout stay unwritten, no provisional use is counted, and
  // the back point is still the input.
  if (st == 0) {
    *Nout = n1;
    *Eout = e1;
    if (p.provisional) note_provisional();
    st = conf_pass(second, n1, e1, &bN, &bE, form_ne, check_100km, read_ne);
  }
  return conf_control(st, second, N, E, bN, bE, "s34stkk", Shown::back_point, usertxt, tr_error);
}

}  // namespace gk::dk

extern "C" GK_API int s34stkk(double N, double E, double* Nout, double* Eout, int direction,
                              const char* usertxt, FILE* tr_error) {
  static const gk::dk::ConfPair tables{
      gk::dk::k_s34stkk_fwd, gk::dk::k_s34stkk_inv,
      gk::dk::k_s34stkk_fwd_provisional || gk::dk::k_s34stkk_inv_provisional};
  return gk::dk::s34stkk_pair(tables, N, E, Nout, Eout, direction, usertxt, tr_error);
}
