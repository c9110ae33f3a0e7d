// vokshp_tr: shapefile data sets of every shape type against GDAL's transformation of the same
// files (committed fixtures, data/make_fixtures.sh), the record structure kept byte for byte,
// boxes, Z and M handling, long records, the failures and their messages, and malformed input.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <numbers>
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

constexpr const char* kKinds[] = {"point",    "pointz",      "pointm",      "line",
                                  "linez",    "linem",       "polygon",     "polygonz",
                                  "polygonm", "multipoint",  "multipointz", "multipointm",
                                  "multipatch"};

class Vokshp : public gk::test::ScratchDir {
 protected:
  int transform(const std::string& in, const std::string& out, const char* from, const char* to,
                int two_d = 0) {
    from_ = label(from);
    to_ = label(to);
    msg_[0] = 'x';
    count_ = -1;
    return vokshp_tr(in.c_str(), out.c_str(), two_d, &from_, &to_, &count_, msg_);
  }
  bool exists(const std::string& name) const { return fs::exists(dir_ / name); }
  // No member of the output set out.* is left.
  void expect_no_output(const char* stem = "out") const {
    for (const char* ext : {".shp", ".shx", ".dbf", ".prj"})
      EXPECT_FALSE(exists(std::string(stem) + ext)) << stem << ext;
  }

  geo_lab from_{}, to_{};
  int count_ = 0;
  char msg_[GK_TRANSLATE_MSG_LNG] = {};
};

// Each record's box is the range of its vertices, the header's the range of all; with Z
// transformed, likewise the Z ranges.
void expect_boxes(const MainFile& m, bool z) {
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300, z0 = 1e300, z1 = -1e300;
  for (const Shape& s : m.shapes) {
    if (s.x.empty()) continue;
    const auto [sx0, sx1] = std::minmax_element(s.x.begin(), s.x.end());
    const auto [sy0, sy1] = std::minmax_element(s.y.begin(), s.y.end());
    if (s.type % 10 != 1 || s.type == 31) {
      EXPECT_EQ(s.box[0], *sx0);
      EXPECT_EQ(s.box[1], *sy0);
      EXPECT_EQ(s.box[2], *sx1);
      EXPECT_EQ(s.box[3], *sy1);
    }
    x0 = std::min(x0, *sx0), x1 = std::max(x1, *sx1), y0 = std::min(y0, *sy0), y1 = std::max(y1, *sy1);
    if (z && !s.z.empty()) {
      const auto [sz0, sz1] = std::minmax_element(s.z.begin(), s.z.end());
      if (s.type % 10 != 1 || s.type == 31) {
        EXPECT_EQ(s.zr[0], *sz0);
        EXPECT_EQ(s.zr[1], *sz1);
      }
      z0 = std::min(z0, *sz0), z1 = std::max(z1, *sz1);
    }
  }
  EXPECT_EQ(m.bounds[0], x0);
  EXPECT_EQ(m.bounds[1], y0);
  EXPECT_EQ(m.bounds[2], x1);
  EXPECT_EQ(m.bounds[3], y1);
  if (z && z0 <= z1) {
    EXPECT_EQ(m.bounds[4], z0);
    EXPECT_EQ(m.bounds[5], z1);
  }
}

