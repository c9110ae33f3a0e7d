// Coordinate labels: fixed constants, parameters, datums and epochs, checksums, and the prints.
// Expected print bytes are written out from the print formats (and, for sputg fields, from the
// unit writer's rules) by hand.
#include "geokern.h"
#include "labels/mini_label_table.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace {

// Labels hold angles in radians and lengths in metres. A central meridian of 10 degrees 58 minutes
// is therefore written (10 * 60 + 58) * kMin, that is 658 minutes or about 0.1914 rad.
constexpr double kPi = 3.14159265358979323846;
constexpr double kDeg = kPi / 180.0;
constexpr double kMin = kDeg / 60.0;

class CrdEnv : public ::testing::Environment {
 public:
  // The datum and ellipsoid files are looked up in this directory, so it has to be set before the
  // first label is read. GoogleTest runs SetUp once, ahead of the tests.
  void SetUp() override { settabdir(GEOKERN_DATA_DIR "/"); }
};
// The initialiser registers the environment before main runs. GoogleTest takes ownership of the
// object, so it must not be deleted here.
const auto* const kEnv = ::testing::AddGlobalTestEnvironment(new CrdEnv);

// Parses text into a freshly garbage-filled label.
int read(const char* text, geo_lab& lab, unsigned char fill = 0xA5) {
  // The fill exposes any field that the parser forgets to set. It also makes a lab_type of 0 after
  // a refusal meaningful, because the parser must have written that 0 itself.
  std::memset(&lab, fill, sizeof lab);
  return conv_lab(text, &lab, "");
}

// Runs one of the print modes (output, OUTPUT or SURVEY in this file) into a temporary file and
// returns the exact bytes. If no temporary file can be opened, the marker text makes the caller's
// comparison fail instead of crashing.
std::string print(const char* how, geo_lab& lab, int* result = nullptr) {
  FILE* f = std::tmpfile();
  if (f == nullptr) return "<no tmpfile>";
  const int r = conv_lab(how, &lab, f);
  if (result != nullptr) *result = r;
  std::fflush(f);
  // The stream was last written to, and C requires a flush or a reposition before it may be read.
  // The rewind also brings the position back from the end to the first byte.
  std::rewind(f);
  std::string s;
  char buf[512];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
  // Closing a tmpfile also deletes it, so nothing is left behind after a print.
  std::fclose(f);
  return s;
}

// Resolves a datum name to its number through the same definition file that the parser uses.
// Expectations built on it keep holding when the numbering in that file changes. The parent name,
// ellipsoid name and shift that set_dtm also delivers are dropped.
int datum_number(const char* name) {
  char n[GK_DTM_LIST_LNG], p[MLBLNG], e[MLBLNG];
  std::snprintf(n, sizeof n, "%s", name);
  int16_t pd = 0;
  dtm_shift s{};
  return set_dtm(0, n, &pd, p, e, &s);
}

// One predefined label with its expected record. Two values switch a check off: a scale that is
// not positive, and a null mlb.
struct Fixed {
  const char* label;
  int cstm, mode, region, imit, p_seq, W_crd;
  double B0, N0, L0, E0, scale;
  const char* mlb;
};

