// Height labels (conv_hgt): kinds of height on height datums from the datum definition file.
// Ellipsoid constants are checked against their published defining values (GRS80: IUGG 1979,
// a = 6378137 m, 1/f = 298.257222101; WGS84: NGA TR8350.2, 1/f = 298.257223563).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "geokern.h"
#include "labels/mini_label_table.hpp"

namespace {

// The region code packs two letters into 16 bits: D is 68 and K is 75, so 68 * 256 + 75 = 17483.
constexpr int16_t kDK = 17483;

class ConvHgt : public ::testing::Test {
 protected:
  // Runs once before the first test of the fixture, because the datum lookups need the data
  // directory.
  static void SetUpTestSuite() { settabdir(GEOKERN_DATA_DIR "/"); }

  // The lab_def conv_lab hands over for a height mini-label.
  static lab_def def_for(const char* text, char* main, char* dtm) {
    int16_t region = 0, sep = 0;
    const char* h = nullptr;
    EXPECT_GT(get_mlb(text, &region, main, &sep, dtm, &h), 0) << text;
    const lab_def* row = gk::labels::find_row(main);
    lab_def def{};
    // An unknown name leaves the definition zeroed, so the refusal is left to conv_hgt. For a
    // known name the fields below replace the row's general values with those split from this
    // text.
    if (row != nullptr) def = *row;
    def.region = region;
    def.name = main;
    def.sepch = sep;
    def.dtm = dtm;
    return def;
  }

  int parse(const char* text, geo_lab& lab, std::string* out = nullptr) {
    char main[MLBLNG], dtm[MLBLNG];
    const lab_def def = def_for(text, main, dtm);
    // Text still buffered from earlier output would otherwise land in the capture and spoil the
    // comparison of messages.
    std::fflush(stdout);
    ::testing::internal::CaptureStdout();
    const int res = conv_hgt("", &def, &lab, "");
    std::fflush(stdout);
    const std::string captured = ::testing::internal::GetCapturedStdout();
    if (out != nullptr) *out = captured;
    return res;
  }

