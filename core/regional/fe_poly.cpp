// The Faroese polynomial links with UTM zone 29 on ETRS89: fk54tu_g, fk89tu_g, fu50tu_g. One
// algorithm over three table pairs: a pass that lies 200 km or more from its table's
// expansion point computes nothing; a result whose back point misses the input by 1 mm or
// more is delivered with a warning, by 10 m or more with ST_TOLERANCE.
#include <cmath>

#include "geokern.h"
#include "regional/dk_tables.hpp"
#include "regional/fe_tables.hpp"

namespace {

constexpr double kMaxOffset = 200000.0;  // m from an expansion point
constexpr double kTolerance = 0.001;     // m, back point: no warning below
constexpr double kLimit = 10.0;          // m, back point: a warning below, ST_TOLERANCE above

struct Pair {
  const char* name;
  const double* fwd;
  const double* inv;
  bool provisional;
};

// One pass: false (nothing computed) when the point is too far from the table's expansion
// point; a NaN or infinite point is.
bool pass(const double* t, double N, double E, double* n, double* e) {
  double dN, dE;
  gk::dk::real_offsets(t, N, E, &dN, &dE);
  if (!(std::fabs(dN) < kMaxOffset && std::fabs(dE) < kMaxOffset)) return false;
  gk::dk::real_eval(t, N, E, n, e, nullptr);
  return true;
}

int link(const Pair& p, int mode, double N, double E, double* Nout, double* Eout,
         const char* usertxt, FILE* tr_error) {
  if (mode == 0 || Nout == nullptr || Eout == nullptr)
    return t_status(tr_error, usertxt, p.name, ST_PROGRAM_FAULT, "non", "", N, E);
  const double* first = mode > 0 ? p.fwd : p.inv;
  const double* second = mode > 0 ? p.inv : p.fwd;
  double n1, e1, n2, e2;
  if (!pass(first, N, E, &n1, &e1))
    return t_status(tr_error, usertxt, p.name, ST_BOUNDARY_SERIOUS, "m ", "", N, E);
  *Nout = n1;
  *Eout = e1;
  if (p.provisional) gk::regional::note_provisional();
  if (!pass(second, n1, e1, &n2, &e2))
    return t_status(tr_error, usertxt, p.name, ST_BOUNDARY_SERIOUS, "m ", "", n1, e1);
  const double dN = std::fabs(n2 - N), dE = std::fabs(e2 - E);
  if (dN < kTolerance && dE < kTolerance) return 0;
  const int status = dN < kLimit && dE < kLimit ? ST_BOUNDARY_INACCURATE : ST_TOLERANCE;
  return t_status(tr_error, usertxt, p.name, status, "m ", "", n2, e2, n2 - N, e2 - E);
}

}  // namespace

extern "C" GK_API int fk54tu_g(int mode, double N, double E, double* Nout, double* Eout,
                               const char* usertxt, FILE* tr_error) {
  using namespace gk::fe;
  static const Pair p{"fk54tu_g", k_fk54tu_fwd, k_fk54tu_inv,
                      k_fk54tu_fwd_provisional || k_fk54tu_inv_provisional};
  return link(p, mode, N, E, Nout, Eout, usertxt, tr_error);
}

extern "C" GK_API int fk89tu_g(int mode, double N, double E, double* Nout, double* Eout,
                               const char* usertxt, FILE* tr_error) {
  using namespace gk::fe;
  static const Pair p{"fk89tu_g", k_fk89tu_fwd, k_fk89tu_inv,
                      k_fk89tu_fwd_provisional || k_fk89tu_inv_provisional};
  return link(p, mode, N, E, Nout, Eout, usertxt, tr_error);
}

extern "C" GK_API int fu50tu_g(int mode, double N, double E, double* Nout, double* Eout,
                               const char* usertxt, FILE* tr_error) {
  using namespace gk::fe;
  static const Pair p{"fu50tu_g", k_fu50tu_fwd, k_fu50tu_inv,
                      k_fu50tu_fwd_provisional || k_fu50tu_inv_provisional};
  return link(p, mode, N, E, Nout, Eout, usertxt, tr_error);
}
