// tr_DSFL: header rewriting, the coordinate commands against PROJ and against the driver on the
// same points, pass-through, offsets, no-height values, frames, attributes, the end command, and
// every failure with its message, malformed commands and numbers included.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "translators_fixture.hpp"

namespace {

using gk::test::label;
using gk::test::slurp;
using gk::test::spit;

class Dsfl : public gk::test::ScratchDir {
 protected:
  // Translates text into the system of out; the output text in out_.
  int translate(const std::string& text, const geo_lab& out) {
    spit(path("in.dsfl"), text);
    std::remove(path("out.dsfl").c_str());
    err_[0] = 'x';
    const int r = tr_DSFL(path("in.dsfl").c_str(), path("out.dsfl").c_str(), &out, err_);
    out_ = slurp(path("out.dsfl"));
    return r;
  }
  int translate(const std::string& text, const char* out) { return translate(text, label(out)); }
  std::string err() const { return err_; }

  // "N E" (or "N E H") of gd_trans between two labels, three decimals.
  static std::string expect(const char* from, const char* to, double n, double e, double h = 30.0,
                            int dims = 2) {
    const geo_lab a = label(from), b = label(to);
    geoid_set set{};
    double N, E, H, g;
    EXPECT_EQ(gd_trans(&a, &b, n, e, h, &N, &E, &H, &g, 0, &set, "", nullptr), 0);
    geoid_c(&set, 0, nullptr);
    char buf[128];
    if (dims == 3) {
      std::snprintf(buf, sizeof buf, "%.3f %.3f %.3f", N, E, H);
    } else {
      std::snprintf(buf, sizeof buf, "%.3f %.3f", N, E);
    }
    return buf;
  }

