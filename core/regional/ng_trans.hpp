// The Greenland transformation's table, for programs that want to know before the first point
// whether it can run, and for tests that change the table directory.
#pragma once

#include <cstdio>

namespace gk::gr {

// Opens the correction table of the calling thread if it is not open: 1 when it is, else the
// status of the opening (-500 when missing or unreadable), reported as "ng_trans(table)" to
// tr_error.
int open_table(FILE* tr_error);
// Closes the calling thread's table and forgets its plan; the next call opens it again.
void reset();
// "nadggr96.06".
const char* table_name();

}  // namespace gk::gr
