// The label reader conv_lab: classification against the mini-label table, separators, height
// joining, label streams, printing, listings and the file fallback.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "geokern.h"
#include "labels/mini_label_table.hpp"

namespace {

namespace fs = std::filesystem;
using gk::labels::kMiniLabels;
using gk::labels::kSeparators;

// Drives conv_lab through its several uses: parsing label text, listing the tables, reading labels
// from streams, printing a record and falling back to a label file. Most tests hand a text to
// parse(), which captures standard output, then compare the return code, the record and the
// printed message. Files made by temp_file() are collected in files_ and removed by TearDown().
// The listing position survives between calls, so the listing tests run to the closing 0 before
// they end. The later tests recompute checksums and compare records byte by byte.
class ConvLab : public ::testing::Test {
 protected:
  // Runs once before the first test of the suite. The "/" is joined to the macro by literal
  // concatenation, so GEOKERN_DATA_DIR has to be a string literal.
  static void SetUpTestSuite() { settabdir(GEOKERN_DATA_DIR "/"); }

  // Parses `text`, capturing what conv_lab writes to standard output.
  int parse(const char* text, geo_lab& lab, std::string* out = nullptr, const void* further = "") {
    // Text still buffered from before would otherwise be flushed into the capture and counted as
    // output of conv_lab.
    std::fflush(stdout);
    ::testing::internal::CaptureStdout();
    // `further` is untyped because its meaning depends on the text: more parameter text for a
    // label, the output buffer for a listing, a FILE* for streams and printing. The default ""
    // adds no parameters.
    const int res = conv_lab(text, &lab, further);
    // Moves what conv_lab left in the stdio buffer to the descriptor while that is still
    // redirected.
    std::fflush(stdout);
    const std::string captured = ::testing::internal::GetCapturedStdout();
    if (out != nullptr) *out = captured;
    return res;
  }

  // The process number in the name keeps test processes that run at the same time from overwriting
  // each other's files.
  fs::path temp_file(const std::string& name, const std::string& content) {
    fs::path p = fs::temp_directory_path() /
                 ("gk_conv_lab_" + std::to_string(::getpid()) + "_" + name);
    // The unnamed stream is destroyed at the end of this statement, so the content is flushed and
    // closed before a test opens the path.
    std::ofstream(p, std::ios::binary) << content;
    files_.push_back(p);
    return p;
  }

  void TearDown() override {
    // fs::remove returns false for a path that no longer exists, so a file already gone does not
    // fail the teardown.
    for (const auto& p : files_) fs::remove(p);
  }

