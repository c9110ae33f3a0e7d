// Bilinear interpolation in the first table of a geoid_set that covers a point. The per-point
// path does no parsing, no allocation and, with the table mapped, no system call: the four
// nodes come from the set's block cache.
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>

#include "geokern.h"
#include "tables/block_cache.hpp"
#include "tables/grid_value.hpp"
#include "tables/table_file.hpp"

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr double kNoValue = 9999.9;

const char* kind_word(int lab_type) {
  switch (lab_type) {
    case GEOID: return "geoid";
    case DTMTAB: return "DTMmodel";
    case DHTAB: return "DHHmodel";
    case UPLTAB: return "UPLmodel";
    case DEMTAB: return "DEMmodel";
    default: return "tabel";
  }
}

bool datum_fits(const tab_lab& t, const crd_lab& c) {
  const int td = t.datum, pd = c.datum;
  if (td >= 128 && td <= 129 && pd >= 128 && pd <= 129) return true;
  if (t.lab_type == GEOID) {
    auto base = [](int d) { return d == 1 || d == 4 || d == 5; };
    return td == pd || (base(td) && base(pd));
  }
  return std::strncmp(t.c_lab, c.mlb, MLBLNG) == 0;
}

// Value of node `pos` of a page; holes (and the integer fill value) give a value above the
// hole limit.
inline double node(const tab_lab& t, const unsigned char* page, int pos) {
  if (t.rec_size == 8 || t.rec_size == -8) {
    double d;
    std::memcpy(&d, page + 8 * pos, 8);
    if constexpr (std::endian::native != std::endian::little) d = gk::tables::get_f64(page + 8 * pos);
    return d;
  }
  if (t.rec_size <= 0) {
    std::int32_t i;
    std::memcpy(&i, page + 4 * pos, 4);
    if constexpr (std::endian::native != std::endian::little) i = gk::tables::get_i32(page + 4 * pos);
    return i == gk::tables::kFillInt ? gk::tables::kFillDouble : i * 1.0e-6;
  }
  float f;
  std::memcpy(&f, page + 4 * pos, 4);
  if constexpr (std::endian::native != std::endian::little) f = gk::tables::get_f32(page + 4 * pos);
  return f;
}

// A look-up that did not go cleanly, in probe mode.
constexpr int kNotClean = 1000;

