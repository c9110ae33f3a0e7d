// Shapefile main files, record by record (layout of the ESRI Shapefile Technical Description).
//
// The output has the input's layout byte for byte: every record keeps its length and offset,
// so the index file stays valid. Only the vertices, the Z values (when transformed), the boxes,
// the Z ranges and unusable Z/M values change. Memory is fixed: vertices move in chunks of
// kChunk, everything else through a small copy buffer, and the file access is buffered per
// cursor (a record's Z values lie behind all of its points).
#include "translators/shp_walk.hpp"

#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace gk::shp {

namespace {

constexpr std::size_t kBlock = 1 << 16;

// Loops because pread may return fewer bytes than asked. A signal interruption is retried, while
// end of file (0) counts as failure like an error, so true means that all n bytes arrived.
bool pread_all(int fd, void* dst, std::size_t n, std::uint64_t off) {
  auto* p = static_cast<unsigned char*>(dst);
  while (n > 0) {
    const ssize_t r = ::pread(fd, p, n, static_cast<off_t>(off));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    p += r;
    n -= static_cast<std::size_t>(r);
    off += static_cast<std::uint64_t>(r);
  }
  return true;
}

// Counterpart of pread_all. After false, part of the range may already be in the file.
bool pwrite_all(int fd, const void* src, std::size_t n, std::uint64_t off) {
  const auto* p = static_cast<const unsigned char*>(src);
  while (n > 0) {
    const ssize_t r = ::pwrite(fd, p, n, static_cast<off_t>(off));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    p += r;
    n -= static_cast<std::size_t>(r);
    off += static_cast<std::uint64_t>(r);
  }
  return true;
}

// A buffered stretch of the file: data[0..len) stands for the bytes from offset start on, and len
// 0 means that nothing is held.
struct Block {
  std::uint64_t start = 0;
  std::size_t len = 0;
  std::unique_ptr<unsigned char[]> data{new unsigned char[kBlock]};
};

class FileSource final : public Source {
 public:
  explicit FileSource(int fd) : fd_(fd) {
    // The size is taken once, and a descriptor that cannot seek counts as empty. Moving the file
    // position does no harm here, since pread works from explicit offsets.
    const off_t end = ::lseek(fd, 0, SEEK_END);
    size_ = end > 0 ? static_cast<std::uint64_t>(end) : 0;
  }
  std::uint64_t size() const override { return size_; }
  bool read(std::uint64_t off, void* dst, std::size_t n, int slot) override {
    // Written as a subtraction because off + n could wrap around for a huge off and pass the test.
    if (off > size_ || n > size_ - off) return false;
    Block& b = block_[slot & 1];
    if (b.len > 0 && off >= b.start && off + n <= b.start + b.len) {
      std::memcpy(dst, b.data.get() + (off - b.start), n);
      return true;
    }
    // A request larger than a block could never be served from one, so it goes straight to the
    // caller's memory and leaves the block as it was.
    if (n > kBlock) return pread_all(fd_, dst, n, off);
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(kBlock, size_ - off));
    // The block is emptied before it is refilled, so a failed read cannot leave half-overwritten
    // data that a later call would take for valid.
    b.len = 0;
    if (!pread_all(fd_, b.data.get(), want, off)) return false;
    b.start = off;
    b.len = want;
    std::memcpy(dst, b.data.get(), n);
    return true;
  }

 private:
  int fd_;
  std::uint64_t size_ = 0;
  Block block_[2];
};

