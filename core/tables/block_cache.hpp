// The block cache of a geoid_set: eight pages of one table block each, shared by the set's
// tables, filled round-robin. All cache state and its statistics (in_pages, loaded) live in the
// set; this is the only code that touches them. A page holds up to 128 bytes, so float64
// tables are cached like four-byte ones. Blocks come from a read-only mapping of the table file
// when there is one (no system call per block), else by positioning and reading the file.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "geokern.h"

namespace gk::tables {

class BlockCache {
 public:
  explicit BlockCache(geoid_set& set) : s_(set) {}

  void reset() {
    s_.in_pages = s_.loaded = s_.holes = 0;
    s_.last_page = -1;
    for (int p = 0; p < GK_GEOID_PAGES; ++p) {
      s_.page_off[p] = -1;
      s_.page_tab[p] = -1;
    }
  }

  // The page holding the block at `offset` of table `tab`, read on a miss; null when the
  // block cannot be read (the page is then left empty).
  const unsigned char* block(int tab, std::int32_t offset) {
    for (int p = 0; p < GK_GEOID_PAGES; ++p) {
      if (s_.page_off[p] == offset && s_.page_tab[p] == tab) {
        ++s_.in_pages;
        return reinterpret_cast<const unsigned char*>(s_.pages[p]);
      }
    }
    const int p = (s_.last_page + 1) % GK_GEOID_PAGES;
    s_.last_page = p;
    s_.page_tab[p] = tab;
    s_.page_off[p] = offset;
    auto* page = reinterpret_cast<unsigned char*>(s_.pages[p]);
    const tab_lab& t = s_.tables[tab];
    const auto size = static_cast<std::size_t>(t.blk_size);
    bool ok = size <= sizeof s_.pages[p] && offset >= 0;
    if (ok && s_.map[tab] != nullptr) {
      ok = static_cast<std::int64_t>(offset) + static_cast<std::int64_t>(size) <= s_.map_size[tab];
      if (ok) std::memcpy(page, s_.map[tab] + offset, size);
    } else if (ok) {
      ok = t.fd != nullptr && std::fseek(t.fd, offset, SEEK_SET) == 0 && std::fread(page, size, 1, t.fd) == 1;
    }
    if (!ok) {
      s_.page_off[p] = -1;
      s_.page_tab[p] = -1;
      return nullptr;
    }
    ++s_.loaded;
    return page;
  }

 private:
  geoid_set& s_;
};

}  // namespace gk::tables
