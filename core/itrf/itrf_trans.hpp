// Internal to the ITRF functions: switches of itrf_trans for the tests.
#pragma once

namespace gk::itrf {

// Whether itrf_trans of this thread places a cartesian point by the rectangles of the plate
// found last (on by default); off, every point takes the conversion and the plate search.
void use_plate_regions(bool on);
// The points this thread has placed so.
long plate_region_hits();

}  // namespace gk::itrf
