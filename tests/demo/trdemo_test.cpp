// trdemo: its transcript against a golden one for the scenarios whose data is installed here,
// and the two runs of its failure texts: without the geoid folder and without the core.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "geokern.h"

namespace {

std::string bin_dir() {
  char self[PATH_MAX] = "";
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  std::string d = n > 0 ? std::string(self, static_cast<std::size_t>(n)) : std::string();
  return d.substr(0, d.rfind('/'));
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> v;
  std::stringstream in(text);
  for (std::string l; std::getline(in, l);) v.push_back(l);
  return v;
}

struct Transcript {
  int status = -1;
  std::vector<std::string> lines;
};

// Runs trdemo with the environment settings env ("NAME=value ..."), standard error dropped.
Transcript run_trdemo(const std::string& env) {
  char tmpl[] = "/tmp/trdemo_test_XXXXXX";
  const int fd = mkstemp(tmpl);
  EXPECT_GE(fd, 0);
  close(fd);
  const std::string cmd =
      env + " GEOXF_PROMPT_ANSWER=ok " + bin_dir() + "/trdemo >" + tmpl + " 2>/dev/null";
  Transcript t;
  const int st = std::system(cmd.c_str());
  t.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  std::ifstream f(tmpl, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  t.lines = lines_of(s.str());
  std::remove(tmpl);
  return t;
}

// A line of the golden transcript (see the head of the file for the forms).
struct Expect {
  bool optional = false;
  bool regex = false;
  std::string text;
  double tol = 1.01e-6;
};

std::vector<Expect> golden() {
  std::ifstream f(GEOKERN_TEST_SRC "/demo/data/trdemo_golden.txt");
  EXPECT_TRUE(f.good());
  std::vector<Expect> v;
  for (std::string l; std::getline(f, l);) {
    if (!l.empty() && l[0] == '#') continue;
    Expect e;
    if (!l.empty() && l[0] == '?') e.optional = true, l.erase(0, 1);
    if (!l.empty() && l[0] == '~') e.regex = true, l.erase(0, 1);
    const auto tol = l.find("\t# tol ");
    if (tol != std::string::npos) {
      e.tol = std::stod(l.substr(tol + 7));
      l.erase(tol);
    }
    e.text = l;
    v.push_back(e);
  }
  return v;
}

// The line's text with its numbers taken out, and the numbers.
std::string skeleton(const std::string& line, std::vector<double>* numbers) {
  static const std::regex number(R"(-?\d+(\.\d+)?)");
  std::string s;
  std::size_t last = 0;
  for (auto it = std::sregex_iterator(line.begin(), line.end(), number);
       it != std::sregex_iterator(); ++it) {
    s += line.substr(last, static_cast<std::size_t>(it->position()) - last) + "#";
    numbers->push_back(std::stod(it->str()));
    last = static_cast<std::size_t>(it->position() + it->length());
  }
  return s + line.substr(last);
}

bool matches(const Expect& e, const std::string& line, std::string* why) {
  if (e.regex) return std::regex_match(line, std::regex(e.text));
  std::vector<double> want, got;
  if (skeleton(e.text, &want) != skeleton(line, &got) || want.size() != got.size()) return false;
  for (std::size_t i = 0; i < want.size(); ++i) {
    if (std::fabs(want[i] - got[i]) > e.tol) {
      *why = "value " + std::to_string(i + 1) + " differs by " + std::to_string(got[i] - want[i]);
      return false;
    }
  }
  return true;
}

TEST(Trdemo, TranscriptMatchesTheGoldenOne) {
  const Transcript t = run_trdemo("GEOXF_GEOID_DIR=" GEOKERN_DATA_DIR "/");
  EXPECT_EQ(t.status, 0);
  const auto want = golden();
  std::size_t i = 0;
  for (const Expect& e : want) {
    std::string why;
    if (i < t.lines.size() && matches(e, t.lines[i], &why)) {
      ++i;
      continue;
    }
    if (e.optional && why.empty()) continue;
    ADD_FAILURE() << "transcript line " << i + 1 << ": \""
                  << (i < t.lines.size() ? t.lines[i] : std::string("(end)"))
                  << "\"\nexpected: \"" << e.text << "\" " << why;
    return;
  }
  EXPECT_EQ(i, t.lines.size()) << "unexpected line: " << t.lines[i];
}

// "Output is x, y, z" into its three numbers; false for any other line.
bool output_values(const std::string& line, double v[3]) {
  return std::sscanf(line.c_str(), "Output is %lf, %lf, %lf", &v[0], &v[1], &v[2]) == 3;
}

// The System 1934 lines rest on provisional coefficient tables, so the golden transcript holds
// only their pattern: here their values go back through the core to the demo's input point.
TEST(Trdemo, DanishLinesReturnToTheirInputThroughTheCore) {
  const Transcript t = run_trdemo("GEOXF_GEOID_DIR=" GEOKERN_DATA_DIR "/");
  ASSERT_GE(t.lines.size(), 3u);
  // Single point (the first output after the timing scenario's version line) repeats the
  // survey's first transformation.
  std::size_t single = 1;
  while (single < t.lines.size() && t.lines[single] != "GEOXFLIB 2.0 B15X (DLL)") ++single;
  while (single < t.lines.size() && t.lines[single].rfind("Output is", 0) != 0) ++single;
  ASSERT_LT(single, t.lines.size());
  EXPECT_EQ(t.lines[single], t.lines[1]);

  const struct {
    const char* label;
    std::size_t line;
  } cases[] = {{"utm32_ed50", 1}, {"itm_euref89 0sx 0m 150000sx 500000m 0.0996", 2}};
  geo_lab s34s{};
  ASSERT_EQ(conv_lab("s34s", &s34s, ""), CRD_LAB);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    double v[3];
    ASSERT_TRUE(output_values(t.lines[c.line], v)) << t.lines[c.line];
    geo_lab lab{};
    ASSERT_EQ(conv_lab(c.label, &lab, ""), CRD_LAB);
    double n, e, h, g = 0;
    // The wrapper's x is the easting; %lf keeps 1 micrometre of the value.
    ASSERT_GE(gd_trans(&lab, &s34s, v[1], v[0], 0, &n, &e, &h, &g, -1, nullptr, "", nullptr),
              ST_BOUNDARY_INACCURATE);
    EXPECT_NEAR(n, 130000.0, 1e-3);
    EXPECT_NEAR(e, 97000.0, 1e-3);
  }
}

// The two "(OK)" failures of the Danish heights scenario: (0, 0) is outside System 1934 Jylland,
// which the driver reports as a boundary failure, not as a success or an unknown label.
TEST(Trdemo, DanishHeightsPointIsOutsideTheDomain) {
  geo_lab in{}, out{};
  ASSERT_EQ(conv_lab("s34j", &in, ""), CRD_LAB);
  ASSERT_EQ(conv_lab("utm32_ed50", &out, ""), CRD_LAB);
  double n, e, h, g = 0;
  EXPECT_EQ(gd_trans(&in, &out, 0, 0, 0, &n, &e, &h, &g, -1, nullptr, "", nullptr),
            ST_BOUNDARY_SERIOUS);
}

TEST(Trdemo, WithoutTheGeoidFolder) {
  const Transcript t = run_trdemo("GEOXF_GEOID_DIR=/nonexistent/geoids/");
  EXPECT_EQ(t.status, 0);
  const auto& l = t.lines;
  const std::string geoid = "Failed to initialize geoid library";
  const std::string hint = "Transformation failed (check if geoid library has been installed)";
  // Survey: the geoid message after the loop, then the three height hints.
  std::size_t k = 0;
  while (k < l.size() && l[k] != geoid) ++k;
  ASSERT_LT(k + 3, l.size());
  EXPECT_EQ(l[k - 1].rfind("Transformed 540000.000000 6200000.000000", 0), 0u) << l[k - 1];
  EXPECT_EQ(l[k + 1], hint);
  EXPECT_EQ(l[k + 2], hint);
  EXPECT_EQ(l[k + 3], hint);
  // Height loop, back and forth and Danish heights each end after the geoid message.
  ASSERT_GE(l.size(), 3u);
  EXPECT_EQ(l[l.size() - 3], geoid);
  EXPECT_EQ(l[l.size() - 2], geoid);
  EXPECT_EQ(l[l.size() - 1], geoid);
  std::size_t count = 0;
  for (const auto& line : l) count += line == geoid;
  EXPECT_EQ(count, 4u);
}

TEST(Trdemo, WithoutTheCoreLibrary) {
  // The wrapper alone in a folder of its own, found first through the library path: the
  // core is then neither on the search path nor beside the wrapper.
  char tmpl[] = "/tmp/trdemo_nocore_XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string dir = tmpl;
  const std::string copy = "cp " + bin_dir() + "/../lib/libGEOXFLIB.so " + dir + "/";
  ASSERT_EQ(std::system(copy.c_str()), 0);
  const Transcript t = run_trdemo("LD_LIBRARY_PATH=" + dir);
  std::remove((dir + "/libGEOXFLIB.so").c_str());
  rmdir(dir.c_str());
  EXPECT_EQ(t.status, 0);
  const std::string fail = "Failed to initialise transformation library";
  // Timing prints the version (which needs no core) before its initialisation.
  const std::vector<std::string> want = {fail, "GEOXFLIB 2.0 B15X (DLL)", fail, fail, fail, fail,
                                         fail, fail};
  EXPECT_EQ(t.lines, want);
}

}  // namespace
