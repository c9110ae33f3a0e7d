// Per-point cost of the wrapper: GEOXF_Transform by labels, GEOXF_TransformViaHandle and the
// array call GEOXF_TransformArrayViaHandle, against gd_trans (and gd_trans_n) called directly,
// both from the static core linked here and from the very libGeoKern.so the wrapper loaded
// (the fair comparison: same code, same build of it).
//
// Cases: UTM 32 -> geographic (one projection: the wrapper's share is largest) and
// UTM 32 -> UTM 33 (two projections), ETRS89 throughout.
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "geokern.h"
#include "geoxflib.h"

namespace {

constexpr int kPoints = 1000;
const char* const kCases[][2] = {{"utm32_euref89", "geo_euref89"},
                                 {"utm32_euref89", "utm33_euref89"}};

struct Points {
  std::vector<double> e, n;
  Points() {
    for (int i = 0; i < kPoints; ++i) {
      e.push_back(440000 + 250000.0 * (i % 53) / 53.0);
      n.push_back(6050000 + 350000.0 * (i % 37) / 37.0);
    }
  }
};

const Points& points() {
  static const Points p;
  return p;
}

// The wrapper initialised once for the program, and gd_trans of the core it loaded.
decltype(&gd_trans) loaded_gd_trans() {
  static decltype(&gd_trans) fn = [] {
    if (GEOXF_InitLibrary() != GEOXF_OK) {
      std::fprintf(stderr, "GEOXF_InitLibrary failed\n");
      std::exit(1);
    }
    void* core = dlopen("libGeoKern.so", RTLD_NOW | RTLD_NOLOAD);
    return core != nullptr ? reinterpret_cast<decltype(&gd_trans)>(dlsym(core, "gd_trans"))
                           : nullptr;
  }();
  return fn;
}

template <bool kLoaded>
void BM_gd_trans_direct(benchmark::State& state) {
  decltype(&gd_trans) fn = &gd_trans;
  if constexpr (kLoaded) fn = loaded_gd_trans();
  if (fn == nullptr) return state.SkipWithError("core not loaded");
  const auto& c = kCases[state.range(0)];
  geo_lab in{}, out{};
  conv_lab(c[0], &in, "");
  conv_lab(c[1], &out, "");
  // Records are plain bytes: one read by the static reader serves either core.
  geoid_set set{};
  const Points& p = points();
  double n, e, h, g, sum = 0;
  for (auto _ : state) {
    for (int i = 0; i < kPoints; ++i) {
      fn(&in, &out, p.n[i], p.e[i], 0, &n, &e, &h, &g, -1, &set, nullptr, nullptr);
      sum += n;
    }
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations() * kPoints);
  state.SetLabel(std::string(c[0]) + " -> " + c[1]);
}

void BM_GEOXF_TransformViaHandle(benchmark::State& state) {
  loaded_gd_trans();
  const auto& c = kCases[state.range(0)];
  GEOXF_HANDLE in = GEOXF_CreateProjectionHandle(c[0]);
  GEOXF_HANDLE out = GEOXF_CreateProjectionHandle(c[1]);
  const Points& p = points();
  double x, y, z, sum = 0;
  int status;
  for (auto _ : state) {
    for (int i = 0; i < kPoints; ++i) {
      GEOXF_TransformViaHandle(in, out, p.e[i], p.n[i], 0, &x, &y, &z, &status);
      sum += y;
    }
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations() * kPoints);
  state.SetLabel(std::string(c[0]) + " -> " + c[1]);
  GEOXF_ReleaseProjectionHandle(in);
  GEOXF_ReleaseProjectionHandle(out);
}

void BM_GEOXF_Transform(benchmark::State& state) {
  loaded_gd_trans();
  const auto& c = kCases[state.range(0)];
  const Points& p = points();
  double x, y, z, sum = 0;
  for (auto _ : state) {
    for (int i = 0; i < kPoints; ++i) {
      GEOXF_Transform(c[0], c[1], p.e[i], p.n[i], 0, &x, &y, &z);
      sum += y;
    }
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations() * kPoints);
  state.SetLabel(std::string(c[0]) + " -> " + c[1]);
}

// The array call over the same points, against the loop of GEOXF_TransformViaHandle above
// (the ratio of the two is the figure to report) and gd_trans_n of the loaded core called
// directly (what the wrapper adds to it).
void BM_GEOXF_TransformArrayViaHandle(benchmark::State& state) {
  loaded_gd_trans();
  const auto& c = kCases[state.range(0)];
  GEOXF_HANDLE in = GEOXF_CreateProjectionHandle(c[0]);
  GEOXF_HANDLE out = GEOXF_CreateProjectionHandle(c[1]);
  const Points& p = points();
  std::vector<double> x(kPoints), y(kPoints), z(kPoints);
  std::vector<int> status(kPoints), result(kPoints);
  for (auto _ : state) {
    GEOXF_TransformArrayViaHandle(in, out, kPoints, p.e.data(), p.n.data(), nullptr, x.data(),
                                  y.data(), z.data(), status.data(), result.data());
    benchmark::DoNotOptimize(y.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
  state.SetLabel(std::string(c[0]) + " -> " + c[1]);
  GEOXF_ReleaseProjectionHandle(in);
  GEOXF_ReleaseProjectionHandle(out);
}

void BM_gd_trans_n_loaded_core(benchmark::State& state) {
  loaded_gd_trans();
  void* core = dlopen("libGeoKern.so", RTLD_NOW | RTLD_NOLOAD);
  const auto fn = core != nullptr
                      ? reinterpret_cast<decltype(&gd_trans_n)>(dlsym(core, "gd_trans_n"))
                      : nullptr;
  if (core != nullptr) dlclose(core);
  if (fn == nullptr) return state.SkipWithError("core without gd_trans_n");
  const auto& c = kCases[state.range(0)];
  geo_lab in{}, out{};
  conv_lab(c[0], &in, "");
  conv_lab(c[1], &out, "");
  geoid_set set{};
  const Points& p = points();
  std::vector<double> n(kPoints), e(kPoints), h(kPoints);
  std::vector<int32_t> status(kPoints);
  for (auto _ : state) {
    fn(&in, &out, kPoints, p.n.data(), 0, p.e.data(), 0, nullptr, 0, n.data(), 0, e.data(), 0,
       h.data(), 0, nullptr, 0, status.data(), 0, -1, &set, nullptr, nullptr);
    benchmark::DoNotOptimize(n.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
  state.SetLabel(std::string(c[0]) + " -> " + c[1]);
}

BENCHMARK_TEMPLATE(BM_gd_trans_direct, false)->DenseRange(0, 1)->Name("gd_trans/static");
BENCHMARK_TEMPLATE(BM_gd_trans_direct, true)->DenseRange(0, 1)->Name("gd_trans/loaded_core");
BENCHMARK(BM_GEOXF_TransformViaHandle)->DenseRange(0, 1);
BENCHMARK(BM_GEOXF_Transform)->DenseRange(0, 1);
BENCHMARK(BM_GEOXF_TransformArrayViaHandle)->DenseRange(0, 1);
BENCHMARK(BM_gd_trans_n_loaded_core)->DenseRange(0, 1);

}  // namespace

BENCHMARK_MAIN();
