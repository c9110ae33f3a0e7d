/*
 * Wraps the dynamic loader's calls for opening modules, finding symbols and naming module files.
 * Failures of the loader calls are copied into per-thread storage, which last_error_code() and
 * last_error_text() read, and a successful load, lookup or unload clears it.
 */
#include "platform/loader.hpp"

#include <dlfcn.h>
#include <link.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace gk::platform {
namespace {

thread_local int t_error_code = 0;
thread_local char t_error_text[512] = "";

// The dynamic loader keeps errno to itself but ends its text with the system's text of the
// error number when one caused the failure ("...: No such file or directory"); that names it.
int error_number_in(const char* text) {
  // In "x.so: cannot open shared object file: No such file or directory" the text after the last
  // colon equals strerror(ENOENT), so the result is ENOENT. Text that matches no error from 1 to
  // 133 gives 0.
  const char* tail = std::strrchr(text, ':');
  if (tail == nullptr || tail[1] != ' ') return 0;
  tail += 2;
  for (int e = 1; e < 134; ++e)
    if (std::strcmp(tail, std::strerror(e)) == 0) return e;
  return 0;
}

void record_failure() {
  // dlerror() clears its message as it returns it, so it is called once and the text is copied.
  const char* text = dlerror();
  std::snprintf(t_error_text, sizeof t_error_text, "%s", text != nullptr ? text : "");
  t_error_code = error_number_in(t_error_text);
}

void record_success() {
  t_error_code = 0;
  t_error_text[0] = '\0';
}

// The path is emptied first, so each failure leaves "" in a usable buffer; callers pass a null
// name just for that. A name that does not fit is refused, not cut.
bool copy_name(const char* name, char* path, std::size_t size) {
  if (path == nullptr || size == 0) return false;
  path[0] = '\0';
  if (name == nullptr) return false;
  const std::size_t n = std::strlen(name);
  if (n >= size) return false;
  std::memcpy(path, name, n + 1);
  return true;
}

}  // namespace

ModuleHandle load_module(const char* file) {
  // dlopen() with a null name would return the main program, so this case is caught here.
  if (file == nullptr || file[0] == '\0') {
    t_error_code = ENOENT;
    std::snprintf(t_error_text, sizeof t_error_text, "no file name");
    return nullptr;
  }
  // RTLD_NOW makes unresolved functions fail here instead of at their first call, and RTLD_LOCAL
  // keeps the module's symbols from serving modules loaded later.
  void* module = dlopen(file, RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr)
    record_failure();
  else
    record_success();
  return module;
}

void* module_symbol(ModuleHandle module, const char* name) {
  if (module == nullptr || name == nullptr) return nullptr;
  // Drops any older message, so that one read after dlsym() belongs to this lookup.
  dlerror();
  void* address = dlsym(module, name);
  if (address == nullptr)
    record_failure();
  else
    record_success();
  return address;
}

bool unload_module(ModuleHandle module) {
  if (module == nullptr) return false;
  if (dlclose(module) != 0) {
    record_failure();
    return false;
  }
  record_success();
  return true;
}

bool module_file_name(ModuleHandle module, char* path, std::size_t size) {
  struct link_map* map = nullptr;
  if (module == nullptr || dlinfo(module, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr) {
    record_failure();
    copy_name(nullptr, path, size);
    return false;
  }
  return copy_name(map->l_name, path, size);
}

// Failures here return false and an empty path but leave the recorded error as it was.
bool module_file_name_of(const void* address, char* path, std::size_t size) {
  Dl_info info{};
  if (address == nullptr || dladdr(address, &info) == 0) {
    copy_name(nullptr, path, size);
    return false;
  }
  return copy_name(info.dli_fname, path, size);
}

int last_error_code() { return t_error_code; }
const char* last_error_text() { return t_error_text; }

}  // namespace gk::platform
