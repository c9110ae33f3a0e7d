// Table label reader: opens a binary table, checks its head against its manager.tab entry and
// the coordinate label named there, and derives the block geometry that the interpolation
// functions use. Table files are outside input: the head is checked before any count derived
// from it is trusted, and the file size must be exactly the one the head implies.
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <string>
#include <string_view>

#include "geokern.h"
#include "tables/manager.hpp"
#include "tables/tabdir.hpp"
#include "tables/table_file.hpp"

namespace {

namespace tb = gk::tables;
constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2.0 * kPi;

// Whole arc-seconds of a value in degrees, through the unit writer and reader.
double round_sx(double deg) {
  tpd sx = *set_tpd("sx", 10, 0);
  char buf[GK_PUTG_LNG] = "";
  sputg(buf, deg * kPi / 180.0, &sx, "+u!");
  tpd got{};
  int used = 0;
  const double rad = sgetg(buf, &got, &used, "sx");
  // Back to an exact multiple of one arc-second, so limits given in whole degrees compare
  // equal with the usual degrees * (pi / 180).
  return std::round(rad * (180.0 / kPi) * 3600.0) / 3600.0 * (kPi / 180.0);
}

int fail(tab_lab& t, FILE* f, int result, bool clear_kind) {
  if (f != nullptr) std::fclose(f);
  t.fd = nullptr;
  if (clear_kind) t.lab_type = 0;
  return result;
}

void print_blokaddr(int which, std::size_t got, int size, bool trailing_nl) {
  std::printf(trailing_nl ? "\n blokaddr %8ld antal  = %4ld size = %4ld ;\n" : "\n blokaddr %8ld antal  = %4ld size = %4ld ;",
              static_cast<long>(which), static_cast<long>(got), static_cast<long>(size));
}

bool coordsys_fits(const crd_lab& c, int projection, int proj_mode) {
  if (projection == 0) return c.cstm == 2 && c.mode == proj_mode;
  if (projection > 0) return c.cstm == 3 && get_zone(&c) == projection;
  return c.cstm == -projection && c.mode == proj_mode;
}

// Reads the last block of the first row: false when one of its padding nodes holds the fill
// value of the other four-byte record type.
bool padding_fits(FILE* f, const tb::Geometry& g, long e_max, int values, int rec_size) {
  if (rec_size != 4 && rec_size != -4) return true;
  unsigned char block[tb::kNodesPerBlock * 3 * 4];
  if (g.blk_size > static_cast<long>(sizeof block)) return false;
  const long offset = tb::kHeadSize + (g.estop / tb::kNodesPerBlock - 1) * g.blk_size;
  if (std::fseek(f, offset, SEEK_SET) != 0 ||
      std::fread(block, static_cast<std::size_t>(g.blk_size), 1, f) != 1)
    return false;
  for (long j = e_max % tb::kNodesPerBlock; j < tb::kNodesPerBlock; ++j)
    for (int v = 0; v < values; ++v)
      if (tb::is_other_fill_record(block + (j * values + v) * 4, rec_size)) return false;
  return true;
}

int open_table(const char* name, geo_lab* lab, bool quiet) {
  std::memset(lab, 0, sizeof *lab);
  tab_lab& t = lab->u_t_lab;
  const std::size_t len = strnlen(name, MLBLNG);
  if (len == 0 || len >= MLBLNG) {
    // The name does not fit the label: refused, never cut.
    if (len >= MLBLNG) std::printf("\n*** conv_tab: table name %.31s... too long ;", name);
    return -1;
  }
  std::memcpy(t.mlb, name, len);

  std::string path = name;
  if (tb::usable_file(path)) {
    t.full_name = 1;
  } else {
    path = std::string(gettabdir()) + name;
    if (!tb::usable_file(path)) return -1;
  }
  FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return -1;

  unsigned char head[tb::kHeadSize];
  std::size_t got = std::fread(head, 4, 1, f);
  if (got != 1) {
    std::printf("\n*** conv_tab: FEJL ved input af table-mark");
    print_blokaddr(0, got, 4, false);
    return fail(t, f, -1, true);
  }
  const int mark = tb::get_i32(head);
  const tb::TableKind* kind = tb::kind_of_code(mark);
  if (kind == nullptr) {
    if (!quiet) std::printf("\n*** conv_tab: %s not a table_file ;\n", path.c_str());
    return fail(t, f, -2, true);
  }
  got = std::fread(head + 4, 48, 1, f);
  if (got != 1) {
    std::printf("\n*** conv_tab: FEJL ved input af table-limits");
    print_blokaddr(1, got, 48, true);
    return fail(t, f, -2, true);
  }
  got = std::fread(head + 52, 12, 1, f);
  if (got != 1) {
    std::printf("\n*** conv_tab: FEJL ved input af table-params");
    print_blokaddr(2, got, 12, true);
    return fail(t, f, -2, true);
  }
  double lim[6];
  for (int k = 0; k < 6; ++k) lim[k] = tb::get_f64(head + 4 + 8 * k);
  const int projection = tb::get_i32(head + 56);
  const int proj_mode = tb::get_i32(head + 60);
  if (projection != 0 && mark == 777) {
    std::printf("\n*** conv_tab: %s not geogr. grid ;\n", path.c_str());
    return fail(t, f, 0, true);
  }
  // Limits that are no numbers, or steps that are not positive, make no grid: not a table head.
  bool finite = true;
  for (double v : lim) finite = finite && std::isfinite(v) && std::fabs(v) < 1.0e12;
  if (!finite || !(lim[4] > 0.0) || !(lim[5] > 0.0) || lim[1] < lim[0]) {
    if (!quiet) std::printf("\n*** conv_tab: %s not a table_file ;\n", path.c_str());
    return fail(t, f, -2, true);
  }

  t.global = 0;
  if (projection == 0) {
    for (double& v : lim) v = round_sx(v);
    t.B_min = lim[0];
    t.B_max = lim[1];
    t.L_min = v_std(lim[2]);
    t.L_ext = v_std(lim[3] - t.L_min);
    t.dB = lim[4];
    t.dL = lim[5];
    if (t.L_ext < 1e-10 || t.L_ext > kTwoPi - 1e-10) {
      // A whole circle. Its first column stays at its own longitude (a table given from -180
      // degrees begins at 180 degrees), so its values are found where they were written.
      t.global = 1;
      t.L_ext = kTwoPi;
    }
    t.comptb = 1;
    t.tpd = *set_tpd("dg", 10, 6);
  } else {
    t.B_min = lim[0];
    t.B_max = lim[1];
    t.L_min = lim[2];
    t.L_ext = lim[3] - lim[2];
    t.dB = lim[4];
    t.dL = lim[5];
    t.comptb = 2;
    t.tpd = *set_tpd("m", 10, std::string_view(t.mlb).starts_with("grsoek") ? 6 : 0);
  }
  t.lab_type = static_cast<int16_t>(kind->lab_type);
  t.version = 4;
  t.compl_ = 0;
  t.fd = f;
  t.sepix = static_cast<int16_t>(len);
  t.projection = static_cast<int16_t>(projection);
  t.proj_mode = static_cast<int16_t>(proj_mode);

  char c_lab[MLBLNG] = "";
  char descr[tb::kDescrSize] = "";
  if (geoid_t(&t, c_lab, descr) != 0) return fail(t, f, -1, true);
  // Record sizes the interpolation functions cannot read count as a disagreement too.
  if (t.lab_type != kind->lab_type || t.table_mark != mark || !tb::valid_rec_size(t.rec_size)) {
    if (!quiet) std::printf("\n*** conv_tab: label inconsistent to table_file %s;\n", path.c_str());
    return fail(t, f, -2, false);
  }

  geo_lab crd;
  if (conv_lab(c_lab, &crd, "  20000101") != CRD_LAB || !coordsys_fits(crd.u_c_lab, t.projection, t.proj_mode)) {
    std::printf("\n***conv_tab: Unknown coordsys %s", c_lab);
    return fail(t, f, 0, false);
  }
  std::memcpy(t.c_lab, c_lab, sizeof t.c_lab);
  t.datum = crd.u_c_lab.datum;
  t.ellipsoid = crd.u_c_lab.ellipsoid;
  // The height datum of the label's heights: for a geoid, the one whose heights it gives.
  const crd_lab& cc = crd.u_c_lab;
  if (cc.sepix >= 0 && cc.sepix < MLBLNG && cc.mlb[cc.sepix] == 'H' && cc.h_cstm == 33 && cc.h_mode == 0)
    t.h_dtm = cc.h_dtm;

  const int values = tb::values_per_node(t.lab_type);
  const long n_max = tb::grid_count(t.B_max - t.B_min, t.dB);
  const long e_max = tb::grid_count(t.L_ext, t.dL);
  const int size = std::abs(t.rec_size);
  struct stat st {};
  const long long file_size = fstat(fileno(f), &st) == 0 ? static_cast<long long>(st.st_size) : -1;
  const tb::Geometry g = tb::layout(n_max < 0 ? 0 : n_max, e_max < 0 ? 0 : e_max, values, t.rec_size);
  // Block offsets are 32-bit (the label's sizes, a set's page records): a file larger than
  // they reach would be read at wrapped offsets, so it cannot fit its head.
  if (n_max < 0 || e_max < 0 || g.file_size > INT32_MAX || g.file_size != file_size) {
    std::printf("\nconv_tab check: file %s inconsistent ***", t.mlb);
    std::printf("\nAssumed head size %d", tb::kHeadSize);
    std::printf("\n  rows       %5ld   columns    %5ld   data cols  %5ld", n_max, g.estop, e_max);
    std::printf("\n  record_type  %s  size    %d \n", tb::rec_type_name(t.rec_size), size);
    return fail(t, f, -3, true);
  }
  // The manager's record type must be the file's: float and integer tables have the same size,
  // but the creator's fill value in the padding nodes at the end of the first row tells them
  // apart (rows without padding cannot tell).
  if (g.estop > e_max && n_max > 0 && !padding_fits(f, g, e_max, values, t.rec_size)) {
    if (!quiet) std::printf("\n*** conv_tab: label inconsistent to table_file %s;\n", path.c_str());
    return fail(t, f, -2, false);
  }
  t.n_max = static_cast<int32_t>(n_max);
  t.e_max = static_cast<int32_t>(e_max);
  t.nbase = tb::kHeadSize;
  t.blk_size = static_cast<int32_t>(g.blk_size);
  t.rec_p_bl = tb::kNodesPerBlock;
  t.estop = static_cast<int32_t>(g.estop);
  t.row_size = static_cast<int32_t>(g.row_size);
  t.ch_sum = labchsum(lab, &t.ch_sum);
  t.used = 0;
  return t.lab_type;
}

int list_table(const char* mode, geo_lab* lab, FILE* out) {
  tab_lab& t = lab->u_t_lab;
  if (out == nullptr) out = stdout;
  if (tb::is_table_kind(t.lab_type)) {
    if (labchsum(lab, &t.ch_sum) != t.ch_sum) {
      std::fprintf(out, "\n***conv_tab: file %.31s of type %d", t.mlb, t.lab_type);
      std::fprintf(out, "\n             has sum fault;");
      return 0;
    }
  } else {
    std::fprintf(out, "\n***conv_tab: file %.31s of type %d", t.mlb, t.lab_type);
    std::fprintf(out, "\n             is not a table;");
  }
  std::fprintf(out, "\n %.31s\n ", t.mlb);
  if (std::strcmp(mode, "output") == 0) return t.lab_type;
  if (t.full_name == 1)
    std::fprintf(out, "\n * FULL NAME: %.31s\n ", t.mlb);
  else
    std::fprintf(out, "\n * FULL NAME: %s%.31s\n ", gettabdir(), t.mlb);
  std::fprintf(out, "\nlng       = %15ld", 200L);
  std::fprintf(out, "\nlab_type  = %15d", t.lab_type);

  tab_lab probe = t;
  char c_lab[MLBLNG] = "", descr[tb::kDescrSize] = "";
  if (geoid_t(&probe, c_lab, descr) != 0) return t.lab_type;
  std::fprintf(out, "\n DESCRIPTION: %s", descr);
  std::fprintf(out, "\n\n  %s Table\n", t.compl_ == 2 ? "Standard" : t.compl_ == 1 ? "Optional" : "External");

  std::fprintf(out, "\n  ellipsoid  = %15d", t.ellipsoid);
  char name[GK_DTM_LIST_LNG] = "";
  struct grs g {};
  if (t.ellipsoid != 0 && set_grs(t.ellipsoid, name, &g, nullptr) > 0) std::fprintf(out, "%9s%s", " ", name);
  std::fprintf(out, "\n  datum      = %15d", t.datum);
  name[0] = '\0';
  int16_t p_dtm = 0;
  char p_name[MLBLNG] = "", e_name[MLBLNG] = "";
  dtm_shift shift{};
  if (t.ellipsoid != 0 && t.datum >= 1 && set_dtm(t.datum, name, &p_dtm, p_name, e_name, &shift) > 0)
    std::fprintf(out, "%9s%s", " ", name);
  std::fprintf(out, "\n  projection =      %2d      %2d", t.projection, t.proj_mode);
  std::fprintf(out, "        %-12.31s", t.c_lab);
  const double rows[3][2] = {{t.B_min, t.B_max}, {t.L_min, t.L_min + t.L_ext}, {t.dB, t.dL}};
  const char* titles[3] = {"\n  LAT ", "\n  LNG ", "\n  STEP"};
  for (int r = 0; r < 3; ++r) {
    std::fputs(titles[r], out);
    fputg(out, rows[r][0], &t.tpd, " +u");
    fputg(out, rows[r][1], &t.tpd, " +u");
  }
  std::fputs("\n", out);
  const int size = std::abs(t.rec_size);
  std::fprintf(out, "\n  %-12s %7d", "n_max", t.n_max);
  std::fprintf(out, "     %-12s %7d", "e_max", t.e_max);
  std::fprintf(out, "\n  %-12s %7d", "nbase", t.nbase);
  std::fprintf(out, "     %-12s %7d", "estop", t.estop);
  std::fprintf(out, "\n  %-12s %7ld", "row_size", static_cast<long>(t.row_size));
  std::fprintf(out, "     %-12s %7ld", "blk_size", static_cast<long>(t.blk_size));
  std::fprintf(out, "\n  %-12s %7d", "rec_size", t.rec_size);
  std::fprintf(out, "     %-12s %7d", "rec_p_bl", t.rec_p_bl);
  std::fprintf(out, "\n  %-12s %7s", "rec_type", size == 8 ? "double" : t.rec_size > 0 ? "float" : "int");
  std::fprintf(out, "     %-15s %4s", "fortran comptb", t.comptb == 1 ? "yes" : "no");
  std::fprintf(out, "\n  %-12s %7lld", "file size",
               static_cast<long long>(t.n_max) * size * t.estop + t.nbase);
  std::fprintf(out, "     %-12s %7d", "head size", t.nbase);
  std::fprintf(out, "\n  %-12s %7lld", "table_bytes", static_cast<long long>(t.e_max) * t.n_max * size);
  std::fprintf(out, "     %-12s %7lld", "table_fill", static_cast<long long>(t.estop - t.e_max) * t.n_max * size);
  std::fprintf(out, "\n  %-12s %7d", "decimals", t.decimals);
  std::fputs("\n;\n", out);
  return t.lab_type;
}

}  // namespace

