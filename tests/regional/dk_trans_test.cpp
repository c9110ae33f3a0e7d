// The Danish state machine: the steps each family plans, round trips across the families
// (directly and through the general driver), the automatic System 1934 zone and dks_tr.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "geokern.h"
#include "regional/dk_plan.hpp"
#include "regional/dk_tables.hpp"

namespace {

constexpr double kPi = 3.14159265358979323846;

// The label reader has no mini-label "s34" (System 1934 with automatic zone); that label is
// made here from s34j with its own name and checksum.
const geo_lab* label(const std::string& text) {
  // The cache owns the labels. Map nodes do not move when others are added, so a pointer returned
  // earlier stays valid and one call can hold two labels at once. A text that does not parse is
  // not stored and gives null on each request.
  static std::map<std::string, geo_lab> cache;
  auto it = cache.find(text);
  if (it == cache.end()) {
    geo_lab lab{};
    if (text == "s34") {
      if (conv_lab("s34j", &lab, "") != CRD_LAB) return nullptr;
      // The whole field is cleared first: the copy below moves three characters and no terminator,
      // so the zeros left here end the name and remove the rest of "s34j".
      std::memset(lab.u_c_lab.mlb, 0, MLBLNG);
      std::memcpy(lab.u_c_lab.mlb, "s34", 3);
      lab.u_c_lab.sepix = 3;
      // The checksum has to come last, since it must match the name and sepix as changed above.
      lab.u_c_lab.ch_sum = labchsum(&lab, &lab.u_c_lab.ch_sum);
    } else if (conv_lab(text.c_str(), &lab, "") != CRD_LAB) {
      return nullptr;
    }
    it = cache.emplace(text, lab).first;
  }
  return &it->second;
}

// Matches "geo" anywhere in the name, so tcgeo_ed50, gsgeo and gsbgeo count as well as geo_ed50.
// The round trips use it to decide whether a difference is in radians or metres.
bool geographic(const std::string& s) { return s.find("geo") != std::string::npos; }

// --- planned step sequences -------------------------------------------------------------------

TEST(DkPlan, StepSequencesPerFamily) {
  // The zeros are part of the expected plan and are compared like any other step: a system to
  // itself plans {0}, not an empty list. Some plans, such as {20, 27} or {32}, hold no zero at
  // all.
  struct Case {
    const char* from;
    const char* to;
    std::vector<int> steps;
  } cases[] = {
      {"tc32_ed50", "tc32_ed50", {0}},
      {"utm32_ed50", "s34j", {30, 0, 1, 0}},
      {"utm33_ed50", "geo_ed50", {9, 0}},               // utm33 taken as generic ED50
      {"utm32_ed50", "gsb", {11, 15, 0}},               // utm32 moved into family 4
      {"gsb", "utm32_ed50", {16, 12, 0}},
      {"kk", "dks", {20, 27}},                          // dks_tr writes the output
      {"dks", "rt38v", {31}},
      {"s34j", "kk", {32}},
      {"os", "s34s", {32}},
      {"dks", "s34j", {32}},
      {"s34j", "s34", {0}},
      {"s34", "s34j", {0}},
      {"tc32_ed50", "s34", {36, 0}},
      {"s34", "tc32_ed50", {37, 0}},
      {"os", "s34j", {18, 0}},
      {"s34j", "os", {17, 0}},
      {"s45b", "gs", {6, 0, 29, 13, 0}},
      {"geo_gs", "utm33_ed50", {24, 14, 30, 0, 29, 11, 0}},
      {"sb", "tcgeo_ed50", {22, 30, 7, 0}},
      {"geo_ed50", "tcgeo_ed50", {34, 30, 7, 0}},
      {"tcgeo_ed50", "geo_ed50", {33, 29, 7, 0}},
      {"utm31_ed50", "dm", {35}},                        // two generic ED50 systems
      {"gsb", "s34s", {16, 12, 30, 0, 3, 0}},
      {"geo_gsb", "gsbgeo", {0}},
      {"sbf", "utm32_ed50", {22, 0}},
      {"utm32_ed50", "geo_gsb", {11, 15, 25, 0}},
  };
  for (const Case& c : cases) {
    int a[32];
    const int n = gk::dk::plan_actions(c.from, c.to, a, 32);
    // The count must be known to be non-negative before it is used as the end of the range below.
    // The longest plan listed has 7 steps, well within the 32 places.
    ASSERT_GE(n, 0) << c.from << " -> " << c.to;
    EXPECT_EQ(std::vector<int>(a, a + n), c.steps) << c.from << " -> " << c.to;
  }
  // A pair with a side the machine does not know gives -1 instead of a count, whether that side is
  // on another datum (utm32_euref89) or is cartesian (crt_ed50).
  int a[4];
  EXPECT_EQ(gk::dk::plan_actions("utm32_euref89", "s34j", a, 4), -1);
  EXPECT_EQ(gk::dk::plan_actions("crt_ed50", "s34j", a, 4), -1);
}

TEST(DkPlan, FamilySizesAreTheSidesOfSquareTables) {
  // The five families have 6, 7, 3, 4 and 5 states; a table whose entry count is no square
  // has no size (the set-up of dk_trans refuses it).
  const int sides[] = {6, 7, 3, 4, 5};
  for (int k = 0; k < 5; ++k) EXPECT_EQ(gk::dk::family_size(gk::dk::kFamilies[k]), sides[k]);
  // Borrows the first table but states 35 entries, one less than its 6 x 6 = 36. As 35 lies
  // between 5 x 5 and 6 x 6, no side fits and the size is 0.
  const gk::dk::Family odd{gk::dk::kFamilies[0].table, 35};
  EXPECT_EQ(gk::dk::family_size(odd), 0);
}

// The name used for planning is the bare system: the region prefix (DK_), the height part
// (_h_dvr90) and the other separator (utm32E) all disappear, so differently written labels reach
// the same plan.
TEST(DkPlan, SystemNamesAndProvisionalQuery) {
  const struct {
    const char* label;
    const char* name;
  } cases[] = {{"s34j", "s34j"},           {"utm32_ed50", "utm32_ed50"},
               {"utm32Eed50", "utm32_ed50"}, {"DK_tcgeo_ed50", "tcgeo_ed50"},
               {"s34s_h_dvr90", "s34s"},     {"geo_gs", "geo_gs"},
               {"geo_gsb", "geo_gsb"},       {"gsgeo", "gsgeo"},
               {"gsbgeo", "gsbgeo"}};
  for (const auto& c : cases) {
    const geo_lab* l = label(c.label);
    if (l == nullptr) {
      // Records the failure and goes on, so that one label that does not parse does not hide the
      // results of the others.
      ADD_FAILURE() << "label " << c.label;
      continue;
    }
    char name[MLBLNG];
    const char* datum;
    gk::dk::system_name(l->u_c_lab, name, &datum);
    EXPECT_STREQ(name, c.name) << c.label;
  }
  EXPECT_TRUE(gk::dk::is_provisional("s34j", "utm32_ed50"));
  EXPECT_FALSE(gk::dk::is_provisional("geo_ed50", "utm32_ed50"));
  EXPECT_FALSE(gk::dk::is_provisional("utm32_ed50", "sb"));
  // A pair that cannot be planned answers false here; it is no error.
  EXPECT_FALSE(gk::dk::is_provisional("utm32_euref89", "s34j"));  // not Danish
}

// --- round trips through dk_trans across the families -----------------------------------------

struct Group {
  const char* name;
  double N, E;  // tc32_ed50 point
  // Systems in which the point can be expressed. Each is tested against each other one of the same
  // group, so a system added here must cover the group's point.
  std::vector<const char*> systems;
};

const Group kGroups[] = {
    {"Jylland", 6105000, 560000,
     {"tc32_ed50", "geo_ed50", "tcgeo_ed50", "utm32_ed50", "s34j", "os", "s34", "gs",
      "gsgeo", "geo_gs", "utm33_ed50", "dm"}},
    {"Sjaelland", 6177500, 724000,
     {"tc32_ed50", "utm32_ed50", "s34s", "kk", "dks", "rt90v", "rt38v", "s34", "geo_ed50",
      "gs", "utm33_ed50"}},
    {"Storebaelt", 6132000, 619000, {"tc32_ed50", "utm32_ed50", "sb", "sbf", "geo_ed50"}},
    {"Bornholm", 6125000, 878000,
     {"tc32_ed50", "utm32_ed50", "s45b", "gsb", "gsbgeo", "geo_gsb", "utm33_ed50", "s34",
      "geo_ed50"}},
};

// The group's point is first carried from tc32_ed50 into each system. Then each ordered pair, a
// system with itself included, runs there and back and is compared with the route through
// tc32_ed50. The 12 systems of Jylland alone give 144 pairs.
TEST(DkTrans, RoundTripsAcrossEveryPairOfAGroup) {
  const geo_lab* tc = label("tc32_ed50");
  ASSERT_NE(tc, nullptr);
  for (const Group& g : kGroups) {
    std::map<std::string, std::pair<double, double>> pts;
    for (const char* s : g.systems) {
      const geo_lab* l = label(s);
      ASSERT_NE(l, nullptr) << s;
      double N, E, H;
      const int st = dk_trans(tc, l, g.N, g.E, 0.0, &N, &E, &H, "", stderr);
      // A point in the border zone of a table still gets a result, so that warning is accepted; a
      // lower status stops the test.
      ASSERT_GE(st, ST_BOUNDARY_INACCURATE) << g.name << " tc32 -> " << s;
      pts[s] = {N, E};
    }
    for (const char* a : g.systems)
      for (const char* b : g.systems) {
        const auto [N0, E0] = pts[a];
        double N1, E1, N2, E2, H;
        const int s1 = dk_trans(label(a), label(b), N0, E0, 7.5, &N1, &E1, &H, "", nullptr);
        const int s2 = dk_trans(label(b), label(a), N1, E1, 7.5, &N2, &E2, &H, "", nullptr);
        // Only a refusal of a -> b is excused. Where a -> b runs, b -> a has to run too, or the
        // check of s2 fails.
        if (s1 == ST_ILLEGAL) continue;  // pairs the tables refuse (s34j -> kk, ...)
        ASSERT_GE(s1, ST_BOUNDARY_INACCURATE) << g.name << ": " << a << " -> " << b;
        ASSERT_GE(s2, ST_BOUNDARY_INACCURATE) << g.name << ": " << b << " -> " << a;
        // Heights pass through unchanged. This has to be checked before the hub calls below, which
        // write H again from a height of 0.
        EXPECT_EQ(H, 7.5);
        // On this scale the 5 mm tolerance is about 7.8e-10 radians. Longitude gets the same
        // factor without the cosine of the latitude, so its limit is tighter on the ground.
        const double scale = geographic(a) ? 6.4e6 : 1.0;  // radians to metres
        EXPECT_NEAR(N2 * scale, N0 * scale, 0.005) << g.name << ": " << a << " <-> " << b;
        EXPECT_NEAR(E2 * scale, E0 * scale, 0.005) << g.name << ": " << a << " <-> " << b;
        // Through the hub the result must agree with the direct route.
        double Nh, Eh, Nd, Ed;
        // A round trip alone would miss an error that the way back cancels; a second, independent
        // route to b shows it.
        dk_trans(label(a), label("tc32_ed50"), N0, E0, 0, &Nh, &Eh, &H, "", nullptr);
        dk_trans(label("tc32_ed50"), label(b), Nh, Eh, 0, &Nd, &Ed, &H, "", nullptr);
        const double sb = geographic(b) ? 6.4e6 : 1.0;
        EXPECT_NEAR(Nd * sb, N1 * sb, 0.005) << g.name << ": " << a << " -> " << b;
        EXPECT_NEAR(Ed * sb, E1 * sb, 0.005) << g.name << ": " << a << " -> " << b;
      }
  }
}

TEST(DkTrans, IllegalPairsAndLabels) {
  double N = -1, E = -1, H = -1;
  EXPECT_EQ(dk_trans(label("s34j"), label("kk"), 150000, 250000, 1, &N, &E, &H, "", nullptr),
            ST_ILLEGAL);
  // The pair above does have a plan (step 32) and is refused while running, so the markers are set
  // again before the pairs that get no plan.
  N = E = H = -1;
  EXPECT_EQ(dk_trans(label("utm32_euref89"), label("s34j"), 6e6, 5e5, 1, &N, &E, &H, "", nullptr),
            ST_ILLEGAL);
  EXPECT_EQ(N, -1.0);
  EXPECT_EQ(H, -1.0);  // no plan ran: the height stays unwritten
  EXPECT_EQ(dk_trans(label("s34j"), label("utm32_euref89"), 1, 1, 1, &N, &E, &H, "", nullptr),
            ST_ILLEGAL);
  std::FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  dk_trans(label("s34j"), label("utm32_euref89"), 1, 1, 1, &N, &E, &H, "", f);
  // The stream was just written, and C requires a repositioning before it is read.
  std::rewind(f);
  char buf[512] = "";
  // At most 511 bytes are read, so the count returned is a valid index for the terminator.
  buf[std::fread(buf, 1, sizeof buf - 1, f)] = '\0';
  std::fclose(f);
  EXPECT_NE(std::strstr(buf, "dk_trans(unknown o-label)"), nullptr) << buf;
}

TEST(DkTrans, SameLabelReturnsThePoint) {
  double N, E, H;
  // The comparisons below are exact: equal labels hand back the numbers themselves, with no
  // projection that could round them.
  EXPECT_EQ(dk_trans(label("s34j"), label("s34j"), 123.5, 456.25, 9.0, &N, &E, &H, "", nullptr), 0);
  EXPECT_EQ(N, 123.5);
  EXPECT_EQ(E, 456.25);
  EXPECT_EQ(H, 9.0);
}

// The zone is chosen from the point alone. Each result must equal, bit for bit, that of tcts_u
// called with the expected region letter, so a wrong choice of zone shows at once.
TEST(DkTrans, AutomaticZone) {
  const geo_lab* tc = label("tc32_ed50");
  const geo_lab* s34 = label("s34");
  ASSERT_NE(s34, nullptr);
  struct Case {
    double N, E;
    // Region letter handed to tcts_u. The first two points differ only in easting, so the change
    // from 'j' to 's' lies between 610000 and 620000.
    int region;
  } from_tc32[] = {{6150000, 620000, 's'}, {6150000, 610000, 'j'}, {6120000, 880000, 'b'}};
  for (const Case& c : from_tc32) {
    double N, E, H, n, e;
    dk_trans(tc, s34, c.N, c.E, 0, &N, &E, &H, "", nullptr);
    tcts_u(c.N, c.E, &n, &e, c.region, 1, "", nullptr, nullptr);
    EXPECT_EQ(N, n) << static_cast<char>(c.region);
    EXPECT_EQ(E, e);
  }
  double N = -1, E = -1, H;
  // No zone takes this point, so the transformation fails instead of falling back on a
  // neighbouring one.
  EXPECT_EQ(dk_trans(tc, s34, 6000000, 600000, 0, &N, &E, &H, "", nullptr), ST_BOUNDARY_SERIOUS);
  EXPECT_EQ(N, -1.0);  // a single walk: nothing written
  struct Case2 {
    double N, E;
    // Seen from System 1934 the order is reversed: 'j' has the larger second coordinate (175000
    // against 160000), while in tc32_ed50 it has the smaller easting.
    int region;
  } to_tc32[] = {{70000, 60000, 'b'}, {70000, 160000, 's'}, {70000, 175000, 'j'}};
  for (const Case2& c : to_tc32) {
    double n, e;
    dk_trans(s34, tc, c.N, c.E, 0, &N, &E, &H, "", nullptr);
    tcts_u(c.N, c.E, &n, &e, c.region, -1, "", nullptr, nullptr);
    EXPECT_EQ(N, n) << static_cast<char>(c.region);
    EXPECT_EQ(E, e);
  }
}

// The pair normally plans the steps 34, 30, 7, 0, which would alter the coordinates. At 20 degrees
// east they come back bit for bit, with status 0.
TEST(DkTrans, LongitudeWindowOfTcgeo) {
  double N, E, H;
  const double lat = 55.5 * kPi / 180, lon = 20.0 * kPi / 180;
  EXPECT_EQ(dk_trans(label("geo_ed50"), label("tcgeo_ed50"), lat, lon, 0, &N, &E, &H, "", nullptr),
            0);
  EXPECT_EQ(N, lat);
  EXPECT_EQ(E, lon);
}

TEST(DkTrans, GenericEd50BothSidesIsOneProjectionChain) {
  double N, E, H, n, e, lat, lon;
  const geo_lab* a = label("utm31_ed50");
  const geo_lab* b = label("utm33_ed50");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(dk_trans(a, label("dm"), 6200000, 700000, 0, &N, &E, &H, "", nullptr), 0);
  // The same chain by hand: ptg with +1 gives latitude and longitude, ptg with -1 projects them.
  // Both systems are on ED50, so no datum step comes between.
  ptg(a, 1, 6200000, 700000, &lat, &lon, "", nullptr);
  ptg(label("dm"), -1, lat, lon, &n, &e, "", nullptr);
  EXPECT_NEAR(N, n, 1e-6);
  EXPECT_NEAR(E, e, 1e-6);
  (void)b;
}

// --- dks_tr ---------------------------------------------------------------------------------

TEST(DksTr, ChainsAndRefusals) {
  double N = -1, E = -1, n, e;
  // rt38v -> u33: similarity to rt90v, polynomial to dks, polynomial to u33; and back.
  double rN, rE;
  // Makes a valid rt38v point from a dks one; the chain to u33 can then be compared with the
  // direct dks -> u33 result for the same start.
  ASSERT_EQ(dks_tr("dks", "rt38v", 270000, 120000, &rN, &rE, "", nullptr), 0);
  ASSERT_EQ(dks_tr("rt38v", "u33", rN, rE, &N, &E, "", nullptr), 0);
  ASSERT_EQ(dks_tr("dks", "u33", 270000, 120000, &n, &e, "", nullptr), 0);
  EXPECT_NEAR(N, n, 0.001);
  EXPECT_NEAR(E, e, 0.001);
  // Known constant terms of dks -> u33 at the dks expansion point.
  ASSERT_EQ(dks_tr("dks", "u33", 280128.241398, 103637.116675, &n, &e, "", nullptr), 0);
  EXPECT_NEAR(n, 6175344.9582, 1e-6);
  EXPECT_NEAR(e, 346377.26267, 1e-6);
  // The dks input box is open, the box of a result into dks closed.
  EXPECT_EQ(dks_tr("dks", "u33", 249998, 120000, &n, &e, "", nullptr), ST_BOUNDARY_SERIOUS);
  double u33N, u33E;
  // gen_pol is called directly because dks_tr refuses such dks input near or beyond the edge. The
  // two points lie 1 mm inside and 1 mm outside the limit of 249998, and only the first may come
  // back.
  gen_pol(gk::dk::k_dks_u33_fwd, gk::dk::k_dks_u33_inv, 249998.001, 120000, &u33N, &u33E);
  EXPECT_EQ(dks_tr("u33", "dks", u33N, u33E, &n, &e, "", nullptr), 0);
  EXPECT_NEAR(n, 249998.001, 1e-6);
  gen_pol(gk::dk::k_dks_u33_fwd, gk::dk::k_dks_u33_inv, 249997.999, 120000, &u33N, &u33E);
  EXPECT_EQ(dks_tr("u33", "dks", u33N, u33E, &n, &e, "", nullptr), ST_BOUNDARY_SERIOUS);
  // An unlisted name: refused, outputs 0.
  EXPECT_EQ(dks_tr("dks", "s34j", 270000, 120000, &n, &e, "", nullptr), ST_ILLEGAL);
  // Unlike dk_trans, which leaves its outputs alone when a label is unknown, dks_tr sets them to
  // zero.
  EXPECT_EQ(n, 0.0);
  EXPECT_EQ(e, 0.0);
  // A name longer than any buffer is simply unlisted.
  const std::string long_name(200, 'x');
  EXPECT_EQ(dks_tr(long_name.c_str(), "dks", 270000, 120000, &n, &e, "", nullptr), ST_ILLEGAL);
}

// --- the general driver reaches the Danish systems -------------------------------------------

TEST(DkDriver, EveryDanishSystemToRegularSystemsAndBack) {
  // Each point is given in tc32_ed50 and first carried into its system with dk_trans; gd_trans
  // then takes it to each regular system and back.
  const struct {
    const char* sys;
    double N, E;  // tc32_ed50 point in the system's area
  } danish[] = {
      {"s34j", 6105000, 560000},  {"s34s", 6177500, 724000},   {"s45b", 6125000, 878000},
      {"os", 6105000, 560000},    {"kk", 6177500, 724000},     {"gs", 6105000, 560000},
      {"gsb", 6125000, 878000},   {"sb", 6132000, 619000},     {"sbf", 6132000, 619000},
      {"dks", 6177500, 724000},   {"rt90v", 6177500, 724000},  {"rt38v", 6177500, 724000},
      {"tc32_ed50", 6105000, 560000}, {"tcgeo_ed50", 6105000, 560000},
      {"utm32_ed50", 6105000, 560000}, {"utm33_ed50", 6125000, 878000},
      {"gsgeo", 6105000, 560000}, {"gsbgeo", 6125000, 878000},
      {"geo_gs", 6105000, 560000}, {"geo_gsb", 6125000, 878000},
  };
  const char* regular[] = {"utm32_euref89", "geo_euref89", "utm33_euref89", "geo_wgs84",
                           "geo_ed50"};
  // No geoid set is supplied. The heights are 0 and are not compared, so only the plane
  // coordinates are tested.
  geoid_set* gs = nullptr;
  for (const auto& d : danish) {
    const geo_lab* ld = label(d.sys);
    ASSERT_NE(ld, nullptr) << d.sys;
    double N0, E0, H;
    ASSERT_GE(dk_trans(label("tc32_ed50"), ld, d.N, d.E, 0, &N0, &E0, &H, "", stderr), -1)
        << d.sys;
    for (const char* r : regular) {
      const geo_lab* lr = label(r);
      ASSERT_NE(lr, nullptr) << r;
      double N1, E1, H1, N2, E2, H2, g = 0;
      const int s1 = gd_trans(ld, lr, N0, E0, 0, &N1, &E1, &H1, &g, -1, gs, "", stderr);
      const int s2 = gd_trans(lr, ld, N1, E1, 0, &N2, &E2, &H2, &g, -1, gs, "", stderr);
      ASSERT_GE(s1, ST_BOUNDARY_INACCURATE) << d.sys << " -> " << r;
      ASSERT_GE(s2, ST_BOUNDARY_INACCURATE) << r << " -> " << d.sys;
      const double k = geographic(d.sys) ? 6.4e6 : 1.0;
      // The limit is 1 cm, twice that of the direct round trips, as the route also leaves the
      // Danish systems.
      EXPECT_NEAR(N2 * k, N0 * k, 0.01) << d.sys << " <-> " << r;
      EXPECT_NEAR(E2 * k, E0 * k, 0.01) << d.sys << " <-> " << r;
    }
  }
}

TEST(DkDriver, ProvisionalUseIsCounted) {
  double N, E, H, g = 0;
  // Only the growth of the count is tested, since earlier tests in the same program may already
  // have raised it.
  const auto before = gk::dk::provisional_uses();
  gd_trans(label("s34j"), label("utm32_euref89"), 168000, 276000, 0, &N, &E, &H, &g, -1, nullptr,
           "", nullptr);
  EXPECT_GT(gk::dk::provisional_uses(), before);
}

}  // namespace
