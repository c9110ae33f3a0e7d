// A pair of real polynomial tables evaluated forward and checked by the inverse table.
#include <cmath>

#include "geokern.h"
#include "regional/dk_tables.hpp"

namespace {

constexpr double kMaxOffset = 500000.0;  // m from an expansion point
constexpr double kTolerance = 0.0001;    // m, back-transformation

bool far(const double* t, double N, double E) {
  double dN, dE;
  gk::dk::real_offsets(t, N, E, &dN, &dE);
  return !(std::fabs(dN) < kMaxOffset && std::fabs(dE) < kMaxOffset);
}

}  // namespace

extern "C" GK_API int gen_pol(const double* fwd, const double* inv, double N, double E,
                              double* Nout, double* Eout) {
  if (far(fwd, N, E)) return ST_BOUNDARY_SERIOUS;
  double n1, e1;
  gk::dk::real_eval(fwd, N, E, &n1, &e1, nullptr);
  *Nout = n1;
  *Eout = e1;
  if (far(inv, n1, e1)) return ST_BOUNDARY_SERIOUS;
  double n2, e2;
  gk::dk::real_eval(inv, n1, e1, &n2, &e2, nullptr);
  return (std::fabs(n2 - N) < kTolerance && std::fabs(e2 - E) < kTolerance) ? 0
                                                                           : ST_BOUNDARY_SERIOUS;
}