extern "C" GK_API int conv_tab(const char* name, const lab_def* info, geo_lab* lab, const void* aux) {
  if (name == nullptr || lab == nullptr) return -1;
  try {
    const std::string_view op = name;
    if (op == "output" || op == "OUTPUT" || op == "SURVEY")
      return list_table(name, lab, static_cast<FILE*>(const_cast<void*>(aux)));
    if (op == "input" || op == "nnput") {
      if (info == nullptr || info->name == nullptr) return -1;
      return open_table(info->name, lab, op == "nnput");
    }
    if (op == "in_u_#" || op.empty()) {
      const char* text = static_cast<const char*>(aux);
      if (text == nullptr || *text == '\0') {
        if (op.empty() && info != nullptr && info->name != nullptr) return open_table(info->name, lab, false);
        return -1;
      }
      while (*text == ' ' || *text == '\t' || *text == '\n') ++text;
      std::size_t n = 0;
      while (text[n] != '\0' && text[n] != ' ' && text[n] != '\t' && text[n] != '\n') ++n;
      if (n >= MLBLNG) {
        std::memset(lab, 0, sizeof *lab);
        return -1;
      }
      const std::string word(text, n);
      return open_table(word.c_str(), lab, false);
    }
    return open_table(name, lab, false);
  } catch (...) {
    return -1;
  }
}
