// UTM zone 32 (ED50) <-> the GS conformal conic system of Denmark, and UTM zone 33 (ED50) <->
// the GS system of Bornholm, by conformal polynomial pairs.
#include <cmath>

#include "geokern.h"
#include "regional/dk_conformal.hpp"

namespace {

using cplx = std::complex<double>;
using namespace gk::dk;

// Real part runs north from t[2], imaginary part west from t[3], since E is subtracted; both
// passes of utgs_pair use it, so the two tables share this orientation.
cplx form(const double* t, double N, double E) { return {N - t[2], t[3] - E}; }
// Accepts every argument, so the range limit is the box test in utgs_pair.
int no_check(cplx) { return 0; }

struct Box {
  double n0, n1, e0, e1;
  // Limits are inclusive, and a NaN coordinate fails the comparisons and so counts as outside.
  bool holds(double N, double E) const { return n0 <= N && N <= n1 && e0 <= E && E <= e1; }
};

struct Boxes {
  Box fwd_box;  // UTM side
  Box inv_box;  // GS side
};
constexpr Boxes kDenmark{{6036000.0, 6420000.0, 425000.0, 763000.0},
                         {-57000.0, 324000.0, -176000.0, 160000.0}};
constexpr Boxes kBornholm{{6088000.0, 6141000.0, 440000.0, 523000.0},
                          {-1500.0, 52500.0, -9000.0, 45000.0}};

}  // namespace

namespace gk::dk {

// Picks the region's pair, tests the input against its box, transforms, then transforms the result
// back with the opposite table so that conf_control can compare it with the input. Nout and Eout
// stay untouched when region, box or direction is refused, but are already written when the
// control runs.
int utgs_pair(const ConfPair& denmark, const ConfPair& bornholm, double N, double E, double* Nout,
              double* Eout, int region, int direction, const char* usertxt, FILE* tr_error) {
  const ConfPair* tab = nullptr;
  const Boxes* boxes = nullptr;
  switch (region) {
    case 'd':
    case 'j':
    case 's':
    case 1:
    case 2:
      tab = &denmark;
      boxes = &kDenmark;
      break;
    case 'b':
    case 3:
      tab = &bornholm;
      boxes = &kBornholm;
      break;
    default:
      return t_status(tr_error, usertxt, "utgs(landsdel?)", ST_BOUNDARY_SERIOUS, "non", "", N, E);
  }
  // The box is tested before the direction, so a direction-0 point outside the GS box is
  // reported as outside.
  const bool fwd = direction > 0;
  if (!(fwd ? boxes->fwd_box : boxes->inv_box).holds(N, E))
    return t_status(tr_error, usertxt, "utgs", ST_BOUNDARY_SERIOUS, "m ", "", N, E);
  if (direction == 0) return t_status(tr_error, usertxt, "utgs", ST_ILLEGAL, "m ", "", N, E);

  // Swapping the tables gives both directions one code path: forward runs fwd then inv, inverse
  // runs inv then fwd.
  const double* first = fwd ? tab->fwd : tab->inv;
  const double* second = fwd ? tab->inv : tab->fwd;
  double n1, e1, bN, bE;
  conf_pass(first, N, E, &n1, &e1, form, no_check, read_ne);
  *Nout = n1;
  *Eout = e1;
  if (tab->provisional) note_provisional();
  conf_pass(second, n1, e1, &bN, &bE, form, no_check, read_ne);
  return conf_control(0, second, N, E, bN, bE, "utgs", Shown::back_point, usertxt, tr_error);
}

}  // namespace gk::dk

extern "C" GK_API int utgs(double N, double E, double* Nout, double* Eout, int region,
                           int direction, const char* usertxt, FILE* tr_error) {
  using namespace gk::dk;
  // Every call uses both polynomials, the second for the control, so one provisional table marks
  // the whole pair.
  static const ConfPair denmark{k_utgs_d_fwd, k_utgs_d_inv,
                                k_utgs_d_fwd_provisional || k_utgs_d_inv_provisional};
  static const ConfPair bornholm{k_utgs_b_fwd, k_utgs_b_inv,
                                 k_utgs_b_fwd_provisional || k_utgs_b_inv_provisional};
  return utgs_pair(denmark, bornholm, N, E, Nout, Eout, region, direction, usertxt, tr_error);
}
