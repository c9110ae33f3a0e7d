// Planning of the Faroese state machine: names and the state/action table.
#include "regional/fe_plan.hpp"

#include <cstring>

#include "regional/ee_plan.hpp"
#include "regional/fe_tables.hpp"

namespace gk::fe {
namespace {

// States: 0 utm29, 1 geo (both ETRS89), 2 fke, 3 fu50, 4 fg50, 5 fk54, 6 fg54, 7 fk89.
constexpr Cell kT[] = {
    {0, 0},  {1, 0}, {3, 0}, {10, 0}, {12, 3}, {5, 0}, {8, 5}, {13, 0},  //
    {2, 1},  {0, 1}, {3, 0}, {10, 0}, {12, 3}, {5, 0}, {8, 5}, {13, 0},  //
    {4, 2},  {1, 0}, {0, 2}, {10, 0}, {12, 3}, {5, 0}, {8, 5}, {13, 0},  //
    {9, 3},  {1, 0}, {3, 0}, {0, 3},  {12, 3}, {5, 0}, {8, 5}, {13, 0},  //
    {9, 3},  {1, 0}, {3, 0}, {11, 4}, {0, 4},  {5, 0}, {8, 5}, {13, 0},  //
    {6, 5},  {1, 0}, {3, 0}, {10, 0}, {12, 3}, {0, 5}, {8, 5}, {13, 0},  //
    {6, 5},  {1, 0}, {3, 0}, {10, 0}, {12, 3}, {7, 6}, {0, 6}, {13, 0},  //
    {14, 7}, {1, 0}, {3, 0}, {10, 0}, {12, 3}, {5, 0}, {8, 5}, {0, 7},   //
};

struct NameEntry {
  const char* name;
  int8_t kind;  // 0: datum "euref89" required, 1: region FE required
  int8_t state;
};
// Each name occurs once, so the first match in state_of settles the label; state is both the row
// and the column of that system in kT.
constexpr NameEntry kNames[] = {{"utm29", 0, 0}, {"geo", 0, 1},  {"fke", 1, 2},  {"fu50", 1, 3},
                                {"fg50", 1, 4},  {"fk54", 1, 5}, {"fg54", 1, 6}, {"fk89", 1, 7}};

int16_t region_fe() {
  char prefix[4] = "FE", name[64] = "";
  return conv_rgn(-1, prefix, name);
}

}  // namespace

// Rows are targets and columns current states: 64 cells for 8 states. A cell holds the action to
// run and the state it leads to, and the diagonal cell, action 0 leading to itself, ends a walk.
const Family kTable{kT, static_cast<int>(sizeof kT / sizeof kT[0])};

int state_of(const crd_lab& c) {
  char name[MLBLNG], datum[MLBLNG];
  ee::split_system(c, name, datum);
  for (const NameEntry& e : kNames) {
    if (std::strcmp(name, e.name) != 0) continue;
    // The datum counts only for utm29 and geo; the other names are accepted on their region alone.
    const bool ok = e.kind == 0 ? std::strcmp(datum, "euref89") == 0 : c.region == region_fe();
    return ok ? e.state : -1;
  }
  return -1;
}

// Follows row so from column si until a cell leads to itself, and counts that last cell too. From
// fg54 to utm29 the cells are {8, 5}, {5, 0}, {0, 0}: actions 8, 5, 0 and a return of 3. The count
// can exceed max, so callers must bound their reads.
int plan_actions(const geo_lab* in, const geo_lab* out, int* actions, int max) {
  if (in == nullptr || out == nullptr || in->u_hdr.lab_type != CRD_LAB ||
      out->u_hdr.lab_type != CRD_LAB)
    return -1;
  int so = state_of(out->u_c_lab);
  int si = state_of(in->u_c_lab);
  if (so < 0 || si < 0) return -1;
  // Equal checksums reduce the plan to the single action 0.
  if (in->u_c_lab.ch_sum == out->u_c_lab.ch_sum) si = so = 0;
  const int size = family_size(kTable);
  int n = 0, state = si;
  // The longest walks, between fg50 and fg54, take five cells; the bound stops a table that never
  // settles.
  for (int guard = 0; guard < 16; ++guard) {
    const Cell c = kTable.table[size * so + state];
    if (n < max) actions[n] = c.action;
    ++n;
    if (c.next == state) break;
    state = c.next;
  }
  return n;
}

// A refused pair gives -1, skips the loop and returns false, so false does not mean that the
// labels are accepted.
bool is_provisional(const geo_lab* in, const geo_lab* out) {
  int actions[32];
  const int n = plan_actions(in, out, actions, 32);
  for (int k = 0; k < n && k < 32; ++k) {
    switch (actions[k]) {
      case 5:
      case 6:
        if (k_fk54tu_fwd_provisional || k_fk54tu_inv_provisional) return true;
        break;
      case 9:
      case 10:
        if (k_fu50tu_fwd_provisional || k_fu50tu_inv_provisional) return true;
        break;
      case 13:
      case 14:
        if (k_fk89tu_fwd_provisional || k_fk89tu_inv_provisional) return true;
        break;
      default:
        break;
    }
  }
  return false;
}

}  // namespace gk::fe
