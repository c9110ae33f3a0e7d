// Batch throughput: gd_trans_n over one million points, one thread, against a loop of gd_trans
// and, when PROJ is available, proj_trans_generic on the same pipelines in the same run. The
// cases are those of bench_gd_trans: geographic -> UTM 32, UTM 32 -> UTM 33, UTM 32 ETRS89 ->
// geographic RT90 (seven parameters) and UTM 32 with MSL height -> geographic with ellipsoidal
// height through EGM96. The machine's vector extensions are printed in the context.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <numbers>
#include <vector>

#include "engine/ptg_n.hpp"
#include "geokern.h"
#include "trans_cases.hpp"

#ifdef GEOKERN_HAVE_PROJ
#include <proj.h>
#endif

namespace {

using namespace gk::bench;

constexpr double kDeg = std::numbers::pi / 180.0;
constexpr size_t kPoints = 1000000;

// Input shared by the benchmarks here: geographic coordinates in radians, heights, and the same
// positions in UTM 32, so each case reads its own kind of coordinates for the same points.
struct Points {
  std::vector<double> lat, lon, h, n32, e32;
  Points() {
    const geo_lab u32 = label("utm32_euref89");
    for (size_t i = 0; i < kPoints; ++i) {
      // 997 and 1009 are distinct primes and 997 * 1009 = 1005973 exceeds kPoints, so no latitude
      // and longitude pair occurs twice. At i = 997 the latitude is back at 54.5 degrees while the
      // longitude has reached about 14.92.
      lat.push_back((54.5 + 3.0 * static_cast<double>(i % 997) / 997.0) * kDeg);
      lon.push_back((8.0 + 7.0 * static_cast<double>(i % 1009) / 1009.0) * kDeg);
      h.push_back(10.0 * static_cast<double>(i % 11));
      double n, e;
      // With -1, ptg goes from geographic to projected: latitude and longitude in, northing and
      // easting out, in that order.
      ptg(&u32, -1, lat.back(), lon.back(), &n, &e, "", nullptr);
      n32.push_back(n);
      e32.push_back(e);
    }
  }
};

// Built on the first call and then reused. The benchmarks call it before their timed loops, so the
// million projections are not measured.
const Points& points() {
  static const Points p;
  return p;
}

// Tested from widest to narrowest, since a processor with AVX-512F also reports the older
// extensions. FMA has its own feature bit, hence the separate test beside AVX2.
const char* simd_level() {
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx512f")) return "AVX-512F";
  if (__builtin_cpu_supports("avx2")) return __builtin_cpu_supports("fma") ? "AVX2+FMA" : "AVX2";
  if (__builtin_cpu_supports("avx")) return "AVX";
  return "SSE2";
}

void BM_gd_trans_n(benchmark::State& state) {
  const Case c = static_cast<Case>(state.range(0));
  const Points& p = points();
  const Labels l = labels(c);
  // Declared outside the loop, so the same set serves all iterations, and is released by geoid_c
  // only after timing ends.
  geoid_set set{};
  const std::vector<double>& in_n = c == kGeoUtm32 ? p.lat : p.n32;
  const std::vector<double>& in_e = c == kGeoUtm32 ? p.lon : p.e32;
  std::vector<double> n(kPoints), e(kPoints), h(kPoints);
  int worst = 0;
  for (auto _ : state) {
    worst = gd_trans_n(&l.in, &l.out, kPoints, in_n.data(), 0, in_e.data(), 0, p.h.data(), 0,
                       n.data(), 0, e.data(), 0, h.data(), 0, nullptr, 0, nullptr, 0, 0, &set, "",
                       nullptr);
    benchmark::DoNotOptimize(n.data());
    // Makes the compiler treat the written results as observed, so the stores are kept.
    benchmark::ClobberMemory();
  }
  geoid_c(&set, 0, nullptr);
  // Statuses below ST_TOLERANCE count as failure; ST_TOLERANCE itself still passes.
  if (worst < ST_TOLERANCE) state.SkipWithError("a point failed");
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kPoints));
}
// Each Arg is a Case value, read back through state.range(0).
BENCHMARK(BM_gd_trans_n)->Arg(kGeoUtm32)->Arg(kUtm32Utm33)->Arg(kDatumShift)->Arg(kGeoid)
    ->Unit(benchmark::kMillisecond);

