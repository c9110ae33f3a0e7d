// Unit descriptors and the value readers and writers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "geokern.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kRho = 180.0 / kPi;  // degrees per radian

double dms(double d, double m, double s) {
  return (d + m / 60.0 + s / 3600.0) / kRho;
}

std::string put(double value, const tpd& t, const char* flags) {
  char out[GK_PUTG_LNG] = "";
  const int n = sputg(out, value, &t, flags);
  EXPECT_EQ(n, static_cast<int>(std::strlen(out)));
  return out;
}

// ---------------------------------------------------------------------------------------------

struct TpdCase {
  const char* unit;
  int ln, dec;
  int gf, tf, ln_out, dec_out;
};

TEST(SetTpd, LimitsAndDefaults) {
  const TpdCase cases[] = {
      {"sx", 0, 0, 1, 1, 7, 0},      // ln 0: the row's default
      {"sx", 12, 3, 1, 1, 10, 3},    // ln above the maximum
      {"sx", -4, -1, 1, 1, 7, 0},    // negative ln: default; negative dec: 0
      {"m", 5, 15, 4, 1, 5, 10},     // dec 11..254 capped to 10
      {"m ", 9, 255, 4, 1, 9, 255},  // 255 selects the unit-change mode
      {"km", 2, 254, 4, 6, 2, 10},  {"nt", 20, 2, 1, 8, 8, 2}, {"mas", 1, 4, 1, 9, 1, 4},
      {"prad", 0, 0, 2, 10, 6, 0},  {"ne", 3, 1, 12, 3, 3, 1}, {"aly", 30, 0, 5, 1, 14, 0},
      {"", 5, 5, 0, 0, 0, 0},       // empty name: cleared
      {"M", 5, 5, 0, 0, 0, 0},      // names are case-sensitive
      {"mgals", 5, 5, 0, 0, 0, 0},  // five characters: no such unit
      {"sx ", 5, 5, 0, 0, 0, 0},
  };
  for (const TpdCase& c : cases) {
    SCOPED_TRACE(c.unit);
    const tpd t = *set_tpd(c.unit, c.ln, c.dec);
    EXPECT_EQ(t.gf, c.gf);
    EXPECT_EQ(t.tf, c.tf);
    EXPECT_EQ(t.ln, c.ln_out);
    EXPECT_EQ(t.dec, c.dec_out);
  }
}

TEST(GetTpd, NamesRowAndDefaults) {
  int tf = -1, ln = -1, dec = -1;
  double factor = 0;
  char unit[5] = "";
  tpd t = *set_tpd("m", 6, 2);  // "m" and "m " share 4/1; the first row names it
  EXPECT_EQ(get_tpd(&t, &tf, unit, &ln, &dec, &factor), 4);
  EXPECT_STREQ(unit, "m ");
  EXPECT_EQ(tf, 1);
  EXPECT_EQ(ln, 6);
  EXPECT_EQ(dec, 2);
  EXPECT_EQ(factor, 1.0);

  t = tpd{2, 5, 0, 3};  // ln byte 0: the row's default
  EXPECT_EQ(get_tpd(&t, &tf, unit, &ln, &dec, &factor), 2);
  EXPECT_STREQ(unit, "cc");
  EXPECT_EQ(ln, 7);
  EXPECT_NEAR(factor, 400e4 / (2 * kPi), 1e-8);

  // No row: 0 and the outputs left as they were.
  for (tpd bad : {tpd{0, 0, 0, 0}, tpd{1, 7, 3, 3}, tpd{3, 1, 3, 3}, tpd{255, 255, 255, 255}}) {
    tf = ln = dec = -1;
    std::strcpy(unit, "xx");
    EXPECT_EQ(get_tpd(&bad, &tf, unit, &ln, &dec, &factor), 0);
    EXPECT_EQ(tf, -1);
    EXPECT_STREQ(unit, "xx");
  }
}

// ---------------------------------------------------------------------------------------------

struct ReadCase {
  const char* text;
  const char* default_unit;
  double value;  // internal units, from the closed form
  double tol;
  int gf, tf, ln, dec;
  int used;
};

