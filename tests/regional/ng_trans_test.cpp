// The Greenland transformation on a correction table made in the test with tab_adm_f (the
// real "nadggr96.06" is not public): node values of known bilinear functions, so every
// correction has a closed form. Direct calls of ng_trans in every state pair, the whole path
// through gd_trans (projections, cartesian coordinates, heights, the old Greenland datums),
// and the failures: no table, a damaged table, points outside the table or on a hole, labels
// of other systems, values that are not numbers.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <numbers>
#include <string>
#include <thread>

#include "driver/gd_fixture.hpp"
#include "geokern.h"
#include "regional/ng_trans.hpp"
#include "tables/table_fixture.hpp"

namespace {

constexpr double kDeg = std::numbers::pi / 180.0;
constexpr double kEarth = 6378137.0;  // metres per radian, for angular tolerances
constexpr double kUnit = 1e-7;        // radians per unit of the first two table values

using gk::test::Capture;
using gk::test::label;
using gk::test::table_text;

// The table's node values: latitude and longitude corrections (1e-7 rad) and height
// correction (m) as bilinear functions of latitude b and longitude l in degrees (l < 0 west).
// With dyadic coefficients the values at the whole-degree nodes are exact in float32.
double dn(double b, double l) {
  const double u = b - 60, w = l + 50;
  return 12.5 + 0.25 * u - 0.125 * w + 0.015625 * u * w;
}
double de(double b, double l) {
  const double u = b - 60, w = l + 50;
  return -20.0 + 0.5 * u + 0.25 * w - 0.03125 * u * w;
}
double dh(double b, double l) {
  const double u = b - 60, w = l + 50;
  return 0.75 - 0.0625 * u + 0.03125 * w + 0.0078125 * u * w;
}

// The table's area: 59 N to 66 N, 56 W to 40 W, 1 degree by 2 degrees.
constexpr double kB0 = 59, kB1 = 66, kL0 = -56, kL1 = -40, kDB = 1, kDL = 2;

struct Point {
  double n, e, h;
};

// nad83g -> gr96 at a geographic point (radians), from the closed forms.
Point forward(Point p) {
  const double b = p.n / kDeg, l = p.e / kDeg;
  return {p.n + dn(b, l) * kUnit, p.e + de(b, l) * kUnit, p.h + dh(b, l)};
}

// gr96 -> nad83g: three evaluations, each at the previous estimate, applied to the start.
Point backward(Point p) {
  double n = p.n, e = p.e, b = n / kDeg, l = e / kDeg;
  for (int k = 0; k < 2; ++k) {
    const double n1 = p.n - dn(b, l) * kUnit, e1 = p.e - de(b, l) * kUnit;
    b = n1 / kDeg;
    l = e1 / kDeg;
  }
  n = p.n - dn(b, l) * kUnit;
  e = p.e - de(b, l) * kUnit;
  return {n, e, p.h - dh(b, l)};
}

const char* kManager =
    "#geoid  manager  777\nREC_TABLE\nstop\n"
    "#t3dtab  manager  770\nREC_TABLE\n"
    "nadggr96.06  1  0  4  4  geo_nad83g  \"test table of the Greenland layout\"\n"
    "stop\n"
    "#t2dtab  manager  769\nREC_TABLE\nstop\n"
    "#tddtab  manager  768\nREC_TABLE\nstop\n";

class Greenland : public gk::test::TableDir {
 protected:
  void SetUp() override {
    TableDir::SetUp();
    gk::gr::reset();
    write("manager.tab", kManager);
  }
  void TearDown() override {
    gk::gr::reset();
    TableDir::TearDown();
  }

