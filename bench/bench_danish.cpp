// Per-point cost of gd_trans into and out of the Danish systems with a reused plan: the
// driver's plan and dk_trans's plan are both cached, so what remains is the polynomial and
// projection steps. Baseline: a same-datum UTM 32 -> UTM 33 transformation.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "geokern.h"

namespace {

constexpr int kPoints = 1000;

geo_lab label(const char* text) {
  geo_lab l{};
  if (conv_lab(text, &l, "") != CRD_LAB) std::fprintf(stderr, "label %s not read\n", text);
  return l;
}

struct Case {
  const char* in;
  const char* out;
  double N0, E0, dN, dE;  // grid of input points
};

void run(benchmark::State& state, const Case& c) {
  const geo_lab in = label(c.in), out = label(c.out);
  std::vector<double> n, e;
  for (int i = 0; i < kPoints; ++i) {
    n.push_back(c.N0 + c.dN * (i % 37) / 37.0);
    e.push_back(c.E0 + c.dE * (i % 53) / 53.0);
  }
  double N, E, H, g = 0;
  int worst = 0;
  for (auto _ : state) {
    for (int i = 0; i < kPoints; ++i) {
      const int st = gd_trans(&in, &out, n[i], e[i], 0.0, &N, &E, &H, &g, -1, nullptr, "", nullptr);
      if (st < worst) worst = st;
      benchmark::DoNotOptimize(N);
      benchmark::DoNotOptimize(E);
    }
  }
  if (worst < -2) state.SkipWithError("a point failed");
  state.SetItemsProcessed(state.iterations() * kPoints);
}

// s34j around Vejle/Horsens, s34s on Zealand, UTM 32 over Jutland.
void BM_s34j_to_utm32_euref89(benchmark::State& s) {
  run(s, {"s34j", "utm32_euref89", 140000, 240000, 60000, 60000});
}
void BM_s34s_to_utm32_ed50(benchmark::State& s) {
  run(s, {"s34s", "utm32_ed50", 110000, 90000, 60000, 60000});
}
void BM_utm32_to_utm33_euref89(benchmark::State& s) {
  run(s, {"utm32_euref89", "utm33_euref89", 6100000, 480000, 200000, 200000});
}

BENCHMARK(BM_s34j_to_utm32_euref89);
BENCHMARK(BM_s34s_to_utm32_ed50);
BENCHMARK(BM_utm32_to_utm33_euref89);

}  // namespace

BENCHMARK_MAIN();
