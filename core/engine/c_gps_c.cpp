// Linearised seven-parameter transformation for small rotations (position-vector signs).
#include "geokern.h"

namespace {

// Record layout: two places not read here, then scale difference, translations, rotations.
enum { kM = 2, kTx, kTy, kTz, kRx, kRy, kRz };

}  // namespace

extern "C" GK_API int c_gps_c(const double* par, double X, double Y, double Z, double* Xout,
                              double* Yout, double* Zout) {
  // The scale difference multiplies the coordinates only, not the rotation terms.
  *Xout = X + par[kM] * X + par[kTx] - par[kRz] * Y + par[kRy] * Z;
  *Yout = Y + par[kM] * Y + par[kTy] + par[kRz] * X - par[kRx] * Z;
  *Zout = Z + par[kM] * Z + par[kTz] - par[kRy] * X + par[kRx] * Y;
  return ST_OK;
}
