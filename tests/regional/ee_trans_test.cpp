// The Estonian state machine and its polynomial links: planned steps, refusals, round trips
// over every pair of systems, the tables against their public model (PROJ's cs2cs values), the
// boxes of eetmtu_g, plan reuse per thread and the general driver.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "ee_fe_fixture.hpp"
#include "geokern.h"
#include "regional/dk_tables.hpp"
#include "regional/ee_plan.hpp"
#include "regional/ee_tables.hpp"
#include "regional/provisional.hpp"

namespace {

using eefe::kDeg;
using eefe::label;
using eefe::metres;

// Every system of the machine, utm35 with and without its region prefix.
const char* const kSystems[] = {"EE_utm35_euref89",
                                "utm35_euref89",
                                "eetm27",
                                "eetm24",
                                "eetm21",
                                "eetm0",
                                "eetm1",
                                "eetm2",
                                "eegeo",
                                "tm27_eeold42",
                                "tm24_eeold42",
                                "tm21_eeold42",
                                "geo_eeold42",
                                "eelmne",
                                "eelmse",
                                "geo_eepv37"};

bool uses_mode3(const geo_lab* a, const geo_lab* b) {
  int act[48];
  const int n = gk::ee::plan_actions(a, b, act, 48);
  return std::any_of(act, act + std::min(n, 48), [](int x) { return x == 13 || x == 14; });
}

// --- planned steps --------------------------------------------------------------------------

TEST(EePlan, StepsOfEachKindOfPair) {
  const struct {
    const char* from;
    const char* to;
    std::vector<int> steps;
  } cases[] = {
      // tm24 -> geographic -> tm27; tm27 -> eetm27 (+2) -> utm35 (+1); no last walk.
      {"tm24_eeold42", "utm35_euref89", {7, 4, 0, 11, 10, 0}},
      // eelmse -> geographic -> eelmne; eelmne -> utm35 (+3) -> eetm27 (-1).
      {"eelmse", "eetm27", {7, 6, 0, 14, 9, 0}},
      {"eetm24", "eetm21", {7, 8}},  // one walk in family 1, through the geographic state
      {"eetm27", "eetm27", {0}},
      {"geo_eepv37", "eelmse", {8, 0}},         // geo on eepv37 is family 3 state 2
      {"geo_eeold42", "tm27_eeold42", {4, 0}},  // geo on eeold42 is family 2 state 2
      {"utm35_euref89", "eelmse", {13, 0, 5, 8, 0}},
      {"eegeo", "tm21_eeold42", {2, 0, 12, 0, 3, 8}},
      {"eelmne", "tm27_eeold42", {14, 9, 12, 0}},
      {"EE_utm35_euref89", "utm35_euref89", {0}},
  };
  for (const auto& c : cases) {
    const geo_lab* a = label(c.from);
    const geo_lab* b = label(c.to);
    ASSERT_NE(a, nullptr) << c.from;
    ASSERT_NE(b, nullptr) << c.to;
    int act[32];
    const int n = gk::ee::plan_actions(a, b, act, 32);
    ASSERT_GE(n, 0) << c.from << " -> " << c.to;
    EXPECT_EQ(std::vector<int>(act, act + n), c.steps) << c.from << " -> " << c.to;
  }
  // Four square tables of 4, 3, 3 and 3 states.
  const int sides[] = {4, 3, 3, 3};
  for (int k = 0; k < 4; ++k) EXPECT_EQ(gk::ee::family_size(gk::ee::kFamilies[k]), sides[k]);
}

// --- refusals -------------------------------------------------------------------------------

TEST(EeTrans, RefusedLabelsWriteNothing) {
  const struct {
    const char* from;
    const char* to;
    const char* text;
  } cases[] = {
      {"eetm27", "utm33_euref89", "ee_trans(unknown o-label)"},
      {"s34j", "eetm27", "ee_trans(unknown i-label)"},
      {"eetm27", "fk54", "ee_trans(unknown o-label)"},  // another region's system
      {"eetm27", "utm35_eeref89", "ee_trans(missing : EE_ or ill_lab)"},
      {"utm35_eeref89", "eetm27", "ee_trans(missing : EE_ or ill_lab)"},
      {"eecrt", "eecrt", "ee_trans(crt_) ILLEGAL"},  // also when both labels are the same
      {"crt_eeold42", "eetm27", "ee_trans(crt_) ILLEGAL"},
      {"eetm27", "crt_eepv37", "ee_trans(crt_) ILLEGAL"},
      // geo and tm zones on a datum the machine does not serve would be taken for another.
      {"geo_eesti42", "eetm27", "ee_trans(unknown i-label)"},
      {"tm27_euref89", "eetm27", "ee_trans(unknown i-label)"},
      {"eetm27", "utm35_ed50", "ee_trans(unknown o-label)"},
  };
  for (const auto& c : cases) {
    const geo_lab* a = label(c.from);
    const geo_lab* b = label(c.to);
    ASSERT_NE(a, nullptr) << c.from;
    ASSERT_NE(b, nullptr) << c.to;
    double N = -1, E = -1, H = -1;
    int st = 0;
    const std::string rep = eefe::report_of(
        [&](FILE* f) { return ee_trans(a, b, 6500000, 5500000, 3, &N, &E, &H, "pt 7", f); }, &st);
    EXPECT_EQ(st, ST_ILLEGAL) << c.from << " -> " << c.to;
    EXPECT_NE(rep.find(c.text), std::string::npos) << c.from << " -> " << c.to << ": " << rep;
    EXPECT_EQ(N, -1.0);
    EXPECT_EQ(E, -1.0);
    EXPECT_EQ(H, -1.0);
  }
  geo_lab not_crd{};
  double N = -1, E = -1, H = -1;
  int st = 0;
  const std::string rep = eefe::report_of(
      [&](FILE* f) { return ee_trans(&not_crd, label("eetm27"), 1, 1, 1, &N, &E, &H, "", f); },
      &st);
  EXPECT_EQ(st, ST_ILLEGAL);
  EXPECT_NE(rep.find("ee_trans(i/o labels error)"), std::string::npos) << rep;
  EXPECT_EQ(ee_trans(nullptr, label("eetm27"), 1, 1, 1, &N, &E, &H, "", nullptr), ST_ILLEGAL);
  EXPECT_EQ(N, -1.0);
}

TEST(EeTrans, BadPointsFailWithoutCrashing) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  for (const char* to : {"utm35_euref89", "tm24_eeold42", "eelmse", "eegeo"}) {
    double N = -1, E = -1, H = -1;
    int st = 0;
    const std::string rep = eefe::report_of(
        [&](FILE* f) {
          return ee_trans(label("eetm27"), label(to), nan, 5.4e6, 0, &N, &E, &H, "", f);
        },
        &st);
    EXPECT_EQ(st, ST_ILLEGAL) << to;
    EXPECT_NE(rep.find("ee_trans(coordinates not finite)"), std::string::npos) << rep;
    EXPECT_EQ(ee_trans(label("eetm27"), label(to), 6.5e6, inf, 0, &N, &E, &H, "", nullptr),
              ST_ILLEGAL);
    EXPECT_EQ(N, -1.0);
    EXPECT_EQ(H, -1.0);
  }
  // Far outside every table's box: the steps refuse, the status says so.
  for (const char* to : {"utm35_euref89", "tm24_eeold42", "eelmse"}) {
    double N, E, H;
    EXPECT_EQ(ee_trans(label("eetm27"), label(to), 1000000, 5400000, 0, &N, &E, &H, "", nullptr),
              ST_BOUNDARY_SERIOUS)
        << to;
  }
}

