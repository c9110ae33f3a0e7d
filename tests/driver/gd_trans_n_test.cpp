// gd_trans_n against a loop of gd_trans: for a table of label pairs (every projection family,
// datum shifts, cartesian coordinates, heights through the geoid, Danish chains) and points
// that pass, warn and fail (outside the zone, beyond the -3 cut-off, NaN, infinite), every
// point's status equals gd_trans's, its coordinates and heights agree within 5e-9 m (1e-14 rad
// for angles), and the reports are the same text in the same order; for runs shorter than a
// block, of one block and of one point more; with strided and in-place arrays; for a geoid with
// holes; and on four threads at once.
#include <gtest/gtest.h>

#include <array>
#include <barrier>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "driver/gd_fixture.hpp"
#include "geokern.h"
#include "tables/table_fixture.hpp"

namespace {

using gk::test::Capture;
using gk::test::label;

constexpr double kDeg = 3.14159265358979323846 / 180.0;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr size_t kBlock = 256;  // the driver's block of points

struct Pair {
  const char* from;
  const char* to;
  int8_t request = 0;
};

// Every projection family, datum changes, cartesian ends, geoid heights and Danish chains.
const Pair kPairs[] = {
    {"geo_euref89", "utm32_euref89"},
    {"geo_euref89", "geo_euref89"},  // no steps: only the input's own checks
    {"utm32_euref89", "utm33_euref89"},
    {"utm32_euref89", "geo_euref89"},
    {"utm32_euref89", "geo_rt90g"},
    {"utm32_euref89", "utm32_ed50"},
    {"geoi_euref89", "utmi32_euref89"},
    {"crt_euref89", "geo_ed50"},
    {"geo_wgs84", "crt_euref89"},
    {"geo_wgs84", "mrc0_wgs84"},
    {"mrc0_wgs84", "utm33_wgs84"},
    {"utm32_euref89", "etrs-lcc"},
    {"etrs-lcc", "geo_euref89"},
    {"geo_wgs84", "upsn_wgs84"},
    {"npstg_wgs84", "geo_wgs84"},
    {"utm32_euref89", "etrs-laea"},
    {"lmbac_wgs84", "utm32_wgs84"},
    {"kp2000j", "dktm2"},
    {"utm32Nwgs84", "geoEwgs84"},
    {"geoEwgs84", "utm32Nwgs84"},
    {"utm32Eeuref89", "utm33Nwgs84", 1},
    {"utm32_euref89", "geo_euref89", -1},
    {"utm32_euref89", "s34j"},
    {"s34j", "utm32_euref89"},
    {"s34j", "s34s"},
    {"tc32_ed50", "utm32_euref89"},
    {"DK_utm32Heuref89_h_dvr90", "geoEeuref89"},
    {"geoHeuref89_h_msl", "geoEeuref89", -1},  // a flat plan with no step: only the height kind
    // Seven-parameter shifts both ways, and chains through ED50's own shift.
    {"geo_rt90g", "utm32_euref89"},
    {"geo_rt90g", "crt_ed50"},
    {"utm32_ed50", "geo_euref89"},
    {"geo_ed50", "utm33_wgs84"},
    {"crt_ed50", "crt_rt90g"},
    // Heights through the geoid with a datum change before the look-up, both ways, with the
    // geoid height asked for, and with a cartesian output.
    {"utm32Neuref89", "geoEeuref89"},
    {"geoEeuref89", "utm33Neuref89"},
    {"utm32Nwgs84", "geoEwgs84", 1},
    {"geoNwgs84", "crt_euref89"},
    {"geoNwgs84", "crt_euref89", 1},
    {"utm32Ned50", "geoEed50"},
    {"geoEed50", "utm32Ned50", 1},
};

bool is_angle(const geo_lab& l) { return l.u_c_lab.cstm == 2; }

// Points of the input label: a grid over Denmark and its seas with heights, one point far east
// (outside every zone of the area, warnings and the -3 cut-off), and points that are no
// numbers.
struct Points {
  std::vector<double> n, e, h;
};
Points points_of(const geo_lab& in) {
  const geo_lab geo = label("geo_euref89");
  geoid_set set{};
  Points p;
  auto add = [&](double lat, double lon, double h) {
    double n, e, hh, g;
    if (gd_trans(&geo, &in, lat * kDeg, lon * kDeg, h, &n, &e, &hh, &g, -1, &set, "", nullptr) <
        ST_TOLERANCE)
      return;
    p.n.push_back(n);
    p.e.push_back(e);
    p.h.push_back(h);
  };
  for (int i = 0; i < 9; ++i)
    for (int j = 0; j < 7; ++j) add(54.2 + 0.5 * i, 7.5 + 1.3 * j, 5.0 * ((i + j) % 7) - 2.0);
  add(56.0, 24.0, 0.0);
  add(0.0, 69.0, 0.0);  // UTM 32 degraded (warning -1)
  add(0.0, 84.0, 0.0);
  add(0.0, 100.0, 0.0);  // beyond UTM 32's cut-off (-3)
  add(20.0, 60.0, 0.0);
  geoid_c(&set, 0, nullptr);
  const double n0 = p.n[0], e0 = p.e[0];
  const bool ang = is_angle(in);
  for (auto [n, e] : std::vector<std::array<double, 2>>{
           {kNaN, e0}, {n0, kInf}, {ang ? 55 * kDeg : n0, ang ? 170 * kDeg : 3.0e7},
           {ang ? 89.9 * kDeg : 9.9e6, ang ? 100 * kDeg : -2.0e7},
           {ang ? 95 * kDeg : n0, ang ? 10 * kDeg : -1.0e12}}) {  // beyond a pole
    p.n.push_back(n);
    p.e.push_back(e);
    p.h.push_back(0.0);
  }
  return p;
}

struct Want {
  std::vector<double> n, e, h, g;
  std::vector<int32_t> st;
  std::string report;
};

// The loop of gd_trans over count points (cycling through the pair's points).
Want loop(const geo_lab& in, const geo_lab& out, const Points& p, size_t count, int8_t request) {
  Want w;
  geoid_set set{};
  Capture cap;
  for (size_t k = 0; k < count; ++k) {
    const size_t i = k % p.n.size();
    double n, e, h, g;
    w.st.push_back(gd_trans(&in, &out, p.n[i], p.e[i], p.h[i], &n, &e, &h, &g, request, &set,
                            "batch", cap.stream()));
    w.n.push_back(n);
    w.e.push_back(e);
    w.h.push_back(h);
    w.g.push_back(g);
  }
  w.report = cap.text();
  geoid_c(&set, 0, nullptr);
  return w;
}

Want batch(const geo_lab& in, const geo_lab& out, const Points& p, size_t count, int8_t request) {
  std::vector<double> n(count), e(count), h(count);
  for (size_t k = 0; k < count; ++k) {
    n[k] = p.n[k % p.n.size()];
    e[k] = p.e[k % p.n.size()];
    h[k] = p.h[k % p.n.size()];
  }
  Want w;
  w.n.assign(count, -7.0);
  w.e.assign(count, -7.0);
  w.h.assign(count, -7.0);
  w.g.assign(count, -7.0);
  w.st.assign(count, 99);
  geoid_set set{};
  Capture cap;
  int worst = gd_trans_n(&in, &out, count, n.data(), 0, e.data(), 0, h.data(), 0, w.n.data(), 0,
                         w.e.data(), 0, w.h.data(), 0, w.g.data(), 0, w.st.data(), 0, request,
                         &set, "batch", cap.stream());
  int lowest = 0;
  for (int32_t s : w.st) lowest = std::min(lowest, static_cast<int>(s));
  EXPECT_EQ(worst, lowest);
  w.report = cap.text();
  geoid_c(&set, 0, nullptr);
  return w;
}

// Differences as text, empty when the batch is the loop within the tolerances. Coordinates in
// metres are held to 5e-9 m: the vector kernels' elementary functions are exact to 1-3 units
// in the last place where the C library's are rounded correctly, which moves a point by up to
// about 3e-9 m (one unit of a northing of 6e6 m is 9.3e-10 m, so 1e-9 m would ask for
// identical arithmetic). Heights and geoid heights too: an ellipsoidal height taken back from
// cartesian coordinates of 6e6 m carries the same few units.
std::string differences(const Want& a, const Want& b, bool angles_out) {
  auto near = [](double x, double y, double t) {
    return (std::isnan(x) && std::isnan(y)) || x == y || std::fabs(x - y) <= t;
  };
  auto tol = [&](double, double) { return angles_out ? 1e-14 : 5e-9; };
  std::string d;
  for (size_t k = 0; k < a.st.size(); ++k) {
    if (a.st[k] != b.st[k] || !near(a.n[k], b.n[k], tol(a.n[k], b.n[k])) ||
        !near(a.e[k], b.e[k], tol(a.e[k], b.e[k])) ||
        !near(a.h[k], b.h[k], 5e-9) || !near(a.g[k], b.g[k], 5e-9)) {
      char line[320];
      std::snprintf(line, sizeof line,
                    "point %zu: status %d/%d N %.17g/%.17g E %.17g/%.17g H %.17g/%.17g G %.17g/%.17g\n", k,
                    a.st[k], b.st[k], a.n[k], b.n[k], a.e[k], b.e[k], a.h[k], b.h[k], a.g[k], b.g[k]);
      d += line;
      if (d.size() > 2000) break;
    }
  }
  if (a.report != b.report) d += "reports differ:\n--- loop\n" + a.report + "--- batch\n" + b.report;
  return d;
}

TEST(GdTransN, EqualsLoopOfGdTransForEveryPairAndBlockSize) {
  for (const Pair& pr : kPairs) {
    SCOPED_TRACE(std::string(pr.from) + " -> " + pr.to);
    const geo_lab in = label(pr.from), out = label(pr.to);
    const Points p = points_of(in);
    ASSERT_GT(p.n.size(), 20u);
    for (size_t count : {size_t{1}, size_t{7}, kBlock, kBlock + 1, 3 * kBlock + 5}) {
      SCOPED_TRACE(count);
      const Want a = loop(in, out, p, count, pr.request);
      const Want b = batch(in, out, p, count, pr.request);
      EXPECT_EQ(differences(a, b, is_angle(out)), "");
    }
  }
}

// The table covers what it claims: clean points, warnings and failures of every kind.
TEST(GdTransN, CasesPassWarnAndFail) {
  const geo_lab in = label("geo_euref89"), out = label("utm32_euref89");
  const Points p = points_of(in);
  const Want w = batch(in, out, p, p.n.size(), 0);
  int clean = 0, warn = 0, fail = 0;
  for (int32_t s : w.st) (s == 0 ? clean : s >= ST_TOLERANCE ? warn : fail)++;
  EXPECT_GT(clean, 40);
  EXPECT_GE(warn, 1);
  EXPECT_GE(fail, 3);
  EXPECT_NE(w.report.find("batch"), std::string::npos);
}

// A point's result does not depend on the plan the thread held before the call or on whether
// the geoid set was open: the first call plans (its first point goes through the planning
// path), later ones find the plan (and the set) in place; all give the same bits.
TEST(GdTransN, SameBitsWithAndWithoutAPlanInPlace) {
  for (const Pair& pr : kPairs) {
    SCOPED_TRACE(std::string(pr.from) + " -> " + pr.to);
    const geo_lab in = label(pr.from), out = label(pr.to);
    const geo_lab other = label("geo_wgs84");
    const Points p = points_of(in);
    double n, e, h, g;
    gd_trans(&other, &other, 0.9, 0.2, 0.0, &n, &e, &h, &g, 0, nullptr, "", nullptr);
    const Want first = batch(in, out, p, 9, pr.request);
    const Want again = batch(in, out, p, 9, pr.request);
    // And with the geoid set left open by an earlier call.
    std::vector<double> nn(9), ee(9), hh(9);
    std::vector<int32_t> st(9);
    geoid_set set{};
    for (int call = 0; call < 2; ++call)
      gd_trans_n(&in, &out, 9, p.n.data(), 0, p.e.data(), 0, p.h.data(), 0, nn.data(), 0,
                 ee.data(), 0, hh.data(), 0, nullptr, 0, st.data(), 0, pr.request, &set, "",
                 nullptr);
    geoid_c(&set, 0, nullptr);
    for (size_t k = 0; k < 9; ++k) {
      SCOPED_TRACE(k);
      EXPECT_EQ(first.st[k], again.st[k]);
      EXPECT_EQ(std::memcmp(&first.n[k], &again.n[k], sizeof(double)), 0);
      EXPECT_EQ(std::memcmp(&first.e[k], &again.e[k], sizeof(double)), 0);
      EXPECT_EQ(std::memcmp(&first.h[k], &again.h[k], sizeof(double)), 0);
      EXPECT_EQ(first.st[k], st[k]);
      EXPECT_EQ(std::memcmp(&first.n[k], &nn[k], sizeof(double)), 0);
      EXPECT_EQ(std::memcmp(&first.e[k], &ee[k], sizeof(double)), 0);
      EXPECT_EQ(std::memcmp(&first.h[k], &hh[k], sizeof(double)), 0);
    }
  }
}

// Interleaved N, E, H records transformed in place, and a null height, ghgt and status.
TEST(GdTransN, StridedInPlaceAndOptionalArrays) {
  const geo_lab in = label("utm32_euref89"), out = label("geo_rt90g");
  const Points p = points_of(in);
  const size_t count = p.n.size();
  std::vector<std::array<double, 3>> rec(count);
  for (size_t k = 0; k < count; ++k) rec[k] = {p.n[k], p.e[k], p.h[k]};
  std::vector<int32_t> st(count);
  const size_t s = sizeof rec[0];
  gd_trans_n(&in, &out, count, &rec[0][0], s, &rec[0][1], s, &rec[0][2], s, &rec[0][0], s,
             &rec[0][1], s, &rec[0][2], s, nullptr, 0, st.data(), 0, 0, nullptr, "", nullptr);
  const Want w = loop(in, out, p, count, 0);
  for (size_t k = 0; k < count; ++k) {
    SCOPED_TRACE(k);
    ASSERT_EQ(st[k], w.st[k]);
    if (st[k] < ST_TOLERANCE) continue;
    EXPECT_NEAR(rec[k][0], w.n[k], 1e-14);
    EXPECT_NEAR(rec[k][1], w.e[k], 1e-14);
    EXPECT_NEAR(rec[k][2], w.h[k], 5e-9);
  }

  // Without heights every point is taken at height 0; only N and E are written.
  std::vector<double> n(count), e(count);
  EXPECT_GE(gd_trans_n(&in, &out, 7, p.n.data(), 0, p.e.data(), 0, nullptr, 0, n.data(), 0,
                       e.data(), 0, nullptr, 0, nullptr, 0, nullptr, 0, 0, nullptr, "", nullptr),
            ST_TOLERANCE);
  double n0, e0, h0, g0;
  gd_trans(&in, &out, p.n[3], p.e[3], 0.0, &n0, &e0, &h0, &g0, 0, nullptr, "", nullptr);
  EXPECT_NEAR(n[3], n0, 1e-14);
  EXPECT_NEAR(e[3], e0, 1e-14);
}

TEST(GdTransN, MissingArraysAndEmptyRuns) {
  const geo_lab in = label("utm32_euref89"), out = label("utm33_euref89");
  double n = 6e6, e = 5e5, no = 1, eo = 2;
  Capture cap;
  EXPECT_EQ(gd_trans_n(&in, &out, 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0,
                       nullptr, 0, nullptr, 0, nullptr, 0, 0, nullptr, "", cap.stream()),
            0);
  EXPECT_EQ(gd_trans_n(&in, &out, 1, &n, 0, nullptr, 0, nullptr, 0, &no, 0, &eo, 0, nullptr, 0,
                       nullptr, 0, nullptr, 0, 0, nullptr, "u", cap.stream()),
            ST_ILLEGAL);
  EXPECT_NE(cap.text().find("gd_trans_n(no input or output)"), std::string::npos);
  EXPECT_EQ(no, 1);
  EXPECT_EQ(gd_trans_n(&in, &out, 1, &n, 0, &e, 0, nullptr, 0, nullptr, 0, &eo, 0, nullptr, 0,
                       nullptr, 0, nullptr, 0, 0, nullptr, "u", nullptr),
            ST_ILLEGAL);
}

// A small geoid made here as the standard list (54..57 N, 8..11 E, one degree) with a hole
// (the fill value) and a node that is no number: geoid chains in blocks against the loop for
// points inside the table, in cells with a bad corner, and outside the table.
class GdTransNGeoid : public gk::test::TableDir {
 protected:
  void SetUp() override {
    TableDir::SetUp();
    write("manager.tab",
          "#geoid  manager  777\nSTD  STD\nSTD list\ngeobad.01\nstop\nREC_TABLE\n"
          "geobad.01  2  0  8  3  geo_euref89  \"geoid with a hole and a NaN\"\nstop\n");
    const auto value = [](double B, double L) {
      if (B == 56 && L == 9) return 9999.99;
      if (B == 55 && L == 10) return std::nan("");
      return 10.0 + 0.5 * B + 0.25 * L;
    };
    write("in.txt", gk::test::table_text("geobad.01", 54, 57, 8, 11, 1, 1, "geo_euref89", value, 12));
    FILE* in = std::fopen(path("in.txt").c_str(), "r");
    FILE* trace = std::fopen(path("trace.txt").c_str(), "w");
    char report[GK_STATUS_LNG] = "";
    const int r = tab_adm_f("geobad.01", 'b', 0, 1, (dir_.string() + "/").c_str(), in, trace, report);
    std::fclose(in);
    std::fclose(trace);
    ASSERT_EQ(r, 0) << report;
  }
};

TEST_F(GdTransNGeoid, HolesNaNNodesAndPointsOutsideAsTheLoop) {
  const Pair pairs[] = {{"utm32Neuref89", "geoEeuref89"},
                        {"geoEeuref89", "utm32Neuref89", 1},
                        {"geoNeuref89", "crt_euref89"}};
  const geo_lab geo = label("geo_euref89");
  for (const Pair& pr : pairs) {
    SCOPED_TRACE(std::string(pr.from) + " -> " + pr.to);
    const geo_lab in = label(pr.from), out = label(pr.to);
    Points p;
    for (double lat = 53.55; lat < 57.5; lat += 0.2)
      for (double lon = 7.55; lon < 11.5; lon += 0.2) {
        double n, e, h;
        ASSERT_EQ(gd_trans(&geo, &in, lat * kDeg, lon * kDeg, 0.0, &n, &e, &h, nullptr, -1,
                           nullptr, "", nullptr),
                  0);
        p.n.push_back(n);
        p.e.push_back(e);
        p.h.push_back(3.0 * lat - 2.0 * lon);
      }
    for (size_t count : {size_t{7}, kBlock + 1, p.n.size()}) {
      SCOPED_TRACE(count);
      const Want a = loop(in, out, p, count, pr.request);
      const Want b = batch(in, out, p, count, pr.request);
      EXPECT_EQ(differences(a, b, is_angle(out)), "");
      if (count != p.n.size()) continue;
      // What the case claims: clean points, the no-data failure and the one outside the table.
      int clean = 0, area = 0, other = 0;
      for (int32_t st : b.st) (st == 0 ? clean : st == ST_TABLE_AREA ? area : other)++;
      EXPECT_EQ(other, 0);
      EXPECT_GT(clean, 30);
      EXPECT_GT(area, 100);
      EXPECT_NE(b.report.find("grid_val(no data)"), std::string::npos);
      EXPECT_NE(b.report.find("grid_val(geobad.01)"), std::string::npos);
    }
    // The set's counts of values used and holes met are the loop's.
    geoid_set sa{}, sb{};
    const size_t count = p.n.size();
    std::vector<double> n(count), e(count), h(count);
    for (size_t k = 0; k < count; ++k)
      gd_trans(&in, &out, p.n[k], p.e[k], p.h[k], &n[k], &e[k], &h[k], nullptr, pr.request, &sa,
               "", nullptr);
    gd_trans_n(&in, &out, count, p.n.data(), 0, p.e.data(), 0, p.h.data(), 0, n.data(), 0,
               e.data(), 0, h.data(), 0, nullptr, 0, nullptr, 0, pr.request, &sb, "", nullptr);
    EXPECT_GT(sa.tables[0].used, 30);
    EXPECT_EQ(sb.tables[0].used, sa.tables[0].used);
    EXPECT_EQ(sb.holes, sa.holes);
    geoid_c(&sa, 0, nullptr);
    geoid_c(&sb, 0, nullptr);
  }
}

// Four threads, each with its own pairs, each against the serial loop.
TEST(GdTransN, FourThreadsEachGetTheLoopsResults) {
  constexpr int kThreads = 4;
  constexpr size_t kCount = kBlock + 37;
  struct Job {
    geo_lab in, out;
    Points p;
    int8_t request;
    Want want;
  };
  std::vector<Job> jobs;
  for (size_t i = 0; i < std::size(kPairs); i += 3) {
    Job j{label(kPairs[i].from), label(kPairs[i].to), {}, kPairs[i].request, {}};
    j.p = points_of(j.in);
    j.want = loop(j.in, j.out, j.p, kCount, j.request);
    jobs.push_back(std::move(j));
  }
  std::barrier start(kThreads);
  std::vector<std::string> faults(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      start.arrive_and_wait();
      for (size_t i = t; i < jobs.size() * 2; i += kThreads) {
        const Job& j = jobs[i % jobs.size()];
        faults[t] += differences(j.want, batch(j.in, j.out, j.p, kCount, j.request), is_angle(j.out));
      }
    });
  }
  for (std::thread& th : threads) th.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(faults[t], "") << "thread " << t;
}

}  // namespace