// UTM 32 to UTM 33 on ETRS89 for every shape type: the vertices agree with ogr2ogr (GDAL 3.6.2,
// PROJ 9.1.1) to 1 mm; everything but vertices, boxes and the .prj is the input byte for byte.
TEST_F(Vokshp, EveryShapeTypeAgreesWithGdal) {
  for (const char* kind : kKinds) {
    SCOPED_TRACE(kind);
    const std::string in = copy_set(kind, "in");
    const int n = transform(in, path("out.shp"), "utm32Eeuref89", "utm33Eeuref89");
    ASSERT_GE(n, 1) << msg_;
    EXPECT_EQ(count_, n);
    const std::string a = slurp(path("in.shp")), b = slurp(path("out.shp"));
    ASSERT_EQ(a.size(), b.size());
    const MainFile mi = read_main(a), mo = read_main(b);
    const MainFile ref = read_main(slurp(kFixtures / "shp" / (std::string("gdal33_") + kind + ".shp")));
    EXPECT_EQ(mo.records, mi.records);
    ASSERT_EQ(mo.shapes.size(), ref.shapes.size());
    int vertices = 0;
    for (std::size_t s = 0; s < mo.shapes.size(); ++s) {
      const Shape &o = mo.shapes[s], &i = mi.shapes[s], &r = ref.shapes[s];
      EXPECT_EQ(o.offset, i.offset);
      EXPECT_EQ(o.parts, i.parts);
      ASSERT_EQ(o.x.size(), r.x.size());
      for (std::size_t k = 0; k < o.x.size(); ++k) {
        EXPECT_NEAR(o.x[k], r.x[k], 0.001);
        EXPECT_NEAR(o.y[k], r.y[k], 0.001);
        ++vertices;
      }
      EXPECT_EQ(o.z, i.z);  // ellipsoidal heights on one datum
      EXPECT_EQ(o.m.size(), i.m.size());
      if (!o.m.empty() && !gk::test::is_fill(o.m[0])) {
        EXPECT_EQ(o.m, i.m);
      }
    }
    EXPECT_EQ(vertices, n);
    expect_boxes(mo, true);
    // index: the input's records, the output's box in the header
    const std::string xi = slurp(path("in.shx")), xo = slurp(path("out.shx"));
    ASSERT_EQ(xi.size(), xo.size());
    EXPECT_EQ(xo.substr(100), xi.substr(100));
    EXPECT_EQ(xo.substr(0, 36), xi.substr(0, 36));
    EXPECT_EQ(xo.substr(36, 48), b.substr(36, 48));
    EXPECT_EQ(slurp(path("out.dbf")), slurp(path("in.dbf")));
    FILE* f = std::tmpfile();
    fputshpprj(f, &to_);
    std::rewind(f);
    std::string want;
    for (int c; (c = std::fgetc(f)) != EOF;) want += static_cast<char>(c);
    std::fclose(f);
    EXPECT_EQ(slurp(path("out.prj")), want);
  }
}

// A point file in geographic degrees to UTM: metres, the box of the new points in the .shp and
// the .shx headers; against ogr2ogr -t_srs EPSG:25832.
TEST_F(Vokshp, GeographicDegreesToUtm) {
  const std::string in = copy_set("geo_point", "in");
  ASSERT_EQ(transform(in, path("out.shp"), "geo_euref89", "utm32_euref89"), 3) << msg_;
  const MainFile mo = read_main(slurp(path("out.shp")));
  const MainFile ref = read_main(slurp(kFixtures / "shp" / "gdal32_geo_point.shp"));
  ASSERT_EQ(mo.shapes.size(), 3u);
  for (std::size_t s = 0; s < 3; ++s) {
    EXPECT_NEAR(mo.shapes[s].x[0], ref.shapes[s].x[0], 0.001);
    EXPECT_NEAR(mo.shapes[s].y[0], ref.shapes[s].y[0], 0.001);
  }
  expect_boxes(mo, false);
  EXPECT_EQ(slurp(path("out.shx")).substr(36, 32), slurp(path("out.shp")).substr(36, 32));
  // and back: degrees again, within a micro-degree
  ASSERT_EQ(transform(path("out.shp"), path("back.shp"), "utm32_euref89", "geo_euref89"), 3) << msg_;
  const MainFile back = read_main(slurp(path("back.shp"))), orig = read_main(slurp(in));
  for (std::size_t s = 0; s < 3; ++s) {
    EXPECT_NEAR(back.shapes[s].x[0], orig.shapes[s].x[0], 1e-9);
    EXPECT_NEAR(back.shapes[s].y[0], orig.shapes[s].y[0], 1e-9);
  }
}