// --- round trips over every pair ------------------------------------------------------------

struct Site {
  const char* name;
  double lat, lon;  // ETRS89, degrees
  bool lambert;     // inside the outer box of the eelmne link
  int least;        // the lowest status expected: -1 in the border zone of a box
};
const Site kSites[] = {{"Rakvere", 59.0, 26.3, true, 0},
                       {"Tartu", 58.38, 26.72, true, ST_BOUNDARY_INACCURATE},
                       {"Saaremaa", 58.3, 22.6, false, ST_BOUNDARY_INACCURATE}};

TEST(EeTrans, EveryPairRunsAndComesBack) {
  const geo_lab* hub = label("utm35_euref89");
  ASSERT_NE(hub, nullptr);
  for (const Site& s : kSites) {
    double hN, hE;
    ASSERT_EQ(ptg(hub, -1, s.lat * kDeg, s.lon * kDeg, &hN, &hE, "", nullptr), 0);
    std::vector<const char*> systems;
    std::vector<std::pair<double, double>> pts;
    for (const char* name : kSystems) {
      const geo_lab* l = label(name);
      ASSERT_NE(l, nullptr) << name;
      int a[48];
      const int n = gk::ee::plan_actions(hub, l, a, 48);
      const bool lambert = std::any_of(a, a + std::max(0, n), [](int x) { return x == 13; });
      if (lambert && !s.lambert) continue;
      double N, E, H;
      ASSERT_GE(ee_trans(hub, l, hN, hE, 0, &N, &E, &H, "", nullptr), s.least)
          << s.name << ": utm35 -> " << name;
      systems.push_back(name);
      pts.emplace_back(N, E);
    }
    for (size_t i = 0; i < systems.size(); ++i)
      for (size_t j = 0; j < systems.size(); ++j) {
        const geo_lab* a = label(systems[i]);
        const geo_lab* b = label(systems[j]);
        const auto [N0, E0] = pts[i];
        double N1, E1, H1, N2, E2, H2;
        const int s1 = ee_trans(a, b, N0, E0, 12.5, &N1, &E1, &H1, "", nullptr);
        const int s2 = ee_trans(b, a, N1, E1, 12.5, &N2, &E2, &H2, "", nullptr);
        const std::string what = std::string(s.name) + ": " + systems[i] + " <-> " + systems[j];
        ASSERT_GE(s1, s.least) << what;
        ASSERT_GE(s2, s.least) << what;
        EXPECT_EQ(H1, 12.5);
        EXPECT_EQ(H2, 12.5);
        // The tolerance of the tables used: 1 mm, 4 cm for the eelmne link.
        const double tol = uses_mode3(a, b) ? 0.04 : 0.001;
        EXPECT_NEAR(N2 * metres(a), N0 * metres(a), tol) << what;
        EXPECT_NEAR(E2 * metres(a), E0 * metres(a), tol) << what;
        // The direct route agrees with the one through the hub.
        EXPECT_NEAR(N1 * metres(b), pts[j].first * metres(b), tol) << what;
        EXPECT_NEAR(E1 * metres(b), pts[j].second * metres(b), tol) << what;
      }
  }
}

