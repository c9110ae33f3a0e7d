// geoxf: systems of two national families (Danish, Greenland, Faroese, Estonian), which the
// driver does not join in one call, are joined through geographic ETRS89 with ellipsoidal
// heights: two gd_trans calls per point, each of which checks itself as usual.
#pragma once

#include <cstddef>
#include <cstdio>
#include <vector>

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

  // transform for count points with gd_trans_n (contiguous arrays; H, Hout and status
  // required): each point gets what transform gives it. Through the bridge, the points the
  // first leg passes go on in a second call, so the reports of the first leg all come before
  // those of the second.
  int transform_n(const geo_lab* in, const geo_lab* out, std::size_t count, const double* N,
                  const double* E, const double* H, double* Nout, double* Eout, double* Hout,
                  int32_t* status, int8_t request, geoid_set* set, const char* usertxt,
                  FILE* tr_error) const {
    if (!used_)
      return gd_trans_n(in, out, count, N, 0, E, 0, H, 0, Nout, 0, Eout, 0, Hout, 0, nullptr, 0,
                        status, 0, request, set, usertxt, tr_error);
    gd_trans_n(in, &mid_, count, N, 0, E, 0, H, 0, Nout, 0, Eout, 0, Hout, 0, nullptr, 0, status,
               0, request, set, usertxt, tr_error);
    thread_local std::vector<double> n, e, h;
    thread_local std::vector<int32_t> s2;
    thread_local std::vector<std::size_t> at;
    n.clear();
    e.clear();
    h.clear();
    at.clear();
    for (std::size_t k = 0; k < count; ++k) {
      if (status[k] < ST_TOLERANCE) continue;
      at.push_back(k);
      n.push_back(Nout[k]);
      e.push_back(Eout[k]);
      h.push_back(Hout[k]);
    }
    s2.resize(at.size());
    if (!at.empty())
      gd_trans_n(&mid_, out, at.size(), n.data(), 0, e.data(), 0, h.data(), 0, n.data(), 0,
                 e.data(), 0, h.data(), 0, nullptr, 0, s2.data(), 0, request, set, usertxt,
                 tr_error);
    for (std::size_t j = 0; j < at.size(); ++j) {
      const std::size_t k = at[j];
      Nout[k] = n[j];
      Eout[k] = e[j];
      Hout[k] = h[j];
      if (s2[j] < status[k]) status[k] = s2[j];
    }
    int worst = 0;
    for (std::size_t k = 0; k < count; ++k)
      if (status[k] < worst) worst = status[k];
    return worst;
  }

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
