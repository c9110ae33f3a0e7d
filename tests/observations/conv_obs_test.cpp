// Observation labels (conv_obs, through the label reader conv_lab): the type tables of every
// kind with their standard mean errors, mean errors from a parameter text and from a label
// stream, the monocomparator's coordinate system, the three printed forms, and bad labels.
// Expected values are the table's figures converted by the units' definitions (1" = pi/648000
// rad, 1 ppm = 1e-6, 1 mm/sqrt(km) = 1e-3/sqrt(1000)), not the library's unit table.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "geokern.h"
#include "labels/mini_label_table.hpp"

namespace {

constexpr double kSx = std::numbers::pi / 648000.0;  // one arc-second
constexpr double kPpm = 1e-6;
constexpr double kCm = 0.01;
constexpr double kMm = 0.001;
// A plain const, since std::sqrt is not constexpr in the standard. The value is 1e-3 / 31.6228 =
// 3.16228e-5, so a mean error of 1 ne squares to 1e-9.
const double kNe = 1e-3 / std::sqrt(1000.0);  // mm per square root of km

// The record layout of the format: 120 bytes, coordlab in the place of the mixed-type errors.
static_assert(sizeof(obs_lab) == 120);
static_assert(offsetof(obs_lab, sepix) == 36);
static_assert(offsetof(obs_lab, region) == 44);
static_assert(offsetof(obs_lab, m2d) == 48);
static_assert(offsetof(obs_lab, spp2) == 64);
static_assert(offsetof(obs_lab, tpd_md) == 72);
static_assert(offsetof(obs_lab, tpd_spp) == 80);
// m2dx and coordlab both start at byte 88, so a record holds either the second pair of mean errors
// or a coordinate system name. The kind decides which may be read. datum at 112 leaves coordlab at
// most 24 bytes, its NUL included.
static_assert(offsetof(obs_lab, m2dx) == 88);
static_assert(offsetof(obs_lab, coordlab) == 88);
static_assert(offsetof(obs_lab, tpd_mcx) == 108);
static_assert(offsetof(obs_lab, datum) == 112);
static_assert(offsetof(obs_lab, ch_sum) == 116);

// The outcome of one call: its return value, the record it filled, and what it wrote to stdout,
// where conv_obs puts its messages.
struct Parsed {
  int res;
  geo_lab lab;
  std::string out;
};

class ConvObs : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { settabdir(GEOKERN_DATA_DIR "/"); }

  // Reads a label whose mean errors, if there are some, stand in the same string. The empty text
  // as third argument picks conv_lab's text form; stream() and print() pass a FILE* there.
  static Parsed text(const char* label) {
    Parsed p{};
    // The fill is neither zero nor a valid label, so a test that expects lab_type 0 after a
    // refusal shows that the reader cleared the field itself.
    std::memset(&p.lab, 0x5A, sizeof p.lab);
    // The capture redirects the file descriptor, not the stdio buffer. Text still buffered from
    // before would otherwise land in p.out and break the tests that compare messages exactly.
    std::fflush(stdout);
    ::testing::internal::CaptureStdout();
    p.res = conv_lab(label, &p.lab, "");
    std::fflush(stdout);
    p.out = ::testing::internal::GetCapturedStdout();
    return p;
  }

  // Reads the first label of a stream with the given content. The mode word "input" takes the
  // place of the label, and the label itself comes from the file.
  static Parsed stream(const std::string& content) {
    Parsed p{};
    std::memset(&p.lab, 0x5A, sizeof p.lab);
    FILE* f = std::tmpfile();
    std::fwrite(content.data(), 1, content.size(), f);
    // A stream open for update needs a repositioning between writing and reading, and the reader
    // has to begin at the first byte.
    std::rewind(f);
    std::fflush(stdout);
    ::testing::internal::CaptureStdout();
    p.res = conv_lab("input", &p.lab, f);
    std::fflush(stdout);
    p.out = ::testing::internal::GetCapturedStdout();
    std::fclose(f);
    return p;
  }

  // conv_obs itself with the lab_def conv_lab would hand over, and a parameter text.
  static Parsed direct(const char* label, const char* params, const char* source = "") {
    Parsed p{};
    int16_t region = 0, sep = 0;
    char main[MLBLNG], dtm[MLBLNG];
    const char* h = nullptr;
    // Splits the label into its parts: "ggDxyz" gives main "gg", separator 'D' and dtm "xyz". The
    // mean errors are not in this string but come separately through params, which may be null.
    EXPECT_GT(get_mlb(label, &region, main, &sep, dtm, &h), 0);
    lab_def def{};
    // A copy of the table row, so the fields set below change this call's definition and not the
    // shared table. A name without a row leaves the zeroed definition.
    if (const lab_def* row = gk::labels::find_row(main)) def = *row;
    def.region = region;
    // name and dtm point into the local arrays, so def may be used only while this function runs.
    def.name = main;
    def.sepch = sep;
    def.dtm = dtm;
    std::fflush(stdout);
    ::testing::internal::CaptureStdout();
    p.res = conv_obs(source, &def, &p.lab, params);
    std::fflush(stdout);
    p.out = ::testing::internal::GetCapturedStdout();
    return p;
  }

