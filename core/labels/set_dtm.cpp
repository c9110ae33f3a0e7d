// Datums: lookup in def_dtm.txt by name, number or for listings, with the seven-parameter shift
// of each datum to its parent.
//
// The file stays open for the process; lookups start after its first label, listings keep a
// position of their own.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>

#include "geokern.h"
#include "labels/def_items.hpp"
#include "labels/latin1.hpp"
#include "tables/tabdir.hpp"

namespace {

struct DtmFile {
  FILE* fp = nullptr;
  std::string path;
  long start = 0;      // after the first label
  long list_pos = -1;  // next entry of a running listing; -1: none
  int list_count = 0;  // entries listed so far
};
DtmFile file;
// The file and its positions are shared by every thread: one call at a time uses them.
std::recursive_mutex file_mutex;

int open_file() {
  if (file.fp != nullptr) return 0;
  file.path = gk::tables::reference_file("def_dtm.txt");
  if (file.path.empty()) return -2;
  file.fp = std::fopen(file.path.c_str(), "r");
  if (file.fp == nullptr) return -1;
  char label[MLBLNG] = "";
  if (fgetlhtx(file.fp, label) != 0 || std::strcmp(label, "def_dtm") != 0) {
    std::printf("\n*** set_dtm: %s not a datum definition file ;\n", file.path.c_str());
    std::fclose(file.fp);
    file.fp = nullptr;
    return -2;
  }
  file.start = std::ftell(file.fp);
  file.list_pos = -1;
  file.list_count = 0;
  return 0;
}

// Reads the next logical line of the current entry. False at the end of the file, or when the
// line is the next label (left unread, so a truncated entry does not swallow the next one).
bool entry_line(char* line) {
  int items = 0;
  const long before = std::ftell(file.fp);
  if (fgetln(line, &items, file.fp) < 0) return false;
  const char* p = line;
  while (gk::defs::blank(*p)) ++p;
  if (*p == '#') {
    std::fseek(file.fp, before, SEEK_SET);
    return false;
  }
  return true;
}

enum class Next { entry, stop, eof };

// The next label, or the end of the search.
Next next_label(char* label) {
  if (fgetlhtx(file.fp, label) != 0) return Next::eof;
  return std::strcmp(label, "stop") == 0 ? Next::stop : Next::entry;
}

// Line 1 of an entry: number, parent, ellipsoid. False when missing or unreadable.
struct Head {
  int nr = 0;
  std::string parent, ellipsoid;
};
bool read_head(Head* h) {
  char line[GK_LINE_LNG];
  if (!entry_line(line)) return false;
  const auto it = gk::defs::items_of(line);
  if (it.empty() || !gk::defs::integer(it[0], &h->nr) || h->nr < -32768 || h->nr > 32767) {
    return false;
  }
  if (it.size() >= 3) {
    h->parent = std::string(it[1]);
    h->ellipsoid = std::string(it[2]);
  }
  return true;
}

// Lines 2 to 4: the shift as read (internal units) and the description.
struct Body {
  int type = 0;
  double t[3] = {0, 0, 0};
  double s = 0;
  double r[3] = {0, 0, 0};
  int32_t t_tpd = 0, s_tpd = 0, r_tpd = 0;
  std::string description;
};

// Four values with units; the first item of line 2 is the integer type instead.
bool values(const char* line, bool with_type, int* type, double* v, int32_t* first_tpd,
            int32_t* rest_tpd, const char* unit0, const char* unit) {
  const auto it = gk::defs::items_of(line);
  if (it.size() < 4) return false;
  for (int i = 0; i < 4; ++i) {
    if (i == 0 && with_type) {
      if (!gk::defs::integer(it[0], type)) return false;
      continue;
    }
    const std::string item(it[i]);
    tpd desc{};
    int used = 0;
    const double x = sgetg(item.c_str(), &desc, &used, i == 0 ? unit0 : unit);
    if (desc.gf == 0 || used != static_cast<int>(item.size())) return false;
    int32_t packed = 0;
    std::memcpy(&packed, &desc, sizeof packed);
    if (i == 0) *first_tpd = packed;
    else *rest_tpd = packed;
    v[i] = x;
  }
  return true;
}

bool read_body(Body* b) {
  char line[GK_LINE_LNG];
  double v[4] = {0, 0, 0, 0};
  int32_t unused = 0;
  if (!entry_line(line) || !values(line, true, &b->type, v, &unused, &b->t_tpd, "m", "m")) {
    return false;
  }
  b->t[0] = v[1], b->t[1] = v[2], b->t[2] = v[3];
  if (!entry_line(line) || !values(line, false, nullptr, v, &b->s_tpd, &b->r_tpd, "ppm", "sx")) {
    return false;
  }
  b->s = v[0], b->r[0] = v[1], b->r[1] = v[2], b->r[2] = v[3];
  if (!entry_line(line)) return false;
  std::string d(line);
  while (!d.empty() && (d.back() == '\n' || d.back() == '\r' || d.back() == '\f')) d.pop_back();
  const std::size_t first = d.find_first_not_of(' ');
  b->description = first == std::string::npos ? "" : d.substr(first, 71);
  return true;
}

// rot = R3(rz) R2(ry) R1(rx).
void rotation(const double r[3], double rot[3][3]) {
  const double c1 = std::cos(r[0]), s1 = std::sin(r[0]);
  const double c2 = std::cos(r[1]), s2 = std::sin(r[1]);
  const double c3 = std::cos(r[2]), s3 = std::sin(r[2]);
  rot[0][0] = c2 * c3;
  rot[0][1] = c3 * s2 * s1 + s3 * c1;
  rot[0][2] = s1 * s3 - c3 * s2 * c1;
  rot[1][0] = -c2 * s3;
  rot[1][1] = c3 * c1 - s3 * s2 * s1;
  rot[1][2] = s3 * s2 * c1 + c3 * s1;
  rot[2][0] = s2;
  rot[2][1] = -c2 * s1;
  rot[2][2] = c2 * c1;
}

void copy_text(char* dst, std::size_t size, std::string_view src) {
  if (dst == nullptr) return;
  std::snprintf(dst, size, "%.*s", static_cast<int>(src.size()), src.data());
}

void bad_entry(const char* label) {
  std::printf("\n*** set_dtm: %s: bad entry %s ;\n", file.path.c_str(), label);
}

// Number of the datum called `label`, searched from the start; -1 when absent.
int number_of(const std::string& label) {
  std::fseek(file.fp, file.start, SEEK_SET);
  char name[MLBLNG];
  while (next_label(name) == Next::entry) {
    if (label == name) {
      Head h;
      return read_head(&h) ? h.nr : -1;
    }
  }
  return -1;
}

// Finds the entry `label` from the start and leaves the file after its label.
bool find_label(std::string_view label) {
  std::fseek(file.fp, file.start, SEEK_SET);
  char name[MLBLNG];
  while (next_label(name) == Next::entry) {
    if (label == name) return true;
  }
  return false;
}

int by_name(const char* name, int16_t* p_dtm, char* p_name, char* e_name, dtm_shift* shift) {
  std::string wanted(name);
  if (wanted.size() >= MLBLNG) return 0;
  for (char& c : wanted) c = static_cast<char>(gk::latin1::to_lower(static_cast<unsigned char>(c)));
  bool found = find_label(wanted);
  const unsigned char c0 = static_cast<unsigned char>(wanted[0]);
  if (!found && wanted.size() >= 4 && (c0 == 'i' || c0 == 'e')) {
    wanted.replace(wanted.size() - 2, 2, "yy");
    found = find_label(wanted);
  }
  if (!found) return 0;
  Head h;
  Body b;
  if (!read_head(&h) || h.parent.empty() || !read_body(&b)) {
    bad_entry(wanted.c_str());
    return 0;
  }
  copy_text(p_name, MLBLNG, h.parent);
  copy_text(e_name, MLBLNG, h.ellipsoid);
  if (shift != nullptr) {
    shift->type = b.type;
    shift->tx = b.t[0], shift->ty = b.t[1], shift->tz = b.t[2];
    shift->scale = 1.0 + b.s;
    rotation(b.r, shift->rot);
  }
  int parent = h.nr;
  if (h.parent != wanted) {
    parent = number_of(h.parent);
    if (parent < 0) {
      std::fprintf(stderr, "\n*** set_dtm PROG FEJL, parent datum mgl for %s", wanted.c_str());
      parent = -1;
    }
  }
  if (p_dtm != nullptr) *p_dtm = static_cast<int16_t>(parent);
  return h.nr;
}

int by_number(int nr, char* name) {
  std::fseek(file.fp, file.start, SEEK_SET);
  char label[MLBLNG];
  while (next_label(label) == Next::entry) {
    Head h;
    if (read_head(&h) && h.nr == nr) {
      copy_text(name, MLBLNG, label);
      return nr;
    }
  }
  return -1;
}

void end_listing() {
  file.list_pos = -1;
  file.list_count = 0;
}

constexpr int kBadEntry = -100000;

// Listing line (and with '*' the raw shift) of the entry whose label was just read.
int list_entry(char cmd, const char* label, char* name, dtm_shift* shift) {
  Head h;
  Body b;
  if (!read_head(&h) || !read_body(&b)) {
    bad_entry(label);
    return kBadEntry;
  }
  std::snprintf(name, GK_DTM_LIST_LNG, "%-10s   * %-36s;", label, b.description.c_str());
  if (cmd == '*' && shift != nullptr) {
    *shift = dtm_shift{};
    shift->type = b.type;
    shift->tx = b.t[0], shift->ty = b.t[1], shift->tz = b.t[2];
    shift->scale = b.s;
    for (int i = 0; i < 3; ++i) shift->rot[0][i] = b.r[i];
    std::memcpy(&shift->rot[2][0], &b.t_tpd, sizeof b.t_tpd);
    std::memcpy(&shift->rot[2][1], &b.s_tpd, sizeof b.s_tpd);
    std::memcpy(&shift->rot[2][2], &b.r_tpd, sizeof b.r_tpd);
  }
  return h.nr;
}

int listing_next(char cmd, char* name, dtm_shift* shift) {
  std::fseek(file.fp, file.list_pos >= 0 ? file.list_pos : file.start, SEEK_SET);
  char label[MLBLNG];
  for (;;) {
    const Next n = next_label(label);
    if (n == Next::eof) {
      std::fprintf(stderr, "\n*** set_dtm def_dtm.txt ERROR after count %d", file.list_count);
      end_listing();
      return -1;
    }
    if (n == Next::stop) {
      Head h;
      const int nr = read_head(&h) ? h.nr : -1;
      end_listing();
      return nr < 1 ? nr : -1;
    }
    const int nr = list_entry(cmd, label, name, shift);
    if (nr == kBadEntry) continue;  // reported; the listing goes on with the next entry
    if (nr < 1) {
      end_listing();
      return nr;
    }
    file.list_pos = std::ftell(file.fp);
    ++file.list_count;
    return nr;
  }
}

// Listing line of the datum given by number or by name after the command character.
int listing_one(char cmd, char* name, dtm_shift* shift) {
  const std::string key(name + 1);
  const bool digits = key.find_first_not_of("0123456789") == std::string::npos;
  int wanted_nr = 0;
  if (digits && !gk::defs::integer(key, &wanted_nr)) return -1;
  auto search = [&](const std::string& wanted) -> int {
    std::fseek(file.fp, file.start, SEEK_SET);
    char label[MLBLNG];
    while (next_label(label) == Next::entry) {
      if (digits) {
        const long after_label = std::ftell(file.fp);
        Head h;
        if (!read_head(&h) || h.nr != wanted_nr) continue;
        std::fseek(file.fp, after_label, SEEK_SET);
        return list_entry(cmd, label, name, shift);
      }
      if (wanted == label) return list_entry(cmd, label, name, shift);
    }
    return -2;
  };
  int r = search(key);
  if (r == kBadEntry) return -1;
  if (r == -2 && !digits && key.size() >= 2) {
    r = search(key.substr(0, key.size() - 2) + "yy");
  }
  return r == -2 ? -1 : r;
}

int set_dtm_impl(int nr, char* name, int16_t* p_dtm, char* p_name, char* e_name,
                 dtm_shift* shift) {
  if (const int r = open_file(); r != 0) return r;
  if (nr >= 1) return by_number(nr, name);
  if (name == nullptr) return 0;
  const char c = name[0];
  if (c == '!' || c == '?' || c == '*') {
    if (name[1] == '\0') return listing_next(c, name, shift);
    return listing_one(c, name, shift);
  }
  if (gk::latin1::is_alpha(static_cast<unsigned char>(c)) && name[1] != '\0') {
    return by_name(name, p_dtm, p_name, e_name, shift);
  }
  return 0;
}

}  // namespace

void gk::defs::close_dtm_file() {
  const std::lock_guard lock(file_mutex);
  if (file.fp != nullptr) std::fclose(file.fp);
  file = DtmFile{};
}

extern "C" GK_API int16_t set_dtm(int16_t nr, char* name, int16_t* p_dtm, char* p_name,
                                  char* e_name, dtm_shift* shift) {
  try {
    const std::lock_guard lock(file_mutex);
    return static_cast<int16_t>(set_dtm_impl(nr, name, p_dtm, p_name, e_name, shift));
  } catch (...) {
    return -1;
  }
}
