// gd_trans and gd_t_val on small tables made in the test (a 4 x 4 geoid as the standard list,
// a geographic table on another datum and a projected one): the kept plans in table-value mode
// and beside gd_t_val, and the height output when the table or the geoid leg gives nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <numbers>
#include <sstream>
#include <string>

#include "driver/gd_fixture.hpp"
#include "geokern.h"
#include "tables/table_fixture.hpp"

namespace {

using gk::test::Capture;
using gk::test::label;
using gk::test::Out;

constexpr double kDeg = std::numbers::pi / 180.0;

const char* kManager =
    "#geoid  manager  777\n"
    "STD  STD\n"
    "STD list\n"
    "geo4x4.01\n"
    "stop\n"
    "REC_TABLE\n"
    "geo4x4.01  2  0  8  3  geo_euref89  \"test geoid 4 x 4\"\n"
    "stop\n"
    "#dtmtab  manager  776\n"
    "REC_TABLE\n"
    "geoed50.01  1  0  8  3  geo_ed50  \"table on another datum\"\n"
    "prj4x4.01  1  0  8  3  utm32_euref89  \"projected table\"\n"
    "stop\n";

// Linear in both coordinates (degrees, or km from the table's corner), so bilinear
// interpolation reproduces it to rounding.
double lin(double B, double L) { return 10.0 + 0.5 * B + 0.25 * L; }
double prj(double n, double e) { return (n - 6000000) / 1000 + 2 * (e - 500000) / 1000; }

template <class F>
std::string table_text(const char* name, double b0, double b1, double l0, double l1, double d,
                       const char* crd, F f) {
  return gk::test::table_text(name, b0, b1, l0, l1, d, d, crd, f, 12);
}

class GdTables : public gk::test::TableDir {
 protected:
  void SetUp() override {
    TableDir::SetUp();
    write("manager.tab", kManager);
    make("geo4x4.01", table_text("geo4x4.01", 54, 57, 8, 11, 1, "geo_euref89", lin));
    make("geoed50.01", table_text("geoed50.01", 54, 57, 8, 11, 1, "geo_ed50", lin));
    make("prj4x4.01",
         table_text("prj4x4.01", 6000000, 6003000, 500000, 503000, 1000, "utm32_euref89", prj));
  }
  void TearDown() override {
    for (geoid_set* s : {&geoids_, &table_}) geoid_c(s, 0, nullptr);
    TableDir::TearDown();
  }
  void make(const char* name, const std::string& text) {
    write("in.txt", text);
    FILE* in = std::fopen(path("in.txt").c_str(), "r");
    FILE* trace = std::fopen(path("trace.txt").c_str(), "w");
    char report[GK_STATUS_LNG] = "";
    const int r = tab_adm_f(name, 'b', 0, 1, (dir_.string() + "/").c_str(), in, trace, report);
    std::fclose(in);
    std::fclose(trace);
    ASSERT_EQ(r, 0) << report;
  }
  void open_table(const char* name) {
    char report[GK_STATUS_LNG] = "";
    ASSERT_EQ(geoid_i(name, DTMTAB, &table_, report), 1) << report;
  }
  static Out run(const geo_lab& in, const geo_lab& out, double n, double e, double h,
                 geoid_set& set, int8_t request = 0, FILE* stream = nullptr) {
    Out r;
    r.g = -77.0;  // overwritten by every call
    r.st = gd_trans(&in, &out, n, e, h, &r.n, &r.e, &r.h, &r.g, request, &set, "", stream);
    return r;
  }
  // A record changed behind its unchanged checksum: a kept plan runs on, a new plan refuses it
  // (datum 7 is unintelligible). The steps of the probes below never read the input's datum.
  static void corrupt_keeping_checksum(geo_lab& l) { l.u_c_lab.datum = 7; }