  static std::string print(const char* mode, geo_lab& lab, int* res = nullptr) {
    char* text = nullptr;
    std::size_t len = 0;
    FILE* f = open_memstream(&text, &len);
    const int r = conv_hgt(mode, nullptr, &lab, f);
    // With open_memstream the pointer and length are valid only after a flush or close, so the
    // string is built afterwards. The buffer belongs to the caller and has to be freed.
    std::fclose(f);
    std::string s(text, len);
    std::free(text);
    if (res != nullptr) *res = r;
    return s;
  }
};

// Looks the number up in the definition file, so the expectations do not repeat its numbering.
int16_t datum_number(const char* name) {
  char buf[GK_DTM_LIST_LNG];
  std::snprintf(buf, sizeof buf, "%s", name);
  int16_t p = 0;
  char p_name[MLBLNG], e_name[MLBLNG];
  struct dtm_shift sh {};
  return set_dtm(0, buf, &p, p_name, e_name, &sh);
}

TEST_F(ConvHgt, HeightTypesAndDatums) {
  struct Case {
    const char* text;
    int16_t cstm, mode;
    const char* datum;
    const char* mlb;
    double inv_f;
  };
  const std::vector<Case> cases = {
      {"h_dvr90", 33, 0, "dvr90", "h_dvr90", 298.257222101},
      {"ch_dvr90", 33, 8, "dvr90", "ch_dvr90", 298.257222101},
      {"hts_dvr90", 33, 9, "dvr90", "hts_dvr90", 298.257222101},
      {"hort_dnn", 34, 0, "dnn", "hort_dnn", 298.257222101},
      {"hnorm_msl", 35, 0, "msl", "hnorm_msl", 298.257223563},
      {"hpot_dvr90", 36, 0, "dvr90", "hpot_dvr90", 298.257222101},
      {"chpot_dvr90", 36, 8, "dvr90", "chpot_dvr90", 298.257222101},
      {"hdyn_dvr90", 37, 0, "dvr90", "hdyn_dvr90", 298.257222101},
      {"hsec", 38, 0, "msl", "hsec", 298.257223563},       // predefined, no separator: msl
      {"hsec_dvr90", 38, 0, "dvr90", "hsec", 298.257222101},  // predefined: '_' and datum not kept
  };
  for (const Case& c : cases) {
    geo_lab lab;
    std::memset(&lab, 0x5A, sizeof lab);
    // The result 2 is the height label type, the same value that lab_type must hold.
    ASSERT_EQ(parse(c.text, lab), 2) << c.text;
    const hgt_lab& h = lab.u_h_lab;
    EXPECT_EQ(h.lab_type, 2) << c.text;
    EXPECT_EQ(h.version, 4) << c.text;
    EXPECT_EQ(h.cstm, c.cstm) << c.text;
    EXPECT_EQ(h.mode, c.mode) << c.text;
    EXPECT_EQ(h.ncoord, 1) << c.text;
    EXPECT_EQ(h.compl_, 1) << c.text;
    EXPECT_EQ(h.scale, 1.0) << c.text;
    EXPECT_STREQ(h.mlb, c.mlb) << c.text;
    // strcspn gives the position of the underscore, or the full length if there is none. Both hsec
    // and hsec_dvr90 therefore expect 4, although neither keeps a separator in mlb.
    EXPECT_EQ(h.sepix, static_cast<int16_t>(std::strcspn(c.text, "_"))) << c.text;
    const int16_t nr = datum_number(c.datum);
    ASSERT_GT(nr, 0) << c.datum;
    EXPECT_EQ(h.datum, nr) << c.text;
    EXPECT_EQ(h.a, 6378137.0) << c.text;
    EXPECT_NEAR(1.0 / h.f, c.inv_f, 1e-9) << c.text;
    // Datum numbers 203 to 209 make a label Danish: region and imit are set from the number even
    // though none of these texts has a DK prefix.
    const bool danish = nr >= 203 && nr <= 209;
    EXPECT_EQ(h.region, danish ? kDK : 0) << c.text;
    EXPECT_EQ(h.imit, danish ? 1 : 0) << c.text;
    geo_lab copy = lab;
    // Recomputing the sum over the finished record must give the stored value, so no field may
    // change after it was taken. A copy is passed because the function gets a writable record.
    EXPECT_EQ(labchsum(&copy, &copy.u_h_lab.ch_sum), h.ch_sum) << c.text;
  }
}

// Pins dvr90 inside the Danish range, so the Danish branch of the previous test is sure to be
// exercised.
TEST_F(ConvHgt, DvrIsDanish) {
  geo_lab lab;
  ASSERT_EQ(parse("h_dvr90", lab), 2);
  ASSERT_GE(lab.u_h_lab.datum, 203);
  ASSERT_LE(lab.u_h_lab.datum, 209);
  EXPECT_EQ(lab.u_h_lab.region, kDK);
  EXPECT_EQ(lab.u_h_lab.imit, 1);
}

TEST_F(ConvHgt, LocationSeparatorMeansMetricHeightsOverMsl) {
  geo_lab lab;
  // With L as separator both the kind hort and the text abc are dropped: the label becomes plain h
  // on msl, and sepix moves to 1, the position in the new name.
  ASSERT_EQ(parse("hortLabc", lab), 2);
  EXPECT_STREQ(lab.u_h_lab.mlb, "hLmsl");
  EXPECT_EQ(lab.u_h_lab.sepix, 1);
  EXPECT_EQ(lab.u_h_lab.datum, datum_number("msl"));
}

TEST_F(ConvHgt, DatumPartNamingAnEllipsoid) {
  geo_lab lab;
  ASSERT_EQ(parse("h_bessel", lab), 2);
  EXPECT_EQ(lab.u_h_lab.datum, -2);
  EXPECT_EQ(lab.u_h_lab.a, 6377397.155);  // Bessel 1841
  EXPECT_NEAR(1.0 / lab.u_h_lab.f, 299.1528128, 1e-7);
}

TEST_F(ConvHgt, Refusals) {
  struct Case {
    const char* text;
    const char* message;
  };
  for (const Case& c : std::vector<Case>{{"hEdvr90", "\nconv_hgt: illegal separator E"},
                                         {"hHdvr90", "\nconv_hgt: illegal separator H"},
                                         {"h_nosuchdatum", ""},
                                         {"hort", ""},              // no datum at all
                                         {"h_!", ""},               // listing commands are no names
                                         {"h_?", ""},
                                         {"h_*", ""},
                                         {"h_#1", ""},
                                         {"h_1dvr90", ""}}) {
    geo_lab lab;
    std::string out;
    EXPECT_EQ(parse(c.text, lab, &out), 0) << c.text;
    EXPECT_EQ(lab.u_hdr.lab_type, 0) << c.text;
    // Only a forbidden separator is reported on stdout. The other refusals are silent, and the
    // caller learns of them from the result 0 and the cleared lab_type.
    EXPECT_EQ(out, c.message) << c.text;
  }
  // A def of another kind.
  lab_def def = *gk::labels::find_row("utm32");
  def.name = "utm32";
  def.dtm = "euref89";
  geo_lab lab;
  std::fflush(stdout);
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(conv_hgt("", &def, &lab, ""), 0);
  std::fflush(stdout);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "\nconv_hgt called with wrong lab_type 1");
  EXPECT_EQ(lab.u_hdr.lab_type, 0);
}

