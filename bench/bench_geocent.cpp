// Geographic -> cartesian -> datum shift -> geographic, per point: gtc + ctc + gtc against the
// same chain in PROJ (+proj=cart, +proj=helmert) when PROJ is available.
//
// The shift is EPSG 1626 (ED50 to ETRS89, Denmark, position vector), carried as the input
// label's own shift to its parent so that the run needs no definition files. Our chain also
// runs the control computation of every step; PROJ's does not.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <numbers>
#include <vector>

#include "geokern.h"

#ifdef GEOKERN_HAVE_PROJ
#include <proj.h>
#endif

namespace {

constexpr double kDeg = std::numbers::pi / 180.0;
constexpr double kArcSec = kDeg / 3600.0;
constexpr int kPoints = 1000;

// EPSG 1626, position vector: tX tY tZ (m), rX rY rZ ("), dS (ppm).
constexpr double kT[3] = {-81.1, -89.4, -115.8};
constexpr double kR[3] = {0.485, 0.024, 0.413};
constexpr double kDs = -0.54;

struct Points {
  std::vector<double> lat, lon, h;
  Points() {
    for (int i = 0; i < kPoints; ++i) {
      lat.push_back((54.5 + 3.0 * (i % 37) / 37.0) * kDeg);
      lon.push_back((8.0 + 7.0 * (i % 53) / 53.0) * kDeg);
      h.push_back(10.0 * (i % 11));
    }
  }
};

// On a shared machine the fastest of the repetitions (--benchmark_repetitions=N) is the
// figure least disturbed by other work.
double fastest(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

const Points& points() {
  static const Points p;
  return p;
}

// The definition files hold coordinate-frame angles: rot = R3(rz) R2(ry) R1(rx) of the negated
// position-vector angles.
dtm_shift epsg1626() {
  const double rx = -kR[0] * kArcSec, ry = -kR[1] * kArcSec, rz = -kR[2] * kArcSec;
  const double c1 = std::cos(rx), s1 = std::sin(rx), c2 = std::cos(ry), s2 = std::sin(ry);
  const double c3 = std::cos(rz), s3 = std::sin(rz);
  dtm_shift s{};
  s.type = 1;
  s.tx = kT[0];
  s.ty = kT[1];
  s.tz = kT[2];
  s.scale = 1.0 + kDs * 1e-6;
  const double rot[3][3] = {{c2 * c3, c3 * s2 * s1 + s3 * c1, s1 * s3 - c3 * s2 * c1},
                            {-c2 * s3, c3 * c1 - s3 * s2 * s1, s3 * s2 * c1 + c3 * s1},
                            {s2, -c2 * s1, c2 * c1}};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) s.rot[i][j] = rot[i][j];
  return s;
}

geo_lab label(double a, double inv_f, int datum, int par_dtm, const dtm_shift& own) {
  geo_lab lab{};
  lab.u_c_lab.lab_type = CRD_LAB;
  lab.u_c_lab.cstm = 2;
  lab.u_c_lab.a = a;
  lab.u_c_lab.f = 1.0 / inv_f;
  lab.u_c_lab.datum = static_cast<int16_t>(datum);
  lab.u_c_lab.par_dtm = static_cast<int16_t>(par_dtm);
  lab.u_c_lab.dtm_shift = own;
  return lab;
}

struct Chain {
  geo_lab from = label(6378388.0, 297.0, 90, 1, epsg1626());           // ED50, International 1924
  geo_lab to = label(6378137.0, 298.257222101, 1, 1, dtm_shift{});     // ETRS89, GRS80

