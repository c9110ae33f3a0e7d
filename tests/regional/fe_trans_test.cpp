// The Faroese state machine and its polynomial links: the walks of the table, refusals, round
// trips over every pair of systems, the tables against their public model (PROJ's cs2cs
// values), the statuses of the polynomial functions, plan reuse per thread and the general
// driver.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "ee_fe_fixture.hpp"
#include "geokern.h"
#include "regional/fe_plan.hpp"
#include "regional/fe_tables.hpp"
#include "regional/provisional.hpp"

namespace {

using eefe::kDeg;
using eefe::label;
using eefe::metres;

const char* const kSystems[] = {"FE_utm29_euref89",
                                "utm29_euref89",
                                "geo_euref89",
                                "fke",
                                "fu50",
                                "fg50",
                                "fk54",
                                "fg54",
                                "fk89"};

using Poly = int (*)(int, double, double, double*, double*, const char*, FILE*);

// --- the walks ------------------------------------------------------------------------------

TEST(FePlan, WalksOfTheTable) {
  const struct {
    const char* from;
    const char* to;
    std::vector<int> steps;
  } cases[] = {
      {"fk54", "fk89", {5, 14, 0}},         // fk54 -> utm29 -> fk89
      {"fg50", "fg54", {12, 10, 6, 7, 0}},  // fg50 -> fu50 -> utm29 -> fk54 -> fg54
      {"fke", "utm29_euref89", {3, 0}},
      {"utm29_euref89", "fke", {4, 0}},
      {"geo_euref89", "fu50", {1, 9, 0}},
      {"fk89", "geo_euref89", {13, 2, 0}},
      {"fk54", "fk54", {0}},
  };
  for (const auto& c : cases) {
    const geo_lab* a = label(c.from);
    const geo_lab* b = label(c.to);
    ASSERT_NE(a, nullptr) << c.from;
    ASSERT_NE(b, nullptr) << c.to;
    int act[32];
    const int n = gk::fe::plan_actions(a, b, act, 32);
    ASSERT_GE(n, 0) << c.from << " -> " << c.to;
    EXPECT_EQ(std::vector<int>(act, act + n), c.steps) << c.from << " -> " << c.to;
  }
  EXPECT_EQ(gk::fe::family_size(gk::fe::kTable), 8);
}

// --- refusals -------------------------------------------------------------------------------

TEST(FeTrans, RefusedLabelsWriteNothing) {
  // A fk54 label whose region is not FE.
  static geo_lab fk54_dk = *label("fk54");
  char dk[4] = "DK", name[64] = "";
  fk54_dk.u_c_lab.region = conv_rgn(-1, dk, name);
  fk54_dk.u_c_lab.ch_sum = labchsum(&fk54_dk, &fk54_dk.u_c_lab.ch_sum);
  const struct {
    const geo_lab* from;
    const geo_lab* to;
    const char* text;
  } cases[] = {
      {label("fk54"), label("utm29_ed50"), "fe_trans(outsys - lab)"},
      {label("utm29_ed50"), label("fk54"), "fe_trans(in_sys)"},
      {label("fk54"), label("s34j"), "fe_trans(outsys - lab)"},  // another region's system
      {label("eetm27"), label("fk54"), "fe_trans(in_sys)"},
      {label("fk54"), &fk54_dk, "fe_trans(outsys - lab)"},
      {&fk54_dk, label("fk89"), "fe_trans(in_sys)"},
  };
  for (const auto& c : cases) {
    ASSERT_NE(c.from, nullptr);
    ASSERT_NE(c.to, nullptr);
    double N = -1, E = -1, H = -1;
    int st = 0;
    const std::string rep = eefe::report_of(
        [&](FILE* f) {
          return fe_trans(c.from, c.to, 500000, 400000, 3, &N, &E, &H, "user text 9", f);
        },
        &st);
    EXPECT_EQ(st, ST_ILLEGAL) << c.text;
    EXPECT_NE(rep.find(c.text), std::string::npos) << rep;
    // fe_trans's own reports carry no user text.
    EXPECT_EQ(rep.find("user text 9"), std::string::npos) << rep;
    EXPECT_EQ(N, -1.0);
    EXPECT_EQ(E, -1.0);
    EXPECT_EQ(H, -1.0);
  }
  geo_lab not_crd{};
  double N = -1, E = -1, H = -1;
  int st = 0;
  const std::string rep = eefe::report_of(
      [&](FILE* f) { return fe_trans(label("fk54"), &not_crd, 1, 1, 1, &N, &E, &H, "", f); }, &st);
  EXPECT_EQ(st, ST_ILLEGAL);
  EXPECT_NE(rep.find("fe_trans(i/o labels)"), std::string::npos) << rep;
  EXPECT_EQ(fe_trans(label("fk54"), nullptr, 1, 1, 1, &N, &E, &H, "", nullptr), ST_ILLEGAL);
  EXPECT_EQ(N, -1.0);
}

TEST(FeTrans, BadPointsFailWithoutCrashing) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  for (const char* to : {"utm29_euref89", "fg54", "fk89", "fg50"}) {
    double N = -1, E = -1, H = -1;
    int st = 0;
    const std::string rep = eefe::report_of(
        [&](FILE* f) { return fe_trans(label("fk54"), label(to), nan, 4e5, 0, &N, &E, &H, "", f); },
        &st);
    EXPECT_EQ(st, ST_ILLEGAL) << to;
    EXPECT_NE(rep.find("fe_trans(coordinates not finite)"), std::string::npos) << rep;
    EXPECT_EQ(fe_trans(label("fk54"), label(to), 5e5, -inf, 0, &N, &E, &H, "", nullptr),
              ST_ILLEGAL);
    EXPECT_EQ(N, -1.0);
    EXPECT_EQ(H, -1.0);
  }
  // Far from the Faroes every table refuses.
  for (const char* to : {"utm29_euref89", "fk89", "fg50"}) {
    double N, E, H;
    EXPECT_EQ(fe_trans(label("fk54"), label(to), 500000, 1e7, 0, &N, &E, &H, "", nullptr),
              ST_BOUNDARY_SERIOUS)
        << to;
  }
}

