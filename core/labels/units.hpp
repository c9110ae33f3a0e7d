// Unit table shared by the value readers and writers.
#pragma once

#include <cstddef>
#include <string_view>

namespace gk::units {

struct UnitRow {
  const char* name;  // at most 4 characters
  unsigned char gf;  // group: 1 sexagesimal angle, 2 decimal angle, 4 length, ...
  unsigned char tf;  // unit within the group
  unsigned char ln_default;
  unsigned char ln_max;
  double factor;  // internal value (radians, metres, ...) times factor = value in the unit
};

// First row with this exact name, or null.
const UnitRow* find_unit(std::string_view name);
// First row of group gf and unit tf ("m " for 4/1), or null.
const UnitRow* find_unit(unsigned char gf, unsigned char tf);

}  // namespace gk::units
