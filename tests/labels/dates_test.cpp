// Dates and day counts. Julian dates of known instants are published values (IAU epochs,
// the Unix and GPS epochs, the worked examples of Meeus, Astronomical Algorithms, ch. 7),
// independent of the calendar arithmetic under test.
#include "geokern.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr int kDK = 17483;
constexpr double kMinute = 1.0 / 1440.0;

struct KnownJD {
  double packed;
  double jd;
  const char* source;
};

TEST(CwtJD, PublishedJulianDates) {
  const KnownJD cases[] = {
      {200001011200.0, 2451545.0, "J2000.0 (IAU)"},
      {210001011200.0, 2488070.0, "J2100.0 = J2000.0 + 36525 d (IAU Julian century)"},
      {190001011200.0, 2415021.0, "1900 Jan 1.5 (1900 Jan 0.5 = JD 2415020.0)"},
      {197001010000.0, 2440587.5, "Unix epoch"},
      {198001060000.0, 2444244.5, "GPS epoch"},
      {185811170000.0, 2400000.5, "MJD epoch"},
      {198701270000.0, 2446822.5, "Meeus 1987 Jan 27.0"},
      {198706191200.0, 2446966.0, "Meeus 1987 June 19.5"},
      {198806191200.0, 2447332.0, "Meeus 1988 June 19.5"},
      {199901010000.0, 2451179.5, "Meeus 1999 Jan 1.0"},
      {175209140000.0, 2361221.5, "first Gregorian day in Britain, 1752 Sep 14"},
  };
  for (const KnownJD& c : cases) {
    double days = 0, frac = 0;
    const double jd = cwtJD(c.packed, &days, &frac, 0, 0);
    EXPECT_NEAR(jd, c.jd, 1e-9) << c.source;
    EXPECT_NEAR(days, c.jd - 2451545.0, 1e-9) << c.source;
    EXPECT_NEAR(cwfJD('J', c.jd, 0, 0), c.packed, 1e-3) << c.source;
    EXPECT_NEAR(cwfJD('n', c.jd - 2451545.0, 0, 0), c.packed, 1e-3) << c.source;
  }
}

TEST(CwtJD, EdgeValuesAndFraction) {
  double days = 1, frac = 1;
  EXPECT_DOUBLE_EQ(cwtJD(200001011200.0, &days, &frac, 0, 0), 2451545.0);
  EXPECT_DOUBLE_EQ(days, 0.0);
  EXPECT_DOUBLE_EQ(frac, 0.5);
  EXPECT_NEAR(cwtJD(200910151230.0, &days, &frac, 0, 0), 2455120.0208333333, 1e-8);
  EXPECT_NEAR(days, 3575.0208333333, 1e-9);
  // The zone moves the fraction below zero: local 00:30 at zone 1 is 23:30 the day before.
  cwtJD(200910150030.0, &days, &frac, 1, 0);
  EXPECT_NEAR(frac, -0.5 / 24.0, 1e-12);
}

TEST(CwtJD, CalendarRules) {
  // Gregorian leap years: 2000 is one, 2100 and 1900 are not; a day beyond the month runs on.
  double d1 = 0, d2 = 0, f = 0;
  cwtJD(200003010000.0, &d1, &f, 0, 0);
  cwtJD(200002280000.0, &d2, &f, 0, 0);
  EXPECT_DOUBLE_EQ(d1 - d2, 2.0);
  cwtJD(210003010000.0, &d1, &f, 0, 0);
  cwtJD(210002280000.0, &d2, &f, 0, 0);
  EXPECT_DOUBLE_EQ(d1 - d2, 1.0);
  EXPECT_DOUBLE_EQ(cwtJD(210003010000.0, &d1, &f, 0, 0), 2488070.0 - 0.5 + 59.0);
  cwtJD(190003010000.0, &d1, &f, 0, 0);
  cwtJD(190002280000.0, &d2, &f, 0, 0);
  EXPECT_DOUBLE_EQ(d1 - d2, 1.0);
  cwtJD(200904310000.0, &d1, &f, 0, 0);
  cwtJD(200905010000.0, &d2, &f, 0, 0);
  EXPECT_DOUBLE_EQ(d1, d2);
}

TEST(CwtJD, OutOfRange) {
  for (double v : {170003010000.0, 300000000000.0, 0.0, -5.0, 1e300}) {
    double days = 0, frac = 0;
    EXPECT_EQ(cwtJD(v, &days, &frac, 0, 0), -1000000000.0) << v;
    EXPECT_EQ(days, -1000000000.0);
    EXPECT_EQ(frac, -10.0);
  }
  double days = 0, frac = 0;
  EXPECT_GT(cwtJD(170003010001.0, &days, &frac, 0, 0), 0.0);
  EXPECT_GT(cwtJD(299912312359.0, &days, &frac, 0, 0), 0.0);
}