// --- round trips over every pair ------------------------------------------------------------

TEST(FeTrans, EveryPairRunsAndComesBack) {
  const geo_lab* hub = label("utm29_euref89");
  ASSERT_NE(hub, nullptr);
  const struct {
    const char* name;
    double lat, lon;
  } sites[] = {{"Torshavn", 62.01, -6.77}, {"Mykines", 62.10, -7.68}, {"Sumba", 61.40, -6.71}};
  for (const auto& s : sites) {
    double hN, hE;
    ASSERT_EQ(ptg(hub, -1, s.lat * kDeg, s.lon * kDeg, &hN, &hE, "", nullptr), 0);
    std::vector<std::pair<double, double>> pts;
    for (const char* name : kSystems) {
      const geo_lab* l = label(name);
      ASSERT_NE(l, nullptr) << name;
      double N, E, H;
      ASSERT_EQ(fe_trans(hub, l, hN, hE, 0, &N, &E, &H, "", stderr), 0) << name;
      pts.emplace_back(N, E);
    }
    for (size_t i = 0; i < std::size(kSystems); ++i)
      for (size_t j = 0; j < std::size(kSystems); ++j) {
        const geo_lab* a = label(kSystems[i]);
        const geo_lab* b = label(kSystems[j]);
        const auto [N0, E0] = pts[i];
        double N1, E1, H1, N2, E2, H2;
        const std::string what = std::string(s.name) + ": " + kSystems[i] + " <-> " + kSystems[j];
        ASSERT_EQ(fe_trans(a, b, N0, E0, -4.25, &N1, &E1, &H1, "", stderr), 0) << what;
        ASSERT_EQ(fe_trans(b, a, N1, E1, -4.25, &N2, &E2, &H2, "", stderr), 0) << what;
        EXPECT_EQ(H1, -4.25);
        EXPECT_EQ(H2, -4.25);
        // The tables' tolerance is 1 mm.
        EXPECT_NEAR(N2 * metres(a), N0 * metres(a), 0.001) << what;
        EXPECT_NEAR(E2 * metres(a), E0 * metres(a), 0.001) << what;
        EXPECT_NEAR(N1 * metres(b), pts[j].first * metres(b), 0.001) << what;
        EXPECT_NEAR(E1 * metres(b), pts[j].second * metres(b), 0.001) << what;
      }
  }
}

