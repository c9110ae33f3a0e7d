// Arbitrary bytes as the definition files def_grs.txt and def_dtm.txt: set_grs and set_dtm by
// name, by number, as listings run to their end and as user ellipsoids; and the same bytes
// through the line readers fgetln, f_nxt and fgetlhtx.
//
// Input: one flag byte, then the text. The text up to a line "====" becomes def_grs.txt, the
// rest def_dtm.txt (without that line both files get all of it). Flag bits 0 and 1 put the
// proper first label in front of either file, so the mutator need not find it; bits 2-7 vary
// the numbers looked up and the f_nxt steps. The files live in a private table directory and
// the current directory is an empty one, so no other definition file is ever read.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "geokern.h"
#include "labels/def_items.hpp"

namespace {

std::string g_tab;  // the table directory, with its separator

void write_file(const char* name, std::string_view head, std::string_view body) {
  std::ofstream out(g_tab + name, std::ios::binary | std::ios::trunc);
  out.write(head.data(), static_cast<std::streamsize>(head.size()));
  out.write(body.data(), static_cast<std::streamsize>(body.size()));
}

// Up to `max` labels of the text ("#name"), as names to look up.
std::vector<std::string> labels_of(std::string_view text, std::size_t max) {
  std::vector<std::string> out;
  for (std::size_t i = text.find('#'); i != std::string_view::npos && out.size() < max;
       i = text.find('#', i + 1)) {
    std::size_t j = i + 1;
    while (j < text.size() && j - i <= 40 && static_cast<unsigned char>(text[j]) > ' ') ++j;
    if (j > i + 1) out.emplace_back(text.substr(i + 1, j - i - 1));
  }
  return out;
}

void fuzz_grs(const std::vector<std::string>& names, unsigned flags) {
  grs g{};
  // By number, then by name with and without the report commands.
  for (int nr : {1, 2, 4, 7, 8, 15, static_cast<int>(flags >> 2)}) {
    char name[MLBLNG] = "";
    set_grs(nr, name, &g, stdout);
  }
  for (const std::string& n : names) {
    for (const char* cmd : {"", "!", "?", "*"}) {
      char name[MLBLNG];
      std::snprintf(name, sizeof name, "%s%s", cmd, n.c_str());
      set_grs(-1, name, &g, stdout);
    }
  }
  // Listings to their end (a bad entry also returns -1; the bound keeps the work finite).
  for (const char* cmd : {"!", "?", "*"}) {
    for (int i = 0; i < 64; ++i) {
      char name[MLBLNG];
      std::snprintf(name, sizeof name, "%s", cmd);
      if (set_grs(-1, name, &g, stdout) < 0) break;
    }
  }
  // User-defined ellipsoids from the values of the last lookup and from odd ones.
  const grs seeds[] = {g, grs{6378137.0, 1 / 298.257222101, 1.08263e-3, 3.986005e14, 7.292115e-5, 0, 9.7803267715, 0, 0},
                       grs{1.0, 0.999, -1.0, 1e-300, 1e300, 0, 0, 0, 0}, grs{}};
  for (const grs& s : seeds) {
    for (const char* cmd : {"#1", "#2", "!#3", "?#4", "*#1", "#5", "#x", "#"}) {
      char name[MLBLNG];
      std::snprintf(name, sizeof name, "%s", cmd);
      grs u = s;
      set_grs(-1, name, &u, stdout);
    }
  }
}

void fuzz_dtm(const std::vector<std::string>& names, unsigned flags) {
  for (int nr : {1, 2, 5, 6, 62, static_cast<int>(flags >> 2)}) {
    char name[MLBLNG] = "";
    set_dtm(static_cast<int16_t>(nr), name, nullptr, nullptr, nullptr, nullptr);
  }
  for (const std::string& n : names) {
    dtm_shift shift{};
    // A name that is a listing command would need the listing buffer: the listings below
    // cover those.
    if (n[0] != '!' && n[0] != '?' && n[0] != '*') {
      char name[MLBLNG];
      std::snprintf(name, sizeof name, "%s", n.c_str());
      int16_t p_dtm = 0;
      char p_name[MLBLNG], e_name[MLBLNG];
      set_dtm(-1, name, &p_dtm, p_name, e_name, &shift);
    }
    for (const char* cmd : {"!", "?", "*"}) {
      char line[GK_DTM_LIST_LNG];
      std::snprintf(line, sizeof line, "%s%s", cmd, n.c_str());
      set_dtm(0, line, nullptr, nullptr, nullptr, &shift);
    }
  }
  for (const char* key : {"?1", "*5", "!62", "?99999999999", "*ab"}) {
    char line[GK_DTM_LIST_LNG];
    std::snprintf(line, sizeof line, "%s", key);
    dtm_shift shift{};
    set_dtm(0, line, nullptr, nullptr, nullptr, &shift);
  }
  for (const char* cmd : {"!", "?", "*"}) {
    for (int i = 0; i < 128; ++i) {
      char line[GK_DTM_LIST_LNG];
      std::snprintf(line, sizeof line, "%s", cmd);
      dtm_shift shift{};
      if (set_dtm(0, line, nullptr, nullptr, nullptr, &shift) < 1) break;
    }
  }
}

void fuzz_lines(const uint8_t* data, size_t size, unsigned flags) {
  if (size == 0) return;  // fmemopen refuses an empty buffer
  std::vector<char> copy(data, data + size);
  if (FILE* f = fmemopen(copy.data(), copy.size(), "r")) {
    char line[GK_LINE_LNG];
    int items = 0;
    for (int i = 0; i < 4096 && !std::feof(f); ++i) fgetln(line, &items, f);
    std::fclose(f);
  }
  if (FILE* f = fmemopen(copy.data(), copy.size(), "r")) {
    char buf[GK_LINE_LNG];
    int items = 0;
    for (int i = 0; i < 4096 && !std::feof(f); ++i) {
      const char* item = f_nxt(buf, &items, f, static_cast<int>((flags >> 2) + i) % 9 - 1);
      if (item == nullptr) break;
      (void)std::strlen(item);
    }
    std::fclose(f);
  }
  if (FILE* f = fmemopen(copy.data(), copy.size(), "r")) {
    char name[MLBLNG];
    for (int i = 0; i < 4096 && fgetlhtx(f, name) == 0; ++i) (void)std::strlen(name);
    std::fclose(f);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  char root[] = "/tmp/gk_fuzz_defs_XXXXXX";
  if (mkdtemp(root) == nullptr) std::abort();
  const std::string tab = std::string(root) + "/tab";
  const std::string cwd = std::string(root) + "/cwd";
  if (mkdir(tab.c_str(), 0700) != 0 || mkdir(cwd.c_str(), 0700) != 0 || chdir(cwd.c_str()) != 0) {
    std::abort();
  }
  g_tab = tab + "/";
  settabdir(g_tab.c_str());
  if (std::freopen("/dev/null", "w", stdout) == nullptr) std::abort();  // reports and messages
  // Defaults, parsed after this function and before the caller's flags, which override them:
  // set_dtm writes some messages to stderr, so libFuzzer silences it (its own output and the
  // sanitizer reports go to a copy); and inputs stay small enough to keep each run short.
  static char quiet[] = "-close_fd_mask=2";
  static char max_len[] = "-max_len=4096";
  static std::vector<char*> args;
  args.assign(*argv, *argv + *argc);
  args.insert(args.begin() + 1, {quiet, max_len});
  args.push_back(nullptr);
  *argc += 2;
  *argv = args.data();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const unsigned flags = data[0];
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  std::string_view grs_text = text, dtm_text = text;
  if (const std::size_t cut = text.find("\n====\n"); cut != std::string_view::npos) {
    grs_text = text.substr(0, cut + 1);
    dtm_text = text.substr(cut + 6);
  }
  write_file("def_grs.txt", (flags & 1) ? "#def_grs\n" : "", grs_text);
  write_file("def_dtm.txt", (flags & 2) ? "#def_dtm\n" : "", dtm_text);
  gk::defs::close_grs_file();
  gk::defs::close_dtm_file();

  fuzz_grs(labels_of(grs_text, 6), flags);
  fuzz_dtm(labels_of(dtm_text, 6), flags);
  fuzz_lines(data + 1, size - 1, flags);
  return 0;
}
