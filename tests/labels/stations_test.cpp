// Station-status letters and their bits.
#include <gtest/gtest.h>

#include <cstring>

#include "geokern.h"

namespace {

constexpr int bit(int n) {
  return 1 << n;
}

struct LetterCase {
  const char* text;
  int count;
  int bits;
};

TEST(StatusLetters, ReadLeadingLowerCaseLetters) {
  const LetterCase cases[] = {
      {"", 0, 0},
      {"f", 1, bit(3)},
      {"efghikn", 7, bit(2) | bit(3) | bit(4) | bit(5) | bit(6) | bit(7) | bit(9)},
      {"opqrstuvz", 9,
       bit(10) | bit(11) | bit(12) | bit(13) | bit(14) | bit(15) | bit(16) | bit(17) | bit(20)},
      {"\xF8\xE5", 2, bit(21) | bit(22)},
      {"\xE6", 1, 0},      // a letter without a status bit is counted
      {"abf", 3, bit(3)},  // so are a, b
      {"ff", 2, bit(3)},   // a repeated letter sets its bit once
      {"hK", 1, bit(5)},   // upper case ends the letters
      {"h 7001", 1, bit(5)},
      {"1h", 0, 0},
      {"\xC6h", 0, 0},  // upper-case AE is no status letter
  };
  for (const LetterCase& c : cases) {
    SCOPED_TRACE(c.text);
    int bits = -1;
    EXPECT_EQ(sgeti(c.text, &bits), c.count);
    EXPECT_EQ(bits, c.bits);
  }
}

TEST(StatusLetters, WriteInTableOrderAndRoundTrip) {
  char out[GK_STAT_LNG];
  EXPECT_EQ(sputi(out, bit(20) | bit(2) | bit(22)), 3);
  EXPECT_STREQ(out, "ez\xE5");
  EXPECT_EQ(sputi(out, 0), 0);
  EXPECT_STREQ(out, "");
  EXPECT_EQ(sputi(out, bit(0) | bit(1) | bit(8) | bit(18)), 0);  // bits without a letter
  // Every letter at once fits the documented size.
  char guarded[GK_STAT_LNG + 4];
  std::memset(guarded, 'Z', sizeof guarded);
  EXPECT_EQ(sputi(guarded, -1), 18);
  EXPECT_STREQ(guarded, "efghiknopqrstuvz\xF8\xE5");
  for (int i = GK_STAT_LNG; i < GK_STAT_LNG + 4; ++i) EXPECT_EQ(guarded[i], 'Z');
  int bits = 0;
  EXPECT_EQ(sgeti(guarded, &bits), 18);
  char again[GK_STAT_LNG];
  EXPECT_EQ(sputi(again, bits), 18);
  EXPECT_STREQ(again, guarded);
}

}  // namespace
