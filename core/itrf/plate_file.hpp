// The plate file "itrf_plat.bin": 64-byte little-endian plate area records up to one whose
// plate is 0 or less, then the polygons as float64 values {n, B1, L1, ..., Bn, Ln}. Shared by
// its writer (pla_adm_f), the reader of the area records (set_itrf_c) and the plate search.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <unordered_map>
#include <vector>

#include "geokern.h"

namespace gk::itrf {

inline constexpr int kAreaSize = 64;
// Values of one polygon that a reader holds: 2249 vertices.
inline constexpr long kPolyValues = 4500;

void decode_area(const unsigned char* p, plate_info& r);
void encode_area(const plate_info& r, unsigned char* p);
// Reads one area record at the current position of f.
bool read_area(std::FILE* f, plate_info& r);

// Bounding box of a polygon; empty (min > max) for one without vertices.
struct Box {
  double b0 = 1.0, b1 = -1.0, l0 = 1.0, l1 = -1.0;
  bool outside(double B, double L) const { return B < b0 || B > b1 || L < l0 || L > l1; }
};

// An image of a plate file in memory, its polygons found by file offset. Plate files are small
// (the bundled one is about 200 kB); a file beyond kMaxFile is not taken in. One thread uses
// an image (the polygon boxes are filled on first use).
class PlateImage {
 public:
  static constexpr long long kMaxFile = 64LL << 20;
  // The image of the open file f (its whole content, read from the start); null when it
  // cannot be read.
  static std::unique_ptr<PlateImage> load(std::FILE* f);

  // The polygon of `size` values at byte offset `adr`, or null when it does not lie wholly in
  // the file, is larger than kPolyValues, or its vertex count disagrees with its size. A size
  // of 0 gives the empty polygon. `box` receives its bounding box.
  const double* polygon(long long adr, long long size, Box* box) const;
  long long size() const { return static_cast<long long>(bytes_.size()); }

 private:
  std::vector<unsigned char> bytes_;
  std::vector<double> values_;  // the file as float64 from offset 0 (8-byte steps)
  struct Entry {
    long long size = 0;
    Box box;
  };
  mutable std::unordered_map<long long, Entry> boxes_;  // by offset, filled on first use
};

}  // namespace gk::itrf
