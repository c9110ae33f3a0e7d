// The Danish 1:25000 map sheet of a utm32_ed50 point. The main part of the country is divided
// in the GS system (with three areas whose sheets are shifted), Bornholm in utm33_ed50; sixteen
// 1:25000 sheets make one numbered 1:100000 sheet, whose quadrants I to IV are the 1:50000
// sheets and whose sub-quadrants NØ, SØ, SV, NV the 1:25000 sheets.
#include <cmath>
#include <cstdio>

#include "geokern.h"
#include "regional/map_sheet.hpp"

namespace gk::sheet {
namespace {

// Quadrant and sub-quadrant of the 1:25000 sheet at (c mod 4, r mod 4), Latin-1, and its code.
struct Designation {
  const char* text;
  int code;
};
constexpr Designation kDesignation[4][4] = {
    // [r mod 4][c mod 4]
    {{" III SV", 33}, {" III S\xD8", 32}, {" II SV", 23}, {" II S\xD8", 22}},
    {{" III NV", 34}, {" III N\xD8", 31}, {" II NV", 24}, {" II N\xD8", 21}},
    {{" IV SV", 43}, {" IV S\xD8", 42}, {" I SV", 13}, {" I S\xD8", 12}},
    {{" IV NV", 44}, {" IV N\xD8", 41}, {" I NV", 14}, {" I N\xD8", 11}}};

// The labels and the geoid set of the function, per thread (the set is never opened: no geoid
// handling is asked for). A label is read until it has been read once.
struct Labels {
  geo_lab utm32{}, gs{}, utm33{};
  bool utm32_ok = false, gs_ok = false, utm33_ok = false;
  geoid_set set{};
};
thread_local Labels g;

bool read(const char* text, geo_lab& lab, bool& ok) {
  if (!ok) ok = conv_lab(text, &lab, "") == CRD_LAB;
  if (!ok) std::fprintf(stderr, "\n***label ej kendt (conv_lab), %s\n", text);
  return ok;
}

int transform(const geo_lab& to, double& N, double& E) {
  double h = 0.0, gh = 0.0;
  return gd_trans(&g.utm32, &to, N, E, 0.0, &N, &E, &h, &gh, -1, &g.set, "", stderr);
}

}  // namespace

int name_sheet(int c, int r, int base, char* text) {
  const int m = 100 * (c / 4) + r / 4 + base;
  const Designation& d = kDesignation[r % 4][c % 4];
  if (text != nullptr) std::snprintf(text, kSheetText, "%d%s", m, d.text);
  return m * 100 + d.code;
}

int eastern(double N, double E, char* text) {
  if (E > 594200.0) return 4;
  if (N > 6448400.0) return 2;
  if (N < 5996400.0) return 3;
  if (E < 424400.0) E = 424401.0;
  const int c = static_cast<int>(std::trunc((E - 424400.0) / 14150.0 + 1.0)) - 1;
  const int r = static_cast<int>(std::trunc((N - 5996400.0) / 11300.0 + 1.0)) - 1;
  return name_sheet(c, r, 1710, text);
}

int main_grid(double x, double y, char* text) {
  constexpr double kWest = 197730.34386;  // y of the western edge (y grows westwards)
  constexpr double kSouth = -90391.0144;
  if (y > kWest) return 1;
  if (x > 361564.0576) return 2;
  if (x < kSouth) return 3;
  double dN = 0.0, dE = 0.0;
  const auto in = [&](double x0, double x1, double y0, double y1) {
    return x0 <= x && x <= x1 && y0 <= y && y <= y1;
  };
  if (in(271173.0432, 316368.5504, -28247.19198, 37662.92264)) {
    dE = 9415.0;
  } else if (in(184548.321066, 195847.197866, -80033.71061, -65910.11462) ||
             in(180782.0288, 192080.9056, -84741.57594, -70617.97995)) {
    dN = -3766.0;
    dE = 4707.0;
  } else if (in(241042.705068, 271173.0431, -56494.38396, -28247.19198)) {
    dN = 7532.0;
  }
  const int c = static_cast<int>(std::trunc((kWest + dE - y) / 14123.0 + 1.0)) - 1;
  const int r = static_cast<int>(std::trunc((x + dN - kSouth) / 11298.0 + 1.0)) - 1;
  return name_sheet(c, r, 1010, text);
}

}  // namespace gk::sheet

extern "C" GK_API int u32_to_map(double N, double E, char* text) {
  using namespace gk::sheet;
  if (text != nullptr) text[0] = '\0';
  // No sheet and no side for a point that is not one.
  if (!std::isfinite(N) || !std::isfinite(E)) return -1;
  if ((N < 5800000.0 || N > 6800000.0) && (E < 200000.0 || E > 1200000.0)) return -2;
  if (E < 370000.0) return 1;
  if (E > 990000.0) return 4;
  if (N > 6480000.0) return 2;
  if (N < 5990000.0) return 3;
  if (!read("utm32_ed50", g.utm32, g.utm32_ok)) return -1;
  if (E < 790000.0) {
    if (!read("gs", g.gs, g.gs_ok)) return -1;
    double x = N, y = E;
    if (transform(g.gs, x, y) != 0) return -1;
    if (y >= -197730.34386) return main_grid(x, y, text);
  }
  if (!read("utm33_ed50", g.utm33, g.utm33_ok)) return -1;
  double n = N, e = E;
  const int st = transform(g.utm33, n, e);
  if (st != 0) {
    std::fprintf(stderr, "retur : %d %7.5f %7.5f\n", st, n, e);
    return -1;
  }
  return eastern(n, e, text);
}