  // Prints a record in the form chosen by mode: "output" for the short line, "OUTPUT" for the line
  // with a description, "SURVEY" for the full dump. The result is the stream's text followed by
  // whatever went to stdout, so a test can compare output and error message as one string.
  static std::string print(const char* mode, geo_lab& lab, int* res = nullptr) {
    char* buf = nullptr;
    std::size_t len = 0;
    FILE* f = open_memstream(&buf, &len);
    std::fflush(stdout);
    ::testing::internal::CaptureStdout();
    const int r = conv_lab(mode, &lab, f);
    std::fflush(stdout);
    const std::string msg = ::testing::internal::GetCapturedStdout();
    // buf and len are certain to be up to date only after a flush or close, so the string is built
    // after this. The buffer then belongs to the caller and outlives the stream, hence the free.
    std::fclose(f);
    std::string s(buf, len);
    std::free(buf);
    if (res != nullptr) *res = r;
    return s + msg;
  }
};

// Formats an expected value with the library's own sputg and the unit stored in the record. The
// printing tests thus check which value stands where, not how sputg writes digits.
std::string putg(double v, const typ_dec& t) {
  char buf[GK_PUTG_LNG] = "";
  sputg(buf, v, &t, " u");
  return buf;
}

// Compares with a relative tolerance, because the squares are tiny: 1 ppm squared is 1e-12, and a
// fixed tolerance of that size would accept 0 in its place. The added 1e-30 keeps the tolerance
// above zero when the expected value is 0.
void expect_near_rel(double got, double want, const char* what) {
  EXPECT_NEAR(got, want, std::fabs(want) * 1e-12 + 1e-30) << what;
}

// ---------------------------------------------------------------------------------------------
// The type tables with their standard mean errors ('D')

struct TableCase {
  const char* label;
  int kind, type;
  double md, mc, spp, mdx, mcx;  // expected, internal units; spp as a ratio
};

// The labels carry no numbers: the separator 'D' asks for the standard mean errors of the type.
// The cases list plain mean errors, and the loop squares them before comparing.
TEST_F(ConvObs, EveryTypeWithItsStandardMeanErrors) {
  const TableCase cases[] = {
      {"ggDdir", 1, 1, 1.5 * kSx, 2.0 * kCm, 0, 0, 0},
      {"ggDlap", 1, 2, 1.5 * kSx, 2.0 * kCm, 0, 0, 0},
      {"ggDdst", 1, 3, 3.0 * kPpm, 2.0 * kCm, 0, 0, 0},
      {"ggDbmd", 1, 4, 10.0 * kPpm, 2.0 * kCm, 0, 0, 0},
      {"ggDmix", 1, 10, 1.5 * kSx, 2.0 * kCm, 0, 3.0 * kPpm, 2.0 * kCm},
      {"ggDvt2", 1, 11, 5.0 * kPpm, 2.0 * kCm, 0, 0, 0},
      {"ggDvt3", 1, 12, 1.0 * kPpm, 1.0 * kCm, 0, 0, 0},
      {"rgDdir", 2, 1, 1.5 * kSx, 2.0 * kCm, 0, 0, 0},
      {"rgDvt2", 1, 11, 5.0 * kPpm, 2.0 * kCm, 0, 0, 0},  // reduced vectors read as unreduced
      {"rgDvt3", 1, 12, 1.0 * kPpm, 1.0 * kCm, 0, 0, 0},
      {"niDprs", 3, 5, 0.6 * kNe, 0.01 * kMm, 0, 0, 0},
      {"niDniv", 3, 6, 1.0 * kNe, 0.01 * kMm, 0, 0, 0},
      {"niDzds", 3, 7, 3.0 * kSx, 2.0 * kCm, 0, 0, 0},
      {"niDmtz", 3, 8, 7.3 * kPpm, 0.1 * kCm, 0, 0, 0},
      {"niDpot", 3, 9, 0.6 * kNe, 0.01 * kMm, 0, 0, 0},
      {"niDmsl", 3, 10, 0.6 * kNe, 0.01 * kMm, 0, 0, 0},
      {"niDpmsl", 3, 11, 0.6 * kNe, 0.01 * kMm, 0, 0, 0},
      {"cbDcl", 4, 1, 0, 2.0 * kCm, 0, 0, 0},
      {"cbDacl", 4, 2, 0, 2.0 * kCm, 0, 0, 0},
      {"cbDw", 4, 3, 0, 2.0 * kCm, 0, 0, 0},
      {"cbDhn", 4, 4, 0, 50.0 * kCm, 0, 0, 0},
      {"cbDhe", 4, 5, 0, 50.0 * kCm, 0, 0, 0},
      {"phDhs", 4, 6, 0, 10.0 * kCm, 0, 0, 0},
      {"phDcs", 4, 7, 0, 10.0 * kCm, 0, 0, 0},
      {"cbDeuref89", 4, 9, 0, 2.0 * kCm, 0, 0, 0},
      {"monoDcl", 5, 1, 0, 0.020 * kMm, 0, 0, 0},
      {"monoDacl", 5, 2, 0, 0.020 * kMm, 0, 0, 0},
      {"meanDrhs", 55, 3, 0, 0.020 * kMm, 0, 0, 0},
  };
  for (const TableCase& c : cases) {
    const Parsed p = text(c.label);
    ASSERT_EQ(p.res, OBS_LAB) << c.label << p.out;
    const obs_lab& o = p.lab.u_o_lab;
    EXPECT_EQ(o.lab_type, OBS_LAB);
    EXPECT_EQ(o.version, 4);
    EXPECT_EQ(o.kind, c.kind) << c.label;
    EXPECT_EQ(o.type, c.type) << c.label;
    // 1 for a label with standard mean errors; labels with '_' and their own values get 0.
    EXPECT_EQ(o.compl_, 1);
    // The record keeps variances: for ggDdst, md = 3 ppm is stored as 9e-12. spp2 is not a square
    // but 1 + spp, so a type without spp has exactly 1 there.
    expect_near_rel(o.m2d, c.md * c.md, c.label);
    expect_near_rel(o.m2c, c.mc * c.mc, c.label);
    expect_near_rel(o.spp2, 1.0 + c.spp, c.label);
    // For kinds 5 and 55 the bytes of m2dx and m2cx hold text, so reading them as numbers would be
    // meaningless. Without a given coordinate system that text is "xxx".
    if (o.kind != 5 && o.kind != 55) {
      expect_near_rel(o.m2dx, c.mdx * c.mdx, c.label);
      expect_near_rel(o.m2cx, c.mcx * c.mcx, c.label);
    } else {
      EXPECT_STREQ(o.coordlab, "xxx") << c.label;
    }
    // Summing the finished record again must give the stored value, so no field that enters the
    // sum may change after ch_sum is set. The cast is there because p is const and labchsum wants
    // a plain geo_lab pointer.
    EXPECT_EQ(o.ch_sum, labchsum(const_cast<geo_lab*>(&p.lab), &o.ch_sum));
  }
}

