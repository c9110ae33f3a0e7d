// MGRS references per second: utmtmgr both ways on points over zone 32, beside GeographicLib's
// MGRS::Forward and MGRS::Reverse when libgeographiclib-dev is installed. utmtmgr also returns
// the latitude and longitude of every point (and checks each projection by its inverse), so
// GeographicLib's like-for-like figures add UTMUPS::Reverse to MGRS::Forward and to
// MGRS::Reverse. The checked inverse projection alone (ptg, plane to geographic) on the same
// points is the floor under utmtmgr's forward: every reference needs its latitude.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "geokern.h"

#ifdef GEOKERN_HAVE_GEOGRAPHICLIB
#include <GeographicLib/MGRS.hpp>
#include <GeographicLib/UTMUPS.hpp>
#endif

namespace {

constexpr double kDeg = std::numbers::pi / 180.0;
constexpr int kPoints = 1000;

const geo_lab& utm32() {
  static const geo_lab lab = [] {
    geo_lab g;
    std::memset(&g, 0, sizeof g);
    if (conv_lab("utm32_wgs84", &g, "") != CRD_LAB) std::fprintf(stderr, "no utm32_wgs84\n");
    return g;
  }();
  return lab;
}

// Points over the zone's width from 40N to 70N, and their references (5 digits).
struct Points {
  std::vector<double> n, e;
  std::vector<std::string> ref;
  Points() {
    const geo_lab& g = utm32();
    for (int i = 0; i < kPoints; ++i) {
      const double lat = (40.013 + 30.0 * (i % 37) / 37.0) * kDeg;  // none on a band's edge
      const double lon = (6.2 + 5.6 * (i % 53) / 53.0) * kDeg;
      double N = 0, E = 0, B = 0, L = 0;
      ptg(&g, -1, lat, lon, &N, &E, "", nullptr);
      n.push_back(N);
      e.push_back(E);
      char mgr[GK_MGRS_LNG];
      utmtmgr(&g, 1, &N, &E, &B, &L, mgr, 5);
      ref.emplace_back(mgr);
    }
  }
};

const Points& points() {
  static const Points p;
  return p;
}

void BM_GeoKern_utmtmgr_forward(benchmark::State& state) {
  const geo_lab& g = utm32();
  const Points& p = points();
  char mgr[GK_MGRS_LNG];
  int failed = 0;
  for (auto _ : state) {
    for (int i = 0; i < kPoints; ++i) {
      double n = p.n[i], e = p.e[i], b = 0, l = 0;
      if (utmtmgr(&g, 1, &n, &e, &b, &l, mgr, 5) != 0) ++failed;
      benchmark::DoNotOptimize(mgr);
    }
  }
  if (failed != 0) state.SkipWithError("a point failed");
  state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_GeoKern_utmtmgr_forward);

void BM_GeoKern_utmtmgr_reverse(benchmark::State& state) {
  const geo_lab& g = utm32();
  const Points& p = points();
  int failed = 0;
  for (auto _ : state) {
    for (int i = 0; i < kPoints; ++i) {
      double n = 0, e = 0, b = 0, l = 0;
      if (utmtmgr(&g, -1, &n, &e, &b, &l, const_cast<char*>(p.ref[i].c_str()), 0) != 0) ++failed;
      benchmark::DoNotOptimize(n);
      benchmark::DoNotOptimize(b);
    }
  }
  if (failed != 0) state.SkipWithError("a reference failed");
  state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_GeoKern_utmtmgr_reverse);

void BM_GeoKern_ptg_inverse_alone(benchmark::State& state) {
  const geo_lab& g = utm32();
  const Points& p = points();
  for (auto _ : state) {
    for (int i = 0; i < kPoints; ++i) {
      double b = 0, l = 0;
      ptg(&g, 1, p.n[i], p.e[i], &b, &l, "mgrtest", stderr);
      benchmark::DoNotOptimize(b);
      benchmark::DoNotOptimize(l);
    }
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_GeoKern_ptg_inverse_alone);

#ifdef GEOKERN_HAVE_GEOGRAPHICLIB

void run_geographiclib_forward(benchmark::State& state, bool geographic) {
  const Points& p = points();
  std::string mgr;
  double lat = 0, lon = 0;
  for (auto _ : state) {
    for (int i = 0; i < kPoints; ++i) {
      GeographicLib::MGRS::Forward(32, true, p.e[i], p.n[i], 5, mgr);
      if (geographic) GeographicLib::UTMUPS::Reverse(32, true, p.e[i], p.n[i], lat, lon);
      benchmark::DoNotOptimize(mgr.data());
      benchmark::DoNotOptimize(lat);
    }
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
}
void BM_GeographicLib_MGRS_Forward(benchmark::State& state) {
  run_geographiclib_forward(state, false);
}
void BM_GeographicLib_MGRS_Forward_then_UTMUPS_Reverse(benchmark::State& state) {
  run_geographiclib_forward(state, true);
}
BENCHMARK(BM_GeographicLib_MGRS_Forward);
BENCHMARK(BM_GeographicLib_MGRS_Forward_then_UTMUPS_Reverse);

void run_geographiclib_reverse(benchmark::State& state, bool geographic) {
  const Points& p = points();
  int zone = 0, prec = 0;
  bool northp = false;
  double x = 0, y = 0, lat = 0, lon = 0;
  for (auto _ : state) {
    for (int i = 0; i < kPoints; ++i) {
      GeographicLib::MGRS::Reverse(p.ref[i], zone, northp, x, y, prec, false);
      if (geographic) GeographicLib::UTMUPS::Reverse(zone, northp, x, y, lat, lon);
      benchmark::DoNotOptimize(x);
      benchmark::DoNotOptimize(lat);
    }
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
}
void BM_GeographicLib_MGRS_Reverse(benchmark::State& state) { run_geographiclib_reverse(state, false); }
void BM_GeographicLib_MGRS_Reverse_then_UTMUPS_Reverse(benchmark::State& state) {
  run_geographiclib_reverse(state, true);
}
BENCHMARK(BM_GeographicLib_MGRS_Reverse);
BENCHMARK(BM_GeographicLib_MGRS_Reverse_then_UTMUPS_Reverse);

// Both must agree before their times mean anything: the same cells (GeographicLib truncates,
// so its reference is taken of the point moved half a metre north and east).
void check_agreement() {
  const Points& p = points();
  int differ = 0;
  for (int i = 0; i < kPoints; ++i) {
    std::string mgr;
    GeographicLib::MGRS::Forward(32, true, p.e[i] + 0.5, p.n[i] + 0.5, 5, mgr);
    if (mgr != p.ref[i]) ++differ;
  }
  std::fprintf(stderr, "utmtmgr against GeographicLib %s: %d of %d references differ\n",
               GEOGRAPHICLIB_VERSION_STRING, differ, kPoints);
}
[[maybe_unused]] const int kChecked = (check_agreement(), 0);

#endif

}  // namespace

BENCHMARK_MAIN();
