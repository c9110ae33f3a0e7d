// Helpers of the translator tests: a scratch directory, file helpers, external tools (GDAL,
// PROJ) run when present, and a plain reader of shapefile main files, written from the format
// description independently of the code under test.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "geokern.h"

namespace gk::test {

inline const std::filesystem::path kFixtures = std::filesystem::path(GEOKERN_TEST_SRC) /
                                               "translators" / "data";

// Binary mode keeps every byte as stored, so shapefile bytes and CRLF line ends survive. A file
// that cannot be opened yields an empty string, not a test failure.
inline std::string slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Replaces any earlier content of the file. The stream is a temporary, so it is flushed and closed
// before the function returns and the code under test can open the file at once.
inline void spit(const std::filesystem::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}

// Uses EXPECT because ASSERT cannot be used in a function that returns a value. After a failed
// conversion the test is marked failed but carries on with whatever the label then holds.
inline geo_lab label(const char* text) {
  geo_lab l{};
  EXPECT_EQ(conv_lab(text, &l, ""), CRD_LAB) << text;
  return l;
}

// A fresh directory for the test's files; the table directory is the bundled data.
class ScratchDir : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the X characters in place, so the template must be a writable array and
    // not a pointer to a literal.
    char tmpl[] = "/tmp/gk_translate_XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    // Must be read before the next line replaces the setting, since TearDown restores this value.
    old_tabdir_ = gettabdir();
    settabdir(GEOKERN_DATA_DIR "/");
  }
  void TearDown() override {
    settabdir(old_tabdir_.c_str());
    std::filesystem::remove_all(dir_);
  }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  // Copies the fixture data set shp/<name>.* into the scratch directory.
  std::string copy_set(const std::string& name, const std::string& as = "") const {
    const std::string to = as.empty() ? name : as;
    for (const char* ext : {".shp", ".shx", ".dbf", ".prj"}) {
      const auto from = kFixtures / "shp" / (name + ext);
      // Members absent from the fixture set are skipped, so a set without a .prj can still be
      // copied. The returned path ends in .shp whichever members were found.
      if (std::filesystem::exists(from))
        std::filesystem::copy_file(from, dir_ / (to + ext),
                                   std::filesystem::copy_options::overwrite_existing);
    }
    return path(to + ".shp");
  }

  std::filesystem::path dir_;
  std::string old_tabdir_;
};

// Standard output and exit status of a shell command.
struct Run {
  // Stays -1 when the shell cannot be started. Otherwise it holds the wait status from pclose, not
  // the bare exit code; on Linux exit code 1 reads as 256, while 0 still means success.
  int status = -1;
  std::string out;
};
inline Run run(const std::string& cmd) {
  Run r;
  FILE* p = ::popen((cmd + " 2>&1").c_str(), "r");
  if (p == nullptr) return r;
  char buf[4096];
  // Reads until end of file before pclose, so a command with much output does not block on a full
  // pipe or lose its reader.
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) r.out.append(buf, n);
  r.status = ::pclose(p);
  return r;
}
inline bool have_tool(const char* name) {
  return run(std::string("command -v ") + name + " >/dev/null").status == 0;
}

// ---------------------------------------------------------------------------------------------
// Main files read shape by shape, every number decoded from its bytes.