TEST(EeTrans, ProjectionStepsAreThePtgChain) {
  // Within a family the machine only projects: eetm24 -> eetm21 is ptg +1 then ptg -1.
  const geo_lab* a = label("eetm24");
  const geo_lab* b = label("eetm21");
  double lat, lon, N, E, n, e, H;
  ASSERT_EQ(ptg(a, 1, 6480000, 520000, &lat, &lon, "", nullptr), 0);
  ASSERT_EQ(ptg(b, -1, lat, lon, &n, &e, "", nullptr), 0);
  ASSERT_EQ(ee_trans(a, b, 6480000, 520000, 0, &N, &E, &H, "", nullptr), 0);
  EXPECT_NEAR(N, n, 1e-9);
  EXPECT_NEAR(E, e, 1e-9);
}

TEST(EeTrans, PlanReuseIsPerThread) {
  const geo_lab* a = label("tm24_eeold42");
  const geo_lab* b = label("eelmse");
  const geo_lab* c = label("eetm1");
  const geo_lab* u = label("utm35_euref89");
  double ref_ab[2], ref_uc[2], H;
  ASSERT_EQ(ee_trans(a, b, 6480000, 8620000, 0, &ref_ab[0], &ref_ab[1], &H, "", nullptr), 0);
  ASSERT_EQ(ee_trans(u, c, 6540000, 570000, 0, &ref_uc[0], &ref_uc[1], &H, "", nullptr), 0);
  // Two threads alternate nothing between them: each keeps its own plan, so every point of
  // each stream comes out as the reference.
  int bad_ab = 0, bad_uc = 0;
  std::thread t1([&] {
    for (int k = 0; k < 300; ++k) {
      double N, E, h;
      ee_trans(a, b, 6480000, 8620000, 0, &N, &E, &h, "", nullptr);
      bad_ab += N != ref_ab[0] || E != ref_ab[1];
    }
  });
  std::thread t2([&] {
    for (int k = 0; k < 300; ++k) {
      double N, E, h;
      ee_trans(u, c, 6540000, 570000, 0, &N, &E, &h, "", nullptr);
      bad_uc += N != ref_uc[0] || E != ref_uc[1];
    }
  });
  t1.join();
  t2.join();
  EXPECT_EQ(bad_ab, 0);
  EXPECT_EQ(bad_uc, 0);
  // A refused pair leaves the plan in force untouched.
  double N, E;
  ASSERT_EQ(ee_trans(a, b, 6480000, 8620000, 0, &N, &E, &H, "", nullptr), 0);
  EXPECT_EQ(ee_trans(a, label("s34j"), 6480000, 8620000, 0, &N, &E, &H, "", nullptr), ST_ILLEGAL);
  ASSERT_EQ(ee_trans(a, b, 6480000, 8620000, 0, &N, &E, &H, "", nullptr), 0);
  EXPECT_EQ(N, ref_ab[0]);
  EXPECT_EQ(E, ref_ab[1]);
}

