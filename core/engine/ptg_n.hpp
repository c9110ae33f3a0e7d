// The transverse Mercator of ptg over a block of points, several points per instruction.
#pragma once

#include <cstddef>

#include "geokern.h"

namespace gk::engine {

// True when ptg_tm_n serves ptg(lab, direct, ...): a transverse Mercator label, checked
// directions (+-1, +-2).
bool ptg_tm_n_serves(const geo_lab* lab, int direct);

// ptg(lab, direct) for the points i < m with redo[i] false, in place in n and e. A point is
// written only when it is projected and its quick control confirms it (ptg's status 0 with
// the same outputs to the last bits or so); every other point gets redo[i] = true and is left
// to ptg, which alone reports. Runs the widest vector unit of the machine (chosen at run time).
void ptg_tm_n(const geo_lab* lab, int direct, double* n, double* e, bool* redo, std::size_t m);

// Name of the vector instruction set the kernels run on here ("AVX3" is AVX-512).
const char* simd_target();

}  // namespace gk::engine
