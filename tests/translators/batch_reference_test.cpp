// The file translators transform their vertices in batches; here every output is held against a
// reference made in the test point by point through gd_trans, following the rules the
// translators state: coordinates within 5e-9 m (1e-14 rad), and for files with failing vertices
// the same return code, message and output (or no output) as the point-by-point translation.
// Records and lists are long enough to cross the translators' chunks and batches.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "translators_fixture.hpp"

namespace {

namespace fs = std::filesystem;
using gk::test::kFixtures;
using gk::test::label;
using gk::test::MainFile;
using gk::test::read_main;
using gk::test::Shape;
using gk::test::slurp;
using gk::test::spit;

constexpr double kDegree = 57.29577951308232;
constexpr double kMetres = 5e-9;                 // batch against single points, metres
constexpr double kDegrees = 1e-14 * kDegree;     // the same in degrees

bool geographic(const geo_lab& l) { return l.u_c_lab.cstm == 2; }
bool heights(const geo_lab& l) { return l.u_c_lab.ncoord == 3; }

// ---------------------------------------------------------------------------------------------
// Shapefiles

// The point-by-point translation of shapes: every vertex through gd_trans in file order, the
// first status below -2 ending it with its s_status report (the input in radians when the
// input system is geographic).
struct ShpReference {
  int status = 0;
  std::string message;
  std::vector<Shape> shapes;
};

ShpReference shp_reference(const std::vector<Shape>& in, const geo_lab& from, const geo_lab& to) {
  ShpReference r;
  r.shapes = in;
  const bool deg_in = geographic(from), deg_out = geographic(to);
  geoid_set set{};
  for (Shape& s : r.shapes) {
    const bool zmode = (s.type / 10) % 2 == 1 && heights(from) && heights(to);
    for (std::size_t k = 0; k < s.x.size() && r.status == 0; ++k) {
      double N = s.y[k], E = s.x[k];
      if (deg_in) N /= kDegree, E /= kDegree;
      double n, e, h, g;
      const int st = gd_trans(&from, &to, N, E, zmode ? s.z[k] : 0.0, &n, &e, &h, &g, 0, &set, "", nullptr);
      if (st < ST_TOLERANCE) {
        char report[GK_STATUS_LNG];
        s_status(report, "vokshp_tr", st, "non", "", N, E);
        r.status = st;
        r.message = report;
        break;
      }
      if (deg_out) n *= kDegree, e *= kDegree;
      s.x[k] = e;
      s.y[k] = n;
      if (zmode) s.z[k] = h;
    }
  }
  geoid_c(&set, 0, nullptr);
  return r;
}

class BatchShp : public gk::test::ScratchDir {
 protected:
  // Writes the shapes as in.shp (with index and a table) and translates them to out.shp.
  int translate(int type, const std::vector<Shape>& shapes, const geo_lab& from, const geo_lab& to) {
    const std::string main = gk::test::make_main(type, shapes);
    spit(path("in.shp"), main);
    spit(path("in.shx"), gk::test::make_index(main));
    spit(path("in.dbf"), slurp(kFixtures / "shp" / "line.dbf"));
    msg_[0] = 'x';
    count_ = -1;
    return vokshp_tr(path("in.shp").c_str(), path("out.shp").c_str(), 0, &from, &to, &count_, msg_);
  }
  char msg_[GK_TRANSLATE_MSG_LNG] = {};
  int count_ = 0;
};

// A polyline (or multipoint, polygon, point) of n vertices from (x0, y0) in steps (dx, dy), with
// heights and measures.
Shape shape(int type, int n, double x0, double y0, double dx, double dy) {
  Shape s;
  s.type = type;
  if (type % 10 == 3 || type % 10 == 5) s.parts = {0};
  if (n > 40 && s.parts.size() == 1) s.parts.push_back(n / 3);
  for (int i = 0; i < n; ++i) {
    s.x.push_back(x0 + dx * i + 0.125 * (i % 5));
    s.y.push_back(y0 + dy * i - 0.25 * (i % 3));
    if ((type / 10) % 2 == 1) s.z.push_back(40.0 + 0.5 * i);
    if (type / 10 != 0) s.m.push_back(1.0 + i);  // a header range of 0 .. 0 would mean no measures
  }
  return s;
}

// Records of 1, 127, 128, 129 and 300 vertices and an empty shape, inside the input system.
std::vector<Shape> records(int type, bool degrees) {
  const double x0 = degrees ? 8.5 : 480000.0, y0 = degrees ? 55.2 : 6100000.0;
  const double dx = degrees ? 1e-3 : 55.5, dy = degrees ? 7e-4 : 77.7;
  std::vector<Shape> v;
  const bool point = type % 10 == 1;
  for (int n : {1, 127, 128, 129, 300}) {
    if (point && n > 1) {
      for (int i = 0; i < 3; ++i) v.push_back(shape(type, 1, x0 + n * dx + i, y0 + n * dy - i, dx, dy));
      continue;
    }
    v.push_back(shape(type, n, x0 + n * dx, y0 - n * dy, dx, dy));
  }
  v.insert(v.begin() + 2, Shape{});
  return v;
}

TEST_F(BatchShp, VerticesAsGdTransGivesThem) {
  const struct {
    const char* from;
    const char* to;
    int type;
  } cases[] = {
      {"utm32_euref89", "utm33_euref89", 3},    // the checked projection pair, plane only
      {"utm32Eeuref89", "utm33Eeuref89", 13},   // with ellipsoidal heights
      {"utm32Eeuref89", "utm32Nwgs84", 15},     // heights through the geoid table
      {"geo_euref89", "utm32_euref89", 8},      // degrees in
      {"utm32_euref89", "geo_euref89", 25},     // degrees out, M values copied
      {"utm32Eeuref89", "utm33Eeuref89", 11},   // points with Z
      {"s34j", "utm32_euref89", 5},             // a regional system
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " -> " + c.to + ", type " + std::to_string(c.type));
    const geo_lab from = label(c.from), to = label(c.to);
    std::vector<Shape> in = records(c.type, geographic(from));
    if (std::string(c.from) == "s34j") {
      for (Shape& s : in)
        for (std::size_t k = 0; k < s.x.size(); ++k) s.x[k] -= 300000.0, s.y[k] -= 5900000.0;
    }
    const ShpReference ref = shp_reference(in, from, to);
    ASSERT_EQ(ref.status, 0) << ref.message;
    const int r = translate(c.type, in, from, to);
    int vertices = 0;
    for (const Shape& s : in) vertices += static_cast<int>(s.x.size());
    ASSERT_EQ(r, vertices) << msg_;
    EXPECT_EQ(count_, vertices);
    const MainFile out = read_main(slurp(path("out.shp")));
    ASSERT_EQ(out.shapes.size(), ref.shapes.size());
    const double tol = geographic(to) ? kDegrees : kMetres;
    double lo[3] = {1e300, 1e300, 1e300}, hi[3] = {-1e300, -1e300, -1e300};
    for (std::size_t s = 0; s < out.shapes.size(); ++s) {
      const Shape &o = out.shapes[s], &w = ref.shapes[s];
      ASSERT_EQ(o.x.size(), w.x.size());
      ASSERT_EQ(o.z.size(), w.z.size());
      for (std::size_t k = 0; k < o.x.size(); ++k) {
        ASSERT_NEAR(o.x[k], w.x[k], tol) << "shape " << s << " vertex " << k;
        ASSERT_NEAR(o.y[k], w.y[k], tol) << "shape " << s << " vertex " << k;
        if (!o.z.empty()) {
          ASSERT_NEAR(o.z[k], w.z[k], kMetres) << "shape " << s << " vertex " << k;
        }
      }
      EXPECT_EQ(o.parts, w.parts);
      EXPECT_EQ(o.m, w.m);
      if (o.x.empty()) continue;
      // boxes and Z ranges are those of the vertices written
      const auto [x0, x1] = std::minmax_element(o.x.begin(), o.x.end());
      const auto [y0, y1] = std::minmax_element(o.y.begin(), o.y.end());
      if (o.type % 10 != 1) {
        EXPECT_EQ(o.box[0], *x0);
        EXPECT_EQ(o.box[1], *y0);
        EXPECT_EQ(o.box[2], *x1);
        EXPECT_EQ(o.box[3], *y1);
      }
      lo[0] = std::min(lo[0], *x0), hi[0] = std::max(hi[0], *x1);
      lo[1] = std::min(lo[1], *y0), hi[1] = std::max(hi[1], *y1);
      if (!o.z.empty()) {
        const auto [z0, z1] = std::minmax_element(o.z.begin(), o.z.end());
        if (o.type % 10 != 1) {
          EXPECT_EQ(o.zr[0], *z0);
          EXPECT_EQ(o.zr[1], *z1);
        }
        lo[2] = std::min(lo[2], *z0), hi[2] = std::max(hi[2], *z1);
      }
    }
    EXPECT_EQ(out.bounds[0], lo[0]);
    EXPECT_EQ(out.bounds[1], lo[1]);
    EXPECT_EQ(out.bounds[2], hi[0]);
    EXPECT_EQ(out.bounds[3], hi[1]);
    if (heights(from) && heights(to) && (c.type / 10) % 2 == 1) {
      EXPECT_EQ(out.bounds[4], lo[2]);
      EXPECT_EQ(out.bounds[5], hi[2]);
    }
  }
}

