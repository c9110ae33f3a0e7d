// UTM per point: ptg forward (geographic -> plane) and inverse, each with its control
// computation, against PROJ's +proj=utm when PROJ is available. The "no control" runs
// (|direction| above 10 with the Gaussian latitude) show what the control costs; PROJ's
// forward followed by its inverse is the like-for-like figure for a checked point, and the
// elementary-function floor what no implementation of these formulas can go below.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

#include "engine/fastmath.hpp"
#include "geokern.h"

#ifdef GEOKERN_HAVE_PROJ
#include <proj.h>
#endif

namespace {

constexpr double kDeg = std::numbers::pi / 180.0;
constexpr int kPoints = 1000;

// UTM zone 32 on GRS80, as the label reader makes "utm32_euref89".
geo_lab utm32() {
  geo_lab g{};
  crd_lab& c = g.u_c_lab;
  c.lab_type = CRD_LAB;
  c.cstm = 3;
  c.a = 6378137.0;
  c.f = 298.257222101;
  c.L0 = 9.0 * kDeg;
  c.E0 = 500000.0;
  c.scale = 0.9996;
  set_trc(&c);
  return g;
}

// Points over Denmark and the zone's width.
struct Points {
  std::vector<double> lat, lon, n, e;
  Points() {
    const geo_lab g = utm32();
    for (int i = 0; i < kPoints; ++i) {
      lat.push_back((54.5 + 3.0 * (i % 37) / 37.0) * kDeg);
      lon.push_back((6.0 + 6.0 * (i % 53) / 53.0) * kDeg);
      double N, E;
      ptg(&g, -1, lat.back(), lon.back(), &N, &E, "", nullptr);
      n.push_back(N);
      e.push_back(E);
    }
  }
};

const Points& points() {
  static const Points p;
  return p;
}

void run_ptg(benchmark::State& state, int direct) {
  const geo_lab g = utm32();
  const Points& p = points();
  const bool to_plane = direct < 0;
  const std::vector<double>& in1 = to_plane ? p.lat : p.n;
  const std::vector<double>& in2 = to_plane ? p.lon : p.e;
  std::vector<double> out1(kPoints), out2(kPoints);
  int worst = 0;
  for (auto _ : state) {
    for (int i = 0; i < kPoints; ++i) {
      const int st = ptg(&g, direct, in1[i], in2[i], &out1[i], &out2[i], "", nullptr);
      if (st < worst) worst = st;
    }
    benchmark::DoNotOptimize(out1.data());
    benchmark::ClobberMemory();
  }
  if (worst != 0) state.SkipWithError("a point failed");
  state.SetItemsProcessed(state.iterations() * kPoints);
}

void BM_GeoKern_ptg_utm_forward(benchmark::State& state) { run_ptg(state, -1); }
void BM_GeoKern_ptg_utm_inverse(benchmark::State& state) { run_ptg(state, +1); }
void BM_GeoKern_ptg_utm_forward_no_control(benchmark::State& state) { run_ptg(state, -11); }
void BM_GeoKern_ptg_utm_inverse_no_control(benchmark::State& state) { run_ptg(state, +11); }
BENCHMARK(BM_GeoKern_ptg_utm_forward);
BENCHMARK(BM_GeoKern_ptg_utm_inverse);
BENCHMARK(BM_GeoKern_ptg_utm_forward_no_control);
BENCHMARK(BM_GeoKern_ptg_utm_inverse_no_control);

// The elementary functions one checked point cannot do without, on the same points: the
// forward needs sin and cos of latitude and longitude, an atan2 and an asinh; its control
// (the inverse) sin and cos of the northing, an exponential and two atan2. No arithmetic
// around them: this is a floor under ptg with its control, whatever else is done. Each
// function is the faster of the library's and our inline one (atan2).
void BM_floor_elementary_functions(benchmark::State& state) {
  const Points& p = points();
  std::vector<double> out(kPoints);
  for (auto _ : state) {
    for (int i = 0; i < kPoints; ++i) {
      const double b = p.lat[i], l = p.lon[i] - 0.15707963267948966;
      const double x = p.n[i] * 1.5696e-7, y = (p.e[i] - 500000.0) * 1.5696e-7;
      const double f = gk::fm::atan2(std::sin(b), std::cos(b) * std::cos(l)) +
                       std::asinh(std::cos(b) * std::sin(l));
      const double ex = std::exp(y);
      const double g = gk::fm::atan2(std::sin(x), ex) + gk::fm::atan2(ex, std::cos(x));
      out[i] = f + g;
    }
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_floor_elementary_functions);

#ifdef GEOKERN_HAVE_PROJ

PJ* proj_utm(PJ_CONTEXT* ctx) { return proj_create(ctx, "+proj=utm +zone=32 +ellps=GRS80"); }

// dir, and with back the opposite direction on its result too (what a checked ptg does).
void run_proj(benchmark::State& state, PJ_DIRECTION dir, bool back = false) {
  PJ_CONTEXT* ctx = proj_context_create();
  PJ* pj = proj_utm(ctx);
  if (pj == nullptr) {
    state.SkipWithError("proj_create failed");
    proj_context_destroy(ctx);
    return;
  }
  const Points& p = points();
  std::vector<double> x(kPoints), y(kPoints);
  auto trans = [&](PJ_DIRECTION d) {
    proj_trans_generic(pj, d, x.data(), sizeof(double), kPoints, y.data(), sizeof(double),
                       kPoints, nullptr, 0, 0, nullptr, 0, 0);
  };
  // PROJ converts in place: the copy of the input (about 1 ns a point) is timed with it.
  for (auto _ : state) {
    if (dir == PJ_FWD) {
      x = p.lon;
      y = p.lat;
    } else {
      x = p.e;
      y = p.n;
    }
    trans(dir);
    if (back) trans(dir == PJ_FWD ? PJ_INV : PJ_FWD);
    benchmark::DoNotOptimize(x.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
  proj_destroy(pj);
  proj_context_destroy(ctx);
}

void BM_PROJ_utm_forward_then_inverse(benchmark::State& state) { run_proj(state, PJ_FWD, true); }
BENCHMARK(BM_PROJ_utm_forward_then_inverse);

void BM_PROJ_utm_forward(benchmark::State& state) { run_proj(state, PJ_FWD); }
void BM_PROJ_utm_inverse(benchmark::State& state) { run_proj(state, PJ_INV); }
BENCHMARK(BM_PROJ_utm_forward);
BENCHMARK(BM_PROJ_utm_inverse);

// Both must agree before their times mean anything.
void check_agreement() {
  PJ_CONTEXT* ctx = proj_context_create();
  PJ* pj = proj_utm(ctx);
  if (pj == nullptr) return;
  const Points& p = points();
  double worst = 0.0;
  for (int i = 0; i < kPoints; ++i) {
    PJ_COORD c = proj_trans(pj, PJ_FWD, proj_coord(p.lon[i], p.lat[i], 0, 0));
    worst = std::fmax(worst, std::hypot(c.xy.x - p.e[i], c.xy.y - p.n[i]));
  }
  std::fprintf(stderr, "ptg UTM against PROJ %d.%d.%d: largest difference %.3g m\n",
               PROJ_VERSION_MAJOR, PROJ_VERSION_MINOR, PROJ_VERSION_PATCH, worst);
  proj_destroy(pj);
  proj_context_destroy(ctx);
}
[[maybe_unused]] const int kChecked = (check_agreement(), 0);

#endif

}  // namespace

BENCHMARK_MAIN();
