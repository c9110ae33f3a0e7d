// The table directory: the one prefix under which all reference data is found.
//
// The text is a plain prefix (readers append file names to it), so it must end with the
// separator. Before any settabdir the readers use the installation's default: env
// GEOKERN_TABDIR, else the data installed beside the library (PREFIX/share/geokern, found
// from the library's own file, so a moved installation still finds its data), else the
// directory the library was built with (the source tree's data/ in a build tree).
#include "tables/tabdir.hpp"

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <mutex>

#include "geokern.h"
#include "platform/install_dir.hpp"

#ifndef GEOKERN_DEFAULT_TABDIR
#define GEOKERN_DEFAULT_TABDIR ""
#endif
// The installed data seen from the installed library and from the installed programs (which
// take the core in statically); set by the build from its install directories.
#ifndef GEOKERN_DATA_FROM_LIB
#define GEOKERN_DATA_FROM_LIB "../share/geokern"
#endif
#ifndef GEOKERN_DATA_FROM_BIN
#define GEOKERN_DATA_FROM_BIN "../share/geokern"
#endif

namespace {

char tab_dir[gk::tables::kTabDirSize] = "";
bool set_by_caller = false;  // settabdir has given the directory (or its "/geoids/" default)
// Guards both: readers on several threads may fill in the default at the same time.
std::mutex dir_mutex;

// Copies `text` into tab_dir when it fits, adding the separator when `add_sep` and it lacks one.
bool store(const char* text, bool add_sep) {
  const std::size_t n = std::strlen(text);
  const bool need_sep = add_sep && n > 0 && text[n - 1] != '/';
  if (n + (need_sep ? 1 : 0) >= gk::tables::kTabDirSize) return false;
  std::memcpy(tab_dir, text, n);
  std::size_t end = n;
  if (need_sep) tab_dir[end++] = '/';
  tab_dir[end] = '\0';
  return true;
}

void fill_default() {
  if (set_by_caller || tab_dir[0] != '\0') return;
  const char* env = std::getenv("GEOKERN_TABDIR");
  if (env != nullptr && env[0] != '\0' && store(env, true)) return;
  static const char* const kInstalled[] = {GEOKERN_DATA_FROM_LIB, GEOKERN_DATA_FROM_BIN, nullptr};
  char installed[gk::tables::kTabDirSize];
  if (gk::platform::data_dir_of(reinterpret_cast<const void*>(&fill_default), kInstalled,
                                "def_grs.txt", installed, sizeof installed) &&
      store(installed, false))
    return;
  store(GEOKERN_DEFAULT_TABDIR, true);
}

}  // namespace

extern "C" GK_API char* settabdir(const char* dir) {
  const std::lock_guard lock(dir_mutex);
  if (dir != nullptr && dir[0] != '\0') {
    // A text that does not fit is refused: a cut path would name another directory.
    if (store(dir, false)) set_by_caller = true;
  } else if (!set_by_caller) {
    store("/geoids/", false);
    set_by_caller = true;
  }
  return tab_dir;
}

extern "C" GK_API const char* gettabdir(void) {
  const std::lock_guard lock(dir_mutex);
  fill_default();
  return tab_dir;
}

namespace gk::tables {

bool usable_file(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0;
}

std::string reference_file(std::string_view name) {
  std::string here(name);
  if (usable_file(here)) return here;
  std::string there;
  {
    const std::lock_guard lock(dir_mutex);
    fill_default();
    there = std::string(tab_dir) + here;
  }
  if (usable_file(there)) return there;
  return {};
}

}  // namespace gk::tables