// grid_value's look-up on an open set. In probe mode (Probe true) anything but a value
// interpolated from four nodes with data returns kNotClean, with nothing reported or counted
// but the block cache's own statistics; a value gives the index of its table instead of
// counting its use.
template <bool Probe>
inline int look_up(const geo_lab* lab, geoid_set& s, double N, double E, double* value, char* report,
                   int height_datum, int* table = nullptr) {
  const crd_lab& c = lab->u_c_lab;
  const bool geo = c.cstm == 2;
  const int count = s.tab_count < GK_GEOID_TABLES ? s.tab_count : GK_GEOID_TABLES;
  bool other_datum = false;  // a geoid covered the point but realises another height datum
  for (int k = 0; k < count; ++k) {
    tab_lab& t = s.tables[k];
    if (geo != (t.projection == 0)) continue;
    double dE = E - t.L_min;
    if (geo && !(dE >= 0.0 && dE < kTwoPi)) {
      dE = v_red(dE);
      if (dE < 0.0) dE += kTwoPi;
    }
    if (!(N >= t.B_min && N <= t.B_max && dE <= t.L_ext)) continue;
    if (height_datum != 0 && t.lab_type == GEOID &&
        gk::tables::realised_height_datum(t) != height_datum) {
      other_datum = true;
      continue;
    }

    if (!datum_fits(t, c)) {
      if (Probe) return kNotClean;
      if (t.datum == 51 || c.datum == 51) return 51;
      return s_status(report, "grid_val", ST_TABLE_LABEL, "", "", N, E);
    }
    const double r = (t.B_max - N) / t.dB;
    const double sc = dE / t.dL;
    long i = static_cast<long>(std::floor(r));
    long j = static_cast<long>(std::floor(sc));
    if (i == t.n_max - 1) --i;
    if (j == t.e_max - 1) --j;
    if (i < 0 || j < 0 || i + 1 > t.n_max - 1 || j + 1 > t.e_max - 1) {
      if (Probe) return kNotClean;
      return s_status(report, "grid_val", ST_TABLE_AREA, geo ? "sx" : "m", "", N, E);
    }
    const double dr = r - static_cast<double>(i);
    const double dc = sc - static_cast<double>(j);

    gk::tables::BlockCache cache(s);
    const long per = t.rec_p_bl;
    const long base = t.nbase + i * static_cast<long>(t.row_size) + (j / per) * static_cast<long>(t.blk_size);
    const int pos0 = static_cast<int>(j % per);
    const int pos1 = pos0 + 1 == per ? 0 : pos0 + 1;
    const long base1 = pos0 + 1 == per ? base + t.blk_size : base;
    const long offs[4] = {base, base1, base + t.row_size, base1 + t.row_size};
    const int poss[4] = {pos0, pos1, pos0, pos1};
    double V[4];
    for (int q = 0; q < 4; ++q) {
      const unsigned char* page = cache.block(k, static_cast<std::int32_t>(offs[q]));
      if (page == nullptr) return Probe ? kNotClean : ST_TABLE_READ;
      V[q] = node(t, page, poss[q]);
      // A node that is no finite number has no data either.
      if (!std::isfinite(V[q]) || V[q] > gk::tables::kHoleLimit) {
        if (Probe) return kNotClean;
        ++s.holes;
        return 0;
      }
    }
    *value = V[0] + (1.0 - dc) * dr * (V[2] - V[0]) + dc * ((V[1] - V[0]) + dr * (V[3] - V[1]));
    if (Probe)
      *table = k;
    else
      ++t.used;
    return 0;
  }
  if (Probe) return kNotClean;
  const char* unit = geo ? "sx" : "m";
  if (other_datum) return s_status(report, "grid_val(height datum)", ST_TABLE_NONE, unit, "", N, E);
  char fnc[64];
  if (count == 1) {
    std::snprintf(fnc, sizeof fnc, "grid_val(%.31s)", s.tables[0].mlb);
    return s_status(report, fnc, ST_TABLE_AREA, unit, "", N, E);
  }
  std::snprintf(fnc, sizeof fnc, "grid_val(%s)", count > 0 ? kind_word(s.tables[0].lab_type) : "tabel");
  return s_status(report, fnc, ST_TABLE_NONE, unit, "", N, E);
}

}  // namespace

int gk::tables::grid_value(const geo_lab* lab, geoid_set* set, double N, double E, double* value,
                           char* report, int height_datum) {
  double dummy;
  if (value == nullptr) value = &dummy;
  *value = kNoValue;
  if (lab == nullptr || set == nullptr) return ST_PROGRAM_FAULT;
  geoid_set& s = *set;
  if (s.tab_init != 1) {
    const int r = geoid_i("STD", GEOID, &s, report);
    if (r < 0) return r;
  }
  return look_up<false>(lab, s, N, E, value, report, height_datum);
}

bool gk::tables::grid_value_clean(const geo_lab* lab, geoid_set& set, double N, double E,
                                  double* value, int height_datum, int* table) {
  if (set.tab_init != 1) return false;
  return look_up<true>(lab, set, N, E, value, nullptr, height_datum, table) == 0;
}

// A point label with heights in a height datum ('H' and a height label of kind 33, mode 0)
// asks for a geoid of that datum.
extern "C" GK_API int grid_val(const geo_lab* lab, geoid_set* set, double N, double E, double* value, char* report) {
  int height_datum = 0;
  if (lab != nullptr) {
    const crd_lab& c = lab->u_c_lab;
    const bool h = c.sepix >= 0 && c.sepix < MLBLNG && c.mlb[c.sepix] == 'H';
    if (h && c.h_cstm == 33 && c.h_mode == 0) height_datum = c.h_dtm;
  }
  return gk::tables::grid_value(lab, set, N, E, value, report, height_datum);
}
