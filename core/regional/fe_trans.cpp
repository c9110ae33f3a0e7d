// The Faroese transformation: one state/action table over the Faroese systems with utm29 on
// ETRS89 as hub, one walk per point. The walk of the last label pair is kept per thread with
// the two label checksums.
#include <atomic>
#include <cmath>
#include <mutex>

#include "geokern.h"
#include "regional/fe_plan.hpp"

namespace gk::fe {
namespace {

// The internal labels, built once for the process and read-only afterwards.
struct Labels {
  geo_lab utm29{}, fke{}, fu50{}, fk54{};
};

bool build(Labels& l) {
  const struct {
    const char* text;
    geo_lab* lab;
  } labels[] = {{"utm29_euref89", &l.utm29}, {"fke", &l.fke}, {"fu50", &l.fu50}, {"fk54", &l.fk54}};
  for (const auto& x : labels)
    if (conv_lab(x.text, x.lab, "") != CRD_LAB) return false;
  return family_size(kTable) == 8;
}

// Null until the labels are built; a failed build is tried again at the next call.
const Labels* labels() {
  static std::atomic<const Labels*> ready{nullptr};
  static std::mutex guard;
  static Labels store;
  if (const Labels* p = ready.load(std::memory_order_acquire)) return p;
  const std::lock_guard<std::mutex> lock(guard);
  if (const Labels* p = ready.load(std::memory_order_relaxed)) return p;
  Labels tmp;
  if (!build(tmp)) return nullptr;
  store = tmp;
  ready.store(&store, std::memory_order_release);
  return &store;
}

// The walk of the last label pair of this thread.
struct Cache {
  bool have_plan = false;
  int32_t ch_in = 0, ch_out = 0;
  int start = 0, target = 0;
};
thread_local Cache t_cache;

int lower(int a, int b) {
  return b < a ? b : a;
}

// A change of conformal projection through the Gaussian latitude; the lower status counts.
int via_conformal(const geo_lab* a, const geo_lab* b, double& N, double& E, const char* usertxt,
                  FILE* tr_error) {
  int st = ptg(a, 2, N, E, &N, &E, usertxt, tr_error);
  if (st >= ST_TOLERANCE) st = lower(st, ptg(b, -2, N, E, &N, &E, usertxt, tr_error));
  return st;
}

// Reports of fe_trans itself carry no user text.
int refuse(const char* text, FILE* tr_error) {
  return t_status(tr_error, "", text, ST_ILLEGAL, "non", "", 0.0, 0.0);
}

}  // namespace
}  // namespace gk::fe

extern "C" GK_API int fe_trans(const geo_lab* in_lab, const geo_lab* out_lab, double N, double E,
                               double H, double* Nout, double* Eout, double* Hout,
                               const char* usertxt, FILE* tr_error) {
  using namespace gk::fe;
  try {
    if (in_lab == nullptr || out_lab == nullptr || Nout == nullptr || Eout == nullptr ||
        Hout == nullptr || in_lab->u_hdr.lab_type != CRD_LAB || out_lab->u_hdr.lab_type != CRD_LAB)
      return refuse("fe_trans(i/o labels)", tr_error);
    const Labels* L = labels();
    if (L == nullptr) return refuse("fe_trans(internal labels)", tr_error);
    Cache& c = t_cache;
    if (!(c.have_plan && in_lab->u_c_lab.ch_sum == c.ch_in &&
          out_lab->u_c_lab.ch_sum == c.ch_out)) {
      const int so = state_of(out_lab->u_c_lab);
      if (so < 0) return refuse("fe_trans(outsys - lab)", tr_error);
      const int si = state_of(in_lab->u_c_lab);
      if (si < 0) return refuse("fe_trans(in_sys)", tr_error);
      c.ch_in = in_lab->u_c_lab.ch_sum;
      c.ch_out = out_lab->u_c_lab.ch_sum;
      const bool same = c.ch_in == c.ch_out;
      c.start = same ? 0 : si;
      c.target = same ? 0 : so;
      c.have_plan = true;
    }
    // A projection step would carry a NaN through with a mere warning: no point, no result.
    if (!std::isfinite(N) || !std::isfinite(E))
      return refuse("fe_trans(coordinates not finite)", tr_error);
    *Hout = H;
    const Cell* row = kTable.table + 8 * c.target;
    double wN = N, wE = E;
    int status = 0, state = c.start;
    // Every walk of the table ends within four steps; the bound guards the loop itself.
    for (int steps = 0; steps < 16; ++steps) {
      const Cell cell = row[state];
      int st = 0;
      switch (cell.action) {
        case 0:
          break;
        case 1:
        case 2:
          st = ptg(&L->utm29, cell.action == 1 ? -1 : 1, wN, wE, &wN, &wE, usertxt, tr_error);
          break;
        case 3:
          st = via_conformal(&L->fke, &L->utm29, wN, wE, usertxt, tr_error);
          break;
        case 4:
          st = via_conformal(&L->utm29, &L->fke, wN, wE, usertxt, tr_error);
          break;
        case 5:
        case 6:
          st = fk54tu_g(cell.action == 5 ? 1 : -1, wN, wE, &wN, &wE, usertxt, tr_error);
          break;
        case 7:
        case 8:
          st = ptg(&L->fk54, cell.action == 7 ? 1 : -1, wN, wE, &wN, &wE, usertxt, tr_error);
          break;
        case 9:
        case 10:
          st = fu50tu_g(cell.action == 9 ? -1 : 1, wN, wE, &wN, &wE, usertxt, tr_error);
          break;
        case 11:
        case 12:
          st = ptg(&L->fu50, cell.action == 11 ? 1 : -1, wN, wE, &wN, &wE, usertxt, tr_error);
          break;
        case 13:
        case 14:
          st = fk89tu_g(cell.action == 13 ? 1 : -1, wN, wE, &wN, &wE, usertxt, tr_error);
          break;
        default:
          return t_status(tr_error, "", "fe_trans(prog error)", ST_ILLEGAL, "non", "", wN, wE);
      }
      status = lower(status, st);
      if (cell.next == state || status < ST_TOLERANCE) break;
      state = cell.next;
    }
    *Nout = wN;
    *Eout = wE;
    return status;
  } catch (...) {
    return ST_PROGRAM_FAULT;
  }
}
