// The reduced chain of etrs89_trans, open to the tests: the plan of a label pair and its run.
#pragma once

#include <cstdio>

#include "geokern.h"

namespace gk::etrs {

// Steps as numbered in the general driver: 2 projection to geographic, 6 geographic to
// projection, 9 nothing. With the shortcut, step 2 goes on with step 6. m is the ptg direction
// magnitude (1: geodetic latitude between the steps); conformal: both labels conformal.
struct Plan {
  int first = 9;
  int last = 9;
  bool shortcut = false;
  bool conformal = false;
  int m = 1;
};

// The plan between two coordinate labels of cstm 0..7.
Plan make_plan(const crd_lab& in, const crd_lab& out);

// Runs plan on (N, E); any step but 2, 6 and 9 zeroes the outputs and is refused with -5.
int run_plan(const Plan& plan, const geo_lab* in, const geo_lab* out, double N, double E,
             double* Nout, double* Eout, FILE* tr_error);

}  // namespace gk::etrs
