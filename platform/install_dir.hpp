// Where an installed copy of the library keeps its data. Installed files sit in a tree
// (PREFIX/lib, PREFIX/bin, PREFIX/share/geokern) that may be moved as a whole, so the data
// are found from the file of the running module rather than from a path fixed at build time.
#ifndef GK_PLATFORM_INSTALL_DIR_HPP
#define GK_PLATFORM_INSTALL_DIR_HPP

#include <cstddef>

namespace gk::platform {

// For a module file (a library or program), the first of the relative directories (each
// taken from the folder that holds the module, a null pointer ends the list) that holds the
// file marker, written to dir with a final '/'. False, and dir "", when none does or the
// result would not fit in size bytes.
bool data_dir_beside(const char* module_file, const char* const* relative, const char* marker,
                     char* dir, std::size_t size);

// As data_dir_beside for the module that holds address (a program's own code resolves to the
// program file, a library's to the library file), with symbolic links resolved.
bool data_dir_of(const void* address, const char* const* relative, const char* marker, char* dir,
                 std::size_t size);

}  // namespace gk::platform

#endif
