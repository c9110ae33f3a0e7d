// System 1934 Jylland <-> the Ostenfeldt system by a conformal polynomial pair. The two systems
// list their axes in opposite order, so the forward table reads its point (N, E) and the
// inverse table (E, N).
#include <cmath>

#include "geokern.h"
#include "regional/dk_conformal.hpp"

namespace {

using cplx = std::complex<double>;
using namespace gk::dk;

// z of an s34j point (forward table) or of an os point (inverse table).
cplx form_s34j(const double* t, double N, double E) { return {N - t[2], t[3] - E}; }
cplx form_os(const double* t, double N, double E) { return {E - t[2], t[3] - N}; }

int check(cplx z) {
  return (-32000.0 < z.real() && z.real() < 47530.0 && std::fabs(z.imag()) < 60000.0)
             ? 0
             : ST_BOUNDARY_SERIOUS;
}

void read_os(cplx w, double* N, double* E) {
  *N = w.imag();
  *E = w.real();
}
void read_s34j(cplx w, double* N, double* E) {
  *N = w.real();
  *E = w.imag();
}

}  // namespace

namespace gk::dk {

int s34jtos_pair(const ConfPair& p, double N, double E, double* Nout, double* Eout, int direction,
                 const char* usertxt, FILE* tr_error) {
  if (direction == 0) return t_status(tr_error, usertxt, "s34jtos", ST_ILLEGAL, "m ", "", N, E);
  const bool fwd = direction > 0;
  const double* first = fwd ? p.fwd : p.inv;
  const double* second = fwd ? p.inv : p.fwd;

  double n1, e1, bN = N, bE = E;
  int st = fwd ? conf_pass(first, N, E, &n1, &e1, form_s34j, check, read_os)
               : conf_pass(first, N, E, &n1, &e1, form_os, check, read_s34j);
  if (st == 0) {
    *Nout = n1;
    *Eout = e1;
    if (p.provisional) note_provisional();
    st = fwd ? conf_pass(second, n1, e1, &bN, &bE, form_os, check, read_s34j)
             : conf_pass(second, n1, e1, &bN, &bE, form_s34j, check, read_os);
  }
  return conf_control(st, second, N, E, bN, bE, "s34jtos", Shown::back_point, usertxt, tr_error);
}

}  // namespace gk::dk

extern "C" GK_API int s34jtos(double N, double E, double* Nout, double* Eout, int direction,
                              const char* usertxt, FILE* tr_error) {
  static const gk::dk::ConfPair tables{
      gk::dk::k_s34jtos_fwd, gk::dk::k_s34jtos_inv,
      gk::dk::k_s34jtos_fwd_provisional || gk::dk::k_s34jtos_inv_provisional};
  return gk::dk::s34jtos_pair(tables, N, E, Nout, Eout, direction, usertxt, tr_error);
}
