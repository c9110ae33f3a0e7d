// gtx2tab: converts a GTX geoid grid (the EGM96 15' grid of the proj-data package) into the
// text form of our tables and makes the binary table from it with tab_adm_f mode 'b'.
//
//   gtx2tab <grid.gtx> <table name> <coordinate label> [text file]
//
// Run it in the table directory: the table must be registered in manager.tab there, and the
// binary table is written there under its name. The text form is kept in the text file when
// one is named, else in a temporary file.
//
// GTX: a 40-byte big-endian head of four float64 (lower-left latitude and longitude, latitude
// step, longitude step, degrees) and two int32 (rows, columns), then float32 values
// (big-endian) row by row from south to north, west to east. A grid that spans the whole
// globe is written from longitude 0 to 360 with the first column repeated at 360, so that the
// table's first column lies at longitude 0.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <memory>
#include <vector>

#include "geokern.h"

namespace {

double be_f64(const unsigned char* p) {
  std::uint64_t u = 0;
  for (int k = 0; k < 8; ++k) u = u << 8 | p[k];
  double d;
  std::memcpy(&d, &u, 8);
  return d;
}
std::uint32_t be_u32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
         static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: gtx2tab <grid.gtx> <table name> <coordinate label> [text file]\n");
    return 2;
  }
  FILE* in = std::fopen(argv[1], "rb");
  if (in == nullptr) {
    std::fprintf(stderr, "gtx2tab: cannot open %s\n", argv[1]);
    return 1;
  }
  // Closes the input on every early return.
  std::unique_ptr<FILE, int (*)(FILE*)> in_guard(in, std::fclose);
  unsigned char head[40];
  if (std::fread(head, sizeof head, 1, in) != 1) {
    std::fprintf(stderr, "gtx2tab: %s: short head\n", argv[1]);
    return 1;
  }
  const double lat0 = be_f64(head), lon0 = be_f64(head + 8), dlat = be_f64(head + 16), dlon = be_f64(head + 24);
  const long rows = static_cast<std::int32_t>(be_u32(head + 32)), cols = static_cast<std::int32_t>(be_u32(head + 36));
  if (rows < 2 || cols < 2 || rows > 100000 || cols > 100000 || !(dlat > 0) || !(dlon > 0) ||
      !std::isfinite(lat0) || !std::isfinite(lon0) || !std::isfinite(dlat) || !std::isfinite(dlon)) {
    std::fprintf(stderr, "gtx2tab: %s: implausible head\n", argv[1]);
    return 1;
  }
  // The file must hold exactly the values its head announces, checked before any allocation,
  // so a damaged head cannot ask for gigabytes.
  const long long want = 40 + static_cast<long long>(rows) * cols * 4;
  if (std::fseek(in, 0, SEEK_END) != 0 || std::ftell(in) != want || std::fseek(in, 40, SEEK_SET) != 0) {
    std::fprintf(stderr, "gtx2tab: %s: file size does not match the head\n", argv[1]);
    return 1;
  }
  std::vector<unsigned char> raw(static_cast<std::size_t>(rows * cols) * 4);
  if (std::fread(raw.data(), raw.size(), 1, in) != 1) {
    std::fprintf(stderr, "gtx2tab: %s: fewer values than the head says\n", argv[1]);
    return 1;
  }
  in_guard.reset();
  auto value = [&](long r, long c) {
    const std::uint32_t u = be_u32(raw.data() + (static_cast<std::size_t>(r) * cols + c) * 4);
    float f;
    std::memcpy(&f, &u, 4);
    return f;
  };

  const bool global = std::fabs(cols * dlon - 360.0) < 1e-9;
  // First source column of the written grid, and the number of written columns.
  long first = 0, out_cols = cols;
  double west = lon0;
  if (global) {
    // fmod keeps the sign of -lon0 + 720: an origin east of 720 would give a negative column.
    first = (std::lround(std::fmod(-lon0 + 720.0, 360.0) / dlon) % cols + cols) % cols;
    out_cols = cols + 1;
    west = 0.0;
  }
  const double east = west + (out_cols - 1) * dlon;
  const double north = lat0 + (rows - 1) * dlat;

  const std::string text_name = argc > 4 ? argv[4] : std::string(argv[2]) + ".txt";
  FILE* text = std::fopen(text_name.c_str(), "w+");
  if (text == nullptr) {
    std::fprintf(stderr, "gtx2tab: cannot write %s\n", text_name.c_str());
    return 1;
  }
  std::fprintf(text, "#%s\n%.9g %.9g %.9g %.9g\n%.9g %.9g\n#%s\n", argv[2], lat0, north, west, east, dlat, dlon, argv[3]);
  for (long r = rows - 1; r >= 0; --r) {
    for (long k = 0; k < out_cols; ++k) {
      // %.9g keeps every float32 exactly.
      std::fprintf(text, k % 8 == 7 ? " %.9g\n" : " %.9g", static_cast<double>(value(r, (first + k) % cols)));
    }
    std::fputs("\n", text);
  }
  std::rewind(text);
  char report[GK_STATUS_LNG] = "";
  const int r = tab_adm_f(argv[2], 'b', 0, 1, "./", text, nullptr, report);
  std::fclose(text);
  if (argc <= 4) std::remove(text_name.c_str());
  if (r != 0) {
    std::fprintf(stderr, "gtx2tab: %s\n", report);
    return 1;
  }
  std::printf("gtx2tab: %s: %ld x %ld nodes, %.4f..%.4f N, %.4f..%.4f E\n", argv[2], rows, out_cols, lat0, north, west, east);
  return 0;
}