TEST(Sgetg, ReadsValuesInEveryGroup) {
  const double s = 1.0 / 3600.0 / kRho;  // one arc-second in radians
  const ReadCase cases[] = {
      {"573103.19415sx", "m", dms(57, 31, 3.19415), 1e-14, 1, 1, 6, 5, 14},
      {"-573103.19415sx", "m", -dms(57, 31, 3.19415), 1e-14, 1, 1, 6, 5, 15},
      {"573103.19415S", "sx", -dms(57, 31, 3.19415), 1e-14, 1, 4, 6, 5, 13},
      {"573103.19415N", "sx", dms(57, 31, 3.19415), 1e-14, 1, 3, 6, 5, 13},
      {"1203000W", "sx", -dms(120, 30, 0), 1e-14, 1, 6, 7, 0, 8},
      {"45sx", "m", 45 * s, 1e-16, 1, 1, 2, 0, 4},      // below 50: plain seconds
      {"130sx", "m", 90 * s, 1e-16, 1, 1, 3, 0, 5},     // 1'30"
      {"-0.5sx", "m", -0.5 * s, 1e-18, 1, 1, 1, 1, 6},  // the sign survives a zero integer part
      {"-130.25sx", "m", -90.25 * s, 1e-16, 1, 1, 3, 2, 9},
      {"5800nt", "sx", 58 / kRho, 1e-15, 1, 8, 4, 0, 6},  // DDDMM
      {"5830.5nt", "sx", (58 + 30.5 / 60) / kRho, 1e-15, 1, 8, 4, 1, 8},
      {"123000tm", "sx", 187.5 / kRho, 1e-14, 1, 2, 6, 0, 8},  // 12h30m = 187.5 degrees
      {"100mas", "sx", 0.1 * s, 1e-20, 1, 9, 3, 0, 6},         // plain milliarcseconds
      {"24dg", "sx", 24 / kRho, 1e-15, 2, 1, 2, 0, 4},
      {"100gon", "sx", kPi / 2, 1e-15, 2, 7, 3, 0, 6},
      {"2.5rad", "sx", 2.5, 0, 2, 3, 1, 1, 6},
      {"12.5", "m", 12.5, 0, 4, 1, 2, 1, 4},
      {"12.5", "m ", 12.5, 0, 4, 1, 2, 1, 4},
      {"6375km", "m", 6375000, 1e-9, 4, 6, 4, 0, 6},
      {"25mm", "m", 0.025, 1e-15, 4, 3, 2, 0, 4},
      {"+12", "m", 12, 0, 4, 1, 2, 0, 3},
      {".5", "m", 0.5, 0, 4, 1, 7, 1, 2},  // no integer digits: default ln
      {"1.5ppm", "m", 1.5e-6, 1e-20, 12, 1, 1, 1, 6},
      {"3ppb", "ppm", 3e-9, 1e-22, 12, 2, 1, 0, 4},
      {"12mgal", "m", 12e-3, 1e-15, 10, 2, 2, 0, 6},
      // Blanks: a single one inside a number joins, two end it; the unit may follow one blank.
      {"12 34m", "km", 1234, 0, 4, 1, 4, 0, 6},
      {"12  34m", "km", 12000, 1e-9, 4, 6, 2, 0, 3},
      {"1.5 m", "km", 1.5, 0, 4, 1, 1, 1, 5},
      {"  7\n", "m", 7, 0, 4, 1, 1, 0, 3},
      {"x=12m", "km", 12, 0, 4, 1, 2, 0, 5},  // leading text is skipped
      {"\xA0\xFF"
       "12m",
       "km", 12, 0, 4, 1, 2, 0, 5},
      {"5,0m", "m", 5, 0, 4, 1, 1, 0, 1},  // the comma ends the number
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.text);
    tpd t{9, 9, 9, 9};
    int used = -1;
    const double v = sgetg(c.text, &t, &used, c.default_unit);
    EXPECT_NEAR(v, c.value, c.tol);
    EXPECT_EQ(t.gf, c.gf);
    EXPECT_EQ(t.tf, c.tf);
    EXPECT_EQ(t.ln, c.ln);
    EXPECT_EQ(t.dec, c.dec);
    EXPECT_EQ(used, c.used);
  }
}

