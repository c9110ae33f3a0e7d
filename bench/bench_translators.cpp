// The file translators on large files, beside GDAL's ogr2ogr on the same shapefile with the
// same transformation (ETRS89 / UTM 32 to UTM 33), in the same run.
//
// Every translation runs in a child process, timed by the parent (wall clock) and measured by
// the child's peak resident memory (wait4), so that vokshp_tr and ogr2ogr are timed alike and
// the memory of each run is its own. Files: polylines of 100 vertices, 1 000 000 vertices in
// all (and 100 000 to show that memory does not grow with the file); a DSFL file of 10 000
// line commands with 100 coordinate pairs each (1 000 000 coordinate pairs; and 100 000).
//
// Counters: vertices (or coordinates) per second of wall time and of the child's CPU time (the
// latter steadier on a shared machine), the child's peak memory in kB; at the end the ratios of
// our rates to ogr2ogr's (vokshp_tr's and tr_DSFL's), of the medians over the repetitions
// (--benchmark_repetitions).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "geokern.h"

namespace {

namespace fs = std::filesystem;

constexpr int kPerLine = 100;

struct Files {
  fs::path dir;
  Files() {
    char tmpl[] = "/tmp/gk_bench_translators_XXXXXX";
    if (::mkdtemp(tmpl) == nullptr) std::abort();
    dir = tmpl;
    write_shapefile("lines_1m", 10000);
    write_shapefile("lines_100k", 1000);
    write_dsfl("points_1m.dsfl", 10000);
    write_dsfl("points_100k.dsfl", 1000);
  }
  ~Files() { fs::remove_all(dir); }
  std::string path(const std::string& name) const { return (dir / name).string(); }

  static void be32(std::FILE* f, std::int32_t v) {
    const unsigned char b[4] = {static_cast<unsigned char>(v >> 24), static_cast<unsigned char>(v >> 16),
                                static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v)};
    std::fwrite(b, 1, 4, f);
  }
  static void le32(std::FILE* f, std::int32_t v) { std::fwrite(&v, 4, 1, f); }  // little-endian host
  static void d(std::FILE* f, double v) { std::fwrite(&v, 8, 1, f); }

  // Streamed out line by line: the writer holds one line at a time.
  void write_shapefile(const std::string& name, int lines) const {
    const std::int32_t content = 4 + 32 + 8 + 4 + 16 * kPerLine;  // bytes of one record
    const std::int64_t length = 100 + static_cast<std::int64_t>(lines) * (8 + content);
    std::FILE* shp = std::fopen(path(name + ".shp").c_str(), "wb");
    std::FILE* shx = std::fopen(path(name + ".shx").c_str(), "wb");
    auto header = [&](std::FILE* f, std::int64_t bytes) {
      be32(f, 9994);
      for (int i = 0; i < 5; ++i) be32(f, 0);
      be32(f, static_cast<std::int32_t>(bytes / 2));
      le32(f, 1000);
      le32(f, 3);
      for (double v : {440000.0, 6050000.0, 900000.0, 6400000.0, 0.0, 0.0, 0.0, 0.0}) d(f, v);
    };
    header(shp, length);
    header(shx, 100 + 8LL * lines);
    double x[kPerLine], y[kPerLine];
    for (int r = 0; r < lines; ++r) {
      for (int k = 0; k < kPerLine; ++k) {
        x[k] = 450000.0 + 430000.0 * std::fmod(r * 0.61803398875, 1.0) + 10.0 * k;
        y[k] = 6060000.0 + 330000.0 * std::fmod(r * 0.41421356237, 1.0) + 7.0 * k;
      }
      be32(shx, static_cast<std::int32_t>((100 + static_cast<std::int64_t>(r) * (8 + content)) / 2));
      be32(shx, content / 2);
      be32(shp, r + 1);
      be32(shp, content / 2);
      le32(shp, 3);
      d(shp, x[0]), d(shp, y[0]), d(shp, x[kPerLine - 1]), d(shp, y[kPerLine - 1]);
      le32(shp, 1);
      le32(shp, kPerLine);
      le32(shp, 0);
      for (int k = 0; k < kPerLine; ++k) d(shp, x[k]), d(shp, y[k]);
    }
    std::fclose(shp);
    std::fclose(shx);
    // dBASE III table with one numeric field ID.
    std::FILE* dbf = std::fopen(path(name + ".dbf").c_str(), "wb");
    unsigned char h[32] = {3, 124, 1, 1};
    std::memcpy(h + 4, &lines, 4);
    const std::uint16_t hsize = 32 + 32 + 1, rsize = 1 + 10;
    std::memcpy(h + 8, &hsize, 2);
    std::memcpy(h + 10, &rsize, 2);
    std::fwrite(h, 1, 32, dbf);
    unsigned char fld[32] = {'I', 'D'};
    fld[11] = 'N';
    fld[16] = 10;
    std::fwrite(fld, 1, 32, dbf);
    std::fputc(0x0D, dbf);
    for (int r = 0; r < lines; ++r) std::fprintf(dbf, " %10d", r + 1);
    std::fputc(0x1A, dbf);
    std::fclose(dbf);
    const geo_lab u32 = label("utm32_euref89");
    std::FILE* prj = std::fopen(path(name + ".prj").c_str(), "w");
    fputshpprj(prj, &u32);
    std::fclose(prj);
  }