// Write-behind buffer with one block per slot. Bytes reach the descriptor when a block is
// displaced, overlapped by a newer write or flushed, so a failure may show up only in a later
// call. ok_ keeps it: once false, every later write and flush returns false too.
class FileSink final : public Sink {
 public:
  explicit FileSink(int fd) : fd_(fd) {}
  // The result is lost here, so a caller who needs to know whether the last bytes were written has
  // to call flush() first.
  ~FileSink() override { flush(); }
  bool write(std::uint64_t off, const void* src, std::size_t n, int slot) override {
    // A patch of bytes still buffered (a record's box, written after its points).
    for (Block& b : block_) {
      if (b.len > 0 && off >= b.start && off + n <= b.start + b.len) {
        std::memcpy(b.data.get() + (off - b.start), src, n);
        return ok_;
      }
    }
    Block& mine = block_[slot & 1];
    // Sequential writes collect in the block as long as they continue exactly at its end and still
    // fit.
    if (mine.len > 0 && off == mine.start + mine.len && mine.len + n <= kBlock) {
      std::memcpy(mine.data.get() + mine.len, src, n);
      mine.len += n;
      return ok_;
    }
    // Older bytes that the new ones overlap go out first, so the newer win.
    for (Block& b : block_)
      if (b.len > 0 && off < b.start + b.len && b.start < off + n) put(b);
    // What this slot still holds is written out before its block is reused for the new position.
    put(mine);
    if (n >= kBlock) {
      ok_ = pwrite_all(fd_, src, n, off) && ok_;
      return ok_;
    }
    mine.start = off;
    std::memcpy(mine.data.get(), src, n);
    mine.len = n;
    return ok_;
  }
  bool flush() override {
    put(block_[0]);
    put(block_[1]);
    return ok_;
  }

 private:
  void put(Block& b) {
    if (b.len == 0) return;
    ok_ = pwrite_all(fd_, b.data.get(), b.len, b.start) && ok_;
    b.len = 0;
  }
  int fd_;
  bool ok_ = true;
  Block block_[2];
};

// Byte order: shapefiles mix big-endian integers (file code, lengths, record numbers) with
// little-endian integers and doubles.
std::int32_t be32(const unsigned char* p) {
  // The bytes are widened to unsigned before shifting, so a first byte of 0x80 or more does not
  // shift into the sign of an int.
  return static_cast<std::int32_t>((std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) |
                                   (std::uint32_t{p[2]} << 8) | std::uint32_t{p[3]});
}
std::int32_t le32(const unsigned char* p) {
  return static_cast<std::int32_t>((std::uint32_t{p[3]} << 24) | (std::uint32_t{p[2]} << 16) |
                                   (std::uint32_t{p[1]} << 8) | std::uint32_t{p[0]});
}
double le_double(const unsigned char* p) {
  unsigned char b[8];
  // Goes through memcpy because the doubles in a record follow 4-byte fields and need not be
  // aligned for direct access.
  std::memcpy(b, p, 8);
  if constexpr (std::endian::native == std::endian::big) std::reverse(b, b + 8);
  double d;
  std::memcpy(&d, b, 8);
  return d;
}
void put_le_double(unsigned char* p, double d) {
  std::memcpy(p, &d, 8);
  if constexpr (std::endian::native == std::endian::big) std::reverse(p, p + 8);
}

// The value written for Z and M values that the input does not carry in a usable form.
constexpr unsigned char kFill[8] = {0x81, 0x81, 0x81, 0x81, 0, 0, 0, 0};

// The ones digit gives the kind of shape (1 point, 3 polyline, 5 polygon, 8 multipoint), the tens
// digit the variant (0 plain, 1 with Z, 2 with M). 31, the multipatch, stands outside this scheme
// but also carries Z.
bool known_type(int t) {
  switch (t) {
    case 0: case 1: case 11: case 21: case 3: case 13: case 23: case 5: case 15: case 25:
    case 8: case 18: case 28: case 31:
      return true;
    default:
      return false;
  }
}

// Boxes start inverted so that the first point sets them.
struct Range {
  double lo = 9.3e8, hi = -9.3e8;
  // Tells an empty range from a filled one; put_box and put_range write zeros while it is false.
  bool any = false;
  void add(double v) {
    lo = std::min(lo, v);
    hi = std::max(hi, v);
    any = true;
  }
  void merge(const Range& r) {
    // An empty range still holds its inverted start values, which must not enter the total, for
    // example from a shape with no points.
    if (!r.any) return;
    add(r.lo);
    add(r.hi);
  }
};