TEST(EeTrans, ProvisionalTablesAreCounted) {
  const geo_lab* a = label("eetm27");
  const geo_lab* u = label("utm35_euref89");
  EXPECT_TRUE(gk::ee::is_provisional(a, u));
  EXPECT_FALSE(gk::ee::is_provisional(label("eetm24"), label("eegeo")));
  double N, E, H;
  auto before = gk::regional::provisional_uses();
  ee_trans(label("eetm24"), label("eegeo"), 6480000, 520000, 0, &N, &E, &H, "", nullptr);
  EXPECT_EQ(gk::regional::provisional_uses(), before);
  ee_trans(a, u, 6510000, 5434000, 0, &N, &E, &H, "", nullptr);
  EXPECT_GT(gk::regional::provisional_uses(), before);
}

// --- eetmtu_g -------------------------------------------------------------------------------

TEST(Eetmtu, ModesAndBoxes) {
  double N = -1, E = -1;
  for (int mode : {0, 4, -4, 100}) {
    EXPECT_EQ(eetmtu_g(mode, 6500000, 400000, &N, &E, "", nullptr), ST_PROGRAM_FAULT) << mode;
  }
  EXPECT_EQ(N, -1.0);
  // The border zone: the result is delivered, with a warning and without a back check.
  int st = 0;
  const std::string rep =
      eefe::report_of([&](FILE* f) { return eetmtu_g(-1, 6250000, 400000, &N, &E, "", f); }, &st);
  EXPECT_EQ(st, ST_BOUNDARY_INACCURATE);
  EXPECT_NE(rep.find("eetmtu_g"), std::string::npos) << rep;
  double n, e;
  eetmtu_g(1, N, E, &n, &e, "", nullptr);
  EXPECT_NEAR(n, 6250000, 0.001);
  EXPECT_NEAR(e, 400000, 0.001);
  // Outside the outer box (closed): refused, nothing written; NaN and infinity likewise.
  N = E = -1;
  EXPECT_EQ(eetmtu_g(-1, 6193999.999, 400000, &N, &E, "", nullptr), ST_BOUNDARY_SERIOUS);
  EXPECT_EQ(eetmtu_g(-1, 6500000, std::nan(""), &N, &E, "", nullptr), ST_BOUNDARY_SERIOUS);
  EXPECT_EQ(eetmtu_g(3, -std::numeric_limits<double>::infinity(), 0, &N, &E, "", nullptr),
            ST_BOUNDARY_SERIOUS);
  EXPECT_EQ(N, -1.0);
  EXPECT_EQ(E, -1.0);
  EXPECT_EQ(eetmtu_g(-1, 6194000, 400000, &N, &E, "", nullptr), ST_BOUNDARY_INACCURATE);
  // The eelmne box is its own: a point west of about 23.5 E lies outside it.
  EXPECT_EQ(eetmtu_g(3, 0, -90000, &N, &E, "", nullptr), ST_BOUNDARY_SERIOUS);
  EXPECT_EQ(eetmtu_g(3, 0, 0, &N, &E, "", nullptr), ST_BOUNDARY_INACCURATE);
  EXPECT_EQ(eetmtu_g(3, 0, 20000, &N, &E, "", nullptr), 0);
  // Null outputs are refused.
  EXPECT_EQ(eetmtu_g(1, 6500000, 5400000, nullptr, &E, "", nullptr), ST_PROGRAM_FAULT);
}

