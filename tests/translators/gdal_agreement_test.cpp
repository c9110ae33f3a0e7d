// Agreement with GDAL, run where gdal-bin is installed (CI installs it; elsewhere these tests
// skip and say why): the .prj files we write are accepted by gdalsrsinfo and describe the same
// coordinate system as GDAL's definition of the EPSG code; shapefiles we transform open in
// ogrinfo with the features, attributes and extent of the input, and their vertices agree with
// ogr2ogr's transformation of the same input to 1 mm.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <regex>
#include <string>

#include "translators_fixture.hpp"

namespace {

using gk::test::have_tool;
using gk::test::label;
using gk::test::run;

class Gdal : public gk::test::ScratchDir {
 protected:
  void SetUp() override {
    if (!have_tool("gdalsrsinfo") || !have_tool("ogr2ogr") || !have_tool("ogrinfo"))
      GTEST_SKIP() << "gdal-bin (gdalsrsinfo, ogr2ogr, ogrinfo) is not installed: the GDAL "
                      "agreement checks are skipped (apt-get install gdal-bin)";
    ScratchDir::SetUp();
  }
};

// A definition as gdalsrsinfo reads it: its PROJ string (without the null datum shift GDAL
// adds for some datums) and the names of its DATUM elements (OGC WKT 1).
struct Srs {
  std::string proj4, datums;
};
Srs srs(const std::string& what) {
  const auto r = run("gdalsrsinfo -o all '" + what + "'");
  if (r.status != 0) return {"failed: " + r.out, ""};
  Srs s;
  std::smatch m;
  if (std::regex_search(r.out, m, std::regex(R"(PROJ.4 : ([^\n]*))")))
    s.proj4 = std::regex_replace(m[1].str(), std::regex(R"(\+towgs84=0,0,0,0,0,0,0\s*|\+type=crs\s*|\s+$)"), "");
  const std::size_t w1 = r.out.find("OGC WKT1 :"), w2 = r.out.find("OGC WKT2", w1);
  const std::string wkt1 = w1 == std::string::npos ? "" : r.out.substr(w1, w2 - w1);
  const std::regex datum(R"re(DATUM\["([^"]*)")re");
  for (auto it = std::sregex_iterator(wkt1.begin(), wkt1.end(), datum); it != std::sregex_iterator(); ++it)
    s.datums += (*it)[1].str() + ";";
  return s;
}

// One label of each kind of .prj the writer knows.
TEST_F(Gdal, PrjFilesDescribeTheEpsgSystems) {
  const struct {
    const char* lab;
    const char* epsg;
  } cases[] = {
      {"utm32_euref89", "EPSG:25832"}, {"utm33s_wgs84", "EPSG:32733"}, {"utm32_ed50", "EPSG:23032"},
      {"geo_euref89", "EPSG:4258"},    {"kp2000j", "EPSG:2196"},       {"dktm3", "EPSG:4095"},
      {"etrs-laea", "EPSG:3035"},      {"etrs-lcc", "EPSG:3034"},      {"islmb", "EPSG:3057"},
      {"utm32Heuref89_h_dvr90", "EPSG:7416"},
  };
  for (const auto& c : cases) {
    const std::string file = path(std::string(c.lab) + ".prj");
    FILE* f = std::fopen(file.c_str(), "w");
    ASSERT_NE(f, nullptr);
    const geo_lab lab = label(c.lab);
    EXPECT_EQ(fputshpprj(f, &lab), 0) << c.lab;
    std::fclose(f);
    const Srs ours = srs(file), theirs = srs(c.epsg);
    EXPECT_EQ(ours.proj4, theirs.proj4) << c.lab;
    EXPECT_EQ(ours.datums, theirs.datums) << c.lab;
  }
}

struct Extent {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

struct Info {
  int features = -1;
  int fields = 0;
  Extent extent;
  std::string text;
};

Info layer_info(const std::string& text) {
  Info i;
  const std::string& r_out = text;
  i.text = text;
  std::smatch m;
  if (std::regex_search(r_out, m, std::regex(R"(Feature Count: (\d+))"))) i.features = std::stoi(m[1]);
  if (std::regex_search(r_out, m, std::regex(R"(Extent: \(([-0-9.e+]+), ([-0-9.e+]+)\) - \(([-0-9.e+]+), ([-0-9.e+]+)\))")))
    i.extent = {std::stod(m[1]), std::stod(m[2]), std::stod(m[3]), std::stod(m[4])};
  // attribute definitions: "name: String (80.0)" lines after the SRS
  const std::regex field(R"(\n\w+: (String|Integer|Integer64|Real|Date) )");
  for (auto it = std::sregex_iterator(r_out.begin(), r_out.end(), field); it != std::sregex_iterator(); ++it)
    ++i.fields;
  return i;
}

// ogrinfo of a data source (a shapefile or a directory of them), by layer name.
std::map<std::string, Info> ogrinfo(const std::string& source) {
  const auto r = run("ogrinfo -ro -al -so '" + source + "'");
  std::map<std::string, Info> layers;
  const std::string tag = "\nLayer name: ";
  for (std::size_t at = r.out.find(tag); at != std::string::npos;) {
    const std::size_t next = r.out.find(tag, at + 1);
    const std::string part = r.out.substr(at, next == std::string::npos ? std::string::npos : next - at);
    const std::size_t eol = part.find('\n', tag.size());
    layers[part.substr(tag.size(), eol - tag.size())] = layer_info(part);
    at = next;
  }
  return layers;
}

void expect_same_vertices(const std::string& ours, const std::string& theirs, const char* what) {
  const auto a = gk::test::read_main(gk::test::slurp(ours));
  const auto b = gk::test::read_main(gk::test::slurp(theirs));
  ASSERT_EQ(a.shapes.size(), b.shapes.size()) << what;
  for (std::size_t s = 0; s < a.shapes.size(); ++s) {
    const auto &p = a.shapes[s], &q = b.shapes[s];
    ASSERT_EQ(p.x.size(), q.x.size()) << what << " shape " << s;
    for (std::size_t i = 0; i < p.x.size(); ++i) {
      EXPECT_NEAR(p.x[i], q.x[i], 0.001) << what << " shape " << s << " vertex " << i;
      EXPECT_NEAR(p.y[i], q.y[i], 0.001) << what << " shape " << s << " vertex " << i;
    }
    ASSERT_EQ(p.z.size(), q.z.size()) << what;
    for (std::size_t i = 0; i < p.z.size(); ++i) EXPECT_NEAR(p.z[i], q.z[i], 0.001) << what;
  }
}

// Every shape type at once: GDAL opens a directory of shapefiles as one data source.
TEST_F(Gdal, ShapefilesOpenAndAgreeWithOgr2ogr) {
  const char* kinds[] = {"point",    "pointz",     "pointm",      "line",       "linez",
                         "linem",    "polygon",    "polygonz",    "polygonm",   "multipoint",
                         "multipointz", "multipointm", "multipatch"};
  for (const char* d : {"in", "ours", "gdal"}) std::filesystem::create_directory(dir_ / d);
  // ellipsoidal heights on one datum: the Z values pass unchanged, as in ogr2ogr
  const geo_lab from = label("utm32Eeuref89"), to = label("utm33Eeuref89");
  for (const char* kind : kinds) {
    const std::string in = copy_set(kind, std::string("in/") + kind);
    const std::string ours = path(std::string("ours/") + kind + ".shp");
    int count = 0;
    char msg[GK_TRANSLATE_MSG_LNG];
    ASSERT_GE(vokshp_tr(in.c_str(), ours.c_str(), 0, &from, &to, &count, msg), 0) << kind << msg;
  }
  const auto r = run("ogr2ogr -q -f 'ESRI Shapefile' '" + path("gdal") + "' '" + path("in") +
                     "' -s_srs EPSG:25832 -t_srs EPSG:25833");
  ASSERT_EQ(r.status, 0) << r.out;
  const auto i_in = ogrinfo(path("in")), i_ours = ogrinfo(path("ours"));
  for (const char* kind : kinds) {
    SCOPED_TRACE(kind);
    ASSERT_EQ(i_ours.count(kind), 1u);
    const Info& a = i_in.at(kind);
    const Info& b = i_ours.at(kind);
    EXPECT_EQ(b.text.find("ERROR"), std::string::npos) << b.text;
    EXPECT_GT(a.features, 0);
    EXPECT_EQ(b.features, a.features);
    EXPECT_GT(a.fields, 0);
    EXPECT_EQ(b.fields, a.fields);
    const std::string ours = path(std::string("ours/") + kind + ".shp");
    // the extent GDAL reads from our header is the extent of the vertices
    const auto m = gk::test::read_main(gk::test::slurp(ours));
    Extent e{1e300, 1e300, -1e300, -1e300};
    for (const auto& s : m.shapes)
      for (std::size_t k = 0; k < s.x.size(); ++k) {
        e.x0 = std::min(e.x0, s.x[k]);
        e.x1 = std::max(e.x1, s.x[k]);
        e.y0 = std::min(e.y0, s.y[k]);
        e.y1 = std::max(e.y1, s.y[k]);
      }
    EXPECT_NEAR(b.extent.x0, e.x0, 1e-6);
    EXPECT_NEAR(b.extent.y0, e.y0, 1e-6);
    EXPECT_NEAR(b.extent.x1, e.x1, 1e-6);
    EXPECT_NEAR(b.extent.y1, e.y1, 1e-6);
    expect_same_vertices(ours, path(std::string("gdal/") + kind + ".shp"), kind);
    // GDAL reads our .prj as ETRS89 / UTM 33
    EXPECT_NE(b.text.find("\"ETRS89 / UTM zone 33N\""), std::string::npos) << b.text;
  }
}

TEST_F(Gdal, GeographicDegreesToUtm) {
  const std::string in = copy_set("geo_point");
  const std::string ours = path("ours.shp"), theirs = path("gdal.shp");
  const geo_lab from = label("geo_euref89"), to = label("utm32_euref89");
  int count = 0;
  char msg[GK_TRANSLATE_MSG_LNG];
  ASSERT_EQ(vokshp_tr(in.c_str(), ours.c_str(), 0, &from, &to, &count, msg), 3) << msg;
  ASSERT_EQ(run("ogr2ogr -q -f 'ESRI Shapefile' '" + theirs + "' '" + in + "' -t_srs EPSG:25832").status, 0);
  expect_same_vertices(ours, theirs, "geo_point");
  EXPECT_EQ(ogrinfo(ours)["ours"].features, 3);
}

}  // namespace
