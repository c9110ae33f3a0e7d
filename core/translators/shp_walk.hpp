// The record walker of shapefile main files: copies a .shp record by record into a file of the
// same layout, handing every vertex to a transformation in chunks and rewriting the boxes and
// Z ranges. Separate from vokshp_tr so that tests and the fuzz target can drive it on memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace gk::shp {

// Positional access to the bytes of a file. Each cursor of the walker has its slot (0: the
// record stream, 1: the Z values behind the points), so that both are read and written in
// large blocks although they lie apart in the file.
class Source {
 public:
  virtual ~Source() = default;
  virtual std::uint64_t size() const = 0;
  // false when [off, off + n) is not inside the file or the read fails.
  virtual bool read(std::uint64_t off, void* dst, std::size_t n, int slot) = 0;
};

class Sink {
 public:
  virtual ~Sink() = default;
  virtual bool write(std::uint64_t off, const void* src, std::size_t n, int slot) = 0;
  // Writes out everything buffered; false when some write failed.
  virtual bool flush() = 0;
};

// Buffered positional reader and writer of an open file descriptor (not closed by them).
std::unique_ptr<Source> file_source(int fd);
std::unique_ptr<Sink> file_sink(int fd);

inline constexpr int kChunk = 128;

// Up to kChunk vertices: X, Y and, when zmode, Z. transform works in place.
struct Chunk {
  double x[kChunk];
  double y[kChunk];
  double z[kChunk];
  int n = 0;
  bool zmode = false;
};

class Points {
 public:
  virtual ~Points() = default;
  // 0, -1 or -2 to go on; a status below -2 stops the walk (the message is the caller's).
  virtual int transform(Chunk& chunk) = 0;
};

// Result codes (those of vokshp_tr).
inline constexpr int kUnknownType = -96;  // also a record that does not fit the file
inline constexpr int kWriteFailed = -97;
inline constexpr int kReadFailed = -98;

struct WalkResult {
  int code = 0;             // 0, a code above, or the stopping status of transform
  std::int64_t points = 0;  // vertices transformed
  unsigned char header[100] = {};  // the header written, boxes included
  bool zmode = false;       // heights were transformed
  std::string message;      // set for the codes above (not for a transform status)
};

// Walks the main file in into out (same offsets). two_d: Z values are copied, not transformed.
// Every count and length is checked against the record and the file before use, so any input
// ends in a result, never in a read or write outside the file or a buffer.
WalkResult walk(Source& in, Sink& out, bool two_d, Points& points);

}  // namespace gk::shp