TEST(Eetmtu, PublishedConstantTerms) {
  double N, E;
  ASSERT_EQ(eetmtu_g(1, 6510883.289185, 5434819.352771, &N, &E, "", nullptr), 0);
  EXPECT_NEAR(N, 6508154.9576, 1e-6);
  EXPECT_NEAR(E, 434723.27044, 1e-6);
  ASSERT_EQ(eetmtu_g(2, 6560033.991631, 429022.848847, &N, &E, "", nullptr), 0);
  EXPECT_NEAR(N, 6560034.6778, 1e-6);
  EXPECT_NEAR(E, 5429021.1794, 1e-6);
  // The published linear terms of mode +1: 1 m north and east of the expansion point.
  double Nn, En, Ne, Ee;
  eetmtu_g(1, 6510884.289185, 5434819.352771, &Nn, &En, "", nullptr);
  eetmtu_g(1, 6510883.289185, 5434820.352771, &Ne, &Ee, "", nullptr);
  EXPECT_NEAR(Nn - 6508154.9576, 0.99959783377, 1e-7);
  EXPECT_NEAR(Ee - 434723.27044, 0.99959646956, 1e-7);
}

// Per mode: the label of its input side, the easting to take off the label's values, the
// tolerance, and the stated accuracy of its model (the table may add the published shift).
struct ModeCase {
  int mode;
  const char* input;
  double e_off;
  double tolerance;
  const double* back;  // the table of the back check
};
const ModeCase kModes[] = {{1, "eetm27", 0, 0.001, gk::ee::k_eetmtu_1_inv},
                           {-1, "utm35_euref89", 0, 0.001, gk::ee::k_eetmtu_1_fwd},
                           {2, "tm27_eeold42", 9e6, 0.001, gk::ee::k_eetmtu_2_inv},
                           {-2, "eetm27", 0, 0.001, gk::ee::k_eetmtu_2_fwd},
                           {3, "eelmne", 0, 0.04, gk::ee::k_eetmtu_3_inv},
                           {-3, "utm35_euref89", 0, 0.04, gk::ee::k_eetmtu_3_fwd}};

TEST(Eetmtu, RoundTripsOverEstonia) {
  // EPSG's extent of Estonia (57.52 to 59.75 N, 21.74 to 28.2 E).
  for (const ModeCase& m : kModes) {
    double worst = 0;
    int n = 0;
    for (auto [N, E] : eefe::area(m.input, 57.52, 59.75, 21.74, 28.2, 25)) {
      E -= m.e_off;
      double n1, e1, n2, e2;
      const int st = eetmtu_g(m.mode, N, E, &n1, &e1, "", nullptr);
      if (st == ST_BOUNDARY_SERIOUS) {
        EXPECT_EQ(m.mode, 3) << "only the eelmne box leaves out a part of Estonia";
        continue;
      }
      ASSERT_GE(st, ST_BOUNDARY_INACCURATE) << m.mode << " at " << N << " " << E;
      // The back check's own table (the opposite mode would refuse what lies outside its
      // box, as eelmne points west of 23.5 E do).
      gk::dk::real_eval(m.back, n1, e1, &n2, &e2, nullptr);
      worst = std::max({worst, std::fabs(n2 - N), std::fabs(e2 - E)});
      ++n;
    }
    EXPECT_GT(n, 300) << m.mode;
    EXPECT_LT(worst, m.tolerance) << "mode " << m.mode;
    std::printf("eetmtu_g mode %+d: worst round trip %.3g m over %d points of Estonia\n", m.mode,
                worst, n);
  }
}

