// Level-ellipsoid constants from the defining constants of a geodetic reference system, and the
// item readers of def_grs.txt. Shared by set_grs and its tests.
#pragma once

#include <string_view>

#include "geokern.h"

namespace gk::ellipsoid {

inline constexpr double kGM = 398600500000000.0;     // "KM": the conventional GM
inline constexpr double kGMW84 = 398600441800000.0;  // "KMW84"
inline constexpr double kGeq = 9.78049;              // "GEQ"
inline constexpr double kOmega = 7.292115e-05;       // "OMEGA"

// Defining constants as read: mode 1 a, J2, GM, omg; mode 2 a, f, geq, omg; mode 3 a, f, GM,
// omg; mode 4 degree length, f, GM, omg. `second` is f, or 1/f when 1 or more; the special
// readings of ellipsoids 4, 7, 8 and 15 go by `nr`.
struct Defining {
  int nr = 0;
  int mode = 0;
  double first = 0.0;
  double second = 0.0;
  double third = 0.0;
  double fourth = 0.0;
};

// Fills every field of `out`; false for an illegal mode or constants without a level
// ellipsoid (then `out` is untouched). `toise` receives the metres per toise of a mode-4
// degree length given in toises, else 0.
bool level_ellipsoid(const Defining& d, grs* out, double* toise);

// A number item, all of it (strtod syntax).
bool number_item(std::string_view item, double* value);

// The third and fourth items of a data line (numbers or the words of the file format); false
// when the item is neither.
bool third_item(std::string_view item, double* value);
bool fourth_item(std::string_view item, double* value);

}  // namespace gk::ellipsoid
