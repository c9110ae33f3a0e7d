// gd_trans from several threads at once: each thread parses its own labels and runs its own
// label pairs (projections, datum shifts, geoid heights, Danish chains, failing points) while
// the others do the same, and every result must be bit for bit that of a serial run.
// Also built under ThreadSanitizer by `make test-tsan`.
#include <gtest/gtest.h>

#include <array>
#include <barrier>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "geokern.h"

namespace {

constexpr double kDeg = 3.14159265358979323846 / 180.0;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct Pair {
  const char* from;
  const char* to;
  int8_t request;
  std::vector<std::array<double, 3>> points;
};

// Points around Denmark in each label's own units, a few outside every zone, and a NaN.
std::vector<Pair> pairs() {
  const std::vector<std::array<double, 3>> utm32 = {
      {6175804.022, 724351.929, 10.0}, {6220000.0, 500000.0, 0.0},  {6100000.0, 550000.0, 55.5},
      {6400000.0, 450000.0, -3.0},     {6175804.0, 3.0e7, 0.0},     {kNaN, 500000.0, 0.0}};
  const std::vector<std::array<double, 3>> geo = {{55.6761 * kDeg, 12.5683 * kDeg, 12.0},
                                                  {56.0 * kDeg, 9.0 * kDeg, 40.0},
                                                  {57.5 * kDeg, 10.5 * kDeg, 0.0},
                                                  {55.0 * kDeg, 170.0 * kDeg, 0.0},
                                                  {55.0 * kDeg, kNaN, 0.0}};
  const std::vector<std::array<double, 3>> s34j = {
      {186000.0, 215000.0, 0.0}, {150000.0, 250000.0, 0.0}, {9.0e6, 9.0e6, 0.0}};
  return {
      {"utm32_euref89", "utm33_euref89", 0, utm32},
      {"utm33_euref89", "utm32_euref89", 0, {{6172711.7859, 347090.9387, 0.0}}},
      {"geo_euref89", "utm32_euref89", 0, geo},
      {"utm32_euref89", "geo_ed50", 0, utm32},
      {"utm32_euref89", "utm32_ed50", 0, utm32},
      {"crt_euref89", "geo_ed50", 0, {{3513638.0, 778956.0, 5248216.0}}},
      {"utm32Nwgs84", "geoEwgs84", 0, utm32},
      {"geoEwgs84", "utm32Nwgs84", 0, geo},
      {"utm32_euref89", "s34j", 0, utm32},
      {"s34j", "utm32_euref89", 0, s34j},
      {"s34j", "tc32_ed50", 0, s34j},
      {"utm32_euref89", "geo_euref89", 1, utm32},
  };
}

struct Result {
  double n, e, h, g;
  int st;
};

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

std::vector<Result> run_pair(const Pair& p, geoid_set& set) {
  geo_lab in{}, out{};
  EXPECT_EQ(conv_lab(p.from, &in, ""), CRD_LAB) << p.from;
  EXPECT_EQ(conv_lab(p.to, &out, ""), CRD_LAB) << p.to;
  std::vector<Result> r;
  for (const auto& pt : p.points) {
    Result x{};
    x.st = gd_trans(&in, &out, pt[0], pt[1], pt[2], &x.n, &x.e, &x.h, &x.g, p.request, &set, "",
                    nullptr);
    r.push_back(x);
  }
  return r;
}

// Differences from the serial results, as text (empty when every bit agrees).
std::string compare(const std::vector<Result>& want, const std::vector<Result>& got,
                    const Pair& p) {
  std::string d;
  for (size_t i = 0; i < want.size() && i < got.size(); ++i) {
    const Result &a = want[i], &b = got[i];
    if (a.st != b.st || !same_bits(a.n, b.n) || !same_bits(a.e, b.e) || !same_bits(a.h, b.h) ||
        !same_bits(a.g, b.g))
      d += std::string(p.from) + " -> " + p.to + " point " + std::to_string(i) + ": status " +
           std::to_string(b.st) + " (serial " + std::to_string(a.st) + ")\n";
  }
  if (want.size() != got.size()) d += "result count differs\n";
  return d;
}

TEST(GdThreads, EveryThreadGetsTheSerialResults) {
  const std::vector<Pair> ps = pairs();
  std::vector<std::vector<Result>> serial;
  {
    geoid_set set{};
    for (const Pair& p : ps) serial.push_back(run_pair(p, set));
    geoid_c(&set, 0, nullptr);
  }
  // The serial run itself is what a reader expects: warnings and failures where they belong.
  ASSERT_EQ(serial[0][0].st, 0);
  EXPECT_LT(serial[0][4].st, ST_TOLERANCE);  // far outside the zone
  EXPECT_LT(serial[0][5].st, ST_TOLERANCE);  // NaN
  EXPECT_EQ(serial[6][0].st, 0);             // geoid height found
  EXPECT_GT(std::fabs(serial[6][0].h - 10.0), 30.0);
  EXPECT_GE(serial[8][1].st, ST_TOLERANCE);  // Danish chain (Jutland)

  constexpr int kThreads = 8;
  constexpr int kRounds = 12;
  std::barrier start(kThreads);
  std::vector<std::string> faults(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      geoid_set set{};
      start.arrive_and_wait();
      // Each thread alternates between two pairs of its own, so its plan changes under way
      // while the others plan and run theirs.
      for (int round = 0; round < kRounds && faults[t].empty(); ++round) {
        const size_t k = (t + (round % 2) * (kThreads / 2 + 1)) % ps.size();
        faults[t] += compare(serial[k], run_pair(ps[k], set), ps[k]);
      }
      geoid_c(&set, 0, nullptr);
    });
  }
  for (std::thread& th : threads) th.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(faults[t], "") << "thread " << t;
}

// Unit descriptors and table directory readers used by label parsing, from many threads: each
// thread's set_tpd result stays its own until it copies it.
TEST(GdThreads, UnitDescriptorIsPerThread) {
  constexpr int kThreads = 4;
  std::barrier start(kThreads);
  std::vector<int> bad(kThreads, 0);
  std::vector<std::thread> threads;
  const char* units[kThreads] = {"sx", "m", "gon", "km"};
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      start.arrive_and_wait();
      for (int i = 0; i < 2000; ++i) {
        const tpd* d = set_tpd(units[t], 4, 3);
        const tpd mine = *d;
        const tpd again = *set_tpd(units[t], 4, 3);
        if (std::memcmp(&mine, &again, sizeof mine) != 0 || mine.gf == 0) ++bad[t];
        if (gettabdir()[0] == '\0') ++bad[t];
      }
    });
  }
  for (std::thread& th : threads) th.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(bad[t], 0) << units[t];
}

}  // namespace