// Packed local date, Danish region, zone 0: how many hours the summer rule removes.
struct SummerCase {
  double packed;
  int region;
  double hours_removed;
};

TEST(CwtJD, DanishSummerTimeBoundaries) {
  const SummerCase cases[] = {
      {199003250300.0, kDK, 0},  // start instant itself: strictly between only
      {199003250301.0, kDK, 1},
      {199009300259.0, kDK, 1},
      {199009300300.0, kDK, 0},
      {198004060301.0, kDK, 1},  // 1980 starts on 6 April in the packed table
      {198004060259.0, kDK, 0},
      {198109270259.0, kDK, 1},
      {198109270301.0, kDK, 0},
      {199610270259.0, kDK, 1},  // 1996 ends in October
      {199610270300.0, kDK, 0},
      {199606151200.0, kDK, 1},
      {197907011200.0, kDK, 0},  // no rule outside 1980-1996
      {199707011200.0, kDK, 0},
      {199006151200.0, 0, 0},      // other regions: none
      {199006151200.0, 17989, 0},  // FE
  };
  for (const SummerCase& c : cases) {
    double plain = 0, local = 0, f = 0;
    cwtJD(c.packed, &plain, &f, 0, 0);
    cwtJD(c.packed, &local, &f, 0, c.region);
    EXPECT_NEAR(plain - local, c.hours_removed / 24.0, 1e-12) << static_cast<long long>(c.packed);
  }
  // Zone and summer hour add: two hours with DK, one without.
  double a = 0, b = 0, p = 0, f = 0;
  cwtJD(199006151200.0, &p, &f, 0, 0);
  cwtJD(199006151200.0, &a, &f, 1, kDK);
  cwtJD(199006151200.0, &b, &f, 1, 0);
  EXPECT_NEAR(p - a, 2.0 / 24.0, 1e-12);
  EXPECT_NEAR(p - b, 1.0 / 24.0, 1e-12);
}

TEST(CwfJD, EdgeValues) {
  EXPECT_DOUBLE_EQ(cwfJD('J', 2451545.0, 0, 0), 200001011200.0);
  EXPECT_DOUBLE_EQ(cwfJD('n', 3575.0208333, 0, 0), 200910151230.0);
  EXPECT_DOUBLE_EQ(cwfJD('n', 3575.0208333, 1, 0), 200910151330.0);
  // Less than a second before midnight goes to the nearest minute, into the next day.
  EXPECT_DOUBLE_EQ(cwfJD('n', 0.49999, 0, 0), 200001020000.0);
  // Last day of a leap February and of a plain one.
  EXPECT_DOUBLE_EQ(cwfJD('J', 2451604.5 - 1.0, 0, 0), 200002290000.0);
  EXPECT_DOUBLE_EQ(cwfJD('J', 2488128.5 - 1.0, 0, 0), 210002280000.0);
}

TEST(CwfJD, DanishSummerTimeBoundaries) {
  // 1981: day-count table -6852.375 .. -6670.375 (29 March and 27 September, 03:00).
  EXPECT_DOUBLE_EQ(cwfJD('n', -6852.375, 0, kDK), 198103290300.0);
  EXPECT_DOUBLE_EQ(cwfJD('n', -6852.375 + kMinute, 0, kDK), 198103290401.0);
  EXPECT_DOUBLE_EQ(cwfJD('n', -6670.375 - kMinute, 0, kDK), 198109270359.0);
  EXPECT_DOUBLE_EQ(cwfJD('n', -6670.375, 0, kDK), 198109270300.0);
  // 1996 ends 27 October.
  EXPECT_DOUBLE_EQ(cwfJD('n', -1161.375 - kMinute, 0, kDK), 199610270359.0);
  // 1980 in this direction starts 14 May: 20 April 1980 12:00 (JD 2444350.0, 105 days after
  // the GPS epoch) gets no summer hour, 1 June does.
  EXPECT_DOUBLE_EQ(cwfJD('J', 2444350.0, 0, kDK), 198004201200.0);
  EXPECT_DOUBLE_EQ(cwfJD('J', 2444350.0 + 42.0, 0, kDK), 198006011300.0);
  EXPECT_DOUBLE_EQ(cwfJD('J', 2444350.0 + 42.0, 0, 0), 198006011200.0);
}