  void write_dsfl(const std::string& name, int lines) const {
    std::FILE* f = std::fopen(path(name).c_str(), "w");
    std::fprintf(f, "%%H1 U32E\n%%H3 NE\n");
    for (int r = 0; r < lines; ++r) {
      std::fprintf(f, "%%L1K\n");
      for (int k = 0; k < kPerLine; ++k)
        std::fprintf(f, " %.2f %.2f\n", 6060000.0 + 330000.0 * std::fmod(r * 0.41421356237, 1.0) + 7.0 * k,
                     450000.0 + 430000.0 * std::fmod(r * 0.61803398875, 1.0) + 10.0 * k);
    }
    std::fprintf(f, "%%S\n");
    std::fclose(f);
  }

  static geo_lab label(const char* text) {
    geo_lab l{};
    if (conv_lab(text, &l, "") != CRD_LAB) std::abort();
    return l;
  }
};

const Files& files() {
  static const Files f;
  return f;
}

struct Child {
  double seconds = 0;  // wall clock
  double cpu = 0;      // user and system time of the child
  long maxrss_kb = 0;
  bool ok = false;
};

// fn in a child process (its exit status: 0 when fn returned true).
Child in_child(const std::function<bool()>& fn) {
  std::fflush(nullptr);
  const auto t0 = std::chrono::steady_clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(fn() ? 0 : 1);
  int status = 0;
  struct rusage ru {};
  ::wait4(pid, &status, 0, &ru);
  Child c;
  c.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  c.maxrss_kb = ru.ru_maxrss;
  c.cpu = static_cast<double>(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
          1e-6 * static_cast<double>(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec);
  c.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return c;
}

bool vokshp(const std::string& in, const std::string& out) {
  const geo_lab a = Files::label("utm32_euref89"), b = Files::label("utm33_euref89");
  int count = 0;
  char msg[GK_TRANSLATE_MSG_LNG];
  return vokshp_tr(in.c_str(), out.c_str(), 0, &a, &b, &count, msg) > 0;
}

bool have_ogr2ogr() { return std::system("command -v ogr2ogr >/dev/null 2>&1") == 0; }

// Rates of the 1M runs, one per repetition: the ratios at the end are those of the medians.
std::vector<double> g_ours_rate, g_gdal_rate, g_ours_cpu_rate, g_gdal_cpu_rate, g_dsfl_rate, g_dsfl_cpu_rate;

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const std::size_t m = v.size() / 2;
  return v.size() % 2 == 1 ? v[m] : 0.5 * (v[m - 1] + v[m]);
}

