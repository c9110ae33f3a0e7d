// Opening and closing a geoid_set: one named table and/or the standard geoid list of
// manager.tab. A failed opening closes every table it opened, so the set stays closed and
// holds no open file.
#include <sys/mman.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "geokern.h"
#include "labels/textio.hpp"
#include "tables/block_cache.hpp"
#include "tables/tabdir.hpp"

namespace {

// Manager lines read here and the directory text with "manager.tab" must fit 131 characters;
// group names and the names of the standard list at most 15.
constexpr std::size_t kLineSize = 132;
constexpr std::size_t kNameMax = 15;

// Clearing the pointer makes a second call do nothing; the size is cleared last because munmap
// needs it.
void unmap(geoid_set& s, int k) {
  if (s.map[k] != nullptr) munmap(const_cast<unsigned char*>(s.map[k]), static_cast<std::size_t>(s.map_size[k]));
  s.map[k] = nullptr;
  s.map_size[k] = 0;
}

// Walks tab_count entries, so a caller must not zero the count before calling. Each mapping and
// file is cleared once released, which makes a repeated call harmless.
void close_tables(geoid_set& s) {
  for (int k = 0; k < s.tab_count && k < GK_GEOID_TABLES; ++k) {
    tab_lab& t = s.tables[k];
    unmap(s, k);
    if (t.fd != nullptr) {
      std::fclose(t.fd);
      t.fd = nullptr;
    }
  }
}

void map_table(geoid_set& s, int k) {
  s.map[k] = nullptr;
  s.map_size[k] = 0;
  FILE* f = s.tables[k].fd;
  struct stat st {};
  // An empty file is left out because mmap refuses a zero length.
  if (f == nullptr || fstat(fileno(f), &st) != 0 || st.st_size <= 0) return;
  void* m = mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fileno(f), 0);
  if (m == MAP_FAILED) return;  // blocks are then read through the file
  s.map[k] = static_cast<const unsigned char*>(m);
  // BlockCache::block checks each block against this size before copying from the mapping.
  s.map_size[k] = st.st_size;
}

// Closes first and zeroes the count afterwards, since close_tables depends on it; handing the
// status back lets open_set leave in one statement.
int fail(geoid_set& s, char* report, int status, bool with_report) {
  close_tables(s);
  s.tab_count = 0;
  s.tab_init = 0;
  if (with_report) s_status(report, "geoid_i", status, "", "", 0.0, 0.0);
  return status;
}

// First item of a normalised manager line.
std::string_view first_item(const char* line) {
  std::string_view l = line;
  const auto end = l.find_first_of(" \n");
  return l.substr(0, end);
}

// Items are separated by two spaces: "STD  abc  x" gives "abc", and a line without a double space
// gives an empty item.
std::string_view second_item(const char* line) {
  std::string_view l = line;
  const auto p = l.find("  ");
  if (p == std::string_view::npos) return {};
  l.remove_prefix(p + 2);
  return l.substr(0, l.find_first_of(" \n"));
}

