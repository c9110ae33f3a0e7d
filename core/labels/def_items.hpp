// Items of a logical line of a definition file (def_grs.txt, def_dtm.txt): the line reader
// separates items by blanks and drops single blanks inside them.
#pragma once

#include <string_view>
#include <vector>

namespace gk::defs {

inline bool blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

inline std::vector<std::string_view> items_of(std::string_view s) {
  std::vector<std::string_view> items;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && blank(s[i])) ++i;
    std::size_t j = i;
    while (j < s.size() && !blank(s[j])) ++j;
    if (j > i) items.push_back(s.substr(i, j - i));
    i = j;
  }
  return items;
}

// A whole item as a decimal integer of at most 9 digits, optionally signed.
inline bool integer(std::string_view item, int* value) {
  std::size_t i = (!item.empty() && (item[0] == '-' || item[0] == '+')) ? 1 : 0;
  if (i == item.size() || item.size() - i > 9) return false;
  int v = 0;
  for (; i < item.size(); ++i) {
    if (item[i] < '0' || item[i] > '9') return false;
    v = v * 10 + (item[i] - '0');
  }
  *value = item[0] == '-' ? -v : v;
  return true;
}

// Closes the file set_grs (set_dtm) keeps open for the process, so that the next call opens
// it again; for tests and fuzzing that rewrite the definition files between calls.
void close_grs_file();
void close_dtm_file();

}  // namespace gk::defs
