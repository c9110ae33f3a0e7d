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
// The similarity transformations ctc(in_lab, out_lab) applies, in order: cic(shift[k], direct[k])
// for k < count. Point-independent; shifts of type 0 (no shift) are left out.
struct CtcSteps {
  int count = 0;
  const dtm_shift* shift[4] = {};
  int direct[4] = {};
};

// The steps of ctc for the pair; false when ctc would fail on the labels themselves (its
// reports are then ctc's to make).
bool ctc_steps(const geo_lab* in_lab, const geo_lab* out_lab, CtcSteps& steps);

int ctc_route(const BaseShifts& base, const geo_lab* in_lab, const geo_lab* out_lab, double X,
              double Y, double Z, double* Xout, double* Yout, double* Zout, const char* usertxt,
              FILE* tr_error);

}  // namespace gk::engine