TEST(CwfJD, RoundTripThroughLocalTime) {
  // Both tables hold the same numbers, one compared with local time and one with the day-count
  // scale, so the hours next to a change do not round-trip; everything else does exactly.
  const double dates[] = {198506011200.0, 198512240000.0, 199003250601.0, 199009292359.0,
                          199610270100.0, 200102281445.0, 195006151200.0, 207001010000.0};
  for (double packed : dates) {
    for (int zone : {0, 1}) {
      double days = 0, f = 0;
      cwtJD(packed, &days, &f, zone, kDK);
      EXPECT_DOUBLE_EQ(cwfJD('n', days, zone, kDK), packed) << static_cast<long long>(packed) << " zone " << zone;
    }
  }
}

TEST(Sgetdt, Texts) {
  double days = 0;
  int used = 0, term = 0;
  EXPECT_DOUBLE_EQ(sgetdt("20091015 ", &days, &used, &term), 200910150000.0);
  EXPECT_DOUBLE_EQ(days, 3574.5);
  EXPECT_EQ(used, 9);
  EXPECT_EQ(term, ' ');
  EXPECT_DOUBLE_EQ(sgetdt("20091015,12.30 ", &days, &used, &term), 200910151230.0);
  EXPECT_NEAR(days, 3575.0208333333, 1e-9);
  EXPECT_EQ(used, 15);
  EXPECT_EQ(term, ' ');
  // The number at the very end of the text.
  EXPECT_DOUBLE_EQ(sgetdt("20091015", &days, &used, &term), 200910150000.0);
  EXPECT_EQ(used, 8);
  EXPECT_EQ(term, 0);
  // An hour without '.' is taken with minute 0; used ends after the comma.
  EXPECT_DOUBLE_EQ(sgetdt("20091015,12 x", &days, &used, &term), 200910151200.0);
  EXPECT_EQ(used, 9);
  EXPECT_EQ(sgetdt("17001231 ", &days, &used, &term), -2.0);
  EXPECT_EQ(sgetdt("21010101 ", &days, &used, &term), -2.0);
  EXPECT_DOUBLE_EQ(sgetdt("17010101 ", &days, &used, &term), 170101010000.0);
  EXPECT_DOUBLE_EQ(sgetdt("21001231 ", &days, &used, &term), 210012310000.0);
  // 31 February 2009 counts as 3 March.
  double march3 = 0;
  EXPECT_DOUBLE_EQ(sgetdt("20090231 ", &days, &used, &term), 200902310000.0);
  sgetdt("20090303 ", &march3, &used, &term);
  EXPECT_DOUBLE_EQ(days, march3);
  double next = 0;
  sgetdt("20091015,24.00 ", &days, &used, &term);
  sgetdt("20091016 ", &next, &used, &term);
  EXPECT_DOUBLE_EQ(days, next);
  for (const char* bad : {"", "abc", "20091315 ", "20091000 ", "20091032 ", "20091015,25.00 ",
                          "20091015,12.61 ", "-20091015 ", "1e300 ", "nan "}) {
    EXPECT_EQ(sgetdt(bad, &days, &used, &term), -2.0) << bad;
  }
}

TEST(Fgetdt, Stream) {
  FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  std::fputs("* a comment ;\n\n   2009 1015,12.30  rest of line\n20091016\n", f);
  std::fputs("/* a comment\n over two lines */ 20091017\n", f);
  std::fputs("\t20091018\tx\n", f);
  std::fputs(std::string(70, '1').c_str(), f);
  std::fputs("  20091019", f);
  std::rewind(f);
  double days = 0;
  int used = 0, term = 0;
  // A single blank inside the item is dropped; two blanks close it (item + 3).
  EXPECT_DOUBLE_EQ(fgetdt(&days, &used, &term, f), 200910151230.0);
  EXPECT_EQ(used, 14 + 3);
  EXPECT_NEAR(days, 3575.0208333333, 1e-9);
  // The rest of that line is the next item; it is no date.
  EXPECT_EQ(fgetdt(&days, &used, &term, f), -2.0);
  // Closed by the line end: item + 2.
  EXPECT_DOUBLE_EQ(fgetdt(&days, &used, &term, f), 200910160000.0);
  EXPECT_EQ(used, 8 + 2);
  EXPECT_EQ(term, '\n');
  EXPECT_DOUBLE_EQ(fgetdt(&days, &used, &term, f), 200910170000.0);
  EXPECT_EQ(used, 8 + 2);
  EXPECT_DOUBLE_EQ(fgetdt(&days, &used, &term, f), 200910180000.0);
  EXPECT_EQ(fgetdt(&days, &used, &term, f), -2.0);  // "x"
  // An item longer than the buffer is refused and read past.
  EXPECT_EQ(fgetdt(&days, &used, &term, f), -2.0);
  // The last item ends with the file: item + 2.
  EXPECT_DOUBLE_EQ(fgetdt(&days, &used, &term, f), 200910190000.0);
  EXPECT_EQ(used, 8 + 2);
  EXPECT_EQ(fgetdt(&days, &used, &term, f), -2.0);
  std::fclose(f);
}

