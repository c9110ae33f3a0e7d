// Internal to the ITRF functions: the per-thread memory of the plate search.
#pragma once

#include "geokern.h"

namespace gk::itrf {

// Forgets the plate found last by this thread (a new model or plate file is planned).
void forget_last_plate();
// The record index of the plate found last by this thread, -1 when none.
int last_plate_record();
// srch_plate on the plate file that the thread's ITRF state holds open: the file is taken to
// stay the same until the state opens or closes one (and calls forget_last_plate).
int search_held_plate(const plate_info* plates, double B, double L, const plm_lab* model, hlm_par* plate_par,
                      char* report);

}  // namespace gk::itrf
