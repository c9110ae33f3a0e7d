// The Oeresund bridge system "dks" and its neighbours: UTM zone 33 ("u33"), System 1934
// Sjaelland ("s34s") and the two special forms of the Swedish grids ("rt90v", "rt38v"). A
// small state machine with "dks" as its hub: degree-5 polynomial pairs link each neighbour to
// "dks", and a similarity transformation links rt38v to rt90v.
#include <algorithm>
#include <cstring>

#include "geokern.h"
#include "regional/dk_plan.hpp"
#include "regional/dk_tables.hpp"

namespace {

using namespace gk::dk;

// [target][current]; action k > 0: polynomial pair k from dks, -k: pair k into dks; 4 and -4:
// the similarity transformation rt90v -> rt38v and back.
constexpr Cell kTable[] = {
    {0, 0},  {1, 0}, {-2, 1}, {-3, 1}, {-4, 3},  // to u33
    {-1, 1}, {0, 1}, {-2, 1}, {-3, 1}, {-4, 3},  // to dks
    {-1, 1}, {2, 2}, {0, 2},  {-3, 1}, {-4, 3},  // to s34s
    {-1, 1}, {3, 3}, {-2, 1}, {0, 3},  {-4, 3},  // to rt90v
    {-1, 1}, {3, 3}, {-2, 1}, {4, 4},  {0, 4},   // to rt38v
};
constexpr int kSize = 5;  // states: a row per target, a column per current state
static_assert(sizeof kTable / sizeof kTable[0] == kSize * kSize, "dks_tr table is not square");
constexpr Cell kErrorRow[] = {{99, 0}, {99, 0}, {99, 0}, {99, 0}, {99, 0}};
constexpr const char* kNames[] = {"u33", "dks", "s34s", "rt90v", "rt38v"};

// rt38v -> rt90v (direction +1): N0, E0, N1, E1, s cos a, s sin a.
constexpr double kHelmert[6] = {0.0, 0.0, -21.7489, 154.4398, 1.00000318451, -2.456195e-05};

const RealPair kPairs[4] = {
    {nullptr, nullptr, false},
    {k_dks_u33_fwd, k_dks_u33_inv, k_dks_u33_fwd_provisional || k_dks_u33_inv_provisional},
    {k_dks_s34s_fwd, k_dks_s34s_inv, k_dks_s34s_fwd_provisional || k_dks_s34s_inv_provisional},
    {k_dks_rt90v_fwd, k_dks_rt90v_inv,
     k_dks_rt90v_fwd_provisional || k_dks_rt90v_inv_provisional},
};

int lookup(const char* name) {
  for (int k = 0; k < 5; ++k)
    if (std::strcmp(name, kNames[k]) == 0) return k;
  return -1;
}

// The cached names: a name that does not fit is never listed, so it is looked up each time.
struct CachedName {
  char text[MLBLNG] = "";
  int state = -1;
  bool valid = false;
  void set(const char* name) {
    const size_t n = strnlen(name, MLBLNG);
    state = n < MLBLNG ? lookup(name) : -1;
    valid = n < MLBLNG;
    if (valid) std::memcpy(text, name, n + 1);
  }
  bool same(const char* name) const {
    return valid && strnlen(name, MLBLNG) < MLBLNG && std::strcmp(text, name) == 0;
  }
};

thread_local CachedName g_to, g_from;  // per thread, like every plan

bool in_dks_open(double N, double E) {
  return 249998.0 < N && N < 290002.0 && 99998.0 < E && E < 140002.0;
}
bool in_dks_closed(double N, double E) {
  return 249998.0 <= N && N <= 290002.0 && 99998.0 <= E && E <= 140002.0;
}

}  // namespace

extern "C" GK_API int dks_tr(const char* from, const char* to, double N, double E, double* Nout,
                             double* Eout, const char* usertxt, FILE* tr_error) {
  if (from == nullptr) from = "";
  if (to == nullptr) to = "";
  if (!g_to.same(to)) {
    g_to.set(to);
    g_from.valid = false;
  }
  if (!g_from.same(from)) g_from.set(from);

  const Cell* row = kErrorRow;
  int state = 0;
  if (g_to.state >= 0 && g_from.state >= 0) {
    row = kTable + kSize * g_to.state;
    state = g_from.state;
  }

  *Nout = 0.0;
  *Eout = 0.0;
  double wN = N, wE = E;
  int lowest = 0;
  // Provisional pairs evaluated on the way; noted only when the result is delivered.
  int provisional = 0;
  for (;;) {
    const Cell c = row[state];
    int st = 0;
    bool stop = false;
    if (c.action >= 1 && c.action <= 3) {
      const RealPair& p = kPairs[c.action];
      if (p.provisional) ++provisional;
      st = in_dks_open(wN, wE) ? gen_pol(p.fwd, p.inv, wN, wE, &wN, &wE) : ST_BOUNDARY_SERIOUS;
    } else if (c.action <= -1 && c.action >= -3) {
      const RealPair& p = kPairs[-c.action];
      if (p.provisional) ++provisional;
      st = gen_pol(p.inv, p.fwd, wN, wE, &wN, &wE);
      if (!in_dks_closed(wN, wE)) st = std::min(st, static_cast<int>(ST_BOUNDARY_SERIOUS));
    } else if (c.action == 4 || c.action == -4) {
      st = hlm_tr(kHelmert, c.action == 4 ? -1 : 1, wN, wE, &wN, &wE, usertxt, tr_error);
    } else if (c.action == 0) {
      *Nout = wN;
      *Eout = wE;
      for (; provisional > 0; --provisional) note_provisional();
      if (lowest == 0) return 0;
      stop = true;
    } else {  // 99: a name not listed
      st = ST_ILLEGAL;
      stop = true;
    }
    if (st < lowest) lowest = st;
    if (stop || lowest < -2) break;
    state = c.next;
  }
  // No differences are kept along the chain; a tolerance warning shows zero differences.
  return t_status(tr_error, usertxt, "dks_tr", lowest, "m ", "", N, E, 0.0, 0.0);
}
