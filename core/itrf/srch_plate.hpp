// Internal to the ITRF functions: the per-thread memory of the plate search.
#pragma once

#include "geokern.h"

namespace gk::itrf {

// Forgets the plate found last by this thread (a new model or plate file is planned).
void forget_last_plate();
// The record index of the plate found last by this thread, -1 when none.
int last_plate_record();
// Changes whenever the search of this thread could answer a point differently: another plate
// found last, another plate file image or other records.
unsigned long plate_generation();

// A rectangle of latitudes and longitudes (radians): b0 <= B <= b1 and, unless any_lon,
// l0 <= L <= l1 with -pi <= l0 < l1 <= pi and l1 - l0 below half a turn.
struct PlateRegion {
  double b0, b1, l0, l1;
  bool any_lon;
};
// After a search that found record rec for (B, L): a rectangle about (B, L) within which every
// point gives rec again, as long as plate_generation() is unchanged. False when none is known
// (the point is placed by a polygon test). The records are the caller's of that search.
bool held_plate_region(const plate_info* plates, int rec, double B, double L, PlateRegion* out);

// srch_plate on the plate file that the thread's ITRF state holds open: the file is taken to
// stay the same until the state opens or closes one (and calls forget_last_plate).
int search_held_plate(const plate_info* plates, double B, double L, const plm_lab* model, hlm_par* plate_par,
                      char* report);

}  // namespace gk::itrf
