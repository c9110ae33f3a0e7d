// Planning of the Estonian state machine: names, families, their state/action tables and the
// walks of a label pair.
#include "regional/ee_plan.hpp"

#include <cstring>

#include "regional/ee_tables.hpp"

namespace gk::ee {
namespace {

// Family 0, between the hubs: 0 utm35, 1 eetm27, 2 tm27, 3 eelmne.
constexpr Cell kF0[] = {
    {0, 0},  {10, 0}, {11, 1}, {14, 0},  //
    {9, 1},  {0, 1},  {11, 1}, {14, 0},  //
    {9, 1},  {12, 2}, {0, 2},  {14, 0},  //
    {13, 3}, {10, 0}, {11, 1}, {0, 3},   //
};
// Family 1: 0 eetm27, 1 another eetm zone, 2 eegeo.
constexpr Cell kF1[] = {
    {0, 0}, {7, 2}, {2, 0},  //
    {1, 2}, {7, 2}, {8, 2},  //
    {1, 2}, {7, 2}, {0, 2},  //
};
// Family 2: 0 tm27, 1 tm24 or tm21, 2 geographic, all on eeold42.
constexpr Cell kF2[] = {
    {0, 0}, {7, 2}, {4, 0},  //
    {3, 2}, {7, 2}, {8, 2},  //
    {3, 2}, {7, 2}, {0, 2},  //
};
// Family 3: 0 eelmne, 1 eelmse, 2 geographic, all on eepv37.
constexpr Cell kF3[] = {
    {0, 0}, {7, 2}, {6, 0},  //
    {5, 2}, {0, 1}, {8, 1},  //
    {5, 2}, {7, 2}, {0, 2},  //
};

struct NameEntry {
  const char* name;
  int8_t family;
  int8_t state;
};
// Searched in order: the family-2 "geo" and "crt" (states 4 and 5) are placed by their datum
// below; the family-3 entries of the same names are never reached by name.
constexpr NameEntry kNames[] = {
    {"utm35", 0, 0},  {"eetm27", 1, 0}, {"eetm24", 1, 1}, {"eetm21", 1, 1}, {"eetm0", 1, 1},
    {"eetm1", 1, 1},  {"eetm2", 1, 1},  {"eegeo", 1, 2},  {"eecrt", 1, 3},  {"tm27", 2, 0},
    {"tm24", 2, 1},   {"tm21", 2, 1},   {"geo", 2, 4},    {"crt", 2, 5},    {"eelmne", 3, 0},
    {"eelmse", 3, 1}, {"geo", 3, 2},    {"crt", 3, 3},
};

}  // namespace

const Family kFamilies[4] = {
    {kF0, static_cast<int>(sizeof kF0 / sizeof kF0[0])},
    {kF1, static_cast<int>(sizeof kF1 / sizeof kF1[0])},
    {kF2, static_cast<int>(sizeof kF2 / sizeof kF2[0])},
    {kF3, static_cast<int>(sizeof kF3 / sizeof kF3[0])},
};

void split_system(const crd_lab& c, char name[MLBLNG], char datum[MLBLNG]) {
  size_t len = strnlen(c.mlb, MLBLNG - 1);
  // A joined height label is no part of the system.
  if (c.h_ix > 0 && static_cast<size_t>(c.h_ix) - 1 < len) len = static_cast<size_t>(c.h_ix) - 1;
  const size_t sep =
      c.sepix >= 0 && static_cast<size_t>(c.sepix) < len ? static_cast<size_t>(c.sepix) : len;
  std::memcpy(name, c.mlb, sep);
  name[sep] = '\0';
  const size_t d = sep < len ? len - sep - 1 : 0;
  if (d > 0) std::memcpy(datum, c.mlb + sep + 1, d);
  datum[d] = '\0';
}

Kind classify(const crd_lab& c, int* family, int* state) {
  char name[MLBLNG], datum[MLBLNG];
  split_system(c, name, datum);
  const NameEntry* hit = nullptr;
  for (const NameEntry& e : kNames)
    if (std::strcmp(name, e.name) == 0) {
      hit = &e;
      break;
    }
  if (hit == nullptr) return Kind::kUnknown;
  int f = hit->family, s = hit->state;
  switch (f) {
    case 0:
      if (std::strcmp(datum, "eeref89") == 0) return Kind::kEeref89;
      // utm35 is the machine's ETRS89 system: another datum would be taken for it.
      if (c.datum != 4 && c.datum != 5 && c.datum != 51) return Kind::kUnknown;
      break;
    case 2:
      if (s >= 4) {
        // geo and crt: the datum tells the family.
        if (std::strcmp(datum, "eeold42") == 0) {
          s -= 2;
        } else if (std::strcmp(datum, "eepv37") == 0) {
          s -= 2;
          f = 3;
        } else {
          return Kind::kUnknown;
        }
      } else if (std::strcmp(datum, "eeold42") != 0) {
        // A tm zone on another datum would be taken for the eeold42 one.
        return Kind::kUnknown;
      }
      break;
    default:
      break;
  }
  *family = f;
  *state = s;
  return s == 3 && f != 0 ? Kind::kCartesian : Kind::kSystem;
}

Plan make_plan(int fi, int si, int fo, int so, bool same) {
  Plan p;
  if (same) {
    p.walks[0] = {0, 0, 0};
    p.n_walks = 1;
  } else if (fi == fo) {
    p.walks[0] = {fi, si, so};
    p.n_walks = 1;
  } else {
    if (si != 0 && fi != 0) p.walks[p.n_walks++] = {fi, si, 0};
    p.walks[p.n_walks++] = {0, fi, fo};
    if (so != 0) p.walks[p.n_walks++] = {fo, 0, so};
  }
  return p;
}

int plan_actions(const geo_lab* in, const geo_lab* out, int* actions, int max) {
  if (in == nullptr || out == nullptr || in->u_hdr.lab_type != CRD_LAB ||
      out->u_hdr.lab_type != CRD_LAB)
    return -1;
  int fi, si, fo, so;
  if (classify(out->u_c_lab, &fo, &so) != Kind::kSystem ||
      classify(in->u_c_lab, &fi, &si) != Kind::kSystem)
    return -1;
  const Plan p = make_plan(fi, si, fo, so, in->u_c_lab.ch_sum == out->u_c_lab.ch_sum);
  int n = 0;
  for (int w = 0; w < p.n_walks; ++w) {
    const Walk& wk = p.walks[w];
    const Family& f = kFamilies[wk.family];
    const int size = family_size(f);
    if (size == 0) return -1;
    int state = wk.start;
    for (int guard = 0; guard < 16; ++guard) {
      const Cell c = f.table[size * wk.target + state];
      if (n < max) actions[n] = c.action;
      ++n;
      if (c.next == state) break;
      state = c.next;
    }
  }
  return n;
}

bool is_provisional(const geo_lab* in, const geo_lab* out) {
  int actions[48];
  const int n = plan_actions(in, out, actions, 48);
  for (int k = 0; k < n && k < 48; ++k) {
    switch (actions[k]) {
      case 9:
      case 10:
        if (k_eetmtu_1_fwd_provisional || k_eetmtu_1_inv_provisional) return true;
        break;
      case 11:
      case 12:
        if (k_eetmtu_2_fwd_provisional || k_eetmtu_2_inv_provisional) return true;
        break;
      case 13:
      case 14:
        if (k_eetmtu_3_fwd_provisional || k_eetmtu_3_inv_provisional) return true;
        break;
      default:
        break;
    }
  }
  return false;
}

}  // namespace gk::ee
