// The national ETRS89 grids by short system name ("utm32", "dktm2", "kp2000s", "etrs-laea",
// "geo", ...): each name reads as the label name + "_etrs89", and a point moves between the
// two through geographic coordinates on the one datum, without the general driver's datum,
// height and regional machinery. The labels and the plan of the last pair are kept per thread
// and reused while the same two names come again.
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "geokern.h"
#include "regional/etrs89.hpp"

namespace gk::etrs {
namespace {

struct Prefix {
  const char* text;
  std::size_t len;
};

// A name is accepted when it begins with one of these.
constexpr Prefix kAccepted[] = {
    {"geo", 3},      {"utm", 3},      {"dktm1", 5},    {"dktm2", 5},     {"dktm3", 5},
    {"dktm4", 5},    {"kp2000j", 7},  {"kp2000s", 7},  {"kp2000b", 7},   {"kfmr", 4},
    {"etrs-tm", 7},  {"ETRS-TM", 7},  {"fke", 3},      {"etrs-lcc", 8},  {"ETRS-LCC", 8},
    {"etrs-laea", 9}, {"ETRS-LAEA", 9}};

// Chain level and conformal mark by cstm 0..7 (cartesian 4, geographic 3, projections 2).
constexpr int kLevel[8] = {-1, 4, 3, 2, 2, 2, 2, 2};
constexpr bool kConformal[8] = {false, false, false, true, true, true, true, false};

constexpr char kSuffix[] = "_etrs89";
// The longest name whose label text still fits a mini-label buffer.
constexpr std::size_t kMaxName = MLBLNG - sizeof kSuffix;

// The plan's projection steps as the calls they make; general: the plan has other steps and
// runs through run_plan (which refuses them).
struct Call {
  const geo_lab* lab;
  int dir;
};
struct State {
  geo_lab in{}, out{};
  char in_name[MLBLNG] = "";
  char out_name[MLBLNG] = "";
  bool valid = false;
  Plan plan;
  Call calls[2] = {};
  int n_calls = 0;
  bool general = false;
};
thread_local State g;

// name equals the kept name (which ends within MLBLNG): read up to name's end or the first
// difference. (The library's strcmp is the quickest for these short texts.)
inline bool same_name(const char* name, const char* kept) { return std::strcmp(name, kept) == 0; }

bool accepted(const char* name) {
  if (name == nullptr) return false;
  for (const Prefix& p : kAccepted)
    if (std::strncmp(name, p.text, p.len) == 0) return true;
  return false;
}

// Reads name + "_etrs89" into lab. Refused: a name too long for the label buffers, one with a
// blank or a '/' (it cannot be a system name; the label reader would take the text as parameters
// or as the name of a file to read a label from), a text that is no coordinate label, and a
// label without a chain level or off the ETRS89 datums (the reduced chain knows no datum change,
// so such a pair would come out unshifted).
bool read_label(const char* name, geo_lab& lab) {
  const std::size_t n = strnlen(name, kMaxName + 1);
  if (n > kMaxName) return false;
  for (std::size_t i = 0; i < n; ++i)
    if (name[i] == '/' || std::isspace(static_cast<unsigned char>(name[i]))) return false;
  char text[MLBLNG];
  std::snprintf(text, sizeof text, "%s%s", name, kSuffix);
  if (conv_lab_is_operation(text)) return false;
  if (conv_lab(text, &lab, "") != CRD_LAB) return false;
  const crd_lab& c = lab.u_c_lab;
  return c.cstm >= 0 && c.cstm <= 7 && (c.datum == 4 || c.datum == 5);
}

int refuse(const char* what, FILE* tr_error) {
  return t_status(tr_error, "", what, ST_ILLEGAL, "non", "", 0.0, 0.0);
}

}  // namespace

Plan make_plan(const crd_lab& in, const crd_lab& out) {
  Plan p;
  const int l_in = kLevel[in.cstm];
  const int l_out = kLevel[out.cstm];
  p.first = l_in;
  p.last = l_out - 1;
  p.shortcut = false;
  p.conformal = kConformal[in.cstm] && kConformal[out.cstm];
  // The geodetic latitude passes between the two steps, also when a side is not conformal:
  // an equal-area label's Gaussian side is the authalic latitude, which a conformal projection
  // would read as its conformal one (kilometres off). Between two conformal projections the
  // conformal latitude could pass instead, but the round trip through the geodetic latitude
  // is what the general driver computes, and the results stay equal to it.
  p.m = 1;
  if (in.cstm > 2 && out.cstm > 2) {
    p.shortcut = true;
    p.last = 8 - l_out;
  } else if (p.first > p.last + 1) {
    p.first = 9 - p.first;
    p.last = 7 - p.last;
  }
  if (in.ch_sum == out.ch_sum) p.first = p.last = 9;
  return p;
}

int run_plan(const Plan& p, const geo_lab* in, const geo_lab* out, double N, double E,
             double* Nout, double* Eout, FILE* tr_error) {
  double n = N, e = E;
  int status = 0;
  for (int i = p.first; i <= p.last && status >= ST_TOLERANCE; ++i) {
    int st = 0;
    switch (i) {
      case 2:
        st = ptg(in, p.m, n, e, &n, &e, "etrs89_trans", tr_error);
        if (p.shortcut) i = 5;
        break;
      case 6:
        st = ptg(out, -p.m, n, e, &n, &e, "etrs89_trans", tr_error);
        break;
      case 9:
        break;
      default:
        *Nout = 0.0;
        *Eout = 0.0;
        return refuse("etrs89_trans(unintelligible labels)", tr_error);
    }
    if (st < status) status = st;
  }
  *Nout = n;
  *Eout = e;
  return status;
}

namespace {

// The calls of the kept plan, in the order run_plan makes them.
void compile(State& s) {
  const Plan& p = s.plan;
  s.n_calls = 0;
  s.general = false;
  for (int i = p.first; i <= p.last; ++i) {
    if (i == 2) {
      s.calls[s.n_calls++] = {&s.in, p.m};
      if (p.shortcut) i = 5;
    } else if (i == 6) {
      s.calls[s.n_calls++] = {&s.out, -p.m};
    } else if (i != 9) {
      s.general = true;
      return;
    }
  }
}

// A new pair of names: both labels are read before the kept ones are replaced, so a refused
// name leaves the last pair, its names and its plan as they were. 0 or the refusal's status.
[[gnu::noinline]] int take_pair(State& s, const char* in_name, const char* out_name,
                                FILE* tr_error) {
  if (!accepted(in_name)) return refuse("etrs89_trans(unintelligible input_str)", tr_error);
  if (!accepted(out_name)) return refuse("etrs89_trans(unintelligible output_str)", tr_error);
  geo_lab in{}, out{};
  if (!read_label(in_name, in)) return refuse("etrs89_trans(unintelligible input_str)", tr_error);
  if (!read_label(out_name, out)) return refuse("etrs89_trans(unintelligible output_str)", tr_error);
  s.in = in;
  s.out = out;
  std::snprintf(s.in_name, sizeof s.in_name, "%s", in_name);
  std::snprintf(s.out_name, sizeof s.out_name, "%s", out_name);
  s.plan = make_plan(s.in.u_c_lab, s.out.u_c_lab);
  compile(s);
  s.valid = true;
  return 0;
}

// One point: for the kept pair only the comparison of the two names and the projection calls.
inline int transform(State& s, const char* in_name, const char* out_name, double N, double E,
                     double* Nout, double* Eout, FILE* tr_error) {
  if (Nout == nullptr || Eout == nullptr) return refuse("etrs89_trans(no output)", tr_error);
  if (!s.valid || in_name == nullptr || out_name == nullptr || !same_name(in_name, s.in_name) ||
      !same_name(out_name, s.out_name)) {
    *Nout = N;
    *Eout = E;
    const int st = take_pair(s, in_name, out_name, tr_error);
    if (st != 0) return st;
  }
  // The projection steps would carry a NaN through as a mere warning.
  if (!std::isfinite(N) || !std::isfinite(E)) {
    *Nout = N;
    *Eout = E;
    return t_status(tr_error, "", "etrs89_trans(coordinates not finite)", ST_ILLEGAL, "non", "",
                    N, E);
  }
  if (s.general) return run_plan(s.plan, &s.in, &s.out, N, E, Nout, Eout, tr_error);
  double n = N, e = E;
  int status = 0;
  if (s.n_calls > 0) {
    status = ptg(s.calls[0].lab, s.calls[0].dir, n, e, &n, &e, "etrs89_trans", tr_error);
    if (s.n_calls > 1 && status >= ST_TOLERANCE) {
      const int st = ptg(s.calls[1].lab, s.calls[1].dir, n, e, &n, &e, "etrs89_trans", tr_error);
      if (st < status) status = st;
    }
  }
  *Nout = n;
  *Eout = e;
  return status;
}

}  // namespace
}  // namespace gk::etrs

extern "C" GK_API int etrs89_trans(const char* in_name, const char* out_name, double N, double E,
                                   double* Nout, double* Eout, FILE* tr_error) {
  return gk::etrs::transform(gk::etrs::g, in_name, out_name, N, E, Nout, Eout, tr_error);
}
