// Status reports for callers that forward their own variadic values.
#pragma once

#include <cstdarg>

namespace gk::status {

// s_status with the values after E taken from args (height when hunit is non-empty, then the
// differences for a first group of -2).
int vreport(char* report, const char* fnc, int status, const char* unit, const char* hunit, double N, double E,
            std::va_list args);

// The report text of one group value (-1 .. -99), or null when the group has none.
const char* group_text(int group, int value);

}  // namespace gk::status