TEST(Eetmtu, AgreesWithItsModel) {
  // Model values from PROJ's cs2cs (the generator's fixture). Stated accuracies: mode 1 EPSG
  // 1332, 9 m; mode 3 NGA's Estonia 1937 set, 4.7 m. Mode 2 has no public relation besides
  // "one datum": the table is that model shifted by the published 1.80 m.
  const auto refs = eefe::references("ee_model_cs2cs.txt");
  ASSERT_GE(refs.size(), 48u);
  const struct {
    const char* key;
    int mode;
    double bound;
  } tables[] = {{"eetmtu_1", 1, 9.0}, {"eetmtu_2", 2, 1.81}, {"eetmtu_3", 3, 4.7}};
  for (const auto& t : tables) {
    double worst = 0;
    int n = 0;
    for (const auto& r : refs) {
      if (r.table != t.key) continue;
      double N, E;
      if (eetmtu_g(t.mode, r.N, r.E, &N, &E, "", nullptr) == ST_BOUNDARY_SERIOUS) continue;
      worst = std::max(worst, std::hypot(N - r.Nm, E - r.Em));
      ++n;
    }
    EXPECT_GE(n, 8) << t.key;
    EXPECT_LT(worst, t.bound) << t.key;
    std::printf("%s (mode %+d) vs its model: worst %.3f m at %d points\n", t.key, t.mode, worst, n);
  }
}

// --- the general driver ---------------------------------------------------------------------

TEST(EeDriver, EstonianSystemsToRegularSystemsAndBack) {
  const geo_lab* hub = label("utm35_euref89");
  double hN, hE;
  ASSERT_EQ(ptg(hub, -1, 59.0 * kDeg, 26.3 * kDeg, &hN, &hE, "", nullptr), 0);
  const char* regular[] = {"utm32_euref89", "geo_euref89", "geo_wgs84", "utm35_euref89", "fke"};
  for (const char* name : kSystems) {
    const geo_lab* l = label(name);
    double N0, E0, H;
    ASSERT_EQ(ee_trans(hub, l, hN, hE, 0, &N0, &E0, &H, "", stderr), 0) << name;
    for (const char* r : regular) {
      const geo_lab* lr = label(r);
      ASSERT_NE(lr, nullptr) << r;
      double N1, E1, H1, N2, E2, H2, g = 0;
      const int s1 = gd_trans(l, lr, N0, E0, 0, &N1, &E1, &H1, &g, -1, nullptr, "", stderr);
      const int s2 = gd_trans(lr, l, N1, E1, 0, &N2, &E2, &H2, &g, -1, nullptr, "", stderr);
      ASSERT_GE(s1, ST_TOLERANCE) << name << " -> " << r;
      ASSERT_GE(s2, ST_TOLERANCE) << r << " -> " << name;
      const double tol =
          std::string(name).find("lm") != std::string::npos || std::string(name) == "geo_eepv37"
              ? 0.04
              : 0.002;
      EXPECT_NEAR(N2 * metres(l), N0 * metres(l), tol) << name << " <-> " << r;
      EXPECT_NEAR(E2 * metres(l), E0 * metres(l), tol) << name << " <-> " << r;
    }
  }
  // The driver's result is the machine's: eetm27 -> utm35 by gd_trans and by ee_trans.
  double N1, E1, H1, N2, E2, g = 0;
  ASSERT_EQ(gd_trans(label("eetm27"), hub, 6540000, 5441000, 0, &N1, &E1, &H1, &g, -1, nullptr, "",
                     nullptr),
            0);
  ASSERT_EQ(ee_trans(label("eetm27"), hub, 6540000, 5441000, 0, &N2, &E2, &H1, "", nullptr), 0);
  EXPECT_NEAR(N1, N2, 1e-6);
  EXPECT_NEAR(E1, E2, 1e-6);
}

}  // namespace