void BM_vokshp_tr(benchmark::State& state) {
  const Files& f = files();
  const bool big = state.range(0) == 1;
  const std::string in = f.path(big ? "lines_1m.shp" : "lines_100k.shp");
  const double vertices = big ? 1e6 : 1e5;
  long rss = 0;
  double total = 0, cpu = 0;
  for (auto _ : state) {
    const Child c = in_child([&] { return vokshp(in, f.path("ours.shp")); });
    if (!c.ok) {
      state.SkipWithError("vokshp_tr failed");
      return;
    }
    state.SetIterationTime(c.seconds);
    total += c.seconds;
    cpu += c.cpu;
    rss = std::max(rss, c.maxrss_kb);
  }
  state.counters["vertices_per_s"] = benchmark::Counter(vertices * state.iterations(), benchmark::Counter::kIsRate);
  state.counters["vertices_per_cpu_s"] = vertices * state.iterations() / cpu;
  state.counters["child_maxrss_kB"] = static_cast<double>(rss);
  if (big) {
    g_ours_rate.push_back(vertices * state.iterations() / total);
    g_ours_cpu_rate.push_back(vertices * state.iterations() / cpu);
  }
}
BENCHMARK(BM_vokshp_tr)->Arg(0)->Arg(1)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ogr2ogr(benchmark::State& state) {
  if (!have_ogr2ogr()) {
    state.SkipWithError("ogr2ogr (gdal-bin) is not installed");
    return;
  }
  const Files& f = files();
  long rss = 0;
  double total = 0, cpu = 0;
  for (auto _ : state) {
    fs::remove(f.path("gdal.shp"));
    const std::string in = f.path("lines_1m.shp"), out = f.path("gdal.shp");
    const Child c = in_child([&] {
      const int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, 1);
      ::dup2(null, 2);
      ::execlp("ogr2ogr", "ogr2ogr", "-overwrite", "-f", "ESRI Shapefile", out.c_str(), in.c_str(),
               "-s_srs", "EPSG:25832", "-t_srs", "EPSG:25833", static_cast<char*>(nullptr));
      return false;
    });
    if (!c.ok) {
      state.SkipWithError("ogr2ogr failed");
      return;
    }
    state.SetIterationTime(c.seconds);
    total += c.seconds;
    cpu += c.cpu;
    rss = std::max(rss, c.maxrss_kb);
  }
  state.counters["vertices_per_s"] = benchmark::Counter(1e6 * state.iterations(), benchmark::Counter::kIsRate);
  state.counters["vertices_per_cpu_s"] = 1e6 * state.iterations() / cpu;
  state.counters["child_maxrss_kB"] = static_cast<double>(rss);
  g_gdal_rate.push_back(1e6 * state.iterations() / total);
  g_gdal_cpu_rate.push_back(1e6 * state.iterations() / cpu);
}
BENCHMARK(BM_ogr2ogr)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_tr_DSFL(benchmark::State& state) {
  const Files& f = files();
  const bool big = state.range(0) == 1;
  const std::string in = f.path(big ? "points_1m.dsfl" : "points_100k.dsfl");
  const double coordinates = big ? 1e6 : 1e5;
  long rss = 0;
  double total = 0, cpu = 0;
  for (auto _ : state) {
    const Child c = in_child([&] {
      const geo_lab b = Files::label("utm33_euref89");
      char err[GK_TRANSLATE_MSG_LNG];
      return tr_DSFL(in.c_str(), f.path("out.dsfl").c_str(), &b, err) == 0;
    });
    if (!c.ok) {
      state.SkipWithError("tr_DSFL failed");
      return;
    }
    state.SetIterationTime(c.seconds);
    total += c.seconds;
    cpu += c.cpu;
    rss = std::max(rss, c.maxrss_kb);
  }
  if (big) {
    g_dsfl_rate.push_back(coordinates * state.iterations() / total);
    g_dsfl_cpu_rate.push_back(coordinates * state.iterations() / cpu);
  }
  state.counters["coordinates_per_s"] =
      benchmark::Counter(coordinates * state.iterations(), benchmark::Counter::kIsRate);
  state.counters["coordinates_per_cpu_s"] = coordinates * state.iterations() / cpu;
  state.counters["child_maxrss_kB"] = static_cast<double>(rss);
}
BENCHMARK(BM_tr_DSFL)->Arg(0)->Arg(1)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  const double gdal = median(g_gdal_rate), gdal_cpu = median(g_gdal_cpu_rate);
  if (gdal > 0 && !g_ours_rate.empty())
    std::printf("vokshp_tr / ogr2ogr (1M polyline vertices, UTM 32 -> 33, medians of %zu and %zu runs): "
                "%.2f times the vertices per second of wall time, %.2f times per second of CPU time\n",
                g_ours_rate.size(), g_gdal_rate.size(), median(g_ours_rate) / gdal,
                median(g_ours_cpu_rate) / gdal_cpu);
  if (gdal > 0 && !g_dsfl_rate.empty())
    std::printf("tr_DSFL coordinate pairs / ogr2ogr vertices (1M each, UTM 32 -> 33, medians): %.2f times "
                "per second of wall time, %.2f times per second of CPU time\n",
                median(g_dsfl_rate) / gdal, median(g_dsfl_cpu_rate) / gdal_cpu);
  return 0;
}