  geoid_set geoids_{};  // opened by the driver with the standard list
  geoid_set table_{};   // a table that is not a geoid: table-value mode
};

// In table-value mode the plan is kept for the same labels, set and request, whatever the
// request; a failed plan is not.
TEST_F(GdTables, TableValueModeKeepsItsPlanForEveryRequest) {
  open_table("prj4x4.01");
  const geo_lab u32 = label("utm32_euref89");
  double n0, e0;  // a point of the table in geographic coordinates
  ASSERT_EQ(ptg(&u32, +1, 6001500.0, 502250.0, &n0, &e0, "", nullptr), 0);
  for (int8_t request : {0, 1}) {
    SCOPED_TRACE(static_cast<int>(request));
    geo_lab geo = label("geo_euref89");
    const Out a = run(geo, geo, n0, e0, 0.0, table_, request);
    ASSERT_EQ(a.st, 0);
    EXPECT_NEAR(a.g, prj(6001500.0, 502250.0), 1e-6);
    corrupt_keeping_checksum(geo);
    const Out b = run(geo, geo, n0, e0, 0.0, table_, request);
    EXPECT_EQ(b.st, 0) << "planned again";
    EXPECT_EQ(b.g, a.g);
    // Now the changed record is seen: it fails, and the failed plan is not kept.
    geo.u_c_lab.ch_tsum ^= 0x5a5a;
    EXPECT_EQ(run(geo, geo, n0, e0, 0.0, table_, request).st, ST_ILLEGAL);
    EXPECT_EQ(run(geo, geo, n0, e0, 0.0, table_, request).st, ST_ILLEGAL);
  }
  // A request that changes from automatic to forced keeps the plan (the forced one is the
  // same plan); from forced back to automatic it plans again.
  geo_lab geo = label("geo_euref89");
  ASSERT_EQ(run(geo, geo, n0, e0, 0.0, table_, 1).st, 0);
  corrupt_keeping_checksum(geo);
  EXPECT_EQ(run(geo, geo, n0, e0, 0.0, table_, 0).st, ST_ILLEGAL);
}

// gd_t_val between two gd_trans calls leaves the caller's plan in place, and the other way
// round; each keeps the results of its own first call, bit for bit.
TEST_F(GdTables, GdTValBesideGdTransKeepsBothPlans) {
  open_table("prj4x4.01");
  const geo_lab u32 = label("utm32_euref89");
  double n0, e0;
  ASSERT_EQ(ptg(&u32, +1, 6001500.0, 502250.0, &n0, &e0, "", nullptr), 0);
  geo_lab in = label("utm32_euref89"), geo = label("geo_euref89");
  const geo_lab out = label("utm33_euref89");
  char report[GK_STATUS_LNG] = "";
  double v0 = 0, v = 0;
  const Out a = run(in, out, 6001500.0, 502250.0, 0.0, geoids_);
  ASSERT_EQ(a.st, 0);
  ASSERT_EQ(gd_t_val(&geo, n0, e0, &v0, &table_, report), 0) << report;
  EXPECT_NEAR(v0, prj(6001500.0, 502250.0), 1e-6);
  corrupt_keeping_checksum(in);
  corrupt_keeping_checksum(geo);
  for (int k = 0; k < 3; ++k) {
    const Out b = run(in, out, 6001500.0, 502250.0, 0.0, geoids_);
    EXPECT_EQ(b.st, 0) << "gd_trans planned again";
    EXPECT_EQ(b.n, a.n);
    EXPECT_EQ(b.e, a.e);
    EXPECT_EQ(gd_t_val(&geo, n0, e0, &v, &table_, report), 0) << "gd_t_val planned again";
    EXPECT_EQ(v, v0);
  }
}

// The two kept plans do not share the systems of their tables: a geoid plan of gd_trans and a
// table plan of gd_t_val, alternating, each give the results of their engine calls.
TEST_F(GdTables, KeptPlansKeepTheirOwnTableSystems) {
  open_table("geoed50.01");
  const geo_lab msl = label("utm32Nwgs84"), ell = label("geoEwgs84"),
                geoid_sys = label("geoEeuref89"), geo = label("geo_euref89");
  const double N = 6150000.0, E = 520000.0, h = 12.5;
  double b, L, x, y, z, x2, y2, z2, gb, gl, gh;
  ASSERT_EQ(ptg(&msl, +1, N, E, &b, &L, "", nullptr), 0);
  ASSERT_EQ(gtc(&msl, +1, b, L, h, &x, &y, &z, "", nullptr), 0);
  ASSERT_EQ(ctc(&msl, &geoid_sys, x, y, z, &x2, &y2, &z2, "", nullptr), 0);
  ASSERT_EQ(gtc(&geoid_sys, -1, x2, y2, z2, &gb, &gl, &gh, "", nullptr), 0);
  const double h_ell = (h - gh + lin(gb / kDeg, gl / kDeg)) + h;
  char report[GK_STATUS_LNG] = "";
  double v0 = 0;
  for (int k = 0; k < 3; ++k) {
    const Out o = run(msl, ell, N, E, h, geoids_);
    EXPECT_EQ(o.st, 0);
    EXPECT_EQ(o.n, b);
    EXPECT_EQ(o.e, L);
    EXPECT_NEAR(o.h, h_ell, 1e-9);
    double v = 0;
    EXPECT_EQ(gd_t_val(&geo, 55.5 * kDeg, 9.5 * kDeg, &v, &table_, report), 0) << report;
    if (k == 0) v0 = v;
    EXPECT_NEAR(v, lin(55.5, 9.5), 0.01);  // the ED50 point is some 100 m off
    EXPECT_EQ(v, v0);
  }
}

// Where no table or geoid value is found, or the side leg stops, the outputs are the input
// point with its height; in table-value mode too, whose side leg changes the chain's height.
TEST_F(GdTables, HeightOutputWhenTheSideLegGivesNothing) {
  struct Case {
    const char* what;
    const char* in;
    const char* out;
    bool table_mode;
    double lat, lon;  // degrees; the input point is the UTM 32 point of it
    double E;         // 0: from lat, lon; else this easting (far outside the zone)
    int st;           // expected status
    double g;         // expected geoid or table value output (NaN: near the linear one)
  };
  const double kNear = std::nan("");
  const Case cases[] = {
      {"table value found, E label", "utm32Eeuref89", "utm32Eeuref89", true, 55.5, 9.5, 0, 0,
       kNear},
      {"table value found, H label", "utm32Neuref89", "utm32Neuref89", true, 55.5, 9.5, 0, 0,
       kNear},
      {"table value not found", "utm32Eeuref89", "utm32Eeuref89", true, 52.0, 9.0, 0,
       ST_TABLE_LABEL, 9999.9},
      {"geoid not found, N to E", "utm32Ned50", "geoEwgs84", false, 52.0, 9.0, 0,
       ST_TABLE_AREA, 0.0},
      {"geoid not found, E to N", "utm32Eed50", "utm32Nwgs84", false, 52.0, 9.0, 0,
       ST_TABLE_AREA, 0.0},
      {"geoid leg stops, E to N", "utm32Eed50", "utm32Nwgs84", false, 55.5, 9.5, 2.0e7,
       ST_BOUNDARY_SERIOUS, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    geoid_c(&table_, 0, nullptr);
    if (c.table_mode) open_table("geoed50.01");
    geoid_set& set = c.table_mode ? table_ : geoids_;
    const geo_lab in = label(c.in), out = label(c.out);
    double N, E;
    ASSERT_GE(ptg(&in, -1, c.lat * kDeg, c.lon * kDeg, &N, &E, "", nullptr), ST_TOLERANCE);
    if (c.E != 0) E = c.E;
    for (int call = 0; call < 2; ++call) {
      Capture cap;
      const Out o = run(in, out, N, E, 80.0, set, 0, cap.stream());
      EXPECT_EQ(o.st, c.st) << cap.text();
      EXPECT_EQ(o.n, N);
      EXPECT_EQ(o.e, E);
      EXPECT_EQ(o.h, 80.0);
      if (std::isnan(c.g))
        EXPECT_NEAR(o.g, lin(c.lat, c.lon), 0.01);  // the ED50 point is some 100 m off
      else
        EXPECT_EQ(o.g, c.g);
    }
  }
}

// Warnings go on, and a stop in the output leg comes after the geoid leg: the height is the
// one the chain reached (converted), not the input's.
TEST_F(GdTables, HeightOutputAfterWarningsAndAStopInTheOutputLeg) {
  geo_lab msl = label("utm32Nwgs84"), u33 = label("utm33Ewgs84");
  double N, E;
  ASSERT_EQ(ptg(&msl, -1, 55.5 * kDeg, 9.5 * kDeg, &N, &E, "", nullptr), 0);
  const Out ok = run(msl, u33, N, E, 80.0, geoids_);
  ASSERT_EQ(ok.st, 0);
  EXPECT_NEAR(ok.h, 80.0 + lin(55.5, 9.5), 1e-3);
  // The output's projection refuses its label (changed behind the kept plan's back) after
  // the geoid was found.
  u33.u_c_lab.cstm = 0;
  const Out stop = run(msl, u33, N, E, 80.0, geoids_);
  EXPECT_EQ(stop.st, ST_ILLEGAL);
  EXPECT_EQ(stop.h, ok.h);
  u33 = label("utm33Ewgs84");
  // Every control computation of the input projection misses: -2, and the chain goes on.
  msl.u_c_lab.tol = 0.0;
  const Out warn = run(msl, u33, N, E, 80.0, geoids_);
  EXPECT_EQ(warn.st, ST_TOLERANCE);
  EXPECT_EQ(warn.n, ok.n);
  EXPECT_EQ(warn.e, ok.e);
  EXPECT_EQ(warn.h, ok.h);
}

// Nodes without data: the fill value of a hole, and values that are no finite numbers. A
// geoid, a table value and a height difference taken from such a node are no values: the
// geoid leg fails (-100, outputs the input point), gd_t_val gives -200 and 9999.9, and the
// height-datum difference becomes the table status -100 with a difference of 0.
TEST_F(GdTables, NodesWithoutDataGiveNoValue) {
  write("manager.tab",
        "#geoid  manager  777\nSTD  STD\nSTD list\ngeohole.01\nstop\nREC_TABLE\n"
        "geohole.01  2  0  4  3  geo_euref89  \"geoid with a hole\"\nstop\n"
        "#dtmtab  manager  776\nREC_TABLE\n"
        "dtmhole.01  1  0  8  3  geo_euref89  \"table with a NaN\"\nstop\n"
        "#dhtab  manager  775\nREC_TABLE\n"
        "dhdnndvr.01  1  0  4  3  geo_euref89  \"differences with an infinity\"\nstop\n");
  const auto with = [](double bad) {
    return [bad](double B, double L) { return B == 56 && L == 9 ? bad : lin(B, L); };
  };
  make("geohole.01", table_text("geohole.01", 54, 57, 8, 11, 1, "geo_euref89", with(9999.99)));
  make("dtmhole.01", table_text("dtmhole.01", 54, 57, 8, 11, 1, "geo_euref89", with(std::nan(""))));
  make("dhdnndvr.01",
       table_text("dhdnndvr.01", 54, 57, 8, 11, 1, "geo_euref89",
                  with(-std::numeric_limits<double>::infinity())));
  const geo_lab utmN = label("utm32Neuref89"), geoE = label("geoEeuref89"),
                geo = label("geo_euref89"), dnn = label("geoHeuref89_h_dnn"),
                dvr = label("geoHeuref89_h_dvr90");
  open_table("dtmhole.01");
  struct Case {
    double lat, lon;
    bool touches;  // the interpolation cell has the bad node (56 N, 9 E) as a corner
  };
  for (const Case c : {Case{55.5, 8.5, true}, Case{56.5, 9.5, true}, Case{54.5, 10.5, false}}) {
    SCOPED_TRACE(c.lat);
    double N, E;
    ASSERT_EQ(ptg(&utmN, -1, c.lat * kDeg, c.lon * kDeg, &N, &E, "", nullptr), 0);
    Capture cap;
    const Out g = run(utmN, geoE, N, E, 20.0, geoids_, 0, cap.stream());
    double value = -1.0;
    char report[GK_STATUS_LNG] = "";
    const int tv = gd_t_val(&geo, c.lat * kDeg, c.lon * kDeg, &value, &table_, report);
    const Out d = run(dnn, dvr, c.lat * kDeg, c.lon * kDeg, 20.0, geoids_);
    if (c.touches) {
      EXPECT_EQ(g.st, ST_TABLE_AREA) << cap.text();
      EXPECT_EQ(g.n, N);
      EXPECT_EQ(g.h, 20.0);
      EXPECT_NE(cap.text().find("grid_val(no data)"), std::string::npos) << cap.text();
      EXPECT_EQ(tv, ST_TABLE_LABEL);
      EXPECT_EQ(value, 9999.9);
      EXPECT_EQ(d.st, ST_TABLE_AREA);
      EXPECT_EQ(d.h, 20.0);
    } else {
      EXPECT_EQ(g.st, 0) << cap.text();
      EXPECT_NEAR(g.h, 20.0 + lin(c.lat, c.lon), 0.01);
      EXPECT_EQ(tv, 0);
      EXPECT_NEAR(value, lin(c.lat, c.lon), 1e-9);
      EXPECT_EQ(d.st, 0);
      EXPECT_NEAR(d.h, 20.0 + lin(c.lat, c.lon), 1e-4);  // DNN + (DVR90 - DNN)
    }
  }
}

}  // namespace
