// tc32_ed50 <-> System 1934 Jylland, Sjaelland, System 1945 Bornholm and UTM zone 32 (ED50)
// by real polynomial pairs, each with an area box (outside: refused) and an area polygon
// (outside: delivered but flagged as inaccurate). UTM zone 32 differs from tc32_ed50 only
// inside its two areas; elsewhere the point passes unchanged.
#include <cmath>

#include "geokern.h"
#include "labels/latin1.hpp"
#include "regional/dk_tables.hpp"

namespace {

using namespace gk::dk;

// Moves a point between tc32_ed50 and a regional system with one polynomial table, then runs the
// opposite table on the result and compares that back point with the input. The region letter
// selects an Area, which bundles the tables with a box and a polygon for each direction. The box
// is tested before the polynomials run, while the polygon verdict is used only after both have
// run. Zone 32 differs: outside its box or polygon the input is handed back with status 0.
constexpr double kTolerance = 0.04;  // m, back-transformation

struct Box {
  // Limits are inclusive. A NaN coordinate fails the comparisons and so counts as outside.
  double n0, n1, e0, e1;
  bool holds(double N, double E) const { return n0 <= N && N <= n1 && e0 <= E && E <= e1; }
};

// Polygons: vertex count, then (N, E) pairs.
constexpr double kPolyJFwd[] = {8,       6080000, 460000, 6130000, 435000, 6280000, 435000,
                                6370000, 496000,  6410000, 600000, 6300000, 670000, 6050000,
                                670000,  6060000, 540000};
// The corners of kPolyJFwd in the same order, in the other system: 6080000, 460000 there is
// 49741.6, 338404.7 here. The two arrays must be changed together.
constexpr double kPolyJInv[] = {8,        49741.6,  338404.7, 100249.6, 362414.7, 250280.9,
                                359416.9, 339073.3, 296600.2, 376988.8, 191783.1, 265574.7,
                                123987.5, 15564.9,  128976.2, 28148.8,  258789.3};
constexpr double kPolySFwd[] = {8,       6300000, 670000, 6250000, 750000, 6190000, 770000,
                                6120000, 770000,  6030000, 700000, 6070000, 580000, 6260000,
                                580000,  6290000, 620000};
constexpr double kPolySInv[] = {8,        265558.8, 123989.1, 213963.1, 45022.2, 153598.1,
                                26229.5,  83639.7,  27605.4,  -4968.3,  99310.9, 37335.1,
                                218539.4, 227365.1, 214764.5, 256577.4, 174191};
constexpr double kPolyBFwd[] = {4,       6150000, 894000,  6146000, 862000,
                                6116000, 860000,  6106000, 894000};
// Smaller than the inverse box of kB: the point 80000, 50000 lies in that box but outside this
// rectangle, so it is computed and flagged.
constexpr double kPolyBInv[] = {4, 76000, 26000, 76000, 70000, 30000, 70000, 30000, 26000};
constexpr double kPolyUMain[] = {11,      6080000, 460000,  6130000, 440000,  6280000, 440000,
                                 6370000, 496000,  6410000, 600000,  6300000, 670000,  6250000,
                                 750000,  6190000, 770000,  6120000, 770000,  6030000, 700000,
                                 6060000, 540000};

// Box and polygon are in the system of the point being read: the fwd ones in tc32_ed50, the inv
// ones in the regional system. fwd and inv must stay declared ahead of the degrees, whose
// initialisers read them.
struct Area {
  const double* fwd;
  const double* inv;
  bool provisional;
  Box fwd_box, inv_box;
  const double* fwd_poly;
  const double* inv_poly;
  // Working degrees of the two tables, found once (the tables are constant).
  int fwd_deg = working_degree(fwd);
  int inv_deg = working_degree(inv);
};

const Area kJ{k_tcts_j_fwd, k_tcts_j_inv, k_tcts_j_fwd_provisional || k_tcts_j_inv_provisional,
              {6000000, 6500000, 300000, 700000}, {-32000, 468000, 95000, 495000},
              kPolyJFwd, kPolyJInv};
const Area kS{k_tcts_s_fwd, k_tcts_s_inv, k_tcts_s_fwd_provisional || k_tcts_s_inv_provisional,
              {6000000, 6315000, 550000, 775000}, {-43894, 280862, 31610, 248251},
              kPolySFwd, kPolySInv};
const Area kB{k_tcts_b_fwd, k_tcts_b_inv, k_tcts_b_fwd_provisional || k_tcts_b_inv_provisional,
              {6006000, 6200000, 800000, 1000000}, {-50000, 150000, -56000, 150000},
              kPolyBFwd, kPolyBInv};
// Both directions share one box and one polygon, as both systems have coordinates of the same size
// here.
const Area kUMain{k_tcts_u_fwd, k_tcts_u_inv,
                  k_tcts_u_fwd_provisional || k_tcts_u_inv_provisional,
                  {6000000, 6500000, 300000, 775000}, {6000000, 6500000, 300000, 775000},
                  kPolyUMain, kPolyUMain};
const Area kUBornholm{k_tcts_ub_fwd, k_tcts_ub_inv,
                      k_tcts_ub_fwd_provisional || k_tcts_ub_inv_provisional,
                      {6006000, 6200000, 800000, 1000000}, {6006000, 6200000, 800000, 1000000},
                      kPolyBFwd, kPolyBFwd};

// Region character (or number) as one of 'j', 's', 'b', 'u'; 0 for none.
char region_of(int region) {
  switch (region) {
    case 'j':
    case 'J':
    case 1:
      return 'j';
    case 's':
    case 'S':
    case 2:
      return 's';
    case 'b':
    case 'B':
    case 3:
      return 'b';
    case 'u':
    case 'U':
    case 4:
      return 'u';
    default:
      return 0;
  }
}

const char* report_name(char r) {
  switch (r) {
    case 'j':
      return "tcts_u(s34j -> tc32)";
    case 's':
      return "tcts_u(s34s -> tc32)";
    case 'b':
      return "tcts_u(s45b -> tc32)";
    case 'u':
      return "tcts_u(u32 -> tc32)";
    default:
      return "";
  }
}

}  // namespace

