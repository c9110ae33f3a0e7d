// Table kinds: the ten sections of manager.tab, their manager codes (the first int32 of every
// table file of the kind) and label kinds. Shared by the manager reader, the table label
// reader, the table sets and table administration.
#pragma once

#include <cstdint>
#include <string_view>

namespace gk::tables {

struct TableKind {
  std::string_view header;  // section header after '#', as the line reader normalises it
  int code;                 // manager code and table mark
  int lab_type;
  int values;               // values per node
  std::string_view name;    // kind name (listing titles)
};

// Codes from 777 down to 768: the order in which section headers are tried.
inline constexpr TableKind kTableKinds[] = {
    {"geoid  manager  777", 777, 3, 1, "GEOID"},   {"dtmtab  manager  776", 776, 6, 1, "DTMTAB"},
    {"dhtab  manager  775", 775, 7, 1, "DHTAB"},   {"upltab  manager  774", 774, 8, 1, "UPLTAB"},
    {"demtab  manager  773", 773, 10, 1, "DEMTAB"}, {"tabtab  manager  772", 772, 11, 1, "TABTAB"},
    {"bagtab  manager  771", 771, 13, 1, "BAGTAB"}, {"t3dtab  manager  770", 770, 14, 3, "T3DTAB"},
    {"t2dtab  manager  769", 769, 15, 2, "T2DTAB"}, {"tddtab  manager  768", 768, 17, 2, "TDDTAB"},
};

inline constexpr const TableKind* kind_of_code(int code) {
  for (const auto& k : kTableKinds)
    if (k.code == code) return &k;
  return nullptr;
}
inline constexpr const TableKind* kind_of_type(int lab_type) {
  for (const auto& k : kTableKinds)
    if (k.lab_type == lab_type) return &k;
  return nullptr;
}
inline constexpr bool is_table_kind(int lab_type) { return kind_of_type(lab_type) != nullptr; }

// Capacities of a manager entry: the coordinate mini-label and the description, NUL included.
inline constexpr std::size_t kDescrSize = 512;

}  // namespace gk::tables
