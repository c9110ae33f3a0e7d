// gtc and the datum change of ctc over a block of points, several points per instruction.
#pragma once

#include <cstddef>

#include "geokern.h"

namespace gk::engine {

// True when gtc_n serves gtc(lab, direct, ...).
bool gtc_n_serves(const geo_lab* lab, int direct);

// gtc(lab, direct) for the points i < m with redo[i] false, in place in n, e and h. A point is
// written only when its control passes as in gtc (status 0, the same outputs but for the last
// bits); every other point gets redo[i] = true and is left to gtc, which alone reports.
void gtc_n(const geo_lab* lab, int direct, double* n, double* e, double* h, bool* redo,
           std::size_t m);

// ctc(in_lab, out_lab) for the points i < m with redo[i] false, in place, as gtc_n: a point
// whose controls of the similarity transformations all pass is written, every other gets
// redo[i]. False (nothing done) when ctc would refuse the labels.
bool ctc_n(const geo_lab* in_lab, const geo_lab* out_lab, double* x, double* y, double* z,
           bool* redo, std::size_t m);

}  // namespace gk::engine
