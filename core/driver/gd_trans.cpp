// The general transformation driver: runs the planned legs over one point and combines the
// statuses of their steps. Statuses -1 and -2 are warnings with a valid result; anything
// below ends the chain.
#include <cmath>
#include <cstring>
#include <algorithm>
#include <cstddef>
#include <exception>
#include <type_traits>

#include "driver/gd_plan.hpp"
#include "engine/angle.hpp"
#include "engine/crt_n.hpp"
#include "engine/ptg_n.hpp"
#include "tables/grid_value.hpp"
#include "geokern.h"

namespace gk::driver {
namespace {

// The last plan and what identifies it. A plan is reused only while valid; a planning that
// fails leaves it invalid, so the next call plans again.
struct Cache {
  Plan plan;
  Systems sys;
  bool valid = false;
  bool flat = false;  // valid, and the plan runs as its flat list (no tables, request <= 0)
  const geo_lab* in = nullptr;
  const geo_lab* out = nullptr;
  int32_t in_tsum = 0;
  int32_t out_tsum = 0;
  const geoid_set* set = nullptr;
  int8_t request = 0;
};

// gd_trans's plan, and gd_t_val's own, so that a table value asked for between two points of
// a caller does not cost the caller's plan. One of each per thread: threads never share a plan
// nor the labels it points into.
thread_local Cache cache;
thread_local Cache tval_cache;

bool reusable(const Cache& cache, const geo_lab* in, const geo_lab* out, int8_t request,
              const geoid_set* set) {
  if (!cache.valid || in != cache.in || set != cache.set) return false;
  if (in->u_c_lab.ch_tsum != cache.in_tsum) return false;
  // A table-value plan serves every non-zero request, and the automatic one it was made for.
  if (cache.plan.table_mode)
    return (request != 0 || cache.request == 0) && set != nullptr &&
           std::strncmp(set->tables[0].c_lab, cache.plan.table_clab, MLBLNG) == 0;
  return request == cache.request && out == cache.out && out->u_c_lab.ch_tsum == cache.out_tsum &&
         (request <= 0 || (set != nullptr && set->tables[0].lab_type == GEOID));
}

// reusable() for a flat plan: such a plan has a request <= 0 and no table-value mode, so the
// test is addresses, the request and the two checksums.
inline bool flat_reusable(const geo_lab* in, const geo_lab* out, int8_t request,
                          const geoid_set* set) {
  return cache.flat && in == cache.in && out == cache.out && set == cache.set &&
         request == cache.request && in->u_c_lab.ch_tsum == cache.in_tsum &&
         out->u_c_lab.ch_tsum == cache.out_tsum;
}

// Working values of one call.
struct Work {
  double n = 0, e = 0, h = 0;
  double ortho = 0;     // orthometric height
  double gcorr = 0;     // geoid height referred to the input datum
  double hdiff = 0;     // height-datum difference
  double out_ell = 0;   // ellipsoidal height of the output
  double pending = 0;   // height change made by the Greenland function, not yet applied
  bool has_pending = false;
  double in_ell = 0;    // ellipsoidal height of the input
  bool crt_input = false;
  int out_mode = 0;
  // Every leg starts from the input N, E: a leg that opens with step 2 on the label an earlier
  // leg opened with gets the same geographic point. Kept only for a clean status (0), so a
  // warning is still computed and reported by each leg.
  const geo_lab* geo_from = nullptr;
  double geo_n = 0, geo_e = 0;
};

int run_leg(const Plan& p, int ix, Work& w, const char* usertxt, FILE* tr_error) {
  const Leg& L = p.legs[ix];
  int leg_st = 0;
  for (int s = L.first; s <= L.last; ++s) {
    int st = 0;
    switch (s) {
      case 0:
        st = gtc(L.bridge2, -1, w.n, w.e, w.h, &w.n, &w.e, &w.h, usertxt, tr_error);
        if (w.crt_input) {
          w.in_ell = w.h;
          w.crt_input = false;
        }
        break;
      case 1:
      case 7: {
        double rn = w.n, re = w.e, rh = w.h;
        st = L.regional(L.reg_in, L.in, w.n, w.e, w.h, &rn, &re, &rh, usertxt, tr_error);
        if (ix == 3 && L.kind == 4) {
          w.pending = rh - w.h;
          w.has_pending = true;
        }
        w.n = rn;
        w.e = re;
        if (s == 1) {
          const int imit_in = p.in->u_c_lab.imit;
          if (imit_in == 1 || imit_in == 3 || imit_in == 4) ++s;  // bridge is geographic
        }
        break;
      }
      case 2:
        if (s == L.first && w.geo_from != nullptr && L.step_in == w.geo_from) {
          w.n = w.geo_n;
          w.e = w.geo_e;
        } else {
          st = ptg(L.step_in, +1, w.n, w.e, &w.n, &w.e, usertxt, tr_error);
          if (s == L.first && st == 0) {
            w.geo_from = L.step_in;
            w.geo_n = w.n;
            w.geo_e = w.e;
          }
        }
        if (L.shortcut) s = 5;
        break;
      case 3:
        if (w.has_pending && p.legs[3].last == 3) {
          w.h += w.pending;
          w.has_pending = false;
        }
        st = gtc(L.step_in, +1, w.n, w.e, w.h, &w.n, &w.e, &w.h, usertxt, tr_error);
        break;
      case 4:
        if (w.crt_input) {
          double tn, te;
          gtc(p.in, -1, w.n, w.e, w.h, &tn, &te, &w.in_ell, nullptr, nullptr);
          w.crt_input = false;
        }
        st = ctc(L.step_in, L.target, w.n, w.e, w.h, &w.n, &w.e, &w.h, usertxt, tr_error);
        break;
      case 5:
        st = gtc(L.target, -1, w.n, w.e, w.h, &w.n, &w.e, &w.h, usertxt, tr_error);
        break;
      case 6:
        st = ptg(L.target, -1, w.n, w.e, &w.n, &w.e, usertxt, tr_error);
        break;
      case 8:
        if (w.out_mode == 1) {
          w.out_ell = w.h;
          w.out_mode = 0;
        }
        if (w.has_pending) {
          w.h += w.pending;
          w.has_pending = false;
        }
        st = gtc(L.bridge2, +1, w.n, w.e, w.h, &w.n, &w.e, &w.h, usertxt, tr_error);
        break;
      case 9:
        // Only the output leg settles the output's height: a side leg that is a no-op (the
        // input already in the geoid's system) runs before the geoid is known.
        if (ix == 3 && w.out_mode != 0) {
          w.out_ell = w.gcorr + w.ortho;
          w.out_mode = 0;
        }
        break;
      default:
        return t_status(tr_error, usertxt, "gd_trans(unintelligible labels)", ST_ILLEGAL, "non", "",
                        w.n, w.e);
    }
    if (st < 0) {  // a clean step (the common case) costs one test
      if (st < leg_st) leg_st = st;
      if (st < ST_TOLERANCE) break;
    }
  }
  return leg_st;
}

// The engine calls of a leg, when it has only projection, cartesian and datum steps (and the
// no-op step, reported in noop); -1 otherwise.
int flatten_leg(const Leg& L, FlatStep (&flat)[5], bool& noop) {
  int n = 0;
  noop = false;
  for (int s = L.first; s <= L.last; ++s) {
    if (s == 9) {
      noop = true;
      continue;
    }
    if (n == 5) return -1;
    FlatStep& f = flat[n++];
    switch (s) {
      case 2:
        f = {FlatStep::kPtg, +1, L.step_in, nullptr};
        if (L.shortcut) s = 5;
        break;
      case 3:
        f = {FlatStep::kGtc, +1, L.step_in, nullptr};
        break;
      case 4:
        f = {FlatStep::kCtc, 0, L.step_in, L.target};
        break;
      case 5:
        f = {FlatStep::kGtc, -1, L.target, nullptr};
        break;
      case 6:
        f = {FlatStep::kPtg, -1, L.target, nullptr};
        break;
      default:
        return -1;  // regional and bridge steps take the general path
    }
  }
  return n;
}

// The flat list of a plan's output leg, when the plan allows one (see Plan::n_flat), and the
// lists of a geoid plan that runs in blocks (Plan::n_geo0).
void flatten(Plan& p) {
  p.n_flat = -1;
  p.n_geo0 = -1;
  bool noop;
  if (p.height_flag && !p.table_mode && p.htype == 0 && !p.crt_input && p.b0 != nullptr &&
      (p.out_mode == 1 || p.out_mode == 2)) {
    const int n0 = flatten_leg(p.legs[0], p.geo0, noop);
    const int n3 = flatten_leg(p.legs[3], p.geo3, p.geo3_noop);
    if (n0 >= 0 && n3 >= 0) {
      p.n_geo0 = n0;
      p.n_geo3 = n3;
    }
    return;
  }
  if (p.height_flag || p.table_mode || p.htype != 0 || p.crt_input || p.out_mode != 0) return;
  // With output mode 0 the no-op step does nothing.
  const int n = flatten_leg(p.legs[3], p.flat, noop);
  if (n < 0) return;
  p.n_flat = n;
  // Without side legs the heights pass through, or follow the chain for 'E' and the like.
  p.flat_h = p.out_hch == '_'                        ? Plan::kHeightZero
             : (p.out_hch == 'H' || p.out_hch == 'N') ? Plan::kHeightIn
                                                      : Plan::kHeightChain;
}

// A table node above this has no data (the table functions' hole limit); grid_val then
// delivers its no-value.
constexpr double kHoleLimit = 9998.0;

int no_data(char* errtxt, double N, double E) {
  return s_status(errtxt, "grid_val(no data)", ST_TABLE_AREA, "non", "", N, E);
}

int not_finite(double N, double E, const char* usertxt, FILE* tr_error) {
  return t_status(tr_error, usertxt, "gd_trans(coordinates not finite)", ST_ILLEGAL, "non", "", N,
                  E);
}

// A geographic input point past a pole or with an absurd longitude is refused, not reduced.
inline bool bad_geographic(const Plan& p, double N, double E) {
  return p.in->u_c_lab.cstm == 2 && !gk::geographic_in_range(N, E);
}

int out_of_range(double N, double E, const char* usertxt, FILE* tr_error) {
  return t_status(tr_error, usertxt, "gd_trans(illegal latitude or longitude)", ST_ILLEGAL, "non",
                  "", N, E);
}

// One point through a flat plan: the statuses combined and the outputs left as the general
// path leaves them.
inline int run_flat(const Plan& p, double N, double E, double H, double* Nout, double* Eout,
                    double* Hout, const char* usertxt, FILE* tr_error) {
  const double h_in = p.in_hch == '_' ? 0.0 : H;
  // The steps would carry a NaN through (some even as a mere warning): no point, no result.
  if (!std::isfinite(N) || !std::isfinite(E) || !std::isfinite(h_in)) {
    *Nout = N;
    *Eout = E;
    *Hout = H;
    return not_finite(N, E, usertxt, tr_error);
  }
  if (bad_geographic(p, N, E)) {
    *Nout = N;
    *Eout = E;
    *Hout = H;
    return out_of_range(N, E, usertxt, tr_error);
  }
  double n = N, e = E, h = h_in;
  int leg_st = 0;
  for (const FlatStep *f = p.flat, *end = p.flat + p.n_flat; f != end; ++f) {
    int st;
    switch (f->op) {
      case FlatStep::kPtg:
        st = ptg(f->a, f->dir, n, e, &n, &e, usertxt, tr_error);
        break;
      case FlatStep::kGtc:
        st = gtc(f->a, f->dir, n, e, h, &n, &e, &h, usertxt, tr_error);
        break;
      default:
        st = ctc(f->a, f->b, n, e, h, &n, &e, &h, usertxt, tr_error);
        break;
    }
    if (st < leg_st) {
      leg_st = st;
      if (st < ST_TOLERANCE) break;
    }
  }
  *Nout = n;
  *Eout = e;
  *Hout = p.flat_h == Plan::kHeightZero ? 0.0 : p.flat_h == Plan::kHeightIn ? h_in : h;
  return leg_st;
}

// Everything but a reused flat plan: planning, and the general path over the legs.
[[gnu::noinline]] int transform(Cache& cache, const geo_lab* in, const geo_lab* out, double N,
                                double E, double H, double* Nout, double* Eout, double* Hout,
                                double* ghgt, int8_t request, geoid_set* set, const char* usertxt,
                                FILE* tr_error) {
  *ghgt = 0.0;
  // A planning failure leaves the input point in the outputs rather than stale values.
  *Nout = N;
  *Eout = E;
  *Hout = H;
  if (!reusable(cache, in, out, request, set)) {
    cache.valid = false;
    cache.flat = false;
    cache.in = in;
    cache.out = out;
    cache.set = set;
    cache.request = request;
    const int st = make_plan(cache.plan, cache.sys, in, out, request, set, usertxt, tr_error);
    if (st != 0) return st;
    flatten(cache.plan);
    cache.in_tsum = in->u_c_lab.ch_tsum;
    cache.out_tsum = out->u_c_lab.ch_tsum;
    cache.valid = true;
    cache.flat = cache.plan.n_flat >= 0;
  }
  const Plan& p = cache.plan;
  if (p.n_flat >= 0) return run_flat(p, N, E, H, Nout, Eout, Hout, usertxt, tr_error);

  const double h_in = p.in_hch == '_' ? 0.0 : H;
  if (!std::isfinite(N) || !std::isfinite(E) || !std::isfinite(h_in))
    return not_finite(N, E, usertxt, tr_error);
  if (bad_geographic(p, N, E)) return out_of_range(N, E, usertxt, tr_error);
  Work w;
  w.n = N;
  w.e = E;
  w.h = h_in;
  w.in_ell = h_in;
  w.crt_input = p.crt_input;
  w.out_mode = p.out_mode;

  // Only a side leg's table look-up writes here: no clearing of the whole buffer per point.
  char errtxt[GK_STATUS_LNG];
  errtxt[0] = '\0';
  const auto report = [&](const char* fmt) {
    if (tr_error != nullptr) std::fprintf(tr_error, fmt, errtxt, usertxt != nullptr ? usertxt : "");
  };
  const bool in_E = p.in_hch == 'E';
  int combined = 0;
  int tstat = 0;
  bool retried = false;
  // The chain ended in a side leg, or only evaluated a table: the outputs are the input
  // point, height included (the chain's height is then one of the table's system).
  bool input_height = p.table_mode;
  int leg = (p.height_flag || p.table_mode) ? 0 : (p.htype != 0 ? 2 : 3);
  while (leg <= 3 && combined >= ST_TOLERANCE) {
    const int ls = run_leg(p, leg, w, usertxt, tr_error);
    if (leg == 0 || leg == 1) {
      // The geoid (or in table-value mode the table) at the point in the table's system.
      if (ls < combined) combined = ls;
      if (combined < ST_TOLERANCE) {
        *ghgt = 0.0;
        w.n = N;
        w.e = E;
        input_height = true;
        break;
      }
      double g = 0.0;
      int r = gk::tables::grid_value(leg == 0 ? p.b0 : p.b1, set, w.n, w.e, &g, errtxt,
                                     p.table_mode ? 0 : p.geoid_hdtm);
      // A node without data answers 0 with the no-value: no value at the point either.
      if (r == 0 && !(g <= kHoleLimit)) r = no_data(errtxt, w.n, w.e);
      tstat = r;
      if (p.legs[leg].first == 5 && w.crt_input) {
        w.in_ell = w.h;
        w.crt_input = false;
      }
      int next = 4;
      if (p.table_mode) {
        if (r == 0) {
          *ghgt = g;
        } else {
          if (r < 0) {
            s_status(errtxt, "grid_val", ST_TABLE_LABEL, "non", "", w.n, w.e);
            tstat = ST_TABLE_LABEL;
          }
          report("%s\n%s\n");
          *ghgt = 9999.9;
        }
      } else if (r == 0) {
        const double A = w.in_ell;
        w.ortho = in_E ? w.h - g : A;
        w.gcorr = A - w.h + g;
        w.h = in_E ? h_in : w.gcorr + h_in;
        next = p.htype != 0 ? 2 : 3;
      } else if (r > 0 && !retried && p.legs[1].on) {
        // The point's datum needs the other geoid system: one retry.
        w.h = h_in;
        retried = true;
        next = 1;
      } else {
        // Not found, or the other system too answered with the other system.
        const int fail = r < 0 ? r : s_status(errtxt, "grid_val", ST_TABLE_LABEL, "non", "", w.n, w.e);
        combined += fail;
        tstat = 0;
        input_height = true;
        report("%s\n%s\n");
      }
      w.n = N;
      w.e = E;
      leg = next;
    } else if (leg == 2) {
      // The height-datum difference; its failure is a table status, not a chain failure.
      const double base = in_E ? h_in : w.gcorr + h_in;
      if (ls < ST_TOLERANCE) {
        w.hdiff = 0.0;
        w.h = base;
      } else {
        int r = 0;
        double d = 0.0;
        if (p.htype == 1 || p.htype == -1) {
          r = dh_value(p, w.n, w.e, &d, errtxt);
        } else if (p.htype == 2 || p.htype == -2) {
          d = 0.038;
        } else {
          double t = 0.0;
          r = h_trans(p.dhs, p.out->u_c_lab.h_dtm, w.n, w.e, &t, errtxt);
          d = -t;
        }
        w.h = base;
        if (r == 0 && !(d <= kHoleLimit)) r = no_data(errtxt, w.n, w.e);
        if (r == 0) {
          w.hdiff = d;
          if (p.htype < 0) {
            w.h += d;
            w.ortho += d;
          }
        } else {
          w.hdiff = 0.0;
          tstat = r;
          report("gd_trans\n%s\n%s");
        }
      }
      w.n = N;
      w.e = E;
      leg = 3;
    } else {
      if (ls < combined) combined = ls;
      if (combined >= ST_TOLERANCE) {
        if (w.out_mode == 1) {
          w.out_ell = w.h;
        } else if (w.out_mode == 2) {
          double tn, te;
          gtc(p.legs[3].target, -1, w.n, w.e, w.h, &tn, &te, &w.out_ell, nullptr, nullptr);
        }
        if (request != 0) *ghgt = w.out_ell - w.ortho;
      }
      leg = 4;
    }
  }

  double hout;
  if (input_height) {
    *Nout = w.n;
    *Eout = w.e;
    *Hout = p.out_hch == '_' ? 0.0 : h_in;
    return combined + tstat;
  }
  switch (p.out_hch) {
    case '_':
      hout = 0.0;
      break;
    case 'H':
    case 'N':
      // Without a geoid look-up there is no orthometric height of an 'E' input: the height
      // passes through.
      hout = (p.in_hch == 'E' && p.height_flag) ? w.ortho : h_in + (p.htype < 0 ? w.hdiff : 0.0);
      break;
    default:
      hout = w.h;
      break;
  }
  if (p.htype > 0) hout -= w.hdiff;
  if (w.has_pending) hout += w.pending;

  *Nout = w.n;
  *Eout = w.e;
  *Hout = hout;
  return combined + tstat;
}

// --- many points per call ------------------------------------------------------------------

// Points per block: the block's working arrays stay in the first-level cache.
constexpr std::size_t kBlock = 256;

// An array of doubles (or statuses) with a byte stride, as the batch entry point takes it.
template <typename T>
struct Strided {
  T* base;
  std::size_t stride;
  decltype(auto) operator[](std::size_t k) const {
    using Byte = std::conditional_t<std::is_const_v<T>, const char, char>;
    return *reinterpret_cast<T*>(reinterpret_cast<Byte*>(base) + k * stride);
  }
};

struct Batch {
  Strided<const double> n, e, h;  // h.base null: height 0
  Strided<double> no, eo, ho, g;  // ho, g may be null
  Strided<int32_t> st;            // may be null
  void put(std::size_t k, double n_, double e_, double h_, double g_, int s) const {
    no[k] = n_;
    eo[k] = e_;
    if (ho.base != nullptr) ho[k] = h_;
    if (g.base != nullptr) g[k] = g_;
    if (st.base != nullptr) st[k] = s;
  }
};

// Steps f[0..count) over a block, silent: the engine's vector kernels where they serve, else
// the scalar calls; a point that a step does not pass cleanly gets redo and is left alone.
void run_steps(const FlatStep* f, int count, double* n, double* e, double* h, bool* redo,
               std::size_t m) {
  for (const FlatStep* end = f + count; f != end; ++f) {
    switch (f->op) {
      case FlatStep::kPtg:
        if (gk::engine::ptg_tm_n_serves(f->a, f->dir)) {
          gk::engine::ptg_tm_n(f->a, f->dir, n, e, redo, m);
          break;
        }
        for (std::size_t i = 0; i < m; ++i)
          if (!redo[i]) redo[i] = ptg(f->a, f->dir, n[i], e[i], &n[i], &e[i], nullptr, nullptr) != 0;
        break;
      case FlatStep::kGtc:
        if (gk::engine::gtc_n_serves(f->a, f->dir)) {
          gk::engine::gtc_n(f->a, f->dir, n, e, h, redo, m);
          break;
        }
        for (std::size_t i = 0; i < m; ++i)
          if (!redo[i])
            redo[i] = gtc(f->a, f->dir, n[i], e[i], h[i], &n[i], &e[i], &h[i], nullptr, nullptr) != 0;
        break;
      default:
        if (gk::engine::ctc_n(f->a, f->b, n, e, h, redo, m)) break;
        for (std::size_t i = 0; i < m; ++i)
          if (!redo[i])
            redo[i] = ctc(f->a, f->b, n[i], e[i], h[i], &n[i], &e[i], &h[i], nullptr, nullptr) != 0;
        break;
    }
  }
}

// Points first..first+m of a reused flat plan, each step run over the whole block. The steps
// run silent; a point that any step does not pass cleanly is run again on its own through
// run_flat with the caller's stream, so its outputs, status and report are those of gd_trans,
// and reports come in the order of the points.
// Points first..first+m into a block's arrays (height 0 where the input has none), each marked
// for a single run where run_flat and transform() refuse it before any step: a plan without
// steps would pass it on as it is. Returns whether the heights were taken as 0.
bool load_block(const Plan& p, const Batch& b, std::size_t first, std::size_t m, double* n,
                double* e, double* h, bool* redo) {
  const bool no_height = p.in_hch == '_' || b.h.base == nullptr;
  for (std::size_t i = 0; i < m; ++i) {
    n[i] = b.n[first + i];
    e[i] = b.e[first + i];
    h[i] = no_height ? 0.0 : b.h[first + i];
    redo[i] = !(std::isfinite(n[i]) && std::isfinite(e[i]) && std::isfinite(h[i])) ||
              bad_geographic(p, n[i], e[i]);
  }
  return no_height;
}

int run_flat_block(const Plan& p, const Batch& b, std::size_t first, std::size_t m,
                   const char* usertxt, FILE* tr_error) {
  double n[kBlock], e[kBlock], h[kBlock];
  bool redo[kBlock];
  const bool no_height = load_block(p, b, first, m, n, e, h, redo);
  run_steps(p.flat, p.n_flat, n, e, h, redo, m);
  int worst = 0;
  for (std::size_t i = 0; i < m; ++i) {
    const std::size_t k = first + i;
    if (!redo[i]) {
      const double hin = no_height ? 0.0 : b.h[k];
      const double hout = p.flat_h == Plan::kHeightZero ? 0.0 : p.flat_h == Plan::kHeightIn ? hin : h[i];
      b.put(k, n[i], e[i], hout, 0.0, 0);
      continue;
    }
    double no, eo, ho;
    const double hin = b.h.base != nullptr ? b.h[k] : 0.0;
    const int st = run_flat(p, b.n[k], b.e[k], hin, &no, &eo, &ho, usertxt, tr_error);
    b.put(k, no, eo, ho, 0.0, st);
    if (st < worst) worst = st;
  }
  return worst;
}

// Points first..first+m of a reused geoid plan (Plan::n_geo0): the general path's legs 0 and 3
// over the block, the geoid looked up between them for each point in turn and the heights
// combined as transform() combines them. A point that a step or the look-up does not pass
// cleanly (the retry in the other geoid system included) is run again on its own through
// transform(), which alone reports.
int run_geoid_block(Cache& c, const Batch& b, std::size_t first, std::size_t m, int8_t request,
                    geoid_set* set, const char* usertxt, FILE* tr_error) {
  const Plan& p = c.plan;
  double n[kBlock], e[kBlock], h[kBlock], hin[kBlock];
  double gn[kBlock], ge[kBlock];  // leg 0's geographic point, when leg 3 starts with it too
  bool redo[kBlock];
  load_block(p, b, first, m, n, e, h, redo);
  std::copy(h, h + m, hin);
  // Leg 3 opening with the projection leg 0 opened with takes its geographic point, as
  // transform() does.
  const bool reuse = p.n_geo0 > 0 && p.n_geo3 > 0 && p.geo0[0].op == FlatStep::kPtg &&
                     p.geo0[0].dir == +1 && p.geo3[0].op == FlatStep::kPtg &&
                     p.geo3[0].dir == +1 && p.geo3[0].a == p.geo0[0].a;
  if (reuse) {
    run_steps(p.geo0, 1, n, e, h, redo, m);
    std::copy(n, n + m, gn);
    std::copy(e, e + m, ge);
    run_steps(p.geo0 + 1, p.n_geo0 - 1, n, e, h, redo, m);
  } else {
    run_steps(p.geo0, p.n_geo0, n, e, h, redo, m);
  }
  // The geoid in its system; then the heights as transform() sets them after a clean look-up
  // (the input's ellipsoidal height A is its height: no cartesian input here).
  const bool in_E = p.in_hch == 'E';
  double ortho[kBlock], gcorr[kBlock];
  int table[kBlock];
  for (std::size_t i = 0; i < m; ++i) {
    if (redo[i]) continue;
    double gv;
    if (!gk::tables::grid_value_clean(p.b0, *set, n[i], e[i], &gv, p.geoid_hdtm, &table[i])) {
      redo[i] = true;
      continue;
    }
    const double A = hin[i];
    ortho[i] = in_E ? h[i] - gv : A;
    gcorr[i] = A - h[i] + gv;
    h[i] = in_E ? hin[i] : gcorr[i] + hin[i];
  }
  int from = 0;
  if (reuse) {
    std::copy(gn, gn + m, n);
    std::copy(ge, ge + m, e);
    from = 1;
  } else {
    for (std::size_t i = 0; i < m; ++i) {
      n[i] = b.n[first + i];
      e[i] = b.e[first + i];
    }
  }
  run_steps(p.geo3 + from, p.n_geo3 - from, n, e, h, redo, m);

  int worst = 0;
  for (std::size_t i = 0; i < m; ++i) {
    const std::size_t k = first + i;
    if (!redo[i]) {
      // The table's use counted as grid_value counts it, once: a point run again looks it up
      // again.
      ++set->tables[table[i]].used;
      double ghgt = 0.0;
      if (request != 0) {
        double out_ell = h[i];
        if (p.geo3_noop) {
          out_ell = gcorr[i] + ortho[i];
        } else if (p.out_mode == 2) {
          double tn, te;
          gtc(p.legs[3].target, -1, n[i], e[i], h[i], &tn, &te, &out_ell, nullptr, nullptr);
        }
        ghgt = out_ell - ortho[i];
      }
      double hout;
      switch (p.out_hch) {
        case '_':
          hout = 0.0;
          break;
        case 'H':
        case 'N':
          hout = in_E ? ortho[i] : hin[i];
          break;
        default:
          hout = h[i];
          break;
      }
      b.put(k, n[i], e[i], hout, ghgt, 0);
      continue;
    }
    double no, eo, ho, gh;
    const double hk = b.h.base != nullptr ? b.h[k] : 0.0;
    const int st = transform(c, p.in, p.out, b.n[k], b.e[k], hk, &no, &eo, &ho, &gh, request, set,
                             usertxt, tr_error);
    b.put(k, no, eo, ho, gh, st);
    if (st < worst) worst = st;
  }
  return worst;
}

int trans_n(const geo_lab* in, const geo_lab* out, std::size_t count, const Batch& b,
            int8_t request, geoid_set* set, const char* usertxt, FILE* tr_error) {
  int worst = 0;
  std::size_t k = 0;
  while (k < count) {
    const std::size_t m = std::min(kBlock, count - k);
    if (flat_reusable(in, out, request, set)) {
      worst = std::min(worst, run_flat_block(cache.plan, b, k, m, usertxt, tr_error));
      k += m;
      continue;
    }
    // A geoid plan in blocks once its set is open (the general path opens it at a point).
    auto geoid_blocks = [&] {
      return cache.valid && cache.plan.n_geo0 >= 0 && set != nullptr && set->tab_init == 1 &&
             reusable(cache, in, out, request, set);
    };
    if (geoid_blocks()) {
      worst = std::min(worst, run_geoid_block(cache, b, k, m, request, set, usertxt, tr_error));
      k += m;
      continue;
    }
    // A plan to make, or one that takes the general path: point by point as gd_trans, until
    // a plan for blocks is in place.
    double no, eo, ho, g;
    const double hin = b.h.base != nullptr ? b.h[k] : 0.0;
    int32_t used[GK_GEOID_TABLES] = {};
    const bool was_open = set != nullptr && set->tab_init == 1;
    if (was_open)
      for (int t = 0; t < set->tab_count && t < GK_GEOID_TABLES; ++t) used[t] = set->tables[t].used;
    const int st = transform(cache, in, out, b.n[k], b.e[k], hin, &no, &eo, &ho, &g, request, set,
                             usertxt, tr_error);
    // A clean point that put a plan for blocks in place (or opened the geoid set) is worked
    // again with its block, so that its result does not depend on what was in place before
    // the call; its geoid look-up is then counted once, by the block.
    if (st == 0 && flat_reusable(in, out, request, set)) continue;
    if (st == 0 && geoid_blocks()) {
      for (int t = 0; t < set->tab_count && t < GK_GEOID_TABLES; ++t)
        set->tables[t].used = was_open ? used[t] : 0;
      continue;
    }
    b.put(k, no, eo, ho, g, st);
    worst = std::min(worst, st);
    ++k;
  }
  return worst;
}

}  // namespace
}  // namespace gk::driver

