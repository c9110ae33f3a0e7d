// Station-status letters: each letter of a station's status text names one bit of its status
// word. The Danish descriptions stay with the table for listings.
#include <array>

#include "geokern.h"
#include "labels/latin1.hpp"

namespace gk::stations {
namespace {

struct StatusLetter {
  unsigned char letter;
  int bit;
  const char* text;
};

// Row order is the output order of sputi, and bits 8, 18 and 19 have no letter. Some texts are
// split after a hex escape because a following "e" or "b" would be read as another hex digit.
constexpr std::array<StatusLetter, 18> kLetters{{
    {'e', 2, "Ikke etableret af V.O.K."},
    {'f', 3, "Fundamental station"},
    {'g', 4, "Godkendt til matrikul\xE6re arbejder"},
    {'h', 5, "Kotefikspunkt"},
    {'i', 6, "Ikke verificeret punkttilstand"},
    {'k', 7, "Kirkebogspunkt"},
    {'n', 9, "Naturligt fikspunkt"},
    {'o', 10, "Planfikspunkt"},
    {'p', 11, "Postament station"},
    {'q', 12, "Kvalitetsm\xE6rket"},
    {'r', 13, "Publiceres ikke"},
    {'s', 14, "Plottes p\xE5 specialkalke over planfikspunkter"},
    {'t', 15,
     "Afm\xE6rkning tabtg\xE5"
     "et"},
    {'u', 16, "Koordinater ikke omregnet/koordineres ikke"},
    {'v', 17, "Vedligeholdes af V.O.K."},
    {'z', 20, "Plottes p\xE5 specialkalke over kotefikspunkter"},
    {0xF8, 21,
     "Hj\xE6lpepunkt i l\xF8"
     "benummerintervallet  7001- 8800"},
    {0xE5, 22,
     "Hj\xE6lpepunkt i l\xF8"
     "benummerintervallet 70001-99999"},
}};

}  // namespace
}  // namespace gk::stations

extern "C" {

// Stops at the first character that is not a lower-case letter. Letters without a row are counted
// but set no bit: "ehx" gives 36 and returns 3.
GK_API int sgeti(const char* text, int* bits) {
  int set = 0, count = 0;
  if (text) {
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
         gk::latin1::is_lower(*p); ++p, ++count) {
      for (const auto& row : gk::stations::kLetters)
        if (row.letter == *p) set |= 1 << row.bit;
    }
  }
  if (bits) *bits = set;
  return count;
}

// Writes letters in table order, so bits read from "he" come back as "eh"; bits without a row are
// dropped. `out` needs room for 19 characters, and with a null `out` the letters are only counted.
GK_API int sputi(char* out, int bits) {
  int count = 0;
  for (const auto& row : gk::stations::kLetters) {
    if (bits & (1 << row.bit)) {
      if (out) out[count] = static_cast<char>(row.letter);
      ++count;
    }
  }
  if (out) out[count] = '\0';
  return count;
}

}  // extern "C"