TEST(Sgetg, FailuresGiveZeroAndEmptyDescriptor) {
  const std::string long_number(1000, '7');
  const std::string long_label = std::string(999, 'a') + "1";
  const char* cases[] = {"",
                         "sx",
                         "abc",
                         "+-",
                         "..m",
                         "12mgals",
                         "12xy",
                         "12\xE6",
                         "7 \xC6\xD8",
                         "12M",
                         long_number.c_str()};
  for (const char* text : cases) {
    SCOPED_TRACE(std::string(text).substr(0, 20));
    tpd t{9, 9, 9, 9};
    int used = -1;
    EXPECT_EQ(sgetg(text, &t, &used, "m"), 0.0);
    EXPECT_EQ(t.gf, 0);
    EXPECT_EQ(t.tf, 0);
    EXPECT_EQ(t.ln, 0);
    EXPECT_EQ(t.dec, 0);
  }
  tpd t{9, 9, 9, 9};
  int used = -1;
  EXPECT_EQ(sgetg("no digits here", &t, &used, "m"), 0.0);
  EXPECT_EQ(used, 0);
  EXPECT_EQ(sgetg(nullptr, &t, &used, "m"), 0.0);
  EXPECT_EQ(used, 0);
  EXPECT_EQ(sgetg("12", &t, &used, nullptr), 0.0);  // no unit at all
  EXPECT_EQ(t.gf, 0);
  // A long text before the number is skipped, not stored.
  EXPECT_EQ(sgetg(long_label.c_str(), &t, &used, "m"), 1.0);
  EXPECT_EQ(used, 1000);
}

TEST(Fgetg, ReadsSuccessiveValuesFromAStream) {
  char text[] = "573103.19415sx  6375km\n12.5\n-3dg";
  FILE* f = fmemopen(text, std::strlen(text), "r");
  ASSERT_NE(f, nullptr);
  tpd t{};
  int used = 0;
  EXPECT_NEAR(fgetg(f, &t, &used, "m"), dms(57, 31, 3.19415), 1e-14);
  EXPECT_EQ(used, 15);  // the blank after "sx" is taken too
  EXPECT_EQ(t.gf, 1);
  EXPECT_NEAR(fgetg(f, &t, &used, "m"), 6375000, 1e-9);
  EXPECT_EQ(used, 8);  // " 6375km" and the line end
  EXPECT_EQ(fgetg(f, &t, &used, "m"), 12.5);
  EXPECT_EQ(t.dec, 1);
  EXPECT_NEAR(fgetg(f, &t, &used, "m"), -3 / kRho, 1e-15);
  EXPECT_EQ(t.tf, 1);
  EXPECT_EQ(t.gf, 2);
  // End of stream: no number.
  EXPECT_EQ(fgetg(f, &t, &used, "m"), 0.0);
  EXPECT_EQ(t.gf, 0);
  std::fclose(f);
}

TEST(Fgetg, ReadsAtMostSixtyCharacters) {
  std::string text(70, ' ');
  text += "5m";
  FILE* f = fmemopen(text.data(), text.size(), "r");
  ASSERT_NE(f, nullptr);
  tpd t{9, 9, 9, 9};
  int used = 0;
  EXPECT_EQ(fgetg(f, &t, &used, "m"), 0.0);
  EXPECT_EQ(used, 60);
  EXPECT_EQ(t.gf, 0);
  std::fclose(f);

  char empty[1] = "";
  f = fmemopen(empty, 0, "r");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(fgetg(f, &t, &used, "m"), 0.0);
  EXPECT_EQ(t.gf, 0);
  std::fclose(f);
  EXPECT_EQ(fgetg(nullptr, &t, &used, "m"), 0.0);
}

