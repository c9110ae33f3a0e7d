// The Danish state machine's planning, apart from its execution so that the step sequence
// of any pair can be inspected: system names, the name table, the five families' state/action
// tables and the classification of a label pair into one or two walks.
#pragma once

#include <cstdint>

#include "geokern.h"

namespace gk::dk {

struct Cell {
  int16_t action;
  int16_t next;
};

struct Family {
  const Cell* table;  // [target][current], size x size
  int count;          // entries
};
extern const Family kFamilies[5];

// Side of a family's square table (states per row); 0 when its entry count is not a square.
int family_size(const Family& f);

// A walk: start state and the row of the target state in one family's table.
struct Walk {
  int family = 0;
  int start = 0;
  int target = 0;
};

struct PlanCore {
  Walk walks[2];
  int n_walks = 0;
  bool direct_ed50 = false;
};

// System name of a coordinate label (at most MLBLNG-1 characters) and its datum part.
void system_name(const crd_lab& c, char name[MLBLNG], const char** datum);

// Family and state of a system name; false when the name is neither listed nor on ED50.
bool family_state(const char* name, const char* datum, int* family, int* state);

// Walks of a pair of (family, state); same: the two labels have the same checksum.
PlanCore make_walks(int fi, int si, int fo, int so, bool same);

// The actions a plan would perform, the longitude window taken as open (action 33/34 take
// their inner branch): at most max entries into actions, returns their number, -1 when a
// name is refused (or a family's table is not square). Names as system_name forms them.
int plan_actions(const char* from, const char* to, int* actions, int max);

}  // namespace gk::dk
