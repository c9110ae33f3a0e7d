// The regional transformations as the driver sees them: one function per family, called
// through a pointer kept in the plan.
#pragma once

#include <cstdio>

#include "geokern.h"

namespace gk::driver {

// The calling contract of every regional function (the signature of ctc): from-label,
// to-label, N, E, H, out N, out E, out H, user text, stream; returns a status.
using RegionalFn = int (*)(const geo_lab* from, const geo_lab* to, double N, double E, double H,
                           double* Nout, double* Eout, double* Hout, const char* usertxt,
                           FILE* tr_error);

// The function of a regional kind: 1 and 3 Danish, 4 Greenland, 5 Faroese, 6 Estonian;
// null for any other kind.
RegionalFn regional_function(int kind);

}  // namespace gk::driver
