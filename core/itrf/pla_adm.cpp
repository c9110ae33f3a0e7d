// Plate file administration: the binary plate file from its text description and back, point
// lists from lists of coordinate pairs, and closed loops assembled from pieces of numbered
// boundary lines. Texts and plate files are outside input: lines are read with a bounded
// reader, counts are checked against the limits of the plate search (polygons of at most 2249
// vertices, 54 plates), and a failure ends the call with its message.
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "geokern.h"
#include "itrf/plate_file.hpp"
#include "labels/textio.hpp"
#include "tables/table_file.hpp"

namespace {

namespace it = gk::itrf;
constexpr double kPi = std::numbers::pi;
constexpr double kDeg = kPi / 180.0;
// A polygon is stored as one array of doubles: the vertex count, then a latitude and a longitude
// for each vertex. Of kPolyValues doubles one goes to the count and two to each vertex.
constexpr long kMaxVertices = (it::kPolyValues - 1) / 2;  // 2249
// The area table has GK_PLATES records in all and one is needed to end it, so a plate can take any
// but the last.
constexpr int kMaxPlates = GK_PLATES - 1;                 // and the terminating record
constexpr std::size_t kLine = 256;
// Limits of the loop assembly: boundary lines and their points in all.
constexpr std::size_t kMaxLines = 10000;
constexpr std::size_t kMaxPoints = 1000000;

// The attribute lets the compiler check the arguments against the format. The text replaces what
// report held, is cut at GK_STATUS_LNG, and is dropped when report is null. The result is -1 in
// both cases, so callers can return the call itself.
int failure(char* report, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
int failure(char* report, const char* fmt, ...) {
  if (report != nullptr) {
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(report, GK_STATUS_LNG, fmt, ap);
    va_end(ap);
  }
  return -1;
}

// Next non-empty logical line (comments removed); false at the end of the stream or for a
// line that does not fit.
bool next_line(FILE* f, std::string& line) {
  char buf[kLine];
  int items = 0;
  for (;;) {
    // A negative result ends the reading for the end of the stream and for a failed line alike.
    // Callers can't tell the two apart and report both as a list that was not ended.
    if (gk::text::fgetln_n(buf, sizeof buf, &items, f) < 0) return false;
    std::size_t n = std::strlen(buf);
    while (n > 0 && (buf[n - 1] == '\n' || buf[n - 1] == '\r' || buf[n - 1] == ' ')) --n;
    std::size_t b = 0;
    while (b < n && buf[b] == ' ') ++b;
    // A line left empty once its spaces are off is skipped, so blank lines may stand anywhere in
    // the text without ending a list.
    if (b == n) continue;
    line.assign(buf + b, n - b);
    return true;
  }
}

// The leading integer of a text (letters after it, as in "1001p" or "-1z", are ignored);
// false when the text does not begin with one.
bool lead_int(const char* s, long& v, const char** rest) {
  char* end = nullptr;
  // strtol sets errno on overflow but does not clear it on success, so an old value would make a
  // good number fail.
  errno = 0;
  v = std::strtol(s, &end, 10);
  if (end == s || errno != 0) return false;
  while (*end != '\0' && *end != ' ') ++end;
  // rest points at the space or terminator after the number and its letters: "1001p 55.5" gives
  // 1001 and leaves " 55.5" for angles. s is a copy of the pointer, so a caller may pass the same
  // variable as s and as rest.
  if (rest != nullptr) *rest = end;
  return true;
}

// Angles of a text (default unit dg), radians.
bool angles(const char* s, double* out, int count) {
  for (int k = 0; k < count; ++k) {
    tpd desc{};
    int used = 0;
    out[k] = sgetg(s, &desc, &used, "dg");
    // A text with fewer angles than asked for fails here, with the earlier values already in out.
    // Callers must not use out after false.
    if (desc.gf == 0 || used <= 0 || !std::isfinite(out[k])) return false;
    s += used;
  }
  return true;
}

// Access to the plate file by absolute position. The stream has to be open for both writing and
// reading, since polygons reads back the records that build wrote. It is borrowed and not closed
// here.
struct Bin {
  FILE* f;
  char* report;
  int write_at(long pos, const void* data, std::size_t size) {
    // The seek is needed even when the position is already right: on a stream open for update, C
    // requires a positioning call between a read and a write.
    if (std::fseek(f, pos, SEEK_SET) != 0) return -1;
    return std::fwrite(data, size, 1, f) == 1 ? 0 : -1;
  }
  int read_at(long pos, void* data, std::size_t size) {
    if (std::fseek(f, pos, SEEK_SET) != 0) return -1;
    return std::fread(data, size, 1, f) == 1 ? 0 : -1;
  }
};

// Takes one list of polygons, for poly_a or poly_b. Each polygon goes to the end of the file, and
// its address and size are then written into the plate's area record. The polygons must come in
// the order of the records, because record only steps forward and the plate numbers are compared.
int polygons(FILE* in, Bin& bin, char which, long records, char* report) {
  const char* seq = which == 'a' ? "\n*** pla_adm_f: sequence error of info and poly_a"
                                 : "\n*** pla_adm_f: sequence error of info and poly_b";
  const char* read_err = which == 'a' ? "\n*** pla_adm_f: ERROR at read of info poly_a" : "\n*** pla_adm_f: ERROR at read of info poly_b";
  const char* write_info = which == 'a' ? "\n*** pla_adm_f: ERROR at write of info poly_a" : "\n*** pla_adm_f: ERROR at write of info poly_b";
  const char* write_poly = which == 'a' ? "\n*** pla_adm_f: ERROR at write of poly_a" : "\n*** pla_adm_f: ERROR at write of poly_b";
  const char* addr = which == 'a' ? "\n poly_a_addr " : "\n poly_b_addr ";
  std::string line;
  std::vector<double> values;
  long record = 0;
  for (;;) {
    if (!next_line(in, line)) return failure(report, "\n*** pla_adm_f: poly_%c list not ended ;", which);
    long number = 0;
    if (!lead_int(line.c_str(), number, nullptr)) return failure(report, "\n*** pla_adm_f: plate line %.40s not read ;", line.c_str());
    // A number of zero or less ends the list. It may come before each record has a polygon; only a
    // polygon beyond the last record, or for another plate than the record's, is an error.
    if (number <= 0) return 0;
    const long pos = record * it::kAreaSize;
    if (record >= records) return failure(report, "%s%s%2d%s%2ld ;", seq, "\n info_plate ", 0, "  poly_a_plate  = ", number);
    unsigned char raw[it::kAreaSize];
    if (bin.read_at(pos, raw, sizeof raw) != 0)
      return failure(report, "%s%s%8ld%s%4ld%s%4ld ;", read_err, "\n plate_info_adr ", pos, " plate  = ", number, " size = ",
                     static_cast<long>(it::kAreaSize));
    plate_info r{};
    it::decode_area(raw, r);
    if (r.plate != number) return failure(report, "%s%s%2d%s%2ld ;", seq, "\n info_plate ", r.plate, "  poly_a_plate  = ", number);
    // The first place is kept for the vertex count, which is known only when the polygon has
    // ended.
    values.assign(1, 0.0);
    for (;;) {
      if (!next_line(in, line)) return failure(report, "\n*** pla_adm_f: polygon of plate %ld not ended ;", number);
      long v = 0;
      const char* rest = nullptr;
      if (!lead_int(line.c_str(), v, &rest)) return failure(report, "\n*** pla_adm_f: vertex line %.40s not read ;", line.c_str());
      if (v <= 0) break;
      double bl[2];
      if (!angles(rest, bl, 2)) return failure(report, "\n*** pla_adm_f: vertex line %.40s not read ;", line.c_str());
      // The size is odd, 1 + 2n, so the integer division gives the n vertices held so far. The
      // test comes before the new pair is stored: vertex 2249 is taken and vertex 2250 refused.
      if (static_cast<long>(values.size() / 2) >= kMaxVertices)
        return failure(report, "\n*** pla_adm_f: polygon of plate %ld has more than %ld vertices ;", number, kMaxVertices);
      // For type 5 the longitudes are stored half a turn away from those in the text, 10 dg as 190
      // dg before v_red. list takes the half turn off again, so the two must be changed together.
      if (r.type == 5) bl[1] = v_red(bl[1] + kPi);
      values.push_back(bl[0]);
      values.push_back(bl[1]);
    }
    // Four vertices make 9 values: the count 4 and 8 coordinates, 72 bytes in the file.
    values[0] = static_cast<double>((values.size() - 1) / 2);
    if (std::fseek(bin.f, 0, SEEK_END) != 0) return failure(report, "%s", write_poly);
    // The end of the file is this polygon's address. The area table with its terminating record
    // must therefore be complete before the first polygon is added. A failed ftell gives a
    // negative address, which is caught before the write.
    const long at = std::ftell(bin.f);
    std::vector<unsigned char> bytes(values.size() * 8);
    for (std::size_t k = 0; k < values.size(); ++k) gk::tables::put_f64(bytes.data() + 8 * k, values[k]);
    if (at < 0 || std::fwrite(bytes.data(), bytes.size(), 1, bin.f) != 1)
      return failure(report, "%s%s%8ld%s%4ld%s%4ld ;", write_poly, addr, at, "  plate  = ", number, " size =",
                     static_cast<long>(values.size()));
    if (which == 'a') {
      // The size counts doubles, not bytes. In a file that began empty, 54 plates with two
      // polygons of 4499 doubles come to about 3.9 million bytes, so the address fits 32 bits.
      r.poly_a_size = static_cast<int32_t>(values.size());
      r.poly_a_adr = static_cast<int32_t>(at);
    } else {
      r.poly_b_size = static_cast<int32_t>(values.size());
      r.poly_b_adr = static_cast<int32_t>(at);
    }
    it::encode_area(r, raw);
    // The record is written after its polygon, so a failed polygon write leaves no record pointing
    // at it.
    if (bin.write_at(pos, raw, sizeof raw) != 0)
      return failure(report, "%s%s%8ld%s%4ld%s%4ld ;", write_info, "\n plate_info_addr ", pos, " plate  = ", number, " size = ",
                     static_cast<long>(it::kAreaSize));
    ++record;
  }
}

// Writes the binary plate file in a fixed order: area records from position 0, the terminating
// record, the poly_a polygons, then the poly_b polygons. The text must begin with a coordinate
// label and hold its lists in that same order.
int build(FILE* in, FILE* out, char* report) {
  if (in == nullptr || out == nullptr) return failure(report, "\n+++ mangler label\n");
  geo_lab lab;
  if (conv_lab("input", &lab, in) != CRD_LAB) return failure(report, "\n+++ mangler label\n");
  Bin bin{out, report};
  std::string line;
  int count = 0;
  for (;;) {
    if (!next_line(in, line)) return failure(report, "\n*** pla_adm_f: plate list not ended ;");
    long number = 0, type = 0;
    const char* rest = nullptr;
    if (!lead_int(line.c_str(), number, &rest)) return failure(report, "\n*** pla_adm_f: plate line %.40s not read ;", line.c_str());
    if (number <= 0) break;
    if (count >= kMaxPlates) return failure(report, "\n*** pla_adm_f: more than %d plates ;", kMaxPlates);
    double a[5];
    // The limits on number and type make the casts to int16_t below exact. The second lead_int
    // goes on where the first stopped, and the angles follow the type.
    if (number > GK_PLATES || !lead_int(rest, type, &rest) || type < 0 || type > 32767 || !angles(rest, a, 5))
      return failure(report, "\n*** pla_adm_f: plate line %.40s not read ;", line.c_str());
    plate_info r{};
    r.plate = static_cast<int16_t>(number);
    r.type = static_cast<int16_t>(type);
    // The text gives the five angles in this order, and list prints them in the same one. The
    // polygon addresses and sizes stay zero until polygons fills them in.
    r.cap_lat = a[0];
    r.B_min = a[1];
    r.B_max = a[2];
    r.L_min = a[3];
    r.L_max = a[4];
    unsigned char raw[it::kAreaSize];
    it::encode_area(r, raw);
    const long pos = static_cast<long>(count) * it::kAreaSize;
    if (bin.write_at(pos, raw, sizeof raw) != 0)
      return failure(report, "%s%s%8ld%s%4d%s%4ld ;", "\n*** pla_adm_f: ERROR at write of table", "\n plate_info_adr ", pos,
                     " plate  = ", r.plate, " size = ", static_cast<long>(it::kAreaSize));
    ++count;
  }
  // Plate number 0 marks the end of the table for read_areas.
  unsigned char stop[it::kAreaSize] = {};
  const long pos = static_cast<long>(count) * it::kAreaSize;
  if (bin.write_at(pos, stop, sizeof stop) != 0)
    return failure(report, "%s%s%8ld%s%4ld ;", "\n*** pla_adm_f: ERROR at write of table", "\n plate_info_stop_adr ", pos,
                   " plate  = 0 size = ", static_cast<long>(it::kAreaSize));
  if (polygons(in, bin, 'a', count, report) != 0) return -1;
  if (polygons(in, bin, 'b', count, report) != 0) return -1;
  // Buffered writes may fail only now, so the flush is tested before success is reported. The
  // stream stays open for the caller.
  if (std::fflush(out) != 0) return failure(report, "\n*** pla_adm_f: ERROR at write of table");
  return 0;
}

// The area records of a plate file, up to and including the terminating one.
int read_areas(FILE* in, std::vector<plate_info>& recs, char* report) {
  if (in == nullptr || std::fseek(in, 0, SEEK_SET) != 0)
    return failure(report, "%s%s%8ld%s%4d%s%4ld%s%d ;", "\n*** pla_adm_f: ERROR at read of info", "\n plate_info_adr ", 0L,
                   " plate  = ", 0, " size =", static_cast<long>(it::kAreaSize), " i = ", 0);
  // The terminating record is added to recs as well, so recs is not empty after success and users
  // must stop at a plate number of zero or less. A table without that record is refused after
  // GK_PLATES records.
  for (int k = 0; k < GK_PLATES; ++k) {
    plate_info r{};
    if (!it::read_area(in, r))
      return failure(report, "%s%s%8ld%s%4d%s%4ld%s%d ;", "\n*** pla_adm_f: ERROR at read of info", "\n plate_info_adr ",
                     static_cast<long>(k) * it::kAreaSize, " plate  = ", k > 0 ? recs.back().plate : 0, " size =",
                     static_cast<long>(it::kAreaSize), " i = ", k);
    recs.push_back(r);
    if (r.plate <= 0) return 0;
  }
  return failure(report, "\n*** pla_adm_f: no end of the plate table in %d records ;", GK_PLATES);
}

// Prints a plate file as text in the layout that build reads: label, plate lines, then the two
// polygon lists. An error in a polygon comes after part of the text has been written.
int list(FILE* in, FILE* out, char* report) {
  if (out == nullptr) return failure(report, "\n*** pla_adm_f: no output ;");
  std::vector<plate_info> recs;
  if (read_areas(in, recs, report) != 0) return -1;
  const tpd dg = *set_tpd("dg", 4, 4);
  std::fprintf(out, "\n\n# geo_euref89\n\n");
  // The terminating record is printed too: its plate number 0 is what ends the plate list when
  // build reads the text.
  for (const plate_info& r : recs) {
    std::fprintf(out, "\n%2d  %2d ", r.plate, r.type);
    const double a[5] = {r.cap_lat, r.B_min, r.B_max, r.L_min, r.L_max};
    for (int k = 0; k < 5; ++k) {
      if (k > 0) std::fputs("  ", out);
      fputg(out, a[k], &dg, "u");
    }
  }
  std::fputs("\n", out);
  auto image = it::PlateImage::load(in);
  for (char which : {'a', 'b'}) {
    for (const plate_info& r : recs) {
      if (r.plate <= 0) break;
      const long long adr = which == 'a' ? r.poly_a_adr : r.poly_b_adr;
      const long long size = which == 'a' ? r.poly_a_size : r.poly_b_size;
      std::fprintf(out, which == 'a' ? "\n\n* poly_a ;" : "\n* poly_b ;");
      std::fprintf(out, "\n\n%2d  ", r.plate);
      // A file that could not be loaded and a polygon that could not be had from it both give null
      // and end in the same failure.
      const double* poly = image ? image->polygon(adr, size, nullptr) : nullptr;
      if (poly == nullptr)
        return failure(report, "%s%s%8lld%s%4d%s%4lld ;", "\n*** pla_adm_f: ERROR at read of poly_a",
                       which == 'a' ? "\n poly_a_addr " : "\n poly_b_addr ", adr, " plate  = ", r.plate, " size = ", size);
      const long n = static_cast<long>(poly[0]);
      // For plate 7 the vertices count from 14001 in poly_a and from 7001 in poly_b. When the text
      // is read back only the sign of these numbers matters.
      long number = r.plate * (which == 'a' ? 2000L : 1000L) + 1;
      for (long k = 0; k < n; ++k, ++number) {
        std::fprintf(out, k == 0 ? "\n%5ldp  " : "\n%5ld   ", number);
        double L = poly[2 + 2 * k];
        if (r.type == 5) L = v_red(L - kPi);
        fputg(out, poly[1 + 2 * k], &dg, "u");
        std::fputs("  ", out);
        fputg(out, L, &dg, "u");
      }
      // Read back, "-1z" gives -1 and ends the polygon; the 0 after the last polygon ends the
      // list.
      std::fputs("\n-1z", out);
    }
    std::fputs("\n\n*END;\n 0\n", out);
  }
  std::fflush(out);
  return 0;
}

// A raw text line, at most kLine - 1 characters; false at the end or for a longer line.
bool raw_line(FILE* f, std::string& line, bool& too_long) {
  char buf[kLine];
  too_long = false;
  if (std::fgets(buf, sizeof buf, f) == nullptr) return false;
  std::size_t n = std::strlen(buf);
  // With a buffer of 256, a line of 254 characters and its newline just fits. A longer one leaves
  // no newline in the buffer; its rest is read away and the call still returns true, so callers
  // must test too_long as well.
  if (n == sizeof buf - 1 && buf[n - 1] != '\n') {
    too_long = true;
    int c;
    while ((c = std::fgetc(f)) != EOF && c != '\n') {
    }
  }
  while (n > 0 && (buf[n - 1] == '\n' || buf[n - 1] == '\r')) --n;
  line.assign(buf, n);
  return true;
}

// Turns blocks of "x,y" pairs into labelled point lists. A block is a number, its pairs and a line
// beginning with "end"; one more "end" or the end of the file closes the input. A block cut off by
// the end of the file is an error.
int point_lists(FILE* in, FILE* out, char* report) {
  if (in == nullptr || out == nullptr) return failure(report, "\n*** pla_adm_f: no input or output ;");
  std::string line;
  bool too_long = false;
  long blocks = 0, points = 0;
  for (;;) {
    // A block number, or "end".
    if (!raw_line(in, line, too_long)) break;
    if (too_long) return failure(report, "\n*** pla_adm_f: line too long ;");
    const auto b = line.find_first_not_of(" \t");
    if (b == std::string::npos) continue;
    if (line.compare(b, 3, "end") == 0) break;
    long k = 0;
    // The upper limit keeps the point numbers k * 1000 + i, at most 2000002249, within a 32-bit
    // long.
    if (!lead_int(line.c_str() + b, k, nullptr) || k < 0 || k > 2000000) return failure(report, "\n*** pla_adm_f: block number %.40s not read ;", line.c_str());
    ++blocks;
    std::fprintf(out, "\n\n# geo_euref89\n\n");
    long i = 0;
    for (;;) {
      if (!raw_line(in, line, too_long)) return failure(report, "\n*** pla_adm_f: block %ld not ended ;", k);
      if (too_long) return failure(report, "\n*** pla_adm_f: line too long ;");
      const auto c = line.find_first_not_of(" \t");
      if (c == std::string::npos) continue;
      if (line.compare(c, 3, "end") == 0) break;
      double x = 0.0, y = 0.0;
      // The comma must follow the first number directly; spaces are accepted before the second,
      // and text after it is ignored.
      if (std::sscanf(line.c_str(), "%lf,%lf", &x, &y) != 2 || !std::isfinite(x) || !std::isfinite(y))
        return failure(report, "\n*** pla_adm_f: pair %.40s not read ;", line.c_str());
      if (i >= kMaxVertices) return failure(report, "\n*** pla_adm_f: block %ld has more than %ld points ;", k, kMaxVertices);
      ++i;
      // The pair is written in reverse, y before x, because the lists hold latitude first. Point 1
      // of block 12 becomes 12001p, the letter marking the first point.
      std::fprintf(out, i == 1 ? "\n%8ldp  %9.5f dg   %9.5f dg" : "\n%8ld   %9.5f dg   %9.5f dg", k * 1000 + i, y, x);
    }
    points += i;
    std::fprintf(out, "\n-1z\n");
  }
  std::fprintf(out, "\n\nloops    : %6ld", blocks);
  std::fprintf(out, "\n\npoints   : %6ld", points);
  std::fflush(out);
  return 0;
}

// b and l run in parallel, one entry in each for a point, so the size of b serves for both.
struct BoundaryLine {
  long number = 0;
  std::vector<double> b, l;  // degrees
};

// Reads all boundary lines from in before the first loop of aux, since a loop may use the lines in
// any order and more than once. Both ends of a piece are looked up in memory.
int loops(FILE* in, FILE* aux, FILE* out, char* report) {
  if (in == nullptr || aux == nullptr || out == nullptr) return failure(report, "\n*** pla_adm_f: no input or output ;");
  std::vector<BoundaryLine> lines;
  std::size_t points = 0;
  std::string line;
  for (;;) {
    geo_lab lab;
    if (conv_lab("input", &lab, in) != CRD_LAB) break;
    BoundaryLine* cur = nullptr;
    for (;;) {
      if (!next_line(in, line)) break;
      long v = 0;
      const char* rest = nullptr;
      if (!lead_int(line.c_str(), v, &rest)) return failure(report, "\n*** pla_adm_f: point line %.40s not read ;", line.c_str());
      if (v <= 0) break;
      double bl[2];
      if (!angles(rest, bl, 2)) return failure(report, "\n*** pla_adm_f: point line %.40s not read ;", line.c_str());
      if (cur == nullptr) {
        if (lines.size() >= kMaxLines) return failure(report, "\n*** pla_adm_f: more than %zu lines ;", kMaxLines);
        lines.push_back(BoundaryLine{v / 1000, {}, {}});
        cur = &lines.back();
      }
      if (static_cast<long>(cur->b.size()) >= kMaxVertices || points >= kMaxPoints)
        return failure(report, "\n*** pla_adm_f: line %ld has too many points ;", cur->number);
      cur->b.push_back(bl[0] / kDeg);
      cur->l.push_back(bl[1] / kDeg);
      ++points;
    }
  }
  std::fprintf(out, "\n\npolygons : %6zu", lines.size());
  std::fprintf(out, "\n\npoints   : %6zu\n\n", points);
  long nloops = 0, written = 0;
  for (;;) {
    if (!next_line(aux, line)) break;
    long loop = 0;
    if (!lead_int(line.c_str(), loop, nullptr)) return failure(report, "\n*** pla_adm_f: loop line %.40s not read ;", line.c_str());
    if (loop <= 0) break;
    ++nloops;
    std::fprintf(out, "\n\n#geo_euref89\n");
    std::fprintf(out, "\n*loop nr   %3ld;\n", loop);
    for (;;) {
      if (!next_line(aux, line)) return failure(report, "\n*** pla_adm_f: loop %ld not ended ;", loop);
      long p = 0, q = 0;
      const char* rest = nullptr;
      if (!lead_int(line.c_str(), p, &rest)) return failure(report, "\n*** pla_adm_f: piece line %.40s not read ;", line.c_str());
      if (p <= 0) break;
      if (!lead_int(rest, q, nullptr)) return failure(report, "\n*** pla_adm_f: piece line %.40s not read ;", line.c_str());
      const BoundaryLine* bl = nullptr;
      // The search does not stop at a match, so of several lines with the same number the last one
      // read is used.
      for (const auto& c : lines)
        if (c.number == p / 1000) bl = &c;
      const long first = p % 1000, count = bl ? static_cast<long>(bl->b.size()) : 0;
      // A piece that can't be resolved is marked with +++ in the output and the work goes on. The
      // call still returns 0, so the output has to be searched for the mark.
      if (bl == nullptr) {
        std::fprintf(out, "\nLine NOT found :");
        std::fprintf(out, "%ld  %ld +++", p, q);
      } else if (first < 1 || first > count || q < 1 || q > count) {
        std::fprintf(out, "\nLine lim NOT found :");
        std::fprintf(out, "%ld  %ld +++", p, q);
      } else {
        // A last point below the first runs the line backwards, so neighbouring loops can share
        // one boundary in opposite directions.
        const long step = q >= first ? 1 : -1;
        // The end is tested after the print, so point q is included in both directions and a piece
        // with p and q on the same point prints it once. written runs on through all loops.
        for (long k = first;; k += step) {
          std::fprintf(out, "\n%5ld   %9.4f dg   %9.4f dg", ++written, bl->b[k - 1], bl->l[k - 1]);
          if (k == q) break;
        }
      }
      std::fprintf(out, "\n");
    }
    std::fprintf(out, "\n-1z\n");
  }
  std::fprintf(out, "\n\nloops    : %6ld", nloops);
  std::fprintf(out, "\n\npoints   : %6ld", written);
  std::fflush(out);
  return 0;
}

}  // namespace

// Returns 0 on success and -1 with a message on failure. The caller opens and closes the streams;
// aux_file is used by mode 'l' only, and mode 'b' needs an out_file that can also be read.
extern "C" GK_API int pla_adm_f(char mode, FILE* in_file, FILE* aux_file, FILE* out_file, char* report) {
  if (report != nullptr) report[0] = '\0';
  try {
    switch (mode) {
      case 'b': return build(in_file, out_file, report);
      case 't': return list(in_file, out_file, report);
      case 'a': return point_lists(in_file, out_file, report);
      case 'l': return loops(in_file, aux_file, out_file, report);
      default: return failure(report, "\npla_adm_f : illegal mode : %c\n", mode);
    }
  } catch (...) {
    // The strings and vectors can throw when memory runs out, and an exception must not leave a
    // function called from C.
    return failure(report, "\n*** pla_adm_f: out of memory ;");
  }
}
