// geoxf on a file of one million UTM zone 32 points to geographic coordinates, beside PROJ's
// cs2cs on the same points when cs2cs is on the PATH. Both programs run as child processes
// with their output thrown away; the counters give the wall time and the children's CPU time
// (user + system) per run, and the points per second.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

namespace {

constexpr int kPoints = 1000000;

struct Files {
  std::string dir, ne, en;  // northing easting for geoxf; easting northing for cs2cs
};

// The same points twice, in each program's coordinate order; made once per process.
const Files& files() {
  static Files f = [] {
    Files r;
    char tmpl[] = "/tmp/bench_geoxf_XXXXXX";
    if (!mkdtemp(tmpl)) std::abort();
    r.dir = tmpl;
    r.ne = r.dir + "/points_ne.txt";
    r.en = r.dir + "/points_en.txt";
    FILE* a = std::fopen(r.ne.c_str(), "w");
    FILE* b = std::fopen(r.en.c_str(), "w");
    if (!a || !b) std::abort();
    std::mt19937_64 rng(20240611);
    std::uniform_real_distribution<double> north(6050000.0, 6400000.0), east(440000.0, 720000.0);
    for (int i = 0; i < kPoints; ++i) {
      const double n = north(rng), e = east(rng);
      std::fprintf(a, "%.3f %.3f\n", n, e);
      std::fprintf(b, "%.3f %.3f\n", e, n);
    }
    std::fclose(a);
    std::fclose(b);
    std::atexit([] {
      std::remove(files().ne.c_str());
      std::remove(files().en.c_str());
      rmdir(files().dir.c_str());
    });
    return r;
  }();
  return f;
}

std::string bin_dir() {
  char self[PATH_MAX] = "";
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  std::string d = n > 0 ? std::string(self, static_cast<std::size_t>(n)) : std::string();
  return d.substr(0, d.rfind('/'));
}

double children_cpu() {
  rusage u{};
  getrusage(RUSAGE_CHILDREN, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         1e-6 * static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec);
}

void run_command(benchmark::State& state, const std::string& cmd) {
  double cpu = 0.0;
  for (auto _ : state) {
    const double c0 = children_cpu();
    const int st = std::system(cmd.c_str());
    cpu += children_cpu() - c0;
    if (st != 0) {
      state.SkipWithError(("failed: " + cmd).c_str());
      return;
    }
  }
  state.counters["child_cpu_s"] =
      benchmark::Counter(cpu / static_cast<double>(state.iterations()));
  state.counters["points_per_s"] =
      benchmark::Counter(static_cast<double>(kPoints) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
}

void BM_geoxf_utm32_to_geo(benchmark::State& state) {
  const std::string cmd = bin_dir() +
                          "/geoxf utm32_euref89 geo_euref89 " + files().ne + " >/dev/null";
  run_command(state, cmd);
}

void BM_cs2cs_utm32_to_geo(benchmark::State& state) {
  if (std::system("command -v cs2cs >/dev/null 2>&1") != 0) {
    state.SkipWithError("cs2cs not installed (apt-get install proj-bin)");
    for (auto _ : state) {
    }
    return;
  }
  // ETRS89 / UTM 32N to ETRS89 geographic, 9 decimals like geoxf's default.
  run_command(state, "cs2cs -d 9 EPSG:25832 EPSG:4258 " + files().en + " >/dev/null");
}

BENCHMARK(BM_geoxf_utm32_to_geo)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_cs2cs_utm32_to_geo)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