TEST(FeTrans, FkeIsThePtgChain) {
  // fke and utm29 share the datum: the link is projections only.
  const geo_lab* fke = label("fke");
  const geo_lab* utm = label("utm29_euref89");
  double lat, lon, n, e, N, E, H;
  ASSERT_EQ(ptg(fke, 1, 505000, 390000, &lat, &lon, "", nullptr), 0);
  ASSERT_EQ(ptg(utm, -1, lat, lon, &n, &e, "", nullptr), 0);
  ASSERT_EQ(fe_trans(fke, utm, 505000, 390000, 0, &N, &E, &H, "", nullptr), 0);
  EXPECT_NEAR(N, n, 0.001);
  EXPECT_NEAR(E, e, 0.001);
  ASSERT_EQ(fe_trans(utm, fke, n, e, 0, &N, &E, &H, "", nullptr), 0);
  EXPECT_NEAR(N, 505000, 0.001);
  EXPECT_NEAR(E, 390000, 0.001);
}

TEST(FeTrans, PlanReuseIsPerThread) {
  const geo_lab* a = label("fg50");
  const geo_lab* b = label("fk89");
  const geo_lab* c = label("fke");
  const geo_lab* d = label("fu50");
  const double lat = 62.0 * kDeg, lon = -6.8 * kDeg;
  double ref_ab[2], ref_cd[2], H;
  ASSERT_EQ(fe_trans(a, b, lat, lon, 0, &ref_ab[0], &ref_ab[1], &H, "", nullptr), 0);
  ASSERT_EQ(fe_trans(c, d, 501000, 385000, 0, &ref_cd[0], &ref_cd[1], &H, "", nullptr), 0);
  int bad_ab = 0, bad_cd = 0;
  std::thread t1([&] {
    for (int k = 0; k < 300; ++k) {
      double N, E, h;
      fe_trans(a, b, lat, lon, 0, &N, &E, &h, "", nullptr);
      bad_ab += N != ref_ab[0] || E != ref_ab[1];
    }
  });
  std::thread t2([&] {
    for (int k = 0; k < 300; ++k) {
      double N, E, h;
      fe_trans(c, d, 501000, 385000, 0, &N, &E, &h, "", nullptr);
      bad_cd += N != ref_cd[0] || E != ref_cd[1];
    }
  });
  t1.join();
  t2.join();
  EXPECT_EQ(bad_ab, 0);
  EXPECT_EQ(bad_cd, 0);
}

TEST(FeTrans, ProvisionalTablesAreCounted) {
  EXPECT_TRUE(gk::fe::is_provisional(label("fk54"), label("fke")));
  EXPECT_FALSE(gk::fe::is_provisional(label("fke"), label("geo_euref89")));
  EXPECT_FALSE(gk::fe::is_provisional(label("fg50"), label("fu50")));
  double N, E, H;
  const auto before = gk::regional::provisional_uses();
  fe_trans(label("fke"), label("geo_euref89"), 505000, 390000, 0, &N, &E, &H, "", nullptr);
  EXPECT_EQ(gk::regional::provisional_uses(), before);
  fe_trans(label("fk89"), label("geo_euref89"), 705000, 590000, 0, &N, &E, &H, "", nullptr);
  EXPECT_GT(gk::regional::provisional_uses(), before);
}

// --- the polynomial functions ---------------------------------------------------------------

struct Link {
  const char* name;
  Poly fn;
  const double* fwd;
  const char* input;  // label of the mode +1 side
};
const Link kLinks[] = {{"fk54tu", fk54tu_g, gk::fe::k_fk54tu_fwd, "fk54"},
                       {"fk89tu", fk89tu_g, gk::fe::k_fk89tu_fwd, "fk89"},
                       {"fu50tu", fu50tu_g, gk::fe::k_fu50tu_fwd, "fu50"}};

// Expansion point of a real table.
std::pair<double, double> origin(const double* t) {
  const int g = static_cast<int>(t[0]);
  const int n = (g + 1) * (g + 2) / 2;
  return {t[n + 1], t[2 * n + 2]};
}

