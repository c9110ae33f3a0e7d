// Status reports: the exact bytes of s_status and t_status.
//
// The value columns are worked out by hand from the writer's rules: "sx" with 8 integer digits
// and 4 decimals is 14 wide, "m " with 9 and 3 too; blank grouping after degrees and minutes,
// and after every third digit of metres, counting the leading blanks as digit positions.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "geokern.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
std::string sp(std::size_t n) { return std::string(n, ' '); }
// Degrees, minutes and seconds to radians. The parts are simply added, so a minus sign on d alone
// would not carry over to m and s: -55, 40, 0 would give -54.33 degrees. The calls here pass no
// negative part.
double sexagesimal(int d, int m, double s) { return (d + m / 60.0 + s / 3600.0) * kPi / 180.0; }

const double kN = sexagesimal(55, 40, 0.0);  // 55 40 00 N
const double kE = sexagesimal(12, 35, 0.0);  // 12 35 00 E

const std::string kFnc = "fnc: gklabel             ";  // padded to 20
// Each value takes two blanks and then its 14 columns, here sign, 55 40 00, point and four
// decimals. The remaining eight blanks at the start are the line's indent.
const std::string kPosSx = "\n          +55 40 00.0000 sx  +12 35 00.0000 sx";

std::string report(int status, const char* unit, const char* hunit, double n, double e, double h = 0, double dn = 0,
                   double de = 0, double dh = 0) {
  char buf[GK_STATUS_LNG];
  // The fill holds no zero byte, so an empty result for status 0 shows that s_status itself
  // terminated the buffer rather than finding it empty.
  std::memset(buf, 'Q', sizeof buf);
  // Values are taken by position. All six are passed every time, and those a status or unit does
  // not call for stay unprinted. With an empty hunit and status -2 the h given here would be read
  // as the first difference, which is why report_2d exists.
  const int s = s_status(buf, "gklabel", status, unit, hunit, n, e, h, dn, de, dh);
  EXPECT_EQ(s, status);
  return buf;
}

// Without a height the differences follow E directly.
std::string report_2d(int status, const char* unit, double n, double e, double dn, double de) {
  char buf[GK_STATUS_LNG];
  EXPECT_EQ(s_status(buf, "gklabel", status, unit, "", n, e, dn, de), status);
  return buf;
}

