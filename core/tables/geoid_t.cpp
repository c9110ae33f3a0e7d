// Manager look-up: finds a table's entry in manager.tab (working directory first, then the
// table directory). manager.tab is outside input: every item is bounded by the label's
// buffers, and a record that does not fit them is skipped like a record of too few items.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "geokern.h"
#include "labels/textio.hpp"
#include "tables/manager.hpp"
#include "tables/tabdir.hpp"

namespace {

using gk::tables::kDescrSize;
using gk::tables::kTableKinds;
using gk::tables::TableKind;

struct Entry {
  int klass = 0, global = 0, rec_size = 0, decimals = 0;
  std::string c_lab, descr;
};

// Reads one integer item at p, advancing it; false when there is none or it overflows.
bool read_int(const char*& p, long lo, long hi, int& out) {
  while (*p == ' ' || *p == '\t') ++p;
  if (*p == '\0' || *p == '\n') return false;
  char* end = nullptr;
  errno = 0;
  const long v = std::strtol(p, &end, 10);
  if (end == p || errno == ERANGE || v < lo || v > hi) return false;
  if (*end != '\0' && *end != ' ' && *end != '\n' && *end != '\t') return false;
  p = end;
  out = static_cast<int>(v);
  return true;
}

// The items of a record after the name's characters: four integers, the coordinate label,
// then the description between the first two double quotes.
bool parse_record(const char* rest, Entry& e) {
  // A prefix match ("dk98" for "dk98g.01") reads the numbers behind the whole name item.
  const char* p = rest;
  while (*p != '\0' && *p != '\n' && *p != ' ') ++p;
  if (!read_int(p, SHRT_MIN, SHRT_MAX, e.klass) || !read_int(p, SHRT_MIN, SHRT_MAX, e.global) ||
      !read_int(p, INT_MIN, INT_MAX, e.rec_size) || !read_int(p, INT_MIN, INT_MAX, e.decimals))
    return false;
  while (*p == ' ') ++p;
  const char* start = p;
  while (*p != '\0' && *p != '\n' && !(p[0] == ' ' && p[1] == ' ')) ++p;
  if (p == start || static_cast<std::size_t>(p - start) >= MLBLNG) return false;
  e.c_lab.assign(start, p);
  const char* q1 = std::strchr(p, '"');
  if (q1 == nullptr) return false;
  const char* q2 = std::strchr(q1 + 1, '"');
  if (q2 == nullptr || static_cast<std::size_t>(q2 - q1 - 1) >= kDescrSize) return false;
  e.descr.assign(q1 + 1, q2);
  return true;
}

const TableKind* section_of(const char* line) {
  for (const auto& k : kTableKinds)
    if (std::strncmp(line, k.header.data(), k.header.size()) == 0) return &k;
  return nullptr;
}

// Searches one manager file. 1 found, 0 not found, -1 could not be opened.
int search_file(const std::string& path, std::string_view name, const TableKind*& kind, Entry& e) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return -1;
  char word[MLBLNG];
  char line[GK_LINE_LNG];
  int items = 0;
  int found = 0;
  while (found == 0 && fgetlhtx(f, word) == 0) {
    // Read the header word again as the start of a line.
    const long here = std::ftell(f);
    const long back = static_cast<long>(std::strlen(word));
    if (here < back || std::fseek(f, here - back, SEEK_SET) != 0) break;
    if (gk::text::fgetln_n(line, sizeof line, &items, f) < 0) break;
    const TableKind* k = section_of(line);
    if (k == nullptr) break;
    bool in_records = false;
    while (gk::text::fgetln_n(line, sizeof line, &items, f) >= 0) {
      if (!in_records) {
        in_records = std::strncmp(line, "REC_TABLE", 9) == 0;
        continue;
      }
      if (std::strncmp(line, "stop", 4) == 0) break;
      if (items < 7 || std::strncmp(line, name.data(), name.size()) != 0) continue;
      if (!parse_record(line + name.size(), e)) continue;
      kind = k;
      found = 1;
      break;
    }
  }
  std::fclose(f);
  return found;
}

}  // namespace

extern "C" GK_API int geoid_t(tab_lab* lab, char* c_lab, char* descr) {
  if (lab == nullptr) return -1;
  try {
    std::string name(lab->mlb, strnlen(lab->mlb, MLBLNG - 1));
    if (name.compare(0, 6, "grsoek") == 0) name = "grsoek.06";
    if (name.empty()) {
      lab->lab_type = 0;
      return -1;
    }
    const std::string files[2] = {"manager.tab", std::string(gettabdir()) + "manager.tab"};
    for (const auto& path : files) {
      if (!gk::tables::usable_file(path)) continue;
      const TableKind* kind = nullptr;
      Entry e;
      const int r = search_file(path, name, kind, e);
      if (r < 0) return -1;
      if (r == 0) continue;
      lab->lab_type = static_cast<int16_t>(kind->lab_type);
      lab->table_mark = static_cast<int16_t>(kind->code);
      lab->compl_ = static_cast<int16_t>(e.klass);
      lab->global = static_cast<int16_t>(e.global);
      lab->rec_size = e.rec_size;
      lab->decimals = e.decimals;
      if (c_lab != nullptr) std::memcpy(c_lab, e.c_lab.c_str(), e.c_lab.size() + 1);
      if (descr != nullptr) std::memcpy(descr, e.descr.c_str(), e.descr.size() + 1);
      return 0;
    }
    lab->lab_type = 0;
    return -1;
  } catch (...) {
    return -1;
  }
}