class Walker {
 public:
  Walker(Source& in, Sink& out, bool two_d, Points& points, WalkResult& r)
      : in_(in), out_(out), two_d_(two_d), points_(points), r_(r) {}

  // Checks and copies the header, then walks the records and finally patches the header with the
  // boxes gathered on the way. Returns 0 or the first failing status; output written up to then
  // stays as it is.
  int run() {
    unsigned char* h = r_.header;
    if (in_.size() < 100) return bad("\nMain file too short for its header (%llu bytes)", ull(in_.size()));
    if (!in_.read(0, h, 100, 0)) return read_failed();
    if (be32(h) != 9994) return bad("\nNot a shapefile main file (file code %d)", be32(h));
    const std::int32_t words = be32(h + 24);
    // Lengths in the header and in record headers count 16-bit words, so the smallest valid value,
    // 50, is the 100-byte header itself. Bytes of the file behind this length are not copied.
    const std::uint64_t length = 2 * static_cast<std::uint64_t>(static_cast<std::uint32_t>(words));
    if (words < 50 || length > in_.size())
      return bad("\nMain file length %lld in its header does not fit the file (%llu bytes)",
                 2LL * words, ull(in_.size()));
    type_ = le32(h + 32);
    if (!known_type(type_)) return unknown(type_);
    const double zmin = le_double(h + 68), zmax = le_double(h + 76);
    const double mmin = le_double(h + 84), mmax = le_double(h + 92);
    // Decided once from the header's ranges and applied to the whole file. A NaN fails these
    // comparisons as well and makes the values unusable. For M, a range of 0 to 0 also counts as
    // not usable.
    usable_z_ = zmin > -1e308 && zmax > -1e308;
    usable_m_ = mmin > -1e308 && mmax > -1e308 && !(mmin == 0.0 && mmax == 0.0);
    // An odd tens digit means that Z is present: 15 / 10 = 1 and 31 / 10 = 3 are odd, 25 / 10 = 2
    // is not.
    r_.zmode = (type_ / 10) % 2 == 1 && !two_d_;
    // The header goes out with its old boxes first, because the new ones are known only after the
    // last record.
    if (!put(0, h, 100)) return write_failed();

    std::uint64_t pos = 100;
    while (pos < length) {
      unsigned char rh[8];
      if (length - pos < 8) return bad("\nRecord header at byte %llu runs past the file length", ull(pos));
      if (!get(pos, rh, 8)) return read_failed();
      record_ = be32(rh);
      const std::int32_t content = be32(rh + 4);
      const std::uint64_t bytes = 2 * static_cast<std::uint64_t>(static_cast<std::uint32_t>(content));
      // pos + 8 is within length by the check above, so the subtraction cannot wrap.
      if (content < 0 || bytes > length - pos - 8)
        return bad("\nRecord %d: content length %lld runs past the file length", record_,
                   2LL * content);
      if (!put(pos, rh, 8)) return write_failed();
      std::uint64_t s = pos + 8;
      const std::uint64_t end = s + bytes;
      // A record may hold several shapes in a row. Each call of shape consumes at least the 4-byte
      // type and never passes end, so the loop finishes. A record without content is passed over.
      while (s < end)
        if (const int st = shape(s, end, &s); st != 0) return st;
      pos = end;
    }

    put_box(h + 36, box_x_, box_y_);
    if (r_.zmode) put_range(h + 68, box_z_);
    // The 48 bytes are the X/Y box (36 to 67) and the Z range (68 to 83). Without zmode the Z
    // range is still the input's, and the M range behind it is never changed.
    if (!put(36, h + 36, 48)) return write_failed();
    // Buffered writes may fail only now, so success is not reported before this.
    if (!out_.flush()) return write_failed();
    return 0;
  }

 private:
  using ull_t = unsigned long long;
  static ull_t ull(std::uint64_t v) { return static_cast<ull_t>(v); }

