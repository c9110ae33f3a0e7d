// Two-dimensional Helmert (similarity) transformation, checked by its inverse.
#include <cmath>

#include "geokern.h"

namespace {

// Record layout: source origin, target origin, scaled rotation.
enum { kN0, kE0, kN1, kE1, kA, kB };

constexpr double kControlTolerance = 3e-5;  // metres

// Differences are taken from the source origin before rotating, so that origin maps exactly onto
// the target origin.
void forward(const double* h, double N, double E, double& No, double& Eo) {
  const double dn = N - h[kN0];
  const double de = E - h[kE0];
  No = h[kN1] + h[kA] * dn - h[kB] * de;
  Eo = h[kE1] + h[kB] * dn + h[kA] * de;
}

void inverse(const double* h, double N, double E, double& No, double& Eo) {
  // Squared scale of the record: dividing the transposed rotation by it gives the true inverse.
  // With kA = 0 and kB = 2, forward turns the offset (1, 0) into (0, 2); here k = 4 and (2 * 2) /
  // 4 restores 1.
  const double k = h[kA] * h[kA] + h[kB] * h[kB];
  const double dn = N - h[kN1];
  const double de = E - h[kE1];
  No = h[kN0] + (h[kA] * dn + h[kB] * de) / k;
  Eo = h[kE0] + (h[kA] * de - h[kB] * dn) / k;
}

}  // namespace

extern "C" GK_API int hlm_tr(const double* hlm, int direct, double N, double E, double* Nout,
                             double* Eout, const char* usertxt, FILE* tr_error) {
  // Returns before the outputs are written.
  if (hlm == nullptr || direct == 0)
    return t_status(tr_error, usertxt, "hlm_tr", ST_PROGRAM_FAULT, "m ", "", N, E);

  double n, e, nc, ec;
  if (direct > 0) {
    forward(hlm, N, E, n, e);
    inverse(hlm, n, e, nc, ec);
  } else {
    inverse(hlm, N, E, n, e);
    forward(hlm, n, e, nc, ec);
  }
  *Nout = n;
  *Eout = e;

  // The differences are in the input's system, whichever direction ran.
  const double dn = nc - N;
  const double de = ec - E;
  // A NaN fails these comparisons and is reported as a miss; the outputs are already stored by
  // then.
  if (std::fabs(dn) < kControlTolerance && std::fabs(de) < kControlTolerance) return ST_OK;
  return t_status(tr_error, usertxt, "hlm_tr", ST_TOLERANCE, "m ", "", nc, ec, dn, de);
}