// A comment opened after a closed quote and left open by the end of the file (found by
// fuzzing: the reader skipped the end of the file forever).
TEST(Fgetdt, UnclosedCommentAfterAQuoteEndsAtTheEndOfTheFile) {
  for (const char* text : {"\"a\"/*", "\"a\"/* x", "\"a\" * x", "\"\"\t/*"}) {
    std::string buf(text);
    FILE* f = fmemopen(buf.data(), buf.size(), "r");
    ASSERT_NE(f, nullptr);
    double days = 0;
    int used = 0, term = 0;
    EXPECT_EQ(fgetdt(&days, &used, &term, f), -2.0) << text;
    EXPECT_EQ(fgetdt(&days, &used, &term, f), -2.0) << text;
    std::fclose(f);
  }
}

TEST(Sgetcw, Texts) {
  int used = 0, term = 0;
  EXPECT_DOUBLE_EQ(sgetcw("123.5 ", &used, &term), 123.5);
  EXPECT_EQ(used, 6);
  EXPECT_EQ(sgetcw("  do ", &used, &term), -1.0);
  EXPECT_EQ(used, 4);
  EXPECT_EQ(sgetcw("xy", &used, &term), -2.0);
  EXPECT_EQ(sgetcw("   ", &used, &term), -2.0);
  EXPECT_DOUBLE_EQ(sgetcw("151009,12.30 ", &used, &term), 190910151230.0);
  EXPECT_DOUBLE_EQ(sgetcw("20091015,12 ", &used, &term), 200910150000.0);
  EXPECT_DOUBLE_EQ(sgetcw("20091015,12.30 ", &used, &term), 200910151230.0);
  EXPECT_EQ(term, ' ');
  EXPECT_EQ(sgetcw("20091315,12.30 ", &used, &term), -2.0);
  EXPECT_EQ(sgetcw("321009, ", &used, &term), -2.0);
  EXPECT_EQ(sgetcw("99999999999999999999, ", &used, &term), -2.0);
}

struct PutCase {
  double value;
  int style;
  const char* text;
};

TEST(Sputcw, Forms) {
  const std::string b5(5, ' '), b2(2, ' ');
  const PutCase cases[] = {
      {200910151230.0, 0, "     2009 10 15, 12.30"},
      {200910151230.0, 1, "  15. Okt. 2009, 12.30"},
      {200910151230.0, 2, "  2009 10 15"},
      {200910151230.0, 3, "  15. Okt. 2009"},
      {200905011230.0, 3, "   1. Maj  2009"},
      {200900011230.0, 3, "                  2009"},  // month 0: the year alone
      {0.0, 0, "                      "},
      {-4.0, 1, "                      "},
      {12345.0, 0, "               1 2 345"},
      {1234567890.0, 0, "        1 234 56 789 0"},
      {234567890.0, 0, "          234 56 789 0"},
      {567890.0, 0, "              56 789 0"},
      {7890.0, 0, "                  7890"},
      {890.0, 0, "                  89 0"},
      {1234567890123456.0, 0, " 123 45678 90 12 3 456"},
      {9e15, 0, "               ??? cmt"},
  };
  for (const PutCase& c : cases) {
    char out[32];
    std::memset(out, 'x', sizeof out);
    const int n = sputcw(out, c.value, c.style);
    EXPECT_STREQ(out, c.text) << c.value << " style " << c.style;
    EXPECT_EQ(n, static_cast<int>(std::strlen(c.text)));
  }
}

TEST(Fputcw, WritesTheSameText) {
  FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(fputcw(f, 200910151230.0, 0), 22);
  std::rewind(f);
  char buf[64] = {};
  ASSERT_NE(std::fgets(buf, sizeof buf, f), nullptr);
  EXPECT_STREQ(buf, "     2009 10 15, 12.30");
  std::fclose(f);
}

}  // namespace
