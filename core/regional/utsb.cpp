// UTM zone 32 (ED50) <-> the SB bridge projection by a conformal polynomial pair (published).
#include <cmath>

#include "geokern.h"
#include "regional/dk_conformal.hpp"

namespace {

using namespace gk::dk;

// Tests SB coordinates in either direction: the input of an inverse call, the result of a forward
// one.
bool in_sb_box(double N, double E) {
  return 6124998.0 <= N && N <= 6142002.0 && 484998.0 <= E && E <= 518002.0;
}

}  // namespace

namespace gk::dk {

int utsb_pair(const ConfPair& p, double N, double E, double* Nout, double* Eout, int direction,
              const char* usertxt, FILE* tr_error) {
  if (direction == 0) return t_status(tr_error, usertxt, "utsb", ST_PROGRAM_FAULT, "m ", "", N, E);
  const bool fwd = direction > 0;
  const double* first = fwd ? p.fwd : p.inv;
  const double* second = fwd ? p.inv : p.fwd;

  // Starting at the input, the back point shows no difference when the return pass is skipped; st
  // alone then carries the error to conf_control.
  double bN = N, bE = E;
  int st = 0;
  // An inverse input is already on the SB side, so it can be refused before any polynomial is
  // evaluated, leaving Nout and Eout unwritten.
  if (direction == -1 && !in_sb_box(N, E)) {
    st = ST_BOUNDARY_SERIOUS;
  } else {
    double n1, e1;
    st = conf_pass(first, N, E, &n1, &e1, form_ne, check_100km, read_ne);
    if (st == 0) {
      *Nout = n1;
      *Eout = e1;
      if (p.provisional) note_provisional();
      if (direction != 1 && direction != -1) {
        // The result has been stored by now: direction 2 yields forward coordinates together with
        // this error status.
        st = ST_BOUNDARY_SERIOUS;  // only +1 and -1 have an sb box to test against
      } else if (direction == 1 && !in_sb_box(n1, e1)) {
        // A forward point can be tested only after the first pass, so its output is filled in even
        // when it falls outside.
        st = ST_BOUNDARY_SERIOUS;
      } else {
        st = conf_pass(second, n1, e1, &bN, &bE, form_ne, check_100km, read_ne);
      }
    }
  }
  return conf_control(st, second, N, E, bN, bE, "utsb", Shown::input_point, usertxt, tr_error);
}

}  // namespace gk::dk

extern "C" GK_API int utsb(double N, double E, double* Nout, double* Eout, int direction,
                           const char* usertxt, FILE* tr_error) {
  static const gk::dk::ConfPair tables{
      gk::dk::k_utsb_fwd, gk::dk::k_utsb_inv,
      gk::dk::k_utsb_fwd_provisional || gk::dk::k_utsb_inv_provisional};
  return gk::dk::utsb_pair(tables, N, E, Nout, Eout, direction, usertxt, tr_error);
}
