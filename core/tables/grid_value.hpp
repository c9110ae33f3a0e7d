// grid_val with the height datum that a geoid must realise, for the transformation driver.
#pragma once

#include "geokern.h"

namespace gk::tables {

// Height datum of mean sea level: what a geoid table whose coordinate label names no height
// datum realises (the default height datum of the 'N' separator).
inline constexpr int kMslDatum = 202;

// Height datum that a geoid table realises: the one of its coordinate label, else msl.
inline int realised_height_datum(const tab_lab& t) { return t.h_dtm != 0 ? t.h_dtm : kMslDatum; }

// As grid_val, but a GEOID table is considered only when it realises height_datum (0: any).
// When geoid tables cover the point but none realises the datum: ST_TABLE_NONE, reported
// under "grid_val(height datum)".
int grid_value(const geo_lab* lab, geoid_set* set, double N, double E, double* value, char* report,
               int height_datum);

// grid_value for a look-up that goes cleanly: on a set already open, a value interpolated
// from four nodes with data. True with the value and the index of its table in the set, whose
// use (tab_lab::used) the caller counts once the point's value is kept; false, with nothing
// reported or counted, for anything else (grid_value then tells what it is).
bool grid_value_clean(const geo_lab* lab, geoid_set& set, double N, double E, double* value,
                      int height_datum, int* table);

}  // namespace gk::tables
