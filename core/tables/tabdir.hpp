// Table directory and the lookup of reference files (current directory first, then the table
// directory). Shared by every reader of installation data.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace gk::tables {

inline constexpr std::size_t kTabDirSize = 512;  // 511 characters and the NUL

// True when the file exists and holds at least one byte.
bool usable_file(const std::string& path);

// Path of a reference file: `name` in the current directory when usable there, else the table
// directory followed by `name` when usable there; empty when neither.
std::string reference_file(std::string_view name);

}  // namespace gk::tables