TEST_F(ConvHgt, OverlongPartsAreRefusedNotCut) {
  // 31-character datum part: each part fits get_mlb, the whole does not fit mlb.
  const std::string text = "chpot_" + std::string(31, 'd');
  geo_lab lab;
  std::memset(&lab, 0x5A, sizeof lab);
  EXPECT_EQ(parse(text.c_str(), lab), 0);
  EXPECT_EQ(lab.u_hdr.lab_type, 0);
  // A length below MLBLNG proves that a terminator lies inside the array.
  EXPECT_LT(strnlen(lab.u_hdr.mlb, MLBLNG), static_cast<std::size_t>(MLBLNG));
}

TEST_F(ConvHgt, Printing) {
  geo_lab lab;
  ASSERT_EQ(parse("h_dvr90", lab), 2);
  int res = 0;
  // The prefix was not in the text that was parsed. It comes from the region that the datum
  // supplied.
  EXPECT_EQ(print("output", lab, &res), "DK_h_dvr90");
  EXPECT_EQ(res, 2);

  const std::string full = print("OUTPUT", lab, &res);
  EXPECT_EQ(res, 2);
  EXPECT_EQ(full.rfind("DK_h_dvr90\n*\n\nHeights:            Metric Heights", 0), 0u) << full;
  EXPECT_NE(full.find("\nRegion:             DK -> Denmark        "), std::string::npos) << full;
  EXPECT_NE(full.find("\nEllipsoid:          grs80"), std::string::npos) << full;
  EXPECT_NE(full.find("\n  a       =          6378137.0000 m"), std::string::npos) << full;
  EXPECT_NE(full.find("\n  1/f     =          298.25722"), std::string::npos) << full;
  EXPECT_NE(full.find("\nDatum:              dvr90"), std::string::npos) << full;
  // The long print closes with a semicolon on a line of its own, the counterpart of the asterisk
  // after the label.
  EXPECT_EQ(full.substr(full.size() - 3), "\n;\n");

  // SURVEY: the prefix is left out for a Danish (imit 1) label.
  const std::string survey = print("SURVEY", lab, &res);
  EXPECT_EQ(res, 2);
  EXPECT_EQ(survey.rfind("\n\f     HEIGHT-LABEL:\n # h_dvr90\nlng       = ", 0), 0u) << survey;
  EXPECT_NE(survey.find("\nlab_type  =               2         version   =               4"), std::string::npos);
  EXPECT_NE(survey.find("\nmlb       =         h_dvr90         sepch     =               _"), std::string::npos);
  EXPECT_NE(survey.find("\ncstm      =              33         mode      =               0"), std::string::npos);
  // GRS80 is defined by J2: its derived 1/f is 298.257222100882711 (Moritz, Geodetic Reference
  // System 1980), the 298.257222101 of the tables is that value rounded.
  EXPECT_NE(survey.find("\n1/f       =    298.2572221008"), std::string::npos) << survey;
  EXPECT_EQ(survey.substr(survey.size() - 15), "\n\nh_dvr90 slut\n");

  // Time series and groups.
  ASSERT_EQ(parse("hts_dvr90", lab), 2);
  // The two special modes add a remark after the name in the long forms, while the short print on
  // the next line leaves it out.
  EXPECT_NE(print("OUTPUT", lab).find("hts_dvr90    * time series in Data Base ;"), std::string::npos);
  EXPECT_EQ(print("output", lab), "DK_hts_dvr90");
  ASSERT_EQ(parse("ch_dvr90", lab), 2);
  EXPECT_NE(print("SURVEY", lab).find("ch_dvr90    * with conditions in Group ;"), std::string::npos);
  // A height datum outside Denmark prints without prefix.
  ASSERT_EQ(parse("h_msl", lab), 2);
  EXPECT_EQ(print("output", lab), "h_msl");

  // Records of other kinds.
  geo_lab other{};
  other.u_hdr.lab_type = 1;
  std::fflush(stdout);
  ::testing::internal::CaptureStdout();
  // Nothing may reach the stream for a foreign record. The complaint goes to stdout, and the
  // record's lab_type is cleared even though this was only a print call.
  EXPECT_EQ(print("output", other), "");
  std::fflush(stdout);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "\nconv_hgt called with wrong lab_type 1");
  EXPECT_EQ(other.u_hdr.lab_type, 0);
}

TEST_F(ConvHgt, SameLabelGivesIdenticalRecords) {
  geo_lab a, b;
  std::memset(&a, 0x00, sizeof a);
  std::memset(&b, 0xFF, sizeof b);
  ASSERT_EQ(parse("hnorm_dnn", a), 2);
  ASSERT_EQ(parse("hnorm_dnn", b), 2);
  // Only the height part of the record is compared. The different fills prove that its padding is
  // cleared too.
  EXPECT_EQ(std::memcmp(&a, &b, sizeof(hgt_lab)), 0);
}

}  // namespace
