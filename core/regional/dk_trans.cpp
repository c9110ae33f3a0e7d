// The Danish transformation: a state machine over the national and local systems on or tied
// to ED50. Each system is a state of one of five families; a family's table gives, for a
// target and the current state, the elementary step and the state after it. Pairs in
// different families meet at the hub tc32_ed50. The plan of the last label pair is kept,
// keyed by the two label checksums, so a stream of points costs only the steps themselves.
#include <cmath>
#include <cstring>

#include "geokern.h"
#include "regional/dk_plan.hpp"
#include "regional/dk_tables.hpp"

namespace gk::dk {
namespace {

struct State {
  bool set_up = false;
  geo_lab tc32{}, utm32{}, utm33{}, gs{}, gsb{};
  bool have_plan = false;
  int32_t ch_in = 0, ch_out = 0;
  char in_name[MLBLNG] = "";
  char out_name[MLBLNG] = "";
  PlanCore plan;
};
// The bridge labels and the plan of the last pair, one set per thread.
thread_local State g;

bool set_up() {
  const struct {
    const char* text;
    geo_lab* lab;
  } labels[] = {{"DK_tc32_ed50", &g.tc32},
                {"DK_utm32_ed50", &g.utm32},
                {"DK_utm33_ed50", &g.utm33},
                {"DK_gs", &g.gs},
                {"DK_gsb", &g.gsb}};
  for (const auto& l : labels)
    if (conv_lab(l.text, l.lab, "") != CRD_LAB) return false;
  for (const Family& f : kFamilies)
    if (family_size(f) == 0) return false;
  return true;
}

// The E limit between the zones: that of the first row whose lower N bound the point reaches,
// else the last row's.
template <size_t R>
double zone_limit(const double (&rows)[R][2], double N) {
  for (const auto& r : rows)
    if (N >= r[0]) return r[1];
  return rows[R - 1][1];
}

// System 1934 zone of a tc32_ed50 point (action 36) or the reverse (action 37).
int auto_zone_from_tc32(double& N, double& E, const char* usertxt, FILE* tr_error) {
  if (!(N > 6033467.0))
    return t_status(tr_error, usertxt, "dk_trans", ST_BOUNDARY_SERIOUS, "m ", "", N, E);
  if (E >= 775000.0) return tcts_u(N, E, &N, &E, 'b', 1, usertxt, tr_error, nullptr);
  static constexpr double rows[][2] = {{6219861, 641594}, {6146376, 617062}, {6122487, 622538},
                                       {6109593, 627794}, {6033467, 622297}};
  const char zone = E >= zone_limit(rows, N) ? 's' : 'j';
  return tcts_u(N, E, &N, &E, zone, 1, usertxt, tr_error, nullptr);
}

int auto_zone_to_tc32(double& N, double& E, const char* usertxt, FILE* tr_error) {
  if (!(N > 0.0))
    return t_status(tr_error, usertxt, "dk_trans", ST_BOUNDARY_SERIOUS, "m ", "", N, E);
  if (N <= 75000.0 && E <= 65000.0) return tcts_u(N, E, &N, &E, 'b', -1, usertxt, tr_error, nullptr);
  static constexpr double rows[][2] = {
      {186000, 154000}, {113000, 180000}, {89000, 175000}, {56000, 170000}, {0, 177000}};
  const char zone = E >= zone_limit(rows, N) ? 'j' : 's';
  return tcts_u(N, E, &N, &E, zone, -1, usertxt, tr_error, nullptr);
}

int lower(int a, int b) { return b < a ? b : a; }

// Runs one walk on the working point. Returns the walk's lowest status; *abort is set when the
// whole call must end at once (action 32 or an unknown action, already reported).
int run_walk(const Walk& w, const geo_lab* in, const geo_lab* out, double& N, double& E,
             double* Nout, double* Eout, int status, bool* abort, const char* usertxt,
             FILE* tr_error) {
  const Family& f = kFamilies[w.family];
  const int size = family_size(f);
  const Cell* row = f.table + size * w.target;
  int state = w.start;
  for (;;) {
    const Cell c = row[state];
    int next = c.next;
    int st = 0;
    bool done = false;
    switch (c.action) {
      case 0:
        *Nout = N;
        *Eout = E;
        done = true;
        break;
      case 1:
      case 2:
        st = tcts_u(N, E, &N, &E, 'j', c.action == 1 ? 1 : -1, usertxt, tr_error, nullptr);
        break;
      case 3:
      case 4:
        st = tcts_u(N, E, &N, &E, 's', c.action == 3 ? 1 : -1, usertxt, tr_error, nullptr);
        break;
      case 5:
      case 6:
        st = tcts_u(N, E, &N, &E, 'b', c.action == 5 ? 1 : -1, usertxt, tr_error, nullptr);
        break;
      case 7:
      case 8:
        st = ptg(&g.utm32, c.action == 7 ? 1 : -1, N, E, &N, &E, usertxt, tr_error);
        break;
      case 9:
        st = ptg(in, 1, N, E, &N, &E, usertxt, tr_error);
        break;
      case 10:
        st = ptg(out, -1, N, E, &N, &E, usertxt, tr_error);
        break;
      case 11:
      case 12: {
        const geo_lab* a = c.action == 11 ? &g.utm32 : &g.utm33;
        const geo_lab* b = c.action == 11 ? &g.utm33 : &g.utm32;
        st = ptg(a, 2, N, E, &N, &E, usertxt, tr_error);
        if (st >= ST_TOLERANCE) st = lower(st, ptg(b, -2, N, E, &N, &E, usertxt, tr_error));
        break;
      }
      case 13:
      case 14:
        st = utgs(N, E, &N, &E, 'd', c.action == 13 ? 1 : -1, usertxt, tr_error);
        break;
      case 15:
      case 16:
        st = utgs(N, E, &N, &E, 'b', c.action == 15 ? 1 : -1, usertxt, tr_error);
        break;
      case 17:
      case 18:
        st = s34jtos(N, E, &N, &E, c.action == 17 ? 1 : -1, usertxt, tr_error);
        break;
      case 19:
      case 20:
        st = s34stkk(N, E, &N, &E, c.action == 19 ? 1 : -1, usertxt, tr_error);
        break;
      case 21:
      case 22:
        st = utsb(N, E, &N, &E, c.action == 21 ? 1 : -1, usertxt, tr_error);
        break;
      case 23:
      case 24:
        st = ptg(&g.gs, c.action == 23 ? 1 : -1, N, E, &N, &E, usertxt, tr_error);
        break;
      case 25:
      case 26:
        st = ptg(&g.gsb, c.action == 25 ? 1 : -1, N, E, &N, &E, usertxt, tr_error);
        break;
      case 27:
        st = dks_tr("s34s", g.out_name, N, E, Nout, Eout, usertxt, tr_error);
        done = true;
        break;
      case 28:
        st = dks_tr(g.in_name, "s34s", N, E, &N, &E, usertxt, tr_error);
        break;
      case 29:
      case 30:
        st = tcts_u(N, E, &N, &E, 'u', c.action == 29 ? 1 : -1, usertxt, tr_error, nullptr);
        break;
      case 31:
        st = dks_tr(g.in_name, g.out_name, N, E, &N, &E, usertxt, tr_error);
        *Nout = N;
        *Eout = E;
        done = true;
        break;
      case 32:
        *abort = true;
        return t_status(tr_error, usertxt, "dk_trans(illegal)", ST_ILLEGAL, "non", "", N, E);
      case 33:
      case 34:
        // Longitudes between about 6 and 18 degrees have a tc32 form; elsewhere tcgeo_ed50
        // and geo_ed50 coincide.
        if (std::fabs(E - 0.2094499822148315) < 0.1047092831441478)
          st = ptg(&g.utm32, -1, N, E, &N, &E, usertxt, tr_error);
        else
          next = c.action == 33 ? 1 : 5;
        break;
      case 35:
        if (g.plan.direct_ed50) {
          st = ptg(in, 1, N, E, &N, &E, usertxt, tr_error);
          if (st >= ST_TOLERANCE) st = lower(st, ptg(out, -1, N, E, &N, &E, usertxt, tr_error));
        }
        *Nout = N;
        *Eout = E;
        done = true;
        break;
      case 36:
        st = auto_zone_from_tc32(N, E, usertxt, tr_error);
        break;
      case 37:
        st = auto_zone_to_tc32(N, E, usertxt, tr_error);
        break;
      default:
        *abort = true;
        return t_status(tr_error, usertxt, "dk_trans(prog error)", ST_PROGRAM_FAULT, "non", "", N,
                        E);
    }
    status = lower(status, st);
    if (done || status < ST_TOLERANCE) return status;
    state = next;
  }
}

// Classifies the pair into g.plan; 0 or the reported failure (the plan in force stays).
int classify(const geo_lab* in, const geo_lab* out, const char* usertxt, FILE* tr_error) {
  if (in->u_hdr.lab_type != CRD_LAB || out->u_hdr.lab_type != CRD_LAB)
    return t_status(tr_error, usertxt, "dk_trans", ST_PROGRAM_FAULT, "non", "", 0.0, 0.0);
  char oname[MLBLNG], iname[MLBLNG];
  const char *odatum, *idatum;
  int fo, so, fi, si;
  system_name(out->u_c_lab, oname, &odatum);
  if (!family_state(oname, odatum, &fo, &so))
    return t_status(tr_error, usertxt, "dk_trans(unknown o-label)", ST_ILLEGAL, "non", "", 0.0,
                    0.0);
  if (fo == 0 && so == 6)
    return t_status(tr_error, usertxt, "dk_trans(illegal crt_ed50)", ST_PROGRAM_FAULT, "non", "",
                    0.0, 0.0);
  system_name(in->u_c_lab, iname, &idatum);
  if (!family_state(iname, idatum, &fi, &si))
    return t_status(tr_error, usertxt, "dk_trans(unknown i-label)", ST_ILLEGAL, "non", "", 0.0,
                    0.0);
  if (fi == 0 && si == 6)
    return t_status(tr_error, usertxt, "dk_trans(illegal crt_ed50)", ST_ILLEGAL, "non", "", 0.0,
                    0.0);
  g.ch_in = in->u_c_lab.ch_sum;
  g.ch_out = out->u_c_lab.ch_sum;
  std::memcpy(g.in_name, iname, sizeof iname);
  std::memcpy(g.out_name, oname, sizeof oname);
  g.plan = make_walks(fi, si, fo, so, g.ch_in == g.ch_out);
  g.have_plan = true;
  return 0;
}

}  // namespace

bool is_provisional(const char* from_system, const char* to_system) {
  const auto either = [](bool f, bool i) { return f || i; };
  const bool j = either(k_tcts_j_fwd_provisional, k_tcts_j_inv_provisional);
  const bool s = either(k_tcts_s_fwd_provisional, k_tcts_s_inv_provisional);
  const bool b = either(k_tcts_b_fwd_provisional, k_tcts_b_inv_provisional);
  // The "u" step takes its main or its Bornholm pair by the point; the dks steps take the pairs
  // of their own route.
  const bool u = either(k_tcts_u_fwd_provisional, k_tcts_u_inv_provisional) ||
                 either(k_tcts_ub_fwd_provisional, k_tcts_ub_inv_provisional);
  const bool dks = either(k_dks_u33_fwd_provisional, k_dks_u33_inv_provisional) ||
                   either(k_dks_s34s_fwd_provisional, k_dks_s34s_inv_provisional) ||
                   either(k_dks_rt90v_fwd_provisional, k_dks_rt90v_inv_provisional);
  // The tables each action evaluates, as run_walk calls them; projections and the other
  // actions evaluate none.
  const auto uses_provisional = [&](int a) {
    switch (a) {
      case 1:
      case 2:
        return j;
      case 3:
      case 4:
        return s;
      case 5:
      case 6:
        return b;
      case 13:
      case 14:
        return either(k_utgs_d_fwd_provisional, k_utgs_d_inv_provisional);
      case 15:
      case 16:
        return either(k_utgs_b_fwd_provisional, k_utgs_b_inv_provisional);
      case 17:
      case 18:
        return either(k_s34jtos_fwd_provisional, k_s34jtos_inv_provisional);
      case 19:
      case 20:
        return either(k_s34stkk_fwd_provisional, k_s34stkk_inv_provisional);
      case 21:
      case 22:
        return either(k_utsb_fwd_provisional, k_utsb_inv_provisional);
      case 27:
      case 28:
      case 31:
        return dks;
      case 29:
      case 30:
        return u;
      case 36:
      case 37:
        return j || s || b;  // the zone is chosen by the point
      default:
        return false;
    }
  };
  int actions[64];
  const int n = plan_actions(from_system, to_system, actions, 64);
  for (int k = 0; k < n && k < 64; ++k)
    if (uses_provisional(actions[k])) return true;
  return false;
}

}  // namespace gk::dk

