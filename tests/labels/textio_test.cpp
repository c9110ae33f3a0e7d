// Logical lines, items and labels of definition files.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "geokern.h"
#include "labels/textio.hpp"

namespace {

// An in-memory stream over a copy of the text (embedded NULs allowed).
class MemFile {
 public:
  // The text is moved into the object because fmemopen reads straight from the buffer it is given.
  // The size is passed along, so a NUL inside the text does not shorten the stream.
  explicit MemFile(std::string text) : text_(std::move(text)) {
    // An empty text is served by /dev/null, which is at its end from the first read, as some C
    // libraries refuse a memory stream of size zero.
    f_ = text_.empty() ? std::fopen("/dev/null", "r") : fmemopen(text_.data(), text_.size(), "r");
  }
  // The stream is closed in the destructor body, before the members are destroyed, so the buffer
  // in text_ outlives the stream that reads it.
  ~MemFile() {
    if (f_) std::fclose(f_);
  }
  // A copy would hold the same FILE pointer and close it a second time, while the stream still
  // read from the first object's buffer.
  MemFile(const MemFile&) = delete;
  MemFile& operator=(const MemFile&) = delete;
  FILE* get() const { return f_; }

 private:
  std::string text_;
  FILE* f_ = nullptr;
};

// The expected outcome of one fgetln call. For a line that is read, result is the length of text
// including its end character; at the end of the file it is -1.
struct Line {
  int result;
  const char* text;
  int items;
};

struct LineCase {
  const char* name;
  std::string input;
  std::vector<Line> lines;  // successive calls; the last is the end of file
};

// Items come out separated by exactly two blanks, whatever stood between them. In the first case
// the single blank in "a b" vanishes and the tab becomes two blanks, so "ab  c  d" and the line
// end make 9 characters and 3 items. The last entry of each list expects the end of the file;
// after a NUL at a line start it is expected twice, since the text behind the NUL must not appear
// on a later call.
TEST(Fgetln, ReadsLogicalLines) {
  const Line eof{-1, "\xFF", 0};
  const LineCase cases[] = {
      {"items: one blank joins, two blanks or a tab separate",
       "a b  c\td\n",
       {{9, "ab  c  d\n", 3}, eof}},
      {"empty stream", "", {eof}},
      {"empty and comment-only lines are skipped",
       "\n\n   \n* only a comment ;\n/* a block\n comment */\n\tx\n",
       {{2, "x\n", 1}, eof}},
      {"star comment inside a line", "a  * c ; b\n", {{5, "a  b\n", 2}, eof}},
      {"block comment separates", "a/*x*/b\n", {{5, "a  b\n", 2}, eof}},
      {"comment spanning lines", "a  /* x\n y */  b\nc\n", {{5, "a  b\n", 2}, {2, "c\n", 1}, eof}},
      {"either comment end closes either comment", "/* ** * ; **/ z\n", {{2, "z\n", 1}, eof}},
      {"separator before the line end", "a  \n", {{4, "a  \n", 1}, eof}},
      {"carriage returns end lines", "ab\r\ncd\r\n", {{3, "ab\r", 1}, {3, "cd\r", 1}, eof}},
      {"form feed ends a line", "ab\fcd\n", {{3, "ab\f", 1}, {3, "cd\n", 1}, eof}},
      {"last line without line end", "ab  c", {{6, "ab  c\n", 2}, eof}},
      {"quotes keep blanks", "\"x  y\"  z\n", {{10, "\"x  y\"  z\n", 1}, eof}},
      {"a tab ends a quoted item", "\"a b\"\tc\n", {{9, "\"a b\"  c\n", 2}, eof}},
      {"comment marks inside quotes open nothing", "\"a*b;c\"  d\n", {{9, "\"abc\"  d\n", 1}, eof}},
      {"comment end outside a comment is kept", "a;b  c*/d\n", {{9, "a;b  c/d\n", 2}, eof}},
      {"slash alone is a character", "a/b\n", {{4, "a/b\n", 1}, eof}},
      {"control characters count as blanks",
       "a\x01\x02"
       "b\x7F"
       "c\n",
       {{6, "a  bc\n", 2}, eof}},
      {"Latin-1 letters and high bytes are characters",
       "\xE6\xF8\xE5 \xC6  \xFF\x80\n",
       {{9, "\xE6\xF8\xE5\xC6  \xFF\x80\n", 2}, eof}},
      {"NUL ends a line", std::string("ab\0cd\n", 6), {{3, "ab\n", 1}, {3, "cd\n", 1}, eof}},
      {"NUL at a line start ends the input",
       std::string("ab\n\0cd\n", 7),
       {{3, "ab\n", 1}, eof, eof}},
      {"unclosed comment at line start", "/* never closed\nabc\n", {eof}},
      {"unclosed star comment", "x\n* no end", {{2, "x\n", 1}, eof}},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.name);
    MemFile f(c.input);
    ASSERT_NE(f.get(), nullptr);
    for (const Line& want : c.lines) {
      char out[GK_LINE_LNG];
      // No line has -7 items, so the comparison below fails if a call, including the one at the
      // end of the file, leaves the count unset.
      int items = -7;
      EXPECT_EQ(fgetln(out, &items, f.get()), want.result);
      EXPECT_STREQ(out, want.text);
      EXPECT_EQ(items, want.items);
    }
  }
}