TEST(SStatus, ExactReports) {
  struct Case {
    const char* name;
    std::string got;
    std::string want;
  };
  // A status is a sum of up to three groups: units, hundreds and ten thousands. Each gives its own
  // ERROR line, in that order, showing the group's digit and not the whole number: -10302 prints
  // -2, then -3, then -1. A blank line precedes the first ERROR line only, and the function text
  // comes once, after the last. The got strings are computed while this list is built, so the
  // checks inside the helpers run before the comparisons below.
  const std::vector<Case> cases = {
      {"-1 sx", report(-1, "sx", "", kN, kE),
       "\n\nERROR -1    BOUNDARY EXCEEDED (inaccurate)    " + kFnc + kPosSx},
      {"-2 with height",
       report(-2, "m ", "m ", 6172853.512, 512345.678, 45.123, 0.012, -0.034, 0.5),
       "\n\nERROR -2    TOLERANCE EXCEEDED      " + kFnc + "\n" + sp(8) + "  +6 172 853.512 m " +
           "    +512 345.678 m " + sp(9) + "+45.123 m " + "\n     diff" + sp(11) + sp(10) + "+0.012 m " + sp(10) +
           "-0.034 m " + sp(10) + "+0.500 m "},
      {"-2 without height, sx differences", report_2d(-2, "sx", kN, kE, sexagesimal(0, 0, 1.5), sexagesimal(0, 0, 0.25)),
       "\n\nERROR -2    TOLERANCE EXCEEDED      " + kFnc + kPosSx +
           "\n     diff" + sp(11) + sp(9) + "+1.5000 sx" + sp(9) + "+0.2500 sx"},
      {"-301", report(-301, "sx", "", kN, kE),
       "\n\nERROR -1    BOUNDARY EXCEEDED (inaccurate)    \nERROR -3    TABLE NONE FOUND        " + kFnc +
           kPosSx},
      {"-100", report(-100, "sx", "", kN, kE), "\n\nERROR -1    TABLE AREA OUT          " + kFnc + kPosSx},
      {"-10000", report(-10000, "sx", "", kN, kE), "\n\nERROR -1    itrf_plat.bin NOT FOUND    " + kFnc},
      {"-1 non", report(-1, "non", "m ", kN, kE), "\n\nERROR -1    BOUNDARY EXCEEDED (inaccurate)    " + kFnc},
      {"-3 metres", report(-3, "m", "", 6172853.512, 512345.678),
       "\n\nERROR -3    BOUNDARY EXCEEDED (serious)    " + kFnc + "\n" + sp(8) + "  +6 172 853.512 m " + "    +512 345.678 m "},
      {"-10100: table area and plate file",
       report(-10100, "sx", "", kN, kE),
       "\n\nERROR -1    TABLE AREA OUT          \nERROR -1    itrf_plat.bin NOT FOUND    " + kFnc + kPosSx},
      {"-10302: all three groups", report(-10302, "non", "", kN, kE),
       "\n\nERROR -2    TOLERANCE EXCEEDED      \nERROR -3    TABLE NONE FOUND        "
       "\nERROR -1    itrf_plat.bin NOT FOUND    " +
           kFnc},
      {"-5: no position", report(-5, "sx", "m ", kN, kE), "\n\nERROR -5    ILLEGAL TRANSFORMATION    " + kFnc},
      {"-7: a group without text", report(-7, "sx", "", kN, kE), kFnc},
      {"0", report(0, "sx", "", kN, kE), ""},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.name;
}

TEST(SStatus, EveryConstantAndText) {
  struct Row {
    int constant;
    int value;
    // The digit of the row's only group, with its sign: -400 prints as -4 and -20000 as -2.
    int printed;
    const char* text;
  };
  const std::vector<Row> rows = {
      {ST_OK, 0, 0, nullptr},
      {ST_BOUNDARY_INACCURATE, -1, -1, "BOUNDARY EXCEEDED (inaccurate)"},
      {ST_TOLERANCE, -2, -2, "TOLERANCE EXCEEDED"},
      {ST_BOUNDARY_SERIOUS, -3, -3, "BOUNDARY EXCEEDED (serious)"},
      {ST_NO_GEOID, -4, -4, "NO GEOID ILLEGAL TRANSFORMATION"},
      {ST_ILLEGAL, -5, -5, "ILLEGAL TRANSFORMATION"},
      {ST_PROGRAM_FAULT, -6, -6, "SYSTEM/PROG FAULT"},
      {ST_TABLE_AREA, -100, -1, "TABLE AREA OUT"},
      {ST_TABLE_LABEL, -200, -2, "TABLE WRONG LABEL"},
      {ST_TABLE_NONE, -300, -3, "TABLE NONE FOUND"},
      {ST_GEOID_TOO_MANY, -400, -4, "GEOID TOO MANY"},
      {ST_TABLE_NAME, -500, -5, "table_name not found in manager.tab"},
      {ST_MANAGER_REGION, -600, -6, "manager.tab region not found"},
      {ST_MANAGER_MISSING, -700, -7, "manager.tab not found"},
      {ST_TABLE_READ, -800, -8, "manager.tab not found"},
      {ST_PLATE_FILE, -10000, -1, "itrf_plat.bin NOT FOUND"},
      {ST_PLATE_OUT, -20000, -2, "station out of PLATES"},
      {ST_ITRF_NONE, -30000, -3, "ITRFyy NONE FOUND"},
      {ST_ITRF_SEQUENCE, -40000, -4, "ITRF NOT IN SEQUENCE in manager"},
      {ST_DATUM_MISSING, -50000, -5, "DATUM NOT FOUND"},
      {ST_ITRF_TOO_MANY, -60000, -6, "ITRF TOO MANY"},
      {ST_GPS_MANAGER, -70000, -7, "manger.gps NOT FOUND"},
      {ST_ITRF_SYSTEM, -80000, -8, "ITRF SYSTEM FAULT"},
      {ST_PLATE_VELOCITY, -90000, -9, "Plate has no velocity"},
  };
  for (const Row& r : rows) {
    // The call below uses the literal value, so this is the check that ties the named constant to
    // its number.
    EXPECT_EQ(r.constant, r.value);
    // ST_OK has no text to look up; its empty report is compared in ExactReports.
    if (r.text == nullptr) continue;
    char padded[64];
    // The width is a minimum and cuts nothing: TABLE AREA OUT (14 characters) gets six blanks,
    // while BOUNDARY EXCEEDED (inaccurate) (30) stays as it is. The four blanks before fnc come on
    // top of this padding.
    std::snprintf(padded, sizeof padded, "%-20s", r.text);
    const std::string want = "\n\nERROR " + std::to_string(r.printed) + "    " + padded + "    fnc: f" + std::string(19, ' ');
    char buf[GK_STATUS_LNG];
    // unit "non": no values are read or printed.
    EXPECT_EQ(s_status(buf, "f", r.value, "non", "", 0.0, 0.0), r.value);
    EXPECT_EQ(std::string(buf), want) << r.value;
  }
  // Group values beyond the tables print no ERROR line.
  char buf[GK_STATUS_LNG];
  // The last hundreds group with a text is -800, so group 9 has none; the function text is still
  // written.
  s_status(buf, "f", -900, "non", "", 0.0, 0.0);
  EXPECT_EQ(std::string(buf), "fnc: f" + std::string(19, ' '));
  // This is group 10 of the ten thousands, one past -90000.
  s_status(buf, "f", -100000, "non", "", 0.0, 0.0);
  EXPECT_EQ(std::string(buf), "fnc: f" + std::string(19, ' '));
}

TEST(SStatus, NullBufferAndLongTextsStayBounded) {
  EXPECT_EQ(s_status(nullptr, "f", -5, "non", "", 0.0, 0.0), -5);

  // A function text carrying a long outside label is cut at the buffer's end.
  const std::string fnc(1000, 'x');
  // The 64 extra bytes are a guard zone: any write past GK_STATUS_LNG replaces a Q.
  std::vector<char> buf(GK_STATUS_LNG + 64, 'Q');
  EXPECT_EQ(s_status(buf.data(), fnc.c_str(), -2, "m ", "m ", 1e300, -1e300, 1e300, 1e300, 1e300, 1e300), -2);
  // Exactly one less than the buffer size: the text fills all the room and the last byte is kept
  // for the terminator.
  EXPECT_EQ(std::strlen(buf.data()), static_cast<std::size_t>(GK_STATUS_LNG - 1));
  for (std::size_t i = GK_STATUS_LNG; i < buf.size(); ++i) EXPECT_EQ(buf[i], 'Q');

  // Huge values do not overrun either.
  EXPECT_EQ(s_status(buf.data(), "f", -2, "m ", "m ", 1e300, -1e300, 1e300, 1e300, 1e300, 1e300), -2);
  // Only the bound is checked, since the layout of values too wide for their columns is not fixed
  // here.
  EXPECT_LT(std::strlen(buf.data()), static_cast<std::size_t>(GK_STATUS_LNG));
}

std::string stream_text(int status, const char* usertxt) {
  FILE* f = std::tmpfile();
  EXPECT_NE(f, nullptr);
  // The ASSERT macros return without a value, so they cannot be used in a function that returns a
  // string; hence the check above and this explicit return.
  if (!f) return "";
  EXPECT_EQ(t_status(f, usertxt, "gklabel", status, "sx", "", kN, kE), status);
  // A stream open for update must be repositioned between writing and reading.
  std::rewind(f);
  std::string text;
  // c is an int so that EOF stays distinct from every byte value.
  for (int c; (c = std::fgetc(f)) != EOF;) text.push_back(static_cast<char>(c));
  std::fclose(f);
  return text;
}

TEST(TStatus, WritesUserTextAndReport) {
  // The user text goes on a line of its own, padded to 20 like the function text: eight characters
  // and twelve blanks. It is written for status 0 too, and an empty one adds neither line nor
  // padding.
  EXPECT_EQ(stream_text(-1, "point 17"), "\npoint 17            \n\nERROR -1    BOUNDARY EXCEEDED (inaccurate)    " + kFnc + kPosSx);
  EXPECT_EQ(stream_text(-1, ""), "\n\nERROR -1    BOUNDARY EXCEEDED (inaccurate)    " + kFnc + kPosSx);
  EXPECT_EQ(stream_text(0, "point 17"), "\npoint 17            ");
  EXPECT_EQ(stream_text(0, ""), "");
  // Without a stream the status is still handed back, as s_status does for a null buffer.
  EXPECT_EQ(t_status(nullptr, "point 17", "gklabel", -3, "sx", "", kN, kE), -3);
}

}  // namespace
