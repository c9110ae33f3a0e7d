// Helpers of the Estonian and Faroese tests: parsed labels, captured reports, the area-of-use
// grids and the cs2cs reference values of the table models.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "geokern.h"

namespace eefe {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDeg = kPi / 180.0;

// A parsed label, kept for the test program; null when the text does not parse.
inline const geo_lab* label(const std::string& text) {
  static std::map<std::string, geo_lab> cache;
  auto it = cache.find(text);
  if (it == cache.end()) {
    geo_lab lab{};
    if (conv_lab(text.c_str(), &lab, "") != CRD_LAB) return nullptr;
    it = cache.emplace(text, lab).first;
  }
  return &it->second;
}

inline bool geographic(const geo_lab* l) {
  return l->u_c_lab.cstm == 2;
}

// Metres per unit of a label's coordinates (radians taken on the ground).
inline double metres(const geo_lab* l) {
  return geographic(l) ? 6.4e6 : 1.0;
}

// The report a call writes to its stream, and its status.
template <class Call>
std::string report_of(Call call, int* status) {
  std::FILE* f = std::tmpfile();
  if (f == nullptr) return "";
  *status = call(f);
  std::rewind(f);
  char buf[2048];
  buf[std::fread(buf, 1, sizeof buf - 1, f)] = '\0';
  std::fclose(f);
  return buf;
}

// n x n points of a latitude/longitude box (degrees), projected with a label; the label's
// own datum is taken for the box (the areas are a few hundred metres larger or smaller).
inline std::vector<std::pair<double, double>> area(const char* lab, double lat0, double lat1,
                                                   double lon0, double lon1, int n) {
  std::vector<std::pair<double, double>> pts;
  const geo_lab* l = label(lab);
  if (l == nullptr) return pts;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      const double lat = (lat0 + (lat1 - lat0) * i / (n - 1)) * kDeg;
      const double lon = (lon0 + (lon1 - lon0) * j / (n - 1)) * kDeg;
      double N, E;
      if (ptg(l, -1, lat, lon, &N, &E, "", nullptr) == 0) pts.emplace_back(N, E);
    }
  return pts;
}

// One reference value of a table model: input and output (N, E).
struct Reference {
  std::string table;
  double N, E, Nm, Em;
};

// The cs2cs reference values of tests/regional/data/<file> (written by the table generators).
inline std::vector<Reference> references(const char* file) {
  std::vector<Reference> out;
  std::ifstream in(std::string(GEOKERN_TEST_SRC) + "/regional/data/" + file);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    Reference r;
    if (s >> r.table >> r.N >> r.E >> r.Nm >> r.Em) out.push_back(r);
  }
  return out;
}

}  // namespace eefe