extern "C" {

GK_API int gd_trans_n(const geo_lab* i_lab, const geo_lab* o_lab, size_t count, const double* N,
                      size_t N_stride, const double* E, size_t E_stride, const double* H,
                      size_t H_stride, double* Nout, size_t Nout_stride, double* Eout,
                      size_t Eout_stride, double* Hout, size_t Hout_stride, double* ghgt,
                      size_t ghgt_stride, int32_t* status, size_t status_stride, int8_t req_gh,
                      geoid_set* gh_set, const char* usertxt, FILE* tr_error) {
  if (count == 0) return 0;
  if (N == nullptr || E == nullptr || Nout == nullptr || Eout == nullptr)
    return t_status(tr_error, usertxt, "gd_trans_n(no input or output)", ST_ILLEGAL, "non", "",
                    0.0, 0.0);
  const auto stride = [](size_t s, size_t size) { return s == 0 ? size : s; };
  const gk::driver::Batch b{{N, stride(N_stride, sizeof(double))},
                            {E, stride(E_stride, sizeof(double))},
                            {H, stride(H_stride, sizeof(double))},
                            {Nout, stride(Nout_stride, sizeof(double))},
                            {Eout, stride(Eout_stride, sizeof(double))},
                            {Hout, stride(Hout_stride, sizeof(double))},
                            {ghgt, stride(ghgt_stride, sizeof(double))},
                            {status, stride(status_stride, sizeof(int32_t))}};
  try {
    return gk::driver::trans_n(i_lab, o_lab, count, b, req_gh, gh_set, usertxt, tr_error);
  } catch (...) {
    return ST_PROGRAM_FAULT;
  }
}

GK_API int gd_trans(const geo_lab* i_lab, const geo_lab* o_lab, double N, double E, double H,
                    double* Nout, double* Eout, double* Hout, double* ghgt, int8_t req_gh,
                    geoid_set* gh_set, const char* usertxt, FILE* tr_error) {
  if (Nout == nullptr || Eout == nullptr || Hout == nullptr)
    return t_status(tr_error, usertxt, "gd_trans(no output)", ST_ILLEGAL, "non", "", N, E);
  double scratch;
  if (ghgt == nullptr) ghgt = &scratch;
  try {
    // A plan reused for a flat chain goes straight to the engine calls.
    if (gk::driver::flat_reusable(i_lab, o_lab, req_gh, gh_set)) {
      *ghgt = 0.0;
      return gk::driver::run_flat(gk::driver::cache.plan, N, E, H, Nout, Eout, Hout, usertxt,
                                  tr_error);
    }
    return gk::driver::transform(gk::driver::cache, i_lab, o_lab, N, E, H, Nout, Eout, Hout,
                                 ghgt, req_gh, gh_set, usertxt, tr_error);
  } catch (...) {
    return ST_PROGRAM_FAULT;
  }
}

GK_API int gd_t_val(const geo_lab* lab, double N, double E, double* val, geoid_set* set,
                    char* report) {
  if (set == nullptr || set->tab_init != 1)
    return s_status(report, "gd_t_val", ST_TABLE_NONE, "non", "", N, E);
  double n, e, h, scratch;
  if (val == nullptr) val = &scratch;
  // gd_trans with the label as both ends, height 0 and the geoid forced, on gd_t_val's plan.
  int st;
  try {
    st = gk::driver::transform(gk::driver::tval_cache, lab, lab, N, E, 0.0, &n, &e, &h, val, 1,
                               set, "", nullptr);
  } catch (...) {
    st = ST_PROGRAM_FAULT;
  }
  if (st < 0) return s_status(report, "gd_t_val", st, "m", "m", N, E, 0.0);
  return st;
}

}  // extern "C"
