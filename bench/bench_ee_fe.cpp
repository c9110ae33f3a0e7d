// Per-point cost of gd_trans into the Estonian and Faroese systems with a reused plan, beside
// the same elementary calls made by hand (what the driver and the regional machine run for
// the pair) and the machine's own polynomial step alone. Baseline: UTM 32 -> UTM 33 on one
// datum. With PROJ, the model each table approximates (projection, Helmert, projection) on
// the same points.
//
// What the driver runs (its plan for the pair, checked before timing):
//   utm35_euref89 -> eetm27: ptg +1, gtc +1, ctc (euref89 -> eeref89, a null shift), gtc -1,
//     ptg -1 into EE_utm35_euref89, then ee_trans: eetmtu_g mode -1.
//   utm29_euref89 -> fk89: ptg +1, ptg -1 into FE_utm29_euref89, then fe_trans: fk89tu_g -1.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "driver/gd_plan.hpp"
#include "geokern.h"

#ifdef GEOKERN_HAVE_PROJ
#include <proj.h>
#endif

namespace {

constexpr int kPoints = 1000;

geo_lab label(const char* text) {
  geo_lab l{};
  if (conv_lab(text, &l, "") != CRD_LAB) std::fprintf(stderr, "label %s not read\n", text);
  return l;
}

struct Points {
  std::vector<double> n, e;
  Points(double N0, double E0, double dN, double dE) {
    for (int i = 0; i < kPoints; ++i) {
      n.push_back(N0 + dN * (i % 37) / 37.0);
      e.push_back(E0 + dE * (i % 53) / 53.0);
    }
  }
};

// Tallinn to Tartu in UTM 35; the Faroe Islands in UTM 29.
const Points kEstonia(6480000, 400000, 110000, 150000);
const Points kFaroes(6820000, 590000, 90000, 50000);
const Points kDenmark(6100000, 480000, 200000, 200000);

// The leg of the driver's plan for the pair: steps first..last, shortcut or not.
bool plan_is(const geo_lab& in, const geo_lab& out, int first, int last, bool shortcut) {
  gk::driver::Plan plan;
  gk::driver::Systems sys;
  if (gk::driver::make_plan(plan, sys, &in, &out, -1, nullptr, "", nullptr) != 0) return false;
  const gk::driver::Leg& L = plan.legs[3];
  return L.on && L.first == first && L.last == last && L.shortcut == shortcut;
}

void gd(benchmark::State& state, const char* from, const char* to, const Points& p) {
  const geo_lab in = label(from), out = label(to);
  double N, E, H, g = 0;
  int worst = 0;
  for (auto _ : state) {
    for (int i = 0; i < kPoints; ++i) {
      const int st =
          gd_trans(&in, &out, p.n[i], p.e[i], 0.0, &N, &E, &H, &g, -1, nullptr, "", nullptr);
      if (st < worst) worst = st;
      benchmark::DoNotOptimize(N);
      benchmark::DoNotOptimize(E);
    }
  }
  if (worst < ST_TOLERANCE) state.SkipWithError("a point failed");
  state.SetItemsProcessed(state.iterations() * kPoints);
}

void BM_gd_trans_utm35_to_eetm27(benchmark::State& s) {
  gd(s, "utm35_euref89", "eetm27", kEstonia);
}
void BM_gd_trans_utm29_to_fk89(benchmark::State& s) { gd(s, "utm29_euref89", "fk89", kFaroes); }
void BM_gd_trans_utm32_to_utm33(benchmark::State& s) {
  gd(s, "utm32_euref89", "utm33_euref89", kDenmark);
}

void BM_composed_utm35_to_eetm27(benchmark::State& state) {
  const geo_lab in = label("utm35_euref89"), bridge = label("EE_utm35_euref89"),
                out = label("eetm27");
  if (!plan_is(in, out, 2, 7, false)) {
    state.SkipWithError("the driver plans other steps for this pair: update the bench");
    return;
  }
  int worst = 0;
  for (auto _ : state) {
    for (int i = 0; i < kPoints; ++i) {
      double n = kEstonia.n[i], e = kEstonia.e[i], h = 0, H;
      int st = ptg(&in, 1, n, e, &n, &e, "", nullptr);
      st += gtc(&in, 1, n, e, h, &n, &e, &h, "", nullptr);
      st += ctc(&in, &bridge, n, e, h, &n, &e, &h, "", nullptr);
      st += gtc(&bridge, -1, n, e, h, &n, &e, &h, "", nullptr);
      st += ptg(&bridge, -1, n, e, &n, &e, "", nullptr);
      st += ee_trans(&bridge, &out, n, e, h, &n, &e, &H, "", nullptr);
      if (st < worst) worst = st;
      benchmark::DoNotOptimize(n);
      benchmark::DoNotOptimize(e);
    }
  }
  if (worst != 0) state.SkipWithError("a step warned or failed: the points are not all inside");
  state.SetItemsProcessed(state.iterations() * kPoints);
}

void BM_composed_utm29_to_fk89(benchmark::State& state) {
  const geo_lab in = label("utm29_euref89"), bridge = label("FE_utm29_euref89"),
                out = label("fk89");
  if (!plan_is(in, out, 2, 7, true)) {
    state.SkipWithError("the driver plans other steps for this pair: update the bench");
    return;
  }
  int worst = 0;
  for (auto _ : state) {
    for (int i = 0; i < kPoints; ++i) {
      double n = kFaroes.n[i], e = kFaroes.e[i], H;
      int st = ptg(&in, 1, n, e, &n, &e, "", nullptr);
      st += ptg(&bridge, -1, n, e, &n, &e, "", nullptr);
      st += fe_trans(&bridge, &out, n, e, 0.0, &n, &e, &H, "", nullptr);
      if (st < worst) worst = st;
      benchmark::DoNotOptimize(n);
      benchmark::DoNotOptimize(e);
    }
  }
  if (worst != 0) state.SkipWithError("a step warned or failed: the points are not all inside");
  state.SetItemsProcessed(state.iterations() * kPoints);
}

// The machines' polynomial steps alone (forward pass and back check).
void BM_eetmtu_g_minus1(benchmark::State& state) {
  for (auto _ : state) {
    for (int i = 0; i < kPoints; ++i) {
      double n, e;
      eetmtu_g(-1, kEstonia.n[i], kEstonia.e[i], &n, &e, "", nullptr);
      benchmark::DoNotOptimize(n);
      benchmark::DoNotOptimize(e);
    }
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
}
void BM_fk89tu_g_minus1(benchmark::State& state) {
  for (auto _ : state) {
    for (int i = 0; i < kPoints; ++i) {
      double n, e;
      fk89tu_g(-1, kFaroes.n[i], kFaroes.e[i], &n, &e, "", nullptr);
      benchmark::DoNotOptimize(n);
      benchmark::DoNotOptimize(e);
    }
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
}

BENCHMARK(BM_gd_trans_utm35_to_eetm27);
BENCHMARK(BM_composed_utm35_to_eetm27);
BENCHMARK(BM_eetmtu_g_minus1);
BENCHMARK(BM_gd_trans_utm29_to_fk89);
BENCHMARK(BM_composed_utm29_to_fk89);
BENCHMARK(BM_fk89tu_g_minus1);
BENCHMARK(BM_gd_trans_utm32_to_utm33);

#ifdef GEOKERN_HAVE_PROJ
// The models of the tables: PROJ runs projection, Helmert and projection, with no check.
void proj_case(benchmark::State& state, const char* pipeline, const Points& p) {
  PJ_CONTEXT* ctx = proj_context_create();
  PJ* pj = proj_create(ctx, pipeline);
  if (pj == nullptr) {
    state.SkipWithError("proj_create failed");
    proj_context_destroy(ctx);
    return;
  }
  std::vector<double> x(kPoints), y(kPoints);
  for (auto _ : state) {
    for (int i = 0; i < kPoints; ++i) {
      x[i] = p.e[i];
      y[i] = p.n[i];
    }
    proj_trans_generic(pj, PJ_FWD, x.data(), sizeof(double), kPoints, y.data(), sizeof(double),
                       kPoints, nullptr, 0, 0, nullptr, 0, 0);
    benchmark::DoNotOptimize(x.data());
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
  proj_destroy(pj);
  proj_context_destroy(ctx);
}
void BM_PROJ_utm35_to_eetm27_model(benchmark::State& s) {
  proj_case(s,
            "+proj=pipeline +step +inv +proj=utm +zone=35 +ellps=GRS80 +step +proj=cart "
            "+ellps=GRS80 +step +inv +proj=helmert +x=21.53219 +y=-97.00027 +z=-60.74046 "
            "+rx=-0.99548 +ry=-0.58147 +rz=-0.2418 +s=-4.5981 +convention=coordinate_frame "
            "+step +inv +proj=cart +ellps=krass +step +proj=tmerc +lon_0=27 +k=1 +x_0=5500000 "
            "+ellps=krass",
            kEstonia);
}
void BM_PROJ_utm29_to_fk89_model(benchmark::State& s) {
  proj_case(s,
            "+proj=pipeline +step +inv +proj=utm +zone=29 +ellps=GRS80 +step +proj=cart "
            "+ellps=GRS80 +step +inv +proj=helmert +x=-240.33 +y=-267.41 +z=-34.61 +step +inv "
            "+proj=cart +ellps=intl +step +proj=lcc +lat_0=62 +lat_1=62 +lon_0=-9 +k_0=1 "
            "+x_0=700000 +y_0=700000 +ellps=intl",
            kFaroes);
}
BENCHMARK(BM_PROJ_utm35_to_eetm27_model);
BENCHMARK(BM_PROJ_utm29_to_fk89_model);
#endif

}  // namespace

BENCHMARK_MAIN();
