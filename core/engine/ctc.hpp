// Datum change of cartesian coordinates: the route between the base datums.
#pragma once

#include <cstdio>

#include "geokern.h"

namespace gk::engine {

// The two shifts between base datums: ed50 (datum 2) and nwl9d (datum 3), each to datum 1.
// A type of 0 means the record was not defined and acts as no shift.
struct BaseShifts {
  dtm_shift ed50{};
  dtm_shift nwl9d{};
};

// ctc with explicit base shifts; ctc itself passes the records read once from def_dtm.txt.
int ctc_route(const BaseShifts& base, const geo_lab* in_lab, const geo_lab* out_lab, double X,
              double Y, double Z, double* Xout, double* Yout, double* Zout, const char* usertxt,
              FILE* tr_error);

}  // namespace gk::engine
