// Arbitrary bytes as a shapefile main file through the record walker of vokshp_tr, on memory:
// every count, length and offset of the file is outside input. The walker must end in a
// result, read only inside the input and write only inside the output (which has the input's
// layout, so its size), whatever the bytes. The transformation is a cheap affine map, and the
// first byte picks the two-dimensional flag and a vertex at which the map fails.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "translators/shp_walk.hpp"

namespace {

class MemSource final : public gk::shp::Source {
 public:
  MemSource(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::uint64_t size() const override { return size_; }
  bool read(std::uint64_t off, void* dst, std::size_t n, int) override {
    if (off > size_ || n > size_ - off) return false;
    std::memcpy(dst, data_ + off, n);
    return true;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
};

class MemSink final : public gk::shp::Sink {
 public:
  explicit MemSink(std::size_t size) : bytes_(size) {}
  bool write(std::uint64_t off, const void* src, std::size_t n, int) override {
    // The output keeps the input's offsets: a write outside them is a fault of the walker.
    if (off > bytes_.size() || n > bytes_.size() - off) std::abort();
    std::memcpy(bytes_.data() + off, src, n);
    return true;
  }
  bool flush() override { return true; }

 private:
  std::vector<std::uint8_t> bytes_;
};

class Affine final : public gk::shp::Points {
 public:
  explicit Affine(int fail_at) : fail_at_(fail_at) {}
  int transform(gk::shp::Chunk& c) override {
    if (c.n < 1 || c.n > gk::shp::kChunk) std::abort();
    for (int i = 0; i < c.n; ++i) {
      if (seen_++ == fail_at_) return -3;
      c.x[i] = 0.5 * c.x[i] + 1000.0;
      c.y[i] = 2.0 * c.y[i] - 7.0;
      if (c.zmode) c.z[i] += 1.0;
    }
    return 0;
  }

 private:
  int fail_at_;
  int seen_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::uint8_t flags = data[0];
  MemSource in(data + 1, size - 1);
  MemSink out(size - 1);
  Affine points((flags & 0x80) ? (flags & 0x3F) : -1);
  const gk::shp::WalkResult r = gk::shp::walk(in, out, (flags & 1) != 0, points);
  if (r.code == 0 && r.points < 0) std::abort();
  return 0;
}
