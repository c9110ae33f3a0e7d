// Per-point throughput of gd_trans with a reused plan, against the same engine calls composed
// by hand and, when PROJ is available, proj_trans_generic on the equivalent pipelines.
//
// Cases: geographic -> UTM 32 (one datum), UTM 32 -> UTM 33, UTM 32 ETRS89 -> geographic on
// another datum (RT90, Bessel, seven parameters of the bundled definitions: an ED50 target
// takes the Danish regional family, which the driver reaches through its own function), and
// UTM 32 with MSL height -> geographic with ellipsoidal height (geoid look-up in the bundled
// EGM96 table, through the geoid system geoEeuref89 as the driver plans it).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

#include "geokern.h"
#include "trans_cases.hpp"

#ifdef GEOKERN_HAVE_PROJ
#include <proj.h>
#endif

namespace {

using namespace gk::bench;

constexpr double kDeg = std::numbers::pi / 180.0;
constexpr int kPoints = 1000;

struct Points {
  std::vector<double> lat, lon, h, n32, e32;
  Points() {
    const geo_lab u32 = label("utm32_euref89");
    for (int i = 0; i < kPoints; ++i) {
      lat.push_back((54.5 + 3.0 * (i % 37) / 37.0) * kDeg);
      lon.push_back((8.0 + 7.0 * (i % 53) / 53.0) * kDeg);
      h.push_back(10.0 * (i % 11));
      double n, e;
      ptg(&u32, -1, lat.back(), lon.back(), &n, &e, "", nullptr);
      n32.push_back(n);
      e32.push_back(e);
    }
  }
};

const Points& points() {
  static const Points p;
  return p;
}

void BM_gd_trans(benchmark::State& state) {
  const Case c = static_cast<Case>(state.range(0));
  const Points& p = points();
  const Labels l = labels(c);
  static geoid_set set{};
  const std::vector<double>& in_n = c == kGeoUtm32 ? p.lat : p.n32;
  const std::vector<double>& in_e = c == kGeoUtm32 ? p.lon : p.e32;
  std::vector<double> n(kPoints), e(kPoints), h(kPoints);
  int worst = 0;
  double g;
  for (auto _ : state) {
    for (int i = 0; i < kPoints; ++i) {
      const int st = gd_trans(&l.in, &l.out, in_n[i], in_e[i], p.h[i], &n[i], &e[i], &h[i], &g, 0,
                              &set, "", nullptr);
      if (st < worst) worst = st;
    }
    benchmark::DoNotOptimize(n.data());
    benchmark::ClobberMemory();
  }
  if (worst < ST_TOLERANCE) state.SkipWithError("a point failed");
  state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_gd_trans)->Arg(kGeoUtm32)->Arg(kUtm32Utm33)->Arg(kDatumShift)->Arg(kGeoid);

// The geoid table set of the composed geoid case, opened once.
geoid_set* std_geoids() {
  static geoid_set set{};
  static const bool opened = [] {
    char report[GK_STATUS_LNG] = "";
    const bool ok = geoid_i("STD", GEOID, &set, report) > 0;
    if (!ok) std::fprintf(stderr, "geoid tables not opened: %s\n", report);
    return ok;
  }();
  return opened ? &set : nullptr;
}

// The engine calls of the geoid case's plan: the inverse projection (once: the output leg
// reuses it), the datum change into the geoid system, the table value there, and the height
// arithmetic of an 'N' input and an 'E' output.
int geoid_composed(const geo_lab& in, const geo_lab& geoid_sys, geoid_set* set, double n32,
                   double e32, double h, double* n, double* e, double* hout) {
  double b, L, x, y, z, x2, y2, z2, gb, gl, gh, g;
  int st = ptg(&in, +1, n32, e32, &b, &L, "", nullptr);
  st = std::min(st, gtc(&in, +1, b, L, h, &x, &y, &z, "", nullptr));
  st = std::min(st, ctc(&in, &geoid_sys, x, y, z, &x2, &y2, &z2, "", nullptr));
  st = std::min(st, gtc(&geoid_sys, -1, x2, y2, z2, &gb, &gl, &gh, "", nullptr));
  const int r = grid_val(&geoid_sys, set, gb, gl, &g, nullptr);
  if (r != 0) return r < 0 ? r : static_cast<int>(ST_TABLE_AREA);
  *n = b;
  *e = L;
  *hout = (h - gh + g) + h;  // geoid height referred to the input datum, plus the MSL height
  return st;
}

// The same steps as the plan, called directly.
void BM_composed(benchmark::State& state) {
  const Case c = static_cast<Case>(state.range(0));
  const Points& p = points();
  const Labels l = labels(c);
  const geo_lab geoid_sys = c == kGeoid ? label("geoEeuref89") : geo_lab{};
  geoid_set* set = c == kGeoid ? std_geoids() : nullptr;
  if (c == kGeoid) {
    if (set == nullptr) {
      state.SkipWithError("no geoid tables");
      return;
    }
    // The composition must be the driver's, bit for bit, before its time means anything.
    static geoid_set own{};
    for (int i = 0; i < kPoints; ++i) {
      double n1, e1, h1, n2, e2, h2, g;
      const int s1 = gd_trans(&l.in, &l.out, p.n32[i], p.e32[i], p.h[i], &n1, &e1, &h1, &g, 0,
                              &own, "", nullptr);
      const int s2 = geoid_composed(l.in, geoid_sys, set, p.n32[i], p.e32[i], p.h[i], &n2, &e2,
                                    &h2);
      if (s1 != s2 || n1 != n2 || e1 != e2 || h1 != h2) {
        state.SkipWithError("the composition differs from gd_trans");
        return;
      }
    }
  }
  std::vector<double> n(kPoints), e(kPoints), h(kPoints);
  int worst = 0;
  for (auto _ : state) {
    for (int i = 0; i < kPoints; ++i) {
      int st = 0;
      switch (c) {
        case kGeoUtm32:
          st = ptg(&l.out, -1, p.lat[i], p.lon[i], &n[i], &e[i], "", nullptr);
          break;
        case kUtm32Utm33: {
          double b, L;
          st = ptg(&l.in, +1, p.n32[i], p.e32[i], &b, &L, "", nullptr);
          st = std::min(st, ptg(&l.out, -1, b, L, &n[i], &e[i], "", nullptr));
          break;
        }
        case kDatumShift: {
          double b, L, x, y, z, x2, y2, z2;
          st = ptg(&l.in, +1, p.n32[i], p.e32[i], &b, &L, "", nullptr);
          st = std::min(st, gtc(&l.in, +1, b, L, 0.0, &x, &y, &z, "", nullptr));
          st = std::min(st, ctc(&l.in, &l.out, x, y, z, &x2, &y2, &z2, "", nullptr));
          st = std::min(st, gtc(&l.out, -1, x2, y2, z2, &n[i], &e[i], &h[i], "", nullptr));
          break;
        }
        default:
          st = geoid_composed(l.in, geoid_sys, set, p.n32[i], p.e32[i], p.h[i], &n[i], &e[i],
                              &h[i]);
          break;
      }
      if (st < worst) worst = st;
    }
    benchmark::DoNotOptimize(n.data());
    benchmark::ClobberMemory();
  }
  if (worst < ST_TOLERANCE) state.SkipWithError("a point failed");
  state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_composed)->Arg(kGeoUtm32)->Arg(kUtm32Utm33)->Arg(kDatumShift)->Arg(kGeoid);

#ifdef GEOKERN_HAVE_PROJ

void BM_PROJ(benchmark::State& state) {
  const Case c = static_cast<Case>(state.range(0));
  PJ_CONTEXT* ctx = proj_context_create();
  PJ* pj = proj_create(ctx, pipeline(c));
  if (pj == nullptr) {
    state.SkipWithError(c == kGeoid ? "proj_create failed (is egm96_15.gtx of proj-data installed?)"
                                    : "proj_create failed");
    proj_context_destroy(ctx);
    return;
  }
  const Points& p = points();
  std::vector<double> x(kPoints), y(kPoints), z(kPoints);
  // PROJ converts in place: the copy of the input (about 1 ns a point) is timed with it.
  for (auto _ : state) {
    x = c == kGeoUtm32 ? p.lon : p.e32;
    y = c == kGeoUtm32 ? p.lat : p.n32;
    z = p.h;
    proj_trans_generic(pj, PJ_FWD, x.data(), sizeof(double), kPoints, y.data(), sizeof(double),
                       kPoints, z.data(), sizeof(double), kPoints, nullptr, 0, 0);
    benchmark::DoNotOptimize(x.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
  proj_destroy(pj);
  proj_context_destroy(ctx);
}
BENCHMARK(BM_PROJ)->Arg(kGeoUtm32)->Arg(kUtm32Utm33)->Arg(kDatumShift)->Arg(kGeoid);

// The chains must agree before their times mean anything: positions within 1e-6 m (the
// datum shift case within the few millimetres the two seven-parameter forms differ by), heights
// within 1 cm.
void check_agreement() {
  PJ_CONTEXT* ctx = proj_context_create();
  const Points& p = points();
  for (Case c : {kGeoUtm32, kUtm32Utm33, kDatumShift, kGeoid}) {
    PJ* pj = proj_create(ctx, pipeline(c));
    if (pj == nullptr) {
      std::fprintf(stderr, "case %d: PROJ pipeline not created, PROJ case skipped\n",
                   static_cast<int>(c));
      continue;
    }
    const Labels l = labels(c);
    geoid_set set{};
    double worst = 0.0, worst_h = 0.0;
    int worst_st = 0;
    for (int i = 0; i < kPoints; ++i) {
      const double in_n = c == kGeoUtm32 ? p.lat[i] : p.n32[i];
      const double in_e = c == kGeoUtm32 ? p.lon[i] : p.e32[i];
      const double in_h = c == kGeoid ? p.h[i] : 0.0;
      double n, e, h, g;
      const int st = gd_trans(&l.in, &l.out, in_n, in_e, in_h, &n, &e, &h, &g, 0, &set, "", nullptr);
      worst_st = std::min(worst_st, st);
      PJ_COORD q = proj_trans(pj, PJ_FWD, proj_coord(in_e, in_n, in_h, 0.0));
      double d;
      if (c == kDatumShift || c == kGeoid)
        d = std::fmax(std::fabs(6378137.0 * (q.lpz.phi - n)),
                      std::fabs(6378137.0 * std::cos(n) * (q.lpz.lam - e)));
      else
        d = std::fmax(std::fabs(q.xy.y - n), std::fabs(q.xy.x - e));
      worst = std::fmax(worst, d);
      if (c == kGeoid) worst_h = std::fmax(worst_h, std::fabs(q.lpz.z - h));
    }
    geoid_c(&set, 0, nullptr);
    std::fprintf(stderr,
                 "case %d: gd_trans against PROJ %d.%d.%d: largest difference %.3g m, heights "
                 "%.3g m, worst status %d\n",
                 static_cast<int>(c), PROJ_VERSION_MAJOR, PROJ_VERSION_MINOR, PROJ_VERSION_PATCH,
                 worst, worst_h, worst_st);
    const double tol = c == kDatumShift ? 5e-3 : 1e-6;
    if (worst > tol || worst_h > 0.01 || worst_st < ST_TOLERANCE)
      std::fprintf(stderr, "case %d: DISAGREES with PROJ: its times compare different things\n",
                   static_cast<int>(c));
    proj_destroy(pj);
  }
  proj_context_destroy(ctx);
}

const bool agreement_checked = (check_agreement(), true);

#endif

}  // namespace

BENCHMARK_MAIN();
