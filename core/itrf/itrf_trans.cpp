// One point through an ITRF plan: to geocentric cartesian coordinates, the planned chain of
// similarity transformations (with a velocity carried along on request), intra-plate
// velocities of a velocity grid and the rotation of the point's plate, and into the output
// label's system.
//
// The plan, the plate model with its plate file and the velocity grid are kept per thread and
// reused while the labels, the epochs and the names are those of the last set-up, so a thread
// sees the behaviour of one process-wide state and threads never share one.
//
// A cartesian input needs its latitude and longitude only to find its plate (without a
// velocity grid). Most points of a survey lie where the plate found last is found again at
// once: within its quick box or cap, or within cells of the search's grid that the plate
// alone holds. Such rectangles, kept while the search's state is the same, are tested on the
// cartesian point itself: a parallel of geodetic latitude b is a cone of ellipsoid normals,
// and a meridian a plane. A point inside one by a margin far above any rounding is given the
// plate without the conversion (which could only have given status 0 there) and without the
// search; every other point takes both.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <string_view>

#include "geokern.h"
#include "itrf/itrf_trans.hpp"
#include "itrf/srch_plate.hpp"

namespace {

constexpr double kYear = 365.25;
constexpr double kPi = std::numbers::pi;
// Angles (radians, about 6 cm) by which a point must lie inside a rectangle of the plate found
// last: the latitude and longitude of the conversion are exact to far less.
constexpr double kInside = 1e-8;
// Rectangles kept per thread.
constexpr int kRegions = 4;

// A rectangle of latitudes and longitudes as four linear forms of X, Y, Z, p = sqrt(X^2 + Y^2)
// and 1, each positive inside.
struct CartRegion {
  double f[4][5];
  unsigned long generation = 0;
  bool inside(double X, double Y, double Z, double p) const {
    for (const auto& g : f)
      if (!(g[0] * X + g[1] * Y + g[2] * Z + g[3] * p + g[4] > 0.0)) return false;
    return true;
  }
};

thread_local bool t_use_regions = true;
thread_local long t_region_hits = 0;
constexpr int kStateNone = -99, kStateIdle = -49, kStateReady = 0, kStateIdentity = 5;

struct State {
  int state = kStateNone;
  // key
  const geo_lab* in_ptr = nullptr;
  const geo_lab* out_ptr = nullptr;
  int32_t in_sum = 0, out_sum = 0;
  int plm_flag = 0;
  double t_key = 0.0;  // the caller's input epoch
  double t_in = 0.0;   // the input epoch as the set-up left it (a link may replace it)
  double t_out = 0.0;
  char plm_req[MLBLNG] = "", ipl_req[MLBLNG] = "";
  // plan
  int end = 2;
  int steps = 0;
  itrf_plan plan{};
  geo_lab plm{};
  plate_info plates[GK_PLATES]{};
  hlm_par plate_par{};
  tab3d_set ipl_set{};
  geo_lab ipl_lab{};
  int vel_out = 0, plm_need = 0, ipl_code = 0;
  double plm_dt = 0.0, ipl_dt = 0.0;
  char plm_loaded[MLBLNG] = "", ipl_loaded[MLBLNG] = "";
  // Per plan, for every point: the steps' parameters in order (the first step of no known
  // kind ends the list, bad then tells whether there was one), the plate-motion years, the
  // length of the model's name.
  const hlm_par* step_par[8]{};
  const hlm_par* step_rate[8]{};
  int step_count = 0;
  bool step_bad = false;
  double plm_years = 0.0;
  std::size_t plm_name_len = 0;
  // Cartesian input without a velocity grid: the squared distances from the centre within
  // which the conversion of a point gives status 0 (empty when none is taken so), the input
  // ellipsoid, the rectangles of the plate found last, the plate record of the point before and
  // the number of points before it on the same plate.
  double r2_lo = 1.0, r2_hi = 0.0;
  double ell_a = 0.0, ell_e2 = 0.0;
  CartRegion regions[kRegions];
  int region_count = 0, region_next = 0;
  int prev_rec = -1, run = 0;
  // The plate record whose name was given last and the name's length (the names are the
  // plan's model's).
  int name_rec = -1;
  std::size_t plate_name_len = 0;
  // The plate file stays open while a plan uses it; closed with the thread's state.
  ~State() {
    if (plm.u_plm_lab.fd != nullptr) std::fclose(plm.u_plm_lab.fd);
    tab3d_c(&ipl_set);
  }
};
thread_local State t_state;

void copy_text(char* dst, const char* src) {
  if (dst == nullptr) return;
  const std::size_t n = src != nullptr ? strnlen(src, MLBLNG - 1) : 0;
  if (n > 0) std::memcpy(dst, src, n);
  dst[n] = '\0';
}

// As strncmp(a, b, MLBLNG - 1) == 0, inline: the names are short and asked for every point.
bool same_text(const char* a, const char* b) {
  if (b == nullptr) b = "";
  for (int k = 0; k < MLBLNG - 1; ++k) {
    if (a[k] != b[k]) return false;
    if (a[k] == '\0') return true;
  }
  return true;
}

// The text of n characters (n < MLBLNG) into dst.
void copy_known(char* dst, const char* src, std::size_t n) {
  if (dst == nullptr) return;
  std::memcpy(dst, src, n);
  dst[n] = '\0';
}

// Similarity step P on X; with R the velocity V too (both from the values before the step).
void apply(const hlm_par& P, const hlm_par* R, double X[3], double V[3]) {
  const double x = X[0], y = X[1], z = X[2];
  if (R != nullptr && V != nullptr) {
    const double vx = V[0], vy = V[1], vz = V[2];
    V[0] = vx + R->tx + R->ds * x - R->rz * y + R->ry * z + P.ry * vz - P.rz * vy;
    V[1] = vy + R->ty + R->ds * y + R->rz * x - R->rx * z + P.rz * vx - P.rx * vz;
    V[2] = vz + R->tz + R->ds * z - R->ry * x + R->rx * y - P.ry * vx + P.rx * vy;
  }
  X[0] = x + P.tx + P.ds * x - P.rz * y + P.ry * z;
  X[1] = y + P.ty + P.rz * x + P.ds * y - P.rx * z;
  X[2] = z + P.tz - P.ry * x + P.rx * y + P.ds * z;
}

// The velocity grid's north, east and up velocities (mm/yr) over ipl_dt, added to X.
int intra_plate(State& s, double B, double L, double X[3], char* ipl_used, char* report) {
  double v[3] = {0.0, 0.0, 0.0};
  const int r = tab3d_val(&s.ipl_lab, &s.ipl_set, B, L, v, report);
  copy_text(ipl_used, s.ipl_set.table.mlb);
  if (r < -2) return r == ST_TABLE_AREA ? r : 0;
  const double k = 0.001 * s.ipl_dt / kYear;
  const double n = v[0] * k, e = v[1] * k, u = v[2] * k;
  const double sB = std::sin(B), cB = std::cos(B), sL = std::sin(L), cL = std::cos(L);
  X[0] += -sB * cL * n - sL * e + cB * cL * u;
  X[1] += -sB * sL * n + cL * e + cB * sL * u;
  X[2] += cB * n + sB * u;
  return r;
}

// "B > b" (sign +1) or "B < b" (sign -1) for geodetic latitudes on the ellipsoid: the normal at
// latitude b meets the axis at Z = -N(b) e^2 sin b, and points above that cone lie north of b.
void latitude_form(double a, double e2, double b, double sign, double* g) {
  const double sb = std::sin(b), cb = std::cos(b);
  const double n = a / std::sqrt(1.0 - e2 * sb * sb);
  g[0] = g[1] = 0.0;
  g[2] = sign * cb;
  g[3] = -sign * sb;
  g[4] = sign * n * e2 * sb * cb;
}
// "L > l" (sign +1) or "L < l" (sign -1) within half a turn.
void longitude_form(double l, double sign, double* g) {
  g[0] = -sign * std::sin(l);
  g[1] = sign * std::cos(l);
  g[2] = g[3] = g[4] = 0.0;
}
void no_form(double* g) {
  g[0] = g[1] = g[2] = g[3] = 0.0;
  g[4] = 1.0;
}

void add_region(State& s, const gk::itrf::PlateRegion& r) {
  CartRegion c;
  const double b0 = r.b0 + kInside, b1 = r.b1 - kInside;
  if (!(b0 < b1)) return;
  if (b0 > -kPi / 2) latitude_form(s.ell_a, s.ell_e2, b0, +1.0, c.f[0]);
  else no_form(c.f[0]);
  if (b1 < kPi / 2) latitude_form(s.ell_a, s.ell_e2, b1, -1.0, c.f[1]);
  else no_form(c.f[1]);
  if (r.any_lon) {
    no_form(c.f[2]);
    no_form(c.f[3]);
  } else {
    const double l0 = r.l0 + kInside, l1 = r.l1 - kInside;
    if (!(l0 < l1 && l0 > -kPi && l1 < kPi && l1 - l0 < 3.1)) return;
    longitude_form(l0, +1.0, c.f[2]);
    longitude_form(l1, -1.0, c.f[3]);
  }
  c.generation = gk::itrf::plate_generation();
  s.regions[s.region_next] = c;
  s.region_next = (s.region_next + 1) % kRegions;
  if (s.region_count < kRegions) ++s.region_count;
}

// The record of the plate found last when the point lies in one of its rectangles, else -1.
int region_plate(State& s, const double X[3]) {
  if (s.region_count == 0) return -1;
  const unsigned long gen = gk::itrf::plate_generation();
  const double p = std::sqrt(X[0] * X[0] + X[1] * X[1]);
  for (int k = 0; k < s.region_count; ++k) {
    const CartRegion& c = s.regions[k];
    if (c.generation == gen && c.inside(X[0], X[1], X[2], p)) {
      ++t_region_hits;
      return gk::itrf::last_plate_record();
    }
  }
  return -1;
}

int close_all(State& s) {
  if (s.in_ptr == nullptr && s.out_ptr == nullptr) return -999;
  tab3d_c(&s.ipl_set);
  plm_lab& m = s.plm.u_plm_lab;
  if (m.fd != nullptr) std::fclose(m.fd);
  m.fd = nullptr;
  s.in_ptr = s.out_ptr = nullptr;
  s.in_sum = s.out_sum = 0;
  s.state = kStateIdle;
  s.plm_need = -2;
  s.plm_loaded[0] = s.ipl_loaded[0] = '\0';
  gk::itrf::forget_last_plate();
  return 0;
}

int set_up(State& s, geo_lab* in_lab, geo_lab* out_lab, int plm_flag, const char* plm_name, const char* ipl_name,
           double& t_in, char* plm_used, char* plate_name, char* ipl_used, char* report) {
  const double t_key = t_in;
  s.in_ptr = in_lab;
  s.out_ptr = out_lab;
  s.in_sum = s.out_sum = 0;
  s.state = kStateIdle;
  const crd_lab& ci = in_lab->u_c_lab;
  const crd_lab& co = out_lab->u_c_lab;
  if (ci.lab_type != CRD_LAB || co.lab_type != CRD_LAB)
    return s_status(report, "itrf_trans(i/o labels error)", ST_PROGRAM_FAULT, "non", "", 0.0, 0.0);
  auto ellipsoidal = [](const crd_lab& c) {
    return c.cstm == 1 || (c.sepix >= 0 && c.sepix < MLBLNG && c.mlb[c.sepix] == 'E');
  };
  if (!ellipsoidal(ci) || !ellipsoidal(co))
    return s_status(report, "itrf_trans(i/o CRT or Ellipsoid error)", ST_PROGRAM_FAULT, "non", "", 0.0, 0.0);
  copy_text(plm_used, "");
  copy_text(plate_name, "non");
  copy_text(ipl_used, "non");
  char plm_req[MLBLNG], ipl_req[MLBLNG];
  copy_text(plm_req, plm_name);
  copy_text(ipl_req, ipl_name);
  const int r = set_itrf_c(in_lab, out_lab, &t_in, plm_flag, &s.vel_out, &s.plan, plm_req, &s.plm, s.plates, ipl_req,
                           &s.ipl_set, &s.ipl_lab, &s.plm_need, &s.ipl_code, &s.plm_dt, &s.ipl_dt, s.plm_loaded,
                           s.ipl_loaded, report);
  if (r < 0) return r;
  s.steps = r;
  s.step_count = 0;
  s.step_bad = false;
  for (int k = 0; k < 8 && s.plan.step[k] != 0; ++k) {
    const hlm_par* P = nullptr;
    const hlm_par* R = nullptr;
    switch (s.plan.step[k]) {
      case ITRF_STEP_ITRF: P = &s.plan.itrf_hlm, R = &s.plan.itrf_rate; break;
      case ITRF_STEP_IGS: P = &s.plan.igs_hlm, R = &s.plan.igs_rate; break;
      case ITRF_STEP_IN: P = &s.plan.in_hlm; break;
      case ITRF_STEP_OUT: P = &s.plan.out_hlm; break;
      default: break;
    }
    if (P == nullptr) {
      s.step_bad = true;
      break;
    }
    s.step_par[k] = P;
    s.step_rate[k] = R;
    s.step_count = k + 1;
  }
  s.plm_years = s.plm_dt / kYear;
  s.plm_name_len = strnlen(s.plm.u_plm_lab.mlb, MLBLNG - 1);
  s.name_rec = -1;
  s.region_count = s.region_next = 0;
  s.prev_rec = -1;
  s.run = 0;
  s.r2_lo = 1.0, s.r2_hi = 0.0;
  if (ci.cstm == 1 && s.ipl_code == 0 && ci.a > 0.0 && ci.f >= 0.0 && ci.f < 0.1) {
    // From 5 km below the poles (about 26 km below the equator) to 100 km above the equator:
    // the conversion's closed form holds to rounding there.
    s.ell_a = ci.a;
    s.ell_e2 = ci.f * (2.0 - ci.f);
    const double lo = ci.a * (1.0 - ci.f) - 5000.0, hi = ci.a + 100000.0;
    s.r2_lo = lo * lo;
    s.r2_hi = hi * hi;
  }
  s.state = kStateReady;
  s.end = co.cstm == 1 ? 1 : 2;
  if (ci.ch_sum == co.ch_sum && plm_flag == 0 && s.plm_need == 0 && s.ipl_code == 0) s.state = kStateIdentity;
  s.in_sum = ci.ch_sum;
  s.out_sum = co.ch_sum;
  s.t_key = t_key;
  s.t_in = t_in;
  s.t_out = co.date_jd;
  s.plm_flag = plm_flag;
  copy_text(s.plm_req, plm_name);
  copy_text(s.ipl_req, ipl_name);
  return 0;
}

}  // namespace

