// The elementary functions of a transverse Mercator point (sin and cos of the latitude and of
// the longitude, an atan2 and an asinh) over a block of 256 points: the C library one point at
// a time, SLEEF's dispatched vector functions (4 lanes, and 8 where AVX-512 is present), and
// Highway's math functions under its runtime dispatch. This is the measurement behind the
// choice of the vector library of the batch path.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "bench_simd_math.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/contrib/math/math-inl.h>
#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace bench_simd_math {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

void Elementary(const double* x, const double* y, double* out, size_t n) {
  const hn::ScalableTag<double> d;
  const size_t L = hn::Lanes(d);
  const auto pi = hn::Set(d, 3.141592653589793);
  for (size_t i = 0; i + L <= n; i += L) {
    const auto a = hn::LoadU(d, x + i), b = hn::LoadU(d, y + i);
    const auto sa = hn::Sin(d, a), ca = hn::Cos(d, a), sb = hn::Sin(d, b), cb = hn::Cos(d, b);
    const auto p = hn::Mul(ca, cb);
    // atan2(sa, p) for p > 0 or p < 0 (no zero here)
    auto t = hn::Atan(d, hn::Div(sa, p));
    t = hn::IfThenElse(hn::Lt(p, hn::Zero(d)), hn::Add(t, hn::CopySign(pi, sa)), t);
    const auto u = hn::Asinh(d, hn::Mul(ca, sb));
    hn::StoreU(hn::Add(t, u), d, out + i);
  }
}

}  // namespace HWY_NAMESPACE
}  // namespace bench_simd_math
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
#include <benchmark/benchmark.h>
#include <immintrin.h>
// sleef.h declares its 256- and 512-bit functions only where the compiler's options enable
// those vector types; here they are called from functions compiled for them alone.
#define __AVX__ 1
#define __AVX512F__ 1
#include <sleef.h>
#undef __AVX__
#undef __AVX512F__

#include <cmath>
#include <vector>

namespace bench_simd_math {
HWY_EXPORT(Elementary);

namespace {

constexpr size_t kN = 256;

struct Data {
  std::vector<double> x, y, out;
  Data() : x(kN), y(kN), out(kN) {
    for (size_t i = 0; i < kN; ++i) {
      x[i] = 0.9 + 0.1 * static_cast<double>(i) / kN;
      y[i] = -0.05 + 0.1 * static_cast<double>(i) / kN;
    }
  }
};

void BM_Libm(benchmark::State& state) {
  Data v;
  for (auto _ : state) {
    for (size_t i = 0; i < kN; ++i) {
      const double sa = std::sin(v.x[i]), ca = std::cos(v.x[i]);
      const double sb = std::sin(v.y[i]), cb = std::cos(v.y[i]);
      v.out[i] = std::atan2(sa, ca * cb) + std::asinh(ca * sb);
    }
    benchmark::DoNotOptimize(v.out.data());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kN));
}
BENCHMARK(BM_Libm);

[[gnu::target("avx2,fma")]] void sleef4(const Data& v, double* out) {
  for (size_t i = 0; i < kN; i += 4) {
    const __m256d a = _mm256_loadu_pd(&v.x[i]), b = _mm256_loadu_pd(&v.y[i]);
    const Sleef___m256d_2 A = Sleef_sincosd4_u10(a), B = Sleef_sincosd4_u10(b);
    const __m256d p = _mm256_mul_pd(A.y, B.y);
    const __m256d r = _mm256_add_pd(Sleef_atan2d4_u10(A.x, p),
                                    Sleef_asinhd4_u10(_mm256_mul_pd(A.y, B.x)));
    _mm256_storeu_pd(out + i, r);
  }
}

[[gnu::target("avx512f")]] void sleef8(const Data& v, double* out) {
  for (size_t i = 0; i < kN; i += 8) {
    const __m512d a = _mm512_loadu_pd(&v.x[i]), b = _mm512_loadu_pd(&v.y[i]);
    const Sleef___m512d_2 A = Sleef_sincosd8_u10(a), B = Sleef_sincosd8_u10(b);
    const __m512d p = _mm512_mul_pd(A.y, B.y);
    const __m512d r = _mm512_add_pd(Sleef_atan2d8_u10(A.x, p),
                                    Sleef_asinhd8_u10(_mm512_mul_pd(A.y, B.x)));
    _mm512_storeu_pd(out + i, r);
  }
}

void BM_Sleef4(benchmark::State& state) {
  if (!__builtin_cpu_supports("avx2")) {
    state.SkipWithError("no AVX2");
    return;
  }
  Data v;
  for (auto _ : state) {
    sleef4(v, v.out.data());
    benchmark::DoNotOptimize(v.out.data());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kN));
}
BENCHMARK(BM_Sleef4);

void BM_Sleef8(benchmark::State& state) {
  if (!__builtin_cpu_supports("avx512f")) {
    state.SkipWithError("no AVX-512");
    return;
  }
  Data v;
  for (auto _ : state) {
    sleef8(v, v.out.data());
    benchmark::DoNotOptimize(v.out.data());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kN));
}
BENCHMARK(BM_Sleef8);

void BM_Highway(benchmark::State& state) {
  Data v;
  for (auto _ : state) {
    HWY_DYNAMIC_DISPATCH(Elementary)(v.x.data(), v.y.data(), v.out.data(), kN);
    benchmark::DoNotOptimize(v.out.data());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kN));
  const int64_t t = hwy::SupportedTargets();
  state.SetLabel(hwy::TargetName(t & -t));
}
BENCHMARK(BM_Highway);

}  // namespace
}  // namespace bench_simd_math

BENCHMARK_MAIN();
#endif  // HWY_ONCE
