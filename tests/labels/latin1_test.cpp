#include "labels/latin1.hpp"

#include <gtest/gtest.h>

namespace {
using namespace gk::latin1;

TEST(Latin1, DanishLettersAreLetters) {
  EXPECT_TRUE(is_upper(0xC6) && is_upper(0xD8) && is_upper(0xC5));
  EXPECT_TRUE(is_lower(0xE6) && is_lower(0xF8) && is_lower(0xE5));
  EXPECT_EQ(to_lower(0xD8), 0xF8);
  EXPECT_EQ(to_upper(0xE5), 0xC5);
  // Neighbours that are not letters in the grammar.
  EXPECT_FALSE(is_alpha(0xD7));  // multiplication sign
  EXPECT_FALSE(is_alpha(0xF7));  // division sign
  EXPECT_FALSE(is_alpha('_'));
}
}  // namespace