extern "C" GK_API int itrf_trans(geo_lab* in_lab, geo_lab* out_lab, int plm_flag, const char* plm_name,
                                 const char* ipl_name, const double* in_crd, const double* in_vel, double t_in,
                                 double* out_crd, double* out_vel, int* plate_found, int* ipl_applied, double* plm_ep,
                                 double* ipl_ep_in, double* ipl_ep_out, char* plm_used, char* plate_name,
                                 char* ipl_used, const char* usr_txt, char* report) {
  State& s = t_state;
  if (report != nullptr) report[0] = '\0';
  if (out_crd != nullptr) out_crd[0] = out_crd[1] = out_crd[2] = 0.0;
  if (out_vel != nullptr) out_vel[0] = out_vel[1] = out_vel[2] = 0.0;
  if (in_lab == nullptr || out_lab == nullptr) {
    if (s.state == kStateNone) return -999;
    return close_all(s);
  }
  if (in_crd == nullptr || out_crd == nullptr) return s_status(report, "itrf_trans", ST_PROGRAM_FAULT, "non", "", 0.0, 0.0);
  try {
    if (s.state == kStateNone) {
      s.state = kStateIdle;
      s.ipl_set.tab_init = 0;
      s.plm_loaded[0] = s.ipl_loaded[0] = '\0';
    }
    if (plm_name == nullptr) plm_name = "";
    if (ipl_name == nullptr) ipl_name = "";
    const bool same = s.state >= kStateReady && s.in_ptr == in_lab && s.out_ptr == out_lab &&
                      s.in_sum == in_lab->u_c_lab.ch_sum && s.out_sum == out_lab->u_c_lab.ch_sum &&
                      s.plm_flag == plm_flag && s.t_key == t_in && s.t_out == out_lab->u_c_lab.date_jd &&
                      same_text(s.plm_req, plm_name) && same_text(s.ipl_req, ipl_name);
    if (!same) {
      const int r = set_up(s, in_lab, out_lab, plm_flag, plm_name, ipl_name, t_in, plm_used, plate_name, ipl_used, report);
      if (r < 0) return r;
    } else {
      // The set-up may have replaced the input epoch by a link epoch.
      t_in = s.t_in;
    }

    int dummy_i = 0;
    double dummy_d = 0.0;
    if (plate_found == nullptr) plate_found = &dummy_i;
    if (ipl_applied == nullptr) ipl_applied = &dummy_i;
    if (ipl_ep_in == nullptr) ipl_ep_in = &dummy_d;
    if (ipl_ep_out == nullptr) ipl_ep_out = &dummy_d;
    if (plm_ep == nullptr) plm_ep = &dummy_d;
    *plate_found = 0;
    *ipl_applied = 0;
    *ipl_ep_in = *ipl_ep_out = ITRF_NO_EPOCH;
    double X[3] = {in_crd[0], in_crd[1], in_crd[2]};
    double V[3] = {0.0, 0.0, 0.0};
    if (plm_flag != 0 && in_vel != nullptr) V[0] = in_vel[0], V[1] = in_vel[1], V[2] = in_vel[2];
    if (s.state == kStateIdentity) {
      std::memcpy(out_crd, X, sizeof X);
      if (s.vel_out && out_vel != nullptr) std::memcpy(out_vel, V, sizeof V);
      return 0;
    }

    const crd_lab& ci = in_lab->u_c_lab;
    const geo_lab* gi = in_lab;
    double B = 0.0, L = 0.0, H = 0.0;
    int status = 0;
    int placed = -1;  // the plate record, when a rectangle of the plate found last holds the point
    if (ci.cstm == 1) {
      const double r2 = X[0] * X[0] + X[1] * X[1] + X[2] * X[2];
      bool converted = false;
      if (r2 >= s.r2_lo && r2 <= s.r2_hi && t_use_regions) {
        if (s.plm_need <= 0) converted = true;  // the latitude and longitude serve nothing then
        else converted = (placed = region_plate(s, X)) >= 0;
      }
      if (!converted) status = gtc(gi, -1, X[0], X[1], X[2], &B, &L, &H, "", nullptr);
    } else {
      B = X[0];
      L = X[1];
      H = X[2];
      if (ci.cstm != 2) status = ptg(gi, +1, X[0], X[1], &B, &L, "", nullptr);
      if (status >= -2) {
        const int g = gtc(gi, +1, B, L, H, &X[0], &X[1], &X[2], "", nullptr);
        status = g < status ? g : status;
      }
    }
    if (status < -2) {
      std::memcpy(out_crd, X, sizeof X);
      s_status(report, "itrf_trans", status, "non", "", 0.0, 0.0);
      return status;
    }

    // Where the intra-plate velocities enter: after the first step (before a step 4 that is
    // first), or for a national output before the output link; at once without steps.
    int grid_status = 0;
    int at = -1;
    bool before = false;
    if (s.ipl_code != 0) {
      if (s.steps == 0 || s.plan.step[0] == 0) {
        grid_status = intra_plate(s, B, L, X, ipl_used, report);
        *ipl_applied = s.ipl_code;
      } else {
        int k0 = 0;
        if (s.ipl_code & 2) {
          while (k0 + 1 < 8 && s.plan.step[k0 + 1] != 0) ++k0;
        }
        at = k0;
        before = s.plan.step[k0] == ITRF_STEP_OUT;
      }
      if (s.ipl_code & 1) *ipl_ep_in = s.plan.ep_in;
      if (s.ipl_code & 2) *ipl_ep_out = s.plan.ep_out;
    }
    for (int k = 0; k <= s.step_count && k < 8; ++k) {
      if (k == at && before) {
        grid_status = intra_plate(s, B, L, X, ipl_used, report);
        *ipl_applied = s.ipl_code;
      }
      if (k == s.step_count) {
        if (!s.step_bad) break;
        std::memcpy(out_crd, X, sizeof X);
        return s_status(report, "itrf_trans", ST_ILLEGAL, "non", "", 0.0, 0.0);
      }
      apply(*s.step_par[k], plm_flag != 0 ? s.step_rate[k] : nullptr, X, V);
      if (k == at && !before) {
        grid_status = intra_plate(s, B, L, X, ipl_used, report);
        *ipl_applied = s.ipl_code;
      }
    }

    *plm_ep = ITRF_NO_EPOCH;
    if (s.plm_need > 0) {
      const int r = placed >= 0 ? s.plates[placed].plate - 1
                                : gk::itrf::search_held_plate(s.plates, B, L, &s.plm.u_plm_lab, &s.plate_par, report);
      if (placed < 0 && s.r2_lo <= s.r2_hi && t_use_regions) {
        // A run of points on one plate (three, as points in no order meet two on the larger
        // plates often): the rectangle about this one for those that follow.
        const int rec = r >= 0 ? gk::itrf::last_plate_record() : -1;
        s.run = rec >= 0 && rec == s.prev_rec ? s.run + 1 : 0;
        s.prev_rec = rec;
        gk::itrf::PlateRegion region;
        if (s.run >= 2 && gk::itrf::held_plate_region(s.plates, rec, B, L, &region)) add_region(s, region);
      }
      if (r < 0) {
        s.region_count = 0;  // plate_par no longer holds the plate found last
        copy_text(plate_name, "PLATE_OUT");
        s.plate_par.rx = s.plate_par.ry = s.plate_par.rz = 0.0;
        std::memcpy(out_crd, X, sizeof X);
        // A plate file that cannot be read is told apart from a point on no plate.
        const int st = r == -1 ? ST_PLATE_OUT : ST_PLATE_FILE;
        if (report != nullptr) {
          char text[GK_STATUS_LNG];
          s_status(text, r == -1 && usr_txt != nullptr ? usr_txt : "srch_plate", st, "non", "", 0.0, 0.0);
          const std::size_t n = strnlen(report, GK_STATUS_LNG - 1);
          std::snprintf(report + n, GK_STATUS_LNG - n, "%s", text);
        }
        return st;
      }
      copy_known(plm_used, s.plm.u_plm_lab.mlb, s.plm_name_len);
      const int rec = gk::itrf::last_plate_record();
      const hlm_par& w = s.plate_par;
      // A plate of no velocity, or one without a pole in this model: the point is not moved.
      if ((rec >= 0 && rec < GK_PLATES && s.plates[rec].type >= 60) || !std::isfinite(w.rx) || !std::isfinite(w.ry) ||
          !std::isfinite(w.rz)) {
        std::memcpy(out_crd, X, sizeof X);
        return ST_PLATE_VELOCITY;
      }
      if (rec != s.name_rec || rec < 0) {
        s.name_rec = rec;
        s.plate_name_len = strnlen(w.name, MLBLNG - 1);
      }
      copy_known(plate_name, w.name, s.plate_name_len);
      *plate_found = 1;
      *plm_ep = s.plan.ep_ref;
      const double d = s.plm_years;
      const double x = X[0], y = X[1], z = X[2];
      X[0] = x + (w.ry * z - w.rz * y) * d;
      X[1] = y + (w.rz * x - w.rx * z) * d;
      X[2] = z + (w.rx * y - w.ry * x) * d;
    } else if (plm_flag != 0) {
      const double d = s.plm_years;
      for (int k = 0; k < 3; ++k) X[k] += (in_vel != nullptr ? in_vel[k] : 0.0) * d;
    }

    int out_status = 0;
    double out[3] = {X[0], X[1], X[2]};
    if (s.end == 2) {
      const geo_lab* go = out_lab;
      double Bo = 0.0, Lo = 0.0, Ho = 0.0;
      out_status = gtc(go, -1, X[0], X[1], X[2], &Bo, &Lo, &Ho, "", nullptr);
      if (out_status >= -2) {
        out[0] = Bo;
        out[1] = Lo;
        out[2] = Ho;
        if (out_lab->u_c_lab.cstm != 2) {
          double N = 0.0, E = 0.0;
          const int p = ptg(go, -1, Bo, Lo, &N, &E, "", nullptr);
          if (p < -2) {
            out[0] = X[0], out[1] = X[1], out[2] = X[2];
          } else {
            out[0] = N;
            out[1] = E;
          }
          out_status = p < out_status ? p : out_status;
        }
      }
      if (out_status < -2) s_status(report, "itrf_trans", out_status, "non", "", 0.0, 0.0);
    }
    std::memcpy(out_crd, out, sizeof out);
    if (s.vel_out && out_vel != nullptr) std::memcpy(out_vel, V, sizeof V);
    status = status < out_status ? status : out_status;
    return status < grid_status ? status : grid_status;
  } catch (...) {
    return s_status(report, "itrf_trans", ST_PROGRAM_FAULT, "non", "", 0.0, 0.0);
  }
}

namespace gk::itrf {
void use_plate_regions(bool on) { t_use_regions = on; }
long plate_region_hits() { return t_region_hits; }
}  // namespace gk::itrf