void BM_gd_trans_loop(benchmark::State& state) {
  const Case c = static_cast<Case>(state.range(0));
  const Points& p = points();
  const Labels l = labels(c);
  geoid_set set{};
  const std::vector<double>& in_n = c == kGeoUtm32 ? p.lat : p.n32;
  const std::vector<double>& in_e = c == kGeoUtm32 ? p.lon : p.e32;
  std::vector<double> n(kPoints), e(kPoints), h(kPoints);
  int worst = 0;
  double g;
  for (auto _ : state) {
    for (size_t i = 0; i < kPoints; ++i) {
      const int st = gd_trans(&l.in, &l.out, in_n[i], in_e[i], p.h[i], &n[i], &e[i], &h[i], &g, 0,
                              &set, "", nullptr);
      // Keeps the lowest status over all points and iterations. It starts at 0, so positive
      // statuses leave it alone.
      if (st < worst) worst = st;
    }
    benchmark::DoNotOptimize(n.data());
    benchmark::ClobberMemory();
  }
  geoid_c(&set, 0, nullptr);
  if (worst < ST_TOLERANCE) state.SkipWithError("a point failed");
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kPoints));
}
BENCHMARK(BM_gd_trans_loop)->Arg(kGeoUtm32)->Arg(kUtm32Utm33)->Arg(kDatumShift)->Arg(kGeoid)
    ->Unit(benchmark::kMillisecond);

#ifdef GEOKERN_HAVE_PROJ

void BM_PROJ_trans_generic(benchmark::State& state) {
  const Case c = static_cast<Case>(state.range(0));
  PJ_CONTEXT* ctx = proj_context_create();
  PJ* pj = proj_create(ctx, pipeline(c));
  if (pj == nullptr) {
    state.SkipWithError("proj_create failed");
    proj_context_destroy(ctx);
    return;
  }
  const Points& p = points();
  std::vector<double> x(kPoints), y(kPoints), z(kPoints);
  // PROJ converts in place: the copy of the input (about 1 ns a point) is timed with it.
  for (auto _ : state) {
    // PROJ takes easting or longitude first, the reverse of gd_trans. Refilled in each iteration,
    // as the next pass would otherwise transform the previous output; the vectors already have
    // their full size, so this copies without allocating.
    x = c == kGeoUtm32 ? p.lon : p.e32;
    y = c == kGeoUtm32 ? p.lat : p.n32;
    z = p.h;
    proj_trans_generic(pj, PJ_FWD, x.data(), sizeof(double), kPoints, y.data(), sizeof(double),
                       kPoints, z.data(), sizeof(double), kPoints, nullptr, 0, 0);
    benchmark::DoNotOptimize(x.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kPoints));
  // The transformation belongs to the context and must be destroyed before it.
  proj_destroy(pj);
  proj_context_destroy(ctx);
}
BENCHMARK(BM_PROJ_trans_generic)->Arg(kGeoUtm32)->Arg(kUtm32Utm33)->Arg(kDatumShift)->Arg(kGeoid)
    ->Unit(benchmark::kMillisecond);

#endif

}  // namespace

int main(int argc, char** argv) {
  // Context entries must be added before the benchmarks run, since they are printed in the
  // report's header.
  benchmark::AddCustomContext("simd", simd_level());
  benchmark::AddCustomContext("simd_kernels", gk::engine::simd_target());
  benchmark::Initialize(&argc, argv);
  // Initialize has removed the flags it knows, so whatever remains is an error.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
