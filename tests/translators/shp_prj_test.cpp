// Projection files: the number format, the ESRI text written for each kind of label, the
// labels read back from .prj files that GDAL and PROJ wrote (committed fixtures), round trips,
// and the refusals of outside input.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <string>

#include "translators/shp_prj.hpp"
#include "translators_fixture.hpp"

namespace {

using gk::test::kFixtures;
using gk::test::label;
using gk::test::ScratchDir;

constexpr double kDeg = std::numbers::pi / 180.0;

// The text fputshpprj writes for lab, and its result.
std::string put(const geo_lab& lab, int* result) {
  FILE* f = std::tmpfile();
  *result = fputshpprj(f, &lab);
  std::rewind(f);
  std::string s;
  for (int c; (c = std::fgetc(f)) != EOF;) s += static_cast<char>(c);
  std::fclose(f);
  return s;
}

// fgetshpprj on a text.
int get(const std::string& text, geo_lab* lab) {
  FILE* f = std::tmpfile();
  std::fputs(text.c_str(), f);
  std::rewind(f);
  const int r = fgetshpprj(f, lab);
  std::fclose(f);
  return r;
}

TEST(PrjNumber, FewestDecimalsThatShowTheValue) {
  const struct {
    double x;
    const char* text;
  } cases[] = {
      {500000.0, "500000.0"}, {0.9996, "0.9996"},   {0.0, "0.0"},        {-0.0, "0.0"},
      {-19.0, "-19.0"},       {11.75, "11.75"},     {0.99998, "0.99998"}, {-5000000.0, "-5000000.0"},
      {1.0 / 3.0, "0.3333333333"},                  {6378137.0, "6378137.0"},
      {298.257223563, "298.257223563"},             {64.25, "64.25"},
      // 11 deg 45' as the label keeps it, through radians and back
      {11.75 * kDeg * 180.0 / 3.141592653589793, "11.75"},
  };
  for (const auto& c : cases) EXPECT_EQ(gk::prj::number(c.x), c.text) << c.x;
}

class Prj : public ScratchDir {};

TEST_F(Prj, Utm32OnEuref89IsTheEsriText) {
  int r = 1;
  const std::string t = put(label("utm32_euref89"), &r);
  EXPECT_EQ(r, 0);
  EXPECT_EQ(t,
            "PROJCS[\"ETRS_1989_UTM_Zone_32N\",GEOGCS[\"ETRS_1989\",DATUM[\"D_ETRS_1989\","
            "SPHEROID[\"GRS_1980\",6378137.0,298.257222101]],PRIMEM[\"Greenwich\",0.0],"
            "UNIT[\"Degree\",0.0174532925199432955]],PROJECTION[\"Transverse_Mercator\"],"
            "PARAMETER[\"central_meridian\",9.0],PARAMETER[\"latitude_of_origin\",0.0],"
            "PARAMETER[\"false_easting\",500000.0],PARAMETER[\"false_northing\",0.0],"
            "PARAMETER[\"scale_factor\",0.9996],UNIT[\"m\",1.0]]");
}

TEST_F(Prj, KindsOfLabelsWrite) {
  const struct {
    const char* lab;
    const char* contains[3];
  } cases[] = {
      // southern UTM by its false northing; the zone from the main part
      {"utm33s_wgs84", {"\"WGS_1984_UTM_Zone_33S\"", "false_northing\",10000000.0]", "central_meridian\",15.0]"}},
      {"utm32_ed50", {"\"ED_1950_UTM_Zone_32N\"", "\"D_European_1950\"", "\"International_1924\",6378388.0,297.0]"}},
      {"kp2000j", {"\"ETRS_1989_Kp2000_Jutland\"", "scale_factor\",0.99995]", "false_easting\",200000.0]"}},
      {"dktm3", {"\"ETRS_1989_DKTM3\"", "central_meridian\",11.75]", "false_northing\",-5000000.0]"}},
      // kind 0: no scale factor
      {"etrs-laea", {"\"Lambert_Azimuthal_Equal_Area\"", "latitude_of_origin\",52.0]", "false_northing\",3210000.0],UNIT"}},
      // kind 6: the standard parallels
      {"islmb", {"\"ISN_1993_Lambert_1993\"", "Standard_Parallel_1\",64.25]", "Standard_Parallel_2\",65.75]"}},
      {"geo_wgs84", {"GEOGCS[\"WGS_1984\"", "AXIS[\"lat\",NORTH],AXIS[\"lon\",EAST]", "UNIT[\"Degree\",0.0174532925199432955]]"}},
      // the Faroese UTM zone 29 on ED50, its parameters from the label
      {"fu50", {"\"ED_1950_UTM_Zone_29N\"", "central_meridian\",-9.0]", "scale_factor\",0.9996]"}},
      // datums of the bundled definitions by their ESRI names (EPSG 4308; ESRI 104101/106101)
      {"geo_rt38g", {"GEOGCS[\"RT38\"", "DATUM[\"D_Stockholm_1938\"", "\"Bessel_1841\",6377397.155,299.1528128]"}},
      {"geo_eepv37", {"GEOGCS[\"Estonia_1937\"", "DATUM[\"D_Estonia_1937\"", "\"Bessel_1841\",6377397.155,299.1528128]"}},
  };
  for (const auto& c : cases) {
    int r = 1;
    const std::string t = put(label(c.lab), &r);
    EXPECT_EQ(r, 0) << c.lab;
    for (const char* part : c.contains) EXPECT_NE(t.find(part), std::string::npos) << c.lab << ": " << part << "\n" << t;
    EXPECT_EQ(t.find("PROJCS") == std::string::npos, std::strncmp(c.lab, "geo", 3) == 0) << c.lab;
  }
}

TEST_F(Prj, GeographicUnitFollowsTheLabel) {
  geo_lab g = label("geo_euref89");
  int r = 1;
  EXPECT_NE(put(g, &r).find(",UNIT[\"Degree\",0.0174532925199432955]]"), std::string::npos);
  const tpd rad = *set_tpd("rad", 0, 0);
  std::memcpy(&g.u_c_lab.B0_tpd, &rad, sizeof rad);
  const std::string t = put(g, &r);
  EXPECT_EQ(r, 0);
  EXPECT_NE(t.find(",AXIS[\"lat\",NORTH],AXIS[\"lon\",EAST],UNIT[\"Radian\",1.0]]"), std::string::npos) << t;
  // and it reads back as radians
  geo_lab back{};
  EXPECT_EQ(get(t, &back), 0);
  tpd d;
  std::memcpy(&d, &back.u_c_lab.B0_tpd, sizeof d);
  EXPECT_EQ(d.gf, 2);
  EXPECT_EQ(d.tf, 3);
}

TEST_F(Prj, HeightsAddAVerticalElement) {
  int r = 1;
  // compound: the horizontal element, a comma, the vertical element; balanced brackets
  const std::string t = put(label("utm32Heuref89_h_dvr90"), &r);
  EXPECT_EQ(r, 0);
  const std::string vert =
      ",VERTCS[\"DVR90\",VDATUM[\"Dansk_Vertikal_Reference_1990\"],PARAMETER[\"Vertical_Shift\","
      "0.0],PARAMETER[\"Direction\",1.0],UNIT[\"Meter\",1.0]]";
  ASSERT_GE(t.size(), vert.size());
  EXPECT_EQ(t.substr(t.size() - vert.size()), vert);
  EXPECT_EQ(t.rfind("PROJCS[\"ETRS_1989_UTM_Zone_32N\"", 0), 0u);
  int depth = 0, lowest = 0;
  for (char c : t) {
    depth += c == '[' ? 1 : c == ']' ? -1 : 0;
    lowest = std::min(lowest, depth);
  }
  EXPECT_EQ(depth, 0);
  EXPECT_EQ(lowest, 0);
  // mean sea level has no vertical element
  EXPECT_EQ(put(label("utm32Heuref89_h_msl"), &r), put(label("utm32_euref89"), &r));
  geo_lab h{};
  ASSERT_EQ(conv_lab("h_msl", &h, ""), HGT_LAB);
  EXPECT_EQ(put(h, &r), "");
  EXPECT_EQ(r, 0);
  ASSERT_EQ(conv_lab("h_dvr90", &h, ""), HGT_LAB);
  EXPECT_EQ(put(h, &r), vert.substr(1));
  EXPECT_EQ(r, 0);
}

TEST_F(Prj, WriteFailuresWriteNothing) {
  int r = 0;
  // a system without an ESRI name
  EXPECT_EQ(put(label("s34j"), &r), "");
  EXPECT_EQ(r, -4);
  // a height label whose main part is not "h"
  geo_lab h{};
  ASSERT_EQ(conv_lab("hnorm_dvr90", &h, ""), HGT_LAB);
  EXPECT_EQ(put(h, &r), "");
  EXPECT_EQ(r, -4);
  // a datum without a line
  EXPECT_EQ(put(label("utm32_gs"), &r), "");
  EXPECT_EQ(r, -4);
  geo_lab none{};
  EXPECT_EQ(put(none, &r), "");
  EXPECT_EQ(r, -5);
  EXPECT_EQ(fputshpprj(nullptr, &h), -6);
}

TEST_F(Prj, DefinitionFileMissingOrForeign) {
  const geo_lab u = label("utm32_euref89");
  settabdir((dir_.string() + "/").c_str());
  int r = 0;
  EXPECT_EQ(put(u, &r), "");
  EXPECT_EQ(r, -2);
  gk::test::spit(dir_ / "def_shp.txt", "#def_grs\n#wgs84\n  1  2\nstop\n");
  EXPECT_EQ(put(u, &r), "");
  EXPECT_EQ(r, -3);
  geo_lab lab{};
  EXPECT_EQ(get("PROJCS[\"x\"]", &lab), -3);
  std::filesystem::remove(dir_ / "def_shp.txt");
  EXPECT_EQ(get("PROJCS[\"x\"]", &lab), -2);
  // brackets that do not close are refused before the definition file is looked for
  EXPECT_EQ(get("PROJCS[\"x\",GEOGCS[\"y\"]", &lab), -1);
}

// .prj files written by GDAL 3.6.2 (ogr2ogr -a_srs, ESRI form) and PROJ 9.1.1 (projinfo -o
// WKT1_GDAL, OGC form): see data/make_fixtures.sh.
TEST_F(Prj, FilesOfGdalAndProjReadBack) {
  const struct {
    const char* file;
    const char* mlb;
  } cases[] = {
      {"esri_25832", "utm32_euref89"}, {"esri_25833", "utm33_euref89"}, {"esri_32632", "utm32_wgs84"},
      {"esri_32733", "utm33s_wgs84"},  {"esri_23032", "utm32_ed50"},    {"esri_4258", "geo_euref89"},
      {"esri_4326", "geo_wgs84"},      {"esri_2196", "kp2000j"},        {"esri_2197", "kp2000s"},
      {"esri_2198", "kp2000b"},        {"esri_4093", "dktm1"},          {"esri_4095", "dktm3"},
      {"esri_3035", "etrs-laea"},      {"esri_3034", "etrs-lcc"},       {"esri_3057", "islmb"},
      {"esri_3184", "utm24_gr96"},     {"esri_7416", "utm32Heuref89_h_dvr90"},
      {"esri_4097", "dktm1H_h_dvr90"},
      {"ogc_25832", "utm32_euref89"},  {"ogc_4258", "geo_euref89"},     {"ogc_7416", "utm32Heuref89_h_dvr90"},
      {"ogc_3034", "etrs-lcc"},        {"ogc_2196", "kp2000j"},
  };
  for (const auto& c : cases) {
    const std::string file = (kFixtures / "prj" / (std::string(c.file) + ".prj")).string();
    FILE* f = std::fopen(file.c_str(), "rb");
    ASSERT_NE(f, nullptr) << file;
    geo_lab lab{};
    const int r = fgetshpprj(f, &lab);
    std::fclose(f);
    EXPECT_EQ(r, 0) << c.file;
    const geo_lab want = label(c.mlb);
    EXPECT_EQ(lab.u_c_lab.ch_tsum, want.u_c_lab.ch_tsum) << c.file << ": " << lab.u_c_lab.mlb;
  }
}

// ESRI texts of PROJ 9.1.1 (projinfo -o WKT1_ESRI EPSG:4308, ESRI:104101) read as our datums.
TEST_F(Prj, EsriTextsOfSwedishAndEstonianDatums) {
  const struct {
    const char* text;
    const char* mlb;
  } cases[] = {
      {"GEOGCS[\"GCS_RT38\",DATUM[\"D_Stockholm_1938\",SPHEROID[\"Bessel_1841\",6377397.155,299.1528128]],"
       "PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]]",
       "geo_rt38g"},
      {"GEOGCS[\"GCS_Estonia_1937\",DATUM[\"D_Estonia_1937\",SPHEROID[\"Bessel_1841\",6377397.155,299.1528128]],"
       "PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]]",
       "geo_eepv37"},
  };
  for (const auto& c : cases) {
    geo_lab lab{};
    EXPECT_EQ(get(c.text, &lab), 0) << c.mlb;
    EXPECT_EQ(lab.u_c_lab.ch_tsum, label(c.mlb).u_c_lab.ch_tsum) << c.mlb << " read as " << lab.u_c_lab.mlb;
  }
}

// Every label fputshpprj writes reads back as a label of the same system.
TEST_F(Prj, RoundTrips) {
  const char* labels[] = {"utm32_euref89", "utm33_wgs84",  "utm33s_wgs84", "utm32_ed50",
                          "utmi32_euref89", "geo_euref89", "geo_wgs84",    "kp2000j",
                          "kp2000s",       "kp2000b",      "dktm1",        "dktm2",
                          "dktm3",         "dktm4",        "etrs-laea",    "etrs-lcc",
                          "islmb",         "utm24_gr96",   "geo_ed50",     "utm35_eeref89",
                          "utm32Heuref89_h_dvr90", "geoHwgs84_h_dnn", "kp2000jH_h_dvr90",
                          "geo_rt38g",     "geo_eepv37"};
  for (const char* text : labels) {
    const geo_lab in = label(text);
    int r = 1;
    const std::string t = put(in, &r);
    ASSERT_EQ(r, 0) << text;
    geo_lab back{};
    EXPECT_EQ(get(t, &back), 0) << text << "\n" << t;
    // utmi (easting first) has the same .prj as utm
    const geo_lab want = std::strcmp(text, "utmi32_euref89") == 0 ? label("utm32_euref89") : in;
    EXPECT_EQ(back.u_c_lab.ch_tsum, want.u_c_lab.ch_tsum) << text << " came back as " << back.u_c_lab.mlb;
  }
  // the upper-case spelling is the same system
  int r1 = 1, r2 = 1;
  EXPECT_EQ(put(label("ETRS-LCC"), &r1), put(label("etrs-lcc"), &r2));
  // parametrised transverse Mercator and Lambert
  for (const char* text : {"itm_euref89 561000sx 100000m 120000sx 400000m 0.9999",
                           "dlmb_wgs84 520000sx 2800000m 100000sx 4000000m 350000sx 650000sx"}) {
    const geo_lab in = label(text);
    int r = 1;
    const std::string t = put(in, &r);
    ASSERT_EQ(r, 0) << text;
    geo_lab back{};
    EXPECT_EQ(get(t, &back), 0) << t;
    const crd_lab &a = in.u_c_lab, &b = back.u_c_lab;
    EXPECT_EQ(b.cstm, a.cstm);
    EXPECT_EQ(b.mode, a.mode);
    EXPECT_EQ(b.datum, a.datum);
    for (auto [x, y] : {std::pair{a.B0, b.B0}, {a.L0, b.L0}, {a.B1, b.B1}, {a.B2, b.B2}})
      EXPECT_NEAR(x, y, 1e-12) << text;
    EXPECT_NEAR(a.N0, b.N0, 1e-6);
    EXPECT_NEAR(a.E0, b.E0, 1e-6);
    EXPECT_DOUBLE_EQ(a.scale, b.scale);
  }
}

TEST_F(Prj, ParametersOfAnUnnamedTransverseMercator) {
  const std::string head =
      "PROJCS[\"My Grid\",GEOGCS[\"GCS_ETRS_1989\",DATUM[\"D_ETRS_1989\",SPHEROID[\"GRS_1980\","
      "6378137.0,298.257222101]],PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]],"
      "PROJECTION[\"Transverse_Mercator\"],";
  geo_lab lab{};
  // all five values: a complete itm label, values in order B0 N0 L0 E0 scale
  EXPECT_EQ(get(head + "PARAMETER[\"False_Easting\",400000.0],PARAMETER[\"False_Northing\",-100.5],"
                       "PARAMETER[\"Central_Meridian\",12.5],PARAMETER[\"Scale_Factor\",0.9999],"
                       "PARAMETER[\"Latitude_Of_Origin\",1.5],UNIT[\"Meter\",1.0]]",
                &lab),
            0);
  EXPECT_EQ(std::string(lab.u_c_lab.mlb), "itm_euref89");
  EXPECT_NEAR(lab.u_c_lab.B0, 1.5 * kDeg, 1e-15);
  EXPECT_NEAR(lab.u_c_lab.L0, 12.5 * kDeg, 1e-15);
  EXPECT_DOUBLE_EQ(lab.u_c_lab.N0, -100.5);
  EXPECT_DOUBLE_EQ(lab.u_c_lab.E0, 400000.0);
  EXPECT_DOUBLE_EQ(lab.u_c_lab.scale, 0.9999);
  // missing latitude of origin and false northing: defaulted, result 3
  EXPECT_EQ(get(head + "PARAMETER[\"False_Easting\",400000.0],PARAMETER[\"Central_Meridian\",12.5],"
                       "PARAMETER[\"Scale_Factor\",0.9999],UNIT[\"Meter\",1.0]]",
                &lab),
            3);
  EXPECT_EQ(lab.u_c_lab.lab_type, CRD_LAB);
  EXPECT_EQ(lab.u_c_lab.B0, 0.0);
  EXPECT_EQ(lab.u_c_lab.N0, 0.0);
  EXPECT_DOUBLE_EQ(lab.u_c_lab.E0, 400000.0);
  // the constants of UTM on the meridian of zone 33: a UTM label
  EXPECT_EQ(get(head + "PARAMETER[\"False_Easting\",500000.0],PARAMETER[\"False_Northing\",0.0],"
                       "PARAMETER[\"Central_Meridian\",15.0],PARAMETER[\"Scale_Factor\",0.9996],"
                       "PARAMETER[\"Latitude_Of_Origin\",0.0],UNIT[\"Meter\",1.0]]",
                &lab),
            0);
  EXPECT_EQ(std::string(lab.u_c_lab.mlb), "utm33_euref89");
  // ... but not on a meridian between two zones
  EXPECT_EQ(get(head + "PARAMETER[\"False_Easting\",500000.0],PARAMETER[\"False_Northing\",0.0],"
                       "PARAMETER[\"Central_Meridian\",10.0],PARAMETER[\"Scale_Factor\",0.9996],"
                       "PARAMETER[\"Latitude_Of_Origin\",0.0],UNIT[\"Meter\",1.0]]",
                &lab),
            0);
  EXPECT_EQ(std::string(lab.u_c_lab.mlb), "itm_euref89");
  EXPECT_NEAR(lab.u_c_lab.L0, 10.0 * kDeg, 1e-15);
  // a value that is no number counts as missing
  EXPECT_EQ(get(head + "PARAMETER[\"False_Easting\",4e5x],PARAMETER[\"False_Northing\",0.0],"
                       "PARAMETER[\"Central_Meridian\",15.0],PARAMETER[\"Scale_Factor\",0.9996],"
                       "PARAMETER[\"Latitude_Of_Origin\",0.0],UNIT[\"Meter\",1.0]]",
                &lab),
            3);
}

TEST_F(Prj, RefusedTexts) {
  geo_lab lab{};
  lab.u_c_lab.lab_type = CRD_LAB;
  const struct {
    std::string text;
    int result;
  } cases[] = {
      {"", -1},
      {"   \n", -1},
      {"PROJCS[\"a\",GEOGCS[\"b\"]", -1},       // does not close
      {"PROJCS]\"a\"[", -1},                    // closes before it opens
      {"[\"a\"]", -1},                          // no keyword
      {"PROJCS[\"" + std::string(1100, 'x') + "\"]", -1},  // longer than any buffer
      {"LOCAL_CS[\"somewhere\",UNIT[\"m\",1.0]]", 1},     // no element we know
      {"VERTCS[\"DVR90\",VDATUM[\"Dansk_Vertikal_Reference_1990\"],UNIT[\"Meter\",1.0]]", 4},
      // a system no projection line names
      {"PROJCS[\"Somewhere\",GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\"]],PROJECTION[\"Krovak\"]]", 4},
      // a datum no line names
      {"GEOGCS[\"GCS_Tokyo\",DATUM[\"D_Tokyo\",SPHEROID[\"Bessel_1841\",6377397.155,299.1528128]]]", 2},
      // a UTM zone outside 1..60
      {"PROJCS[\"WGS_1984_UTM_Zone_61N\",GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\"]]]", 4},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(get(c.text, &lab), c.result) << c.text.substr(0, 80);
    EXPECT_EQ(lab.u_c_lab.lab_type, 0) << c.text.substr(0, 80);
  }
  EXPECT_EQ(fgetshpprj(nullptr, &lab), -1);
}

TEST_F(Prj, BlanksLineEndsAndParenthesesAreIgnored) {
  geo_lab lab{};
  EXPECT_EQ(get("GEOGCS (\"GCS WGS 1984\",\n  DATUM(\"D_WGS_1984\",\r\n SPHEROID(\"WGS_1984\",6378137,"
                "298.257223563)), PRIMEM(\"Greenwich\",0), UNIT(\"Degree\",0.017453292519943295))",
                &lab),
            0);
  EXPECT_EQ(std::string(lab.u_c_lab.mlb), "geo_wgs84");
}

}  // namespace
