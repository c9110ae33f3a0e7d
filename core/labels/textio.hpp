// Logical-line reader with an explicit buffer size, for callers whose line buffer is not
// GK_LINE_LNG bytes (fgetln itself is this reader with that size).
#pragma once

#include <cstddef>
#include <cstdio>

namespace gk::text {

// As fgetln, storing at most size - 1 characters and the NUL into out. A logical line that
// does not fit is read to its end and refused: out empty, *items 0, result -1.
int fgetln_n(char* out, std::size_t size, int* items, std::FILE* stream);

}  // namespace gk::text
