// geoxf -M LABEL [FILE...]: the Danish 1:25000 map sheet of every point.
//
// Points are read as by the transformer (coordinates of LABEL first, decimal degrees or
// metres, or values with their own unit; further columns kept), carried to utm32_ed50 by
// gd_trans and named by u32_to_map. Each point line is written back as it was read with two
// more columns: the sheet code (sheet number x 100 + quadrant and sub-quadrant code) and the
// sheet name ("1513 III SV", Latin-1 like every text of the library), or for a point beyond
// the covered area the side code and "west", "north", "south", "east" or "outside". A point
// that cannot be carried to utm32_ed50 gets "*" in both columns and its reason on standard
// error.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "../core/regional/provisional.hpp"
#include "geokern.h"
#include "geoxf_io.hpp"

namespace gk::geoxf {

// The two columns for a result of u32_to_map (-1: none).
inline void put_sheet(OutBuf& out, std::string_view sep, int code, const char* name) {
  static const char* const kSide[] = {"", "west", "north", "south", "east"};
  char col[16] = "*";
  if (code != -1) std::snprintf(col, sizeof col, "%d", code);
  if (code >= 1 && code <= 4) name = kSide[code];
  if (code == -2) name = "outside";
  if (code == -1) name = "*";
  out.put(sep);
  out.put(col);
  out.put(sep);
  out.put(name);
  out.put("\n");
}

// Names the sheet of every point of one stream; false when some line was not answered.
inline bool sheets_of(FILE* f, const char* file, const geo_lab& lab, OutBuf& out) {
  static const geo_lab utm32 = [] {
    geo_lab l{};
    conv_lab("utm32_ed50", &l, "");
    return l;
  }();
  const crd_lab& c = lab.u_c_lab;
  const bool angular = c.cstm == 2 || (c.cstm == 7 && c.mode == 6);
  const bool easting_first = c.p_seq == 1;
  Unit deg, metre;
  make_unit("dg", Kind::kAngle, 9, &deg);
  make_unit("m", Kind::kLength, 4, &metre);
  const Unit& u = angular ? deg : metre;
  const Kind kind = angular ? Kind::kAngle : Kind::kLength;
  // Geographic coordinates may end in their hemisphere letters.
  Hemisphere hemi[2] = {Hemisphere::kNone, Hemisphere::kNone};
  if (angular) {
    hemi[0] = easting_first ? Hemisphere::kEastWest : Hemisphere::kNorthSouth;
    hemi[1] = easting_first ? Hemisphere::kNorthSouth : Hemisphere::kEastWest;
  }
  static geoid_set set{};
  auto reader = std::make_unique<LineReader>(f);
  bool all = true;
  std::string_view line;
  while (reader->next(&line)) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const SplitLine s = split_line(line, 2);
    if (s.kind == LineKind::kEmpty || s.kind == LineKind::kComment) {
      out.put(line);
      out.put("\n");
      continue;
    }
    const std::string_view sep = s.sep.empty() ? std::string_view(" ") : s.sep;
    double v[2];
    const char* why = nullptr;
    int status = 0;
    if (reader->too_long()) {
      why = "line too long";
    } else if (s.kind == LineKind::kShort || !read_value(s.field[0], u, kind, &v[0], hemi[0]) ||
               !read_value(s.field[1], u, kind, &v[1], hemi[1])) {
      why = "expected two coordinates";
    } else {
      const double n = easting_first ? v[1] : v[0], e = easting_first ? v[0] : v[1];
      double N, E, H, g;
      const int st = gd_trans(&lab, &utm32, n, e, 0.0, &N, &E, &H, &g, -1, &set, "", nullptr);
      if (st >= ST_TOLERANCE) {
        char name[16] = "";
        const int code = u32_to_map(N, E, name);
        if (code != -1) {
          out.put(line);
          put_sheet(out, sep, code, name);
          continue;
        }
        why = "no sheet (transformation into the sheet systems failed)";
      } else {
        status = st;
        why = "not carried to utm32_ed50, status";
      }
    }
    out.put(line);
    put_sheet(out, sep, -1, "*");
    out.flush();
    if (status != 0)
      std::fprintf(stderr, "geoxf: %s:%ld: %s %d\n", file, reader->number(), why, status);
    else
      std::fprintf(stderr, "geoxf: %s:%ld: %s\n", file, reader->number(), why);
    all = false;
  }
  if (reader->error()) {
    out.flush();
    std::fprintf(stderr, "geoxf: %s: read error\n", file);
    return false;
  }
  return all;
}

// geoxf -M, results to the stream results: exit status 0 when every point line was answered (a
// sheet or a side), 1 otherwise.
inline int print_sheets(const geo_lab& lab, const std::vector<const char*>& files, FILE* results) {
  static OutBuf out(results);
  const std::uint64_t provisional_before = gk::regional::provisional_uses();
  bool all = true;
  for (const char* name : files) {
    if (std::strcmp(name, "-") == 0) {
      all = sheets_of(stdin, "<stdin>", lab, out) && all;
      continue;
    }
    FILE* f = std::fopen(name, "rb");
    if (f == nullptr) {
      out.flush();
      std::fprintf(stderr, "geoxf: cannot read %s\n", name);
      all = false;
      continue;
    }
    all = sheets_of(f, name, lab, out) && all;
    std::fclose(f);
  }
  out.flush();
  if (gk::regional::provisional_uses() != provisional_before)
    std::fprintf(stderr,
                 "geoxf: note: the sheets of the main grid pass through a provisional coefficient "
                 "table (see data/README.md); near sheet edges they are not certain\n");
  return all && !out.failed() ? 0 : 1;
}

}  // namespace gk::geoxf
