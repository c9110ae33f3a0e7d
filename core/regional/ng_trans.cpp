// The Greenland transformation between nad83g and gr96: not a formula but the 3-D correction
// table "nadggr96.06" (latitude and longitude corrections in 1e-7 radian, height in metres, on
// geo_nad83g). A small state machine over four states (geographic or projected, on either
// datum) walks from the input's state to the output's: projection to geographic, the table
// forward or by iteration backwards, geographic to projection.
//
// The table set (with its block cache) and the plan of the last label pair are kept per
// thread: each thread opens its own copy of the table on its first call.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "geokern.h"
#include "regional/ng_trans.hpp"

namespace gk::gr {
namespace {

constexpr char kTable[] = "nadggr96.06";
constexpr double kUnit = 1e-7;  // radians per unit of the table's first two values

// The names of the states: kind 0 compares the start of the mini-label (with '_' at the
// separator), kind 1 the start of the datum part with the text after its '*'.
struct Name {
  int kind, state, len;
  const char* text;
};
constexpr Name kNames[] = {
    {0, 0, 10, "geo_nad83g"}, {0, 1, 8, "geo_gr96"}, {1, 2, 6, "*nad83g"}, {1, 3, 4, "*gr96"}};

// States: 0 geographic on nad83g, 1 geographic on gr96, 2 a projection on nad83g, 3 a
// projection on gr96. Actions: 0 none, 1 table nad83g -> gr96, 2 table gr96 -> nad83g,
// 3 input projection to geographic, 4 geographic to the output projection.
struct Cell {
  signed char action, next;
};
constexpr Cell kTableOfStates[][4] = {
    // [target][current]
    {{0, 0}, {2, 0}, {3, 0}, {3, 1}},
    {{1, 1}, {0, 1}, {3, 0}, {3, 1}},
    {{4, 2}, {2, 0}, {0, 2}, {3, 1}},
    {{1, 1}, {4, 3}, {3, 0}, {0, 3}},
};
constexpr int kSize = 4;
static_assert(sizeof kTableOfStates / sizeof kTableOfStates[0][0] == kSize * kSize,
              "the state table is square");

struct State {
  bool set_up = false;
  tab3d_set set{};
  geo_lab nad83g{};  // the system the table is read in
  bool have_plan = false;
  int32_t ch_in = 0, ch_out = 0;
  int start = 0, target = 0;
  bool reproject = false;  // two projections on one datum: through geographic coordinates
  ~State() {
    if (set_up) tab3d_c(&set);
  }
};
thread_local State g;

// The state of a label, -1 when none. Only geographic and projected labels have one: the
// correction would be applied to cartesian or national coordinates as if they were geographic.
int lookup(const crd_lab& c) {
  if (c.cstm < 2 || c.cstm > 7) return -1;
  char copy[MLBLNG + 1];
  std::memcpy(copy, c.mlb, MLBLNG);
  copy[MLBLNG] = '\0';
  const int sep = c.sepix;
  if (sep < 0 || sep >= MLBLNG) return -1;
  copy[sep] = '_';
  for (const Name& n : kNames)
    if (n.kind == 0 && std::strncmp(copy, n.text, n.len) == 0) return n.state;
  for (const Name& n : kNames)
    if (n.kind == 1 && std::strncmp(copy + sep + 1, n.text + 1, n.len) == 0) return n.state;
  return -1;
}

// The table at (N, E) into v; a status of the table (also for values that are not numbers,
// which only a damaged table holds), reported under "\nng_trans" with the point.
int interpolate(double N, double E, double* v, FILE* tr_error) {
  int st = tab3d_val(&g.nad83g, &g.set, N, E, v, nullptr);
  if (st == 0 && !(std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2])))
    st = ST_TABLE_READ;
  if (st < 0 && tr_error != nullptr) t_status(tr_error, "", "\nng_trans", st, "sx", "", N, E);
  return st;
}

}  // namespace

int open_table(FILE* tr_error) {
  if (g.set_up) return 1;
  if (conv_lab("geo_nad83g", &g.nad83g, "") != CRD_LAB)
    return t_status(tr_error, "", "ng_trans(table)", ST_PROGRAM_FAULT, "non", "", 0.0, 0.0);
  const int r = tab3d_i(kTable, T3DTAB, &g.set, nullptr);
  if (r != 1) {
    const int st = r < 0 ? r : ST_TABLE_NAME;
    return t_status(tr_error, "", "ng_trans(table)", st, "non", "", 0.0, 0.0);
  }
  g.set_up = true;
  return 1;
}

