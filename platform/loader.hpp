// Run-time loading of shared libraries by file name, for callers that must not link against a
// library they use (the wrapper binds the core this way). Thin layer over the dynamic loader;
// the last failure is kept per thread as the loader's text and the error number it names.
#ifndef GK_PLATFORM_LOADER_HPP
#define GK_PLATFORM_LOADER_HPP

#include <cstddef>

namespace gk::platform {

using ModuleHandle = void*;

// Loads file (a plain name goes through the system's search order, a path is taken as it is)
// with every symbol bound now and kept local to the module. Null on failure.
ModuleHandle load_module(const char* file);

// Address of the export called name, or null (the last error then says why).
void* module_symbol(ModuleHandle module, const char* name);

// Drops one reference of a loaded module; the module leaves the process with its last one.
bool unload_module(ModuleHandle module);

// Full file name of a loaded module into path (size bytes, NUL included). False when it does
// not fit or the module is unknown; path is then "".
bool module_file_name(ModuleHandle module, char* path, std::size_t size);

// Full file name of the module whose code or data holds address (the caller's own module when
// given one of its functions), as module_file_name.
bool module_file_name_of(const void* address, char* path, std::size_t size);

// The last failure of a function above on this thread: the loader's text ("" when none) and
// the system error number that text names (ENOENT for a file not found; 0 when it names none,
// as for a missing export).
int last_error_code();
const char* last_error_text();

}  // namespace gk::platform

#endif