TEST_F(Vokshp, HeightsThroughTheDriverOrCopied) {
  // ellipsoidal heights into heights above the EGM96 geoid (bundled table): Z changes by the
  // geoid height at the vertex, which gd_trans gives for the same point
  const std::string in = copy_set("linez", "in");
  ASSERT_EQ(transform(in, path("out.shp"), "utm32Eeuref89", "utm32Nwgs84"), 7) << msg_;
  const MainFile mi = read_main(slurp(in)), mo = read_main(slurp(path("out.shp")));
  geoid_set set{};
  for (std::size_t s = 0; s < mi.shapes.size(); ++s)
    for (std::size_t k = 0; k < mi.shapes[s].x.size(); ++k) {
      double n, e, h, g;
      ASSERT_GE(gd_trans(&from_, &to_, mi.shapes[s].y[k], mi.shapes[s].x[k], mi.shapes[s].z[k], &n, &e, &h,
                         &g, 0, &set, "", nullptr),
                -2);
      EXPECT_NEAR(mo.shapes[s].z[k], h, 5e-9);  // the batch tolerance
      EXPECT_GT(std::fabs(h - mi.shapes[s].z[k]), 30.0);  // the geoid lies ~40 m up in Denmark
    }
  geoid_c(&set, 0, nullptr);
  expect_boxes(mo, true);

  // two-dimensional: Z arrays and ranges copied as they are
  ASSERT_EQ(transform(in, path("flat.shp"), "utm32Eeuref89", "utm33Eeuref89", 1), 7);
  const MainFile mf = read_main(slurp(path("flat.shp")));
  for (std::size_t s = 0; s < mi.shapes.size(); ++s) {
    EXPECT_EQ(mf.shapes[s].z, mi.shapes[s].z);
    EXPECT_EQ(mf.shapes[s].zr[0], mi.shapes[s].zr[0]);
    EXPECT_EQ(mf.shapes[s].zr[1], mi.shapes[s].zr[1]);
  }
  EXPECT_EQ(mf.bounds[4], mi.bounds[4]);
  EXPECT_EQ(mf.bounds[5], mi.bounds[5]);
  // labels without heights leave the Z values as they are (the driver would give 0)
  ASSERT_EQ(transform(in, path("two.shp"), "utm32_euref89", "utm33_euref89"), 7);
  EXPECT_EQ(read_main(slurp(path("two.shp"))).shapes[1].z, mi.shapes[1].z);

  // two-dimensional with an unusable Z range in the header: zero ranges and fill values
  std::string bytes = slurp(in);
  gk::test::put_led(bytes, 68, -1.7e308);
  spit(path("noz.shp"), bytes);
  fs::copy_file(path("in.shx"), path("noz.shx"));
  fs::copy_file(path("in.dbf"), path("noz.dbf"));
  ASSERT_EQ(transform(path("noz.shp"), path("noz_out.shp"), "utm32_euref89", "utm33_euref89", 1), 7);
  for (const Shape& s : read_main(slurp(path("noz_out.shp"))).shapes) {
    EXPECT_EQ(s.zr[0], 0.0);
    EXPECT_EQ(s.zr[1], 0.0);
    ASSERT_FALSE(s.z.empty());
    for (double z : s.z) EXPECT_TRUE(gk::test::is_fill(z));
  }
}

TEST_F(Vokshp, MValuesCopiedOrFilled) {
  const std::string in = copy_set("linem", "in");
  ASSERT_EQ(transform(in, path("out.shp"), "utm32_euref89", "utm33_euref89"), 3);
  const MainFile mi = read_main(slurp(in));
  MainFile mo = read_main(slurp(path("out.shp")));
  EXPECT_EQ(mo.shapes[0].m, mi.shapes[0].m);
  EXPECT_EQ(mo.shapes[0].mr[1], 3.0);
  // a header whose M range is 0 .. 0: every M value and range becomes the fill value
  std::string bytes = slurp(in);
  gk::test::put_led(bytes, 84, 0.0);
  gk::test::put_led(bytes, 92, 0.0);
  spit(path("m0.shp"), bytes);
  fs::copy_file(path("in.shx"), path("m0.shx"));
  fs::copy_file(path("in.dbf"), path("m0.dbf"));
  ASSERT_EQ(transform(path("m0.shp"), path("m0_out.shp"), "utm32_euref89", "utm33_euref89"), 3);
  const std::string out = slurp(path("m0_out.shp"));
  mo = read_main(out);
  ASSERT_TRUE(mo.shapes[0].has_m);
  EXPECT_TRUE(gk::test::is_fill(mo.shapes[0].mr[0]));
  EXPECT_TRUE(gk::test::is_fill(mo.shapes[0].mr[1]));
  for (double m : mo.shapes[0].m) EXPECT_TRUE(gk::test::is_fill(m));
  // the header's M range stays as read
  EXPECT_EQ(out.substr(84, 16), bytes.substr(84, 16));
  // the fill value is 0x81 0x81 0x81 0x81 0 0 0 0 in file order
  const std::size_t at = mo.shapes[0].offset + 4 + 32 + 8 + 4 + 16 * 3;
  EXPECT_EQ(out.substr(at, 8), std::string("\x81\x81\x81\x81\0\0\0\0", 8));
}