  std::string out_;
  char err_[GK_TRANSLATE_MSG_LNG] = {};
};

// Numbers of the output line that begins with prefix.
std::vector<double> numbers_after(const std::string& text, const std::string& prefix) {
  std::vector<double> v;
  const std::size_t at = text.find(prefix);
  if (at == std::string::npos) return v;
  std::istringstream line(text.substr(at + prefix.size(), text.find('\n', at) - at - prefix.size()));
  for (double x; line >> x;) v.push_back(x);
  return v;
}

const char kU32Header[] = "%H1 U32E\n%H3 NE\n";

TEST_F(Dsfl, PointsAgreeWithProj) {
  // cs2cs EPSG:25832 EPSG:25833 (PROJ 9.1.1): (6175000, 719000) -> (6172373.2888, 341691.2064),
  // (6176000, 720000) -> (6173282.8861, 342773.5605)
  ASSERT_EQ(translate(std::string(kU32Header) + "%T1 6175000.00 719000.00 free text\n"
                                                "%L1K\n 6176000 720000\n%S\n",
                      "utm33_euref89"),
            0)
      << err();
  const auto t = numbers_after(out_, "%T1   ");
  ASSERT_EQ(t.size(), 2u) << out_;
  EXPECT_NEAR(t[0], 6172373.2888, 0.001);
  EXPECT_NEAR(t[1], 341691.2064, 0.001);
  const auto l = numbers_after(out_, "%L1K  \n");
  ASSERT_EQ(l.size(), 2u) << out_;
  EXPECT_NEAR(l[0], 6173282.8861, 0.001);
  EXPECT_NEAR(l[1], 342773.5605, 0.001);
  EXPECT_EQ(out_.find("free text"), std::string::npos);  // text behind a point's numbers
}

TEST_F(Dsfl, HeaderRewrittenOtherCommandsCopied) {
  const std::string in = std::string(kU32Header) +
                         "%KOMMENTAR fri tekst \xE6\xF8\xE5 100 200\n%TT1 6175000 719000\n%S\n";
  ASSERT_EQ(translate(in, "utm32_wgs84"), 0) << err();
  EXPECT_EQ(out_, "%H1    U32W\n%H3    NE\n%KOMMENTAR fri tekst \xE6\xF8\xE5 100 200\n%TT1   6175000 719000\n%S    \n\n\n");
  ASSERT_EQ(translate("%H1 S34J\n%H3 YX\n%S\n", "kp2000j"), 0) << err();
  EXPECT_EQ(out_, "%H1    KP2000J\n%H3    NE\n%S    \n\n\n");
  ASSERT_EQ(translate("%H1 U32E\n%H3 NE\n%S\n", "s34j"), 0) << err();
  EXPECT_EQ(out_, "%H1    S34J\n%H3    YX\n%S    \n\n\n");
}

TEST_F(Dsfl, SwappedLayoutsAndSystem34) {
  // XY on System 1934 Jutland: each pair is exchanged before transformation; N always first
  ASSERT_EQ(translate("%H1 S34J\n%H3 XY\n%T1 200000.00 225000.00\n", "utm32_euref89"), 0) << err();
  EXPECT_NE(out_.find("%H3    NE\n"), std::string::npos) << out_;
  EXPECT_NE(out_.find("%T1    " + expect("s34j", "utm32_euref89", 225000.0, 200000.0) + "\n"),
            std::string::npos)
      << out_;
  // EN on UTM, into System 1934: "YX"
  ASSERT_EQ(translate("%H1 U32E\n%H3 EN\n%P1K 575000 6225000\n", "s34j"), 0) << err();
  EXPECT_NE(out_.find("%H3    YX\n"), std::string::npos) << out_;
  EXPECT_NE(out_.find("%P1K  " + std::string(" ") + expect("utm32_euref89", "s34j", 6225000, 575000)),
            std::string::npos)
      << out_;
}

TEST_F(Dsfl, HeightsAndTheirSystems) {
  // 3-D layout without %H2, and with %H2 but an output label without heights
  EXPECT_EQ(translate("%H1 U32E\n%H3 NEH\n%T1 1 2 3\n", "utm33Heuref89_h_dvr90"), -65);
  EXPECT_EQ(err(), "Main system NOT ok\n");
  EXPECT_EQ(translate("%H1 U32E\n%H2 DVR90\n%H3 NEH\n%T1 1 2 3\n", "utm33_euref89"), -67);
  EXPECT_EQ(err(), "\n***input 3d DIM and no OUTHEIGHT LABEL");
  EXPECT_EQ(out_, "\n\n");
  EXPECT_EQ(translate("%H1 U32E\n%H3 NE\n%T1 1 2\n", "utm33Heuref89_h_dvr90"), -67);
  EXPECT_EQ(err(), "\n***input 2d DIM and OUTHEIGHT LABEL");
  // DVR90 heights on one datum pass unchanged; the %H2 line names the output's height system
  ASSERT_EQ(translate("%H1 U32E\n%H2 DVR90\n%H3 NEH\n%T1 6175000 719000 12.345\n",
                      "utm32Heuref89_h_dvr90"),
            0)
      << err();
  EXPECT_EQ(out_, "%H1    U32E\n%H2    DVR90\n%H3    NEH\n%T1    6175000.000 719000.000 12.345\n\n\n");
  // DNNGI reads as h_dnn, the first row of that name: heights into h_dnn pass unchanged
  ASSERT_EQ(translate("%H1 U32E\n%H2 DNNGI\n%H3 NEH\n%T1 6175000 719000 12.345\n",
                      "utm33Heuref89_h_dnn"),
            0)
      << err();
  EXPECT_NE(out_.find("%H2    DNNGI\n"), std::string::npos);
  EXPECT_NE(out_.find(expect("utm32_euref89", "utm33_euref89", 6175000, 719000) + " 12.345\n"),
            std::string::npos)
      << out_;
}

TEST_F(Dsfl, OffsetAndNoHeightValue) {
  ASSERT_EQ(translate("%H1 U32E\n%H2 DVR90\n%H3 NEH\n%H6 1000 2000 5\n%H9 -999\n"
                      "%T1 6174000 717000 -999\n%T2 6174000 717000 7\n",
                      "utm33Heuref89_h_dvr90"),
            0)
      << err();
  const std::string p = expect("utm32_euref89", "utm33_euref89", 6175000, 719000);
  EXPECT_NE(out_.find("%H6    0.000 0.000 0.000\n%H9    -999.000\n"), std::string::npos) << out_;
  // the no-height value is written back as it was; other heights get the offset
  EXPECT_NE(out_.find("%T1    " + p + " -999.000\n"), std::string::npos) << out_;
  EXPECT_NE(out_.find("%T2    " + p + " 12.000\n"), std::string::npos) << out_;
  // an offset with too few values stops the data: a syntax error, nothing written
  EXPECT_EQ(translate(std::string(kU32Header) + "%H6 1000\n%T1 6174000 717000\n", "utm33_euref89"), -68);
  EXPECT_EQ(err(), "Command H6 Height missing/req\nErrors detected:\nSyntax Errors : 1");
  EXPECT_EQ(out_.find("%T1"), std::string::npos);
}

TEST_F(Dsfl, Frames) {
  const std::string in = std::string(kU32Header) +
                         "%H4 6170000 710000\n%H5 6180000 730000\n"  // given in either order
                         "%T1 6175000 719000\n%T2 6190000 719000\n";
  ASSERT_EQ(translate(in, "utm33_euref89"), 0) << err();  // frame errors alone give 0
  // the frame lines stand where the second corner stands: the corners transformed, whole metres
  const geo_lab a = label("utm32_euref89"), b = label("utm33_euref89");
  geoid_set set{};
  double n[4], e[4], h, g;
  const double c[4][2] = {{6180000, 730000}, {6180000, 710000}, {6170000, 710000}, {6170000, 730000}};
  for (int i = 0; i < 4; ++i) gd_trans(&a, &b, c[i][0], c[i][1], 0, &n[i], &e[i], &h, &g, 0, &set, "", nullptr);
  geoid_c(&set, 0, nullptr);
  char want[160];
  std::snprintf(want, sizeof want, "%%H4    %.0f %.0f\n%%H5    %.0f %.0f\n", *std::max_element(n, n + 4),
                *std::max_element(e, e + 4), *std::min_element(n, n + 4), *std::min_element(e, e + 4));
  EXPECT_NE(out_.find(std::string("%H3    NE\n") + want + "%T1"), std::string::npos) << out_;
  // the point outside is still written
  EXPECT_NE(out_.find("%T2    " + expect("utm32_euref89", "utm33_euref89", 6190000, 719000)), std::string::npos);
  EXPECT_EQ(err(), "Min/Max error\n");
  // with a syntax error as well, the frame errors are counted in the summary
  ASSERT_EQ(translate(in + "%T3 1\n", "utm33_euref89"), -68);
  EXPECT_EQ(err(), "Height missing/requested\nErrors detected:\nSyntax Errors : 1Frame Errors : 1");
  EXPECT_EQ(translate(std::string(kU32Header) + "%H4 1 2\n%H4 1 2\n", "utm33_euref89"), -56);
  EXPECT_EQ(err(), "DSFL command %H4 twice\n");
  EXPECT_EQ(translate(std::string(kU32Header) + "%H5 1 2\n%T1 6175000 719000\n%H5 1 2\n", "utm33_euref89"), -57);
  EXPECT_EQ(out_.substr(out_.size() - 2), "\n\n");
  EXPECT_NE(out_.find("%T1"), std::string::npos);  // what came before stays
}

TEST_F(Dsfl, ListsWithAttributes) {
  ASSERT_EQ(translate(std::string(kU32Header) +
                          "%L1K R 12.5\n 6175000 719000\n 6176000 720000\n%F2K H1 3 A 4\n"
                          " 6175000 719000 6176000 720000\n",
                      "utm33_euref89"),
            0)
      << err();
  const std::string p1 = expect("utm32_euref89", "utm33_euref89", 6175000, 719000);
  const std::string p2 = expect("utm32_euref89", "utm33_euref89", 6176000, 720000);
  EXPECT_NE(out_.find("%L1K    R 12.500\n " + p1 + "\n " + p2 + "\n%F2K    H1 3.000, A 4.000\n " + p1 +
                      "\n " + p2 + "\n"),
            std::string::npos)
      << out_;
}

TEST_F(Dsfl, EndCommandStopsTheOutput) {
  ASSERT_EQ(translate(std::string(kU32Header) + "%T1 6175000 719000\n%SLUT\n%T2 6175000 719000\n%X y\n",
                      "utm33_euref89"),
            0);
  EXPECT_EQ(out_.substr(out_.find("%SLUT")), "%SLUT \n\n\n");
}

TEST_F(Dsfl, LongNamesAndMalformedCommands) {
  const std::string name25(25, 'K');
  ASSERT_EQ(translate(std::string(kU32Header) + "%" + name25 + " text\n%T1 6175000 719000", "utm33_euref89"),
            -68);
  EXPECT_EQ(err(), "Command too longErrors detected:\nSyntax Errors : 1");
  EXPECT_NE(out_.find("%" + std::string(20, 'K') + " text\n%T1 "), std::string::npos) << out_;
  // malformed numbers: a point with a bad number, a list with two signs, a list with digits
  // against an attribute letter (which stops the translation after the command)
  const struct {
    const char* command;
    const char* message;
    bool point_written;
  } cases[] = {
      {"%T1 61750x0 719000\n", "Height missing/requested\n", false},
      {"%L1K 6175000 71900-0\n", "", false},
      {"%L1K 6175000 719.0.0\n", "", false},
      {"%L1K 6175000 719000 12R 3\n%T9 6175000 719000\n", "Digits recorded before R/H/A\n", true},
      {"%L1K 6175000 ?719000\n", "", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    EXPECT_EQ(translate(std::string(kU32Header) + c.command, "utm33_euref89"), -68);
    EXPECT_EQ(err(), std::string(c.message) + "Errors detected:\nSyntax Errors : 1");
    EXPECT_EQ(out_.find(expect("utm32_euref89", "utm33_euref89", 6175000, 719000)) != std::string::npos,
              c.point_written)
        << out_;
    EXPECT_EQ(out_.find("%T9"), std::string::npos);
  }
  // a file that ends inside a command, without a line end
  ASSERT_EQ(translate(std::string(kU32Header) + "%T1 6175000 719000", "utm33_euref89"), 0);
  EXPECT_NE(out_.find("%T1    " + expect("utm32_euref89", "utm33_euref89", 6175000, 719000) + "\n\n\n"),
            std::string::npos);
  // data before the layout is not written, and the result says so
  EXPECT_EQ(translate("%H1 U32E\n%T1 6175000 719000\n%H3 NE\n", "utm33_euref89"), -68);
  EXPECT_EQ(err(), "DSFL data before %H1 and %H3\nErrors detected:\nSyntax Errors : 1");
}

TEST_F(Dsfl, HeaderFailures) {
  const struct {
    std::string text;
    const char* out;
    int result;
    std::string message;
  } cases[] = {
      {"one\ntwo\nthree\nfour\nfive\nsix\nseven\n", "utm33_euref89", -52, "FileFormat is probably NOT DSFL !"},
      {"one\n%two\nthree\nfour\nfive\nsix\n", "utm33_euref89", -52, "FileFormat is probably NOT DSFL !"},
      {"no commands\n", "utm33_euref89", -69, "Error in H1/H2/H3 in DSFL-Format"},
      {"%H1 U32E\n%H1 U32E\n%H3 NE\n", "utm33_euref89", -53, "DSFL command %H1 twice\n"},
      {"%H1 U32E\n%H2 DVR90\n%H2 DVR90\n%H3 NEH\n", "utm33Heuref89_h_dvr90", -54, "DSFL command %H2 twice\n"},
      {"%H1 U32E\n%H3 NE\n%T1 6175000 719000\n%H3 NE\n", "utm33_euref89", -55, "DSFL command %H3 twice\n"},
      {"%H1 U34E\n%H3 NE\n", "utm33_euref89", -58, "H1 command in line 1 : no DSFLlabel : U34E"},
      {"%H1 U32E\n\n%H2 NN\n%H3 NEH\n", "utm33_euref89", -59, "H2 command in line 3 : no DSFL_Hlabel : NN"},
      {"%H1 LOK\n%H3 NE\n", "utm33_euref89", -60, "NO CRD label: local\n"},
      {"%H1 LOK\n%H3 YX\n", "utm33_euref89", -63, "Line 2     : UTM layout should be NE or EN\n"},
      {"%H3 NE\n%H1 U32E\n", "utm33_euref89", -61, "DSFL command %H3 before %H1\n"},
      {"%H1 S34J\n%H3 NE\n", "utm33_euref89", -62, " lineno 2 : S34 layout should be YX or XY\n"},
      {"%H1 U32E\n%H3 YX\n", "utm33_euref89", -63, "Line 2     : UTM layout should be NE or EN\n"},
      {"%H1 U32E\n%H3 NE\n", "utm34_euref89", -66, "The system <utm34_euref89> cannot be used in DSFL-Format"},
      {"%H1 U32E\n", "utm33_euref89", -69, "Error in H1/H2/H3 in DSFL-Format"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(translate(c.text, c.out), c.result);
    EXPECT_EQ(err(), c.message);
  }
  // a file of five lines passes the format test
  EXPECT_EQ(translate("1\n2\n3\n4\n5\n", "utm33_euref89"), -69);
  // the output label must be a coordinate label
  geo_lab h{};
  ASSERT_EQ(conv_lab("h_dvr90", &h, ""), HGT_LAB);
  EXPECT_EQ(translate(std::string(kU32Header), h), -66);
  EXPECT_EQ(err(), "Slave system NOT CRD_lab\n");
}

TEST_F(Dsfl, FilesThatCannotBeUsed) {
  const geo_lab out = label("utm33_euref89");
  char err[GK_TRANSLATE_MSG_LNG];
  EXPECT_EQ(tr_DSFL(path("none.dsfl").c_str(), path("out.dsfl").c_str(), &out, err), -50);
  EXPECT_EQ(std::string(err), "\nCannot open infile: " + path("none.dsfl") + "\n  ");
  spit(path("in.dsfl"), std::string(kU32Header) + "%T1 6175000 719000\n");
  EXPECT_EQ(tr_DSFL(path("in.dsfl").c_str(), path("no/dir/out.dsfl").c_str(), &out, err), -51);
  EXPECT_EQ(std::string(err), "Cannot open output file: " + path("no/dir/out.dsfl") + "\n");
  // the output may not be the input
  EXPECT_EQ(tr_DSFL(path("in.dsfl").c_str(), path("in.dsfl").c_str(), &out, err), -51);
  EXPECT_EQ(slurp(path("in.dsfl")), std::string(kU32Header) + "%T1 6175000 719000\n");
  // a full device: the output is not complete, and the result says so
  if (std::FILE* full = std::fopen("/dev/full", "w")) {
    std::fclose(full);
    EXPECT_EQ(tr_DSFL(path("in.dsfl").c_str(), "/dev/full", &out, err), -51);
  }
}

TEST_F(Dsfl, IllegalTransformationStops) {
  geo_lab out = label("utm33_euref89");
  out.u_c_lab.datum = 7;  // a label the driver refuses as unintelligible
  // with its checksums renewed, so that no plan the driver keeps from an earlier call (for a
  // label that happened to lie at the same address) passes for this one
  out.u_c_lab.ch_sum = labchsum(&out, &out.u_c_lab.ch_sum);
  EXPECT_EQ(translate(std::string(kU32Header) + "%KOMMENTAR a\n%T1 6175000 719000\n%T2 6175000 719000\n", out),
            -5);
  EXPECT_EQ(err(), "\nIllegal Transformation\nTransformation stopped");
  EXPECT_EQ(out_, "%H1    U33E\n%H3    NE\n%KOMMENTAR a\n\n\n");
}

}  // namespace
