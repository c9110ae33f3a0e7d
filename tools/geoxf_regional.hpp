// geoxf: systems of two national families (Danish, Greenland, Faroese, Estonian), which the
// driver does not join in one call, are joined through geographic ETRS89 with ellipsoidal
// heights: two gd_trans calls per point, each of which checks itself as usual.
#pragma once

#include <cstdio>

#include "geokern.h"

namespace gk::geoxf {

class NationalBridge {
 public:
  // Decides whether from and to need the bridge, and reads its label when they do; false when
  // that label cannot be read.
  bool prepare(const geo_lab& from, const geo_lab& to) {
    const int a = from.u_c_lab.imit, b = to.u_c_lab.imit;
    // The driver's rule: two national systems meet only in one family (ED50, imit 3, meets
    // every family).
    used_ = a != 0 && b != 0 && a != 3 && b != 3 && a != b;
    return !used_ || conv_lab("geoEeuref89", &mid_, "") == CRD_LAB;
  }

  bool used() const { return used_; }

  // gd_trans from in to out, through the bridge when prepare() said so. The status is the
  // lower of the two calls'; a failure of the first ends the point.
  int transform(const geo_lab* in, const geo_lab* out, double N, double E, double H,
                double* Nout, double* Eout, double* Hout, double* ghgt, int8_t request,
                geoid_set* set, const char* usertxt, FILE* tr_error) const {
    if (!used_)
      return gd_trans(in, out, N, E, H, Nout, Eout, Hout, ghgt, request, set, usertxt, tr_error);
    double n, e, h;
    const int s1 = gd_trans(in, &mid_, N, E, H, &n, &e, &h, ghgt, request, set, usertxt, tr_error);
    if (s1 < ST_TOLERANCE) return s1;
    const int s2 =
        gd_trans(&mid_, out, n, e, h, Nout, Eout, Hout, ghgt, request, set, usertxt, tr_error);
    return s2 < s1 ? s2 : s1;
  }

 private:
  bool used_ = false;
  geo_lab mid_{};
};

}  // namespace gk::geoxf
