// grid_val on the bundled EGM96 15' table (data/egm96g.01): random points over the globe,
// which defeat the eight-page block cache, and a walk along a line, which the cache serves.
// Where PROJ is available the same points go through its vgridshift on the same grid
// (proj-data's egm96_15.gtx) for comparison.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <numbers>
#include <random>
#include <vector>

#include "geokern.h"

#ifdef GEOKERN_HAVE_PROJ
#include <proj.h>
#endif

namespace {

constexpr double kDeg = std::numbers::pi / 180.0;
constexpr int kPoints = 1 << 16;

struct Points {
  std::vector<double> lat, lon;
};

Points random_points() {
  Points p;
  std::mt19937_64 rng(12345);
  std::uniform_real_distribution<double> B(-89.0, 89.0), L(-180.0, 180.0);
  for (int i = 0; i < kPoints; ++i) {
    p.lat.push_back(B(rng) * kDeg);
    p.lon.push_back(L(rng) * kDeg);
  }
  return p;
}

// A line from Copenhagen towards the south-west, one point every 0.0001 degree (about 10 m).
Points walk_points() {
  Points p;
  for (int i = 0; i < kPoints; ++i) {
    p.lat.push_back((55.6761 - 1e-4 * i) * kDeg);
    p.lon.push_back((12.5683 - 1.3e-4 * i) * kDeg);
  }
  return p;
}

struct Set {
  geoid_set set{};
  geo_lab lab{};
  bool ok = false;
  Set() {
    // The table directory: env GEOKERN_TABDIR, else the bundled data/ the library was built with.
    char report[GK_STATUS_LNG] = "";
    ok = conv_lab("geo_wgs84", &lab, "") == CRD_LAB && geoid_i("STD", GEOID, &set, report) == 1;
    if (!ok) std::fprintf(stderr, "bench_grid_val: %s\n", report);
  }
  ~Set() { geoid_c(&set, 0, nullptr); }
};

void run_grid_val(benchmark::State& state, const Points& p) {
  static Set s;
  if (!s.ok) {
    state.SkipWithError("EGM96 table not opened");
    return;
  }
  double sum = 0.0;
  for (auto _ : state) {
    for (int i = 0; i < kPoints; ++i) {
      double v;
      grid_val(&s.lab, &s.set, p.lat[i], p.lon[i], &v, nullptr);
      sum += v;
    }
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations() * kPoints);
}

void BM_GridValRandom(benchmark::State& state) {
  static const Points p = random_points();
  run_grid_val(state, p);
}
void BM_GridValWalk(benchmark::State& state) {
  static const Points p = walk_points();
  run_grid_val(state, p);
}
BENCHMARK(BM_GridValRandom);
BENCHMARK(BM_GridValWalk);

#ifdef GEOKERN_HAVE_PROJ
void run_proj(benchmark::State& state, const Points& p) {
  PJ_CONTEXT* ctx = proj_context_create();
  PJ* pj = proj_create(ctx, "+proj=vgridshift +grids=egm96_15.gtx +multiplier=1");
  if (pj == nullptr) {
    state.SkipWithError("PROJ vgridshift with egm96_15.gtx not available");
    proj_context_destroy(ctx);
    return;
  }
  double sum = 0.0;
  for (auto _ : state) {
    for (int i = 0; i < kPoints; ++i) {
      const PJ_COORD c = proj_trans(pj, PJ_FWD, proj_coord(p.lon[i], p.lat[i], 0.0, 0.0));
      sum += c.xyz.z;
    }
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations() * kPoints);
  proj_destroy(pj);
  proj_context_destroy(ctx);
}
void BM_ProjVgridshiftRandom(benchmark::State& state) {
  static const Points p = random_points();
  run_proj(state, p);
}
void BM_ProjVgridshiftWalk(benchmark::State& state) {
  static const Points p = walk_points();
  run_proj(state, p);
}
BENCHMARK(BM_ProjVgridshiftRandom);
BENCHMARK(BM_ProjVgridshiftWalk);
#endif

}  // namespace

BENCHMARK_MAIN();
