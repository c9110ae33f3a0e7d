// The plan of the transformation driver: up to four legs of elementary steps, each carrying
// the input point into one system (0 and 1: the geoid tables' systems, 2: the height-datum
// table's system, 3: the output system), and the height bookkeeping that goes with them.
//
// Planning parses bridge labels and may open tables, so gd_trans keeps the last plan and
// reuses it while the same label records come again unchanged.
#pragma once

#include <cstdint>
#include <cstdio>

#include "driver/regional.hpp"
#include "geokern.h"

namespace gk::driver {

// Steps, by number: 0 cartesian to geographic on the second bridge, 1 and 7 the regional
// function, 2 plane to geographic, 3 geographic to cartesian, 4 datum change, 5 cartesian to
// geographic, 6 geographic to plane, 8 geographic to cartesian on the second bridge, 9 none.
struct Leg {
  bool on = false;
  int first = 1;  // a leg whose first step exceeds its last has no steps
  int last = 0;
  bool shortcut = false;            // after step 2 go straight to step 6
  const geo_lab* in = nullptr;      // leg input label (the regional function's goal)
  const geo_lab* target = nullptr;  // leg target label
  // The regional part is kept per leg: a later leg that needs another regional family must
  // not change the labels and function an earlier leg runs with.
  const geo_lab* step_in = nullptr;  // label of steps 2, 3 and the source of step 4
  const geo_lab* reg_in = nullptr;   // source label of steps 1 and 7
  const geo_lab* bridge2 = nullptr;  // label of steps 0 and 8
  RegionalFn regional = nullptr;
  int kind = 0;
  int W = 0;  // 2 x (target national) + (input national)
};

// An engine call of the output leg, resolved at planning time.
struct FlatStep {
  enum Op : uint8_t { kPtg, kGtc, kCtc } op;
  int8_t dir;        // direction of ptg and gtc
  const geo_lab* a;  // the label of the call (the source label of a datum change)
  const geo_lab* b;  // the target label of a datum change
};

// Height characters: 'E' ellipsoidal, 'H' and 'N' above the geoid, '_' none.
struct Plan {
  Leg legs[4];
  // A plan whose only work is the output leg's projection, cartesian and datum steps (no
  // side legs, no regional or bridge steps, no height bookkeeping) runs as this flat list;
  // n_flat -1 when the plan needs the general path.
  FlatStep flat[5] = {};
  int n_flat = -1;
  enum FlatHeight : uint8_t { kHeightZero, kHeightIn, kHeightChain } flat_h = kHeightChain;
  // A plan whose heights go through the geoid and whose legs 0 and 3 are flat lists (no
  // regional or bridge steps, no height-datum leg, no cartesian input) runs blocks of points
  // through those lists and the geoid look-up between them; n_geo0 -1 when it does not.
  FlatStep geo0[5] = {};
  FlatStep geo3[5] = {};
  int n_geo0 = -1;
  int n_geo3 = 0;
  bool geo3_noop = false;  // leg 3 has the no-op step, which settles the output's height
  const geo_lab* in = nullptr;
  const geo_lab* out = nullptr;
  char in_hch = '_';
  char out_hch = '_';
  bool table_mode = false;
  bool height_flag = false;  // heights go through the geoid
  bool crt_input = false;    // the input's ellipsoidal height comes from its cartesian form
  int out_mode = 0;          // 1 output ellipsoidal height from the chain, 2 from cartesian
  int htype = 0;             // height-datum transformation type
  int geoid_hdtm = 0;        // height datum the geoid must realise; 0 any
  // Systems of the tables (in the Systems of the planning).
  const geo_lab* b0 = nullptr;
  const geo_lab* b1 = nullptr;
  const geo_lab* dh = nullptr;
  const geo_lab* dhs = nullptr;
  geoid_set* dh_set = nullptr;  // the driver's own set of the height-difference table
  char table_clab[MLBLNG] = "";  // table-value mode: the set's first table's system
};

// The systems of a plan's tables, parsed at planning: the geoid systems (b0 first, b1 for the
// retry), the height-difference table's system (dh) and its variant or the h_trans label
// (dhs). Each kept plan has its own, so one planning never changes what another plan runs on.
struct Systems {
  geo_lab b0{}, b1{}, dh{}, dhs{};
};

// Level of a coordinate system kind in the chain: 4 cartesian, 3 geographic, 2 projection,
// 1 national system; 0 for anything else.
constexpr int level(int cstm) {
  return cstm == 1 ? 4 : cstm == 2 ? 3 : (cstm >= 3 && cstm <= 7) ? 2 : (cstm >= 8 && cstm <= 15) ? 1 : 0;
}

// Height character of a coordinate label; a missing or unreadable one counts as '_'.
char height_char(const crd_lab& c);

// Height-datum difference at N, E from the plan's height-difference table (grid_val on the
// set that all threads share, taken in turn).
int dh_value(const Plan& p, double N, double E, double* value, char* report);

// Plans plan for the pair, its table systems parsed into sys. Returns 0, or the failure status
// (reported to tr_error).
int make_plan(Plan& plan, Systems& sys, const geo_lab* in, const geo_lab* out, int8_t request,
              geoid_set* set, const char* usertxt, FILE* tr_error);

}  // namespace gk::driver
