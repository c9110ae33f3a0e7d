// The mini-label vocabulary: which main parts name which label kinds, and which separators
// each kind accepts. Constant data, searched in order; the first match wins.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "geokern.h"

namespace gk::labels {

inline constexpr std::size_t kMiniLabelRows = 125;
inline constexpr std::size_t kSeparatorRows = 7;

struct SeparatorRow {
  char sep;
  int16_t lab_type;
  const char* descr;
};

extern const std::array<lab_def, kMiniLabelRows> kMiniLabels;
extern const std::array<SeparatorRow, kSeparatorRows> kSeparators;

// True when `main` (a main part as written) selects `row`: masked rows compare their pattern
// with `main` whose ASCII digits read as '*'.
bool row_matches(const lab_def& row, std::string_view main, bool allow_mask = true);

// First row matching `main`, or null. allow_mask false compares every row without masking
// (used for joined height labels).
const lab_def* find_row(std::string_view main, bool allow_mask = true);

// True when kinds 1 and 9 accept `sep`; other kinds accept every separator.
bool separator_allowed(int lab_type, int sep);

}  // namespace gk::labels