// Records longer than the chunks and the I/O blocks: every vertex as gd_trans gives it, within
// the 5e-9 m by which the batch transformation may differ from it.
TEST_F(Vokshp, LongRecordsAndManyParts) {
  Shape line;
  line.type = 13;
  for (int p = 0; p < 300; ++p) line.parts.push_back(p * 20);
  for (int i = 0; i < 6000; ++i) {
    line.x.push_back(500000.0 + 37.5 * i);
    line.y.push_back(6000000.0 + 11.25 * i + 0.001 * (i % 7));
    line.z.push_back(10.0 + 0.01 * i);
    line.m.push_back(i);
  }
  Shape small;
  small.type = 13;
  small.parts = {0};
  small.x = {700000.0, 700010.0};
  small.y = {6100000.0, 6100020.0};
  small.z = {1.0, 2.0};
  small.m = {0.0, 1.0};
  const std::string main = gk::test::make_main(13, {small, line, Shape{}, small});
  spit(path("in.shp"), main);
  spit(path("in.shx"), gk::test::make_index(main));
  spit(path("in.dbf"), slurp(kFixtures / "shp" / "line.dbf"));
  ASSERT_EQ(transform(path("in.shp"), path("out.shp"), "utm32Eeuref89", "utm33Eeuref89"), 6004) << msg_;
  const MainFile mo = read_main(slurp(path("out.shp")));
  ASSERT_EQ(mo.shapes.size(), 4u);
  EXPECT_EQ(mo.shapes[2].type, 0);
  geoid_set set{};
  const Shape& o = mo.shapes[1];
  for (std::size_t k = 0; k < line.x.size(); ++k) {
    double n, e, h, g;
    gd_trans(&from_, &to_, line.y[k], line.x[k], line.z[k], &n, &e, &h, &g, 0, &set, "", nullptr);
    ASSERT_NEAR(o.x[k], e, 5e-9) << k;
    ASSERT_NEAR(o.y[k], n, 5e-9) << k;
    ASSERT_NEAR(o.z[k], h, 5e-9) << k;
  }
  geoid_c(&set, 0, nullptr);
  EXPECT_EQ(o.m, line.m);
  EXPECT_EQ(o.parts, line.parts);
  expect_boxes(mo, true);
}

TEST_F(Vokshp, EmptyFileGetsAZeroBox) {
  const std::string main = gk::test::make_main(5, {});
  spit(path("in.shp"), main);
  spit(path("in.shx"), gk::test::make_index(main));
  spit(path("in.dbf"), slurp(kFixtures / "shp" / "polygon.dbf"));
  ASSERT_EQ(transform(path("in.shp"), path("out.shp"), "utm32_euref89", "utm33_euref89"), 0);
  EXPECT_EQ(count_, 0);
  const MainFile mo = read_main(slurp(path("out.shp")));
  for (int i = 0; i < 4; ++i) EXPECT_EQ(mo.bounds[i], 0.0);
}

TEST_F(Vokshp, UnknownShapeType) {
  const std::string in = copy_set("point", "in");
  std::string bytes = slurp(in);
  gk::test::put_le32(bytes, 108, 7);  // the first record's shape
  spit(in, bytes);
  EXPECT_EQ(transform(in, path("out.shp"), "utm32_euref89", "utm33_euref89"), -96);
  EXPECT_STREQ(msg_, "\nUknown SHP Type 7");
  expect_no_output();
  // in the header
  gk::test::put_le32(bytes, 32, 2);
  spit(in, bytes);
  EXPECT_EQ(transform(in, path("out.shp"), "utm32_euref89", "utm33_euref89"), -96);
  EXPECT_STREQ(msg_, "\nUknown SHP Type 2");
  expect_no_output();
}

