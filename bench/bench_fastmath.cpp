// Throughput of the gk::fm functions against <cmath> over 1000 points in the ranges the
// projections and the geographic <-> cartesian conversion use. Time per iteration / 1000 is
// the time per call; the calls of one iteration are independent, so this is throughput, not
// latency.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "engine/fastmath.hpp"

namespace {

constexpr int kPoints = 1000;

std::vector<double> uniform(double lo, double hi, unsigned seed) {
  std::mt19937_64 g(seed);
  std::uniform_real_distribution<double> u(lo, hi);
  std::vector<double> v(kPoints);
  for (double& x : v) x = u(g);
  return v;
}

const std::vector<double>& angles() {
  static const auto v = uniform(-std::numbers::pi / 2, std::numbers::pi / 2, 1);
  return v;
}

template <class F>
void run(benchmark::State& state, const std::vector<double>& xs, F f) {
  for (auto _ : state) {
    double acc = 0;
    for (double x : xs) acc += f(x);
    benchmark::DoNotOptimize(acc);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long>(xs.size()));
}

void BM_sincos_fm(benchmark::State& st) {
  run(st, angles(), [](double x) {
    double s, c;
    gk::fm::sincos(x, s, c);
    return s + c;
  });
}
void BM_sincos_std(benchmark::State& st) {
  run(st, angles(), [](double x) { return std::sin(x) + std::cos(x); });
}
void BM_sin_fm(benchmark::State& st) { run(st, angles(), [](double x) { return gk::fm::sin(x); }); }
void BM_sin_std(benchmark::State& st) { run(st, angles(), [](double x) { return std::sin(x); }); }

// atan2 of unit vectors all round the circle.
struct Unit {
  std::vector<double> y, x;
  Unit() {
    for (double a : uniform(-std::numbers::pi, std::numbers::pi, 2)) {
      y.push_back(std::sin(a));
      x.push_back(std::cos(a));
    }
  }
};
const Unit& unit() {
  static const Unit u;
  return u;
}
template <class F>
void run2(benchmark::State& state, F f) {
  const Unit& u = unit();
  for (auto _ : state) {
    double acc = 0;
    for (int i = 0; i < kPoints; ++i) acc += f(u.y[i], u.x[i]);
    benchmark::DoNotOptimize(acc);
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
}
void BM_atan2_fm(benchmark::State& st) { run2(st, [](double y, double x) { return gk::fm::atan2(y, x); }); }
void BM_atan2_std(benchmark::State& st) { run2(st, [](double y, double x) { return std::atan2(y, x); }); }

const std::vector<double>& pm10() {
  static const auto v = uniform(-10, 10, 3);
  return v;
}
void BM_atan_fm(benchmark::State& st) { run(st, pm10(), [](double x) { return gk::fm::atan(x); }); }
void BM_atan_std(benchmark::State& st) { run(st, pm10(), [](double x) { return std::atan(x); }); }

const std::vector<double>& pm3() {
  static const auto v = uniform(-3, 3, 4);
  return v;
}
void BM_asinh_fm(benchmark::State& st) { run(st, pm3(), [](double x) { return gk::fm::asinh(x); }); }
void BM_asinh_std(benchmark::State& st) { run(st, pm3(), [](double x) { return std::asinh(x); }); }
void BM_exp_fm(benchmark::State& st) { run(st, pm3(), [](double x) { return gk::fm::exp(x); }); }
void BM_exp_std(benchmark::State& st) { run(st, pm3(), [](double x) { return std::exp(x); }); }

const std::vector<double>& logs() {
  static const auto v = uniform(0.5, 20, 5);
  return v;
}
void BM_log_fm(benchmark::State& st) { run(st, logs(), [](double x) { return gk::fm::log(x); }); }
void BM_log_std(benchmark::State& st) { run(st, logs(), [](double x) { return std::log(x); }); }

const std::vector<double>& pm09() {
  static const auto v = uniform(-0.9, 0.9, 6);
  return v;
}
void BM_atanh_fm(benchmark::State& st) { run(st, pm09(), [](double x) { return gk::fm::atanh(x); }); }
void BM_atanh_std(benchmark::State& st) { run(st, pm09(), [](double x) { return std::atanh(x); }); }

}  // namespace

BENCHMARK(BM_sincos_fm);
BENCHMARK(BM_sincos_std);
BENCHMARK(BM_sin_fm);
BENCHMARK(BM_sin_std);
BENCHMARK(BM_atan2_fm);
BENCHMARK(BM_atan2_std);
BENCHMARK(BM_atan_fm);
BENCHMARK(BM_atan_std);
BENCHMARK(BM_asinh_fm);
BENCHMARK(BM_asinh_std);
BENCHMARK(BM_exp_fm);
BENCHMARK(BM_exp_std);
BENCHMARK(BM_log_fm);
BENCHMARK(BM_log_std);
BENCHMARK(BM_atanh_fm);
BENCHMARK(BM_atanh_std);
BENCHMARK_MAIN();
