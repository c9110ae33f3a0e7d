/*
 * Packs and unpacks plate area records at fixed byte offsets, and hands out polygons from a memory
 * copy of a plate file. Loading keeps the raw bytes and decodes them again as consecutive doubles,
 * so a byte offset divided by 8 indexes a value. Polygon lookups then need no file access, but a
 * const lookup may still write to the box cache.
 */
#include "itrf/plate_file.hpp"

#include <sys/stat.h>

#include <cmath>
#include <cstring>

#include "tables/table_file.hpp"

namespace gk::itrf {

namespace tb = gk::tables;

namespace {
std::int16_t get_i16(const unsigned char* p) {
  // Bytes FF FF combine to 65535 and come out as -1, so negative plate numbers survive the
  // unsigned step.
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | p[1] << 8));
}
void put_i16(unsigned char* p, std::int16_t v) {
  const auto u = static_cast<std::uint16_t>(v);
  p[0] = static_cast<unsigned char>(u);
  p[1] = static_cast<unsigned char>(u >> 8);
}
}  // namespace

void decode_area(const unsigned char* p, plate_info& r) {
  r.plate = get_i16(p);
  r.type = get_i16(p + 2);
  r.poly_a_size = tb::get_i32(p + 4);
  r.poly_b_size = tb::get_i32(p + 8);
  r.poly_a_adr = tb::get_i32(p + 12);
  r.poly_b_adr = tb::get_i32(p + 16);
  r.cap_lat = tb::get_f64(p + 24);
  r.B_min = tb::get_f64(p + 32);
  r.B_max = tb::get_f64(p + 40);
  r.L_min = tb::get_f64(p + 48);
  r.L_max = tb::get_f64(p + 56);
}

void encode_area(const plate_info& r, unsigned char* p) {
  // Bytes 20 to 23 belong to no field; clearing the record first gives them a fixed value.
  std::memset(p, 0, kAreaSize);
  put_i16(p, r.plate);
  put_i16(p + 2, r.type);
  tb::put_i32(p + 4, r.poly_a_size);
  tb::put_i32(p + 8, r.poly_b_size);
  tb::put_i32(p + 12, r.poly_a_adr);
  tb::put_i32(p + 16, r.poly_b_adr);
  tb::put_f64(p + 24, r.cap_lat);
  tb::put_f64(p + 32, r.B_min);
  tb::put_f64(p + 40, r.B_max);
  tb::put_f64(p + 48, r.L_min);
  tb::put_f64(p + 56, r.L_max);
}

bool read_area(std::FILE* f, plate_info& r) {
  unsigned char buf[kAreaSize];
  // A short read leaves r unchanged.
  if (f == nullptr || std::fread(buf, sizeof buf, 1, f) != 1) return false;
  decode_area(buf, r);
  return true;
}

std::unique_ptr<PlateImage> PlateImage::load(std::FILE* f) {
  if (f == nullptr) return nullptr;
  struct stat st {};
  if (fstat(fileno(f), &st) != 0 || st.st_size < 0 || st.st_size > kMaxFile) return nullptr;
  auto img = std::make_unique<PlateImage>();
  img->bytes_.resize(static_cast<std::size_t>(st.st_size));
  // What the stream holds from an earlier read may be older than the file: dropped first (and
  // writes of an update stream handed to the file).
  std::fflush(f);
  if (std::fseek(f, 0, SEEK_SET) != 0) return nullptr;
  if (!img->bytes_.empty() && std::fread(img->bytes_.data(), img->bytes_.size(), 1, f) != 1) return nullptr;
  // Up to seven trailing bytes make no value: 20 bytes give two.
  img->values_.resize(img->bytes_.size() / 8);
  for (std::size_t k = 0; k < img->values_.size(); ++k) img->values_[k] = tb::get_f64(img->bytes_.data() + 8 * k);
  return img;
}

const double* PlateImage::polygon(long long adr, long long size, Box* box) const {
  static const double kEmpty[1] = {0.0};
  // Decided before adr is examined, so an empty polygon may carry any offset.
  if (size == 0) {
    if (box) *box = Box{};
    return kEmpty;
  }
  // Offsets of polygons are multiples of 8 in every file the writer makes; others are refused.
  if (size < 0 || size > kPolyValues || adr < 0 || adr % 8 != 0 || adr + 8 * size > this->size()) return nullptr;
  // The result points into values_, so it lives no longer than the image.
  const double* v = values_.data() + adr / 8;
  // The vertex count must fill the polygon exactly.
  if (!(v[0] >= 0.0) || v[0] != std::floor(v[0]) || 2.0 * v[0] + 1.0 != static_cast<double>(size)) return nullptr;
  if (box != nullptr) {
    auto it = boxes_.find(adr);
    if (it == boxes_.end() || it->second.size != size) {
      Entry e;
      e.size = size;
      const long n = static_cast<long>(v[0]);
      for (long k = 0; k < n; ++k) {
        const double b = v[1 + 2 * k], l = v[2 + 2 * k];
        // The first vertex seeds all four bounds, replacing the inverted defaults. A NaN there
        // stays, since later comparisons with it are false, and the check after the loop catches
        // it.
        if (k == 0 || b < e.box.b0) e.box.b0 = b;
        if (k == 0 || b > e.box.b1) e.box.b1 = b;
        if (k == 0 || l < e.box.l0) e.box.l0 = l;
        if (k == 0 || l > e.box.l1) e.box.l1 = l;
      }
      // A vertex that is no number makes the box useless: test every point.
      if (!(e.box.b0 <= e.box.b1 && e.box.l0 <= e.box.l1) && n > 0) e.box = Box{-INFINITY, INFINITY, -INFINITY, INFINITY};
      it = boxes_.insert_or_assign(adr, e).first;
    }
    *box = it->second.box;
  }
  return v;
}

}  // namespace gk::itrf