// Vertices that gd_trans refuses, alone or several in one chunk, at the start, inside and at
// the end of chunks and records: the first in file order decides the code and the message, and
// no output is left.
TEST_F(BatchShp, FailingVerticesAsGdTransReportsThem) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Bad {
    int record, vertex;
    double x, y;
  };
  const struct {
    const char* what;
    const char* from;
    const char* to;
    int type;
    std::vector<Bad> bad;
  } cases[] = {
      {"far east, inside the second chunk of a record", "utm32_euref89", "utm33_euref89", 3,
       {{5, 200, 1.0e8, 6000000.0}}},
      {"two in one chunk: the first decides", "utm32_euref89", "utm33_euref89", 3,
       {{5, 140, nan, 6000000.0}, {5, 141, 1.0e8, 6000000.0}}},
      {"the other order", "utm32_euref89", "utm33_euref89", 3,
       {{5, 140, 1.0e8, 6000000.0}, {5, 141, nan, 6000000.0}}},
      {"first vertex of a record behind good ones", "utm32_euref89", "geo_euref89", 13,
       {{4, 0, 1.0e8, 6000000.0}, {5, 0, nan, nan}}},
      {"last vertex of a chunk and of a record", "utm32Eeuref89", "utm33Eeuref89", 13,
       {{4, 127, 1.0e8, 6000000.0}, {3, 127, 1.0e8, 6000000.0}}},
      {"latitude beyond the pole, in degrees", "geo_euref89", "utm32_euref89", 8,
       {{5, 299, 9.0, 95.0}}},
      {"a single point", "utm32Eeuref89", "utm33Eeuref89", 11, {{0, 0, nan, 6100000.0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const geo_lab from = label(c.from), to = label(c.to);
    std::vector<Shape> in = records(c.type, geographic(from));
    for (const Bad& b : c.bad) {
      ASSERT_LT(static_cast<std::size_t>(b.record), in.size());
      ASSERT_LT(static_cast<std::size_t>(b.vertex), in[b.record].x.size());
      in[b.record].x[b.vertex] = b.x;
      in[b.record].y[b.vertex] = b.y;
    }
    const ShpReference ref = shp_reference(in, from, to);
    ASSERT_LT(ref.status, ST_TOLERANCE);  // the case does fail point by point
    EXPECT_EQ(translate(c.type, in, from, to), ref.status);
    EXPECT_EQ(std::string(msg_), ref.message);
    EXPECT_EQ(count_, 0);
    for (const char* ext : {".shp", ".shx", ".dbf", ".prj"}) EXPECT_FALSE(fs::exists(path(std::string("out") + ext))) << ext;
  }
}

// ---------------------------------------------------------------------------------------------
// DSFL

// Expected output text: literal text with numbers that a translator computes. A computed number
// v printed with three decimals may come out as the print of any value within 5e-9 of v.
class Expected {
 public:
  void text(const std::string& s) { parts_.push_back({s, 0, false}); }
  void number(double v) { parts_.push_back({"", v, true}); }

  // Compares out with the expectation, naming the first place that differs.
  ::testing::AssertionResult matches(const std::string& out) const {
    std::size_t at = 0;
    for (const Part& p : parts_) {
      if (!p.computed) {
        if (out.compare(at, p.text.size(), p.text) != 0)
          return ::testing::AssertionFailure() << "at " << at << " want \"" << p.text << "\", have \""
                                               << out.substr(at, p.text.size() + 20) << "\"";
        at += p.text.size();
        continue;
      }
      const std::size_t end = std::min(out.find_first_of(" \n", at), out.size());
      const std::string have = out.substr(at, end - at);
      char lo[64], hi[64];
      std::snprintf(lo, sizeof lo, "%.3f", p.value - kMetres);
      std::snprintf(hi, sizeof hi, "%.3f", p.value + kMetres);
      if (have != lo && have != hi)
        return ::testing::AssertionFailure() << "at " << at << " want " << lo << " (value "
                                             << p.value << "), have " << have;
      at = end;
    }
    if (at != out.size()) return ::testing::AssertionFailure() << "more output: " << out.substr(at, 80);
    return ::testing::AssertionSuccess();
  }

 private:
  struct Part {
    std::string text;
    double value;
    bool computed;
  };
  std::vector<Part> parts_;
};

class BatchDsfl : public gk::test::ScratchDir {
 protected:
  int translate(const std::string& text, const geo_lab& out) {
    spit(path("in.dsfl"), text);
    err_[0] = 'x';
    const int r = tr_DSFL(path("in.dsfl").c_str(), path("out.dsfl").c_str(), &out, err_);
    out_ = slurp(path("out.dsfl"));
    return r;
  }
  std::string out_;
  char err_[GK_TRANSLATE_MSG_LNG] = {};
};

struct ListPoint {
  double n, e, h;
  const char* attribute = nullptr;  // written before the point: "R 12.5"
};

// The point-by-point translation of list commands from UTM 32 to UTM 33 (optionally with a
// frame and with heights and a no-height value): each point checked against the frame, then
// through gd_trans; a point with a status other than 0 is counted and not written.
struct DsflReference {
  std::string input;
  Expected output;
  int code = 0;
  std::string message;
  int transformation_errors = 0;
};

DsflReference dsfl_reference(const std::vector<std::vector<ListPoint>>& lists, bool d3, bool frame) {
  const geo_lab a = label(d3 ? "utm32Heuref89_h_dvr90" : "utm32_euref89");
  const geo_lab b = label(d3 ? "utm33Heuref89_h_dvr90" : "utm33_euref89");
  const double no_height = -999.0;
  DsflReference r;
  r.input = d3 ? "%H1 U32E\n%H2 DVR90\n%H3 NEH\n%H9 -999\n" : "%H1 U32E\n%H3 NE\n";
  r.output.text(d3 ? "%H1    U33E\n%H2    DVR90\n%H3    NEH\n%H9    -999.000\n" : "%H1    U33E\n%H3    NE\n");
  const double f4[2] = {6180000, 730000}, f5[2] = {6100000, 450000};
  geoid_set set{};
  if (frame) {
    r.input += d3 ? "%H4 6180000 730000 100\n%H5 6100000 450000 -10\n" : "%H4 6180000 730000\n%H5 6100000 450000\n";
    double n[4], e[4], h, g;
    const double c[4][2] = {{f4[0], f4[1]}, {f4[0], f5[1]}, {f5[0], f5[1]}, {f5[0], f4[1]}};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(gd_trans(&a, &b, c[i][0], c[i][1], 0, &n[i], &e[i], &h, &g, 0, &set, "", nullptr), 0);
    char buf[200];
    std::snprintf(buf, sizeof buf, "%%H4    %.0f %.0f%s\n%%H5    %.0f %.0f%s\n", *std::max_element(n, n + 4),
                  *std::max_element(e, e + 4), d3 ? " 100" : "", *std::min_element(n, n + 4),
                  *std::min_element(e, e + 4), d3 ? " -10" : "");
    r.output.text(buf);
  }
  int frame_errors = 0;
  std::string said;
  char buf[200];
  for (const auto& list : lists) {
    r.input += "%L1K\n";
    r.output.text("%L1K  \n");
    bool line_open = false;
    for (const ListPoint& p : list) {
      if (p.attribute != nullptr) {
        std::string name(p.attribute, std::strchr(p.attribute, ' '));
        const double v = std::atof(std::strchr(p.attribute, ' ') + 1);
        r.input += std::string(p.attribute) + "\n";
        std::snprintf(buf, sizeof buf, "%s %s %.3f", line_open ? "," : "", name.c_str(), v);
        r.output.text(buf);
        line_open = true;
      }
      if (d3) {
        std::snprintf(buf, sizeof buf, " %.3f %.3f %.3f\n", p.n, p.e, p.h);
      } else {
        std::snprintf(buf, sizeof buf, " %.3f %.3f\n", p.n, p.e);
      }
      r.input += buf;
      if (line_open) r.output.text("\n"), line_open = false;
      if (frame && (p.n < f5[0] || p.n > f4[0] || p.e < f5[1] || p.e > f4[1])) {
        ++frame_errors;
        said = "Min/Max error\n";
      }
      const bool keep = d3 && p.h == no_height;
      double n, e, h, g;
      const int st = gd_trans(&a, &b, p.n, p.e, d3 && !keep ? p.h : 30.0, &n, &e, &h, &g, 0, &set, "", nullptr);
      EXPECT_NE(st, ST_ILLEGAL);
      if (st != 0) {
        ++r.transformation_errors;
        continue;
      }
      r.output.text(" ");
      r.output.number(n);
      r.output.text(" ");
      r.output.number(e);
      if (d3) {
        r.output.text(" ");
        if (keep) {
          r.output.text("-999.000");
        } else {
          r.output.number(h);
        }
      }
      r.output.text("\n");
    }
    if (line_open) r.output.text("\n");
  }
  geoid_c(&set, 0, nullptr);
  r.input += "%S\n";
  r.output.text("%S    \n\n\n");
  r.message = said;
  if (r.transformation_errors > 0) {
    r.code = -68;
    r.message += "Errors detected:\n";
    if (frame_errors > 0) r.message += "Frame Errors : " + std::to_string(frame_errors);
    r.message += "Transf Errors : " + std::to_string(r.transformation_errors);
  }
  return r;
}

// n points of a line in Jutland from (n0, e0), every 97th far outside any zone when `far`,
// some outside the frame, an attribute every `every` points.
std::vector<ListPoint> line(int n, double n0, double e0, bool far, int every) {
  static const char* const kAttributes[] = {"R 12.5", "H1 3", "A 4"};
  std::vector<ListPoint> v;
  for (int i = 0; i < n; ++i) {
    ListPoint p{n0 + 61.25 * i, e0 + 83.5 * i + 0.5 * (i % 7), 20.0 + 0.125 * i};
    if (i % 50 == 7) p.h = -999.0;
    if (far && i % 97 == 13) p.e = 9.0e7 + i;
    if (every > 0 && i % every == every - 1) p.attribute = kAttributes[(i / every) % 3];
    v.push_back(p);
  }
  return v;
}

TEST_F(BatchDsfl, ListsAsGdTransGivesThem) {
  const struct {
    const char* what;
    bool d3, frame, far;
    int every;
    std::vector<int> sizes;
  } cases[] = {
      {"long lists, plane", false, false, false, 0, {600, 1, 256, 257}},
      {"with attributes inside the batches", false, false, false, 100, {700, 3}},
      {"heights and the no-height value", true, false, false, 0, {520, 255}},
      {"frame errors", false, true, false, 90, {650}},
      {"failing points, frame errors and attributes", false, true, true, 40, {600, 300}},
      {"failing points with heights", true, true, true, 0, {800}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::vector<ListPoint>> lists;
    double n0 = 6090000.0;
    for (int size : c.sizes) {
      lists.push_back(line(size, n0, 440000.0, c.far, c.every));
      n0 += 20000.0;
    }
    const DsflReference ref = dsfl_reference(lists, c.d3, c.frame);
    if (c.far) {
      ASSERT_GT(ref.transformation_errors, 0);  // the case does fail point by point
    }
    const geo_lab to = label(c.d3 ? "utm33Heuref89_h_dvr90" : "utm33_euref89");
    EXPECT_EQ(translate(ref.input, to), ref.code) << err_;
    EXPECT_EQ(std::string(err_), ref.message);
    EXPECT_TRUE(ref.output.matches(out_));
  }
}

// A number of a list longer than the 64 characters kept is cut to its first 64, wherever it
// lies against the blocks the file is read in.
TEST_F(BatchDsfl, LongNumbersCutAcrossReadBlocks) {
  const geo_lab a = label("utm32_euref89"), b = label("utm33_euref89");
  geoid_set set{};
  double n, e, h, g;
  ASSERT_EQ(gd_trans(&a, &b, 6175000, 719000, 30, &n, &e, &h, &g, 0, &set, "", nullptr), 0);
  geoid_c(&set, 0, nullptr);
  char want[80];
  std::snprintf(want, sizeof want, "%%L1K  \n %.3f %.3f\n%%S", n, e);
  // 58 zeros and 719000 are the 64 kept; the digits behind them are dropped
  const std::string number = std::string(58, '0') + "719000" + "123456";
  const std::string head = "%H1 U32E\n%H3 NE\n%KOMMENTAR ", before = "\n%L1K\n 6175000 ";
  for (int j : {0, 1, 30, 63, 64, 65, 69, 70, 71}) {
    SCOPED_TRACE(j);  // characters of the number in the first block of 64 KiB
    const std::size_t pad = 65536 - head.size() - before.size() - static_cast<std::size_t>(j);
    EXPECT_EQ(translate(head + std::string(pad, 'x') + before + number + "\n%S\n", b), 0) << err_;
    EXPECT_NE(out_.find(want), std::string::npos) << out_.substr(out_.size() - 80);
  }
}

}  // namespace