// Values as the national definitions give them (degrees and minutes written out here).
TEST(ConvCrd, PredefinedConstants) {
  // In the six-degree systems the central meridian is 6 * zone - 183 degrees: zone 32 gives 9,
  // zone 33 gives 15 and zone 1 gives -177. The tm27 rows carry the zone in the false easting too:
  // 27 / 3 = 9, hence 9 * 1000000 + 500000 = 9500000. In two rows mlb differs from the text that
  // was read: tc32 is stored as tc32_ and s34b as s45b.
  const Fixed cases[] = {
      {"utm32_euref89", 3, 0, 0, 0, 0, 0, 0, 0, 9 * kDeg, 500000, 0.9996, "utm32_euref89"},
      {"utm33s_wgs84", 3, 1, 0, 0, 0, 0, 0, 10000000, 15 * kDeg, 500000, 0.9996, "utm33s_wgs84"},
      {"utm01n_wgs84", 3, 1, 0, 0, 0, 0, 0, 0, -177 * kDeg, 500000, 0.9996, "utm01n_wgs84"},
      {"utmi32_euref89", 3, 0, 0, 0, 1, 0, 0, 0, 9 * kDeg, 500000, 0.9996, "utmi32_euref89"},
      {"etrs-tm33", 3, 0, 0, 0, 0, 0, 0, 0, 15 * kDeg, 500000, 0.9996, "etrs-tm33"},
      {"tm27_euref89", 3, 8, 17733, 6, 0, 0, 0, 0, 27 * kDeg, 9500000, 1.0, "tm27_euref89"},
      {"tm27_etrf89", 3, 8, 17733, 0, 0, 0, 0, 0, 27 * kDeg, 9500000, 1.0, "tm27_etrf89"},
      {"kp2000j", 3, 10, 17483, 0, 0, 0, 0, 0, 9.5 * kDeg, 200000, 0.99995, "kp2000j"},
      {"kp2000b", 3, 12, 17483, 0, 0, 0, 0, 0, 15 * kDeg, 900000, 1.0, "kp2000b"},
      {"kfmr", 3, 14, 17483, 0, 0, 0, 0, -6092030, (12 * 60 + 34) * kMin, 40000, 1.0, "kfmr"},
      {"dktm3", 3, 17, 17483, 0, 1, 0, 0, -5000000, (11 * 60 + 45) * kMin, 600000, 0.99998, "dktm3"},
      {"dks", 3, 3, 17483, 1, 0, 0, 0, -5895000, 12.8 * kDeg, 119000, 0.999999, "dks"},
      {"sbf", 3, 4, 17483, 1, 1, 0, 0, 0, (10 * 60 + 58) * kMin, 500000, 0.999999, "sbf"},
      {"fu50", 3, 0, 17989, 5, 0, 0, 0, 0, -9 * kDeg, 500000, 0.9996, "fu50"},
      {"eetm1", 3, 6, 17733, 6, 0, 0, 0.1 * kDeg, 0, 24.95 * kDeg, 1250000, 1.0, "eetm1"},
      {"eetm24", 3, 5, 17733, 6, 0, 0, 0, 0, 24 * kDeg, 500000, 1.0, "eetm24"},
      {"qng_wgs84", 3, 41, 29025, 0, 0, 0, (24 * 60 + 27) * kMin, 300000, (51 * 60 + 13) * kMin, 200000, 0.99999, "qng_wgs84"},
      {"tc32", 3, 132, 17483, 1, 0, 0, 0, 0, 9 * kDeg, 500000, 0.9996, "tc32_"},
      {"s34j", 8, 1, 17483, 1, 0, 1, (56 * 60 + 8) * kMin, 0, 0, 265000, 0.99995, "s34j"},
      {"s34b", 8, 3, 17483, 1, 0, 1, (55 * 60 + 8) * kMin, 0, 0, 50000, 1.0, "s45b"},
      {"gsb", 9, 1, 17483, 1, 0, 1, 55 * kDeg, 5614.621, -(2 * 60 + 21) * kMin, 18831.46, 1.0, "gsb"},
      {"fk89", 5, 1, 17989, 5, 0, 1, 62 * kDeg, 700000, -9 * kDeg, 700000, 1.0, nullptr},
      {"gk3e", 5, 1, 18258, 0, 0, 1, 75 * kDeg, 0, -20 * kDeg, 0, 1.0, nullptr},
      {"ETRS-LAEA", 7, 7, 0, 0, 0, 0, 52 * kDeg, 3210000, 10 * kDeg, 4321000, 1.0, "ETRS-LAEA"},
      {"eel2p", 5, 2, 17733, 0, 0, 0, (57 * 3600 + 31 * 60 + 3.19415) / 3600.0 * kDeg, 6375000, 24 * kDeg, 500000, -1, "eel2p"},
      {"islmb", 5, 2, 0, 0, 0, 0, 65 * kDeg, 500000, -19 * kDeg, 500000, -1, "islmb"},
      {"dm", 4, 1, 17483, 3, 0, 0, 56 * kDeg, 500000, 9 * kDeg, 500000, 1.0, "dm"},
  };
  for (const Fixed& c : cases) {
    geo_lab lab;
    // An ASSERT leaves the whole test at the first label that fails to parse, since the checks
    // below would only compare garbage fill.
    ASSERT_EQ(read(c.label, lab), CRD_LAB) << c.label;
    const crd_lab& l = lab.u_c_lab;
    EXPECT_EQ(l.cstm, c.cstm) << c.label;
    EXPECT_EQ(l.mode, c.mode) << c.label;
    EXPECT_EQ(l.region, c.region) << c.label;
    EXPECT_EQ(l.imit, c.imit) << c.label;
    EXPECT_EQ(l.p_seq, c.p_seq) << c.label;
    EXPECT_EQ(l.W_crd, c.W_crd) << c.label;
    // On the Earth's surface 1e-14 rad is about 6e-8 m, so the tolerance absorbs only rounding in
    // the degree conversion.
    EXPECT_NEAR(l.B0, c.B0, 1e-14) << c.label;
    EXPECT_NEAR(l.N0, c.N0, 1e-9) << c.label;
    EXPECT_NEAR(l.L0, c.L0, 1e-14) << c.label;
    EXPECT_NEAR(l.E0, c.E0, 1e-9) << c.label;
    // The rows eel2p and islmb give -1 here, so their scale is not compared.
    if (c.scale > 0) {
      EXPECT_DOUBLE_EQ(l.scale, c.scale) << c.label;
    }
    if (c.mlb != nullptr) {
      EXPECT_STREQ(l.mlb, c.mlb) << c.label;
    }
    EXPECT_EQ(l.version, 4);
    // No row states an ellipsoid. This bound only shows that a real semi-major axis was filled in
    // over the garbage.
    EXPECT_GT(l.a, 6e6) << c.label;
    // An init of 1 goes with a label that has a projection or datum set up; the local system crt2u
    // in the survey dump below shows 0.
    EXPECT_EQ(l.init, 1) << c.label;
  }
}