TEST_F(ConvObs, HeaderFieldsOfTheLabel) {
  const Parsed p = text("ggDdir");
  const obs_lab& o = p.lab.u_o_lab;
  EXPECT_STREQ(o.mlb, "ggDdir");
  // The index of the separator within mlb, counted from 0. mlb is stored without a region prefix,
  // so "DK_rgDvt3" below also gives 2, while "monoDcl" gives 4.
  EXPECT_EQ(o.sepix, 2);
  EXPECT_EQ(o.region, 0);
  EXPECT_EQ(o.datum, 0);
  // gf tells the kind of unit. 0 means that no value with a unit is present, which other tests use
  // to tell a missing mean error from one that is zero.
  EXPECT_EQ(o.tpd_md.gf, 1);  // sexagesimal seconds
  EXPECT_EQ(o.tpd_mc.gf, 4);  // a length
  EXPECT_EQ(o.tpd_spp.gf, 0);

  const Parsed rg = text("DK_rgDvt3");
  // The reduced vector type changes not just kind but the stored name as well, so the record
  // prints as gg and reads back as the same type.
  EXPECT_STREQ(rg.lab.u_o_lab.mlb, "ggDvt3");
  // The two letters packed in one number: 'D' is 68 and 'K' is 75, and 68 * 256 + 75 = 17483.
  EXPECT_EQ(rg.lab.u_o_lab.region, 17483);
  EXPECT_EQ(rg.lab.u_o_lab.sepix, 2);

  const Parsed mono = text("monoDcl");
  EXPECT_STREQ(mono.lab.u_o_lab.mlb, "monoDcl");
  EXPECT_EQ(mono.lab.u_o_lab.sepix, 4);

  // The checksum tells labels apart by their mean errors.
  const Parsed a = text("gg_dir 1.5sx 2cm");
  const Parsed b = text("gg_dir 1.5sx 2cm");
  const Parsed c = text("gg_dir 1.5sx 3cm");
  EXPECT_EQ(a.lab.u_o_lab.ch_sum, b.lab.u_o_lab.ch_sum);
  EXPECT_NE(a.lab.u_o_lab.ch_sum, c.lab.u_o_lab.ch_sum);
}