inline std::int32_t be32(const unsigned char* p) {
  return static_cast<std::int32_t>((std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) |
                                   (std::uint32_t{p[2]} << 8) | p[3]);
}
inline std::int32_t le32(const unsigned char* p) {
  return static_cast<std::int32_t>((std::uint32_t{p[3]} << 24) | (std::uint32_t{p[2]} << 16) |
                                   (std::uint32_t{p[1]} << 8) | p[0]);
}
// Collects the bytes from the last to the first, which gives the same 64-bit pattern on any host,
// then copies that pattern into the double without converting its value.
inline double led(const unsigned char* p) {
  std::uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
  double d;
  std::memcpy(&d, &v, 8);
  return d;
}
// Overwrites eight bytes in place and never grows the string, so at + 8 must not exceed its size.
// The other put functions need their four bytes in the same way.
inline void put_led(std::string& bytes, std::size_t at, double d) {
  std::uint64_t v;
  std::memcpy(&v, &d, 8);
  for (int i = 0; i < 8; ++i) bytes[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
inline void put_le32(std::string& bytes, std::size_t at, std::int32_t x) {
  const auto v = static_cast<std::uint32_t>(x);
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
inline void put_be32(std::string& bytes, std::size_t at, std::int32_t x) {
  const auto v = static_cast<std::uint32_t>(x);
  for (int i = 0; i < 4; ++i) bytes[at + 3 - i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

struct Shape {
  int type = 0;
  std::size_t offset = 0;           // of the shape type in the file
  std::array<double, 4> box{};      // xmin, ymin, xmax, ymax (not for points)
  std::vector<std::int32_t> parts;  // and part types for multipatch
  std::vector<double> x, y, z, m;
  double zr[2] = {0, 0}, mr[2] = {0, 0};
  // Set by read_main alone; make_main decides by whether m is empty.
  bool has_m = false;
};
struct MainFile {
  int type = 0;
  // In bytes; the header stores it in 16-bit words.
  std::int64_t length = 0;
  std::array<double, 8> bounds{};  // xmin ymin xmax ymax zmin zmax mmin mmax
  std::vector<Shape> shapes;
  std::vector<std::pair<std::int32_t, std::int32_t>> records;  // number, content words
};

// Reads a well-formed main file (one shape per record).
inline MainFile read_main(const std::string& bytes) {
  MainFile f;
  const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
  f.type = le32(b + 32);
  f.length = 2LL * be32(b + 24);
  for (int i = 0; i < 8; ++i) f.bounds[i] = led(b + 36 + 8 * i);
  std::size_t pos = 100;
  // Stops at the length the header declares or at the end of the bytes, whichever comes first, so
  // bytes behind the declared length are not read as records.
  while (pos + 8 <= bytes.size() && static_cast<std::int64_t>(pos) < f.length) {
    const std::int32_t words = be32(b + pos + 4);
    f.records.emplace_back(be32(b + pos), words);
    // The content length counts 16-bit words without the 8-byte record header. A first record
    // holding a plain point has 10 words, so s is 108 and end is 128.
    const std::size_t s = pos + 8, end = s + 2 * static_cast<std::size_t>(words);
    Shape sh;
    sh.offset = s;
    sh.type = le32(b + s);
    std::size_t p = s + 4;
    // The last digit gives the geometry and the tens digit the extra values: 15 splits into 5 and
    // 1, 25 into 5 and 2. Type 31 would otherwise end in 1 and be read as a point.
    const int base = sh.type == 31 ? 5 : sh.type % 10, u = sh.type / 10;  // 31: parts and types
    std::size_t n = 0;
    if (sh.type == 0) {
      f.shapes.push_back(sh);
      pos = end;
      continue;
    }
    if (base == 1) {
      n = 1;
    } else {
      for (int i = 0; i < 4; ++i) sh.box[i] = led(b + p + 8 * i);
      p += 32;
      std::size_t np = 0;
      if (base == 8) {
        n = static_cast<std::size_t>(le32(b + p));
        p += 4;
      } else {
        np = static_cast<std::size_t>(le32(b + p));
        n = static_cast<std::size_t>(le32(b + p + 4));
        p += 8;
        for (std::size_t i = 0; i < np * (sh.type == 31 ? 2 : 1); ++i) sh.parts.push_back(le32(b + p + 4 * i));
        p += 4 * np * (sh.type == 31 ? 2 : 1);
      }
    }
    for (std::size_t i = 0; i < n; ++i) {
      sh.x.push_back(led(b + p + 16 * i));
      sh.y.push_back(led(b + p + 16 * i + 8));
    }
    p += 16 * n;
    // Doubles in one Z or M block: a minimum, a maximum and n values, or a single value without a
    // range for a point. Four vertices give 6 doubles, 48 bytes.
    const std::size_t w = base == 1 ? 1 : n + 2;
    // Reads the block at p and moves p past it, so Z must be taken before M.
    auto take = [&](double* range, std::vector<double>& v) {
      if (w >= 2) {
        range[0] = led(b + p);
        range[1] = led(b + p + 8);
        p += 16;
      }
      for (std::size_t i = 0; i < (w >= 2 ? w - 2 : 1); ++i) v.push_back(led(b + p + 8 * i));
      p += 8 * (w >= 2 ? w - 2 : 1);
    };
    if (u % 2 == 1) take(sh.zr, sh.z);
    // M is optional, so its presence is judged by the bytes left in the record. A Z point of 28
    // content bytes has none left after Z; one of 36 has exactly the 8 needed.
    if (u != 0 && end >= p + 8 * w) {
      sh.has_m = true;
      take(sh.mr, sh.m);
    }
    f.shapes.push_back(sh);
    pos = end;
  }
  return f;
}

// A main file of shapes (x, y, z, m and parts as given; boxes and ranges computed) and its
// index file, for records the fixtures do not have.
inline std::string make_main(int type, const std::vector<Shape>& shapes) {
  auto le = [](std::string& s, std::int32_t v) {
    s.resize(s.size() + 4);
    put_le32(s, s.size() - 4, v);
  };
  auto be = [](std::string& s, std::int32_t v) {
    s.resize(s.size() + 4);
    put_be32(s, s.size() - 4, v);
  };
  auto d = [](std::string& s, double v) {
    s.resize(s.size() + 8);
    put_led(s, s.size() - 8, v);
  };
  auto range = [](const std::vector<double>& v, double* lo, double* hi) {
    *lo = v.empty() ? 0 : *std::min_element(v.begin(), v.end());
    *hi = v.empty() ? 0 : *std::max_element(v.begin(), v.end());
  };
  std::string body;
  int number = 0;
  for (const Shape& sh : shapes) {
    std::string c;
    le(c, sh.type);
    const int base = sh.type == 31 ? 5 : sh.type % 10, u = sh.type / 10;
    if (sh.type != 0) {
      const std::size_t n = sh.x.size();
      if (base != 1) {
        double x0, x1, y0, y1;
        range(sh.x, &x0, &x1);
        range(sh.y, &y0, &y1);
        d(c, x0), d(c, y0), d(c, x1), d(c, y1);
        if (base == 8) {
          le(c, static_cast<std::int32_t>(n));
        } else {
          // For type 31 parts holds the start indices followed by the part types, so four entries
          // mean two parts.
          const std::size_t np = sh.type == 31 ? sh.parts.size() / 2 : sh.parts.size();
          le(c, static_cast<std::int32_t>(np));
          le(c, static_cast<std::int32_t>(n));
          for (std::int32_t p : sh.parts) le(c, p);
        }
      }
      for (std::size_t i = 0; i < n; ++i) d(c, sh.x[i]), d(c, sh.y[i]);
      auto values = [&](const std::vector<double>& v) {
        if (base != 1) {
          double lo, hi;
          range(v, &lo, &hi);
          d(c, lo), d(c, hi);
        }
        for (double x : v) d(c, x);
      };
      if (u % 2 == 1) values(sh.z);
      if (u != 0 && !sh.m.empty()) values(sh.m);
    }
    be(body, ++number);
    be(body, static_cast<std::int32_t>(c.size() / 2));
    body += c;
  }
  std::string h;
  be(h, 9994);
  for (int i = 0; i < 5; ++i) be(h, 0);
  // Total length in words, the 100 header bytes included. It lands at byte 24, after six 4-byte
  // integers, where read_main looks for it.
  be(h, static_cast<std::int32_t>((100 + body.size()) / 2));
  le(h, 1000);
  le(h, type);
  std::vector<double> xs, ys, zs, ms;
  for (const Shape& sh : shapes) {
    xs.insert(xs.end(), sh.x.begin(), sh.x.end());
    ys.insert(ys.end(), sh.y.begin(), sh.y.end());
    zs.insert(zs.end(), sh.z.begin(), sh.z.end());
    ms.insert(ms.end(), sh.m.begin(), sh.m.end());
  }
  double b[8];
  // The header order is xmin, ymin, xmax, ymax, so X fills entries 0 and 2 and Y entries 1 and 3;
  // the Z and M pairs are adjacent.
  range(xs, &b[0], &b[2]);
  range(ys, &b[1], &b[3]);
  range(zs, &b[4], &b[5]);
  range(ms, &b[6], &b[7]);
  for (double v : b) d(h, v);
  return h + body;
}

// Starts from the main file's header, then adds an offset and a content length per record, both in
// words. The first record, at byte 100, gets offset 50.
inline std::string make_index(const std::string& main) {
  std::string x = main.substr(0, 100);
  const auto* b = reinterpret_cast<const unsigned char*>(main.data());
  std::size_t pos = 100;
  while (pos + 8 <= main.size()) {
    const std::int32_t words = be32(b + pos + 4);
    x.resize(x.size() + 8);
    put_be32(x, x.size() - 8, static_cast<std::int32_t>(pos / 2));
    put_be32(x, x.size() - 4, words);
    pos += 8 + 2 * static_cast<std::size_t>(words);
  }
  // Done last because the length depends on the number of entries: three records make 124 bytes,
  // stored as 62.
  put_be32(x, 24, static_cast<std::int32_t>(x.size() / 2));
  return x;
}

// The bytes of the fill value that stands for an unusable Z or M value.
inline bool is_fill(double d) {
  unsigned char b[8];
  std::memcpy(b, &d, 8);
  const unsigned char fill[8] = {0x81, 0x81, 0x81, 0x81, 0, 0, 0, 0};
  return std::memcmp(b, fill, 8) == 0;
}

}  // namespace gk::test
