// Planning of the Faroese state machine, apart from its execution so that the steps of any
// label pair can be inspected: the name table and the one 8 x 8 state/action table whose hub
// is utm29 on ETRS89.
#pragma once

#include "geokern.h"
#include "regional/dk_plan.hpp"

namespace gk::fe {

using dk::Cell;
using dk::Family;
using dk::family_size;

extern const Family kTable;  // [target][current]

// State of a coordinate label (0 utm29, 1 geo, 2 fke, 3 fu50, 4 fg50, 5 fk54, 6 fg54,
// 7 fk89), or -1 when the label is not listed or fails its kind's condition (utm29 and geo
// on "euref89" only, the others in region FE only).
int state_of(const crd_lab& c);

// The actions a walk from the input's state to the output's performs (the identity when
// the checksums are equal), at most max of them into actions; returns their number, or -1
// when a label is refused.
int plan_actions(const geo_lab* in, const geo_lab* out, int* actions, int max);

// True when a transformation between the two labels runs through a provisional table.
bool is_provisional(const geo_lab* in, const geo_lab* out);

}  // namespace gk::fe
