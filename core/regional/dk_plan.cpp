// Planning of the Danish state machine: names, families, their state/action tables and the
// walks of a label pair.
#include "regional/dk_plan.hpp"

#include <cmath>
#include <cstring>

#include "labels/latin1.hpp"

namespace gk::dk {
namespace {

// Family 0: 0 tc32_ed50, 1 geo_ed50, 2 utm32_ed50, 3 sb/sbf, 4 generic ED50, 5 tcgeo_ed50.
constexpr Cell kF0[] = {
    {0, 0},  {8, 2},  {30, 0}, {22, 2}, {9, 1},  {33, 0},  //
    {29, 2}, {0, 1},  {7, 1},  {22, 2}, {9, 1},  {33, 0},  //
    {29, 2}, {8, 2},  {0, 2},  {22, 2}, {9, 1},  {33, 0},  //
    {29, 2}, {8, 2},  {21, 3}, {0, 3},  {9, 1},  {33, 0},  //
    {29, 2}, {10, 4}, {7, 1},  {22, 2}, {35, 4}, {33, 0},  //
    {7, 5},  {34, 2}, {30, 0}, {22, 2}, {9, 1},  {0, 5},   //
};
// Family 1: 0 tc32_ed50, 1 s34j, 2 s34s, 3 os, 4 kk, 5 dks/rt90v/rt38v, 6 s34 (any zone).
constexpr Cell kF1[] = {
    {0, 0},  {2, 0},  {4, 0},  {18, 1}, {20, 2}, {28, 2}, {37, 0},  //
    {1, 1},  {0, 1},  {4, 0},  {18, 1}, {32, 0}, {32, 0}, {0, 6},   //
    {3, 2},  {2, 0},  {0, 2},  {32, 0}, {20, 2}, {28, 2}, {0, 6},   //
    {1, 1},  {17, 3}, {32, 0}, {0, 3},  {32, 0}, {32, 0}, {32, 0},  //
    {3, 2},  {32, 0}, {19, 4}, {32, 0}, {0, 4},  {28, 2}, {32, 0},  //
    {3, 2},  {32, 0}, {27, 5}, {32, 0}, {20, 2}, {31, 5}, {32, 0},  //
    {36, 6}, {0, 6},  {0, 6},  {32, 0}, {32, 0}, {32, 0}, {0, 6},   //
};
// Family 2: 0 tc32_ed50, 1 s45b, 2 utm32_ed50.
constexpr Cell kF2[] = {
    {0, 0},  {6, 0}, {30, 0},  //
    {5, 1},  {0, 1}, {30, 0},  //
    {29, 2}, {6, 0}, {0, 2},   //
};
// Family 3: 0 tc32_ed50, 1 gs, 2 utm32_ed50, 3 geo_gs.
constexpr Cell kF3[] = {
    {0, 0},  {14, 2}, {30, 0}, {24, 1},  //
    {29, 2}, {0, 1},  {13, 1}, {24, 1},  //
    {29, 2}, {14, 2}, {0, 2},  {24, 1},  //
    {29, 2}, {23, 3}, {13, 1}, {0, 3},   //
};
// Family 4: 0 tc32_ed50, 1 gsb, 2 utm32_ed50, 3 geo_gsb, 4 utm33_ed50.
constexpr Cell kF4[] = {
    {0, 0},  {16, 4}, {30, 0}, {26, 1}, {12, 2},  //
    {29, 2}, {0, 1},  {11, 4}, {26, 1}, {15, 1},  //
    {29, 2}, {16, 4}, {0, 2},  {26, 1}, {12, 2},  //
    {29, 2}, {25, 3}, {11, 4}, {0, 3},  {15, 1},  //
    {29, 2}, {16, 4}, {11, 4}, {26, 1}, {0, 4},   //
};

// The family number indexes kFamilies, and the state is both the row and the column of that
// family's table, so renumbering a state means changing table and list together.
struct NameEntry {
  const char* name;
  int8_t family;
  int8_t state;
};
// Names may share a state: dks, rt90v and rt38v are all state 5, and action 31 then tells them
// apart by name. State 6 of family 0 (crt_ed50) has no row or column in kF0, so callers must
// refuse it before walking.
constexpr NameEntry kNames[] = {
    {"tc32_ed50", 0, 0}, {"geo_ed50", 0, 1}, {"utm32_ed50", 0, 2}, {"sb", 0, 3},
    {"sbf", 0, 3},       {"dm", 0, 4},       {"tcgeo_ed50", 0, 5}, {"crt_ed50", 0, 6},
    {"s34j", 1, 1},      {"s34s", 1, 2},     {"os", 1, 3},         {"kk", 1, 4},
    {"dks", 1, 5},       {"rt90v", 1, 5},    {"rt38v", 1, 5},      {"s34", 1, 6},
    {"s45b", 2, 1},      {"gs", 3, 1},       {"geo_gs", 3, 3},     {"gsgeo", 3, 3},
    {"gsb", 4, 1},       {"geo_gsb", 4, 3},  {"gsbgeo", 4, 3},     {"utm33_ed50", 4, 4},
};

}  // namespace

const Family kFamilies[5] = {
    {kF0, static_cast<int>(sizeof kF0 / sizeof kF0[0])},
    {kF1, static_cast<int>(sizeof kF1 / sizeof kF1[0])},
    {kF2, static_cast<int>(sizeof kF2 / sizeof kF2[0])},
    {kF3, static_cast<int>(sizeof kF3 / sizeof kF3[0])},
    {kF4, static_cast<int>(sizeof kF4 / sizeof kF4[0])},
};

int family_size(const Family& f) {
  // A little above the count, so that an exact square never truncates to one less.
  const int s = static_cast<int>(std::sqrt(f.count + 0.5));
  // 36 entries give 6; 35 truncate to 5, and 25 differs from 35, so the result is 0.
  return s * s == f.count ? s : 0;
}

// The datum pointer points into the caller's name buffer and is valid only as long as that buffer.
void system_name(const crd_lab& c, char name[MLBLNG], const char** datum) {
  size_t len = strnlen(c.mlb, MLBLNG - 1);
  std::memcpy(name, c.mlb, len);
  name[len] = '\0';
  // h_ix counts from one: 11 keeps the first 10 characters. Zero or a position past the end cuts
  // nothing.
  if (c.h_ix > 0 && static_cast<size_t>(c.h_ix) - 1 < len) {
    len = static_cast<size_t>(c.h_ix) - 1;
    name[len] = '\0';
  }
  const int s = c.sepix;
  *datum = name + len;  // empty
  if (s >= 0 && static_cast<size_t>(s) < len) {
    // An upper-case letter at the separator position becomes an underscore, or ends the name when
    // nothing follows it, which leaves the datum empty.
    if (latin1::is_upper(static_cast<unsigned char>(name[s]))) {
      if (static_cast<size_t>(s) + 1 < len)
        name[s] = '_';
      else
        name[s] = '\0';
    }
    *datum = name[s] != '\0' ? name + s + 1 : name + s;
  }
  // The label reader writes "geo_gs" as "geogs" (predefined datum, separator dropped), which no
  // table entry matches; a geographic label of the GS modes takes its table name instead.
  if (c.cstm == 2 && (c.mode == 2 || c.mode == 3) && std::strcmp(name, "gsgeo") != 0 &&
      std::strcmp(name, "gsbgeo") != 0) {
    const char* gs = c.mode == 2 ? "geo_gs" : "geo_gsb";
    std::memcpy(name, gs, std::strlen(gs) + 1);
    *datum = name + 4;
  }
}

bool family_state(const char* name, const char* datum, int* family, int* state) {
  for (const NameEntry& e : kNames) {
    if (std::strcmp(name, e.name) == 0) {
      *family = e.family;
      *state = e.state;
      return true;
    }
  }
  // Reached only by unlisted names, so utm32_ed50 keeps its own state 2 while another projection
  // on ed50 becomes the generic state 4.
  if (std::strcmp(datum, "ed50") == 0) {
    *family = 0;
    *state = 4;
    return true;
  }
  return false;
}

PlanCore make_walks(int fi, int si, int fo, int so, bool same) {
  PlanCore p;
  if (same) fi = si = fo = so = 0;
  // utm32_ed50 is state 2 in families 0, 2, 3 and 4, so it can join the other side's family
  // without a new state number and skip the hub. utm32_ed50 to gs thus becomes one walk in family
  // 3, actions 13 and 0. Likewise utm33_ed50 (family 4, state 4) becomes the generic state 4 when
  // the other side is in family 0.
  if (fo >= 2 && fi == 0 && si == 2)
    fi = fo;
  else if (fi >= 2 && fo == 0 && so == 2)
    fo = fi;
  else if (fi == 4 && si == 4 && fo == 0)
    fi = 0;
  else if (fo == 4 && so == 4 && fi == 0)
    fo = 0;
  // Must follow the family changes above, so that utm33_ed50 counts as generic. Action 35 also
  // ends walks that reach state 4 through action 10; there the flag is false and the point is only
  // written out.
  p.direct_ed50 = fi == 0 && fo == 0 && si == 4 && so == 4;
  if (fi == fo) {
    p.walks[0] = {fi, si, so};
    p.n_walks = 1;
  } else if (fi == 0 && si == 0) {
    // State 0 is the hub tc32_ed50 in every family, so no walk to reach it is needed.
    p.walks[0] = {fo, 0, so};
    p.n_walks = 1;
  } else {
    p.walks[0] = {fi, si, 0};
    p.n_walks = 1;
    if (!(fo == 0 && so == 0)) p.walks[p.n_walks++] = {fo, 0, so};
  }
  return p;
}

// The result can exceed max, since surplus actions are counted but not stored. For s34j to gs the
// two walks give 2, 0, 29, 13, 0, so it returns 5.
int plan_actions(const char* from, const char* to, int* actions, int max) {
  const char* empty = "";
  const char* dfrom = std::strstr(from, "_");
  const char* dto = std::strstr(to, "_");
  int fi, si, fo, so;
  if (!family_state(from, dfrom ? dfrom + 1 : empty, &fi, &si) || (fi == 0 && si == 6)) return -1;
  if (!family_state(to, dto ? dto + 1 : empty, &fo, &so) || (fo == 0 && so == 6)) return -1;
  const PlanCore p = make_walks(fi, si, fo, so, std::strcmp(from, to) == 0);
  int n = 0;
  int last = -1;
  for (int w = 0; w < p.n_walks; ++w) {
    const Walk& wk = p.walks[w];
    const Family& f = kFamilies[wk.family];
    const int size = family_size(f);
    if (size == 0) return -1;
    int state = wk.start;
    // Bounds the walk should a table edit create a cycle.
    for (int guard = 0; guard < 16; ++guard) {
      const Cell c = f.table[size * wk.target + state];
      if (n < max) actions[n] = c.action;
      ++n;
      last = c.action;
      // Actions that write the output themselves count as the walk's last.
      const bool ends = c.action == 0 || c.action == 27 || c.action == 31 || c.action == 32 ||
                        c.action == 35;
      if (ends) break;
      state = c.next;
    }
    // Action 32 ends the whole call in run_walk too, so a second walk would never run.
    if (last == 32) break;
  }
  return n;
}

}  // namespace gk::dk