  std::vector<fs::path> files_;
};

// Streams built from text in memory.
struct MemStream {
  // Owned by the struct and closed in the destructor, which also deletes the temporary file. The
  // conv_lab calls borrow it.
  FILE* f;
  explicit MemStream(const std::string& s) : f(tmpfile()) {
    std::fwrite(s.data(), 1, s.size(), f);
    // Besides going back to the start, this is the positioning call that C requires between
    // writing and reading on the same stream.
    std::rewind(f);
  }
  ~MemStream() { std::fclose(f); }
};

// Looks a datum name up through set_dtm and returns its number; the other outputs are dropped. The
// tests use it instead of fixed numbers, so they follow the definition files.
int16_t datum_number(const char* name) {
  char buf[256];
  // Gives set_dtm a writable, terminated copy; a name longer than 255 characters would be cut.
  std::snprintf(buf, sizeof buf, "%s", name);
  int16_t p = 0;
  char p_name[256], e_name[256];
  struct dtm_shift sh {};
  return set_dtm(0, buf, &p, p_name, e_name, &sh);
}

// ---------------------------------------------------------------------------------------------
// The tables

TEST(MiniLabelTable, HasTheTabledShape) {
  // An assertion that ends the test, because the fixed indices below, up to 124, would lie outside
  // a shorter table.
  ASSERT_EQ(kMiniLabels.size(), 125u);
  std::map<int, int> kinds;
  std::set<int> masked;
  for (std::size_t i = 0; i < kMiniLabels.size(); ++i) {
    ++kinds[kMiniLabels[i].lab_type];
    // Row numbers count from 1: index 14, the row utmi**, is entered as 15.
    if (kMiniLabels[i].mask) masked.insert(static_cast<int>(i) + 1);
  }
  // The five counts checked here add up to 120. The other five of the 125 rows have further types,
  // among them the last row with type 63.
  EXPECT_EQ(kinds[9], 8);
  EXPECT_EQ(kinds[16], 1);
  EXPECT_EQ(kinds[1], 101);
  EXPECT_EQ(kinds[2], 9);
  EXPECT_EQ(kinds[12], 1);
  const std::set<int> want_masked = {14, 15, 16, 17, 18, 19, 20, 32, 33, 34, 35, 43, 44, 68, 69};
  EXPECT_EQ(masked, want_masked);
  // Rows whose columns differ from their neighbours' pattern.
  const lab_def& tcgeo = kMiniLabels[61];
  // The name is checked first at a fixed index, so a row inserted or lost above it shows up here
  // and not just as a puzzling column value.
  EXPECT_STREQ(tcgeo.name, "tcgeo");
  EXPECT_EQ(tcgeo.pd, 0);
  EXPECT_STREQ(tcgeo.par_str, "P.D.");
  const lab_def& crt2u = kMiniLabels[89];
  EXPECT_STREQ(crt2u.name, "crt2u");
  EXPECT_EQ(crt2u.pd, 1);
  EXPECT_STREQ(crt2u.par_str, "");
  const lab_def& nnr = kMiniLabels[119];
  EXPECT_EQ(nnr.lab_type, 12);
  EXPECT_STREQ(nnr.par_str, "geo_wgs84");
  EXPECT_EQ(kMiniLabels[28].npar, 5);
  EXPECT_STREQ(kMiniLabels[28].par_str, "B0 N0 Lc Ec Scale");
  EXPECT_STREQ(kMiniLabels[124].name, "stop");
  EXPECT_EQ(kMiniLabels[124].lab_type, 63);
  EXPECT_STREQ(kMiniLabels[32].descr, "Estonian Gauss-Kr  *, 3dg.z");
  // The table holds Latin-1 text, one byte for the Danish letter. A hex escape takes in as many
  // hex digits as follow; it ends here because 'l' is not one.
  EXPECT_STREQ(kMiniLabels[82].descr, "System 1934 Sj\xE6lland");
  ASSERT_EQ(kSeparators.size(), 7u);
  EXPECT_STREQ(kSeparators[0].descr, "Ingen H\xF8jder");
}

// ---------------------------------------------------------------------------------------------
// Listings

TEST_F(ConvLab, StarListingRunsThroughAllRowsAndRestarts) {
  geo_lab lab;
  char buf[128];
  std::vector<std::string> lines;
  for (int i = 0; i < 125; ++i) {
    const int res = conv_lab("*", &lab, buf);
    // A listing call returns the type of the row it wrote. Since 0 marks the end, no row may have
    // type 0.
    ASSERT_EQ(res, kMiniLabels[i].lab_type) << "row " << i + 1;
    lines.emplace_back(buf);
  }
  // Call 126 finds no further row: it returns 0 and sets the position back to the first row.
  EXPECT_EQ(conv_lab("*", &lab, buf), 0);
  // The row with second code 0 prints both codes as 0; other rows with an explicit sign.
  EXPECT_EQ(lines[0], "\n  0   0  gg                                  => Geometric Geodesy           ");
  EXPECT_EQ(lines[12], "\n  2  -1  geoi                                => Geographical coord (Lon, Lat)");
  // The second code fills a field of four characters including its sign, so +100 touches the 3
  // before it, while +2 leaves two blanks.
  EXPECT_EQ(lines[14], "\n  3+100  utmi**                              => UTM zone ** (** = 2 digits) (E, N)");
  EXPECT_EQ(lines[28], "\n  3  +2  itm             B0 N0 Lc Ec Scale   => ITM, GAUSS-KR (N, E)        ");
  // Restarted from the first row.
  EXPECT_EQ(conv_lab("*", &lab, buf), 9);
  EXPECT_EQ(std::string(buf), lines[0]);
  // Row 1 has just been read again, so 124 more rows and the closing 0 make 125 calls. Without
  // them a later listing would start in the middle of the table.
  for (int i = 1; i < 126; ++i) conv_lab("*", &lab, buf);  // run to the end again
}

TEST_F(ConvLab, QuestionListingUsesTheShortFormAndSharesThePosition) {
  geo_lab lab;
  char buf[128] = "";
  EXPECT_EQ(conv_lab("?", &lab, buf), 9);
  // The short form drops the line feed and both number codes and starts with the name column.
  EXPECT_STREQ(buf, "gg                                  =>  Geometric Geodesy           ");
  // Starts at 1 because the first row was already read above.
  int n = 1;
  while (conv_lab("?", &lab, buf) != 0) ++n;
  EXPECT_EQ(n, 125);
}

TEST_F(ConvLab, SeparatorListing) {
  geo_lab lab;
  char buf[128];
  std::vector<int> kinds;
  int res;
  // The return value is the kind of the separator: five rows give 1 and two give 9, then 0 ends
  // the loop.
  while ((res = conv_lab("&", &lab, buf)) != 0) {
    kinds.push_back(res);
    if (kinds.size() == 1) {
      EXPECT_STREQ(buf, "_         =>  Ingen H\xF8jder                            ");
    }
  }
  EXPECT_EQ(kinds, (std::vector<int>{1, 1, 1, 1, 1, 9, 9}));
  EXPECT_EQ(conv_lab("&", &lab, buf), 1);  // restarted
  // Reads on to the end, so that the separator listing is left at its start.
  while (conv_lab("&", &lab, buf) != 0) {
  }
  // With a character after '&' a single separator is looked up, and just its description is
  // written, without the code column or padding.
  EXPECT_EQ(conv_lab("&E", &lab, buf), 1);
  EXPECT_STREQ(buf, "Ellipsoide-h\xF8jder");
  EXPECT_EQ(conv_lab("&D", &lab, buf), 9);
  EXPECT_STREQ(buf, "Std middelfejl for obs.");
  // An unknown separator gives -1, which keeps it apart from the 0 at the end of a listing.
  EXPECT_EQ(conv_lab("&X", &lab, buf), -1);
  // The text itself as `further` means "none": the listing answers but writes nothing.
  char text[] = "*utm32";
  // What counts is the address: the same array is passed as text and as `further`. The row is
  // still found and its type returned, but the array stays unchanged.
  EXPECT_EQ(conv_lab(text, &lab, text), 1);
  EXPECT_STREQ(text, "*utm32");
}

TEST_F(ConvLab, ListingOfOneLabelMatchesAsTheParser) {
  geo_lab lab;
  char buf[128];
  struct Case {
    const char* text;
    int res;
    const char* pattern;
  };
  // A concrete zone finds its masked row, so utm33s gives utm**s and not utm**. The whole name has
  // to match: s3 is refused although s34j begins with it.
  for (const Case& c : std::vector<Case>{{"*utm32", 1, "utm**"},
                                         {"?utm33s", 1, "utm**s"},
                                         {"*s34j", 1, "s34j"},
                                         {"*ETRS-TM32", 1, "ETRS-TM**"},
                                         {"*hort", 2, "hort"},
                                         {"*idt", 33, "idt"},
                                         {"*nosuchlabel", -1, nullptr},
                                         {"*s3", -1, nullptr}}) {
    // Cleared for each case, so that the row written for the previous label cannot satisfy the
    // search below.
    buf[0] = '\0';
    EXPECT_EQ(conv_lab(c.text, &lab, buf), c.res) << c.text;
    if (c.pattern != nullptr) {
      // The blanks around the pattern tie it to the whole name column: "  utm** " is not found in
      // the row of utm**s.
      EXPECT_NE(std::string(buf).find(std::string("  ") + c.pattern + " "), std::string::npos) << buf;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Labels handled by the reader itself

TEST_F(ConvLab, EmptyTextIsTheStopLabel) {
  geo_lab lab;
  // A non-zero fill shows that the reader itself writes the fields; a region left untouched would
  // not be 0.
  std::memset(&lab, 0x55, sizeof lab);
  EXPECT_EQ(parse("", lab), 63);
  EXPECT_EQ(lab.u_hdr.lab_type, 63);
  EXPECT_EQ(lab.u_hdr.region, 0);
}

TEST_F(ConvLab, StopIdentAndJobLabels) {
  geo_lab lab;
  EXPECT_EQ(parse("stop", lab), 63);
  EXPECT_STREQ(lab.u_hdr.mlb, "stop");

  EXPECT_EQ(parse("DK_idt", lab), 33);
  EXPECT_EQ(lab.u_hdr.lab_type, 33);
  EXPECT_EQ(lab.u_hdr.version, 4);
  EXPECT_STREQ(lab.u_hdr.mlb, "idt");
  // Counted in the text with its region prefix, "DK_idt", while mlb holds the three letters "idt"
  // alone.
  EXPECT_EQ(lab.u_hdr.sepix, 6);  // the whole first word
  // The region is its two letters packed as bytes: 'D' is 68 and 'K' is 75, and 68 * 256 + 75 =
  // 17483.
  EXPECT_EQ(lab.u_hdr.region, 17483);

  EXPECT_EQ(parse("jdf", lab), 34);
  EXPECT_STREQ(lab.u_hdr.mlb, "jdf");
  EXPECT_EQ(lab.u_hdr.region, 0);

  std::string out;
  EXPECT_EQ(parse("idt", lab, &out), -1);
  EXPECT_EQ(lab.u_hdr.lab_type, 0);
  // Two messages, because the refused label is still tried as a file name after the region error
  // has been reported.
  EXPECT_EQ(out, "\n***Illegal IDT-label - missing region\n*** conv_lab: ILLEGAL or FILE idt not found;");
}

TEST_F(ConvLab, KindsWithoutReaderAreRefused) {
  geo_lab lab;
  // Two ways to fail: the first four texts end as -1 after the file attempt, while a known label
  // with a wrong separator ends as 0 and is not tried as a file.
  for (const char* text : {"gg_x", "cond", "wor", "phoc", "utm32Dx"}) {
    std::string out;
    const int res = parse(text, lab, &out);
    if (std::strcmp(text, "utm32Dx") == 0) {
      EXPECT_EQ(res, 0) << text;  // 'D' belongs to observation labels only
      EXPECT_EQ(out, "\nconv_lab: illegal separator D");
    } else {
      EXPECT_EQ(res, -1) << text;
      EXPECT_EQ(out, std::string("\n*** conv_lab: ILLEGAL or FILE ") + text + " not found;");
    }
    // Whichever way it fails, the type is 0, so a caller that looks at the record alone does not
    // take it for a label.
    EXPECT_EQ(lab.u_hdr.lab_type, 0) << text;
  }
}

TEST_F(ConvLab, UnknownTextIsTriedAsFile) {
  geo_lab lab;
  std::string out;
  EXPECT_EQ(parse("helloworld", lab, &out), -1);
  EXPECT_EQ(out, "\n*** conv_lab: ILLEGAL or FILE helloworld not found;");
  EXPECT_EQ(lab.u_hdr.lab_type, 0);
}

TEST_F(ConvLab, PrintingByKind) {
  geo_lab lab{};
  lab.u_hdr.lab_type = 63;
  MemStream s("");
  EXPECT_EQ(conv_lab("output", &lab, s.f), 63);
  // The label was written at the current position, so the stream has to go back before it can be
  // read.
  std::rewind(s.f);
  char buf[16] = "";
  ASSERT_NE(std::fgets(buf, sizeof buf, s.f), nullptr);
  EXPECT_STREQ(buf, "stop");

  lab.u_hdr.lab_type = 99;
  std::fflush(stdout);
  ::testing::internal::CaptureStdout();
  // The keyword is accepted in capitals too. A type that cannot be printed gives 0, and the
  // complaint goes to standard output, not to the stream.
  EXPECT_EQ(conv_lab("OUTPUT", &lab, s.f), 0);
  std::fflush(stdout);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "\nconv_lab : ILLEGAL not programmed labtype = 0    99");
}

// ---------------------------------------------------------------------------------------------
// Streams

TEST_F(ConvLab, InputStreamWithoutLabelGivesStopWithClearedHeader) {
  geo_lab lab;
  std::memset(&lab, 0x55, sizeof lab);
  // The one '#' stands inside a comment from '*' to ';', so the stream holds no label at all.
  MemStream s("no label here * #commented ;\n");
  std::string out;
  std::fflush(stdout);
  ::testing::internal::CaptureStdout();
  // With "input" the end of the stream reads as a stop label, 63, and not as an error.
  EXPECT_EQ(conv_lab("input", &lab, s.f), 63);
  ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(lab.u_hdr.lab_type, 63);
  EXPECT_EQ(lab.u_hdr.version, 0);
  EXPECT_EQ(lab.u_hdr.sepix, 0);
  EXPECT_EQ(lab.u_hdr.region, 0);
}

TEST_F(ConvLab, InUWordStreamErrorsAtTheEnd) {
  geo_lab lab;
  MemStream s("   \n");
  std::fflush(stdout);
  ::testing::internal::CaptureStdout();
  // "in_u_#" reads words without a leading '#'. Here the end of the stream is an error with result
  // 0, unlike the 63 that "input" gives.
  EXPECT_EQ(conv_lab("in_u_#", &lab, s.f), 0);
  std::fflush(stdout);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "\n***conv_lab: error in label input");
  EXPECT_EQ(lab.u_hdr.lab_type, 0);
}

TEST_F(ConvLab, LabelsFromStreams) {
  geo_lab lab;
  {
    MemStream s("* a comment # not ; #utm32_euref89\n#s34j\n  #h_dvr90 #DK_idt #stop\n");
    std::vector<int> got;
    std::fflush(stdout);
    ::testing::internal::CaptureStdout();
    // The stream has five labels and six calls are made: the explicit #stop and the end of the
    // stream both give 63, so the return code does not tell them apart.
    for (int i = 0; i < 6; ++i) got.push_back(conv_lab("input", &lab, s.f));
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(got, (std::vector<int>{1, 1, 2, 33, 63, 63}));
  }
  {
    // Blanks and line ends separate words alike; the fourth call meets the end and gives 0.
    MemStream s("utm32_euref89   s34j\nh_dvr90");
    std::vector<int> got;
    std::fflush(stdout);
    ::testing::internal::CaptureStdout();
    for (int i = 0; i < 4; ++i) got.push_back(conv_lab("in_u_#", &lab, s.f));
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(got, (std::vector<int>{1, 1, 2, 0}));
  }
}

// A label word too long for any mini-label is an input error, not the end of the stream, and
// the next label is read whole after it; also when the long word ends the stream.
TEST_F(ConvLab, TooLongStreamLabelIsAnErrorNotTheEnd) {
  const std::string long_word(40, 'q');
  struct Case {
    const char* name;
    std::string input;
    std::vector<int> results;
  };
  // The "#utm32" glued to the long word is swallowed with it. The results 0, 1, 63 therefore stand
  // for the error, the separate label after the blank, and the end.
  const Case cases[] = {
      {"good label after it", "#" + long_word + "#utm32 #utm32_euref89\n", {0, 1, 63}},
      {"at the end of the stream", "#" + long_word, {0, 63}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemStream s(c.input);
    geo_lab lab;
    std::vector<int> got;
    std::fflush(stdout);
    ::testing::internal::CaptureStdout();
    // The first call is captured by itself, because its message is the one under test; the output
    // of the later calls is discarded.
    got.push_back(conv_lab("input", &lab, s.f));
    std::fflush(stdout);
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(lab.u_hdr.lab_type, 0);
    EXPECT_NE(out.find("\n***conv_lab: error in label input"), std::string::npos) << out;
    ::testing::internal::CaptureStdout();
    for (std::size_t i = 1; i < c.results.size(); ++i) {
      got.push_back(conv_lab("input", &lab, s.f));
      if (got.back() == CRD_LAB) {
        // The code alone would not show where reading resumed; the full name proves that the label
        // was read from its first character.
        EXPECT_STREQ(lab.u_c_lab.mlb, "utm32_euref89");
      }
    }
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(got, c.results);
  }
}

TEST_F(ConvLab, StreamLabelsNeverOpenFiles) {
  // A stream naming an existing file is not a label: the file is not read.
  const fs::path target = temp_file("target.lab", "#utm32_euref89\n");
  geo_lab lab;
  // The word is the path of an existing file with a good label in it, so a positive result here
  // would mean that the file had been opened.
  MemStream s(target.string() + "\n");
  std::fflush(stdout);
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(conv_lab("in_u_#", &lab, s.f), -1);
  std::fflush(stdout);
  std::string out = ::testing::internal::GetCapturedStdout();
  // The message names the main part of the word.
  int16_t region = 0, sep = 0;
  char main[MLBLNG] = "", dtm[MLBLNG] = "";
  const char* h = nullptr;
  // The temporary directory differs between systems, so the expected name is obtained by splitting
  // the same path with get_mlb.
  get_mlb(target.c_str(), &region, main, &sep, dtm, &h);
  const std::string want = std::string("\n*** conv_lab: ") + main + " not a label;";
  // Guards the next line: with a shorter output the unsigned subtraction would wrap around and
  // substr would throw.
  ASSERT_GE(out.size(), want.size());
  EXPECT_EQ(out.substr(out.size() - want.size()), want) << out;
  EXPECT_EQ(lab.u_hdr.lab_type, 0);
  // The same with a '#' label naming a file in the working directory.
  const std::string local = "gk_conv_lab_local.lab";
  // Registered before it is created, so TearDown removes the file even if an assertion ends the
  // test early.
  files_.emplace_back(local);
  std::ofstream(local) << "#s34j\n";
  MemStream t("#" + local + "\n");
  std::fflush(stdout);
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(conv_lab("input", &lab, t.f), -1);
  std::fflush(stdout);
  out = ::testing::internal::GetCapturedStdout();
  // (The table reader may report on the word first; the label file itself is never read.)
  const std::string tail = "\n*** conv_lab: gk not a label;";
  ASSERT_GE(out.size(), tail.size());
  EXPECT_EQ(out.substr(out.size() - tail.size()), tail) << out;
  EXPECT_EQ(lab.u_hdr.lab_type, 0);
}

TEST_F(ConvLab, OverlongStreamWordsAreRefused) {
  geo_lab lab;
  const std::string long_word(5000, 'u');
  {
    MemStream s(long_word + " s34j");
    std::fflush(stdout);
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(conv_lab("in_u_#", &lab, s.f), -1);
    EXPECT_EQ(conv_lab("in_u_#", &lab, s.f), 1);  // the stream continues behind the long word
    ::testing::internal::GetCapturedStdout();
    // Both names and codes matter: the 1 must come from the word after the long one, not from a
    // piece of the long one.
    EXPECT_STREQ(lab.u_hdr.mlb, "s34j");
  }
  {
    MemStream s("#" + long_word + " #s34j");
    std::fflush(stdout);
    ::testing::internal::CaptureStdout();
    const int res = conv_lab("input", &lab, s.f);
    ::testing::internal::GetCapturedStdout();
    // For the '#' form either failure code, 0 or -1, is accepted; what is ruled out is a positive
    // label type.
    EXPECT_LE(res, 0);
    EXPECT_EQ(lab.u_hdr.lab_type, 0);
  }
}

// ---------------------------------------------------------------------------------------------
// Coordinate labels and joined height labels (need the coordinate reader and the data files)

TEST_F(ConvLab, ZoneLabelsShareTheirRow) {
  geo_lab lab;
  ASSERT_EQ(parse("utm32_euref89", lab), 1);
  EXPECT_EQ(lab.u_c_lab.cstm, 3);
  EXPECT_STREQ(lab.u_c_lab.mlb, "utm32_euref89");
  // The central meridian follows from the zone digits as 6 * zone - 183 degrees: zone 32 gives 9
  // and zone 33 gives 15. The row has just the mask, so the digits must come from the text.
  EXPECT_NEAR(lab.u_c_lab.L0, 9.0 * M_PI / 180.0, 1e-15);
  ASSERT_EQ(parse("utm33_euref89", lab), 1);
  EXPECT_NEAR(lab.u_c_lab.L0, 15.0 * M_PI / 180.0, 1e-15);
  ASSERT_EQ(parse("s34j", lab), 1);
  EXPECT_EQ(lab.u_c_lab.cstm, 8);
  EXPECT_STREQ(lab.u_c_lab.mlb, "s34j");
}

TEST_F(ConvLab, IllegalSeparatorForCoordinates) {
  geo_lab lab;
  std::string out;
  // The result is 0 and the separator message stands alone, so the text was not tried as a file
  // name.
  EXPECT_EQ(parse("utm32Xeuref89", lab, &out), 0);
  EXPECT_EQ(out, "\nconv_lab: illegal separator X");
  EXPECT_EQ(lab.u_hdr.lab_type, 0);
}

TEST_F(ConvLab, HeightLabelsAreJoined) {
  geo_lab lab;
  const int16_t dvr90 = datum_number("dvr90");
  const int16_t msl = datum_number("msl");
  // Stops the test if the datum is unknown; otherwise the comparisons of h_dtm below would be made
  // against a failed lookup.
  ASSERT_GT(dvr90, 0);
  ASSERT_GT(msl, 0);
  struct Case {
    const char* text;
    const char* mlb;
    int16_t region;
    int16_t h_dtm;
  };
  // With the separator 'N' no height label is given: the reader turns 'N' into 'H' and adds one,
  // h_msl without a region and h_dvr90 for DK. The region prefix is kept in its own field and left
  // out of mlb. s34jH gets the Danish region even without a prefix.
  for (const Case& c : std::vector<Case>{{"utm32Heuref89_h_dvr90", "utm32Heuref89_h_dvr90", 0, dvr90},
                                         {"DK_utm32Heuref89_h_dvr90", "utm32Heuref89_h_dvr90", 17483, dvr90},
                                         {"utm32Nwgs84", "utm32Hwgs84_h_msl", 0, msl},
                                         {"DK_utm32Nwgs84", "utm32Hwgs84_h_dvr90", 17483, dvr90},
                                         {"s34jH_h_dvr90", "s34jH_h_dvr90", 17483, dvr90}}) {
    std::string out;
    ASSERT_EQ(parse(c.text, lab, &out), 1) << c.text << out;
    const crd_lab& k = lab.u_c_lab;
    EXPECT_STREQ(k.mlb, c.mlb) << c.text;
    EXPECT_EQ(k.region, c.region) << c.text;
    EXPECT_EQ(k.h_cstm, 33) << c.text;
    EXPECT_EQ(k.h_mode, 0) << c.text;
    EXPECT_EQ(k.h_dtm, c.h_dtm) << c.text;
    EXPECT_EQ(k.mlb[k.sepix], 'H') << c.text;
    // h_ix is where the height label starts in mlb, one past the '_' that follows the separator.
    // In utm32Heuref89_h_dvr90 the 'H' is at 5 and that '_' at 13, so h_ix is 14.
    EXPECT_EQ(k.h_ix, static_cast<int16_t>(std::strchr(c.mlb + k.sepix, '_') - c.mlb + 1)) << c.text;
    EXPECT_EQ(k.ncoord, 3) << c.text;
    // The stored checksum is the one of the finished record.
    geo_lab copy = lab;
    // labchsum is handed a pointer to the sum inside the record. Working on a copy keeps k.ch_sum,
    // which refers into lab, as the reader stored it.
    EXPECT_EQ(labchsum(&copy, &copy.u_c_lab.ch_sum), k.ch_sum) << c.text;
  }
  // Joining other kinds of heights keeps their type and variant.
  ASSERT_EQ(parse("geoHwgs84_hts_dvr90", lab), 1);
  EXPECT_EQ(lab.u_c_lab.h_cstm, 33);
  // A plain h label gives type 33 with mode 0; hts keeps type 33 but has mode 9, and hnorm below
  // has type 35.
  EXPECT_EQ(lab.u_c_lab.h_mode, 9);
  ASSERT_EQ(parse("utm32Heuref89_hnorm_dvr90", lab), 1);
  EXPECT_EQ(lab.u_c_lab.h_cstm, 35);
}

TEST_F(ConvLab, BadHeightPartsAreNoLabel) {
  geo_lab lab;
  for (const char* text : {"crtHwgs84_h_dvr90",          // cartesian takes no height
                           "utm32Heuref89",              // 'H' without a height label
                           "utm32Heuref89_utm32_euref89",  // height part is no height label
                           "utm32Heuref89_h_nosuchdatum",  // height datum names nothing
                           "utm32Heuref89_h**_dvr90",      // masked patterns do not match here
                           "utm32Heuref89_hEdvr90",        // height separator not allowed
                           "utm32Heuref89_h_dvr90_x"}) {     // height datum part names nothing
    std::string out;
    EXPECT_EQ(parse(text, lab, &out), -1) << text;
    EXPECT_EQ(lab.u_hdr.lab_type, 0) << text;
    // A bad height part makes the whole text no label, so it goes on to the file attempt. The
    // message is searched for, not compared, as others may come before it.
    EXPECT_NE(out.find("ILLEGAL or FILE"), std::string::npos) << text << out;
  }
}

TEST_F(ConvLab, ZoneDigitsOutOfRangeOrNotDigits) {
  geo_lab lab;
  // The valid zones are those labels_for_row() runs through: 61 and 00 lie outside 1 to 60, 25 is
  // not a multiple of 3 for tm, and 9 and 0 are outside 1 to 8 for gk. The byte \xE6 is negative
  // where char is signed, which a digit test has to cope with.
  for (const char* text : {"utm61_euref89", "utm00_euref89", "utmx2_euref89", "utm3\xE6_euref89", "tm25_euref89",
                           "gk9w", "gk0e", "eetm3", "eetm25", "utm123_euref89"}) {
    std::string out;
    EXPECT_EQ(parse(text, lab, &out), -1) << text;
    EXPECT_EQ(lab.u_hdr.lab_type, 0) << text;
  }
}

TEST_F(ConvLab, DatumPartNamingNothing) {
  geo_lab lab;
  std::string out;
  EXPECT_EQ(parse("utm32_nosuchdatum", lab, &out), -1);
  // The message shows the whole text, datum part included, because the complete text is what was
  // tried as a file name.
  EXPECT_EQ(out, "\n*** conv_lab: ILLEGAL or FILE utm32_nosuchdatum not found;");
  EXPECT_EQ(lab.u_hdr.lab_type, 0);
  // The definition lookups read a leading '!', '?', '*' or '#' as a command: a datum part
  // never reaches them as one.
  for (const char* text : {"utm32_!", "utm32_?", "utm32_*", "utm32_#1", "geo_!grs80", "utm32Heuref89_h_!",
                           "utm32Heuref89_h_*", "h_?", "h_#2"}) {
    EXPECT_EQ(parse(text, lab, &out), -1) << text;
    EXPECT_EQ(lab.u_hdr.lab_type, 0) << text;
  }
}

TEST_F(ConvLab, OverlongLabelsNeverOverrunTheRecord) {
  for (const std::string& text :
       {std::string("utm32_") + std::string(40, 'e'), std::string(40, 'u') + "_euref89",
        std::string("DK_utm32Heuref89_h_") + std::string(30, 'd'), std::string(300, 'x'),
        std::string("utm32Heuref89_h_dvr90") + std::string(20, 'q')}) {
    geo_lab lab;
    // No byte of this fill is zero, so a terminator found in mlb below must have been written by
    // the reader.
    std::memset(&lab, 0x5A, sizeof lab);
    std::string out;
    EXPECT_EQ(parse(text.c_str(), lab, &out), -1) << text;
    EXPECT_EQ(lab.u_hdr.lab_type, 0);
    // strnlen returns MLBLNG itself when there is no terminator within the field, so "less than"
    // means a properly ended name even after a refusal.
    EXPECT_LT(strnlen(lab.u_hdr.mlb, MLBLNG), static_cast<std::size_t>(MLBLNG)) << text;
  }
}

TEST_F(ConvLab, ParametersFromTextAndFurther) {
  geo_lab a, b, c;
  // The values follow the parameter column of the row, B0 N0 Lc Ec Scale. 150000sx is the third,
  // Lc, written as degrees, minutes and seconds: 15 degrees, the L0 checked below.
  ASSERT_EQ(parse("itm_euref89 0sx 0m 150000sx 500000m 0.9996", a), 1);
  EXPECT_EQ(a.u_c_lab.compl_, 2);
  EXPECT_NEAR(a.u_c_lab.L0, 15.0 * M_PI / 180.0, 1e-12);
  EXPECT_DOUBLE_EQ(a.u_c_lab.scale, 0.9996);
  ASSERT_EQ(parse("itm_euref89", b, nullptr, "0sx 0m 150000sx 500000m 0.9996"), 1);
  // Parameters may be split: three come from the text, and the reader goes on in `further` for the
  // last two.
  ASSERT_EQ(parse("itm_euref89 0sx 0m 150000sx", c, nullptr, "500000m 0.9996"), 1);
  // The comparison covers the bytes of crd_lab, padding included. The rest of geo_lab is left out,
  // since the variables were never initialised.
  EXPECT_EQ(std::memcmp(&a, &b, sizeof(crd_lab)), 0);
  EXPECT_EQ(std::memcmp(&a, &c, sizeof(crd_lab)), 0);
  // The text itself as `further` adds nothing.
  const char* text = "itm_euref89 0sx 0m 150000sx 500000m 0.9996";
  geo_lab d;
  // Passing the same address twice is the signal for "no further text", as in the separator
  // listing.
  ASSERT_EQ(parse(text, d, nullptr, text), 1);
  EXPECT_EQ(std::memcmp(&a, &d, sizeof(crd_lab)), 0);
  // Without parameters the label is incomplete: no label.
  geo_lab e;
  EXPECT_EQ(parse("itm_euref89", e), -1);
  // A huge parameter text is read, not copied into any fixed buffer.
  const std::string huge = "itm_euref89 0sx 0m 150000sx 500000m 0.9996" + std::string(20000, ' ') + "1";
  // The blanks and the extra "1" come after the five values the row needs, and the label is still
  // accepted.
  EXPECT_EQ(parse(huge.c_str(), e), 1);
}

TEST_F(ConvLab, SameLabelTwiceGivesIdenticalRecords) {
  for (const char* text : {"utm32_euref89", "DK_utm32Heuref89_h_dvr90", "utm32Nwgs84", "s34j", "h_dvr90",
                           "itm_euref89 0sx 0m 150000sx 500000m 0.9996", "geo_wgs84"}) {
    geo_lab a, b;
    std::memset(&a, 0x00, sizeof a);
    // With opposite fills in a and b, a byte the reader leaves unset would differ between them, so
    // equal records show that padding is set as well.
    std::memset(&b, 0xFF, sizeof b);
    const int ra = parse(text, a);
    const int rb = parse(text, b);
    ASSERT_GT(ra, 0) << text;
    ASSERT_EQ(ra, rb) << text;
    // Compares just the part belonging to the label kind; of these texts h_dvr90 is the height
    // label.
    const std::size_t n = ra == 1 ? sizeof(crd_lab) : sizeof(hgt_lab);
    EXPECT_EQ(std::memcmp(&a, &b, n), 0) << text;
  }
}

// ---------------------------------------------------------------------------------------------
// File fallback

TEST_F(ConvLab, LabelFileGivesItsFirstLabel) {
  // The label inside the comment is skipped and #s34j does not count, as the comparison with the
  // directly parsed utm32_euref89 shows.
  const fs::path p = temp_file("one.lab", "* comment ; #utm32_euref89\n#s34j\n");
  geo_lab from_file, direct;
  std::string out;
  ASSERT_EQ(parse(p.c_str(), from_file, &out), 1) << out;
  ASSERT_EQ(parse("utm32_euref89", direct), 1);
  EXPECT_EQ(std::memcmp(&from_file, &direct, sizeof(crd_lab)), 0);
}

TEST_F(ConvLab, BadLabelFiles) {
  std::string binary;
  // 37 is odd, so the sequence passes through all 256 byte values before it repeats, 16 times in
  // 4096 bytes. The content thus includes zero bytes and '#'.
  for (int i = 0; i < 4096; ++i) binary.push_back(static_cast<char>((i * 37 + 11) & 0xFF));
  struct Case {
    std::string name;
    std::string content;
  };
  std::vector<Case> cases = {{"empty.lab", ""},
                             {"nolabel.lab", "just text, no label\n"},
                             {"binary.lab", binary},
                             {"notalabel.lab", "#helloworld\n"}};
  for (const Case& c : cases) {
    const fs::path p = temp_file(c.name, c.content);
    geo_lab lab;
    std::string out;
    EXPECT_EQ(parse(p.c_str(), lab, &out), -1) << c.name;
    EXPECT_EQ(lab.u_hdr.lab_type, 0) << c.name;
    // "not a label" instead of "not found" shows that the file was opened and its content refused.
    EXPECT_NE(out.find("not a label;"), std::string::npos) << c.name << out;
  }
  // A label file naming itself is read once, not recursively.
  const fs::path self = temp_file("self.lab", "");
  // The path is not known until temp_file() has made it, so the file is created empty first and
  // then rewritten with its own name as the label.
  std::ofstream(self) << "#" << self.string() << "\n";
  geo_lab lab;
  std::string out;
  EXPECT_EQ(parse(self.c_str(), lab, &out), -1);
  EXPECT_EQ(lab.u_hdr.lab_type, 0);
  // A missing file.
  EXPECT_EQ(parse("/nonexistent/dir/label.lab", lab, &out), -1);
  EXPECT_EQ(out, "\n*** conv_lab: ILLEGAL or FILE /nonexistent/dir/label.lab not found;");
  // The fallback mark is cleared after every attempt: a good file still reads.
  const fs::path good = temp_file("good.lab", "#s34j\n");
  EXPECT_EQ(parse(good.c_str(), lab), 1);
}

// Devices and pipes are no label files (/dev/zero never ends, a pipe blocks the open), and of a
// regular file only the beginning is read. Each attempt runs in a child with an alarm, so a hang
// fails the test instead of stalling it.
TEST_F(ConvLab, OnlyTheBeginningOfRegularFilesIsRead) {
  const fs::path fifo = fs::temp_directory_path() / ("gk_fifo_" + std::to_string(getpid()));
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // The same label lies behind 200000 blanks here and before them in the next file, so the pair
  // shows that reading stops early and that a long tail does no harm.
  const fs::path late = temp_file("late.lab", std::string(200000, ' ') + "#utm32_euref89\n");
  const fs::path early = temp_file("early.lab", "#utm32_euref89\n" + std::string(200000, ' '));
  struct Case {
    std::string path;
    int result;
  };
  const Case cases[] = {{"/dev/zero", -1}, {fifo.string(), -1}, {"/dev/null", -1},
                        {late.string(), -1}, {early.string(), CRD_LAB}};
  for (const Case& c : cases) {
    // The child inherits copies of the stdio buffers, and its freopen would flush the pending text
    // a second time.
    std::fflush(nullptr);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // If the call hangs, SIGALRM ends the child after 20 seconds, which also bounds the parent's
      // wait in waitpid.
      alarm(20);
      if (std::freopen("/dev/null", "w", stdout) == nullptr) _exit(2);
      geo_lab lab;
      const int r = conv_lab(c.path.c_str(), &lab, "");
      // _exit leaves at once, so the child runs neither the exit handlers nor the remaining tests.
      // The status is 0 if the result is as expected and, for a refusal, the type is 0; 2 is kept
      // for a failed freopen.
      _exit(r == c.result && (r > 0 || lab.u_hdr.lab_type == 0) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status)) << c.path << ": did not end (signal " << WTERMSIG(status) << ")";
    // The exit status has a meaning only after a normal end; a child stopped by the alarm has
    // already been reported above.
    if (WIFEXITED(status)) {
      EXPECT_EQ(WEXITSTATUS(status), 0) << c.path;
    }
  }
  // The pipe was not made by temp_file(), so it is not in files_ and has to be removed here.
  fs::remove(fifo);
}

// ---------------------------------------------------------------------------------------------
// The whole vocabulary: every coordinate and height row gives a valid record with the bundled
// definition files.

std::string two(int z) {
  char b[8];
  // Pads to two digits, as the ** patterns need: zone 1 becomes "01".
  std::snprintf(b, sizeof b, "%02d", z);
  return b;
}

// Labels that exercise one row: the zone range of a zone row, a typical parameter text of a
// parametrised row, the predefined label alone, otherwise the row with a datum.
std::vector<std::string> labels_for_row(const lab_def& row) {
  const std::string p = row.name;
  std::vector<std::string> out;
  auto zones = [&](const std::string& head, const std::string& tail, int from, int to, int step,
                   const std::string& datum, bool two_digits) {
    // Puts the zone between head and tail: "utm", "n" and "_euref89" give utm01n_euref89 for zone
    // 1. A single * takes the number unpadded.
    for (int z = from; z <= to; z += step) out.push_back(head + (two_digits ? two(z) : std::to_string(z)) + tail + datum);
  };
  // The named rows come before the general tests on pd and type further down, so a masked row is
  // not added with its asterisks. Cutting two characters turns "utm**" into "utm".
  if (p == "utm**" || p == "tsu**") zones(p.substr(0, p.size() - 2), "", 1, 60, 1, "_euref89", true);
  else if (p == "utmi**") zones("utmi", "", 1, 60, 1, "_euref89", true);
  else if (p == "utm**n") zones("utm", "n", 1, 60, 1, "_euref89", true);
  else if (p == "utm**s") zones("utm", "s", 1, 60, 1, "_wgs84", true);
  else if (p == "utmi**n") zones("utmi", "n", 1, 60, 1, "_euref89", true);
  else if (p == "utmi**s") zones("utmi", "s", 1, 60, 1, "_wgs84", true);
  else if (p == "etrs-tm**") zones("etrs-tm", "", 1, 60, 1, "", true);
  else if (p == "ETRS-TM**") zones("ETRS-TM", "", 1, 60, 1, "", true);
  else if (p == "eetm**") zones("eetm", "", 21, 27, 3, "", true);
  else if (p == "eetm*") zones("eetm", "", 0, 2, 1, "", false);
  else if (p == "tm**") zones("tm", "", 0, 99, 3, "_euref89", true);
  else if (p == "gk*w") zones("gk", "w", 1, 8, 1, "", false);
  else if (p == "gk*e") zones("gk", "e", 1, 8, 1, "", false);
  else if (p == "itm" || p == "itmi") out.push_back(p + "_euref89 0sx 0m 150000sx 500000m 0.9996");
  else if (p == "mrc") out.push_back("mrc_wgs84 0sx 0m 90000sx 0m");
  else if (p == "lmb") out.push_back("lmb_wgs84 550000sx 0m 90000sx 500000m 550000sx");
  else if (p == "dlmb" || p == "elmb") out.push_back(p + "_wgs84 550000sx 0m 90000sx 500000m 540000sx 560000sx");
  else if (p == "stg") out.push_back("stg_wgs84 550000sx 0m 90000sx 500000m 0.9999");
  else if (p == "estg") out.push_back("estg_wgs84 550000sx 0m 90000sx 500000m 540000sx 560000sx");
  else if (p == "bnpstg" || p == "bspstg") out.push_back(p + "_wgs84 700000sx 0.9999");
  else if (row.pd) out.push_back(p);
  else if (row.lab_type == HGT_LAB) out.push_back(p + "_dvr90");
  else if (p == "tcgeo" || p == "tc32") {
    // The row tcgeo has pd 0 and so gets past the branch for predefined labels, yet its label must
    // work both alone and with a datum.
    out.push_back(p);
    out.push_back(p + "_ed50");
  } else if (row.cstm == 1 && row.mode == 3) {
    out.push_back(p + "_euref89");
  } else {
    out.push_back(p + "_euref89");
  }
  return out;
}

TEST_F(ConvLab, EveryCoordinateAndHeightRowGivesAValidRecord) {
  int checked = 0;
  std::vector<std::string> labels;
  for (const lab_def& row : kMiniLabels) {
    if (row.lab_type != CRD_LAB && row.lab_type != HGT_LAB) continue;
    for (const std::string& t : labels_for_row(row)) labels.push_back(t);
  }
  // Forms that no single row produces: joined heights, a region prefix, other separators and the
  // special height labels.
  for (const char* joined : {"utm32Heuref89_h_dvr90", "DK_utm32Heuref89_h_dvr90", "DK_utm32Nwgs84", "utm32Nwgs84",
                             "geoEwgs84", "hsec", "hLx", "hsec_msl"})
    labels.emplace_back(joined);

  for (const std::string& text : labels) {
    geo_lab lab;
    std::string out;
    const int res = parse(text.c_str(), lab, &out);
    const bool height = res == HGT_LAB;
    EXPECT_TRUE(res == CRD_LAB || res == HGT_LAB) << text << " -> " << res << out;
    // The failure is already recorded; the checks below would read a record that holds no label,
    // so the loop goes on with the next text.
    if (res != CRD_LAB && res != HGT_LAB) continue;
    ++checked;
    EXPECT_EQ(lab.u_hdr.lab_type, res) << text;
    EXPECT_EQ(lab.u_hdr.version, 4) << text;
    const std::size_t len = strnlen(lab.u_hdr.mlb, MLBLNG);
    EXPECT_GT(len, 0u) << text;
    EXPECT_LT(len, static_cast<std::size_t>(MLBLNG)) << text;
    // Equality is allowed, so sepix may point at the terminator but not beyond the name.
    EXPECT_LE(static_cast<std::size_t>(lab.u_hdr.sepix), len) << text;
    geo_lab copy = lab;
    if (height) {
      const hgt_lab& h = lab.u_h_lab;
      EXPECT_EQ(h.ncoord, 1) << text;
      EXPECT_NE(h.datum, 0) << text;
      // The semi-major axis of an earth ellipsoid in metres, for example 6378137 for GRS80, so a
      // value in another unit or left unset falls outside.
      EXPECT_GT(h.a, 6.3e6) << text;
      EXPECT_LT(h.a, 6.4e6) << text;
      EXPECT_EQ(labchsum(&copy, &copy.u_h_lab.ch_sum), h.ch_sum) << text;
    } else {
      const crd_lab& k = lab.u_c_lab;
      EXPECT_GE(k.ncoord, 1) << text;
      EXPECT_LE(k.ncoord, 3) << text;
      if (k.cstm != 11) {
        EXPECT_GT(k.a, 6.3e6) << text;
        EXPECT_LT(k.a, 6.4e6) << text;
        // A sphere with flattening 0 is accepted; the usual ellipsoids have about 1/298, or
        // 0.0034, well below the upper limit. Records with cstm 11 are exempt from these ranges.
        EXPECT_GE(k.f, 0.0) << text;
        EXPECT_LT(k.f, 0.01) << text;
      }
      EXPECT_EQ(labchsum(&copy, &copy.u_c_lab.ch_sum), k.ch_sum) << text;
    }
  }
  // Labels that fail are not counted, and a lower bound keeps the test from passing when the table
  // or labels_for_row() yields too few labels.
  EXPECT_GT(checked, 400);
}

}  // namespace