TEST_F(ConvObs, CoordinateBlockInADatum) {
  char name[GK_DTM_LIST_LNG] = "euref89";
  int16_t parent = 0;
  char p_name[MLBLNG], e_name[MLBLNG];
  struct dtm_shift shift{};
  // The datum number is looked up by name, with 0 for the number, so the test does not depend on
  // the order of the datum table.
  const int16_t euref89 = set_dtm(0, name, &parent, p_name, e_name, &shift);
  ASSERT_GT(euref89, 0);

  Parsed p = text("cbDeuref89");
  ASSERT_EQ(p.res, OBS_LAB);
  EXPECT_EQ(p.lab.u_o_lab.type, 9);
  EXPECT_EQ(p.lab.u_o_lab.datum, euref89);
  // The datum is added in the "* ... ;" form that stream input skips as a comment.
  EXPECT_EQ(print("output", p.lab), "cbDeuref89         * crt_euref89 ;\n");

  // A datum part that names no datum is no type.
  const Parsed none = text("cbDnodatum");
  // Not an exact 0: after conv_obs refuses a text, the label reader may still try it as a file
  // name and return a negative result.
  EXPECT_LE(none.res, 0);
  EXPECT_NE(none.out.find("\n***conv_obs unknown observation type 0"), std::string::npos);
}

// ---------------------------------------------------------------------------------------------
// Mean errors from a parameter text

TEST_F(ConvObs, MeanErrorsFromTheParameterText) {
  struct Case {
    const char* label;
    double md, mc, spp;
    // A value of 0 and a value that was not read both give a variance of 0. These flags tell them
    // apart through gf: "cb_cl 4cm" has no md at all, so md_set is false.
    bool md_set, mc_set;
  } cases[] = {
      {"gg_dir 2.0sx 3mm", 2.0 * kSx, 3 * kMm, 0, true, true},
      // The row's units by default. Values without units are parted by two blanks: one blank
      // groups digits ("6 378 137").
      {"gg_dir 2  3", 2.0 * kSx, 3 * kCm, 0, true, true},
      {"gg_dir 2 3", 23.0 * kSx, 0, 0, true, false},
      {"gg_dir 0.5dg 0.1m", 0.5 * std::numbers::pi / 180, 0.1, 0, true, true},
      {"gg_dst 5ppm 1cm 2ppm", 5 * kPpm, 1 * kCm, 2 * kPpm, true, true},
      {"gg_dst 5  1  2.0", 5 * kPpm, 1 * kCm, 2 * kPpm, true, true},
      {"gg_dst 5  1  2", 5 * kPpm, 1 * kCm, 0, true, true},  // under four characters left
      {"gg_dst 5ppm 1cm 2cm", 5 * kPpm, 1 * kCm, 0, true, true},  // spp in cm does not count
      {"gg_dst 5ppm 1cm", 5 * kPpm, 1 * kCm, 0, true, true},      // no spp
      {"gg_dst 5ppm 1cm 2", 5 * kPpm, 1 * kCm, 0, true, true},    // under four characters
      {"ni_prs 0.7ne 0.02mm", 0.7 * kNe, 0.02 * kMm, 0, true, true},
      {"cb_cl 4cm", 0, 4 * kCm, 0, false, true},
      {"gg_dir abc def", 0, 0, 0, false, false},  // no number: 0, no unit
      // A unit name longer than any unit: that value is 0 without a unit, the next one is read.
      {"gg_dir 1.5sxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx 2cm", 0, 2 * kCm, 0, false, true},
      {"gg_dir 1.5", 1.5 * kSx, 0, 0, true, false},  // mc missing
  };
  for (const Case& c : cases) {
    const Parsed p = text(c.label);
    ASSERT_EQ(p.res, OBS_LAB) << c.label << p.out;
    const obs_lab& o = p.lab.u_o_lab;
    EXPECT_EQ(o.compl_, 0);
    expect_near_rel(o.m2d, c.md * c.md, c.label);
    expect_near_rel(o.m2c, c.mc * c.mc, c.label);
    expect_near_rel(o.spp2, 1.0 + c.spp, c.label);
    EXPECT_EQ(o.tpd_md.gf != 0, c.md_set) << c.label;
    EXPECT_EQ(o.tpd_mc.gf != 0, c.mc_set) << c.label;
  }

  // mix: md, mc, mdx, mcx, then spp.
  const Parsed mix = text("gg_mix 1.5sx 2.0cm 3.0ppm 2.0cm 4ppm");
  ASSERT_EQ(mix.res, OBS_LAB);
  expect_near_rel(mix.lab.u_o_lab.m2dx, 9 * kPpm * kPpm, "mdx");
  expect_near_rel(mix.lab.u_o_lab.m2cx, 4 * kCm * kCm, "mcx");
  expect_near_rel(mix.lab.u_o_lab.spp2, 1.0 + 4 * kPpm, "spp");
}

