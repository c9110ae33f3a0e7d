/*
 * Finds a data folder by its position relative to a module file. data_dir_of() turns a code
 * address into the real path of its module and hands it to data_dir_beside(), which tries the
 * relative folders in order and accepts the first that holds the marker file.
 */
#include "platform/install_dir.hpp"

#include <dlfcn.h>
#include <limits.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace gk::platform {
namespace {

// An empty file does not count, so a zero-length marker does not select its folder.
bool regular_file(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0;
}

}  // namespace

bool data_dir_beside(const char* module_file, const char* const* relative, const char* marker,
                     char* dir, std::size_t size) {
  if (dir == nullptr || size == 0) return false;
  dir[0] = '\0';
  if (module_file == nullptr || relative == nullptr || marker == nullptr) return false;
  const char* slash = std::strrchr(module_file, '/');
  if (slash == nullptr) return false;
  // The final '/' is kept, so "/opt/gk/lib/libgeo.so" gives "/opt/gk/lib/" and a relative folder
  // can be appended directly.
  const std::string folder(module_file, static_cast<std::size_t>(slash - module_file) + 1);
  for (; *relative != nullptr; ++relative) {
    std::string candidate = folder + *relative;
    if (!candidate.empty() && candidate.back() != '/') candidate += '/';
    if (!regular_file(candidate + marker)) continue;
    char resolved[PATH_MAX];
    if (::realpath(candidate.c_str(), resolved) != nullptr) {
      candidate = resolved;  // "PREFIX/share/geokern/" rather than "PREFIX/lib/../share/..."
      if (candidate.back() != '/') candidate += '/';
    }
    // The terminating null needs a byte too: a path of 20 characters needs a size of 21. A path
    // that is too long ends the search, and later folders are not tried.
    if (candidate.size() >= size) return false;  // never a cut path
    std::memcpy(dir, candidate.c_str(), candidate.size() + 1);
    return true;
  }
  return false;
}

bool data_dir_of(const void* address, const char* const* relative, const char* marker, char* dir,
                 std::size_t size) {
  if (dir != nullptr && size > 0) dir[0] = '\0';
  Dl_info info{};
  if (address == nullptr || dladdr(address, &info) == 0 || info.dli_fname == nullptr)
    return false;
  // The main program may be named as it was started ("geoxf" found on PATH): take the kernel's
  // name of the running file then.
  const char* name = std::strchr(info.dli_fname, '/') != nullptr ? info.dli_fname : "/proc/self/exe";
  char resolved[PATH_MAX];
  if (::realpath(name, resolved) == nullptr) return false;
  return data_dir_beside(resolved, relative, marker, dir, size);
}

}  // namespace gk::platform