TEST(Fgetln, UnclosedCommentInsideALineFails) {
  // The line's items before an unclosed comment are not handed out as a complete line.
  MemFile f("ab  /* open\nmore\n");
  char out[GK_LINE_LNG];
  int items = 0;
  EXPECT_EQ(fgetln(out, &items, f.get()), -1);
  // The open comment has swallowed the second line too, so "more" is not returned as a line of its
  // own.
  EXPECT_EQ(fgetln(out, &items, f.get()), -1);
}

TEST(Fgetln, RefusesLinesLongerThanTheBuffer) {
  const std::string longline(3000, 'x');
  MemFile f(longline + "\nok\n" + std::string(GK_LINE_LNG - 2, 'y') + "\n");
  std::vector<char> out(GK_LINE_LNG + 16, 'Z');
  int items = 5;
  EXPECT_EQ(fgetln(out.data(), &items, f.get()), -1);
  EXPECT_STREQ(out.data(), "");
  EXPECT_EQ(items, 0);
  for (std::size_t i = GK_LINE_LNG; i < out.size(); ++i) EXPECT_EQ(out[i], 'Z');
  // The reader is past the long line and goes on.
  EXPECT_EQ(fgetln(out.data(), &items, f.get()), 3);
  EXPECT_STREQ(out.data(), "ok\n");
  // A line that just fits: its characters, the line end and the NUL.
  EXPECT_EQ(fgetln(out.data(), &items, f.get()), GK_LINE_LNG - 1);
  EXPECT_EQ(items, 1);
  for (std::size_t i = GK_LINE_LNG; i < out.size(); ++i) EXPECT_EQ(out[i], 'Z');

  // Small caller buffers through the sized reader, separators included.
  struct Small {
    const char* input;
    int result;
  };
  // The reader is told 8 bytes although buf has 12. "abcdef" plus line end and NUL needs exactly 8
  // and passes, while one more letter needs 9 and is refused. The quoted text keeps its blanks and
  // would need 12, which fits buf but not the stated size.
  for (const Small& s : {Small{"abcdef\n", 7}, Small{"abcdefg\n", -1}, Small{"abc  d\n", 7},
                         Small{"abc  de\n", -1}, Small{"a\"b c d e\"\n", -1}}) {
    SCOPED_TRACE(s.input);
    MemFile m(s.input);
    char buf[12];
    std::memset(buf, 'Z', sizeof buf);
    EXPECT_EQ(gk::text::fgetln_n(buf, 8, &items, m.get()), s.result);
    for (int i = 8; i < 12; ++i) EXPECT_EQ(buf[i], 'Z');
  }
}

// f_nxt steps forward by the count sgetg left in used and lowers items to the number still waiting
// on the line. After "12.5" used also covers one of the two separating blanks, which is why the
// next item starts with a single blank. Once items is 0 the next call reads a new line and skips
// the comment line on the way.
TEST(FNxt, WalksTheItemsOfSuccessiveLines) {
  MemFile f("12.5  13.5km\n* comment ;\n7dg\n");
  char buf[GK_LINE_LNG];
  int items = 0, used = 0;
  tpd t{};
  char* p = f_nxt(buf, &items, f.get(), 0);
  EXPECT_EQ(p, buf);
  EXPECT_EQ(items, 1);
  EXPECT_EQ(sgetg(p, &t, &used, "m"), 12.5);
  p = f_nxt(buf, &items, f.get(), used);
  EXPECT_EQ(items, 0);
  EXPECT_STREQ(p, " 13.5km\n");
  EXPECT_EQ(sgetg(p, &t, &used, "m"), 13500.0);
  p = f_nxt(buf, &items, f.get(), used);  // items 0: the next line
  EXPECT_STREQ(p, "7dg\n");
  EXPECT_EQ(items, 0);
  // An advance beyond the line stops at its end.
  p = f_nxt(buf, &items, f.get(), 0);  // end of file
  EXPECT_LT(items, 0);
  // Setting items to 1 claims that another item is waiting, so f_nxt advances within the buffer
  // instead of reading a new line. The advance of 5000 must then stop at the terminating NUL.
  items = 1;
  p = f_nxt(buf, &items, f.get(), 5000);
  EXPECT_GE(p, buf);
  EXPECT_LT(p, buf + GK_LINE_LNG);
  EXPECT_EQ(*p, '\0');
}