// Null, empty and blank parameters all give no label. This differs from "gg_dir abc def" above,
// where items are present but unreadable and the label is accepted with zero mean errors.
TEST_F(ConvObs, AnInputLabelWithoutValuesIsNoLabel) {
  const Parsed p = direct("gg_dir", "");
  EXPECT_EQ(p.res, 0);
  EXPECT_EQ(p.lab.u_o_lab.lab_type, 0);
  EXPECT_EQ(direct("gg_dir", "   ").res, 0);
  EXPECT_EQ(direct("gg_dir", nullptr).res, 0);
  // Through the label reader such a text is then tried as a file name.
  const Parsed q = text("gg_dir");
  EXPECT_EQ(q.res, -1);
  // The record was filled with 0x5A beforehand, so the 0 was written during the failed call and a
  // caller cannot take the record for a valid label.
  EXPECT_EQ(q.lab.u_hdr.lab_type, 0);
}

// ---------------------------------------------------------------------------------------------
// Mean errors from the label stream

TEST_F(ConvObs, MeanErrorsFromTheStream) {
  struct Case {
    // In a stream '#' starts a label and white space parts its values. md and mc are taken
    // wherever the next item stands, also across a line end, but spp must follow on the line of
    // mc.
    const char* content;
    double md, mc, spp;
  } cases[] = {
      {"#gg_dir  1.5sx  2cm\n", 1.5 * kSx, 2 * kCm, 0},
      {"#gg_dir\t1.5sx\t2cm\n", 1.5 * kSx, 2 * kCm, 0},
      {"#gg_dir  1.5sx\n  2cm\n", 1.5 * kSx, 2 * kCm, 0},  // mc on the next line
      {"* a comment ;\n#gg_dir  1.5sx  2cm  * and another ;\n", 1.5 * kSx, 2 * kCm, 0},
      {"#gg_dst  3ppm  2cm  1ppm\n", 3 * kPpm, 2 * kCm, 1 * kPpm},
      {"#gg_dst  3ppm  2cm\n  1ppm\n", 3 * kPpm, 2 * kCm, 0},  // spp only from the same line
      {"#gg_dst  3ppm  2cm  4cm\n", 3 * kPpm, 2 * kCm, 0},     // spp not in ppm
      {"#gg_dir  abc  2cm\n", 0, 2 * kCm, 0},                   // md no number
      {"#gg_dir  1.5sx\n", 1.5 * kSx, 0, 0},                    // mc missing at the end
  };
  for (const Case& c : cases) {
    const Parsed p = stream(c.content);
    ASSERT_EQ(p.res, OBS_LAB) << c.content << p.out;
    const obs_lab& o = p.lab.u_o_lab;
    expect_near_rel(o.m2d, c.md * c.md, c.content);
    expect_near_rel(o.m2c, c.mc * c.mc, c.content);
    expect_near_rel(o.spp2, 1.0 + c.spp, c.content);
  }
  // An item far longer than any value reads as no number.
  const Parsed longer = stream("#gg_dir  " + std::string(2000, '7') + "  2cm\n");
  // The 2000 digits must neither overrun the reader's item buffer nor spoil the label: md is left
  // without a unit, and the label is still accepted.
  EXPECT_EQ(longer.res, OBS_LAB);
  EXPECT_EQ(longer.lab.u_o_lab.tpd_md.gf, 0);
  // 'D' reads nothing from the stream: the next label follows.
  FILE* f = std::tmpfile();
  std::fputs("#ggDdir\n#ni_prs  0.7ne  0.02mm\n", f);
  std::rewind(f);
  geo_lab lab;
  // If 'D' took items from the stream here, "#ni_prs" would be consumed as a mean error and the
  // second call would not find its label.
  EXPECT_EQ(conv_lab("input", &lab, f), OBS_LAB);
  EXPECT_EQ(lab.u_o_lab.type, 1);
  EXPECT_EQ(conv_lab("input", &lab, f), OBS_LAB);
  EXPECT_EQ(lab.u_o_lab.type, 5);
  // 0.7 ne squared: 0.49 * 1e-9 = 4.9e-10.
  expect_near_rel(lab.u_o_lab.m2d, 0.49 * kNe * kNe, "md");
  std::fclose(f);
}

// ---------------------------------------------------------------------------------------------
// Monocomparator

