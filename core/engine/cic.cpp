// Seven-parameter similarity transformation of a datum-shift record, checked by its inverse.
#include <cmath>

#include "geokern.h"

namespace {

struct Xyz {
  double x, y, z;
};

// X' = T + scale * rot * X
Xyz shift_forward(const dtm_shift& s, const Xyz& p) {
  const auto& r = s.rot;
  return {s.tx + s.scale * (r[0][0] * p.x + r[0][1] * p.y + r[0][2] * p.z),
          s.ty + s.scale * (r[1][0] * p.x + r[1][1] * p.y + r[1][2] * p.z),
          s.tz + s.scale * (r[2][0] * p.x + r[2][1] * p.y + r[2][2] * p.z)};
}

// X = rot^T (X' - T) / scale; the rotation is orthogonal, so its transpose is its inverse.
Xyz shift_inverse(const dtm_shift& s, const Xyz& p) {
  const auto& r = s.rot;
  const double dx = p.x - s.tx;
  const double dy = p.y - s.ty;
  const double dz = p.z - s.tz;
  const double k = 1.0 / s.scale;
  return {(r[0][0] * dx + r[1][0] * dy + r[2][0] * dz) * k,
          (r[0][1] * dx + r[1][1] * dy + r[2][1] * dz) * k,
          (r[0][2] * dx + r[1][2] * dy + r[2][2] * dz) * k};
}

constexpr double kControlTolerance = 1e-6;  // metres

}  // namespace

extern "C" GK_API int cic(const struct dtm_shift* shift, int direct, double X, double Y,
                          double Z, double* Xout, double* Yout, double* Zout,
                          const char* usertxt, FILE* tr_error) {
  if (shift == nullptr)
    return t_status(tr_error, usertxt, "cic", ST_PROGRAM_FAULT, "m ", "m ", X, Y, Z);
  if (shift->type == 0) {
    *Xout = X;
    *Yout = Y;
    *Zout = Z;
    return ST_OK;
  }
  if (direct == 0)
    return t_status(tr_error, usertxt, "cic(UDEFINERET RETNING)", ST_PROGRAM_FAULT, "m ", "m ",
                    X, Y, Z);

  // Signs compared rather than multiplied: the product of two ints may overflow.
  const bool forward = (direct > 0) == (shift->type > 0);
  const Xyz in{X, Y, Z};
  const Xyz res = forward ? shift_forward(*shift, in) : shift_inverse(*shift, in);
  *Xout = res.x;
  *Yout = res.y;
  *Zout = res.z;
  const Xyz ctl = forward ? shift_inverse(*shift, res) : shift_forward(*shift, res);

  const double dx = ctl.x - X;
  const double dy = ctl.y - Y;
  const double dz = ctl.z - Z;
  if (std::fabs(dx) < kControlTolerance && std::fabs(dy) < kControlTolerance &&
      std::fabs(dz) < kControlTolerance)
    return ST_OK;
  return t_status(tr_error, usertxt, "cic", ST_TOLERANCE, "m ", "m ", ctl.x, ctl.y, ctl.z, dx,
                  dy, dz);
}