extern "C" GK_API int tcts_u(double N, double E, double* Nout, double* Eout, int region,
                             int direction, const char* usertxt, FILE* tr_error,
                             double* deriv) {
  // A character may arrive sign-extended from a signed char.
  const bool derivative = region >= -128 && region <= 255 &&
                          gk::latin1::is_upper(static_cast<unsigned char>(region));
  // Derivatives are delivered only for an upper-case region letter; 'j' or the number 1 selects
  // the same area as 'J' without them.
  double* d = derivative ? deriv : nullptr;
  if (d != nullptr) {
    // Two 2 x 2 identity matrices, one per pass, so a return before the polynomials run still
    // leaves defined values.
    constexpr double unit[8] = {1, 0, 0, 1, 1, 0, 0, 1};
    for (int k = 0; k < 8; ++k) d[k] = unit[k];
  }

  const char r = region_of(region);
  // Stays null for an unknown region, which the box test below turns into a refusal.
  const Area* area = nullptr;
  switch (r) {
    case 'j':
      area = &kJ;
      break;
    case 's':
      area = &kS;
      break;
    case 'b':
      area = &kB;
      break;
    case 'u':
      // Between the two zone 32 areas nothing is applied: N 6100000, E 780000 comes back unchanged
      // with status 0.
      if (E < 775000.0) {
        area = &kUMain;
      } else if (800000.0 <= E && E <= 1000000.0 && 6006000.0 <= N && N <= 6200000.0) {
        area = &kUBornholm;
      } else {
        *Nout = N;
        *Eout = E;
        return 0;
      }
      break;
    default:
      break;
  }
  const char* name = report_name(r);

  // The null test must come first, since the box is reached through area. A direction of 0 counts
  // as outside.
  const bool inside_box =
      area != nullptr && direction != 0 &&
      (direction > 0 ? area->fwd_box : area->inv_box).holds(N, E);
  if (!inside_box) {
    if (r == 'u') {
      *Nout = N;
      *Eout = E;
      return 0;
    }
    // Nout and Eout are not written on this path.
    return t_status(tr_error, usertxt, name, ST_BOUNDARY_SERIOUS, "m ", "", N, E);
  }

  const bool fwd = direction > 0;
  const int in_poly = inpoly(fwd ? area->fwd_poly : area->inv_poly, &N, &E);
  const double* first = fwd ? area->fwd : area->inv;
  const double* second = fwd ? area->inv : area->fwd;
  double n1, e1, bN, bE;
  real_eval(first, N, E, &n1, &e1, d, fwd ? area->fwd_deg : area->inv_deg);
  *Nout = n1;
  *Eout = e1;
  // The back pass starts from the result just computed and puts its derivatives in the second half
  // of the array.
  real_eval(second, n1, e1, &bN, &bE, d != nullptr ? d + 4 : nullptr,
            fwd ? area->inv_deg : area->fwd_deg);

  // Inside the box but outside the polygon, as at N 6450000, E 350000, zone 32 replaces the
  // computed result with the input.
  if (r == 'u' && in_poly < 0) {
    *Nout = N;
    *Eout = E;
    return 0;
  }
  // Counted only once the table's result is used, so a pass-through raises no provisional note.
  if (area->provisional) note_provisional();
  int st;
  // Both coordinates must agree within 0.04 m. Errors of 0.03 and 0.05 m give ST_TOLERANCE even
  // inside the polygon; 0.03 and 0.03 m outside it give ST_BOUNDARY_INACCURATE. The result is
  // already in Nout and Eout either way.
  if (std::fabs(bN - N) <= kTolerance && std::fabs(bE - E) <= kTolerance) {
    if (in_poly >= 0) return 0;
    st = ST_BOUNDARY_INACCURATE;
  } else {
    st = ST_TOLERANCE;
  }
  return t_status(tr_error, usertxt, name, st, "m ", "", bN, bE, N - bN, E - bE);
}
