// The polynomial links between the hubs of the Estonian systems: eetm27 and utm35 (mode 1),
// tm27 on eeold42 and eetm27 (mode 2), eelmne and utm35 (mode 3). The table of mode m serves
// as the inverse of mode -m. Each mode has an outer box of its input beyond which it refuses
// and an inner box beyond which it warns and skips the back check.
#include <cmath>

#include "geokern.h"
#include "regional/dk_tables.hpp"
#include "regional/ee_tables.hpp"

namespace {

struct Box {
  double n0, n1, e0, e1;
  bool holds(double N, double E) const { return n0 <= N && N <= n1 && e0 <= E && E <= e1; }
};

struct Mode {
  const double* first;
  const double* second;
  bool provisional;
  Box outer, inner;
  double tolerance;
};

constexpr Box kEetmOuter{6196000, 6796000, 5097000, 5697000};
constexpr Box kEetmInner{6296000, 6696000, 5197000, 5597000};
constexpr Box kUtmOuter{6194000, 6794000, 97000, 697000};
constexpr Box kUtmInner{6294000, 6694000, 197000, 597000};
constexpr Box kTmOuter{6196000, 6796000, 97000, 697000};
constexpr Box kTmInner{6296000, 6696000, 197000, 597000};
constexpr Box kLmOuter{-156000, 444000, -88000, 512000};
constexpr Box kLmInner{-56000, 344000, 12000, 412000};

const Mode* select(int mode) {
  using namespace gk::ee;
  static const bool p1 = k_eetmtu_1_fwd_provisional || k_eetmtu_1_inv_provisional;
  static const bool p2 = k_eetmtu_2_fwd_provisional || k_eetmtu_2_inv_provisional;
  static const bool p3 = k_eetmtu_3_fwd_provisional || k_eetmtu_3_inv_provisional;
  static const Mode modes[6] = {
      {k_eetmtu_1_fwd, k_eetmtu_1_inv, p1, kEetmOuter, kEetmInner, 0.001},  // +1
      {k_eetmtu_1_inv, k_eetmtu_1_fwd, p1, kUtmOuter, kUtmInner, 0.001},    // -1
      {k_eetmtu_2_fwd, k_eetmtu_2_inv, p2, kTmOuter, kTmInner, 0.001},      // +2
      {k_eetmtu_2_inv, k_eetmtu_2_fwd, p2, kEetmOuter, kEetmInner, 0.001},  // -2
      {k_eetmtu_3_fwd, k_eetmtu_3_inv, p3, kLmOuter, kLmInner, 0.04},       // +3
      {k_eetmtu_3_inv, k_eetmtu_3_fwd, p3, kUtmOuter, kUtmInner, 0.04},     // -3
  };
  if (mode == 0 || mode < -3 || mode > 3) return nullptr;
  return &modes[2 * (std::abs(mode) - 1) + (mode < 0 ? 1 : 0)];
}

}  // namespace

extern "C" GK_API int eetmtu_g(int mode, double N, double E, double* Nout, double* Eout,
                               const char* usertxt, FILE* tr_error) {
  const Mode* m = select(mode);
  if (m == nullptr || Nout == nullptr || Eout == nullptr)
    return t_status(tr_error, usertxt, "eetmtu_g", ST_PROGRAM_FAULT, "non", "", N, E);
  if (!m->outer.holds(N, E))
    return t_status(tr_error, usertxt, "eetmtu_g", ST_BOUNDARY_SERIOUS, "m ", "", N, E);
  int status = m->inner.holds(N, E) ? 0 : ST_BOUNDARY_INACCURATE;
  double n1, e1, n2, e2;
  gk::dk::real_eval(m->first, N, E, &n1, &e1, nullptr);
  *Nout = n1;
  *Eout = e1;
  if (m->provisional) gk::regional::note_provisional();
  gk::dk::real_eval(m->second, n1, e1, &n2, &e2, nullptr);
  // The border zone gets no back check.
  if (status == 0 && !(std::fabs(n2 - N) < m->tolerance && std::fabs(e2 - E) < m->tolerance))
    status = ST_TOLERANCE;
  if (status == 0) return 0;
  return t_status(tr_error, usertxt, "eetmtu_g", status, "m ", "", n2, e2, n2 - N, e2 - E);
}
