// Region table: two-letter prefixes of mini-labels and their fixed 16-bit numbers.
//
// Most numbers are 256 * first letter + second letter; LI and QA keep historical values that do
// not follow the rule, so the numbers are data, never computed.
#include <array>
#include <cstdio>
#include <cstring>

#include "geokern.h"

namespace {

struct Region {
  const char* prefix;
  int16_t number;
  const char* name;  // Latin-1
};

constexpr std::array<Region, 23> kRegions{{
    {"DK", 17483, "Denmark"},
    {"FE", 17989, "Faroe Islands"},
    {"GR", 18258, "Greenland"},
    {"SJ", 21322, "S\xF8nderjylland"},
    {"IS", 18771, "Iceland"},
    {"NO", 20047, "Norway"},
    {"SF", 21318, "Finland"},
    {"SV", 21334, "Sweeden"},
    {"RE", 21061, "RETrig"},
    {"EU", 17749, "EUREF"},
    {"BE", 16965, "Belgium"},
    {"CA", 17217, "Canada"},
    {"DE", 17477, "Germany"},
    {"EE", 17733, "Estonia"},
    {"FR", 18002, "France"},
    {"LE", 19525, "Latvia"},
    {"LI", 19519, "Lithuania"},
    {"NL", 20044, "The Netherlands"},
    {"PL", 20556, "Poland"},
    {"QA", 29025, "Qatar"},
    {"UK", 21835, "England"},
    {"US", 21843, "USA"},
    {"", 0, ""},  // end of table
}};

// Position of the "?" listing; one listing at a time per process.
thread_local std::size_t g_list_pos = 0;  // each thread lists on its own

}  // namespace

extern "C" GK_API int16_t conv_rgn(int16_t rgn_nr, char* prefix, char* name) {
  if (rgn_nr == -1) {
    if (prefix == nullptr) return -1;
    if (prefix[0] == '?') {
      const Region& r = kRegions[g_list_pos];
      if (r.number == 0) {
        g_list_pos = 0;
        if (name) *name = '\0';
        return 0;
      }
      const int value = static_cast<unsigned char>(r.prefix[0]) + 256 * static_cast<unsigned char>(r.prefix[1]);
      // The listing line takes 43 characters and its NUL.
      if (name) std::sprintf(name, "%3s     %-16s   (= %05d, %05d)", r.prefix, r.name, value, r.number);
      ++g_list_pos;
      return static_cast<int16_t>(value);
    }
    if (name) *name = '\0';
    for (const Region& r : kRegions) {
      if (r.number != 0 && std::strcmp(r.prefix, prefix) == 0) {
        if (name) std::strcpy(name, r.name);
        return r.number;
      }
    }
    return -1;
  }

  if (prefix) *prefix = '\0';
  if (name) *name = '\0';
  if (rgn_nr == 0) return 0;
  for (const Region& r : kRegions) {
    if (r.number != 0 && r.number == rgn_nr) {
      if (prefix) std::strcpy(prefix, r.prefix);
      if (name) std::strcpy(name, r.name);
      return r.number;
    }
  }
  return -1;
}
