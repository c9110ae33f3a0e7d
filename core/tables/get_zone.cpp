// Zone number of a coordinate label: ties a table file's projection code to the coordinate
// label its manager entry names. The number is read from a fixed place of the mini-label and
// must agree exactly with the parameter that the label reader derived from it.
#include <cmath>
#include <cstring>
#include <numbers>

#include "geokern.h"

namespace {

constexpr int16_t kRegionGR = 18258;  // region number of the prefix "GR"
constexpr double kPi = std::numbers::pi;

bool is_danish_letter(unsigned char c) {
  return c == 0xC6 || c == 0xD8 || c == 0xC5 || c == 0xE6 || c == 0xF8 || c == 0xE5;
}

// Decimal number at mlb[pos] (at most `max_digits` digits; more digits make it invalid);
// -1 when there is none.
int zone_digits(const char* mlb, std::size_t pos, int max_digits) {
  const std::size_t len = strnlen(mlb, MLBLNG);
  if (pos >= len) return -1;
  const auto first = static_cast<unsigned char>(mlb[pos]);
  if (is_danish_letter(first) || first < '0' || first > '9') return -1;
  int value = 0, n = 0;
  for (std::size_t k = pos; k < len && mlb[k] >= '0' && mlb[k] <= '9'; ++k) {
    if (++n > max_digits) return -1;
    value = value * 10 + (mlb[k] - '0');
  }
  return value;
}

}  // namespace

extern "C" GK_API int get_zone(const crd_lab* lab) {
  if (lab == nullptr || lab->lab_type != CRD_LAB) return -4;
  const int cstm = lab->cstm, mode = lab->mode;
  if (cstm == 3 && (mode == -1 || mode == 0 || mode == 1 || mode == 13)) {
    const int z = zone_digits(lab->mlb, mode == 13 ? 7 : 3, 4);
    if (z < 1 || z > 60) return -3;
    return lab->L0 == (z - 30.5) / 30.0 * kPi ? z : -2;
  }
  if (cstm == 3 && (mode == 5 || mode == 6)) {
    const int z = zone_digits(lab->mlb, 4, 4);
    double e0;
    switch (z) {
      case 0: case 1: case 2: e0 = z * 1000000.0 + 250000.0; break;
      case 21: e0 = 4500000.0; break;
      case 24: e0 = 500000.0; break;
      case 27: e0 = 5500000.0; break;
      default: return -3;
    }
    return lab->E0 == e0 ? z : -2;
  }
  if (cstm == 3 && mode == 8) {
    const int z = zone_digits(lab->mlb, 2, 4);
    if (z != 21 && z != 24 && z != 27) return -3;
    return lab->L0 == z * kPi / 180.0 ? z : -2;
  }
  if (cstm == 5 && mode == 1) {
    if (lab->region != kRegionGR) return -1;
    const int z = zone_digits(lab->mlb, 2, 1);
    if (z < 1 || z > 8) return -3;
    return lab->B0 == (84.0 - 3.0 * z) / 180.0 * kPi ? z : -2;
  }
  return -1;
}
