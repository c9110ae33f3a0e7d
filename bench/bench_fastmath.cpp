// Throughput of gk::fm::atan2 (unit vectors all round the circle, as the geographic <->
// cartesian conversion uses it) and gk::fm::atan against <cmath> over 1000 points. Time per
// iteration / 1000 is the time per call; the calls of one iteration are independent, so this is
// throughput, not latency.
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

template <class F>
void run(benchmark::State& state, const std::vector<double>& xs, F f) {
  for (auto _ : state) {
    double acc = 0;
    for (double x : xs) acc += f(x);
    benchmark::DoNotOptimize(acc);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long>(xs.size()));
}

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

}  // namespace

BENCHMARK(BM_atan2_fm);
BENCHMARK(BM_atan2_std);
BENCHMARK(BM_atan_fm);
BENCHMARK(BM_atan_std);
BENCHMARK_MAIN();