TEST(ConvCrd, Utm32Euref89Record) {
  geo_lab lab;
  ASSERT_EQ(read("utm32_euref89", lab), CRD_LAB);
  const crd_lab& l = lab.u_c_lab;
  // sepix is the zero-based position of the separator: in utm32_euref89 the underscore follows
  // five characters.
  EXPECT_EQ(l.sepix, 5);
  EXPECT_EQ(l.ncoord, 2);
  EXPECT_EQ(l.compl_, 1);
  EXPECT_EQ(l.datum, datum_number("euref89"));
  // The parent datum, to which the shift parameters lead, is resolved along with the datum itself.
  EXPECT_EQ(l.par_dtm, datum_number("wgs84"));
  EXPECT_EQ(l.a, 6378137.0);
  EXPECT_NEAR(1.0 / l.f, 298.257222101, 1e-8);  // GRS80
  // A frame without an epoch carries these two markers. date_jd counts days from JD 2451545.0, so
  // -36525 lies exactly one Julian century before that origin.
  EXPECT_EQ(l.date, -1.0);
  EXPECT_EQ(l.date_jd, -36525.0);
  // s34j takes its own datum entry.
  ASSERT_EQ(read("s34j", lab), CRD_LAB);
  EXPECT_EQ(lab.u_c_lab.datum, datum_number("s34j"));
  EXPECT_STREQ(lab.u_c_lab.mlb, "s34j");
}

TEST(ConvCrd, ModeAndOrderVariants) {
  // One record serves all the labels below. That is sound because read overwrites it with garbage
  // before each parse, so nothing carries over from the previous label.
  geo_lab lab;
  // The i after the system name sets p_seq, the reversed coordinate order, and leaves the mode as
  // it is.
  ASSERT_EQ(read("geoi_wgs84", lab), CRD_LAB);
  EXPECT_EQ(lab.u_c_lab.mode, 0);
  EXPECT_EQ(lab.u_c_lab.p_seq, 1);
  ASSERT_EQ(read("geo_gs", lab), CRD_LAB);
  EXPECT_EQ(lab.u_c_lab.mode, 2);
  EXPECT_EQ(lab.u_c_lab.W_lng, 1);
  // The letter E in place of the underscore asks for three coordinates.
  ASSERT_EQ(read("crtEwgs84", lab), CRD_LAB);
  EXPECT_EQ(lab.u_c_lab.ncoord, 3);
  EXPECT_STREQ(lab.u_c_lab.mlb, "crt_wgs84");  // the separator of 3-d cartesian is '_'
  // The region comes from the datum here: the text has no country prefix, yet the record gets one.
  ASSERT_EQ(read("geo_eesti42", lab), CRD_LAB);
  EXPECT_EQ(lab.u_c_lab.region, 17733);
  EXPECT_EQ(lab.u_c_lab.imit, 6);
  // In Estonia euref89 means the Estonian realisation.
  ASSERT_EQ(read("EE_utm35_euref89", lab), CRD_LAB);
  EXPECT_EQ(lab.u_c_lab.datum, datum_number("eeref89"));
  ASSERT_EQ(read("geo_gr96", lab), CRD_LAB);
  EXPECT_EQ(lab.u_c_lab.region, 18258);
  ASSERT_EQ(read("geo_ed50", lab), CRD_LAB);
  EXPECT_EQ(lab.u_c_lab.imit, 3);
  ASSERT_EQ(read("geo_nad83g", lab), CRD_LAB);
  EXPECT_EQ(lab.u_c_lab.imit, 4);
  // This label names no datum in its text; its table row supplies igsn. It is also a
  // one-coordinate system.
  ASSERT_EQ(read("gravi", lab), CRD_LAB);
  EXPECT_EQ(lab.u_c_lab.ncoord, 1);
  EXPECT_EQ(lab.u_c_lab.datum, datum_number("igsn"));
}

TEST(ConvCrd, ItmFromTheParameterText) {
  geo_lab lab;
  // The values are taken in the order B0, N0, L0, E0, scale. The unit sx means packed sexagesimal
  // digits, so 150000sx is 15 degrees 00 minutes 00 seconds, not 150000 seconds, which would be
  // about 41.7 degrees.
  ASSERT_EQ(read("itm_euref89 0sx 0m 150000sx 500000m 0.0996", lab), CRD_LAB);
  const crd_lab& l = lab.u_c_lab;
  EXPECT_EQ(l.cstm, 3);
  EXPECT_EQ(l.mode, 2);
  // compl_ is 2 for this label with parameters in its text, against 1 for the predefined
  // utm32_euref89.
  EXPECT_EQ(l.compl_, 2);
  EXPECT_EQ(l.B0, 0.0);
  EXPECT_EQ(l.N0, 0.0);
  EXPECT_NEAR(l.L0, 15 * kDeg, 1e-15);
  EXPECT_EQ(l.E0, 500000.0);
  EXPECT_EQ(l.scale, 0.0996);
  EXPECT_STREQ(l.mlb, "itm_euref89");
  // Units other than the defaults, and the reversed order variant.
  ASSERT_EQ(read("itmi_euref89 10dg 5km 1200nt 3000dm 0.9999", lab), CRD_LAB);
  EXPECT_NEAR(l.B0, 10 * kDeg, 1e-15);
  EXPECT_NEAR(l.N0, 5000.0, 1e-9);
  EXPECT_NEAR(l.L0, 12 * kDeg, 1e-15);
  EXPECT_NEAR(l.E0, 300.0, 1e-9);
  EXPECT_EQ(l.p_seq, 1);
  EXPECT_EQ(l.mode, 2);
}