TEST_F(Vokshp, VertexOutsideTheOutputSystem) {
  Shape far;
  far.type = 1;
  far.x = {720000.0};
  far.y = {6175000.0};
  Shape east = far;
  east.x = {1.0e8};  // 100000 km east of the central meridian
  east.y = {6000000.0};
  const std::string main = gk::test::make_main(1, {far, east});
  spit(path("in.shp"), main);
  spit(path("in.shx"), gk::test::make_index(main));
  spit(path("in.dbf"), slurp(kFixtures / "shp" / "point.dbf"));
  const int r = transform(path("in.shp"), path("out.shp"), "utm32_euref89", "geo_euref89");
  ASSERT_LT(r, -2);
  // the report of s_status for the failing vertex
  char want[GK_STATUS_LNG];
  s_status(want, "vokshp_tr", r, "non", "", 6000000.0, 1.0e8);
  EXPECT_STREQ(msg_, want);
  expect_no_output();
}

TEST_F(Vokshp, MissingFilesAndBadPaths) {
  const std::string in = copy_set("point", "in");
  EXPECT_EQ(transform(path("none.shp"), path("out.shp"), "utm32_euref89", "utm33_euref89"), -98);
  EXPECT_EQ(std::string(msg_), "Input file not found: " + path("none.shp") + "\n  ");
  EXPECT_EQ(transform(path("in.txt"), path("out.shp"), "utm32_euref89", "utm33_euref89"), -98);
  fs::rename(path("in.shx"), path("in.keep"));
  EXPECT_EQ(transform(in, path("out.shp"), "utm32_euref89", "utm33_euref89"), -98);
  EXPECT_EQ(std::string(msg_), "Input .SHX not found: " + path("in.shx") + "\n  ");
  fs::rename(path("in.keep"), path("in.shx"));
  fs::rename(path("in.dbf"), path("in.keep"));
  EXPECT_EQ(transform(in, path("out.shp"), "utm32_euref89", "utm33_euref89"), -98);
  EXPECT_EQ(std::string(msg_), "Input .DBF not found: " + path("in.dbf") + "\n  ");
  fs::rename(path("in.keep"), path("in.dbf"));
  expect_no_output();
  EXPECT_EQ(transform(in, path("no/such/dir/out.shp"), "utm32_euref89", "utm33_euref89"), -99);
  EXPECT_EQ(std::string(msg_), "Output file not found: " + path("no/such/dir/out.shp") + "\n  ");
  EXPECT_EQ(transform(in, path("out.dat"), "utm32_euref89", "utm33_euref89"), -99);
  // the output set names the input set: refused, the input untouched
  const std::string before = slurp(in);
  EXPECT_EQ(transform(in, in, "utm32_euref89", "utm33_euref89"), -99);
  EXPECT_EQ(slurp(in), before);
  fs::create_symlink(path("in.dbf"), path("link.dbf"));
  EXPECT_EQ(transform(in, path("link.shp"), "utm32_euref89", "utm33_euref89"), -99);
  EXPECT_EQ(slurp(path("in.dbf")), slurp(kFixtures / "shp" / "point.dbf"));
  EXPECT_FALSE(exists("link.shp"));
  // the caller's path texts are not changed
  char in_text[256], out_text[256];
  std::snprintf(in_text, sizeof in_text, "%s", in.c_str());
  std::snprintf(out_text, sizeof out_text, "%s", path("out.shp").c_str());
  from_ = label("utm32_euref89");
  to_ = label("utm33_euref89");
  EXPECT_EQ(vokshp_tr(in_text, out_text, 0, &from_, &to_, &count_, msg_), 2);
  EXPECT_EQ(std::string(in_text), in);
  EXPECT_EQ(std::string(out_text), path("out.shp"));
}

TEST_F(Vokshp, NoPrjTextKeepsTheDataFiles) {
  // a table directory without def_shp.txt
  for (const char* f : {"def_grs.txt", "def_dtm.txt"})
    fs::copy_file(fs::path(GEOKERN_DATA_DIR) / f, dir_ / f);
  const std::string in = copy_set("point", "in");
  spit(path("out.prj"), "stale");
  settabdir((dir_.string() + "/").c_str());
  EXPECT_EQ(transform(in, path("out.shp"), "utm32_euref89", "utm33_euref89"), -95);
  EXPECT_STREQ(msg_, "def_shp.txt  def file not found in geoid directory");
  EXPECT_TRUE(exists("out.shp"));
  EXPECT_TRUE(exists("out.shx"));
  EXPECT_TRUE(exists("out.dbf"));
  EXPECT_FALSE(exists("out.prj"));
  settabdir(GEOKERN_DATA_DIR "/");
  // a system without an ESRI name
  EXPECT_EQ(transform(in, path("out.shp"), "utm32_euref89", "mrc0_euref89"), -95);
  EXPECT_STREQ(msg_, "geo_lab unknown shape.prj format");
}