TEST_F(ConvObs, MonocomparatorCoordinateSystem) {
  // The first item after a monocomparator label is a coordinate system and the second is mc; there
  // is no md. 0.030 mm is 3e-5 m, stored as 9e-10.
  const Parsed p = stream("#mono_cl  utm32_euref89  0.030mm\n");
  ASSERT_EQ(p.res, OBS_LAB) << p.out;
  EXPECT_STREQ(p.lab.u_o_lab.coordlab, "utm32_euref89");
  expect_near_rel(p.lab.u_o_lab.m2c, 0.03 * kMm * 0.03 * kMm, "mc");

  const Parsed xxx = stream("#mean_acl  xxx  0.030mm\n");
  ASSERT_EQ(xxx.res, OBS_LAB);
  EXPECT_STREQ(xxx.lab.u_o_lab.coordlab, "xxx");
  EXPECT_EQ(xxx.lab.u_o_lab.kind, 55);

  // The stream ends right after the label, without even a line end. That is no error for a 'D'
  // label, and the coordinate system becomes "xxx".
  const Parsed none = stream("#monoDrhs");
  ASSERT_EQ(none.res, OBS_LAB);
  EXPECT_STREQ(none.lab.u_o_lab.coordlab, "xxx");

  // From a parameter text the coordinate system is its first item.
  const Parsed t = text("monoDcl geo_euref89");
  ASSERT_EQ(t.res, OBS_LAB);
  EXPECT_STREQ(t.lab.u_o_lab.coordlab, "geo_euref89");
  // This name has 21 characters, 22 bytes with its NUL, and fits the field. With "DK_" in front it
  // has 24 characters and needs 25 bytes, which is why that form is refused among the bad cases
  // below.
  const Parsed th = text("mono_cl utm32Heuref89_h_dvr90 0.02mm");
  ASSERT_EQ(th.res, OBS_LAB) << th.out;
  EXPECT_STREQ(th.lab.u_o_lab.coordlab, "utm32Heuref89_h_dvr90");

  struct Bad {
    // Items that are no usable coordinate system: an unknown name, a label of another class, an
    // unknown datum, a mode word of conv_lab itself, and a name too long for the record. "output"
    // matters because the label argument of conv_lab doubles as its mode, so such an item must not
    // start a printout.
    const char* content;
    const char* message;
  } bad[] = {
      {"#mono_cl  foo_bar  0.03mm\n", "\n***conv_obs: MONO Unknown coordsys foo_bar"},
      {"#mono_cl  gg_dir  0.03mm\n", "\n***conv_obs: MONO Unknown coordsys gg_dir"},
      {"#mono_cl  utm32_nodatum  0.03mm\n", "\n***conv_obs: MONO Unknown coordsys utm32_nodatum"},
      {"#mono_cl  output  0.03mm\n", "\n***conv_obs: MONO Unknown coordsys output"},
      {"#mono_cl  DK_utm32Heuref89_h_dvr90  0.03mm\n",
       "\n***conv_obs: MONO too many chars in coordsys DK_utm32Heuref89_h_dvr90"},
  };
  for (const Bad& b : bad) {
    const Parsed r = stream(b.content);
    // A refused coordinate system gives 63, not the 0 of an unknown kind or type, and the record's
    // lab_type is cleared here too.
    EXPECT_EQ(r.res, 63) << b.content;
    EXPECT_EQ(r.lab.u_hdr.lab_type, 0) << b.content;
    EXPECT_NE(r.out.find(b.message), std::string::npos) << r.out;
  }
}

// A coordinate-system item is never taken as the name of a label file.
TEST_F(ConvObs, MonocomparatorItemOpensNoFile) {
  // mkdtemp writes the final name over the X's, so this has to be a writable array. The full path
  // with "/trap" is 23 characters, which fits coordlab with its NUL, so length is no ground for
  // refusing it.
  char dir[] = "/tmp/gk_obs_XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string trap = std::string(dir) + "/trap";
  FILE* f = std::fopen(trap.c_str(), "w");
  std::fputs("#utm32_euref89\n", f);
  std::fclose(f);
  geo_lab check;
  ::testing::internal::CaptureStdout();
  // A control for the check below: the file is readable and holds a valid coordinate label.
  // Without this, a refusal of the path could merely mean that the file was unusable.
  EXPECT_EQ(conv_lab(trap.c_str(), &check, ""), CRD_LAB);  // the reader itself would take it
  ::testing::internal::GetCapturedStdout();
  const Parsed r = stream("#mono_cl  " + trap + "  0.03mm\n");
  EXPECT_EQ(r.res, 63);
  // The file goes first, as rmdir removes only an empty directory.
  std::remove(trap.c_str());
  rmdir(dir);
}

// ---------------------------------------------------------------------------------------------
// Bad labels