TEST(ConvCrd, OtherParametrisedLabels) {
  geo_lab lab;
  // After the four origin values come two standard parallels, 35dg and then 65dg. Checking B2
  // shows that the sixth value was reached and not dropped.
  ASSERT_EQ(read("dlmb_etrf89 52dg 2800000m 10dg 4000000m 35dg 65dg", lab), CRD_LAB);
  EXPECT_NEAR(lab.u_c_lab.B2, 65 * kDeg, 1e-15);
  // With a single standard parallel the fifth value goes to B1.
  ASSERT_EQ(read("lmb_wgs84 45dg 0m 3dg 700000m 46dg", lab), CRD_LAB);
  EXPECT_NEAR(lab.u_c_lab.B1, 46 * kDeg, 1e-15);
  // Zero is a legal value for all four parameters and must not be taken as a missing one.
  ASSERT_EQ(read("mrc_wgs84 0dg 0m 0dg 0m", lab), CRD_LAB);
  ASSERT_EQ(read("stg_wgs84 52dg 0m 10dg 0m 0.9999", lab), CRD_LAB);
  EXPECT_EQ(lab.u_c_lab.mode, 3);
  // A polar origin turns the oblique variants into the polar ones.
  ASSERT_EQ(read("stg_wgs84 90dg 0m 0dg 0m 0.9999", lab), CRD_LAB);
  EXPECT_EQ(lab.u_c_lab.mode, 1);
  // At the south pole the mode turns negative, and the false origin of 0m in the text is replaced
  // by 2000000 m on both axes.
  ASSERT_EQ(read("estg_wgs84 -90dg 0m 0dg 0m 1dg 2dg", lab), CRD_LAB);
  EXPECT_EQ(lab.u_c_lab.mode, -2);
  EXPECT_EQ(lab.u_c_lab.N0, 2000000.0);
  EXPECT_EQ(lab.u_c_lab.E0, 2000000.0);
  // Only two parameters are read here, the latitude of true scale into B1 and the scale; the
  // origin is not asked for.
  ASSERT_EQ(read("bnpstg_wgs84 70dg 0.994", lab), CRD_LAB);
  EXPECT_NEAR(lab.u_c_lab.B1, 70 * kDeg, 1e-15);
  // The latitude of true scale must have the sign of B0, which is 0 here.
  EXPECT_EQ(read("bspstg_wgs84 -70dg 0.994", lab), -1);
}

TEST(ConvCrd, EpochOfTimeDependentFrames) {
  geo_lab lab;
  // 2010-01-01 00:00 is JD 2455197.5.
  ASSERT_EQ(read("geo_itrf08 20100101", lab), CRD_LAB);
  EXPECT_EQ(lab.u_c_lab.datum, datum_number("itrfyy"));
  // The epoch is stored as the decimal digits yyyymmddhhmm in a double, so a date without a time
  // ends in 0000. The matching day count is 2455197.5 - 2451545.0 = 3652.5.
  EXPECT_EQ(lab.u_c_lab.date, 201001010000.0);
  EXPECT_DOUBLE_EQ(lab.u_c_lab.date_jd, 2455197.5 - 2451545.0);
  // The time follows the comma as hours.minutes, so 12.30 is half past twelve and not 12.3 hours.
  // Noon that day is JD 2455198.0, and 30 of 1440 minutes add 0.0208 day.
  ASSERT_EQ(read("utm32_etrf00 20100101,12.30", lab), CRD_LAB);
  EXPECT_EQ(lab.u_c_lab.date, 201001011230.0);
  EXPECT_NEAR(lab.u_c_lab.date_jd, 2455198.0 + 30.0 / 1440.0 - 2451545.0, 1e-9);
  // An absent, incomplete or impossible date does not refuse the label. It parses as usual and
  // keeps the two markers for no epoch.
  for (const char* none : {"geo_itrf08", "geo_itrf08 2010", "geo_itrf08 99999999"}) {
    ASSERT_EQ(read(none, lab), CRD_LAB) << none;
    EXPECT_EQ(lab.u_c_lab.date, -1.0) << none;
    EXPECT_EQ(lab.u_c_lab.date_jd, -36525.0) << none;
  }
}

TEST(ConvCrd, EllipsoidInsteadOfDatum) {
  geo_lab lab;
  ASSERT_EQ(read("geo_bessel", lab), CRD_LAB);
  // A datum of -2 marks a record that has an ellipsoid but no datum.
  EXPECT_EQ(lab.u_c_lab.datum, -2);
  EXPECT_EQ(lab.u_c_lab.a, 6377397.155);
  EXPECT_NEAR(1.0 / lab.u_c_lab.f, 299.1528128, 1e-9);
}

