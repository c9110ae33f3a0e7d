// True distances and areas from the grid values of the Danish transverse Mercator grids (and
// UTM on ETRS89): the grid scale at a distance y from the central meridian is
// k0 (1 + y^2 / (2 R^2)), with 1/(2 R^2) = 1.226938801e-14 m^-2 for Denmark.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "geokern.h"

namespace {

constexpr double kHalfInvR2 = 1.226938801e-14;

struct Grid {
  double false_easting, scale;
};

// Only the character after "dktm" or "kp2000" decides within those families.
bool grid_of(const char* name, Grid& g) {
  if (name == nullptr) return false;
  if (std::strncmp(name, "dktm", 4) == 0) {
    switch (name[4]) {
      case '1': g = {200000, 0.99998}; return true;
      case '2': g = {400000, 0.99998}; return true;
      case '3': g = {600000, 0.99998}; return true;
      case '4': g = {800000, 1.0}; return true;
      default: return false;
    }
  }
  if (std::strncmp(name, "kp2000", 6) == 0) {
    switch (name[6]) {
      case 'j': g = {200000, 0.99995}; return true;
      case 's': g = {500000, 0.99995}; return true;
      case 'b': g = {900000, 1.0}; return true;
      default: return false;
    }
  }
  if (std::strcmp(name, "etrf89") == 0 || std::strcmp(name, "etrs89") == 0 ||
      std::strcmp(name, "euref89") == 0) {
    g = {500000, 0.9996};
    return true;
  }
  return false;
}

}  // namespace

extern "C" {

GK_API double sand_afst(const char* name, double dist, double E) {
  Grid g;
  if (!grid_of(name, g)) return -1;
  const double y = E - g.false_easting;
  return dist / (g.scale * (1 + y * y * kHalfInvR2));
}

GK_API double sand_areal(const char* name, const double* poly) {
  Grid g;
  if (!grid_of(name, g) || poly == nullptr) return -1;
  const double first = poly[0];
  int n = first >= 1 && first < 1e9 ? static_cast<int>(first) : 0;
  const double* p = poly + 1;  // p[2i] = N, p[2i+1] = E
  if (n > 1 && p[0] == p[2 * (n - 1)] && p[1] == p[2 * (n - 1) + 1]) --n;
  if (n <= 0) return 0;
  double sum = 0, emin = p[1], emax = p[1];
  for (int i = 0; i < n; ++i) {
    const int k = i + 1 == n ? 0 : i + 1;
    sum += (p[2 * i] + p[2 * k] - 2 * p[0]) * (p[2 * i + 1] - p[2 * k + 1]);
    emin = std::min(emin, p[2 * i + 1]);
    emax = std::max(emax, p[2 * i + 1]);
  }
  const double area = std::fabs(sum / 2);
  const double h = (emin + emax) / 2 - g.false_easting;
  return area * (3 - 2 * g.scale * (1 + h * h * kHalfInvR2));
}

}  // extern "C"
