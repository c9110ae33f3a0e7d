// The binary table file: 64-byte little-endian head, rows of 16-node blocks. Shared by the
// table label reader, table administration and the table sets, so the layout lives in one place.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace gk::tables {

inline constexpr int kHeadSize = 64;
inline constexpr int kNodesPerBlock = 16;
// Largest row or column count accepted from a head; larger counts cannot match a real file.
inline constexpr double kMaxCount = 1.0e8;

// Fill values of padding nodes, by record type.
inline constexpr float kFillFloat = 9999.99f;
inline constexpr std::int32_t kFillInt = 2147483647;
inline constexpr double kFillDouble = 99999999.0;
// A node value above this has no data (float and integer tables).
inline constexpr double kHoleLimit = 9998.0;

inline std::int32_t get_i32(const unsigned char* p) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
                                   static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24);
}
inline double get_f64(const unsigned char* p) {
  std::uint64_t u = 0;
  for (int k = 7; k >= 0; --k) u = u << 8 | p[k];
  double d;
  std::memcpy(&d, &u, 8);
  return d;
}
inline float get_f32(const unsigned char* p) {
  const std::uint32_t u = static_cast<std::uint32_t>(get_i32(p));
  float f;
  std::memcpy(&f, &u, 4);
  return f;
}
inline void put_i32(unsigned char* p, std::int32_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  for (int k = 0; k < 4; ++k) p[k] = static_cast<unsigned char>(u >> (8 * k));
}
inline void put_f64(unsigned char* p, double d) {
  std::uint64_t u;
  std::memcpy(&u, &d, 8);
  for (int k = 0; k < 8; ++k) p[k] = static_cast<unsigned char>(u >> (8 * k));
}
inline void put_f32(unsigned char* p, float f) {
  std::uint32_t u;
  std::memcpy(&u, &f, 4);
  put_i32(p, static_cast<std::int32_t>(u));
}

// Row or column count from an extent and a step: trunc(extent / step + 1.1); -1 when the step
// is not positive or the count is out of reach of any file.
inline long grid_count(double extent, double step) {
  if (!(step > 0.0) || !std::isfinite(extent) || !std::isfinite(step)) return -1;
  const double n = extent / step + 1.1;
  if (!(n >= 0.0) || n > kMaxCount) return -1;
  return static_cast<long>(n);
}

struct Geometry {
  long n_max = 0, e_max = 0, estop = 0;
  long blk_size = 0, row_size = 0;
  long long file_size = 0;
};

// Layout of a grid of n_max x e_max nodes of `values` records of |rec_size| bytes.
inline Geometry layout(long n_max, long e_max, int values, int rec_size) {
  Geometry g;
  const long size = rec_size < 0 ? -static_cast<long>(rec_size) : rec_size;
  g.n_max = n_max;
  g.e_max = e_max;
  g.blk_size = size * kNodesPerBlock * values;
  g.estop = kNodesPerBlock * ((e_max + kNodesPerBlock - 1) / kNodesPerBlock);
  g.row_size = (g.estop / kNodesPerBlock) * g.blk_size;
  g.file_size = static_cast<long long>(n_max) * size * values * g.estop + kHeadSize;
  return g;
}

inline bool valid_rec_size(int rec_size) { return rec_size == 4 || rec_size == -4 || rec_size == 8 || rec_size == -8; }

// True when the record at p, a padding node, holds the fill value that the creator writes for
// the other four-byte record type than rec_size: the file was written as floats and is
// declared integers, or the reverse. (Padding that holds anything else proves nothing.)
inline bool is_other_fill_record(const unsigned char* p, int rec_size) {
  if (rec_size == 4) return get_i32(p) == kFillInt;
  if (rec_size == -4) {
    const float f = get_f32(p);
    return std::isfinite(f) && f > kHoleLimit;
  }
  return false;
}

inline const char* rec_type_name(int rec_size) {
  switch (rec_size) {
    case 8: case -8: return "double";
    case 4: return "float";
    case -4: return "int";
    case 1: return "unsigned byte";
    default: return "undef";
  }
}

inline int values_per_node(int lab_type) { return lab_type == 14 ? 3 : (lab_type == 15 || lab_type == 17) ? 2 : 1; }

}  // namespace gk::tables