// The read limit of 60 characters never cuts a value into a different one: a number (or its
// unit name) that goes on beyond the limit is refused; a value that ends at the limit is read.
TEST(Fgetg, ValueCutByTheReadLimitIsRefused) {
  struct Case {
    const char* name;
    std::string text;
    double value;  // 0 with the cleared descriptor: refused
    const char* rest;  // what the stream still holds afterwards
  };
  const std::string digits70 = "1234567890123456789012345678901234567890123456789012345678901234567890";
  const Case cases[] = {
      {"70 digits", digits70 + "m", 0.0, "1234567890m"},
      {"70 leading zeros", std::string(70, '0') + "1.5m", 0.0, "00000000001.5m"},
      {"70 digits with decimals", "0." + digits70, 0.0, "901234567890"},
      {"blanks inside the number at the limit", std::string(58, ' ') + "12 3m", 0.0, " 3m"},
      {"unit name cut at the limit", std::string(58, ' ') + "5mgal", 0.0, "gal"},
      {"value ending at the limit", std::string(54, ' ') + "6375km\n", 6375000.0, "\n"},
      {"value ending at the limit, no unit", std::string(56, ' ') + "12.5;", 12.5, ";"},
      {"value ending at the end of the stream", std::string(56, ' ') + "12.5", 12.5, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = c.text;
    FILE* f = fmemopen(text.data(), text.size(), "r");
    ASSERT_NE(f, nullptr);
    tpd t{9, 9, 9, 9};
    int used = 0;
    EXPECT_EQ(fgetg(f, &t, &used, "m"), c.value);
    EXPECT_EQ(t.gf, c.value == 0.0 ? 0 : 4);
    EXPECT_EQ(used, 60);
    std::string rest;
    for (int ch; (ch = std::fgetc(f)) != EOF;) rest.push_back(static_cast<char>(ch));
    EXPECT_EQ(rest, c.rest);
    std::fclose(f);
  }
}

// ---------------------------------------------------------------------------------------------

struct PutCase {
  double value;
  const char* unit;
  int ln, dec;
  const char* flags;
  const char* text;
};

TEST(Sputg, FormatsExactly) {
  const double p = dms(57, 31, 3.19415);
  const PutCase cases[] = {
      {p, "sx", 7, 5, " ", "  57 31 03.19415 "},
      {p, "sx", 8, 4, " +u", "  +57 31 03.1941 sx"},
      {-p, "sx", 8, 4, " +u", "  -57 31 03.1941 sx"},
      {p, "S", 7, 2, "u", " -573103.19 S"},  // S counts southwards
      {dms(157, 31, 3), "sx", 7, 0, " ", " 157 31 03 "},
      {dms(1, 0, 59.99999), "sx", 7, 3, "u", "   10100.000 sx"},  // the seconds carry
      {dms(58, 30, 30), "nt", 5, 1, " u", "  58 30.5 nt"},
      {dms(12, 30, 0), "tm", 6, 0, "u", "   5000 tm"},  // 12.5 degrees are 50 minutes of time
      {30 / 3600.0 / kRho, "sx", 7, 1, "u", "      30.0 sx"},  // below a minute: not packed
      {kPi / 2, "dg", 3, 4, "u", "  90.0000 dg"},
      {kPi / 2, "gon", 3, 2, "", " 100.00 "},
      {12.5, "m", 4, 2, "", "   12.50 "},
      {12.5, "m", 4, 2, "0", " 0012.50 "},
      {12.5, "m", 4, 2, "+0", "+0012.50 "},
      {-12.5, "m", 4, 2, "u", "  -12.50 m "},
      {6123456.789, "m ", 9, 3, " +u", "  +6 123 456.789 m "},
      {-6123456.789, "m ", 9, 3, " +u", "  -6 123 456.789 m "},
      {-6123456.789, "m ", 9, 3, " ", "  -6 123 456.789 "},
      {6123456.789, "km", 4, 3, "u", " 6123.457 km"},
      {1.5e-6, "ppm", 2, 2, "u", "  1.50 ppm"},
      // Unit-change mode: the coarsest unit that holds the value whole.
      {1500, "m", 9, 255, "u", " 1500m"},
      {2000, "m", 9, 255, "u", " 2km"},
      {-2000, "m ", 9, 255, "u", " -2km"},
      {0.02, "mm", 9, 255, "u", " 2cm"},
      {0.3, "mm", 9, 255, "u", " 3dm"},
      {4.0, "dm", 9, 255, "u", " 4m"},
      {5000, "dm", 9, 255, "u", " 5km"},
      {1234.4, "m", 9, 255, "", " 1234"},
      {dms(1, 30, 0), "sx", 9, 255, "u", " 130nt"},
      {dms(2, 0, 0), "sx", 9, 255, "u", " 2dg"},
      {-dms(2, 0, 0), "sx", 9, 255, "u", " -2dg"},
      {dms(1, 30, 15), "sx", 9, 255, "u", " 13015sx"},
      {0.0, "sx", 9, 255, "u", " 0dg"},
      {100 / 636619.7723675814, "cc", 9, 255, "u", " 100cc"},  // no coarser centesimal unit
      {dms(9, 0, 0), "sx", 9, 255, "u!", " 9dg"},
  };
  for (const PutCase& c : cases) {
    SCOPED_TRACE(std::string(c.unit) + " flags '" + c.flags + "' -> " + c.text);
    const tpd t = *set_tpd(c.unit, c.ln, c.dec);
    EXPECT_EQ(put(c.value, t, c.flags), c.text);
  }
}

TEST(Sputg, EmptyDescriptorLeavesOutput) {
  char out[GK_PUTG_LNG] = "kept";
  const tpd none{};
  EXPECT_EQ(sputg(out, 1.0, &none, "u"), 4);
  EXPECT_STREQ(out, "kept");
  const tpd bad{7, 7, 7, 7};
  EXPECT_EQ(sputg(out, 1.0, &bad, "u"), 4);
  EXPECT_EQ(sputg(out, 1.0, nullptr, "u"), 4);
  EXPECT_STREQ(out, "kept");
}

TEST(Sputg, StaysWithinItsBuffer) {
  // Canary bytes after the documented size must survive any value and descriptor.
  struct Guarded {
    char out[GK_PUTG_LNG];
    char canary[16];
  };
  const tpd wide{4, 1, 255, 200};  // raw bytes beyond what set_tpd would give
  const tpd descs[] = {*set_tpd("m", 15, 10), *set_tpd("sx", 10, 10), wide, *set_tpd("m", 1, 255)};
  const double values[] = {1e300, -1e300, 1e20, NAN, INFINITY, -INFINITY, 1e-300};
  for (const tpd& t : descs) {
    for (double v : values) {
      for (const char* flags : {"", " +u", "0u", " "}) {
        Guarded g;
        std::memset(&g, 'Z', sizeof g);
        g.out[0] = '\0';
        const int n = sputg(g.out, v, &t, flags);
        EXPECT_GE(n, 1);
        EXPECT_LT(n, GK_PUTG_LNG);
        EXPECT_EQ(std::strlen(g.out), static_cast<std::size_t>(n));
        for (char c : g.canary) EXPECT_EQ(c, 'Z');
      }
    }
  }
  // A number too wide for the buffer is shown as a row of '*'.
  char out[GK_PUTG_LNG];
  const tpd m = *set_tpd("m", 7, 3);
  sputg(out, 1e100, &m, "u");
  EXPECT_EQ(std::string(out), std::string(12, '*'));
}

TEST(Fputg, WritesWithoutLineEnd) {
  char buf[128] = "";
  FILE* f = fmemopen(buf, sizeof buf, "w");
  ASSERT_NE(f, nullptr);
  const tpd t = *set_tpd("m", 9, 255);
  EXPECT_EQ(fputg(f, 2000, &t, "u"), 4);
  EXPECT_EQ(fputg(f, 12.5, set_tpd("m", 2, 1), ""), 6);
  const tpd none{};
  EXPECT_EQ(fputg(f, 1.0, &none, "u"), 0);
  std::fclose(f);
  EXPECT_STREQ(buf, " 2km 12.5 ");
  EXPECT_EQ(fputg(nullptr, 1.0, &t, "u"), -1);

  FILE* ro = std::fopen("/dev/null", "r");  // writing to a read-only stream fails
  ASSERT_NE(ro, nullptr);
  EXPECT_EQ(fputg(ro, 1.0, &t, "u"), -1);
  std::fclose(ro);
}

// ---------------------------------------------------------------------------------------------

struct RoundTrip {
  const char* unit;
  int ln, dec;
  const char* flags;
  double value;  // internal units
};

// What sputg writes with its unit name, sgetg reads back within half a unit of the last
// decimal (in internal units), and in the unit that was written.
TEST(Units, WriteThenReadRoundTrips) {
  const RoundTrip cases[] = {
      {"sx", 7, 5, " u", dms(57, 31, 3.19415)},
      {"sx", 8, 4, " +u", -dms(12, 0, 59.99996)},
      {"sx", 10, 6, "u", dms(359, 59, 59.999999)},
      {"sx", 7, 3, "0u", dms(0, 0, 45.123)},
      {"N", 7, 5, " u", dms(55, 40, 12.5)},
      {"S", 7, 5, " u", -dms(33, 52, 8.25)},
      {"E", 7, 5, " +u", dms(12, 34, 56.789)},
      {"W", 7, 5, " u", -dms(70, 1, 2.5)},
      {"tm", 6, 3, "u", dms(200, 15, 0)},
      {"nt", 5, 4, " u", dms(58, 59, 59.99)},
      {"mas", 6, 3, "u", dms(0, 0, 0.1234)},
      {"dg", 3, 9, "u", dms(57, 31, 3.19415)},
      {"gon", 3, 8, "u", 1.2345},
      {"cc", 7, 2, " u", 0.4321},
      {"rad", 2, 10, "u", -1.2345678901},
      {"prad", 6, 3, "u", 2.5e-9},
      {"m", 7, 3, " +u", 6123456.789},
      {"m ", 9, 4, "u", -12.3456},
      {"km", 4, 6, " u", 6375123.456},
      {"mm", 3, 2, "u", 0.12345},
      {"my", 3, 1, "u", 1.5e-5},
      {"ppm", 4, 4, "u", 1.2345e-5},
      {"ppb", 4, 2, "u", -3.5e-8},
      {"mgal", 4, 3, "u", 0.0098},
      {"aum", 14, 0, "u", 1.495978707e11},
      // Unit-change forms read back in the unit they chose.
      {"sx", 9, 255, "u", dms(1, 30, 0)},
      {"sx", 9, 255, "u", dms(45, 0, 0)},
      {"sx", 9, 255, "u", dms(0, 0, 17)},
      {"m", 9, 255, "u", 150000},
      {"m", 9, 255, "u", -3000},
      {"mm", 9, 255, "u", 0.5},
  };
  for (const RoundTrip& c : cases) {
    const tpd t = *set_tpd(c.unit, c.ln, c.dec);
    const std::string text = put(c.value, t, c.flags);
    SCOPED_TRACE(std::string(c.unit) + " -> [" + text + "]");
    tpd back{};
    int used = 0;
    const double v = sgetg(text.c_str(), &back, &used, "rad");
    int tf = 0, ln = 0, dec = 0;
    double factor = 1;
    char unit[5];
    ASSERT_NE(get_tpd(&back, &tf, unit, &ln, &dec, &factor), 0);
    const int decimals = c.dec == 255 ? 0 : c.dec;
    const double tol =
        0.5 * std::pow(10.0, -decimals) / factor * (1 + 1e-9) + 1e-15 * std::fabs(c.value);
    EXPECT_NEAR(v, c.value, tol);
    EXPECT_EQ(dec, decimals);
    if (c.dec != 255) {
      EXPECT_EQ(back.gf, t.gf);
      EXPECT_EQ(back.tf, t.tf);
    }
    EXPECT_EQ(used, static_cast<int>(text.find_last_not_of(' ') + 1));
  }
}

}  // namespace