// A one-letter datum part is no datum name but may name an ellipsoid, for coordinate and
// height labels alike. Run in a fresh process whose current directory holds a def_grs.txt
// with a one-letter ellipsoid (the definition file stays open for the process).
TEST(ConvCrd, OneLetterEllipsoidNameAsForHeightLabels) {
  // The threadsafe style starts the test binary again for the child. A plain fork would inherit a
  // definition file already opened by earlier tests, and the file written below would never be
  // read.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child reports through its exit code, 0 only if both label kinds took a = 6371000.0 and f =
  // 0.0, a sphere, from the written row. The process id in the directory name keeps parallel runs
  // apart, and the child leaves the directory before removing it.
  EXPECT_EXIT(
      {
        namespace fs = std::filesystem;
        const fs::path dir = fs::temp_directory_path() / ("gk_crd_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        fs::current_path(dir);
        std::ofstream("def_grs.txt", std::ios::binary)
            << "#def_grs\n#s\n  26  3  6371000.0  0  KM  OMEGA\n#stop\n  -1\n";
        geo_lab crd;
        geo_lab hgt;
        std::fflush(stdout);
        const int rc = read("geo_s", crd);
        const int rh = conv_lab("h_s", &hgt, "");
        const bool ok = rc == CRD_LAB && crd.u_c_lab.datum == -2 && crd.u_c_lab.a == 6371000.0 &&
                        crd.u_c_lab.f == 0.0 && rh == HGT_LAB && hgt.u_h_lab.datum == -2 &&
                        hgt.u_h_lab.a == 6371000.0;
        fs::current_path(fs::temp_directory_path());
        fs::remove_all(dir);
        std::exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(ConvCrd, ChecksumsAndRepeatability) {
  geo_lab a, b;
  // Opposite fill patterns, 0x00 and 0xFF, ensure that a byte left unwritten differs between the
  // two records.
  ASSERT_EQ(read("utm32_euref89", a, 0x00), CRD_LAB);
  ASSERT_EQ(read("utm32Eeuref89", b, 0xFF), CRD_LAB);
  EXPECT_EQ(b.u_c_lab.ncoord, 3);
  // The two labels differ only in the number of coordinates. ch_sum ignores that difference, while
  // ch_tsum must reveal it.
  EXPECT_EQ(a.u_c_lab.ch_sum, b.u_c_lab.ch_sum);
  EXPECT_NE(a.u_c_lab.ch_tsum, b.u_c_lab.ch_tsum);
  // The same text twice, over different garbage, gives the same bytes: the whole record,
  // padding included.
  for (const char* text : {"utm32_euref89", "s34j", "itm_euref89 0sx 0m 150000sx 500000m 0.0996",
                           "DK_utm32Heuref89_h_dvr90", "geo_itrf08 20100101", "crt2u", "geo_bessel"}) {
    ASSERT_GT(read(text, a, 0x00), 0) << text;
    ASSERT_GT(read(text, b, 0xFF), 0) << text;
    // A bytewise comparison holds only if the parser clears the whole record first, because
    // assigning the fields would leave the padding and unused tail at their old values.
    EXPECT_EQ(std::memcmp(&a, &b, sizeof(geo_lab)), 0) << text;
  }
}

TEST(ConvCrd, RefusedLabels) {
  geo_lab lab;
  for (const char* bad : {
           "utm61_euref89", "utm00_euref89",        // zone out of range
           "tm25_euref89",                          // no multiple of 3
           "eetm5",                                 // not an Estonian zone
           "gk9w",                                  // zone 1 to 8
           "itm_euref89",                           // parameters missing
           "itm_euref89 0sx",                       // 4 characters or fewer
           "itm_euref89 0sx 0m 150000sx",           // too few values
           "itm_euref89 0sx 0m 150000sx 500000m",   // scale missing
           "itm_euref89 abc def ghi jkl mno",       // no numbers
           "itm_euref89 0m 0m 150000sx 500000m 1",  // a length for an angle
           "itm_euref89 0sx 0qq 150000sx 500000m 1",  // unknown unit
           "utm32_nowhere",                         // datum naming nothing
           "utm32_!x", "utm32_#1", "utm32_?", "utm32_*",  // list or user commands, no names
       }) {
    // Refusals come back as 0 or as a negative number, so callers have to test for a positive
    // result and not merely for non-zero.
    EXPECT_LE(read(bad, lab), 0) << bad;
    // A caller that looks only at the record must find it invalid too, whatever it held before.
    EXPECT_EQ(lab.u_c_lab.lab_type, 0) << bad;
  }
  // Cartesian systems take no height label.
  EXPECT_LE(read("crtHwgs84_h_dvr90", lab), 0);
}

// Builds a definition by hand so that conv_crd can be called without the table lookup in conv_lab,
// with names and modes the table would not deliver. The remaining fields are zero, and the texts
// are empty strings rather than null pointers.
lab_def def_for(const char* name, int16_t cstm, int16_t mode, const char* dtm, int npar = 0) {
  lab_def d{};
  d.lab_type = CRD_LAB;
  d.cstm = cstm;
  d.mode = mode;
  d.name = name;
  d.sepch = '_';
  d.dtm = dtm;
  d.npar = static_cast<unsigned char>(npar);
  d.par_str = "";
  d.descr = "";
  return d;
}

TEST(ConvCrd, DirectCallsWithBadDefinitions) {
  geo_lab lab;
  std::memset(&lab, 0xA5, sizeof lab);
  // Zone characters that are no digits, a Danish letter included.
  for (const char* name : {"utm3\xE6", "utm\xF8\xF8", "utm", "tm", "gkw"}) {
    // Type and mode are picked to reach the zone decoding of each family: utm names get 3 and 0,
    // tm gets 3 and 8 because its second letter is m, and gkw gets 5 and 6. The bytes E6 and F8
    // are negative where char is signed, so a digit check must not use them unconverted.
    const int16_t cstm = name[0] == 'g' ? 5 : 3;
    const int16_t mode = name[0] == 'g' ? 6 : (name[1] == 'm' ? 8 : 0);
    const lab_def d = def_for(name, cstm, mode, "wgs84");
    EXPECT_EQ(conv_crd("", &d, &lab, ""), 0) << name;
    EXPECT_EQ(lab.u_c_lab.lab_type, 0);
  }
  // A main part and datum part too long for mlb together.
  const std::string long_dtm(30, 'w');
  const lab_def d = def_for("utm32", 3, 0, long_dtm.c_str());
  EXPECT_EQ(conv_crd("", &d, &lab, ""), 0);
  EXPECT_EQ(lab.u_c_lab.lab_type, 0);
  // Even after the refusal mlb must still be a terminated string, so that it can be printed.
  EXPECT_EQ(lab.u_c_lab.mlb[MLBLNG - 1], '\0');
  // Unknown modes and types.
  for (auto [cstm, mode] : {std::pair<int16_t, int16_t>{4, 5}, {5, 99}, {6, 9}, {7, 8}, {9, 2}, {13, 0}}) {
    // Each pair holds a type or a mode within a type that conv_crd does not handle. The datum is a
    // good one, so the refusal can only come from that pair.
    const lab_def u = def_for("x", cstm, mode, "wgs84");
    EXPECT_EQ(conv_crd("", &u, &lab, ""), 0) << cstm << " " << mode;
  }
  // A def of another kind.
  lab_def h = def_for("h", 33, 0, "dvr90");
  // Set after def_for, which fills in CRD_LAB. The 2 that ends the expected message is this
  // HGT_LAB value.
  h.lab_type = HGT_LAB;
  testing::internal::CaptureStdout();
  EXPECT_EQ(conv_crd("", &h, &lab, ""), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "\nconv_crd called with wrong lab_type 2");
}

TEST(ConvCrd, ParametersFromAStream) {
  FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  std::fputs("#itm_euref89  0sx  0m  150000sx  500000m  0.0996\n#geo_itrf08  20100101\n", f);
  std::rewind(f);
  geo_lab lab;
  std::memset(&lab, 0, sizeof lab);
  // Each input call consumes one label with its parameters and leaves the stream at the next. The
  // second call below would fail if this one read too far or stopped too early.
  ASSERT_EQ(conv_lab("input", &lab, f), CRD_LAB);
  EXPECT_NEAR(lab.u_c_lab.L0, 15 * kDeg, 1e-15);
  EXPECT_EQ(lab.u_c_lab.scale, 0.0996);
  ASSERT_EQ(conv_lab("input", &lab, f), CRD_LAB);
  EXPECT_EQ(lab.u_c_lab.date, 201001010000.0);
  std::fclose(f);
}

// Every coordinate row of the mini-label table gives a valid record from the bundled files.
TEST(ConvCrd, EveryCoordinateRowParses) {
  for (const lab_def& row : gk::labels::kMiniLabels) {
    if (row.lab_type != CRD_LAB) continue;
    std::string text = row.name;
    // An asterisk in a table name stands for a digit of the zone number. Filling in 2 turns a
    // two-digit zone into 22, which the following lines correct for the families where 22 is no
    // valid zone.
    for (char& ch : text)
      if (ch == '*') ch = '2';
    if (text == "eetm22") text = "eetm24";
    if (text == "tm22") text = "tm27";
    // Index 7 is the first zone digit after the seven characters of etrs-tm, so zone 22 becomes
    // 32.
    if (text == "etrs-tm22" || text == "ETRS-TM22") text[7] = '3';
    // Rows that need parameters get a datum and a value list suited to their type and mode. Angles
    // and lengths must stand in the expected places, since a length given for an angle is refused.
    if (row.npar > 0) {
      if (row.cstm == 3) text += "_euref89 0sx 0m 150000sx 500000m 0.9996";
      if (row.cstm == 4) text += "_wgs84 0sx 0m 150000sx 500000m";
      if (row.cstm == 5) text += "_wgs84 45dg 0m 3dg 700000m 46dg 47dg";
      if (row.cstm == 6 && row.mode == 3) text += "_wgs84 52dg 0m 10dg 0m 0.9999";
      if (row.cstm == 6 && row.mode == 4) text += "_wgs84 52dg 0m 10dg 0m 50dg 54dg";
      if (row.cstm == 6 && (row.mode == 5 || row.mode == -5)) text += "_wgs84 70dg 0.994";
    } else if (row.pd == 0 && row.cstm != 11) {
      // Rows without a predefined datum need one in the text. Type 18 goes without, and type 11,
      // the local systems such as crt2u, never gets here.
      text += row.cstm == 18 ? "" : "_wgs84";
    }
    geo_lab lab;
    EXPECT_EQ(read(text.c_str(), lab), CRD_LAB) << text;
  }
}

TEST(ConvCrdPrint, OutputLines) {
  struct Case {
    const char* label;
    const char* bytes;
  };
  // Parameters in unit-change mode: 0 sx becomes "0dg", 15 degrees "15dg", 500000 m "500km".
  const Case cases[] = {
      {"utm32_euref89", "utm32_euref89"},
      {"s34j", "s34j"},  // region DK, but imit 1 keeps the prefix out
      {"DK_itm_euref89 0sx 1500m 150000sx 500000m 0.9996", "DK_itm_euref89   0dg 1500m 15dg 500km 0.9996"},
      {"itm_euref89 0sx 1500m 150000sx 500000m 1", "itm_euref89   0dg 1500m 15dg 500km 1.0"},
      {"geo_itrf08 20100101", "geo_itrf08  2010 01 01"},
      {"geo_itrf08", "geo_itrf08  * date at coords ;"},
      {"utm32Heuref89_h_msl", "utm32Neuref89"},
      {"utm32Neuref89", "utm32Neuref89"},
      {"bnpstg_wgs84 70dg 0.994", "bnpstg_wgs84   70dg 0.994"},
  };
  // The short print is compared to the last byte, so a trailing blank or newline would fail. It
  // normalises as well: the separator H comes back as N without the height part, and a scale of 1
  // becomes 1.0.
  for (const Case& c : cases) {
    geo_lab lab;
    ASSERT_EQ(read(c.label, lab), CRD_LAB) << c.label;
    int r = 0;
    const std::string s = print("output", lab, &r);
    EXPECT_EQ(r, CRD_LAB);
    EXPECT_EQ(s, c.bytes) << c.label;
  }
}

// The long print gives the label itself first, then a description enclosed between an asterisk and
// a semicolon.
TEST(ConvCrdPrint, OutputDescription) {
  geo_lab lab;
  ASSERT_EQ(read("DK_geo_ed50", lab), CRD_LAB);
  // Hayford 1909: a = 6378388, 1/f = 297.
  EXPECT_EQ(print("OUTPUT", lab),
            "DK_geo_ed50\n*\n"
            "\nCoordinates:        Geographic"
            "\nRegion:             DK -> Denmark        "
            "\nDatum:              ed50"
            "\nEllipsoid:          hayford"
            "\n  a       =          6378388.0000 m"
            "\n  1/f     =          297.00000"
            "\n;\n");
}

// The full dump of a local system: no datum and no projection, so every value is plain.
TEST(ConvCrdPrint, SurveyDumpBytes) {
  geo_lab lab;
  ASSERT_EQ(read("DK_crt2u", lab), CRD_LAB);
  char lng[40];
  // The record length depends on the platform's type sizes and padding, so it is computed here.
  // The cast matches the %ld conversion.
  std::snprintf(lng, sizeof lng, "\nlng       = %15ld", static_cast<long>(sizeof(crd_lab)));
  // This label has no separator, so its field is printed as 15 blanks.
  const std::string b15(15, ' ');
  const std::string zero_m = std::string(15, ' ') + "0.00000000 m ";  // sputg "g " of 0 m
  const std::string zero_sx = std::string(12, ' ') + "0.000000 sx";   // sputg "g " of 0 sx
  const std::string zero_e = " +0.00000000000000e+00";
  std::string row;
  std::string expected = std::string("\n\f     COORD-LABEL:\n # DK_crt2u") + lng +
                         "\nlab_type  =               1         version   =               4"
                         "\nmlb       =           crt2u"
                         "\nsepch     = " + b15 + "         compl     =               1"
                         "\ninit      =               0         p_seq     =               0"
                         "\nncoord    =               2         region    =           17483"
                         "\n" + std::string(36, ' ') + "DK        =     Denmark        "
                         "\ndatum     =               0"
                         "\ncstm      =              11         mode      =               0"
                         "\nS_lat     =               0         S_crd     =               0"
                         "\nW_lng     =               0         W_crd     =               0"
                         "\na         = " + zero_m +
                         "\nf         =      0.00000000000000  (n       = 0.00000000000000e+00)"
                         "\n (e2      =  0.00000000000000e+00) (eprim2  = 0.00000000000000e+00)"
                         "\nB0        = " + zero_sx + "\nN0        = " + zero_m +
                         "\nL0        = " + zero_sx + "\nE0        = " + zero_m +
                         "\nscale     =      1.00000000000000"
                         "\nB1        = " + zero_sx + "\nB2        = " + zero_sx +
                         "\ntol       =                    0 my"
                         "\nimit      =                0"
                         "\nQn        = " + zero_m + "\nZb        = " + zero_m +
                         "\ncP        = 0.00000000000000"
                         "\n\n        Gauss -> Geogr.                  Geogr. -> Gauss";
  // In the first table the right column continues the numbering, so the row starting with 0 pairs
  // with 5 and the row starting with 4 pairs with 9. In the second table both columns run from 0
  // to 4.
  for (int k = 0; k < 5; ++k)
    expected += "\n    " + std::to_string(k) + "   " + zero_e + "        " + std::to_string(k + 5) + "   " + zero_e;
  expected += "\n\n        UTM -> Geogr.                    Geogr. -> UTM";
  for (int k = 0; k < 5; ++k)
    expected += "\n    " + std::to_string(k) + "   " + zero_e + "        " + std::to_string(k) + "   " + zero_e;
  // Without a datum the three translations print as zero, but dm and the matrix diagonal print as
  // -1.
  expected +=
      "\n\n   Datum shift parameters"
      "\n    type      0"
      "\n    tx       +0.000 m"
      "\n    ty       +0.000 m"
      "\n    tz       +0.000 m"
      "\n    dm     -1.000000e+00"
      "\n  ROTATION-MATRIX - (DIAGONAL 1.0)."
      "\n    -1.000000e+00  +0.000000e+00  +0.000000e+00"
      "\n    +0.000000e+00  -1.000000e+00  +0.000000e+00"
      "\n    +0.000000e+00  +0.000000e+00  -1.000000e+00"
      "\n\ncrt2u slut\n";
  int r = 0;
  EXPECT_EQ(print("SURVEY", lab, &r), expected);
  EXPECT_EQ(r, CRD_LAB);
}

// The dump of a projected label: the exact lines that need no arithmetic, and the numbers
// against closed forms (GRS80: a = 6378137, 1/f = 298.257222101).
TEST(ConvCrdPrint, SurveyDumpOfUtm) {
  geo_lab lab;
  ASSERT_EQ(read("utm32_euref89", lab), CRD_LAB);
  const std::string s = print("SURVEY", lab);
  auto has = [&](const std::string& part) { return s.find(part) != std::string::npos; };
  // Searching backwards from position 0 can match only at the very start, which makes this a
  // prefix test.
  EXPECT_EQ(s.rfind("\n\f     COORD-LABEL:\n # utm32_euref89\nlng       = ", 0), 0u);
  EXPECT_TRUE(has("\nmlb       =   utm32_euref89"));
  EXPECT_TRUE(has("\nsepch     =               _         compl     =               1"));
  EXPECT_TRUE(has("\ninit      =               1"));
  char line[128];
  std::snprintf(line, sizeof line, "\ndatum     = %15d         euref89", datum_number("euref89"));
  EXPECT_TRUE(has(line)) << line;
  std::snprintf(line, sizeof line, "\npar. dtm  = %15d         wgs84", datum_number("wgs84"));
  EXPECT_TRUE(has(line)) << line;
  EXPECT_TRUE(has("         grs80"));
  // sputg with blank grouping: 6378137 m in 12 integer places, 8 decimals.
  EXPECT_TRUE(has("\na         =        6 378 137.00000000 m "));
  EXPECT_TRUE(has("\nL0        =       9 00 00.000000 sx"));
  EXPECT_TRUE(has("\nE0        =          500 000.00000000 m "));
  EXPECT_TRUE(has("\nscale     =      0.99960000000000"));
  // One micro-arc-second on a = 6378137 m is 30.92 micrometres.
  EXPECT_TRUE(has("\ntol       =                   31 my"));
  EXPECT_TRUE(has("\nimit      =                0"));
  double inv_f = 0, n = 0;
  const std::size_t p = s.find("\n1/f       = ");
  // Must stop here if the line is absent, because p is used as a pointer offset next.
  ASSERT_NE(p, std::string::npos);
  // A blank in a scanf format matches any amount of white space, so the padding in front of the
  // numbers does not matter. The 2 confirms that both were read.
  ASSERT_EQ(std::sscanf(s.c_str() + p, "\n1/f       = %lf  (n       = %lf)", &inv_f, &n), 2);
  EXPECT_NEAR(inv_f, 298.257222101, 1e-8);
  // With n = f / (2 - f) and f = 1 / F this becomes 1 / (2F - 1), here about 0.00167922.
  EXPECT_NEAR(n, 1.0 / (2 * 298.257222101 - 1), 1e-15);
  // The first coefficient is 2n less a small second-order term, about 0.0033566, so four leading
  // digits identify it without fixing the rounding of the rest.
  EXPECT_TRUE(has("\n\n        Gauss -> Geogr.                  Geogr. -> Gauss\n    0    +3.356"));
  EXPECT_TRUE(has("\n\n   Datum shift parameters\n    type      1\n    tx       +0.000 m"));
  // The closing text is 2 newlines, 13 characters of label, 5 of " slut" and a final newline, 21
  // in all.
  EXPECT_EQ(s.substr(s.size() - 21), "\n\nutm32_euref89 slut\n");
}

TEST(ConvCrdPrint, WrongKind) {
  geo_lab lab;
  std::memset(&lab, 0, sizeof lab);
  lab.u_hdr.lab_type = HGT_LAB;
  testing::internal::CaptureStdout();
  FILE* f = std::tmpfile();
  // Printing works from the record alone, so the definition may be null. Calling conv_crd directly
  // bypasses conv_lab, which chooses the converter by label kind.
  EXPECT_EQ(conv_crd("output", nullptr, &lab, f), 0);
  std::fclose(f);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "\nconv_crd called with wrong lab_type 2");
}

}  // namespace