TEST_F(ConvObs, UnknownKindsTypesAndWrongCalls) {
  // "gr" is known to the label table, but its kind 6 is not one that conv_obs handles. Calling
  // conv_obs directly lets the message be compared in full, with nothing added by the label
  // reader.
  const Parsed gr = direct("grDxyz", "");
  EXPECT_EQ(gr.res, 0);
  EXPECT_EQ(gr.lab.u_hdr.lab_type, 0);
  EXPECT_EQ(gr.out, "\n***conv_obs : grDxyz : Unknown observation kind 6");

  const Parsed type = direct("gg_xyz", "1 2");
  EXPECT_EQ(type.res, 0);
  EXPECT_EQ(type.lab.u_hdr.lab_type, 0);
  EXPECT_EQ(type.out, "\n***conv_obs unknown observation type 0");
  EXPECT_EQ(direct("ggD", "").res, 0);
  // The type part is read in lower case, like every datum part of a mini-label.
  const Parsed upper = text("ggDDIR");
  EXPECT_EQ(upper.res, OBS_LAB);
  EXPECT_STREQ(upper.lab.u_o_lab.mlb, "ggDdir");

  // A coordinate label handed to conv_obs is refused by the lab_type of its definition, before
  // kind or type matter.
  const Parsed wrong = direct("utm32_euref89", "");
  EXPECT_EQ(wrong.res, 0);
  EXPECT_EQ(wrong.out, "\nconv_obs called with wrong lab_type 1");
  geo_lab lab;
  ::testing::internal::CaptureStdout();
  // A missing definition or record gives 0 instead of a crash. The capture just keeps possible
  // messages out of the test's output; their text is not checked.
  EXPECT_EQ(conv_obs("", nullptr, &lab, ""), 0);
  EXPECT_EQ(conv_obs("", nullptr, nullptr, ""), 0);
  ::testing::internal::GetCapturedStdout();

  // A kind part and type part that do not fit mlb together are refused, never cut.
  const std::string long_type = "gg_" + std::string(30, 'x') + " 1 2";
  const Parsed cut = text(long_type.c_str());
  EXPECT_LE(cut.res, 0);
  EXPECT_EQ(cut.lab.u_hdr.lab_type, 0);

  // Separators other than '_' and 'D' are refused by the label reader.
  EXPECT_EQ(text("ggEdir").res, 0);
}

// ---------------------------------------------------------------------------------------------
// Printing

TEST_F(ConvObs, ShortLine) {
  // The region prefix is kept apart from mlb as a number, so the printed "DK_" has to be put
  // together again from region.
  Parsed p = text("DK_gg_dir 1.5sx 2cm");
  ASSERT_EQ(p.res, OBS_LAB);
  const obs_lab& o = p.lab.u_o_lab;
  int res = 0;
  EXPECT_EQ(print("output", p.lab, &res),
            "DK_gg_dir  " + putg(1.5 * kSx, o.tpd_md) + "  " + putg(2 * kCm, o.tpd_mc) + "\n");
  EXPECT_EQ(res, OBS_LAB);

  Parsed dst = text("gg_dst 3ppm 2cm 1ppm");
  const obs_lab& d = dst.lab.u_o_lab;
  EXPECT_EQ(print("output", dst.lab), "gg_dst  " + putg(3 * kPpm, d.tpd_md) + "  " +
                                          putg(2 * kCm, d.tpd_mc) + "  " +
                                          putg(1 * kPpm, d.tpd_spp) + "\n");
  // A mean error without a number prints as an empty text.
  Parsed empty = text("gg_dir 1.5sx");
  EXPECT_EQ(empty.lab.u_o_lab.tpd_mc.gf, 0);
  // The two blanks before the missing mc are still printed, so the line ends in blanks.
  EXPECT_EQ(print("output", empty.lab), "gg_dir  " + putg(1.5 * kSx, empty.lab.u_o_lab.tpd_md) + "  \n");

  // 'D' prints no mean errors on the short line; a monocomparator its coordinate system.
  Parsed std_dir = text("ggDdir");
  EXPECT_EQ(print("output", std_dir.lab), "ggDdir\n");
  Parsed mono = stream("#mono_cl  utm32_euref89  0.030mm\n");
  EXPECT_EQ(print("output", mono.lab),
            "mono_cl  utm32_euref89  " + putg(0.03 * kMm, mono.lab.u_o_lab.tpd_mc) + "\n");
}