extern "C" GK_API int dk_trans(const geo_lab* in_lab, const geo_lab* out_lab, double N, double E,
                               double H, double* Nout, double* Eout, double* Hout,
                               const char* usertxt, FILE* tr_error) {
  using namespace gk::dk;
  try {
    if (!g.set_up) {
      if (!set_up())
        return t_status(tr_error, usertxt, "dk_trans(init labels)", ST_PROGRAM_FAULT, "non", "",
                        0.0, 0.0);
      g.set_up = true;
    }
    if (in_lab == nullptr || out_lab == nullptr)
      return t_status(tr_error, usertxt, "dk_trans", ST_PROGRAM_FAULT, "non", "", 0.0, 0.0);
    if (!(g.have_plan && in_lab->u_hdr.lab_type == CRD_LAB &&
          out_lab->u_hdr.lab_type == CRD_LAB && in_lab->u_c_lab.ch_sum == g.ch_in &&
          out_lab->u_c_lab.ch_sum == g.ch_out)) {
      const int st = classify(in_lab, out_lab, usertxt, tr_error);
      if (st != 0) return st;
    }
    *Hout = H;
    double wN = N, wE = E;
    int status = 0;
    for (int k = 0; k < g.plan.n_walks; ++k) {
      bool abort = false;
      status = run_walk(g.plan.walks[k], in_lab, out_lab, wN, wE, Nout, Eout, status, &abort,
                        usertxt, tr_error);
      if (abort) return status;
    }
    return status;
  } catch (...) {
    return ST_PROGRAM_FAULT;
  }
}