TEST(FePoly, StatusesOfTheOneAlgorithm) {
  for (const Link& l : kLinks) {
    const auto [N0, E0] = origin(l.fwd);
    double N = -1, E = -1;
    EXPECT_EQ(l.fn(0, N0, E0, &N, &E, "", nullptr), ST_PROGRAM_FAULT) << l.name;
    // 250 km from the expansion point, or not a number: refused, nothing written.
    int st = 0;
    const std::string rep =
        eefe::report_of([&](FILE* f) { return l.fn(1, N0 + 250000, E0, &N, &E, "", f); }, &st);
    EXPECT_EQ(st, ST_BOUNDARY_SERIOUS) << l.name;
    EXPECT_NE(rep.find(std::string(l.name) + "_g"), std::string::npos) << rep;
    EXPECT_EQ(l.fn(1, N0, E0 - 200000, &N, &E, "", nullptr), ST_BOUNDARY_SERIOUS) << l.name;
    EXPECT_EQ(l.fn(-1, std::nan(""), E0, &N, &E, "", nullptr), ST_BOUNDARY_SERIOUS) << l.name;
    EXPECT_EQ(N, -1.0);
    EXPECT_EQ(E, -1.0);
    EXPECT_EQ(l.fn(1, N0, E0, &N, &E, "", nullptr), 0) << l.name;
    // Mode > 1 is mode +1.
    double n2, e2;
    EXPECT_EQ(l.fn(2, N0, E0, &n2, &e2, "", nullptr), 0) << l.name;
    EXPECT_EQ(n2, N);
    EXPECT_EQ(e2, E);
  }
  // Far from its area a table pair closes worse: a back point off by 1 mm to 10 m is a
  // warning with the result delivered. The miss is measured here by the opposite mode.
  int warned = 0;
  for (const Link& l : kLinks) {
    const auto [N0, E0] = origin(l.fwd);
    for (double d = 100000; d < 200000; d += 10000) {
      double N, E, n, e;
      const int st = l.fn(1, N0 + d * 0.7, E0 + d * 0.7, &N, &E, "", nullptr);
      l.fn(-1, N, E, &n, &e, "", nullptr);
      const double miss = std::max(std::fabs(n - (N0 + d * 0.7)), std::fabs(e - (E0 + d * 0.7)));
      EXPECT_EQ(st, miss < 0.001 ? 0 : ST_BOUNDARY_INACCURATE) << l.name << " " << d;
      warned += st == ST_BOUNDARY_INACCURATE;
    }
  }
  EXPECT_GT(warned, 0);
}

TEST(FePoly, PublishedTerms) {
  double N, E, Nn, En, Ne, Ee;
  ASSERT_EQ(fk54tu_g(1, 505045.2368, 387382.1738, &N, &E, "", nullptr), 0);
  EXPECT_NEAR(N, 6879303.6608, 1e-6);
  EXPECT_NEAR(E, 612278.52329, 1e-6);
  fk54tu_g(1, 505046.2368, 387382.1738, &Nn, &En, "", nullptr);
  fk54tu_g(1, 505045.2368, 387383.1738, &Ne, &Ee, "", nullptr);
  EXPECT_NEAR(Nn - N, 0.99971502685, 1e-7);
  EXPECT_NEAR(Ee - E, -0.9997181554, 1e-7);  // the fk54 easting counts westwards
  ASSERT_EQ(fu50tu_g(1, 6879602.8851, 612360.5191, &N, &E, "", nullptr), 0);
  EXPECT_NEAR(N, 6879366.4259, 1e-6);
  EXPECT_NEAR(E, 612251.98856, 1e-6);
  fu50tu_g(1, 6879603.8851, 612360.5191, &Nn, &En, "", nullptr);
  fu50tu_g(1, 6879602.8851, 612361.5191, &Ne, &Ee, "", nullptr);
  EXPECT_NEAR(Nn - N, 0.99996438118, 1e-7);
  EXPECT_NEAR(Ee - E, 0.99996610999, 1e-7);
}

TEST(FePoly, RoundTripsOverTheFaroes) {
  for (const Link& l : kLinks) {
    double worst = 0;
    int n = 0;
    for (const auto& [N, E] : eefe::area(l.input, 61.3, 62.45, -7.75, -6.2, 25)) {
      double n1, e1, n2, e2;
      ASSERT_EQ(l.fn(1, N, E, &n1, &e1, "", nullptr), 0) << l.name;
      ASSERT_EQ(l.fn(-1, n1, e1, &n2, &e2, "", nullptr), 0) << l.name;
      worst = std::max({worst, std::fabs(n2 - N), std::fabs(e2 - E)});
      ++n;
    }
    EXPECT_EQ(n, 625);
    EXPECT_LT(worst, 0.001) << l.name;
    std::printf("%s_g: worst round trip %.3g m over %d points of the Faroes\n", l.name, worst, n);
  }
}

