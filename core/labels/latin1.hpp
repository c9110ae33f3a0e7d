// Latin-1 character classes shared by every parser: the Danish letters count as letters.
#pragma once

namespace gk::latin1 {

constexpr unsigned char kAE = 0xC6, kOE = 0xD8, kAA = 0xC5;  // upper case
constexpr unsigned char kae = 0xE6, koe = 0xF8, kaa = 0xE5;  // lower case

// Other accented letters, such as 0xC9, belong to neither case: is_alpha refuses them, and
// to_lower and to_upper hand them back unchanged.
constexpr bool is_upper(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || c == kAE || c == kOE || c == kAA;
}
constexpr bool is_lower(unsigned char c) {
  return (c >= 'a' && c <= 'z') || c == kae || c == koe || c == kaa;
}
constexpr bool is_alpha(unsigned char c) { return is_upper(c) || is_lower(c); }
constexpr bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }
constexpr bool is_space(unsigned char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}
// The two cases lie 32 apart for the Danish letters as well as for A to Z: kAE is 0xC6, and 0xC6 +
// 32 = 0xE6 is kae. The sum is an int, hence the cast back.
constexpr unsigned char to_lower(unsigned char c) {
  if ((c >= 'A' && c <= 'Z') || c == kAE || c == kOE || c == kAA) return static_cast<unsigned char>(c + 32);
  return c;
}
constexpr unsigned char to_upper(unsigned char c) {
  if ((c >= 'a' && c <= 'z') || c == kae || c == koe || c == kaa) return static_cast<unsigned char>(c - 32);
  return c;
}

}  // namespace gk::latin1