  // Makes "nadggr96.06" with tab_adm_f from the three functions; hole (b, l) puts the hole
  // value at that node of the height file, bad a text in place of that node's first value.
  void make(double hole_b = 1000, double hole_l = 0, const char* bad = nullptr) {
    const char* name = "nadggr96.06";
    const auto first = [&](double b, double l) {
      return b == hole_b && l == hole_l && bad != nullptr ? std::string(bad) : num(dn(b, l));
    };
    const auto third = [&](double b, double l) {
      return b == hole_b && l == hole_l && bad == nullptr ? std::string("9999.99") : num(dh(b, l));
    };
    write(std::string(name) + "Ex", table_text(name, kB0, kB1, kL0, kL1, kDB, kDL, "geo_nad83g", de));
    write(std::string(name) + "Hx", table_text(name, kB0, kB1, kL0, kL1, kDB, kDL, "geo_nad83g", third));
    write("in.txt", table_text(name, kB0, kB1, kL0, kL1, kDB, kDL, "geo_nad83g", first));
    FILE* in = std::fopen(path("in.txt").c_str(), "r");
    FILE* trace = std::fopen(path("trace.txt").c_str(), "w");
    char report[GK_STATUS_LNG] = "";
    const int r = tab_adm_f(name, 'b', 0, 1, (dir_.string() + "/").c_str(), in, trace, report);
    std::fclose(in);
    std::fclose(trace);
    ASSERT_EQ(r, 0) << report;
  }
  static std::string num(double v) {
    char b[32];
    std::snprintf(b, sizeof b, "%.10g", v);
    return b;
  }