// Outside input that does not fit its own counts and lengths: -96 with the record named, no
// output left, nothing read or written outside the files (the ASan build checks that).
TEST_F(Vokshp, MalformedMainFiles) {
  Shape line;
  line.type = 3;
  line.parts = {0, 2};
  line.x = {720000, 720100, 720200, 720300};
  line.y = {6175000, 6175100, 6175200, 6175300};
  const std::string good = gk::test::make_main(3, {line, line});
  // offsets in the first record: header 100, record header 8, type 4, box 32, counts 8, parts
  const std::size_t rec = 100, shape = 108, nparts = 144, npoints = 148, parts = 152;
  const struct {
    const char* what;
    std::size_t cut;  // file size (0: whole), the header's length made to agree
    std::size_t at;   // where to patch (0: nothing)
    std::int32_t value;
    bool big_endian;
    const char* message;
  } cases[] = {
      {"file cut inside a record", good.size() - 20, 0, 0, false, "runs past"},
      {"header length beyond the file", 0, 24, 1000, true, "does not fit the file"},
      {"header length below 100 bytes", 0, 24, 40, true, "does not fit the file"},
      {"header shorter than 100 bytes", 60, 0, 0, false, "too short"},
      {"file code", 0, 0, 1234, true, "file code"},
      {"content length beyond the file", 0, rec + 4, 10000, true, "runs past the file length"},
      {"negative content length", 0, rec + 4, -4, true, "runs past the file length"},
      {"point count beyond the record", 0, npoints, 5, false, "do not fit the record"},
      {"point count that overflows", 0, npoints, 0x7fffffff, false, "do not fit the record"},
      {"negative point count", 0, npoints, -1, false, "negative count"},
      {"part count beyond the record", 0, nparts, 100000, false, "parts do not fit"},
      {"part index beyond the point count", 0, parts + 4, 4, false, "part 1 starts at point 4 of 4"},
      {"negative part index", 0, parts, -1, false, "part 0 starts at point -1"},
      {"parts out of order", 0, parts, 3, false, "part 1 starts at point 2"},
      {"shape of another type than the file", 0, shape, 5, false, "shape type 5 in a file of type 3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bytes = c.cut ? good.substr(0, c.cut) : good;
    if (c.cut >= 100) gk::test::put_be32(bytes, 24, static_cast<std::int32_t>(c.cut / 2));
    if (c.at == 0 && c.value != 0) gk::test::put_be32(bytes, 0, c.value);
    if (c.at != 0) {
      if (c.big_endian) {
        gk::test::put_be32(bytes, c.at, c.value);
      } else {
        gk::test::put_le32(bytes, c.at, c.value);
      }
    }
    spit(path("in.shp"), bytes);
    spit(path("in.shx"), gk::test::make_index(good));
    spit(path("in.dbf"), slurp(kFixtures / "shp" / "line.dbf"));
    EXPECT_EQ(transform(path("in.shp"), path("out.shp"), "utm32_euref89", "utm33_euref89"), -96);
    EXPECT_NE(std::string(msg_).find(c.message), std::string::npos) << msg_;
    expect_no_output();
  }
  // a record with bytes left behind its shape that hold no shape
  std::string bytes = good;
  bytes.insert(rec + 8 + 4 + 32 + 8 + 8 + 64, "\0\0", 2);
  gk::test::put_be32(bytes, rec + 4, (4 + 32 + 8 + 8 + 64 + 2) / 2);
  gk::test::put_be32(bytes, 24, static_cast<std::int32_t>(bytes.size() / 2));
  spit(path("in.shp"), bytes);
  EXPECT_EQ(transform(path("in.shp"), path("out.shp"), "utm32_euref89", "utm33_euref89"), -96);
  EXPECT_NE(std::string(msg_).find("Record 1: a shape type runs past the record"), std::string::npos) << msg_;
  // an index file whose length does not fit
  spit(path("in.shp"), good);
  std::string index = gk::test::make_index(good);
  gk::test::put_be32(index, 24, 5000);
  spit(path("in.shx"), index);
  EXPECT_EQ(transform(path("in.shp"), path("out.shp"), "utm32_euref89", "utm33_euref89"), -96);
  expect_no_output();
}

}  // namespace
