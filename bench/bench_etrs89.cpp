// Per-point throughput of etrs89_trans with a reused plan against gd_trans on the same label
// pair (the names with "_etrs89"), and, when PROJ is available, proj_trans_generic on the
// equivalent pipeline (forward then inverse, as every step here checks itself by its inverse).
//
// Pairs: utm32 -> utm33 (two projections: steps 2 and 6), geo -> dktm2 (one projection step),
// kp2000s -> utm32 (etrf89 to etrs89: the driver takes its cartesian detour for the two datum
// numbers, the reduced chain does not).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include "geokern.h"

#ifdef GEOKERN_HAVE_PROJ
#include <proj.h>
#endif

namespace {

constexpr double kDeg = std::numbers::pi / 180.0;
constexpr int kPoints = 1000;

struct Pair {
  const char* from;
  const char* to;
};
constexpr Pair kPairs[] = {{"utm32", "utm33"}, {"geo", "dktm2"}, {"kp2000s", "utm32"}};

geo_lab label(const char* name) {
  char text[MLBLNG];
  std::snprintf(text, sizeof text, "%s_etrs89", name);
  geo_lab l{};
  if (conv_lab(text, &l, "") != CRD_LAB) std::fprintf(stderr, "label %s not read\n", text);
  return l;
}

// Points over Denmark in the input system of the pair.
struct Points {
  std::vector<double> n, e;
  explicit Points(const char* from) {
    const geo_lab geo = label("geo");
    const geo_lab in = label(from);
    geoid_set set{};
    for (int i = 0; i < kPoints; ++i) {
      const double lat = (54.7 + 2.8 * (i % 37) / 37.0) * kDeg;
      const double lon = (8.3 + 4.5 * (i % 53) / 53.0) * kDeg;
      double n0, e0, h, g;
      gd_trans(&geo, &in, lat, lon, 0.0, &n0, &e0, &h, &g, -1, &set, "", nullptr);
      n.push_back(n0);
      e.push_back(e0);
    }
  }
};

void BM_etrs89_trans(benchmark::State& state) {
  const Pair& pr = kPairs[state.range(0)];
  const Points p(pr.from);
  std::vector<double> n(kPoints), e(kPoints);
  int worst = 0;
  for (auto _ : state) {
    for (int i = 0; i < kPoints; ++i) {
      const int st = etrs89_trans(pr.from, pr.to, p.n[i], p.e[i], &n[i], &e[i], nullptr);
      if (st < worst) worst = st;
    }
    benchmark::DoNotOptimize(n.data());
    benchmark::ClobberMemory();
  }
  if (worst < ST_TOLERANCE) state.SkipWithError("a point failed");
  state.SetLabel(std::string(pr.from) + " -> " + pr.to);
  state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_etrs89_trans)->DenseRange(0, 2);

void BM_gd_trans_same_pair(benchmark::State& state) {
  const Pair& pr = kPairs[state.range(0)];
  const Points p(pr.from);
  const geo_lab in = label(pr.from), out = label(pr.to);
  static geoid_set set{};
  std::vector<double> n(kPoints), e(kPoints), h(kPoints);
  int worst = 0;
  double g;
  for (auto _ : state) {
    for (int i = 0; i < kPoints; ++i) {
      const int st = gd_trans(&in, &out, p.n[i], p.e[i], 0.0, &n[i], &e[i], &h[i], &g, 0, &set,
                              "", nullptr);
      if (st < worst) worst = st;
    }
    benchmark::DoNotOptimize(n.data());
    benchmark::ClobberMemory();
  }
  if (worst < ST_TOLERANCE) state.SkipWithError("a point failed");
  state.SetLabel(std::string(pr.from) + " -> " + pr.to);
  state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_gd_trans_same_pair)->DenseRange(0, 2);

#ifdef GEOKERN_HAVE_PROJ

const char* pipeline(int pair) {
  switch (pair) {
    case 0:
      return "+proj=pipeline +step +inv +proj=utm +zone=32 +ellps=GRS80 "
             "+step +proj=utm +zone=33 +ellps=GRS80";
    case 1:
      return "+proj=tmerc +lat_0=0 +lon_0=10 +k=0.99998 +x_0=400000 +y_0=-5000000 +ellps=GRS80";
    default:
      return "+proj=pipeline +step +inv +proj=tmerc +lat_0=0 +lon_0=12 +k=0.99995 +x_0=500000 "
             "+y_0=0 +ellps=GRS80 +step +proj=utm +zone=32 +ellps=GRS80";
  }
}

// PROJ's forward on the points and its inverse on the results: the work of one checked point.
void BM_PROJ_forward_then_inverse(benchmark::State& state) {
  const int pair = static_cast<int>(state.range(0));
  const Pair& pr = kPairs[pair];
  const Points p(pr.from);
  PJ_CONTEXT* ctx = proj_context_create();
  PJ* pj = proj_create(ctx, pipeline(pair));
  if (pj == nullptr) {
    state.SkipWithError("PROJ pipeline not created");
    proj_context_destroy(ctx);
    return;
  }
  // Our order is northing (latitude) first, PROJ's easting (longitude, radians) first.
  std::vector<double> x(kPoints), y(kPoints);
  for (auto _ : state) {
    for (int i = 0; i < kPoints; ++i) {
      x[i] = p.e[i];
      y[i] = p.n[i];
    }
    proj_trans_generic(pj, PJ_FWD, x.data(), sizeof(double), kPoints, y.data(), sizeof(double),
                       kPoints, nullptr, 0, 0, nullptr, 0, 0);
    proj_trans_generic(pj, PJ_INV, x.data(), sizeof(double), kPoints, y.data(), sizeof(double),
                       kPoints, nullptr, 0, 0, nullptr, 0, 0);
    benchmark::DoNotOptimize(x.data());
    benchmark::ClobberMemory();
  }
  proj_destroy(pj);
  proj_context_destroy(ctx);
  state.SetLabel(std::string(pr.from) + " -> " + pr.to);
  state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_PROJ_forward_then_inverse)->DenseRange(0, 2);

#endif

}  // namespace

BENCHMARK_MAIN();