// Reads tab_init before anything else, so the set must be zero-initialised or come from an earlier
// call. Returns the number of open tables, or an error status with the set left closed.
int open_set(const char* name, int tab_type, geoid_set& s, char* report) {
  if (s.tab_init == 1) geoid_c(&s, 0, nullptr);
  s.tab_init = 0;
  s.tab_count = 0;
  // Pages are keyed by table index and offset, so without the reset a block of the former table 0
  // could be served for the new one.
  gk::tables::BlockCache(s).reset();
  for (int k = 0; k < GK_GEOID_TABLES; ++k) {
    s.map[k] = nullptr;
    s.map_size[k] = 0;
  }

  std::string group = name;
  const std::size_t len = group.size();
  // Four or more characters starting with a lower-case letter name a table; anything else, such as
  // "STD", is taken as a group.
  if (len > 3 && name[0] >= 'a' && name[0] <= 'z') {
    geo_lab g;
    const int r = conv_tab(name, nullptr, &g, "");
    if (r != tab_type) {
      // The label is not in the set yet, so close_tables would miss its file; a positive result
      // means conv_tab left it open.
      if (r > 0 && g.u_t_lab.fd != nullptr) std::fclose(g.u_t_lab.fd);
      return ST_TABLE_NAME;
    }
    s.tables[0] = g.u_t_lab;
    s.tab_count = 1;
    // For type GEOID the standard list is then added behind the named table in slot 0; for other
    // types the named table stays alone.
    group = "STD";
  }
  if (group.size() > kNameMax) return fail(s, report, ST_MANAGER_REGION, true);

  if (tab_type == GEOID) {
    std::string path = std::string(gettabdir()) + "manager.tab";
    if (path.size() >= kLineSize) return fail(s, report, ST_MANAGER_MISSING, true);
    if (!gk::tables::usable_file(path)) {
      path = "manager.tab";
      if (!gk::tables::usable_file(path)) return fail(s, report, ST_MANAGER_MISSING, true);
    }
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return fail(s, report, ST_MANAGER_MISSING, false);
    // Closes the manager file on each of the returns below and when an exception passes through.
    struct Closer {
      FILE* f;
      ~Closer() { std::fclose(f); }
    } closer{f};
    char line[kLineSize];
    int items = 0;
    // A line too long for the buffer reads as an empty one and is never an item of the list.
    auto next = [&]() { return gk::text::fgetln_n(line, sizeof line, &items, f); };
    // With another heading the list is skipped without an error here; a named table is then
    // enough, while an empty set is refused further down.
    if (next() >= 0 && std::strncmp(line, "#geoid  manager  77", 19) == 0) {
      bool have_std = false;
      while (next() >= 0) {
        if (std::strncmp(line, "STD", 3) == 0) {
          have_std = true;
          break;
        }
      }
      if (have_std) {
        // A group other than STD must be the second item of the STD line.
        if (group != "STD" && second_item(line) != group) return fail(s, report, ST_MANAGER_REGION, true);
        // The list starts after the next line beginning with the group's first two characters,
        // "ST" for STD; the STD line itself has already been consumed.
        const std::string head2 = group.substr(0, 2);
        bool eof = false;
        for (;;) {
          if (next() < 0) {
            eof = true;
            break;
          }
          if (std::strncmp(line, head2.c_str(), head2.size()) == 0) break;
        }
        for (;;) {
          const int r = eof ? -1 : next();
          // End of file becomes an empty item, which is refused below, so a list must be closed by
          // its "stop" line.
          if (r < 0) line[0] = '\0';
          const std::string_view item = first_item(line);
          if (r >= 0 && item.starts_with("stop")) break;
          // Tested after "stop", so a list that exactly fills the set is accepted.
          if (s.tab_count >= GK_GEOID_TABLES) return fail(s, report, ST_GEOID_TOO_MANY, true);
          if (item.empty() || item.size() > kNameMax) return fail(s, report, ST_MANAGER_MISSING, true);
          const std::string tname(item);
          geo_lab g;
          const int c = conv_tab(tname.c_str(), nullptr, &g, "");
          if (c != GEOID) {
            if (c > 0 && g.u_t_lab.fd != nullptr) std::fclose(g.u_t_lab.fd);
            return fail(s, report, ST_MANAGER_MISSING, true);
          }
          // Copying the label hands its open file to the set, and counting it at once lets fail
          // close it if a later item is refused.
          s.tables[s.tab_count++] = g.u_t_lab;
        }
      }
    }
  }
  if (s.tab_count == 0) return fail(s, report, ST_TABLE_NAME, true);
  for (int k = 0; k < s.tab_count; ++k) map_table(s, k);
  // Set last, because geoid_c ignores a set that is not marked open.
  s.tab_init = 1;
  return s.tab_count;
}

}  // namespace

extern "C" GK_API int geoid_i(const char* name, int tab_type, geoid_set* set, char* report) {
  if (set == nullptr) return ST_PROGRAM_FAULT;
  if (name == nullptr) name = "";
  try {
    return open_set(name, tab_type, *set, report);
  } catch (...) {
    // Keeps exceptions, such as a failed string allocation, from crossing the C interface, and
    // closes the tables opened so far.
    return fail(*set, report, ST_PROGRAM_FAULT, true);
  }
}

// Closing a set that is not open does nothing. The count and labels survive the closing because
// the report reads them: info 1 lists the tables used, 2 adds the page statistics.
extern "C" GK_API int geoid_c(geoid_set* set, int info, FILE* stream) {
  if (set == nullptr || set->tab_init != 1) return 0;
  geoid_set& s = *set;
  s.tab_init = 0;
  if (s.tab_count < 0 || s.tab_count > GK_GEOID_TABLES) s.tab_count = 0;
  // Every kind is closed: a set never keeps a file open after closing.
  close_tables(s);
  if (stream == nullptr) info = 0;
  if (info >= 1) {
    std::fprintf(stream, "\n\n      TABLE INFO");
    std::fprintf(stream, "\n\n        table                          used\n");
    for (int k = 0; k < s.tab_count; ++k) {
      tab_lab& t = s.tables[k];
      if (t.used <= 0) continue;
      const std::string file = t.full_name == 1 ? std::string(t.mlb, strnlen(t.mlb, MLBLNG))
                                                : std::string(gettabdir()) + std::string(t.mlb, strnlen(t.mlb, MLBLNG));
      std::fprintf(stream, "\n   %-30s   %7d", file.c_str(), t.used);
      t.used = 0;
    }
  }
  if (info >= 2) {
    std::fprintf(stream, "\n\n   Page Acces Info\n");
    std::fprintf(stream, "\n   Pages            %7d", GK_GEOID_PAGES);
    std::fprintf(stream, "\n   In pages         %7d", s.in_pages);
    std::fprintf(stream, "\n   Loaded           %7d", s.loaded);
    std::fprintf(stream, "\n   Holes            %7d", s.holes);
  }
  return 0;
}
