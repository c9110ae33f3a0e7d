// ITRF transformation with a reused plan: ITRF2014 at 2015.0 to ETRS89 (ETRF2000, EPSG 8405)
// at 2025.0 with the plate motion of ITRF2014-PMM, cartesian in and out, against the same in
// PROJ (a pipeline of two time-dependent Helmert steps: the Eurasia rotation rates from 2015.0
// and EPSG 8405), and the plate search for points on one plate and for points over the globe.
//
// Our call also finds the point's plate (the plate found last first); PROJ is told the
// plate's rotation. The "exact_path" variants turn off the placing of points by the rectangles
// of the plate found last (every point converted to latitude and longitude and searched).
// The bundled manager.gps and plate file are used (table directory).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "geokern.h"
#include "itrf/itrf_trans.hpp"

#ifdef GEOKERN_HAVE_PROJ
#include <proj.h>
#endif

namespace {

constexpr double kDeg = std::numbers::pi / 180.0;
constexpr int kPoints = 1000;

double fastest(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

double days_of(double yyyymmdd) {
  double days = 0.0, frac = 0.0;
  cwtJD(yyyymmdd * 1e4, &days, &frac, 0, 0);
  return days;
}

// Points over Denmark and southern Scandinavia (all on the Eurasian plate), cartesian.
struct Points {
  std::vector<double> x, y, z;
  Points() {
    geo_lab g;
    conv_lab("geoEitrf14", &g, "");
    for (int i = 0; i < kPoints; ++i) {
      const double b = (54.5 + 3.0 * (i % 37) / 37.0) * kDeg, l = (8.0 + 7.0 * (i % 53) / 53.0) * kDeg;
      double X, Y, Z;
      gtc(&g, +1, b, l, 10.0 * (i % 11), &X, &Y, &Z, "", nullptr);
      x.push_back(X);
      y.push_back(Y);
      z.push_back(Z);
    }
  }
};
const Points& points() {
  static const Points p;
  return p;
}

struct Ours {
  geo_lab in{}, out{};
  double t_in = days_of(20150101);
  Ours() {
    conv_lab("crt_itrf14 20150101", &in, "");
    conv_lab("EU_crt_etrf89", &out, "");
    out.u_c_lab.date_jd = days_of(20250101);  // as geoxf -T 2025.0 sets it
    out.u_c_lab.date = 202501010000.0;
  }
  int run(double X, double Y, double Z, double* o) {
    const double p[3] = {X, Y, Z};
    double v[3] = {0, 0, 0}, ov[3], pe, e1, e2;
    int pf, ia;
    char pu[MLBLNG], pn[MLBLNG], iu[MLBLNG];
    return itrf_trans(&in, &out, 0, "nnr_itrf14", "", p, v, t_in, o, ov, &pf, &ia, &pe, &e1, &e2, pu, pn, iu, "", nullptr);
  }
};

void BM_GeoKern_itrf_trans_reused_plan(benchmark::State& state) {
  const Points& p = points();
  Ours ours;
  std::vector<double> out(3 * kPoints);
  int worst = 0;
  for (auto _ : state) {
    for (int i = 0; i < kPoints; ++i) worst = std::min(worst, ours.run(p.x[i], p.y[i], p.z[i], &out[3 * i]));
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  if (worst != 0) state.SkipWithError("a point failed");
  state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_GeoKern_itrf_trans_reused_plan)->ComputeStatistics("min", fastest);

// The same without the rectangles of the plate found last: every point converted and searched.
void BM_GeoKern_itrf_trans_reused_plan_exact_path(benchmark::State& state) {
  gk::itrf::use_plate_regions(false);
  BM_GeoKern_itrf_trans_reused_plan(state);
  gk::itrf::use_plate_regions(true);
}
BENCHMARK(BM_GeoKern_itrf_trans_reused_plan_exact_path)->ComputeStatistics("min", fastest);

// The same plan for points over the globe, in random order: nearly every point needs the
// conversion and the full plate search (no run of points on one plate).
void BM_GeoKern_itrf_trans_random_globe(benchmark::State& state) {
  geo_lab g;
  conv_lab("geoEitrf14", &g, "");
  std::mt19937 rng(54321);
  std::uniform_real_distribution<double> u(-1.0, 1.0), w(-std::numbers::pi, std::numbers::pi);
  std::vector<double> x, y, z;
  for (int i = 0; i < 4096; ++i) {
    double X, Y, Z;
    gtc(&g, +1, std::asin(u(rng)), w(rng), 0.0, &X, &Y, &Z, "", nullptr);
    x.push_back(X), y.push_back(Y), z.push_back(Z);
  }
  Ours ours;
  double out[3];
  for (auto _ : state) {
    for (std::size_t i = 0; i < x.size(); ++i) ours.run(x[i], y[i], z[i], out);
    benchmark::DoNotOptimize(out);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long>(x.size()));
}
BENCHMARK(BM_GeoKern_itrf_trans_random_globe)->ComputeStatistics("min", fastest);
void BM_GeoKern_itrf_trans_random_globe_exact_path(benchmark::State& state) {
  gk::itrf::use_plate_regions(false);
  BM_GeoKern_itrf_trans_random_globe(state);
  gk::itrf::use_plate_regions(true);
}
BENCHMARK(BM_GeoKern_itrf_trans_random_globe_exact_path)->ComputeStatistics("min", fastest);

// The plate search alone. Plate records and model as set_itrf_c loads them.
struct Search {
  geo_lab model{};
  plate_info info[GK_PLATES]{};
  bool ok = false;
  Search() {
    if (conv_lab("nnr_itrf20", &model, "") != PLM_LAB) return;
    const std::string path = std::string(gettabdir()) + "itrf_plat.bin";
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return;
    unsigned char rec[64];
    for (int k = 0; k < GK_PLATES && std::fread(rec, 64, 1, f) == 1; ++k) {
      std::memcpy(&info[k].plate, rec, 2);
      std::memcpy(&info[k].type, rec + 2, 2);
      std::memcpy(&info[k].poly_a_size, rec + 4, 16);
      std::memcpy(&info[k].cap_lat, rec + 24, 40);
      if (info[k].plate <= 0) break;
    }
    model.u_plm_lab.fd = f;
    ok = true;
  }
  ~Search() {
    if (model.u_plm_lab.fd) std::fclose(model.u_plm_lab.fd);
  }
};

void BM_srch_plate_one_plate(benchmark::State& state) {
  Search s;
  if (!s.ok) {
    state.SkipWithError("no plate file");
    return;
  }
  std::vector<double> b, l;
  for (int i = 0; i < kPoints; ++i) {
    b.push_back((54.5 + 3.0 * (i % 37) / 37.0) * kDeg);
    l.push_back((8.0 + 7.0 * (i % 53) / 53.0) * kDeg);
  }
  hlm_par par;
  char report[GK_STATUS_LNG];
  long found = 0;
  for (auto _ : state) {
    for (int i = 0; i < kPoints; ++i) found += srch_plate(s.info, b[i], l[i], &s.model.u_plm_lab, &par, report) >= 0;
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_srch_plate_one_plate)->ComputeStatistics("min", fastest);

void BM_srch_plate_random_globe(benchmark::State& state) {
  Search s;
  if (!s.ok) {
    state.SkipWithError("no plate file");
    return;
  }
  std::mt19937 rng(12345);
  std::uniform_real_distribution<double> u(-1.0, 1.0), w(-std::numbers::pi, std::numbers::pi);
  std::vector<double> b, l;
  for (int i = 0; i < 4096; ++i) {
    b.push_back(std::asin(u(rng)));  // uniform over the sphere
    l.push_back(w(rng));
  }
  hlm_par par;
  char report[GK_STATUS_LNG];
  long found = 0;
  for (auto _ : state) {
    for (std::size_t i = 0; i < b.size(); ++i) found += srch_plate(s.info, b[i], l[i], &s.model.u_plm_lab, &par, report) >= 0;
    benchmark::DoNotOptimize(found);
  }
  if (found != static_cast<long>(state.iterations() * b.size())) state.SkipWithError("a point on no plate");
  state.SetItemsProcessed(state.iterations() * static_cast<long>(b.size()));
}
BENCHMARK(BM_srch_plate_random_globe)->ComputeStatistics("min", fastest);

#ifdef GEOKERN_HAVE_PROJ

// ITRF2014-PMM Eurasia (mas/yr) as rotation rates in arc-seconds per year, then EPSG 8405.
PJ* proj_chain(PJ_CONTEXT* ctx) {
  return proj_create(ctx,
                     "+proj=pipeline "
                     "+step +proj=helmert +drx=-0.000085 +dry=-0.000531 +drz=0.000770 +t_epoch=2015.0 "
                     "+convention=position_vector "
                     "+step +proj=helmert +x=0.0547 +y=0.0522 +z=-0.0741 +rx=0.001701 +ry=0.010290 "
                     "+rz=-0.016632 +s=0.00212 +dx=0.0001 +dy=0.0001 +dz=-0.0019 +drx=0.000081 "
                     "+dry=0.000490 +drz=-0.000792 +ds=0.00011 +t_epoch=2010.0 +convention=position_vector");
}

void BM_PROJ_helmert_pipeline(benchmark::State& state) {
  PJ_CONTEXT* ctx = proj_context_create();
  PJ* pj = proj_chain(ctx);
  if (pj == nullptr) {
    state.SkipWithError("proj_create failed");
    proj_context_destroy(ctx);
    return;
  }
  const Points& p = points();
  std::vector<double> x(kPoints), y(kPoints), z(kPoints), t(kPoints, 2025.0);
  for (auto _ : state) {
    x = p.x;
    y = p.y;
    z = p.z;
    proj_trans_generic(pj, PJ_FWD, x.data(), sizeof(double), kPoints, y.data(), sizeof(double), kPoints, z.data(),
                       sizeof(double), kPoints, t.data(), sizeof(double), kPoints);
    benchmark::DoNotOptimize(x.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
  proj_destroy(pj);
  proj_context_destroy(ctx);
}
BENCHMARK(BM_PROJ_helmert_pipeline)->ComputeStatistics("min", fastest);

double cpu_ns() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1e9 + t.tv_nsec;
}

// Both in turns of 1000 points, in thread CPU time: ns per point and the ratio.
void BM_itrf_side_by_side(benchmark::State& state) {
  PJ_CONTEXT* ctx = proj_context_create();
  PJ* pj = proj_chain(ctx);
  if (pj == nullptr) {
    state.SkipWithError("proj_create failed");
    proj_context_destroy(ctx);
    return;
  }
  const Points& p = points();
  Ours o;
  std::vector<double> out(3 * kPoints), x(kPoints), y(kPoints), z(kPoints), t(kPoints, 2025.0);
  double ours = 0.0, theirs = 0.0;
  for (auto _ : state) {
    double t0 = cpu_ns();
    for (int i = 0; i < kPoints; ++i) o.run(p.x[i], p.y[i], p.z[i], &out[3 * i]);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
    double t1 = cpu_ns();
    ours += t1 - t0;
    x = p.x;
    y = p.y;
    z = p.z;
    t0 = cpu_ns();
    proj_trans_generic(pj, PJ_FWD, x.data(), sizeof(double), kPoints, y.data(), sizeof(double), kPoints, z.data(),
                       sizeof(double), kPoints, t.data(), sizeof(double), kPoints);
    benchmark::DoNotOptimize(x.data());
    benchmark::ClobberMemory();
    t1 = cpu_ns();
    theirs += t1 - t0;
  }
  const double n = static_cast<double>(state.iterations()) * kPoints;
  state.counters["geokern_ns"] = ours / n;
  state.counters["proj_ns"] = theirs / n;
  state.counters["proj_over_geokern"] = theirs / ours;
  proj_destroy(pj);
  proj_context_destroy(ctx);
}
BENCHMARK(BM_itrf_side_by_side)->ComputeStatistics("min", fastest);

// Both must agree before their times mean anything.
void check_agreement() {
  PJ_CONTEXT* ctx = proj_context_create();
  PJ* pj = proj_chain(ctx);
  if (pj == nullptr) return;
  const Points& p = points();
  Ours o;
  double worst = 0.0;
  for (int i = 0; i < kPoints; ++i) {
    double out[3];
    o.run(p.x[i], p.y[i], p.z[i], out);
    PJ_COORD c = proj_coord(p.x[i], p.y[i], p.z[i], 2025.0);
    c = proj_trans(pj, PJ_FWD, c);
    worst = std::fmax(worst, std::fmax(std::fabs(c.xyzt.x - out[0]), std::fmax(std::fabs(c.xyzt.y - out[1]),
                                                                                 std::fabs(c.xyzt.z - out[2]))));
  }
  std::fprintf(stderr, "itrf_trans against PROJ %d.%d.%d: largest difference %.3g m\n", PROJ_VERSION_MAJOR,
               PROJ_VERSION_MINOR, PROJ_VERSION_PATCH, worst);
  proj_destroy(pj);
  proj_context_destroy(ctx);
}
[[maybe_unused]] const int kChecked = (check_agreement(), 0);

#endif

}  // namespace

BENCHMARK_MAIN();
