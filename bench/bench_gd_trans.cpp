// Per-point throughput of gd_trans with a reused plan, against the same engine calls composed
// by hand and, when PROJ is available, proj_trans_generic on the equivalent pipelines.
//
// Cases: geographic -> UTM 32 (one datum), UTM 32 -> UTM 33, UTM 32 ETRS89 -> geographic on
// another datum (RT90, Bessel, seven parameters of the bundled definitions: an ED50 target
// takes the Danish regional family, which the driver reaches through its own function), and
// UTM 32 with MSL height -> geographic with ellipsoidal height (geoid look-up, when the
// bundled EGM96 table is installed).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

#include "geokern.h"

#ifdef GEOKERN_HAVE_PROJ
#include <proj.h>
#endif

namespace {

constexpr double kDeg = std::numbers::pi / 180.0;
constexpr int kPoints = 1000;

geo_lab label(const char* text) {
  geo_lab l{};
  if (conv_lab(text, &l, "") != 1) std::fprintf(stderr, "label %s not read\n", text);
  return l;
}

struct Points {
  std::vector<double> lat, lon, h, n32, e32;
  Points() {
    const geo_lab u32 = label("utm32_euref89");
    for (int i = 0; i < kPoints; ++i) {
      lat.push_back((54.5 + 3.0 * (i % 37) / 37.0) * kDeg);
      lon.push_back((8.0 + 7.0 * (i % 53) / 53.0) * kDeg);
      h.push_back(10.0 * (i % 11));
      double n, e;
      ptg(&u32, -1, lat.back(), lon.back(), &n, &e, "", nullptr);
      n32.push_back(n);
      e32.push_back(e);
    }
  }
};

const Points& points() {
  static const Points p;
  return p;
}

enum Case { kGeoUtm32, kUtm32Utm33, kDatumShift, kGeoid };

struct Labels {
  geo_lab in, out;
};

Labels labels(Case c) {
  switch (c) {
    case kGeoUtm32: return {label("geo_euref89"), label("utm32_euref89")};
    case kUtm32Utm33: return {label("utm32_euref89"), label("utm33_euref89")};
    case kDatumShift: return {label("utm32_euref89"), label("geo_rt90g")};
    default: return {label("utm32Nwgs84"), label("geoEwgs84")};
  }
}

void BM_gd_trans(benchmark::State& state) {
  const Case c = static_cast<Case>(state.range(0));
  const Points& p = points();
  const Labels l = labels(c);
  static geoid_set set{};
  const std::vector<double>& in_n = c == kGeoUtm32 ? p.lat : p.n32;
  const std::vector<double>& in_e = c == kGeoUtm32 ? p.lon : p.e32;
  std::vector<double> n(kPoints), e(kPoints), h(kPoints);
  int worst = 0;
  double g;
  for (auto _ : state) {
    for (int i = 0; i < kPoints; ++i) {
      const int st = gd_trans(&l.in, &l.out, in_n[i], in_e[i], p.h[i], &n[i], &e[i], &h[i], &g, 0,
                              &set, "", nullptr);
      if (st < worst) worst = st;
    }
    benchmark::DoNotOptimize(n.data());
    benchmark::ClobberMemory();
  }
  if (worst < ST_TOLERANCE) state.SkipWithError("a point failed");
  state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_gd_trans)->Arg(kGeoUtm32)->Arg(kUtm32Utm33)->Arg(kDatumShift)->Arg(kGeoid);

// The same steps as the plan, called directly.
void BM_composed(benchmark::State& state) {
  const Case c = static_cast<Case>(state.range(0));
  const Points& p = points();
  const Labels l = labels(c);
  std::vector<double> n(kPoints), e(kPoints), h(kPoints);
  int worst = 0;
  for (auto _ : state) {
    for (int i = 0; i < kPoints; ++i) {
      int st = 0;
      switch (c) {
        case kGeoUtm32:
          st = ptg(&l.out, -1, p.lat[i], p.lon[i], &n[i], &e[i], "", nullptr);
          break;
        case kUtm32Utm33: {
          double b, L;
          st = ptg(&l.in, +1, p.n32[i], p.e32[i], &b, &L, "", nullptr);
          st = std::min(st, ptg(&l.out, -1, b, L, &n[i], &e[i], "", nullptr));
          break;
        }
        default: {
          double b, L, x, y, z, x2, y2, z2;
          st = ptg(&l.in, +1, p.n32[i], p.e32[i], &b, &L, "", nullptr);
          st = std::min(st, gtc(&l.in, +1, b, L, 0.0, &x, &y, &z, "", nullptr));
          st = std::min(st, ctc(&l.in, &l.out, x, y, z, &x2, &y2, &z2, "", nullptr));
          st = std::min(st, gtc(&l.out, -1, x2, y2, z2, &n[i], &e[i], &h[i], "", nullptr));
          break;
        }
      }
      if (st < worst) worst = st;
    }
    benchmark::DoNotOptimize(n.data());
    benchmark::ClobberMemory();
  }
  if (worst < ST_TOLERANCE) state.SkipWithError("a point failed");
  state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_composed)->Arg(kGeoUtm32)->Arg(kUtm32Utm33)->Arg(kDatumShift);

#ifdef GEOKERN_HAVE_PROJ

const char* pipeline(Case c) {
  switch (c) {
    case kGeoUtm32: return "+proj=utm +zone=32 +ellps=GRS80";
    case kUtm32Utm33:
      return "+proj=pipeline +step +inv +proj=utm +zone=32 +ellps=GRS80 "
             "+step +proj=utm +zone=33 +ellps=GRS80";
    default:
      // RT90 to ETRS89 as def_dtm.txt holds it (coordinate frame), run backwards.
      return "+proj=pipeline +step +inv +proj=utm +zone=32 +ellps=GRS80 "
             "+step +proj=cart +ellps=GRS80 "
             "+step +inv +proj=helmert +x=419.3836 +y=99.3335 +z=591.3451 +rx=-0.850389 "
             "+ry=-1.817277 +rz=7.862238 +s=-0.99496 +convention=coordinate_frame "
             "+step +inv +proj=cart +ellps=bessel";
  }
}

void BM_PROJ(benchmark::State& state) {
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
    x = c == kGeoUtm32 ? p.lon : p.e32;
    y = c == kGeoUtm32 ? p.lat : p.n32;
    z = p.h;
    proj_trans_generic(pj, PJ_FWD, x.data(), sizeof(double), kPoints, y.data(), sizeof(double),
                       kPoints, z.data(), sizeof(double), kPoints, nullptr, 0, 0);
    benchmark::DoNotOptimize(x.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
  proj_destroy(pj);
  proj_context_destroy(ctx);
}
BENCHMARK(BM_PROJ)->Arg(kGeoUtm32)->Arg(kUtm32Utm33)->Arg(kDatumShift);

// The chains must agree before their times mean anything.
void check_agreement() {
  PJ_CONTEXT* ctx = proj_context_create();
  const Points& p = points();
  for (Case c : {kGeoUtm32, kUtm32Utm33, kDatumShift}) {
    PJ* pj = proj_create(ctx, pipeline(c));
    if (pj == nullptr) continue;
    const Labels l = labels(c);
    geoid_set set{};
    double worst = 0.0;
    for (int i = 0; i < kPoints; ++i) {
      const double in_n = c == kGeoUtm32 ? p.lat[i] : p.n32[i];
      const double in_e = c == kGeoUtm32 ? p.lon[i] : p.e32[i];
      double n, e, h, g;
      gd_trans(&l.in, &l.out, in_n, in_e, 0.0, &n, &e, &h, &g, 0, &set, "", nullptr);
      PJ_COORD q = proj_trans(pj, PJ_FWD, proj_coord(in_e, in_n, 0.0, 0.0));
      double d;
      if (c == kDatumShift)
        d = std::fmax(std::fabs(6378137.0 * (q.lpz.phi - n)),
                      std::fabs(6378137.0 * std::cos(n) * (q.lpz.lam - e)));
      else
        d = std::fmax(std::fabs(q.xy.y - n), std::fabs(q.xy.x - e));
      worst = std::fmax(worst, d);
    }
    std::fprintf(stderr, "case %d: gd_trans against PROJ %d.%d.%d: largest difference %.3g m\n",
                 static_cast<int>(c), PROJ_VERSION_MAJOR, PROJ_VERSION_MINOR, PROJ_VERSION_PATCH,
                 worst);
    proj_destroy(pj);
  }
  proj_context_destroy(ctx);
}

const bool agreement_checked = (check_agreement(), true);

#endif

}  // namespace

BENCHMARK_MAIN();