TEST(FePoly, AgreesWithItsModel) {
  // Model values from PROJ's cs2cs (the generator's fixture); the stated accuracy of the
  // model is that of EPSG 1133 (ED50 to WGS 84), 10 m. fk54 and fu50 carry the published
  // leading terms, which the model misses by about 2.7 m and 30 ppm.
  const auto refs = eefe::references("fe_model_cs2cs.txt");
  ASSERT_GE(refs.size(), 48u);
  for (const Link& l : kLinks) {
    double worst = 0;
    int n = 0;
    for (const auto& r : refs) {
      if (r.table != l.name) continue;
      double N, E;
      ASSERT_EQ(l.fn(1, r.N, r.E, &N, &E, "", nullptr), 0);
      worst = std::max(worst, std::hypot(N - r.Nm, E - r.Em));
      ++n;
    }
    EXPECT_EQ(n, 16) << l.name;
    EXPECT_LT(worst, 10.0) << l.name;
    std::printf("%s_g vs its model: worst %.3f m at %d points\n", l.name, worst, n);
  }
}

// --- the general driver ---------------------------------------------------------------------

TEST(FeDriver, FaroeseSystemsToRegularSystemsAndBack) {
  const geo_lab* hub = label("utm29_euref89");
  double hN, hE;
  ASSERT_EQ(ptg(hub, -1, 62.0 * kDeg, -6.8 * kDeg, &hN, &hE, "", nullptr), 0);
  const char* regular[] = {"utm32_euref89", "geo_euref89", "geo_wgs84", "utm29_euref89",
                           "utm35_euref89"};
  for (const char* name : kSystems) {
    const geo_lab* l = label(name);
    double N0, E0, H;
    ASSERT_EQ(fe_trans(hub, l, hN, hE, 0, &N0, &E0, &H, "", stderr), 0) << name;
    for (const char* r : regular) {
      const geo_lab* lr = label(r);
      ASSERT_NE(lr, nullptr) << r;
      double N1, E1, H1, N2, E2, H2, g = 0;
      const int s1 = gd_trans(l, lr, N0, E0, 0, &N1, &E1, &H1, &g, -1, nullptr, "", stderr);
      const int s2 = gd_trans(lr, l, N1, E1, 0, &N2, &E2, &H2, &g, -1, nullptr, "", stderr);
      ASSERT_GE(s1, ST_TOLERANCE) << name << " -> " << r;
      ASSERT_GE(s2, ST_TOLERANCE) << r << " -> " << name;
      EXPECT_NEAR(N2 * metres(l), N0 * metres(l), 0.002) << name << " <-> " << r;
      EXPECT_NEAR(E2 * metres(l), E0 * metres(l), 0.002) << name << " <-> " << r;
    }
  }
}

TEST(FeDriver, FaroeseAndEstonianLabelsMeet) {
  // The driver joins no two national families in one call (geoxf goes through geographic
  // ETRS89 for them); fke lies on ETRS89 and meets the Estonian systems directly.
  double N, E, H, g = 0, lat, lon;
  ASSERT_EQ(gd_trans(label("fk54"), label("eetm27"), 505000, 390000, 0, &N, &E, &H, &g, -1, nullptr,
                     "", nullptr),
            ST_ILLEGAL);
  ASSERT_GE(gd_trans(label("eetm27"), label("fke"), 6540000, 5441000, 0, &N, &E, &H, &g, -1,
                     nullptr, "", nullptr),
            ST_TOLERANCE);
  // Through fke the point arrives where it arrives directly.
  double lat2, lon2;
  ASSERT_GE(gd_trans(label("fke"), label("geo_euref89"), N, E, 0, &lat, &lon, &H, &g, -1,
                     nullptr, "", nullptr),
            ST_TOLERANCE);
  ASSERT_EQ(gd_trans(label("eetm27"), label("geo_euref89"), 6540000, 5441000, 0, &lat2, &lon2,
                     &H, &g, -1, nullptr, "", nullptr),
            0);
  EXPECT_NEAR(lat * 6.4e6, lat2 * 6.4e6, 0.001);
  EXPECT_NEAR(lon * 3.3e6, lon2 * 3.3e6, 0.001);
}

}  // namespace