void reset() {
  if (g.set_up) tab3d_c(&g.set);
  g = State{};
}

const char* table_name() { return kTable; }

}  // namespace gk::gr

extern "C" GK_API int ng_trans(const geo_lab* in_lab, const geo_lab* out_lab, double N, double E,
                               double H, double* Nout, double* Eout, double* Hout,
                               const char* usertxt, FILE* tr_error) {
  using namespace gk::gr;
  if (Nout == nullptr || Eout == nullptr || Hout == nullptr)
    return t_status(tr_error, "", "ng_trans(no output)", ST_ILLEGAL, "non", "", N, E);
  // Every failure leaves the input point in the outputs, never stale or made-up values.
  *Nout = N;
  *Eout = E;
  *Hout = H;
  if (in_lab == nullptr || out_lab == nullptr || in_lab->u_c_lab.lab_type != CRD_LAB ||
      out_lab->u_c_lab.lab_type != CRD_LAB)
    return t_status(tr_error, "", "ng_trans(i/o labels)", ST_ILLEGAL, "non", "", N, E);
  const int opened = open_table(tr_error);
  if (opened != 1) return opened;

  State& s = g;
  const crd_lab& ci = in_lab->u_c_lab;
  const crd_lab& co = out_lab->u_c_lab;
  if (!s.have_plan || ci.ch_sum != s.ch_in || co.ch_sum != s.ch_out) {
    // A pair refused here leaves no plan behind: the next call with it is refused again.
    s.have_plan = false;
    int target = lookup(co), start = lookup(ci);
    if (ci.ch_sum == co.ch_sum) {
      start = target = 0;
    } else if (start < 0 || target < 0) {
      return t_status(tr_error, "", "ng_trans(table)", ST_ILLEGAL, "non", "", N, E);
    }
    s.start = start;
    s.target = target;
    // The state table has nothing to do between two systems of one state; for two different
    // projections on one datum that would hand back the point unchanged in the wrong system.
    s.reproject = start == target && start >= 2 && ci.ch_sum != co.ch_sum;
    s.ch_in = ci.ch_sum;
    s.ch_out = co.ch_sum;
    s.have_plan = true;
  }
  // The table would take a point that is not one for a point inside its area.
  if (!std::isfinite(N) || !std::isfinite(E) || !std::isfinite(H))
    return t_status(tr_error, "", "ng_trans(coordinates not finite)", ST_ILLEGAL, "non", "", N, E);

  double n = N, e = E, h = H;
  int lowest = 0;
  if (s.reproject) {
    lowest = ptg(in_lab, 1, n, e, &n, &e, "\nng_trans error:", tr_error);
    if (lowest >= ST_TOLERANCE) {
      const int st = ptg(out_lab, -1, n, e, &n, &e, "\nng_trans error:", tr_error);
      if (st < lowest) lowest = st;
    }
    *Nout = n;
    *Eout = e;
    return lowest;
  }
  int state = s.start;
  const Cell* row = kTableOfStates[s.target];
  // Every walk ends within kSize steps; more would be a fault of the table.
  for (int steps = 0;; ++steps) {
    const Cell c = row[state];
    int st = 0;
    double v[3];
    switch (steps < 2 * kSize ? c.action : -1) {
      case 0:
        break;
      case 1:
        st = interpolate(n, e, v, tr_error);
        if (st == 0) {
          n += v[0] * kUnit;
          e += v[1] * kUnit;
          h += v[2];
        }
        break;
      case 2: {
        // Three interpolations, each at the previous estimate, applied to the starting point.
        double n1 = n, e1 = e;
        for (int k = 0; k < 3 && st == 0; ++k) {
          st = interpolate(n1, e1, v, tr_error);
          n1 = n - v[0] * kUnit;
          e1 = e - v[1] * kUnit;
        }
        if (st == 0) {
          n = n1;
          e = e1;
          h -= v[2];
        }
        break;
      }
      case 3:
        st = ptg(in_lab, 1, n, e, &n, &e, "\nng_trans error:", tr_error);
        break;
      case 4:
        st = ptg(out_lab, -1, n, e, &n, &e, "\nng_trans error:", tr_error);
        break;
      default:
        return t_status(tr_error, "", "ng_trans(prog error)", ST_ILLEGAL, "non", "", N, E);
    }
    if (st < lowest) lowest = st;
    if (c.next == state || lowest < ST_TOLERANCE) break;
    state = c.next;
  }
  (void)usertxt;
  *Nout = n;
  *Eout = e;
  *Hout = h;
  return lowest;
}