  int run(double lat, double lon, double h, double& olat, double& olon, double& oh) const {
    double x, y, z, x2, y2, z2;
    int st = gtc(&from, +1, lat, lon, h, &x, &y, &z, "", nullptr);
    const int s2 = ctc(&from, &to, x, y, z, &x2, &y2, &z2, "", nullptr);
    if (s2 < st) st = s2;
    const int s3 = gtc(&to, -1, x2, y2, z2, &olat, &olon, &oh, "", nullptr);
    return s3 < st ? s3 : st;
  }
};

void BM_GeoKern_gtc_ctc_gtc(benchmark::State& state) {
  const Points& p = points();
  const Chain chain;
  std::vector<double> lat(kPoints), lon(kPoints), h(kPoints);
  int worst = 0;
  for (auto _ : state) {
    for (int i = 0; i < kPoints; ++i) {
      const int st = chain.run(p.lat[i], p.lon[i], p.h[i], lat[i], lon[i], h[i]);
      if (st < worst) worst = st;
    }
    benchmark::DoNotOptimize(lat.data());
    benchmark::ClobberMemory();
  }
  if (worst != 0) state.SkipWithError("a point failed");
  state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_GeoKern_gtc_ctc_gtc)->ComputeStatistics("min", fastest);

// The single conversions, for reference.
void BM_GeoKern_gtc_forward(benchmark::State& state) {
  const Points& p = points();
  const Chain chain;
  std::vector<double> x(kPoints), y(kPoints), z(kPoints);
  for (auto _ : state) {
    for (int i = 0; i < kPoints; ++i)
      gtc(&chain.from, +1, p.lat[i], p.lon[i], p.h[i], &x[i], &y[i], &z[i], "", nullptr);
    benchmark::DoNotOptimize(x.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_GeoKern_gtc_forward)->ComputeStatistics("min", fastest);

void BM_GeoKern_gtc_inverse(benchmark::State& state) {
  const Points& p = points();
  const Chain chain;
  std::vector<double> x(kPoints), y(kPoints), z(kPoints), lat(kPoints), lon(kPoints), h(kPoints);
  for (int i = 0; i < kPoints; ++i)
    gtc(&chain.to, +1, p.lat[i], p.lon[i], p.h[i], &x[i], &y[i], &z[i], "", nullptr);
  for (auto _ : state) {
    for (int i = 0; i < kPoints; ++i)
      gtc(&chain.to, -1, x[i], y[i], z[i], &lat[i], &lon[i], &h[i], "", nullptr);
    benchmark::DoNotOptimize(lat.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_GeoKern_gtc_inverse)->ComputeStatistics("min", fastest);

#ifdef GEOKERN_HAVE_PROJ

PJ* proj_chain(PJ_CONTEXT* ctx) {
  char def[512];
  std::snprintf(def, sizeof def,
                "+proj=pipeline +step +proj=cart +ellps=intl "
                "+step +proj=helmert +x=%.4f +y=%.4f +z=%.4f +rx=%.4f +ry=%.4f +rz=%.4f "
                "+s=%.4f +convention=position_vector "
                "+step +inv +proj=cart +ellps=GRS80",
                kT[0], kT[1], kT[2], kR[0], kR[1], kR[2], kDs);
  return proj_create(ctx, def);
}

void BM_PROJ_cart_helmert_cart(benchmark::State& state) {
  PJ_CONTEXT* ctx = proj_context_create();
  PJ* pj = proj_chain(ctx);
  if (pj == nullptr) {
    state.SkipWithError("proj_create failed");
    proj_context_destroy(ctx);
    return;
  }
  const Points& p = points();
  std::vector<double> lon(kPoints), lat(kPoints), h(kPoints);
  // PROJ converts in place: the copy of the input (about 1 ns a point) is timed with it.
  for (auto _ : state) {
    lon = p.lon;
    lat = p.lat;
    h = p.h;
    proj_trans_generic(pj, PJ_FWD, lon.data(), sizeof(double), kPoints, lat.data(),
                       sizeof(double), kPoints, h.data(), sizeof(double), kPoints, nullptr, 0, 0);
    benchmark::DoNotOptimize(lat.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
  proj_destroy(pj);
  proj_context_destroy(ctx);
}
BENCHMARK(BM_PROJ_cart_helmert_cart)->ComputeStatistics("min", fastest);

// Both chains in turns of 1000 points within one benchmark, timed in thread CPU time, so that
// load from other processes falls on both alike; the counters give ns per point and the ratio.
double cpu_ns() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1e9 + t.tv_nsec;
}

void BM_side_by_side(benchmark::State& state) {
  PJ_CONTEXT* ctx = proj_context_create();
  PJ* pj = proj_chain(ctx);
  if (pj == nullptr) {
    state.SkipWithError("proj_create failed");
    proj_context_destroy(ctx);
    return;
  }
  const Points& p = points();
  const Chain chain;
  std::vector<double> lon(kPoints), lat(kPoints), h(kPoints);
  double ours = 0.0, theirs = 0.0;
  for (auto _ : state) {
    double t0 = cpu_ns();
    for (int i = 0; i < kPoints; ++i) chain.run(p.lat[i], p.lon[i], p.h[i], lat[i], lon[i], h[i]);
    benchmark::DoNotOptimize(lat.data());
    benchmark::ClobberMemory();
    double t1 = cpu_ns();
    ours += t1 - t0;
    lon = p.lon;
    lat = p.lat;
    h = p.h;
    t0 = cpu_ns();
    proj_trans_generic(pj, PJ_FWD, lon.data(), sizeof(double), kPoints, lat.data(),
                       sizeof(double), kPoints, h.data(), sizeof(double), kPoints, nullptr, 0, 0);
    benchmark::DoNotOptimize(lat.data());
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
BENCHMARK(BM_side_by_side)->ComputeStatistics("min", fastest);

// Both chains must agree before their times mean anything.
void check_agreement() {
  PJ_CONTEXT* ctx = proj_context_create();
  PJ* pj = proj_chain(ctx);
  if (pj == nullptr) return;
  const Points& p = points();
  const Chain chain;
  double worst = 0.0;
  for (int i = 0; i < kPoints; ++i) {
    double lat, lon, h;
    chain.run(p.lat[i], p.lon[i], p.h[i], lat, lon, h);
    PJ_COORD c = proj_coord(p.lon[i], p.lat[i], p.h[i], 0);
    c = proj_trans(pj, PJ_FWD, c);
    const double d = std::fmax(std::fabs(6378137.0 * (c.lpz.phi - lat)),
                               std::fmax(std::fabs(6378137.0 * std::cos(lat) * (c.lpz.lam - lon)),
                                         std::fabs(c.lpz.z - h)));
    worst = std::fmax(worst, d);
  }
  std::fprintf(stderr, "gtc+ctc+gtc against PROJ %d.%d.%d: largest difference %.3g m\n",
               PROJ_VERSION_MAJOR, PROJ_VERSION_MINOR, PROJ_VERSION_PATCH, worst);
  proj_destroy(pj);
  proj_context_destroy(ctx);
}
[[maybe_unused]] const int kChecked = (check_agreement(), 0);

#endif

}  // namespace

BENCHMARK_MAIN();
