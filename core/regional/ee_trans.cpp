// The Estonian transformation: a three-level state machine. Within a family every system
// reaches the family's hub by projections; family 0 links the hubs (utm35, eetm27, tm27 on
// eeold42, eelmne) by the polynomials of eetmtu_g. A pair is planned into at most three walks
// (into the input's hub, between the hubs, out to the output's state), kept per thread with
// the two label checksums, so a stream of points costs only the steps.
#include <atomic>
#include <cmath>
#include <mutex>

#include "geokern.h"
#include "regional/ee_plan.hpp"

namespace gk::ee {
namespace {

// The internal labels, built once for the process and read-only afterwards.
struct Labels {
  geo_lab eetm27{}, tm27{}, eelmne{}, utm35{};
  // The tm27 label's eastings carry the zone's false easting (9 500 000); the tables of
  // eetmtu_g read tm27 with 500 000.
  double tm27_offset = 0.0;
};

bool build(Labels& l) {
  const struct {
    const char* text;
    geo_lab* lab;
  } labels[] = {{"eetm27", &l.eetm27},
                {"tm27_eeold42", &l.tm27},
                {"eelmne", &l.eelmne},
                {"utm35_euref89", &l.utm35}};
  for (const auto& x : labels)
    if (conv_lab(x.text, x.lab, "") != CRD_LAB) return false;
  for (const Family& f : kFamilies)
    if (family_size(f) == 0) return false;
  l.tm27_offset = l.tm27.u_c_lab.E0 - 500000.0;
  return true;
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

// The plan of the last label pair of this thread.
struct Cache {
  bool have_plan = false;
  int32_t ch_in = 0, ch_out = 0;
  Plan plan;
};
thread_local Cache t_cache;

int lower(int a, int b) {
  return b < a ? b : a;
}

// Mode +-2 of eetmtu_g with the working point's tm27 easting in the label's convention; the
// point is replaced only when eetmtu_g wrote a result.
int tm27_link(int mode, const Labels& L, double& N, double& E, const char* usertxt,
              FILE* tr_error) {
  double n, e;
  const int st = eetmtu_g(mode, N, mode > 0 ? E - L.tm27_offset : E, &n, &e, usertxt, tr_error);
  if (st >= ST_TOLERANCE) {
    N = n;
    E = mode > 0 ? e : e + L.tm27_offset;
  }
  return st;
}

// Runs one walk on the working point; returns the lowest status. *abort: an action outside
// the table's range (reported) ends the call.
int run_walk(const Walk& w, const Labels& L, const geo_lab* in, const geo_lab* out, double& N,
             double& E, int status, bool* abort, const char* usertxt, FILE* tr_error) {
  const Family& f = kFamilies[w.family];
  const int size = family_size(f);
  const Cell* row = f.table + size * w.target;
  int state = w.start;
  // Every walk of the tables ends within four steps; the bound guards the loop itself.
  for (int steps = 0; steps < 16; ++steps) {
    const Cell c = row[state];
    int st = 0;
    switch (c.action) {
      case 0:
        break;
      case 1:
      case 2:
        st = ptg(&L.eetm27, c.action == 1 ? 1 : -1, N, E, &N, &E, usertxt, tr_error);
        break;
      case 3:
      case 4:
        st = ptg(&L.tm27, c.action == 3 ? 1 : -1, N, E, &N, &E, usertxt, tr_error);
        break;
      case 5:
      case 6:
        st = ptg(&L.eelmne, c.action == 5 ? 1 : -1, N, E, &N, &E, usertxt, tr_error);
        break;
      case 7:
        st = ptg(in, 1, N, E, &N, &E, usertxt, tr_error);
        break;
      case 8:
        st = ptg(out, -1, N, E, &N, &E, usertxt, tr_error);
        break;
      case 9:
      case 10:
        st = eetmtu_g(c.action == 9 ? -1 : 1, N, E, &N, &E, usertxt, tr_error);
        break;
      case 11:
      case 12:
        st = tm27_link(c.action == 11 ? 2 : -2, L, N, E, usertxt, tr_error);
        break;
      case 13:
      case 14:
        st = eetmtu_g(c.action == 13 ? -3 : 3, N, E, &N, &E, usertxt, tr_error);
        break;
      default:
        *abort = true;
        return t_status(tr_error, usertxt, "ee_trans(prog error)", ST_PROGRAM_FAULT, "non", "", N,
                        E);
    }
    status = lower(status, st);
    if (c.next == state) return status;
    state = c.next;
  }
  *abort = true;
  return t_status(tr_error, usertxt, "ee_trans(prog error)", ST_PROGRAM_FAULT, "non", "", N, E);
}

int refuse(const char* text, const char* usertxt, FILE* tr_error) {
  return t_status(tr_error, usertxt, text, ST_ILLEGAL, "non", "", 0.0, 0.0);
}

// Classifies the pair into the thread's plan; 0 or the reported refusal (the plan in force
// stays).
int plan_pair(const geo_lab* in, const geo_lab* out, const char* usertxt, FILE* tr_error) {
  if (in->u_hdr.lab_type != CRD_LAB || out->u_hdr.lab_type != CRD_LAB)
    return refuse("ee_trans(i/o labels error)", usertxt, tr_error);
  int fo = 0, so = 0, fi = 0, si = 0;
  const Kind ko = classify(out->u_c_lab, &fo, &so);
  if (ko == Kind::kUnknown) return refuse("ee_trans(unknown o-label)", usertxt, tr_error);
  if (ko == Kind::kEeref89) return refuse("ee_trans(missing : EE_ or ill_lab)", usertxt, tr_error);
  const Kind ki = classify(in->u_c_lab, &fi, &si);
  if (ki == Kind::kUnknown) return refuse("ee_trans(unknown i-label)", usertxt, tr_error);
  if (ki == Kind::kEeref89) return refuse("ee_trans(missing : EE_ or ill_lab)", usertxt, tr_error);
  if (ko == Kind::kCartesian || ki == Kind::kCartesian)
    return refuse("ee_trans(crt_) ILLEGAL", usertxt, tr_error);
  Cache& c = t_cache;
  c.ch_in = in->u_c_lab.ch_sum;
  c.ch_out = out->u_c_lab.ch_sum;
  c.plan = make_plan(fi, si, fo, so, c.ch_in == c.ch_out);
  c.have_plan = true;
  return 0;
}

}  // namespace
}  // namespace gk::ee

extern "C" GK_API int ee_trans(const geo_lab* in_lab, const geo_lab* out_lab, double N, double E,
                               double H, double* Nout, double* Eout, double* Hout,
                               const char* usertxt, FILE* tr_error) {
  using namespace gk::ee;
  try {
    const Labels* L = labels();
    if (L == nullptr)
      return t_status(tr_error, usertxt, "ee_trans(init lab error)", ST_ILLEGAL, "non", "", 0.0,
                      0.0);
    if (in_lab == nullptr || out_lab == nullptr || Nout == nullptr || Eout == nullptr ||
        Hout == nullptr)
      return refuse("ee_trans(i/o labels error)", usertxt, tr_error);
    Cache& c = t_cache;
    if (!(c.have_plan && in_lab->u_hdr.lab_type == CRD_LAB && out_lab->u_hdr.lab_type == CRD_LAB &&
          in_lab->u_c_lab.ch_sum == c.ch_in && out_lab->u_c_lab.ch_sum == c.ch_out)) {
      const int st = plan_pair(in_lab, out_lab, usertxt, tr_error);
      if (st != 0) return st;
    }
    // A projection step would carry a NaN through with a mere warning: no point, no result.
    if (!std::isfinite(N) || !std::isfinite(E))
      return t_status(tr_error, usertxt, "ee_trans(coordinates not finite)", ST_ILLEGAL, "non", "",
                      N, E);
    *Hout = H;
    double wN = N, wE = E;
    int status = 0;
    // A step's error does not stop the plan: every planned step runs and the lowest status
    // tells the caller.
    for (int k = 0; k < c.plan.n_walks; ++k) {
      bool abort = false;
      status =
          run_walk(c.plan.walks[k], *L, in_lab, out_lab, wN, wE, status, &abort, usertxt, tr_error);
      if (abort) return status;
    }
    *Nout = wN;
    *Eout = wE;
    return status;
  } catch (...) {
    return ST_PROGRAM_FAULT;
  }
}