// ---------------------------------------------------------------------------------------------

struct LabelCase {
  const char* name;
  std::string input;
  std::vector<const char*> labels;  // then the end of file
};

// A slash makes the reader take the next character to see whether a block comment opens. In "/#no
// #yes" that character is the first hash, so "no" is not seen as a label.
TEST(Fgetlhtx, FindsLabelsOutsideComments) {
  const LabelCase cases[] = {
      {"star comment before the label", "* comment ; #utm32_euref89", {"utm32_euref89"}},
      {"label in a block comment is skipped", "/* #not */ #yes", {"yes"}},
      {"block comment closed by two stars", "/* a **/ #yes", {"yes"}},
      {"star comment spans lines", "* #no\n still ;\n#yes  rest\n", {"yes"}},
      {"white space after the hash", "#  \n  geo_wgs84 rest", {"geo_wgs84"}},
      {"the character after a slash is taken", "/#no #yes", {"yes"}},
      {"several labels", "#a\n x  y\n#b\n", {"a", "b"}},
      {"Latin-1 letters", "#s\xE6t_\xC5", {"s\xE6t_\xC5"}},
      {"empty stream", "", {}},
      {"hash at the end", "text #", {}},
      {"unclosed block comment", "/* #hidden", {}},
  };
  for (const LabelCase& c : cases) {
    SCOPED_TRACE(c.name);
    MemFile f(c.input);
    char name[MLBLNG];
    for (const char* want : c.labels) {
      EXPECT_EQ(fgetlhtx(f.get(), name), 0);
      EXPECT_STREQ(name, want);
    }
    // Capturing starts only after the expected labels are found, so the compared output belongs to
    // the final call alone.
    testing::internal::CaptureStdout();
    EXPECT_EQ(fgetlhtx(f.get(), name), -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\n\nEND OF FILE\n");
  }
}

TEST(Fgetlhtx, LeavesTheLabelLineForTheLineReader) {
  MemFile f("#utm32_euref89  0sx  9dg\n");
  char name[MLBLNG];
  ASSERT_EQ(fgetlhtx(f.get(), name), 0);
  char line[GK_LINE_LNG];
  int items = 0;
  // fgetlhtx stops behind the label name, and fgetln then drops the leading blanks. The 9
  // characters are "0sx", two blanks, "9dg" and the line end; the label is not counted as an item.
  EXPECT_EQ(fgetln(line, &items, f.get()), 9);
  EXPECT_STREQ(line, "0sx  9dg\n");
  EXPECT_EQ(items, 2);
}

TEST(Fgetlhtx, RefusesLabelsLongerThanAMiniLabel) {
  // Both members are char arrays, so canary follows name without padding and catches a write of
  // even one byte too many.
  struct Guarded {
    char name[MLBLNG];
    char canary[8];
  };
  const std::string fits(MLBLNG - 1, 'a');
  Guarded g;
  std::memset(&g, 'Z', sizeof g);
  MemFile f("#" + fits + " #" + std::string(1000, 'b') + " #next");
  EXPECT_EQ(fgetlhtx(f.get(), g.name), 0);
  EXPECT_EQ(std::string(g.name), fits);
  testing::internal::CaptureStdout();
  EXPECT_EQ(fgetlhtx(f.get(), g.name), -1);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("too long"), std::string::npos);
  // The name found by the previous call must not survive a refusal, or a caller that overlooks the
  // -1 would go on with the old label.
  EXPECT_STREQ(g.name, "");
  for (char c : g.canary) EXPECT_EQ(c, 'Z');
}