  // Formats the message for input that breaks the layout; text beyond 255 characters is cut off.
  // All such errors share the one status.
  int bad(const char* fmt, ...) {
    char buf[256];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    r_.message = buf;
    return kUnknownType;
  }
  int unknown(int type) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "\nUknown SHP Type %d", type);
    r_.message = buf;
    return kUnknownType;
  }
  int read_failed() {
    r_.message = "\nRead error in the main file";
    return kReadFailed;
  }
  int write_failed() {
    r_.message = "\nWrite error in the output main file";
    return kWriteFailed;
  }

  bool get(std::uint64_t off, void* dst, std::size_t n, int slot = 0) { return in_.read(off, dst, n, slot); }
  bool put(std::uint64_t off, const void* src, std::size_t n, int slot = 0) {
    return out_.write(off, src, n, slot);
  }

  // Copies n bytes at off unchanged (the check that they lie in the record is the caller's).
  int copy(std::uint64_t off, std::uint64_t n) {
    while (n > 0) {
      const std::size_t k = static_cast<std::size_t>(std::min<std::uint64_t>(n, sizeof buf_));
      if (!get(off, buf_, k)) return read_failed();
      if (!put(off, buf_, k)) return write_failed();
      off += k;
      n -= k;
    }
    return 0;
  }
  // count fill values at off.
  int fill(std::uint64_t off, std::uint64_t count) {
    while (count > 0) {
      // At most 512 values (4096 / 8) per pass.
      const std::size_t k = static_cast<std::size_t>(std::min<std::uint64_t>(count, sizeof buf_ / 8));
      for (std::size_t i = 0; i < k; ++i) std::memcpy(buf_ + 8 * i, kFill, 8);
      if (!put(off, buf_, 8 * k)) return write_failed();
      off += 8 * k;
      count -= k;
    }
    return 0;
  }

  static void put_box(unsigned char* p, const Range& x, const Range& y) {
    // A box of nothing is written as zeros, not as the inverted start values.
    put_le_double(p, x.any ? x.lo : 0.0);
    put_le_double(p + 8, y.any ? y.lo : 0.0);
    put_le_double(p + 16, x.any ? x.hi : 0.0);
    put_le_double(p + 24, y.any ? y.hi : 0.0);
  }
  static void put_range(unsigned char* p, const Range& z) {
    put_le_double(p, z.any ? z.lo : 0.0);
    put_le_double(p + 8, z.any ? z.hi : 0.0);
  }

  // One shape from s (inside a record ending at end); *next receives the offset behind it.
  int shape(std::uint64_t s, std::uint64_t end, std::uint64_t* next) {
    unsigned char b[44];
    if (end - s < 4) return bad("\nRecord %d: a shape type runs past the record", record_);
    if (!get(s, b, 4)) return read_failed();
    if (!put(s, b, 4)) return write_failed();
    const int type = le32(b);
    // A null shape is only its type and is allowed in a file of any type.
    if (type == 0) {
      *next = s + 4;
      return 0;
    }
    if (!known_type(type)) return unknown(type);
    if (type != type_)
      return bad("\nRecord %d: shape type %d in a file of type %d", record_, type, type_);
    const int u = type / 10;
    // A single point has neither box nor counts, so it keeps n = 1 and pre = 0 and skips the block
    // below.
    const bool point = type % 10 == 1 && type != 31;  // 31 is the multipatch
    const bool zmode = u % 2 == 1 && !two_d_;
    const std::uint64_t room = end - s - 4;
    std::uint64_t cur = s + 4;
    std::int64_t n = 1;
    std::uint64_t pre = 0;
    const std::uint64_t box_at = cur;
    if (!point) {
      const bool multipoint = type % 10 == 8;
      // The box takes 32 bytes, followed by the point count (36 in total) or by the part and point
      // counts (40).
      pre = multipoint ? 36 : 40;
      if (room < pre) return bad("\nRecord %d: the shape's counts run past the record", record_);
      if (!get(cur, b, pre)) return read_failed();
      std::int64_t parts = 0;
      if (multipoint) {
        n = le32(b + 32);
      } else {
        parts = le32(b + 32);
        n = le32(b + 36);
      }
      if (n < 0 || parts < 0)
        return bad("\nRecord %d: negative count of points (%lld) or parts (%lld)", record_,
                   static_cast<long long>(n), static_cast<long long>(parts));
      // A multipatch has two arrays of 4-byte entries, the part starts and the part types; the
      // other kinds have only the starts. The 64-bit product cannot overflow for a 32-bit count.
      const std::uint64_t arrays = static_cast<std::uint64_t>(parts) * (type == 31 ? 8 : 4);
      if (arrays > room - pre)
        return bad("\nRecord %d: %lld parts do not fit the record", record_,
                   static_cast<long long>(parts));
      // Still carries the input's box; the new one overwrites it once all points are through.
      if (!put(cur, b, pre)) return write_failed();
      if (const int st = copy_parts(cur + pre, parts, n); st != 0) return st;
      if (type == 31)
        if (const int st = copy(cur + pre + 4 * parts, 4 * static_cast<std::uint64_t>(parts)); st != 0)
          return st;
      pre += arrays;
    }
    // Doubles in a Z or M block: minimum, maximum and one value per point, or just the value for a
    // single point.
    const std::uint64_t w = point ? 1 : static_cast<std::uint64_t>(n) + 2;
    const bool with_z = u % 2 == 1;
    // For a Z polygon with 1 part and 5 points: pre is 40 + 4 = 44, the points take 80, w is 7 and
    // Z takes 56, so need is 180. M is left out because it may be absent.
    const std::uint64_t need = pre + 16 * static_cast<std::uint64_t>(n) + (with_z ? 8 * w : 0);
    if (need > room)
      return bad("\nRecord %d: %lld points do not fit the record", record_,
                 static_cast<long long>(n));
    const std::uint64_t pts = cur + pre;
    const std::uint64_t z_at = pts + 16 * static_cast<std::uint64_t>(n);  // Z range, or Z
    const std::uint64_t zv_at = point ? z_at : z_at + 16;                  // first Z value

    Range rx, ry, rz;
    unsigned char raw[16 * kChunk];
    for (std::int64_t i = 0; i < n; i += kChunk) {
      // 300 points go through as chunks of 128, 128 and 44.
      const int k = static_cast<int>(std::min<std::int64_t>(kChunk, n - i));
      const std::uint64_t at = pts + 16 * static_cast<std::uint64_t>(i);
      const std::uint64_t zat = zv_at + 8 * static_cast<std::uint64_t>(i);
      if (!get(at, raw, 16 * static_cast<std::size_t>(k))) return read_failed();
      for (int j = 0; j < k; ++j) {
        chunk_.x[j] = le_double(raw + 16 * j);
        chunk_.y[j] = le_double(raw + 16 * j + 8);
      }
      if (zmode) {
        // Slot 1 keeps the Z cursor in its own block; sharing slot 0 would make the two distant
        // positions displace each other in every chunk.
        if (!get(zat, zraw_, 8 * static_cast<std::size_t>(k), 1)) return read_failed();
        for (int j = 0; j < k; ++j) chunk_.z[j] = le_double(zraw_ + 8 * j);
      }
      chunk_.n = k;
      chunk_.zmode = zmode;
      // After -1 or -2 the walk goes on and writes whatever the chunk holds then. A lower status
      // is returned as it is, without a message.
      if (const int st = points_.transform(chunk_); st < -2) return st;
      for (int j = 0; j < k; ++j) {
        put_le_double(raw + 16 * j, chunk_.x[j]);
        put_le_double(raw + 16 * j + 8, chunk_.y[j]);
        rx.add(chunk_.x[j]);
        ry.add(chunk_.y[j]);
        if (zmode) {
          put_le_double(zraw_ + 8 * j, chunk_.z[j]);
          rz.add(chunk_.z[j]);
        }
      }
      if (!put(at, raw, 16 * static_cast<std::size_t>(k))) return write_failed();
      if (zmode && !put(zat, zraw_, 8 * static_cast<std::size_t>(k), 1)) return write_failed();
    }
    r_.points += n;
    box_x_.merge(rx);
    box_y_.merge(ry);
    if (!point) {
      unsigned char bb[32];
      put_box(bb, rx, ry);
      if (!put(box_at, bb, 32)) return write_failed();
    }

    std::uint64_t after = z_at;
    if (with_z) {
      // The Z values themselves were already written in the chunk loop, so only the range in front
      // of them is left, and a single point has none.
      if (zmode) {
        box_z_.merge(rz);
        if (!point) {
          unsigned char zr[16];
          put_range(zr, rz);
          if (!put(z_at, zr, 16)) return write_failed();
        }
      } else if (usable_z_) {
        if (const int st = copy(z_at, 8 * w); st != 0) return st;
      } else {
        std::uint64_t values = w;
        // With a range in front (w of 2 or more) the range becomes zeros and only the values
        // behind it are filled. For w = 7 that is 5 values from z_at + 16, for a single point one
        // value at z_at.
        if (w >= 2) {
          const unsigned char zero[16] = {};
          if (!put(z_at, zero, 16)) return write_failed();
          values = w - 2;
        }
        if (const int st = fill(z_at + 8 * (w - values), values); st != 0) return st;
      }
      after += 8 * w;
    }
    // M values are optional: present when the record holds them whole.
    if (u != 0 && end - after >= 8 * w) {
      const int st = usable_m_ ? copy(after, 8 * w) : fill(after, w);
      if (st != 0) return st;
      after += 8 * w;
    }
    *next = after;
    return 0;
  }

  // The parts array: each start a point index, in order, inside the shape (as readers require).
  int copy_parts(std::uint64_t off, std::int64_t parts, std::int64_t n) {
    std::int64_t previous = 0;
    for (std::int64_t i = 0; i < parts;) {
      const std::int64_t k = std::min<std::int64_t>(parts - i, sizeof buf_ / 4);
      const std::size_t bytes = 4 * static_cast<std::size_t>(k);
      if (!get(off, buf_, bytes)) return read_failed();
      for (std::int64_t j = 0; j < k; ++j) {
        const std::int64_t start = le32(buf_ + 4 * j);
        if (start < 0 || (start >= n && n > 0) || (i + j > 0 && start < previous))
          return bad("\nRecord %d: part %lld starts at point %lld of %lld", record_,
                     static_cast<long long>(i + j), static_cast<long long>(start),
                     static_cast<long long>(n));
        // Kept across passes, so the order is also checked between the last start of one buffer
        // and the first of the next.
        previous = start;
      }
      if (!put(off, buf_, bytes)) return write_failed();
      off += bytes;
      i += k;
    }
    return 0;
  }

  Source& in_;
  Sink& out_;
  bool two_d_;
  Points& points_;
  WalkResult& r_;
  int type_ = 0;
  // Number as stored in the record header, used for messages only; it is not checked for sequence.
  int record_ = 0;
  bool usable_z_ = false, usable_m_ = false;
  // Totals over all shapes, merged from each shape's own ranges and written into the header at the
  // end.
  Range box_x_, box_y_, box_z_;
  Chunk chunk_;
  unsigned char zraw_[8 * kChunk];
  unsigned char buf_[4096];
};

}  // namespace

std::unique_ptr<Source> file_source(int fd) { return std::make_unique<FileSource>(fd); }
// The descriptor has to stay open until the sink is destroyed, since its destructor may still
// write.
std::unique_ptr<Sink> file_sink(int fd) { return std::make_unique<FileSink>(fd); }

WalkResult walk(Source& in, Sink& out, bool two_d, Points& points) {
  WalkResult r;
  // On the heap because the walker carries its chunk and copy buffers, more than 8 KB, inside
  // itself. It refers to r, which therefore has to outlive it.
  auto w = std::make_unique<Walker>(in, out, two_d, points, r);
  r.code = w->run();
  // After a failure the bytes buffered so far are still written out. The result of this flush is
  // ignored so that the first error stays the one reported.
  if (r.code != 0) out.flush();
  return r;
}

}  // namespace gk::shp