TEST_F(ConvObs, DescriptionAndDump) {
  Parsed p = text("DK_ggDdir");
  int res = 0;
  const std::string out = print("OUTPUT", p.lab, &res);
  EXPECT_EQ(res, OBS_LAB);
  const obs_lab& o = p.lab.u_o_lab;
  // The description runs from '*' to ';', so the whole output can be read again as a label
  // followed by a comment. The default mean errors appear inside it, since the short line of a 'D'
  // label leaves them out.
  EXPECT_EQ(out, "DK_ggDdir\n"
                 "\n\n*Observations        unreduced geodesy\n                     Directions"
                 "\nRegion:             DK -> Denmark        "
                 "\nDefault MFC :  " + putg(1.5 * kSx, o.tpd_md) + "  " + putg(2 * kCm, o.tpd_mc) +
                 "\n;\n");

  Parsed cb = text("cbDcl");
  const std::string cb_out = print("OUTPUT", cb.lab);
  EXPECT_NE(cb_out.find("\n\nFirst block (before -1b): is fixing block"
                        "\nLast block  (after -1b) : is free block"
                        "\nFirst present : Helmert trans determ on first block"
                        "\nFirst NOT present : Coordinates are kept fixed\n;\n"),
            std::string::npos);
  // The lines about the two blocks belong to some types of this kind, such as cl, and must be
  // absent for hn.
  Parsed hn = text("cbDhn");
  EXPECT_EQ(print("OUTPUT", hn.lab).find("First block"), std::string::npos);
  Parsed rg = text("rgDdir");
  EXPECT_NE(print("OUTPUT", rg.lab).find("reduced geodesy (to  geoid)"), std::string::npos);

  Parsed s = text("DK_gg_dst 3ppm 2cm 1ppm");
  const obs_lab& so = s.lab.u_o_lab;
  char expect[2048];
  // The arguments follow the fields of the dump in order. 120L is a long because %15ld requires
  // one. The strings made by putg are temporaries that live until the end of this full statement,
  // so their c_str() pointers stay valid during the call. gg_dst has no second pair of mean
  // errors, hence 0.0 with an empty text, twice.
  std::snprintf(expect, sizeof expect,
                "\n\f     OBS-LABEL:\n # DK_gg_dst  %s  %s  %s\n"
                "\nlng       = %15ld\nlab_type  = %15d         version   = %15d"
                "\nmlb       = %15s         sepch     = %15c"
                "\nkind      = %15d         compl     = %15d"
                "\ntype      = %15d         datum     = %15d"
                "\nregion    = %15d%9s%-6s    =     %-15s"
                "\nm2d, md   = %15e : %15s\nm2c, mc   = %15e : %15s\nspp2, spp = %15e : %15s"
                "\nm2dx, mdx = %15e : %15s\nm2cx, mcx = %15e : %15s\n\ngg_dst slut\n",
                putg(3 * kPpm, so.tpd_md).c_str(), putg(2 * kCm, so.tpd_mc).c_str(),
                putg(kPpm, so.tpd_spp).c_str(), 120L, 9, 4, "gg_dst", '_', 1, 0, 3, 0, 17483,
                " ", "DK", "Denmark", so.m2d, putg(3 * kPpm, so.tpd_md).c_str(), so.m2c,
                putg(2 * kCm, so.tpd_mc).c_str(), so.spp2, putg(kPpm, so.tpd_spp).c_str(), 0.0,
                "", 0.0, "");
  EXPECT_EQ(print("SURVEY", s.lab), expect);

  Parsed m = text("monoDcl");
  const std::string m_out = print("SURVEY", m.lab);
  EXPECT_NE(m_out.find("\ncoordlab  = xxx\n\nmonoDcl slut\n"), std::string::npos);
  // A monocomparator record shows coordlab in place of these lines, since the same bytes hold the
  // name.
  EXPECT_EQ(m_out.find("m2dx"), std::string::npos);
}

TEST_F(ConvObs, PrintingRecordsItCannotPrint) {
  geo_lab lab;
  // A record built by hand, not by the reader: type stays 0, which no table has, and no checksum
  // is computed.
  std::memset(&lab, 0, sizeof lab);
  lab.u_o_lab.lab_type = OBS_LAB;
  lab.u_o_lab.kind = 1;
  std::strcpy(lab.u_o_lab.mlb, "gg_x");
  lab.u_o_lab.sepix = 2;
  // A start value the printer does not return here, so the 0 below must come from the call.
  int res = -7;
  EXPECT_EQ(print("OUTPUT", lab, &res), "gg_x\n\n***conv_obs unreduced geodesy : unknown observation type 0");
  EXPECT_EQ(res, 0);
  lab.u_o_lab.kind = 6;
  // With an unknown kind not even the short line appears, whereas an unknown type above still had
  // its label printed before the message.
  EXPECT_EQ(print("output", lab, &res), "\n***conv_obs : gg_x : Unknown observation kind 6");
  EXPECT_EQ(res, 0);
  // A record without a NUL in its texts prints no further than them.
  std::memset(lab.u_o_lab.mlb, 'g', MLBLNG);
  std::memset(lab.u_o_lab.coordlab, 'c', sizeof lab.u_o_lab.coordlab);
  lab.u_o_lab.kind = 5;
  const std::string s = print("SURVEY", lab, &res);
  EXPECT_NE(s.find(std::string(MLBLNG - 1, 'g') + " slut"), std::string::npos);
  ::testing::internal::CaptureStdout();
  // Without an output stream the call succeeds and prints nothing: the text captured below
  // consists solely of the message from the second call, which gets a record of the wrong class.
  EXPECT_EQ(conv_obs("output", nullptr, &lab, nullptr), OBS_LAB);
  lab.u_o_lab.lab_type = CRD_LAB;
  EXPECT_EQ(conv_obs("output", nullptr, &lab, stdout), 0);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "\nconv_obs called with wrong lab_type 1");
}

}  // namespace