// A refused label is reported and read to its end: no piece of it comes back as a label,
// and the label after it is found, also when the refused word runs to the end of the file.
TEST(Fgetlhtx, RefusedLabelLeavesNoFragment) {
  const std::string long_word(40, 'q');
  const LabelCase cases[] = {
      {"blank after the long word", "#" + long_word + " #good", {"good"}},
      {"hash inside the long word", "#" + long_word + "#frag #good", {"good"}},
      {"line end after the long word", "#" + long_word + "\n#good\n", {"good"}},
      {"long word at the end", "#" + long_word, {}},
  };
  for (const LabelCase& c : cases) {
    SCOPED_TRACE(c.name);
    MemFile f(c.input);
    char name[MLBLNG];
    testing::internal::CaptureStdout();
    // A refusal and the end of the file both return -1 and differ only in the printed text. A long
    // word that runs to the end of the file therefore gives the refusal first and END OF FILE on
    // the following call.
    EXPECT_EQ(fgetlhtx(f.get(), name), -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\n*** fgetlhtx: label text too long\n");
    EXPECT_STREQ(name, "");
    for (const char* want : c.labels) {
      EXPECT_EQ(fgetlhtx(f.get(), name), 0);
      EXPECT_STREQ(name, want);
    }
    testing::internal::CaptureStdout();
    EXPECT_EQ(fgetlhtx(f.get(), name), -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\n\nEND OF FILE\n");
  }
}

// Arbitrary bytes (comment marks, quotes, NULs, Latin-1) through every reader: results stay
// within the documented buffers and each stream reaches its end.
TEST(TextReaders, ArbitraryBytesStayInBounds) {
  // The seed is fixed and the numbers are reduced with %, not with a standard distribution whose
  // results vary between libraries, so a failing round can be repeated anywhere.
  std::mt19937 rng(20240611);
  const char alphabet[] = "ab 1.-+*/;\"#\t\n\r\x00\xE6\xC5\xFF\x80sxm";
  for (int round = 0; round < 400; ++round) {
    std::string text(rng() % 3000, ' ');
    // sizeof counts past the NUL embedded in the alphabet, where strlen would stop; subtracting 1
    // leaves out only the terminating one.
    for (char& c : text) c = alphabet[rng() % (sizeof alphabet - 1)];
    {
      MemFile f(text);
      std::vector<char> out(GK_LINE_LNG + 8, 'Z');
      int items = 0, lines = 0;
      // A text has fewer than 3000 characters and cannot hold 10000 lines, so reaching the cap
      // means that the reader no longer advances.
      while (fgetln(out.data(), &items, f.get()) >= 0 && ++lines < 10000) {
        EXPECT_LT(std::strlen(out.data()), static_cast<std::size_t>(GK_LINE_LNG));
      }
      EXPECT_LT(lines, 10000);
      for (std::size_t i = GK_LINE_LNG; i < out.size(); ++i) ASSERT_EQ(out[i], 'Z');
    }
    {
      MemFile f(text);
      char name[MLBLNG + 8];
      std::memset(name, 'Z', sizeof name);
      testing::internal::CaptureStdout();
      int labels = 0;
      while (fgetlhtx(f.get(), name) == 0 && ++labels < 10000) {
        EXPECT_LT(std::strlen(name), static_cast<std::size_t>(MLBLNG));
      }
      // The capture is closed before the ASSERT below, which may leave the test early, and because
      // only one stdout capture can be open at a time. The text itself is of no interest.
      testing::internal::GetCapturedStdout();
      for (std::size_t i = MLBLNG; i < sizeof name; ++i) ASSERT_EQ(name[i], 'Z');
    }
    {
      tpd t{};
      int used = 0;
      sgetg(text.c_str(), &t, &used, "m");
      // sgetg sees the text only up to its first NUL, so the bound is the C string length and not
      // text.size().
      EXPECT_LE(used, static_cast<int>(std::strlen(text.c_str())));
      char out[GK_PUTG_LNG + 8];
      std::memset(out, 'Z', sizeof out);
      out[0] = '\0';
      const double v = sgetg(text.c_str(), &t, &used, "sx");
      // A dec of 255 selects the unit-change mode, so the writer picks a unit for whatever
      // magnitude the random text produced and must still stay within GK_PUTG_LNG.
      const tpd change = *set_tpd("sx", 9, 255);
      sputg(out, v, &change, "u");
      for (std::size_t i = GK_PUTG_LNG; i < sizeof out; ++i) ASSERT_EQ(out[i], 'Z');
    }
  }
}

}  // namespace
