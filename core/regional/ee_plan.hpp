// Planning of the Estonian state machine, apart from its execution so that the steps of any
// label pair can be inspected: the name table, the four families' state/action tables and the
// up to three walks of a label pair (into the input family's hub, between the hubs, out to
// the output's state).
#pragma once

#include "geokern.h"
#include "regional/dk_plan.hpp"

namespace gk::ee {

using dk::Cell;
using dk::Family;
using dk::family_size;

// Family 0 links the hubs of families 1 (eetm27), 2 (tm27 on eeold42) and 3 (eelmne); its
// states are the families themselves, 0 being utm35.
extern const Family kFamilies[4];

struct Walk {
  int family = 0;
  int start = 0;
  int target = 0;
};

struct Plan {
  Walk walks[3];
  int n_walks = 0;
};

// The system name (mlb before the separator) and the datum part (after it, without a joined
// height label) of a coordinate label; the Faroese machine splits its labels the same way.
void split_system(const crd_lab& c, char name[MLBLNG], char datum[MLBLNG]);

// What a label is to the Estonian machine.
enum class Kind {
  kSystem,    // family and state set
  kUnknown,   // not listed (or a listed name on a datum the machine does not serve)
  kEeref89,   // utm35 written with the datum eeref89 (its region prefix is missing)
  kCartesian  // a cartesian system, which the machine refuses
};

// Family and state of a coordinate label.
Kind classify(const crd_lab& c, int* family, int* state);

// Walks of a pair of (family, state); same: the two labels have the same checksum.
Plan make_plan(int fi, int si, int fo, int so, bool same);

// The actions the plan of a label pair performs, at most max of them into actions; returns
// their number, or -1 when a label is refused.
int plan_actions(const geo_lab* in, const geo_lab* out, int* actions, int max);

// True when a transformation between the two labels runs through a provisional table.
bool is_provisional(const geo_lab* in, const geo_lab* out);

}  // namespace gk::ee
