// Coordinate label reader: the parts shared by the parser and the printer.
#pragma once

#include "geokern.h"

#include <cstdio>

namespace gk::crd {

// Prints a coordinate label for source "output", "OUTPUT" or "SURVEY"; returns its lab_type
// (0 with the wrong-kind message for a label that is not a coordinate label).
int print_label(const char* source, const crd_lab& c, FILE* out);

// Scale factor as the label prints it: " %12.10f" without trailing zeros, at least one decimal.
void format_scale(char* buf, std::size_t size, double scale);

}  // namespace gk::crd
