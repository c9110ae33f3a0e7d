// SINEX lines: a small file laid out after the published SINEX 2.02 format description
// (header, FILE/REFERENCE, SITE/ID, SOLUTION/EPOCHS, SOLUTION/ESTIMATE, comments), read line
// by line with every state checked; the version of the header line; estimates written into
// the format's columns 48-68 of a SOLUTION/ESTIMATE line.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "geokern.h"

namespace {

FILE* stream_of(const std::string& text) {
  FILE* f = std::tmpfile();
  std::fwrite(text.data(), 1, text.size(), f);
  std::rewind(f);
  return f;
}

struct Line {
  std::string text;
  int state;
};

// Every line of text as getsinexlin returns it, with the state after it.
std::vector<Line> read_all(const std::string& text, int state = 0) {
  FILE* f = stream_of(text);
  std::vector<Line> lines;
  char line[GK_SINEX_LNG + 16];
  std::memset(line, '#', sizeof line);
  for (int guard = 0; guard < 1000; ++guard) {
    const int n = getsinexlin(line, &state, f);
    if (n == 0) break;
    EXPECT_EQ(static_cast<std::size_t>(n), std::strlen(line));
    EXPECT_LE(n, GK_SINEX_LNG - 1);
    EXPECT_EQ(line[GK_SINEX_LNG], '#');  // nothing beyond the buffer
    lines.push_back({line, state});
  }
  std::fclose(f);
  return lines;
}

// The SOLUTION/ESTIMATE columns (1-based, SINEX 2.02): index 2-6, type 8-13, code 15-18, point
// 20-21, solution 23-26, epoch 28-39, unit 41-44, constraint 46, estimate 48-68, std dev 70-80.
std::string estimate_line(int index, const char* type, const char* code) {
  char buf[GK_SINEX_LNG];
  std::snprintf(buf, sizeof buf, " %5d %-6s %-4s %-2s %4s %-12s %-4s %1d %21s %11s", index, type,
                code, " A", "1", "06:040:43200", "m", 2, "", "2.54000e-04");
  return buf;
}

const char* const kFile =
    "%=SNX 2.10 IGS 06:045:00000 IGS 06:040:00000 06:040:86399 P 00012 2 S         \n"
    "*-------------------------------------------------------------------------------\n"
    "+FILE/REFERENCE\n"
    "*INFO_TYPE_________ INFO________________________________________________________\n"
    " DESCRIPTION        Example analysis centre\n"
    " OUTPUT             Weekly combined solution\n"
    "-FILE/REFERENCE\n"
    "*-------------------------------------------------------------------------------\n"
    "\n"
    "+SITE/ID\n"
    "*CODE PT __DOMES__ T _STATION DESCRIPTION__ APPROX_LON_ APPROX_LAT_ _APP_H_\n"
    " ALGO  A 40104M002 P Algonquin Park, Canada 281 55 43.1  45 57 20.9   200.9\n"
    " ONSA  A 10402M004 P Onsala, Sweden          11 55 31.8  57 23 43.1    45.5\n"
    "-SITE/ID\n"
    "+SOLUTION/EPOCHS\n"
    "*CODE PT SOLN T _DATA_START_ __DATA_END__ _MEAN_EPOCH_\n"
    " ALGO  A    1 P 06:040:00000 06:040:86370 06:040:43185\n"
    "-SOLUTION/EPOCHS\n"
    "+SOLUTION/ESTIMATE\n"
    "*INDEX TYPE__ CODE PT SOLN _REF_EPOCH__ UNIT S __ESTIMATED VALUE____ _STD_DEV___\n"
    "     1 STAX   ALGO  A    1 06:040:43200 m    2 .91812901635945100E+6 2.54000e-04\n"
    "-SOLUTION/ESTIMATE\n"
    "%=ENDSNX\n";

TEST(Sinex, FileStatesLineByLine) {
  const std::vector<Line> lines = read_all(kFile);
  const int want[] = {1,    1001, 101,  1101, 101, 101, -101, -101, 109,  1109, 109,
                      109,  -109, 119,  1119, 119, -119, 121, 1121, 121, -121, -1};
  ASSERT_EQ(lines.size(), std::size(want));  // the empty line is skipped
  for (std::size_t k = 0; k < lines.size(); ++k)
    EXPECT_EQ(lines[k].state, want[k]) << k << ": " << lines[k].text;
  EXPECT_EQ(lines[4].text, " DESCRIPTION        Example analysis centre");

  int state = 1, version = 0;
  EXPECT_EQ(getsinexver(lines[0].text.c_str(), &state, &version), 1);
  EXPECT_EQ(version, 210);
}

TEST(Sinex, WorkedSequenceAndBlockTitles) {
  const std::vector<Line> lines = read_all(
      "%=SNX 2.10 XYZ\n* comment\n+SITE/ID\n* comment\n data\n-SITE/ID\n%=ENDSNX\n");
  std::vector<int> states;
  for (const Line& l : lines) states.push_back(l.state);
  EXPECT_EQ(states, (std::vector<int>{1, 1001, 109, 1109, 109, -109, -1}));

  // Every block title with its code, opened and closed; a title is compared over its length.
  const char* titles[] = {"FILE/REFERENCE", "FILE/COMMENT", "INPUT/HISTORY", "INPUT/FILES",
                          "INPUT/ACKNOWLEDGMENTS", "NUTATION/DATA", "PRECESSION/DATA",
                          "SOURCE/ID", "SITE/ID", "SITE/DATA", "SITE/RECEIVER", "SITE/ANTENNA",
                          "SITE/GPS_PHASE_CENTER", "SITE/GAL_PHASE_CENTER", "SITE/ECCENTRICITY",
                          "SATELLITE/ID", "SATELLITE/PHASE_CENTER", "BIAS/EPOCHS",
                          "SOLUTION/EPOCHS", "SOLUTION/STATISTICS", "SOLUTION/ESTIMATE",
                          "SOLUTION/APRIORI", "SOLUTION/MATRIX_ESTIMATE L COVA",
                          "SOLUTION/MATRIX_APRIORI L CORR", "SOLUTION/NORMAL_EQUATION_VECTOR",
                          "SOLUTION/NORMAL_EQUATION_MATRIX U"};
  for (int k = 0; k < 26; ++k) {
    const std::string t = titles[k];
    const std::vector<Line> b = read_all("+" + t + "\n-" + t + "\n");
    ASSERT_EQ(b.size(), 2u);
    EXPECT_EQ(b[0].state, 101 + k) << t;
    EXPECT_EQ(b[1].state, -101 - k) << t;
  }
}

TEST(Sinex, LinesThatAreNotSinex) {
  struct Case {
    const char* text;
    int before, after;
  } cases[] = {
      {"+SITE/UNKNOWN", 1, -9999},
      {"-SITE/UNKNOWN", 109, -9999},
      {"+SITE/I", 1, -9999},  // shorter than every title
      {"+", 1, -9999},
      {"-SITE/ID", 1, -109},  // closed without being opened: the line says which block
      {"%=XYZ", 1, -9999},
      {"%ENDSNX", 121, -1},   // the closing line as the published format writes it
      {"#comment", 1, -9999},
      {"\tdata", 109, -9999},
      {"*comment", -109, -109},  // a comment between blocks
      {"*comment", 1109, 1109},
      {" data", -1, -1},
      {" data", 2109, 1109},
  };
  for (const Case& c : cases) {
    const std::vector<Line> l = read_all(std::string(c.text) + "\n", c.before);
    ASSERT_EQ(l.size(), 1u) << c.text;
    EXPECT_EQ(l[0].state, c.after) << c.text;
  }
  // A file without its closing line ends with the state of its last line.
  const std::vector<Line> open = read_all("%=SNX 2.10\n+SITE/ID\n data\n");
  EXPECT_EQ(open.back().state, 109);
}

TEST(Sinex, LongLinesEmptyLinesAndLineEnds) {
  const std::string hundred = " " + std::string(99, 'x');
  const std::vector<Line> l = read_all("+SITE/ID\n" + hundred + "\n\n\n-SITE/ID\n");
  ASSERT_EQ(l.size(), 4u);
  EXPECT_EQ(l[1].text, hundred.substr(0, 81));
  EXPECT_EQ(l[1].state, 109);  // a cut line leaves the state
  EXPECT_EQ(l[2].text, hundred.substr(81));
  EXPECT_EQ(l[2].text.size(), 19u);
  EXPECT_EQ(l[2].state, -9999);  // its rest is no SINEX line
  EXPECT_EQ(l[3].state, -109);

  // Exactly 80 and 81 characters.
  const std::string eighty = " " + std::string(79, 'y');
  EXPECT_EQ(read_all(eighty + "\n").at(0).text, eighty);
  const std::vector<Line> e81 = read_all(eighty + "z\n-SITE/ID\n", 109);
  ASSERT_EQ(e81.size(), 2u);
  EXPECT_EQ(e81[0].text.size(), 81u);
  EXPECT_EQ(e81[1].state, -109);

  // CR LF ends, a last line without its end, and a NUL that ends a line.
  const std::vector<Line> crlf = read_all("+SITE/ID\r\n data\r\n\r\n-SITE/ID");
  ASSERT_EQ(crlf.size(), 3u);
  EXPECT_EQ(crlf[1].text, " data");
  EXPECT_EQ(crlf[2].state, -109);
  const std::vector<Line> nul = read_all(std::string("+SITE/ID\n da\0ta\n", 16));
  ASSERT_GE(nul.size(), 2u);
  EXPECT_EQ(nul[1].text, " da");

  // No stream, no line.
  char line[GK_SINEX_LNG] = "x";
  int state = 5;
  EXPECT_EQ(getsinexlin(line, &state, nullptr), 0);
  EXPECT_EQ(state, 5);
  FILE* empty = stream_of("\n\n\n");
  EXPECT_EQ(getsinexlin(line, &state, empty), 0);
  EXPECT_STREQ(line, "");
  EXPECT_EQ(state, 5);
  std::fclose(empty);
}

TEST(Sinex, Version) {
  struct Case {
    const char* line;
    int state_in;
    int state_out;
    int version;  // -1: not stored
  } cases[] = {
      {"%=SNX 2.10 IGS", 1, 1, 210},  {"%=SNX 2.02 IGS", 1, 1, 202},
      {"%=SNX 1.00 IGS", 1, 1, 100},  {"%=SNX 2.01", 1, 1, 201},
      {"%=SNX 3.00 IGS", 1, -9999, 300}, {"%=SNX 2.03 IGS", 1, -9999, 203},
      {"%=SNX 2.10 IGS", 109, -9999, -1}, {"%=SNX x.yz", 1, -9999, -1},
      {"%=SNX", 1, -9999, -1},        {"%=SNX nan", 1, -9999, -1},
      {"%=SNX 1e300", 1, -9999, -1},
  };
  for (const Case& c : cases) {
    int state = c.state_in, version = -1;
    EXPECT_EQ(getsinexver(c.line, &state, &version), c.state_out) << c.line;
    EXPECT_EQ(state, c.state_out) << c.line;
    EXPECT_EQ(version, c.version) << c.line;
  }

  char line[GK_SINEX_LNG] = "%=SNX 0.00 IGS 06:045:00000";
  int state = 1;
  EXPECT_EQ(putsinexver(line, &state, 210), 1);
  EXPECT_STREQ(line, "%=SNX 2.10 IGS 06:045:00000");
  int version = 0;
  getsinexver(line, &state, &version);
  EXPECT_EQ(version, 210);
  EXPECT_EQ(putsinexver(line, &state, 1000), -9999);
  state = 109;
  EXPECT_EQ(putsinexver(line, &state, 202), -9999);
  char short_line[GK_SINEX_LNG] = "%=SNX";
  state = 1;
  EXPECT_EQ(putsinexver(short_line, &state, 202), -9999);
  EXPECT_STREQ(short_line, "%=SNX");
}

TEST(Sinex, EstimatesInTheirColumns) {
  struct Case {
    double value;
    const char* field;  // nullptr: checked by reading back only
  } cases[] = {
      {0.0, ".00000000000000000E+0"},
      {-0.0, ".00000000000000000E+0"},
      {3628676.28244895, ".36286762824489500E+7"},
      {-3628676.28244895, "-.3628676282448950E+7"},
      {918129.016359451, ".91812901635945100E+6"},
      {0.5, ".50000000000000000E+0"},
      {1.0, ".10000000000000000E+1"},
      {-2.5e-4, "-.2500000000000000E-3"},
      // Exponents of two and three digits take mantissa digits.
      {6378137000.0, ".6378137000000000E+10"},
      {-1.5e-12, "-.150000000000000E-11"},
      {1e100, ".100000000000000E+101"},
      {-9.9999999999999999e8, "-.100000000000000E+10"},
      {1.0 / 3.0, nullptr},
      {-6.02214076e23, nullptr},
      {2.2250738585072014e-308, nullptr},
  };
  for (const Case& c : cases) {
    std::string line = estimate_line(1, "STAX", "ALGO");
    ASSERT_EQ(line.size(), 80u);
    char buf[GK_SINEX_LNG];
    std::snprintf(buf, sizeof buf, "%s", line.c_str());
    EXPECT_EQ(putsinexval(buf, c.value), 0);
    const std::string got(buf);
    ASSERT_EQ(got.size(), 80u) << c.value;
    EXPECT_EQ(got.substr(0, 47), line.substr(0, 47));  // columns 1-47 untouched
    EXPECT_EQ(got.substr(68), line.substr(68));        // columns 69-80 untouched
    const std::string field = got.substr(47, 21);
    if (c.field != nullptr) {
      EXPECT_EQ(field, c.field) << c.value;
    }
    EXPECT_EQ(field.find(' '), std::string::npos);
    // Read back by the C library: within half a unit of the last mantissa digit.
    const std::size_t digits = field.find('E') - field.find('.') - 1;
    const double back = std::strtod(field.c_str(), nullptr);
    EXPECT_NEAR(back, c.value, std::fabs(c.value) * 0.51 * std::pow(10.0, 1.0 - digits)) << field;
  }
}

TEST(Sinex, EstimateIntoShortLinesAndRefusedValues) {
  char buf[GK_SINEX_LNG] = " short";
  EXPECT_EQ(putsinexval(buf, 1.0), 0);
  EXPECT_EQ(std::string(buf), " short" + std::string(41, ' ') + ".10000000000000000E+1");
  char line[GK_SINEX_LNG];
  std::snprintf(line, sizeof line, "%s", estimate_line(2, "STAY", "ONSA").c_str());
  const std::string before = line;
  EXPECT_EQ(putsinexval(line, std::nan("")), -1);
  EXPECT_EQ(putsinexval(line, INFINITY), -1);
  EXPECT_EQ(std::string(line), before);
  EXPECT_EQ(putsinexval(nullptr, 1.0), -1);
}

}  // namespace