  // ng_trans from in to out.
  struct Result {
    int st;
    Point p;
    std::string report;
  };
  static Result ng(const geo_lab& in, const geo_lab& out, Point p) {
    Capture cap;
    Result r{};
    r.st = ng_trans(&in, &out, p.n, p.e, p.h, &r.p.n, &r.p.e, &r.p.h, "", cap.stream());
    r.report = cap.text();
    return r;
  }
  static void expect_near(const Point& got, const Point& want, bool geographic, double tol,
                          const std::string& what) {
    const double k = geographic ? kEarth : 1.0;
    EXPECT_NEAR(got.n * k, want.n * k, tol) << what;
    EXPECT_NEAR(got.e * k, want.e * k, tol) << what;
    EXPECT_NEAR(got.h, want.h, tol) << what;
  }
};

const Point kPoints[] = {{61.25 * kDeg, -49.5 * kDeg, 100.0}, {64.1 * kDeg, -51.3 * kDeg, -3.0},
                         {60.0 * kDeg, -54.0 * kDeg, 0.0},     // a node
                         {60.6 * kDeg, -44.2 * kDeg, 1500.0}, {65.9 * kDeg, -41.0 * kDeg, 25.0}};

TEST_F(Greenland, GeographicBothWays) {
  make();
  const geo_lab nad = label("geo_nad83g"), gr = label("geo_gr96");
  for (const Point& p : kPoints) {
    const std::string at = std::to_string(p.n / kDeg) + " " + std::to_string(p.e / kDeg);
    const Result f = ng(nad, gr, p);
    ASSERT_EQ(f.st, 0) << at << f.report;
    expect_near(f.p, forward(p), true, 1e-6, "forward " + at);
    // The corrections are of metres: the signs matter.
    EXPECT_GT(f.p.n, p.n);
    EXPECT_LT(f.p.e, p.e);
    const Result b = ng(gr, nad, f.p);
    ASSERT_EQ(b.st, 0) << at << b.report;
    expect_near(b.p, backward(f.p), true, 1e-6, "backward " + at);
    expect_near(b.p, p, true, 1e-6, "round trip " + at);
  }
}

// A projection on one datum to a projection on the other: to geographic, the table, to the
// output's projection; and the other way with the iteration.
TEST_F(Greenland, ProjectionsOnBothDatums) {
  make();
  struct Case {
    const char* from;
    const char* to;
  } cases[] = {{"utm22_nad83g", "utm23_gr96"}, {"utm22_gr96", "utm22_nad83g"},
               {"utm23_nad83g", "geo_gr96"},   {"geo_gr96", "utm21_nad83g"},
               {"utm22_gr96", "geo_nad83g"},   {"geo_nad83g", "utm22_gr96"}};
  for (const Case& c : cases) {
    const geo_lab in = label(c.from), out = label(c.to);
    const bool to_gr96 = in.u_c_lab.datum == 62;
    for (const Point& g : kPoints) {
      // The input point in its own system, and the expected one through the closed forms.
      Point p = g;
      if (in.u_c_lab.cstm != 2) {
        ASSERT_EQ(ptg(&in, -1, g.n, g.e, &p.n, &p.e, "", nullptr), 0);
      }
      Point want = to_gr96 ? forward(g) : backward(g);
      if (out.u_c_lab.cstm != 2) {
        ASSERT_EQ(ptg(&out, -1, want.n, want.e, &want.n, &want.e, "", nullptr), 0);
      }
      const Result r = ng(in, out, p);
      ASSERT_EQ(r.st, 0) << c.from << " -> " << c.to << r.report;
      expect_near(r.p, want, out.u_c_lab.cstm == 2, 1e-6, std::string(c.from) + " -> " + c.to);
    }
  }
}

// Two systems in one state: the same horizontal system comes back unchanged; two different
// projections on one datum are carried from one to the other (not returned unchanged).
TEST_F(Greenland, SameStatePairs) {
  make();
  const Point p{7000000.0, 500000.0, 12.0};
  const Result same = ng(label("utm22_nad83g"), label("utm22Enad83g"), p);
  EXPECT_EQ(same.st, 0);
  EXPECT_EQ(same.p.n, p.n);
  EXPECT_EQ(same.p.e, p.e);
  EXPECT_EQ(same.p.h, p.h);
  const geo_lab u22 = label("utm22_nad83g"), u23 = label("utm23_nad83g");
  const Result moved = ng(u22, u23, p);
  ASSERT_EQ(moved.st, 0) << moved.report;
  double b, l, n, e;
  ASSERT_EQ(ptg(&u22, 1, p.n, p.e, &b, &l, "", nullptr), 0);
  ASSERT_EQ(ptg(&u23, -1, b, l, &n, &e, "", nullptr), 0);
  EXPECT_NEAR(moved.p.n, n, 1e-6);
  EXPECT_NEAR(moved.p.e, e, 1e-6);
  EXPECT_EQ(moved.p.h, p.h);  // no datum change, no height change
  const Result geo = ng(label("geo_gr96"), label("geoi_gr96"), {1.0, -0.8, 5.0});
  EXPECT_EQ(geo.st, 0);
  EXPECT_EQ(geo.p.n, 1.0);
  EXPECT_EQ(geo.p.e, -0.8);
}

// The general driver on every kind of Greenland pair with nad83g on one side.
TEST_F(Greenland, ThroughTheDriver) {
  make();
  geoid_set set{};
  const geo_lab geo_nad = label("geo_nad83g"), geo_gr = label("geo_gr96");
  for (const Point& g : kPoints) {
    const std::string at = std::to_string(g.n / kDeg) + " " + std::to_string(g.e / kDeg);
    const Point f = forward(g);
    // Geographic, with the height of an 'E' label changed by the table's third value.
    {
      const geo_lab in = label("geoEnad83g"), out = label("geoEgr96");
      const auto r = gk::test::run(in, out, g.n, g.e, g.h, set);
      ASSERT_EQ(r.st, 0) << at;
      expect_near({r.n, r.e, r.h}, f, true, 1e-6, "geoE " + at);
      const auto b = gk::test::run(out, in, r.n, r.e, r.h, set);
      ASSERT_EQ(b.st, 0) << at;
      expect_near({b.n, b.e, b.h}, g, true, 1e-6, "geoE back " + at);
    }
    // Projections with heights.
    {
      const geo_lab in = label("utm22Enad83g"), out = label("utm22Egr96");
      Point p = g, want = f;
      ASSERT_EQ(ptg(&in, -1, g.n, g.e, &p.n, &p.e, "", nullptr), 0);
      ASSERT_EQ(ptg(&out, -1, f.n, f.e, &want.n, &want.e, "", nullptr), 0);
      const auto r = gk::test::run(in, out, p.n, p.e, p.h, set);
      ASSERT_EQ(r.st, 0) << at;
      expect_near({r.n, r.e, r.h}, want, false, 1e-6, "utm22E " + at);
      const auto b = gk::test::run(out, in, r.n, r.e, r.h, set);
      ASSERT_EQ(b.st, 0) << at;
      expect_near({b.n, b.e, b.h}, p, false, 1e-6, "utm22E back " + at);
    }
    // Cartesian coordinates on both sides: the ellipsoidal height takes the table's change.
    {
      const geo_lab in = label("crt_nad83g"), out = label("crt_gr96");
      Point x, want;
      ASSERT_EQ(gtc(&geo_nad, 1, g.n, g.e, g.h, &x.n, &x.e, &x.h, "", nullptr), 0);
      ASSERT_EQ(gtc(&geo_gr, 1, f.n, f.e, f.h, &want.n, &want.e, &want.h, "", nullptr), 0);
      const auto r = gk::test::run(in, out, x.n, x.e, x.h, set);
      ASSERT_EQ(r.st, 0) << at;
      expect_near({r.n, r.e, r.h}, want, false, 1e-6, "crt " + at);
      const auto b = gk::test::run(out, in, r.n, r.e, r.h, set);
      ASSERT_EQ(b.st, 0) << at;
      expect_near({b.n, b.e, b.h}, x, false, 1e-6, "crt back " + at);
    }
    // Geographic to cartesian across the datums.
    {
      const geo_lab in = label("geoEnad83g"), out = label("crt_gr96");
      Point want;
      ASSERT_EQ(gtc(&geo_gr, 1, f.n, f.e, f.h, &want.n, &want.e, &want.h, "", nullptr), 0);
      const auto r = gk::test::run(in, out, g.n, g.e, g.h, set);
      ASSERT_EQ(r.st, 0) << at;
      expect_near({r.n, r.e, r.h}, want, false, 1e-6, "geoE -> crt " + at);
    }
  }
}

// The old Greenland datums reach nad83g through gr96 (a datum change, then the table).
TEST_F(Greenland, OldDatumsThroughGr96) {
  make();
  geoid_set set{};
  const geo_lab gk8w = label("gk8w"), geo_gr = label("geo_gr96"), geo_nad = label("geo_nad83g");
  for (const auto& [n, e] : {std::pair{20000.0, 30000.0}, {-40000.0, -60000.0}, {110000.0, 0.0}}) {
    const auto gr = gk::test::run(gk8w, geo_gr, n, e, 0.0, set);
    ASSERT_EQ(gr.st, 0);
    const Point want = backward({gr.n, gr.e, 0.0});
    const auto r = gk::test::run(gk8w, geo_nad, n, e, 0.0, set);
    ASSERT_EQ(r.st, 0);
    expect_near({r.n, r.e, 0.0}, {want.n, want.e, 0.0}, true, 1e-6, "gk8w -> geo_nad83g");
    // Back: the table's round trip adds nothing to that of the 2-D datum change alone (which
    // misses by millimetres: the heights on gr96 differ between the two ways).
    const auto b = gk::test::run(geo_nad, gk8w, r.n, r.e, 0.0, set);
    ASSERT_EQ(b.st, 0);
    const auto own = gk::test::run(geo_gr, gk8w, gr.n, gr.e, 0.0, set);
    ASSERT_EQ(own.st, 0);
    EXPECT_NEAR(b.n, own.n, 1e-6);
    EXPECT_NEAR(b.e, own.e, 1e-6);
    EXPECT_NEAR(b.n, n, 5e-3);
    EXPECT_NEAR(b.e, e, 5e-3);
  }
}

// Without the table every path through ng_trans fails with the table status and its report;
// pairs without nad83g do not need the table.
TEST_F(Greenland, TableMissing) {
  const geo_lab nad = label("geo_nad83g"), gr = label("geo_gr96");
  const Point p = kPoints[0];
  for (int pass = 0; pass < 2; ++pass) {  // refused again on the next call
    const Result r = ng(nad, gr, p);
    EXPECT_EQ(r.st, ST_TABLE_NAME);
    EXPECT_NE(r.report.find("ng_trans(table)"), std::string::npos) << r.report;
    EXPECT_EQ(r.p.n, p.n);
    EXPECT_EQ(r.p.e, p.e);
    EXPECT_EQ(r.p.h, p.h);
  }
  EXPECT_EQ(gk::gr::open_table(nullptr), ST_TABLE_NAME);
  geoid_set set{};
  for (const auto& [from, to] : {std::pair{"geo_nad83g", "geo_gr96"}, {"utm22_gr96", "utm22_nad83g"},
                                 {"crt_nad83g", "crt_gr96"}, {"gk8w", "geo_nad83g"}}) {
    Capture cap;
    const geo_lab in = label(from), out = label(to);
    const bool geo = in.u_c_lab.cstm == 2;
    const bool crt = in.u_c_lab.cstm == 1;
    const auto r = gk::test::run(in, out, geo ? p.n : crt ? 2.9e6 : 20000.0,
                                 geo ? p.e : crt ? -1.5e6 : 30000.0, crt ? 5.6e6 : 0.0, set, 0,
                                 cap.stream());
    EXPECT_EQ(r.st, ST_TABLE_NAME) << from << " -> " << to;
    EXPECT_NE(cap.text().find("ng_trans(table)"), std::string::npos) << cap.text();
  }
  const auto ok = gk::test::run(label("gk8w"), label("utm22_gr96"), 20000.0, 30000.0, 0.0, set);
  EXPECT_EQ(ok.st, 0);
  // The table arrives: the next call opens it.
  make();
  EXPECT_EQ(ng(nad, gr, p).st, 0);
}

// A damaged table is refused when it is opened (never a zero correction): a file that is no
// table, a table cut short, a table registered as another kind.
TEST_F(Greenland, TableDamaged) {
  const geo_lab nad = label("geo_nad83g"), gr = label("geo_gr96");
  write("nadggr96.06", std::string(200, 'x'));
  EXPECT_EQ(ng(nad, gr, kPoints[0]).st, ST_TABLE_NAME);
  gk::gr::reset();
  write("nadggr96.06", "");
  EXPECT_EQ(ng(nad, gr, kPoints[0]).st, ST_TABLE_NAME);
  gk::gr::reset();
  make();
  const auto size = std::filesystem::file_size(path("nadggr96.06"));
  std::filesystem::resize_file(path("nadggr96.06"), size - 100);
  EXPECT_EQ(ng(nad, gr, kPoints[0]).st, ST_TABLE_NAME);
  gk::gr::reset();
  make();
  // The same file registered as a two-value table.
  write("manager.tab",
        "#geoid  manager  777\nREC_TABLE\nstop\n#t3dtab  manager  770\nREC_TABLE\nstop\n"
        "#t2dtab  manager  769\nREC_TABLE\n"
        "nadggr96.06  1  0  4  4  geo_nad83g  \"two values\"\nstop\n"
        "#tddtab  manager  768\nREC_TABLE\nstop\n");
  EXPECT_EQ(ng(nad, gr, kPoints[0]).st, ST_TABLE_NAME);
}

// Values that are not numbers in a damaged table: a NaN node is refused like a hole, an
// infinite one (which passes the hole test) as a read error; never an infinite correction.
TEST_F(Greenland, TableValueNotANumber) {
  const Point p{61.25 * kDeg, -49.5 * kDeg, 0.0};
  for (const auto& [text, want] : {std::pair{"nan", ST_TABLE_AREA}, {"-inf", ST_TABLE_READ}}) {
    gk::gr::reset();
    make(61, -50, text);
    const Result r = ng(label("geo_nad83g"), label("geo_gr96"), p);
    EXPECT_EQ(r.st, want) << text << r.report;
    EXPECT_NE(r.report.find("ng_trans"), std::string::npos) << text;
    EXPECT_EQ(r.p.n, p.n);
    EXPECT_EQ(r.p.e, p.e);
  }
}

// Outside the table or at a hole: the table's status under "\nng_trans" with the point, and the
// outputs hold the point as far as it was transformed.
TEST_F(Greenland, OutsideTheTableAndHoles) {
  make(62, -50);  // a hole in the height values at 62 N 50 W
  const geo_lab nad = label("geo_nad83g"), gr = label("geo_gr96");
  const Point outside[] = {{70.0 * kDeg, -50.0 * kDeg, 1.0},
                           {58.5 * kDeg, -50.0 * kDeg, 1.0},
                           {62.0 * kDeg, -38.0 * kDeg, 1.0},
                           {62.0 * kDeg, -57.0 * kDeg, 1.0},
                           {61.5 * kDeg, -49.0 * kDeg, 1.0}};  // next to the hole
  for (const Point& p : outside) {
    for (int dir = 0; dir < 2; ++dir) {
      const Result r = dir == 0 ? ng(nad, gr, p) : ng(gr, nad, p);
      EXPECT_EQ(r.st, ST_TABLE_AREA) << p.n / kDeg << " " << p.e / kDeg;
      EXPECT_NE(r.report.find("ng_trans"), std::string::npos) << r.report;
      EXPECT_EQ(r.p.n, p.n);
      EXPECT_EQ(r.p.e, p.e);
      EXPECT_EQ(r.p.h, p.h);
    }
  }
  // A projection outside: the point was made geographic before the table refused it.
  const geo_lab u22 = label("utm22_nad83g"), u22g = label("utm22_gr96");
  double n, e;
  ASSERT_EQ(ptg(&u22, -1, 70.0 * kDeg, -51.0 * kDeg, &n, &e, "", nullptr), 0);
  const Result r = ng(u22, u22g, {n, e, 0.0});
  EXPECT_EQ(r.st, ST_TABLE_AREA);
  EXPECT_NEAR(r.p.n, 70.0 * kDeg, 1e-9);
  // Through the driver: the whole transformation fails.
  geoid_set set{};
  Capture cap;
  const auto d = gk::test::run(nad, gr, 70.0 * kDeg, -50.0 * kDeg, 0.0, set, 0, cap.stream());
  EXPECT_EQ(d.st, ST_TABLE_AREA);
  EXPECT_NE(cap.text().find("ng_trans"), std::string::npos);
}

TEST_F(Greenland, LabelsOfOtherSystems) {
  make();
  const Point p = kPoints[0];
  geo_lab height{};
  ASSERT_EQ(conv_lab("h_dvr90", &height, ""), HGT_LAB);
  const geo_lab nad = label("geo_nad83g"), gr = label("geo_gr96");
  Result r = ng(height, gr, p);
  EXPECT_EQ(r.st, ST_ILLEGAL);
  EXPECT_NE(r.report.find("ng_trans(i/o labels)"), std::string::npos) << r.report;
  EXPECT_EQ(ng_trans(&nad, nullptr, p.n, p.e, p.h, &r.p.n, &r.p.e, &r.p.h, "", nullptr), ST_ILLEGAL);
  EXPECT_EQ(ng_trans(&nad, &gr, p.n, p.e, p.h, nullptr, &r.p.e, &r.p.h, "", nullptr), ST_ILLEGAL);
  // Systems on other datums, and cartesian coordinates, have no state.
  for (const char* other : {"geo_euref89", "utm22_wgs84", "crt_nad83g", "gk8w", "geo_qornoq"}) {
    r = ng(label(other), gr, p);
    EXPECT_EQ(r.st, ST_ILLEGAL) << other;
    EXPECT_NE(r.report.find("ng_trans(table)"), std::string::npos) << r.report;
    r = ng(nad, label(other), p);
    EXPECT_EQ(r.st, ST_ILLEGAL) << other;
  }
  // A refused pair leaves no plan behind: a good pair, then a refused one twice.
  EXPECT_EQ(ng(nad, gr, p).st, 0);
  EXPECT_EQ(ng(label("geo_euref89"), gr, p).st, ST_ILLEGAL);
  EXPECT_EQ(ng(label("geo_euref89"), gr, p).st, ST_ILLEGAL);
}

TEST_F(Greenland, CoordinatesNotFinite) {
  make();
  const geo_lab nad = label("geo_nad83g"), gr = label("geo_gr96");
  const double nan = std::nan("");
  for (const Point& p : {Point{nan, -0.8, 0}, Point{1.0, nan, 0}, Point{1.0, -0.8, nan},
                         Point{INFINITY, -0.8, 0}}) {
    const Result r = ng(nad, gr, p);
    EXPECT_EQ(r.st, ST_ILLEGAL);
    EXPECT_NE(r.report.find("ng_trans(coordinates not finite)"), std::string::npos) << r.report;
  }
}

// Each thread keeps its own table and plan and computes the same.
TEST_F(Greenland, ThreadsHaveTheirOwnTable) {
  make();
  const geo_lab nad = label("geo_nad83g"), gr = label("geo_gr96");
  const Point p = kPoints[1];
  const Result here = ng(nad, gr, p);
  ASSERT_EQ(here.st, 0);
  Result there[2];
  std::thread a([&] { there[0] = ng(nad, gr, p); });
  std::thread b([&] { there[1] = ng(gr, nad, here.p); });
  a.join();
  b.join();
  EXPECT_EQ(there[0].st, 0);
  EXPECT_EQ(there[0].p.n, here.p.n);
  EXPECT_EQ(there[0].p.e, here.p.e);
  EXPECT_EQ(there[0].p.h, here.p.h);
  EXPECT_EQ(there[1].st, 0);
  expect_near(there[1].p, p, true, 1e-6, "other thread back");
}

}  // namespace
