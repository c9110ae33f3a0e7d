// Sets of one table with several values per node: float32 tables of three (T3DTAB) or two
// (T2DTAB) values in a tab3d_set, float64 tables of two values (TDDTAB) in a tabdd_set. Both
// families are one design: a family's traits give the record, the values per node, the fill
// and hole values and the texts of its messages.
//
// A table file is outside input: conv_tab has checked its head and its exact size, and the
// record size is checked here against the pages before any block is read, so a block never
// lands beyond its page.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <string>

#include "geokern.h"
#include "tables/table_file.hpp"

namespace {

namespace tb = gk::tables;
constexpr double kTwoPi = 2.0 * std::numbers::pi;

struct Family3d {
  using Set = tab3d_set;
  using Record = float;
  static constexpr double kInit = 9998.0;
  static constexpr double kHole = 9998.0;
  static constexpr const char* kName = "tab3d_val";
  static constexpr const char* kSeekMsg = "\n*** tab3d_val: ERROR fseek tab3de %s";
  static constexpr const char* kInputMsg = "\n*** tab3d_val: ERROR input tab3de %s";
  static void count_msg(long offset, int got, int size) {
    std::printf("\n blokaddr %8ld number = %4d size = %4ld ;", offset, got, static_cast<long>(size));
  }
  static bool holds(int lab_type) { return lab_type == T3DTAB || lab_type == T2DTAB; }
  static bool fits(const tab_lab& t) { return holds(t.lab_type) && t.rec_size == 4; }
  static int values(const tab_lab& t) { return t.lab_type == T3DTAB ? 3 : 2; }
  static double get(const unsigned char* p) { return tb::get_f32(p); }
};

struct FamilyDd {
  using Set = tabdd_set;
  using Record = double;
  static constexpr double kInit = 99999999.0;
  static constexpr double kHole = 99999998.0;
  static constexpr const char* kName = "tabdd_val";
  static constexpr const char* kSeekMsg = "\n*** tabdd_val: ERROR fseek tabdd %s";
  static constexpr const char* kInputMsg = "\n*** tabdd_val: ERROR input tabdd %s";
  static void count_msg(long offset, int got, int size) {
    std::printf("\n blokaddr %8ld number = %4d size = %4d ;", offset, got, size);
  }
  static bool holds(int lab_type) { return lab_type == TDDTAB; }
  static bool fits(const tab_lab& t) { return holds(t.lab_type) && (t.rec_size == 8 || t.rec_size == -8); }
  static int values(const tab_lab&) { return 2; }
  static double get(const unsigned char* p) { return tb::get_f64(p); }
};

template <class F>
void reset(typename F::Set& s) {
  s.last_page = -1;
  s.tab_init = 0;
  s.tab_count = 0;
  s.in_pages = s.loaded = s.holes = 0;
  for (int p = 0; p < GK_TAB3D_PAGES; ++p) s.page_off[p] = -1;
}

template <class F>
void close_file(typename F::Set& s) {
  if (s.table.fd != nullptr) std::fclose(s.table.fd);
  s.table.fd = nullptr;
  s.tab_init = 0;
  s.tab_count = 0;
}

template <class F>
int open_set(const char* name, int tab_type, typename F::Set& s) {
  // A table of the family held before is closed, whatever its kind: an opening never leaves a
  // file behind.
  if (s.tab_init == 1 && F::holds(s.table.lab_type)) close_file<F>(s);
  reset<F>(s);
  if (name == nullptr || std::strlen(name) <= 3 || !(name[0] >= 'a' && name[0] <= 'z')) return ST_TABLE_NAME;
  if (!F::holds(tab_type)) return ST_TABLE_NAME;
  geo_lab g;
  const int r = conv_tab(name, nullptr, &g, "");
  if (r != tab_type || !F::fits(g.u_t_lab)) {
    if (r > 0 && g.u_t_lab.fd != nullptr) std::fclose(g.u_t_lab.fd);
    return ST_TABLE_NAME;
  }
  if (static_cast<std::size_t>(g.u_t_lab.blk_size) > sizeof s.pages[0]) {
    std::fclose(g.u_t_lab.fd);
    return ST_TABLE_NAME;
  }
  s.table = g.u_t_lab;
  s.tab_count = 1;
  s.tab_init = 1;
  return 1;
}

template <class F>
int close_set(typename F::Set* set) {
  if (set == nullptr || set->tab_init != 1) return 0;
  if (!F::holds(set->table.lab_type)) return 1;
  close_file<F>(*set);
  return 0;
}

// The page holding the block at `offset`, read on a miss; null after a read error (reported,
// the page left empty).
template <class F>
const unsigned char* block(typename F::Set& s, long offset) {
  for (int p = 0; p < GK_TAB3D_PAGES; ++p) {
    if (s.page_off[p] == offset) {
      ++s.in_pages;
      return reinterpret_cast<const unsigned char*>(s.pages[p]);
    }
  }
  tab_lab& t = s.table;
  const int p = (s.last_page + 1) % GK_TAB3D_PAGES;
  s.last_page = p;
  s.page_off[p] = -1;
  auto* page = reinterpret_cast<unsigned char*>(s.pages[p]);
  if (t.fd == nullptr || std::fseek(t.fd, offset, SEEK_SET) != 0) {
    std::printf(F::kSeekMsg, t.mlb);
    std::printf(" blokaddr %8ld ;", offset);
    return nullptr;
  }
  const std::size_t got = std::fread(page, static_cast<std::size_t>(t.blk_size), 1, t.fd);
  if (got != 1) {
    std::printf(F::kInputMsg, t.mlb);
    F::count_msg(offset, static_cast<int>(got), t.blk_size);
    return nullptr;
  }
  s.page_off[p] = static_cast<std::int32_t>(offset);
  ++s.loaded;
  return page;
}

template <class F>
int value(const geo_lab* lab, typename F::Set* set, double N, double E, double* values, char* report) {
  // The kind held last tells the caller's array size, also once the set is closed; a set that
  // never held a table gets two values, the smaller size.
  const int nv = set != nullptr && F::holds(set->table.lab_type) ? F::values(set->table) : 2;
  double dummy[3];
  if (values == nullptr) values = dummy;
  for (int k = 0; k < nv; ++k) values[k] = F::kInit;
  if (set == nullptr || set->tab_init != 1 || lab == nullptr)
    return s_status(report, F::kName, ST_PROGRAM_FAULT, "non", "", 0.0, 0.0);
  typename F::Set& s = *set;
  tab_lab& t = s.table;
  const crd_lab& c = lab->u_c_lab;
  const bool geo = c.cstm == 2;
  const bool fits = (t.datum >= 128 && t.datum <= 129 && c.datum >= 128 && c.datum <= 129) ||
                    std::strncmp(t.c_lab, c.mlb, MLBLNG) == 0;
  if (!fits) return s_status(report, F::kName, ST_TABLE_LABEL, geo ? "sx" : "m", "", N, E);

  double dE = E - t.L_min;
  if (geo) dE = v_std(dE);
  if (!(N >= t.B_min && N <= t.B_max && dE <= t.L_ext)) return ST_TABLE_AREA;
  const double r = (t.B_max - N) / t.dB;
  const double sc = dE / t.dL;
  long i = static_cast<long>(std::floor(r));
  long j = static_cast<long>(std::floor(sc));
  if (i == t.n_max - 1) --i;
  if (j == t.e_max - 1) --j;
  if (i < 0 || j < 0 || i + 1 > t.n_max - 1 || j + 1 > t.e_max - 1) return ST_TABLE_AREA;
  const double dr = r - static_cast<double>(i);
  const double dc = sc - static_cast<double>(j);

  const long per = t.rec_p_bl;
  const long base = t.nbase + i * static_cast<long>(t.row_size) + (j / per) * static_cast<long>(t.blk_size);
  const int pos0 = static_cast<int>(j % per);
  const int pos1 = pos0 + 1 == per ? 0 : pos0 + 1;
  const long base1 = pos0 + 1 == per ? base + t.blk_size : base;
  const long offs[4] = {base, base1, base + t.row_size, base1 + t.row_size};
  const int poss[4] = {pos0, pos1, pos0, pos1};
  double V[4][3];
  for (int q = 0; q < 4; ++q) {
    const unsigned char* page = block<F>(s, offs[q]);
    if (page == nullptr) return ST_TABLE_READ;
    for (int k = 0; k < nv; ++k) {
      V[q][k] = F::get(page + (poss[q] * nv + k) * sizeof(typename F::Record));
      if (!(V[q][k] <= F::kHole)) {
        ++s.holes;
        return ST_TABLE_AREA;
      }
    }
  }
  for (int k = 0; k < nv; ++k)
    values[k] = V[0][k] + (1.0 - dc) * dr * (V[2][k] - V[0][k]) + dc * ((V[1][k] - V[0][k]) + dr * (V[3][k] - V[1][k]));
  ++t.used;
  return 0;
}

}  // namespace

extern "C" GK_API int tab3d_i(const char* name, int tab_type, tab3d_set* set, char* /*report*/) {
  if (set == nullptr) return ST_TABLE_NAME;
  try {
    return open_set<Family3d>(name, tab_type, *set);
  } catch (...) {
    return ST_TABLE_NAME;
  }
}

extern "C" GK_API int tabdd_i(const char* name, int tab_type, tabdd_set* set) {
  if (set == nullptr) return ST_TABLE_NAME;
  try {
    return open_set<FamilyDd>(name, tab_type, *set);
  } catch (...) {
    return ST_TABLE_NAME;
  }
}

extern "C" GK_API int tab3d_c(tab3d_set* set) { return close_set<Family3d>(set); }
extern "C" GK_API int tabdd_c(tabdd_set* set) { return close_set<FamilyDd>(set); }

extern "C" GK_API int tab3d_val(const geo_lab* lab, tab3d_set* set, double N, double E, double* values, char* report) {
  return value<Family3d>(lab, set, N, E, values, report);
}

extern "C" GK_API int tabdd_val(const geo_lab* lab, tabdd_set* set, double N, double E, double* values, char* report) {
  return value<FamilyDd>(lab, set, N, E, values, report);
}
