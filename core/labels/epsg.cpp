// EPSG codes as names of the systems our mini-labels express. The mapping is data
// (epsg.txt, authored from the EPSG dataset): read once per process, immutable afterwards,
// so every thread may look codes up at once.
//
// epsg.txt: one entry per line, "#" lines and empty lines skipped:
//   <code> <label> <EPSG name>    a code we express, and the label that means the same system
//   <code> - <EPSG name>: <why>   a code EPSG defines and we do not express (yet)
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "geokern.h"
#include "tables/tabdir.hpp"

namespace {

constexpr char kFile[] = "epsg.txt";
constexpr std::size_t kMaxLine = 512;
constexpr std::size_t kMaxEntries = 10000;
constexpr long kMaxCode = 99999999;  // EPSG codes have at most eight digits

struct Entry {
  long code = 0;
  std::string label;  // empty: not expressible
  std::string name;   // EPSG name (and the reason when not expressible)
};

struct Table {
  std::vector<Entry> entries;
  std::string path;  // the file read; empty when none was found
};

bool parse_line(std::string_view line, Entry* e) {
  auto skip = [&line] {
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
  };
  auto word = [&line] {
    std::size_t n = 0;
    while (n < line.size() && line[n] != ' ' && line[n] != '\t') ++n;
    std::string_view w = line.substr(0, n);
    line.remove_prefix(n);
    return w;
  };
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
    line.remove_suffix(1);
  skip();
  if (line.empty() || line.front() == '#') return false;
  const std::string_view code = word();
  if (code.empty() || code.size() > 8) return false;
  long c = 0;
  for (char ch : code) {
    if (ch < '0' || ch > '9') return false;
    c = c * 10 + (ch - '0');
  }
  skip();
  const std::string_view label = word();
  skip();
  if (c <= 0 || label.empty() || label.size() >= 64 || line.empty()) return false;
  e->code = c;
  e->label = label == "-" ? std::string() : std::string(label);
  e->name.assign(line.substr(0, 200));
  return true;
}

// Reads epsg.txt the first time it is found; a process that has not found it looks again at
// the next call (the table directory may be set later).
const Table& table() {
  static Table t;
  static bool loaded = false;
  static std::mutex m;
  std::lock_guard<std::mutex> hold(m);
  if (loaded) return t;
  const std::string path = gk::tables::reference_file(kFile);
  if (path.empty()) return t;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return t;
  char buf[kMaxLine + 2];
  while (std::fgets(buf, sizeof buf, f) != nullptr && t.entries.size() < kMaxEntries) {
    std::size_t n = std::strlen(buf);
    if (n > 0 && buf[n - 1] == '\n') {
      buf[--n] = '\0';
    } else if (!std::feof(f)) {
      // A line longer than any entry: skip the rest of it, never read it as a new line.
      int ch;
      while ((ch = std::fgetc(f)) != EOF && ch != '\n') {
      }
      continue;
    }
    Entry e;
    if (parse_line(std::string_view(buf, n), &e)) t.entries.push_back(std::move(e));
  }
  std::fclose(f);
  t.path = path;
  loaded = true;
  return t;
}

void say(char* why, std::size_t size, const char* fmt, long code, const char* text) {
  if (why != nullptr && size > 0) std::snprintf(why, size, fmt, code, text);
}

// The code of an "EPSG:<code>" text; 0 when the text is no EPSG reference, -1 when it is one
// with a malformed code.
long parse_reference(const char* text) {
  if (text == nullptr) return 0;
  while (*text == ' ' || *text == '\t') ++text;
  if (strncasecmp(text, "EPSG:", 5) != 0) return 0;
  const char* p = text + 5;
  while (*p == ' ') ++p;
  long code = 0;
  int digits = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    if (++digits > 8) return -1;
    code = code * 10 + (*p - '0');
  }
  while (*p == ' ' || *p == '\t') ++p;
  if (digits == 0 || *p != '\0' || code <= 0 || code > kMaxCode) return -1;
  return code;
}

}  // namespace

extern "C" GK_API int epsg_lab(const char* text, char* label, size_t size, char* why,
                               size_t why_size) {
  try {
    const long code = parse_reference(text);
    if (code == 0) return 0;
    if (code < 0) {
      if (why != nullptr && why_size > 0)
        std::snprintf(why, why_size, "\"%.60s\" is not an EPSG code (EPSG:<number>)", text);
      return -1;
    }
    const Table& t = table();
    if (t.path.empty()) {
      if (why != nullptr && why_size > 0)
        std::snprintf(why, why_size,
                      "EPSG:%ld: the table of EPSG codes (%s) is not in the current directory "
                      "or the table directory %s",
                      code, kFile, gettabdir());
      return -1;
    }
    for (const Entry& e : t.entries) {
      if (e.code != code) continue;
      if (e.label.empty()) {
        say(why, why_size, "EPSG:%ld (%s) cannot be expressed by our labels", code,
            e.name.c_str());
        return -1;
      }
      if (label == nullptr || e.label.size() >= size) {
        say(why, why_size, "EPSG:%ld: no room for its label %s", code, e.label.c_str());
        return -1;
      }
      std::memcpy(label, e.label.c_str(), e.label.size() + 1);
      return 1;
    }
    say(why, why_size, "EPSG:%ld is not a coordinate system our labels express (see %s)", code,
        t.path.c_str());
    return -1;
  } catch (...) {
    if (why != nullptr && why_size > 0) std::snprintf(why, why_size, "EPSG: out of memory");
    return -1;
  }
}

extern "C" GK_API int epsg_of_lab(const char* label) {
  if (label == nullptr) return 0;
  try {
    for (const Entry& e : table().entries)
      if (!e.label.empty() && e.label == label) return static_cast<int>(e.code);
  } catch (...) {
  }
  return 0;
}

extern "C" GK_API int epsg_list(int index, int* code, char* label, size_t label_size, char* name,
                                size_t name_size) {
  try {
    const Table& t = table();
    if (index < 0 || static_cast<std::size_t>(index) >= t.entries.size()) return 0;
    const Entry& e = t.entries[static_cast<std::size_t>(index)];
    if (code != nullptr) *code = static_cast<int>(e.code);
    if (label != nullptr && label_size > 0) std::snprintf(label, label_size, "%s", e.label.c_str());
    if (name != nullptr && name_size > 0) std::snprintf(name, name_size, "%s", e.name.c_str());
    return e.label.empty() ? -1 : 1;
  } catch (...) {
    return 0;
  }
}
