// Table administration: binary tables from their text form and back, node lists, and the
// documentation check of a table against its label and manager entry; tab_doc_f lists
// manager.tab. Texts and table files are outside input: every read is checked and a short or
// malformed text ends the call with its message, never with a read past a buffer.
#include <sys/stat.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <string>
#include <string_view>
#include <vector>

#include "geokern.h"
#include "labels/textio.hpp"
#include "tables/manager.hpp"
#include "tables/tabdir.hpp"
#include "tables/table_file.hpp"

namespace {

namespace tb = gk::tables;
constexpr double kPi = std::numbers::pi;
// Radians in one degree. Labels hold geographic limits in radians while the file head holds them
// in degrees, so the code multiplies by 1 / kDeg whenever it goes from label to head.
constexpr double kDeg = kPi / 180.0;

// The trace stream of a call; a null stream is silent.
struct Trace {
  FILE* out;
  // The format attribute counts the implicit object as argument 1, which makes fmt number 2 and
  // the first variable argument number 3.
  void operator()(const char* fmt, ...) const __attribute__((format(printf, 2, 3))) {
    if (out == nullptr) return;
    va_list ap;
    va_start(ap, fmt);
    std::vfprintf(out, fmt, ap);
    va_end(ap);
  }
};

// Writes the formatted message to report, cut to GK_STATUS_LNG bytes with the NUL, and returns -1
// so that callers can write "return failure(...)". A null report is allowed. A second call
// overwrites the first message. The separate declaration is there because GCC does not accept an
// attribute after the parameter list of a definition.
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

// Asks the system for the size through the descriptor, so bytes still in the stream's own buffer
// are not counted and a writer must flush first. The -1 of a failed call matches no expected size,
// so callers report it as an inconsistent file.
long long file_size_of(FILE* f) {
  struct stat st {};
  return fstat(fileno(f), &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}

// Everything the creator needs to know about the table it writes.
struct Plan {
  std::string name;
  // The sign of rec_size belongs to the format: 4 is float32, -4 is int32 in millionths, and 8 or
  // -8 is float64. The item size in bytes is the absolute value.
  int mark = 0, lab_type = 0, values = 1, rec_size = 4;
  int datum = 0, projection = 0, proj_mode = 0;
  bool geographic = true;
  // Set when the limits come from an existing table's label or from the header of the text;
  // without either, create stops before it touches the table file.
  bool have_limits = false;
  // The order is B_min, B_max, L_min, L_max, dB, dL, the same as in the text header and in the
  // file head.
  double lim[6] = {};  // degrees or metres
  std::string c_lab;
};

// The position of a block's first node as text, with its row and column.
void put_block_header(FILE* out, const tab_lab& t, long row, long col) {
  // Row 0 lies at B_max and rows go downwards, so row 2 with dB = 0.5 lies 1.0 below B_max.
  // Columns go upwards from L_min.
  const tpd unit = t.comptb == 1 ? *set_tpd("sx", 10, 0) : *set_tpd("m", 10, std::string_view(t.mlb).starts_with("grsoek") ? 6 : 0);
  fputg(out, t.B_max - row * t.dB, &unit, " +u");
  fputg(out, t.L_min + col * t.dL, &unit, " +u");
  std::fprintf(out, "  %4ld  %4ld\n", row, col);
}

// Reads a block header line and its row and column (the last two items).
bool read_block_header(FILE* in, long& row, long& col) {
  char line[GK_LINE_LNG];
  int c;
  // The last number read by fscanf leaves its line end in the stream, so blanks and empty lines
  // are passed before the header line is taken.
  do {
    c = std::fgetc(in);
  } while (c == ' ' || c == '\n' || c == '\r' || c == '\t');
  if (c == EOF) return false;
  // This character is the first of the header line and must go back, or the first item would lose
  // its leading character.
  std::ungetc(c, in);
  if (std::fgets(line, sizeof line, in) == nullptr) return false;
  // The line is split at white space and only the last two items are used, because the number of
  // items in the coordinates before them can vary with their format. A line that ends in "3 16"
  // gives row 3 and column 16.
  std::vector<std::string_view> items;
  std::string_view s = line;
  while (!s.empty()) {
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string_view::npos) break;
    s.remove_prefix(b);
    const auto e = s.find_first_of(" \t\r\n");
    items.push_back(s.substr(0, e));
    if (e == std::string_view::npos) break;
    s.remove_prefix(e);
  }
  if (items.size() < 2) return false;
  char* end = nullptr;
  // strtol needs a terminating NUL, which a view into the line does not have, hence the copies. An
  // item must be used up to its end, so "12.5" is refused instead of being read as 12.
  const std::string r(items[items.size() - 2]), k(items.back());
  row = std::strtol(r.c_str(), &end, 10);
  if (*end != '\0') return false;
  col = std::strtol(k.c_str(), &end, 10);
  return *end == '\0';
}

// Drops the block header of a companion text without looking at its numbers. The first loop passes
// the line end left by the last value; without it the rest of that old line would be skipped in
// place of the header.
void skip_line(FILE* f) {
  int c;
  do {
    c = std::fgetc(f);
  } while (c == ' ' || c == '\n' || c == '\r' || c == '\t');
  while (c != EOF && c != '\n') c = std::fgetc(f);
}

// The coordinate label of a text: the next '#' word, which must be a coordinate label.
bool read_crd_label(FILE* in, std::string& mlb) {
  // Takes the next label word as it is. Nothing here tests its kind; for the main text, create
  // compares it with the label it expects.
  char word[MLBLNG];
  if (fgetlhtx(in, word) != 0) return false;
  mlb = word;
  return true;
}

// Works in the order name, label, companion texts, text headers, head and blocks, and returns 0,
// or -1 with a message in report. With holes set no text is read and each node gets the fill
// value. The label comes from the table of that name if it exists, otherwise from manager.tab, and
// the limits from that label or the text header.
int create(const char* tab_name, bool holes, bool blocks, bool limits, const char* dir, FILE* in, const Trace& tr,
           char* report) {
  Plan p;
  p.name = tab_name;
  if (!holes && p.name.empty() && in != nullptr) {
    char word[MLBLNG];
    // Without a given name, the table is named by the first label of the text. The position is
    // kept and restored because the label is read once more below, where each text must begin with
    // one.
    const long start = std::ftell(in);
    if (fgetlhtx(in, word) != 0) return failure(report, "\n\n***tab_adm_f : txtfile no label found\n");
    p.name = word;
    if (start >= 0) std::fseek(in, start, SEEK_SET);
  }
  tr("\nCREATE A BINARY TABLE %s", p.name.c_str());
  // The name must leave room for a NUL in a field of MLBLNG bytes, since it is copied into the
  // label's mlb below.
  if (p.name.empty() || p.name.size() >= MLBLNG) return failure(report, "\n*** tab_adm_f: table name %.40s not ok;\n", p.name.c_str());

  geo_lab existing;
  const bool exists = conv_tab(p.name.c_str(), nullptr, &existing, "") > 0;
  std::string c_lab;
  if (exists) {
    tab_lab& t = existing.u_t_lab;
    // Only the label of the existing table is needed. Its file is closed here, before the table is
    // opened again for writing.
    if (t.fd != nullptr) std::fclose(t.fd);
    t.fd = nullptr;
    p.lab_type = t.lab_type;
    p.mark = t.table_mark;
    p.rec_size = t.rec_size;
    p.datum = t.datum;
    p.projection = t.projection;
    p.proj_mode = t.proj_mode;
    p.geographic = t.comptb == 1;
    c_lab = t.c_lab;
    // Turns the label's radians into the degrees of Plan::lim; metres stay as they are. A spacing
    // of 0.0174533 radians becomes 1 degree.
    const double f = p.geographic ? 1.0 / kDeg : 1.0;
    p.lim[0] = t.B_min * f;
    p.lim[1] = t.B_max * f;
    p.lim[2] = t.L_min * f;
    // The label keeps the extent instead of the upper limit, so L_max is the sum of L_min and
    // L_ext.
    p.lim[3] = (t.L_min + t.L_ext) * f;
    p.lim[4] = t.dB * f;
    p.lim[5] = t.dL * f;
    p.have_limits = true;
  } else {
    tr("\ntab_adm_f: new file %s not found", p.name.c_str());
    tr("\ntab_adm_f: +++table label %s vil be created+++;\n", p.name.c_str());
    if (!tb::usable_file("manager.tab") && !tb::usable_file(std::string(dir) + "manager.tab"))
      return failure(report, "\ntab_adm_f check: manager.tab not found\n");
    // The empty initialisation matters: memcpy brings no NUL, and the zero bytes behind the name
    // end the string.
    tab_lab t{};
    std::memcpy(t.mlb, p.name.c_str(), p.name.size());
    char cl[MLBLNG] = "", descr[tb::kDescrSize] = "";
    // geoid_t looks in the working directory and then in the table directory, which tab_adm_f has
    // set from dir. The two buffers have the capacities to which geoid_t limits the label and the
    // description of an entry.
    if (geoid_t(&t, cl, descr) != 0) return failure(report, "\ntab_adm_f check: %s not found in manager.tab ***\n", p.name.c_str());
    tr("\ncrd label fra manager : %s", cl);
    c_lab = cl;
    geo_lab crd;
    if (conv_lab(cl, &crd, "") != CRD_LAB) return failure(report, "\ntab_adm_f check: projection %s not CRD_LAB ***\n", cl);
    const crd_lab& c = crd.u_c_lab;
    if (c.cstm == 2) {
      // Projection code of the head: 0 for geographic coordinates, the zone number for cstm 3 with
      // mode -1, 0 or 1, and otherwise the negated cstm with the mode beside it. A label with cstm
      // 3 and mode 5 gives -3 and 5. grid_val relies on the 0 to tell geographic tables from
      // projected ones.
      p.projection = 0;
      p.proj_mode = 0;
    } else if (c.cstm == 3 && c.mode >= -1 && c.mode <= 1) {
      p.projection = get_zone(&c);
      p.proj_mode = 0;
    } else {
      p.projection = -c.cstm;
      p.proj_mode = c.mode;
    }
    p.geographic = c.cstm == 2;
    p.datum = c.datum;
    p.lab_type = t.lab_type;
    p.mark = t.table_mark;
    p.rec_size = t.rec_size;
  }
  p.c_lab = c_lab;
  p.values = tb::values_per_node(p.lab_type);
  if (!tb::valid_rec_size(p.rec_size))
    return failure(report, "\n*** tab_adm_f: record size %d of %s not supported;\n", p.rec_size, p.name.c_str());

  // Companion texts of the second and third values.
  struct Closer {
    // Closes its file on every way out, so the error returns below need no clean-up of their own.
    FILE* f = nullptr;
    ~Closer() {
      if (f) std::fclose(f);
    }
  } ex, hx, bin;
  const std::string e_name = p.name + "Ex", h_name = p.name + "Hx";
  // A table with two or three values per node has one text per value: the main text holds the
  // first, the name with "Ex" the second and with "Hx" the third. Filling with holes needs none of
  // them.
  if (!holes && p.values >= 2) {
    ex.f = std::fopen(e_name.c_str(), "r");
    if (ex.f == nullptr) return failure(report, "\n\n***DDim file: %s NOT FOUND", e_name.c_str());
    if (p.values == 3) {
      hx.f = std::fopen(h_name.c_str(), "r");
      if (hx.f == nullptr) return failure(report, "\n\n***3Dim file: %s NOT FOUND", h_name.c_str());
      tr("\n\n+++%dD table: E_file = %s", p.values, e_name.c_str());
      tr(", H_file = %s\n", h_name.c_str());
    } else {
      tr("\n\n+++%dD table: E_file = %s", p.values, e_name.c_str());
    }
  }
  tr("\nPath:  %s\n\n", p.name.c_str());
  if (!holes) {
    if (in == nullptr) return failure(report, "\n\n***tab_adm_f : txtfile no label found\n");
    char word[MLBLNG];
    if (fgetlhtx(in, word) != 0) return failure(report, "\n\n***tab_adm_f : txtfile no label found\n");
    // The name is compared only when the table exists already; for a new table it is enough that
    // the text begins with a label.
    if (exists && p.name != word) return failure(report, "\n\n***tab_adm_f: %s txtfile not correct table label found\n", word);
    for (FILE* comp : {ex.f, hx.f})
      if (comp != nullptr && fgetlhtx(comp, word) != 0)
        return failure(report, "\n\ntab_adm_f : txtfile: %s no label found ***\n", comp == ex.f ? e_name.c_str() : h_name.c_str());
  }
  tr("\nFILNAVN FOR CREATION %s, c_lab = %s", p.name.c_str(), p.c_lab.c_str());

  if (!holes && limits) {
    // These numbers replace limits taken from an existing table's label. They must be followed by
    // a coordinate label equal to the one already known, character by character.
    for (double& v : p.lim)
      if (std::fscanf(in, "%lf", &v) != 1) return failure(report, "\n\ntab_adm_f missing label or header limits ::\n    B_min, B_max, L_min, L_max, dB, dL\n");
    std::string text_lab;
    if (!read_crd_label(in, text_lab))
      return failure(report, "\n%s\n            :%s(%s)\n", "***tab_adm_f: crdlab in in_file is MISSING", " the manager claims ", p.c_lab.c_str());
    if (text_lab != p.c_lab)
      return failure(report, "\n%s%s%s%s%s)\n", "\n***tab_adm_f: crdlab (", text_lab.c_str(), ") in in_file is\n            :",
                     "NOT the same as in manager(", p.c_lab.c_str());
    // A companion must have the same kind of header, but its six limits and its label are only
    // read past, so that its stream stands at the first value or block header.
    for (FILE* comp : {ex.f, hx.f}) {
      if (comp == nullptr) continue;
      double dummy;
      for (int k = 0; k < 6; ++k)
        if (std::fscanf(comp, "%lf", &dummy) != 1) return failure(report, "\n\ntab_adm_f missing label or header limits ::\n    B_min, B_max, L_min, L_max, dB, dL\n");
      if (!read_crd_label(comp, text_lab)) return failure(report, "\n\ntab_adm_f : txtfile: %s no label found ***\n", p.name.c_str());
    }
    p.have_limits = true;
    if (p.geographic) {
      // Only a range that lies wholly below zero is moved: -10 to -5 becomes 350 to 355, while -5
      // to 10 stays as it is.
      if (p.lim[2] < 0.0 && p.lim[3] < 0.0) {
        p.lim[2] += 360.0;
        p.lim[3] += 360.0;
      }
      tr("\n      limit -> rounded to nearest integer sx");
      for (int k = 0; k < 6; ++k) {
        // Restores whole arc seconds lost to the decimals of the text: 54.016667 degrees is
        // 194460.0012 seconds, is rounded to 194460 and becomes 54.01666666... again.
        const double r = std::round(p.lim[k] * 3600.0) / 3600.0;
        tr("\n BL[%d] = %+12.6f", k, p.lim[k]);
        tr(" -> %+12.6f", r);
        p.lim[k] = r;
      }
      // Equal west and east limits mean the whole circle, so 0 to 0 becomes 0 to 360. The
      // tolerance of 2.78e-6 degrees is about a hundredth of an arc second.
      if (std::fabs(p.lim[3] - p.lim[2]) < 2.78e-6) p.lim[3] += 360.0;
    }
  }
  if (!p.have_limits) return failure(report, "\n\ntab_adm_f missing label or header limits ::\n    B_min, B_max, L_min, L_max, dB, dL\n");

  const long n_max = tb::grid_count(p.lim[1] - p.lim[0], p.lim[4]);
  const long e_max = tb::grid_count(p.lim[3] - p.lim[2], p.lim[5]);
  if (n_max <= 0 || e_max <= 0) return failure(report, "\n****tab_adm_f: %s input error ;\n", p.name.c_str());
  // estop is the number of columns with the fill nodes that complete the last block of a row. If a
  // block holds 8 nodes, 21 columns give estop 24 and three fill nodes per row.
  const tb::Geometry g = tb::layout(n_max, e_max, p.values, p.rec_size);
  tr("\n\nFrom label\n");
  tr("\nBmax :%12.6f", p.lim[1]);
  tr("\nBmin :%12.6f", p.lim[0]);
  tr("\nLmax :%12.6f", p.lim[3]);
  tr("\nLmin :%12.6f", p.lim[2]);
  tr("\ndB   :%12.6f", p.lim[4]);
  tr("\ndL   :%12.6f", p.lim[5]);

  // Opening for writing empties a table that is already there, so whatever can be checked without
  // the node values is checked before this line.
  bin.f = std::fopen(p.name.c_str(), "wb");
  if (bin.f == nullptr) return failure(report, "\n***tab_adm_f: table file %s not created ;\n", p.name.c_str());
  unsigned char head[tb::kHeadSize];
  // Head layout: the mark in bytes 0 to 3, six float64 limits in 4 to 51, then datum, projection
  // and projection mode as int32 at 52, 56 and 60. It goes out in three parts so that an error
  // message can name the part that failed.
  tb::put_i32(head, p.mark);
  for (int k = 0; k < 6; ++k) tb::put_f64(head + 4 + 8 * k, p.lim[k]);
  tb::put_i32(head + 52, p.datum);
  tb::put_i32(head + 56, p.projection);
  tb::put_i32(head + 60, p.proj_mode);
  if (std::fwrite(head, 4, 1, bin.f) != 1) return failure(report, "\n*** tab_adm_f: ERROR at output of table-mark");
  if (std::fwrite(head + 4, 48, 1, bin.f) != 1) return failure(report, "\n*** tab_adm_f: ERROR at output of lat/long info");
  if (std::fwrite(head + 52, 12, 1, bin.f) != 1) return failure(report, "\n*** tab_adm_f: ERROR at output of projection info");

  const int size = std::abs(p.rec_size);
  // One buffer serves all blocks. No old value survives in it, because the loop below stores to
  // each node of a block before the block is written.
  std::vector<unsigned char> block(static_cast<std::size_t>(g.blk_size));
  FILE* comps[3] = {in, ex.f, hx.f};
  for (long n = 0; n < n_max; ++n) {
    // Runs to estop, not e_max, so that each row ends with a full block.
    for (long e = 0; e < g.estop; ++e) {
      const long pos = e % tb::kNodesPerBlock;
      if (pos == 0 && !holes) {
        if (blocks) {
          long rr = -1, cc = -1;
          // The header must name the very node that is expected next. A value too many or too few
          // in the text is therefore caught at the next block instead of shifting the rest of the
          // table.
          if (!read_block_header(in, rr, cc) || rr != n || cc != e) {
            tr("\n*** tab_adm_f: Input-error:");
            tr("\nExpected input : ");
            tr("   n = %6ld  e = %6ld ;", n, e);
            tr("\nREAD           : ");
            tr("   n = %6ld  e = %6ld ;", rr, cc);
            return failure(report, "\n*** tab_adm_f: Input-error: n = %ld e = %ld ;", n, e);
          }
          if (ex.f) skip_line(ex.f);
          if (hx.f) skip_line(hx.f);
        } else if (n < 2) {
          tr("\n* Input block :");
          tr("   n = %4ld  e = %4ld", n, e);
        }
      }
      for (int v = 0; v < p.values; ++v) {
        // The values of a node lie side by side: with three float32 values, value 1 of node 2
        // starts at byte (2 * 3 + 1) * 4 = 28. tab3d_val finds values by the same rule.
        unsigned char* at = block.data() + (pos * p.values + v) * size;
        // False for the fill nodes behind the last column and for a table of holes; then nothing
        // is read and the fill value of the format is stored.
        const bool data = !holes && e < e_max;
        double x = 0.0;
        if (data && std::fscanf(comps[v], "%lf", &x) != 1) {
          if (v == 0) return failure(report, "\n\n*** TABLE OUT n = %ld, e= %ld ;\n", n, e);
          return failure(report, "\n\n*** %c-TAB OUT n = %ld, e= %ld ;\n", v == 1 ? 'E' : 'H', n, e);
        }
        if (data && n < 2 && v == 0) tr(" %g", x);
        if (size == 8) {
          tb::put_f64(at, data ? x : tb::kFillDouble);
        } else if (p.rec_size == -4) {
          const double scaled = x * 1.0e6;
          // Values whose scaled form does not fit an int32 (the integer hole 9999 among them)
          // are stored as the integer fill value.
          const bool fits = data && std::fabs(scaled) < 2147483647.0 && x <= tb::kHoleLimit;
          // The range test must come before the conversion, as turning a double that does not fit
          // into an int32 is undefined. The largest magnitude that fits is about 2147.48; a NaN
          // fails the comparison and becomes a hole.
          tb::put_i32(at, fits ? static_cast<std::int32_t>(scaled) : tb::kFillInt);
        } else {
          tb::put_f32(at, data ? static_cast<float>(x) : tb::kFillFloat);
        }
      }
      // The block goes out once its last node is set. This depends on estop being a multiple of
      // the block length, otherwise the end of a row would not be written.
      if (pos == tb::kNodesPerBlock - 1 && std::fwrite(block.data(), block.size(), 1, bin.f) != 1) {
        tr("\n*** tab_adm_f: ERROR at output of table value");
        tr("\n blockaddr %8ld count  = %4d size = %4ld ;", static_cast<long>(std::ftell(bin.f)), 0, g.blk_size);
        return failure(report, "\n*** tab_adm_f: ERROR at output of table value");
      }
    }
  }
  // Without the flush, the size asked for on the next line would miss what is still buffered.
  std::fflush(bin.f);
  const long long written = file_size_of(bin.f);
  std::fclose(bin.f);
  // Keeps the Closer from closing the file a second time.
  bin.f = nullptr;
  const long long data_bytes = static_cast<long long>(n_max) * e_max * size * p.values;
  const long long fill_bytes = static_cast<long long>(n_max) * (g.estop - e_max) * size * p.values;
  const char* dim = p.values == 2 ? "  2 dim." : p.values == 3 ? "  3 dim." : "";
  tr("\n\n\nTABLE\n  %-18s  %8lld bytes", p.name.c_str(), written);
  tr("\n  %-18s  %8d   -  %s", "Head", tb::kHeadSize, dim);
  tr("\n  %-18s  %8lld   -  %s", "Table data", data_bytes, dim);
  tr("\n  %-18s  %8lld   -  %s", "Fill-in", fill_bytes, dim);
  // Data and fill together must make up n_max * estop nodes behind the head. A shorter file, for
  // example after a failed flush, is reported here.
  if (written != tb::kHeadSize + data_bytes + fill_bytes) return failure(report, "\n****tab_adm_f: %s input error ;\n", p.name.c_str());
  tr("\nOK");
  return 0;
}

// Opens the table's label; the caller closes fd.
bool open_label(const char* name, geo_lab& g) { return conv_tab(name, nullptr, &g, "") > 0; }

// With full_name equal to 1 the label's name is already the path; otherwise dir is put in front of
// it, with no separator added.
std::string table_path(const tab_lab& t, const char* dir) { return t.full_name == 1 ? std::string(t.mlb) : std::string(dir) + t.mlb; }

// Node value k of node e in a row buffer.
double node_value(const tab_lab& t, const unsigned char* row, long e, int k, int values) {
  // Works on a whole row, whose blocks follow each other without gaps. An int32 value is returned
  // unscaled, in millionths, so that a caller can compare it with the integer fill value before
  // scaling. The size of 8 is tested before the sign, because -8 is float64 as well.
  const int size = std::abs(t.rec_size);
  const unsigned char* at = row + (e * values + k) * size;
  if (size == 8) return tb::get_f64(at);
  if (t.rec_size < 0) return tb::get_i32(at);
  return tb::get_f32(at);
}

// Compares the head's limits with the label's; false with the differences in report.
bool compare_head(const tab_lab& t, FILE* f, char* report) {
  // Reads the head from the start of the file, converts the label's radians to degrees and
  // collects all differences before reporting. The stream is left behind the head, so a caller
  // must seek before it reads rows.
  unsigned char head[tb::kHeadSize];
  if (std::fseek(f, 0, SEEK_SET) != 0 || std::fread(head, sizeof head, 1, f) != 1) {
    failure(report, "\n*** tab_adm_f: FEJL ved input af table values");
    return false;
  }
  const bool geo = t.comptb == 1;
  const double f_ = geo ? 1.0 / kDeg : 1.0;
  const double lab[6] = {t.B_min * f_, t.B_max * f_, t.L_min * f_, (t.L_min + t.L_ext) * f_, t.dB * f_, t.dL * f_};
  // About a hundredth of an arc second for geographic tables, one metre for the others.
  const double tol = geo ? 2.78e-6 : 1.0;
  std::string text;
  for (int k = 0; k < 6; ++k) {
    const double h = tb::get_f64(head + 4 + 8 * k);
    double d = h - lab[k];
    // Longitudes are compared modulo a full turn: 350 in the head against -10 in the label differs
    // by 360, which the remainder turns into 0.
    if (geo && (k == 2 || k == 3)) d = std::remainder(d, 360.0);
    // Written as a negated "<=" so that a NaN in the head counts as a difference.
    if (!(std::fabs(d) <= tol)) {
      char line[160];
      std::snprintf(line, sizeof line, "BL[%d] = %10.6f, t_lab = %10.6f, diff = %10.6f\n", k, h, lab[k], d);
      text += line;
    }
  }
  if (text.empty()) return true;
  failure(report, "\n\n*** LABEL og TABEL ikke konsistente ***\n%s", text.c_str());
  return false;
}

// Writes the layout that create reads: table label, six limits, coordinate label, then the values
// row by row, with a header before each block when blocks is set. The second and third values go
// to their own files, named with "Ex" and "Hx".
int write_text(const char* tab_name, bool blocks, bool limits, const char* dir, FILE* out, char* report) {
  const Trace tr{out};
  tr("\nOUTPUT TABLE %s AS TEXT", tab_name);
  geo_lab g;
  if (!open_label(tab_name, g)) return failure(report, "\n*** tab_adm_f: label %s not ok;\n", tab_name);
  tab_lab& t = g.u_t_lab;
  struct Closer {
    FILE* f = nullptr;
    ~Closer() {
      if (f) std::fclose(f);
    }
  } file, ex, hx;
  // The open file passes from the label to the Closer, and clearing fd leaves it with one owner.
  file.f = t.fd;
  t.fd = nullptr;
  const int values = tb::values_per_node(t.lab_type);
  const std::string name = tab_name;
  if (values >= 2 && (ex.f = std::fopen((name + "Ex").c_str(), "w")) == nullptr)
    return failure(report, "\n\n***DDim file: %s NOT FOUND", (name + "Ex").c_str());
  if (values == 3 && (hx.f = std::fopen((name + "Hx").c_str(), "w")) == nullptr)
    return failure(report, "\n\n***3Dim file: %s NOT FOUND", (name + "Hx").c_str());
  const long long size_now = file_size_of(file.f);
  // The cast on the first factor makes the whole product 64 bits wide, so a large table does not
  // overflow int.
  const long long want = static_cast<long long>(t.n_max) * t.estop * std::abs(t.rec_size) * values + t.nbase;
  if (size_now != want)
    return failure(report, "\n*** tab_adm_f: inconsistent file and label\nfile: %s  size (incl. head): %lld head: %d \nrows: %d datacols: %d columns %d appar. size: %lld\n",
                   table_path(t, dir).c_str(), size_now, t.nbase, t.n_max, t.e_max, t.estop, want);
  FILE* outs[3] = {out, ex.f, hx.f};
  // Each companion gets the full header too, because create demands limits and a coordinate label
  // from it when it reads limits. A null main stream is passed over.
  for (int k = 0; k < values; ++k) {
    FILE* o = outs[k];
    if (o == nullptr) continue;
    std::fprintf(o, "\n # %s \n\n", t.mlb);
    std::fputs("\n\n", o);
    fputg(o, t.B_min, &t.tpd, "+");
    fputg(o, t.B_max, &t.tpd, "+");
    fputg(o, t.L_min, &t.tpd, "+");
    fputg(o, t.L_min + t.L_ext, &t.tpd, "+");
    std::fputs("\n", o);
    fputg(o, t.dB, &t.tpd, "+");
    fputg(o, t.dL, &t.tpd, "+");
    std::fputs("\n", o);
    std::fprintf(o, "#%s\n\n", t.c_lab);
  }
  // compare_head has already filled report, so only the code is returned and its message is kept.
  if (limits && !compare_head(t, file.f, report)) return -1;

  const int size = std::abs(t.rec_size);
  const int per_line = size == 8 ? 5 : 8;
  std::vector<unsigned char> row(static_cast<std::size_t>(t.row_size));
  for (long n = 0; n < t.n_max; ++n) {
    if (std::fseek(file.f, t.nbase + n * static_cast<long>(t.row_size), SEEK_SET) != 0 ||
        std::fread(row.data(), row.size(), 1, file.f) != 1)
      return failure(report, "\n*** tab_adm_f: FEJL ved input af table values");
    // The row is read once and then passed through once per value, as each value goes to a
    // different file.
    for (int k = 0; k < values; ++k) {
      FILE* o = outs[k];
      if (o == nullptr) continue;
      int on_line = 0;
      for (long e = 0; e < t.e_max; ++e) {
        // A block starts after an empty line, and a line still open is ended first, so a block
        // header stands on a line of its own as read_block_header needs it.
        if (e % tb::kNodesPerBlock == 0) {
          if (on_line != 0) std::fputs("\n", o);
          std::fputs("\n", o);
          if (blocks) put_block_header(o, t, n, e);
          on_line = 0;
        }
        const double v = node_value(t, row.data(), e, k, values);
        if (size == 8) {
          std::fprintf(o, "  %+11.2lf", v);
        } else if (t.rec_size < 0) {
          // The test is made on the stored integer, before scaling. The 9999 written for a hole
          // does not fit an int32 when multiplied by 1.0e6, so create turns it back into the fill
          // value.
          if (v >= tb::kFillInt)
            std::fputs(" 9999", o);
          else
            std::fprintf(o, " %+*.*lf", t.decimals + 6, t.decimals, v * 1e-6);
        } else if (v > tb::kHoleLimit) {
          std::fputs("  9999.99", o);
        } else {
          std::fprintf(o, " %+*.*f", t.decimals + 6, t.decimals, v);
        }
        // Doubles: five values and then three on the lines of a block.
        const int limit = size == 8 && (e % tb::kNodesPerBlock) >= per_line ? 3 : per_line;
        if (++on_line == limit) {
          std::fputs("\n", o);
          on_line = 0;
        }
      }
      if (on_line != 0) std::fputs("\n", o);
    }
  }
  const long long data_bytes = static_cast<long long>(t.n_max) * t.e_max * size * values;
  const long long fill_bytes = static_cast<long long>(t.n_max) * (t.estop - t.e_max) * size * values;
  const char* dim = values == 2 ? "  2 dim." : values == 3 ? "  3 dim." : "";
  for (int k = 0; k < values; ++k) {
    FILE* o = outs[k];
    if (o == nullptr) continue;
    std::fprintf(o, "\n\n\nTABLE\n  %-18s  %8lld bytes", t.mlb, size_now);
    std::fprintf(o, "\n  %-18s  %8d   -  %s", "Head", t.nbase, dim);
    std::fprintf(o, "\n  %-18s  %8lld   -  %s", "Table data", data_bytes, dim);
    std::fprintf(o, "\n  %-18s  %8lld   -  %s", "Fill-in", fill_bytes, dim);
    std::fputs("\nOK\n\n", o);
  }
  return 0;
}

// Writes one line per node with row, column, both coordinates and all its values. Unlike the text
// form, holes are not replaced here: the stored fill value is printed.
int write_list(const char* tab_name, bool limits, const char* dir, FILE* out, char* report) {
  const Trace tr{out};
  tr("\nOUTPUT TABLE %s AS LIST", tab_name);
  geo_lab g;
  if (!open_label(tab_name, g)) return failure(report, "\n*** tab_adm_f: label %s not ok;\n", tab_name);
  tab_lab& t = g.u_t_lab;
  FILE* f = t.fd;
  t.fd = nullptr;
  if (limits && !compare_head(t, f, report)) {
    // There is no Closer in this function, so each return after this point has to close the file
    // itself.
    std::fclose(f);
    return -1;
  }
  const int values = tb::values_per_node(t.lab_type);
  const tpd unit = t.comptb == 1 ? *set_tpd("sx", 10, 0) : *set_tpd("m", 10, 0);
  std::vector<unsigned char> row(static_cast<std::size_t>(t.row_size));
  for (long n = 0; n < t.n_max; ++n) {
    if (std::fseek(f, t.nbase + n * static_cast<long>(t.row_size), SEEK_SET) != 0 || std::fread(row.data(), row.size(), 1, f) != 1) {
      std::fclose(f);
      return failure(report, "\n*** tab_adm_f: FEJL ved input af table values");
    }
    // Without an output stream the rows are still read, so a read error is reported all the same.
    for (long e = 0; e < t.e_max && out != nullptr; ++e) {
      std::fprintf(out, "\n%5ld %5ld ", n, e);
      fputg(out, t.B_max - n * t.dB, &unit, " +u");
      fputg(out, t.L_min + e * t.dL, &unit, " +u");
      for (int k = 0; k < values; ++k) {
        const double v = node_value(t, row.data(), e, k, values);
        // Only the int32 format is stored in millionths and has to be scaled.
        std::fprintf(out, "  %+.*f", t.decimals, t.rec_size == -4 ? v * 1e-6 : v);
      }
    }
  }
  std::fclose(f);
  tr("\nOK\n\n");
  return 0;
}

// Checks the file against its label in steps that build on each other: mark, limits, projection
// part, the size that follows from the limits, and last the limits themselves. The first step that
// fails ends the call with its message.
int document(const char* tab_name, const char* dir, FILE* out, char* report) {
  const Trace tr{out};
  tr("\nTABLE DOCUMENTATION\n");
  geo_lab g;
  if (!open_label(tab_name, g)) return failure(report, "\n*** tab_adm_f: label %s ej ok;\n", tab_name);
  tab_lab& t = g.u_t_lab;
  FILE* f = t.fd;
  t.fd = nullptr;
  struct Closer {
    FILE* f;
    ~Closer() { std::fclose(f); }
  } closer{f};
  t.ch_sum = labchsum(&g, &t.ch_sum);  // the label without its file is listed
  if (out != nullptr) conv_tab("OUTPUT", nullptr, &g, out);
  tr("\nFull Path for input: %s\n\n", table_path(t, dir).c_str());
  tr("\n\nCheck by the file");
  const long long size_now = file_size_of(f);
  tr("\n  table_file: %s  size = %lld", table_path(t, dir).c_str(), size_now);
  unsigned char head[tb::kHeadSize];
  // The head is read in sequence from here, 4, 48 and 12 bytes, so these reads must keep their
  // order. The last part is only proved to be present; its numbers are not compared.
  if (std::fseek(f, 0, SEEK_SET) != 0 || std::fread(head, 4, 1, f) != 1) return failure(report, "\n*** tab_adm_f: ERROR at input of table-mark");
  if (tb::get_i32(head) != t.table_mark) return failure(report, "\n*** tab_adm_f: %s is not a table of correct type;\n", t.mlb);
  if (std::fread(head + 4, 48, 1, f) != 1) return failure(report, "\n*** tab_adm_f: ERROR at input of table-limits");
  if (std::fread(head + 52, 12, 1, f) != 1) return failure(report, "\n*** tab_adm_f: ERROR at input of projection-info");
  double lim[6];
  for (int k = 0; k < 6; ++k) {
    lim[k] = tb::get_f64(head + 4 + 8 * k);
    tr("\n  BL[%d] = %+14.6f", k, lim[k]);
  }
  double ext = lim[3] - lim[2];
  // The same rule as in create: equal west and east limits stand for the whole circle.
  if (t.comptb == 1 && std::fabs(ext) < 2.78e-6) ext = 360.0;
  const int values = tb::values_per_node(t.lab_type);
  const long n_max = tb::grid_count(lim[1] - lim[0], lim[4]);
  // Brings the extent into one turn: limits 350 and 10 give -340, then 380, then 20 degrees. An
  // extent of 360 would become 0 and is therefore set back to 360.
  const long e_max = tb::grid_count(t.comptb == 1 ? std::fmod(ext + 720.0, 360.0) == 0.0 ? 360.0 : std::fmod(ext + 720.0, 360.0) : ext, lim[5]);
  // A negative count goes to layout as 0, but the test below still sees the original number and
  // reports the file.
  const tb::Geometry geo = tb::layout(n_max < 0 ? 0 : n_max, e_max < 0 ? 0 : e_max, values, t.rec_size);
  const int size = std::abs(t.rec_size);
  if (n_max < 0 || e_max < 0 || geo.file_size != size_now) {
    tr("\ntab_adm_f check: file %s inconsistent", t.mlb);
    tr("\nAssumed head size %d", tb::kHeadSize);
    tr("\n  rows       %5ld   columns    %5ld   data cols  %5ld", n_max, geo.estop, e_max);
    tr("\n  record_type  %s  size    %d \n", tb::rec_type_name(t.rec_size), size);
    return failure(report, "\n****tab_adm_f: %s input error ;\n", t.mlb);
  }
  if (!compare_head(t, f, report)) return -1;
  tr("\n  %-18s  %8lld bytes", "File", size_now);
  tr("\n  %-18s  %8d bytes", "Head", tb::kHeadSize);
  tr("\n  %-18s  %8lld bytes", "Table data", static_cast<long long>(n_max) * e_max * size * values);
  tr("\n  %-18s  %8lld bytes", "Fill-in", static_cast<long long>(n_max) * (geo.estop - e_max) * size * values);
  tr("\n\n File OK\n");
  return 0;
}

}  // namespace

// Single entry for all table administration: 'b' builds a table from text, 'z' builds one of
// holes, 't' writes text, 'l' a node list and 'd' the documentation. Returns 0, or -1 with the
// reason in report, which must hold GK_STATUS_LNG bytes or be null.
extern "C" GK_API int tab_adm_f(const char* tab_name, char mode, int blocks, int limits, const char* dir, FILE* in_text,
                                FILE* out_text, char* report) {
  if (report != nullptr) report[0] = '\0';
  try {
    // A null dir is an error, while an empty one keeps the current table directory. File names are
    // appended to dir directly, so it must end with a separator.
    if (dir == nullptr) return failure(report, "\nglobal_dir undefined");
    // An empty name is meaningful for 'b': create then takes the name from the text.
    if (tab_name == nullptr) tab_name = "";
    const Trace tr{out_text};
    // manager.tab and the tables are looked up under `dir` for the length of the call.
    struct TabDirScope {
      // Members are initialised before the constructor's body runs, so the old directory is copied
      // before it is replaced. The destructor puts it back on each return and also when an
      // exception leaves the block.
      std::string old = gettabdir();
      explicit TabDirScope(const char* d) {
        if (*d != '\0') settabdir(d);
      }
      ~TabDirScope() { settabdir(old.c_str()); }
    } scope(dir);
    switch (mode) {
      case 'b':
      case 'z':
        return create(tab_name, mode == 'z', blocks != 0, limits != 0 && mode == 'b', dir, in_text, tr, report);
      case 't':
        return write_text(tab_name, blocks != 0, limits != 0, dir, out_text, report);
      case 'l':
        return write_list(tab_name, limits != 0, dir, out_text, report);
      case 'd':
        return document(tab_name, dir, out_text, report);
      default:
        return failure(report, "\n*** tab_adm_f: i/o undefined;");
    }
  } catch (...) {
    // Stops every exception here, since none may pass through the C interface.
    return failure(report, "\n*** tab_adm_f: out of memory;");
  }
}

// Lists the records of manager.tab by section and returns how many were listed, or -1 when the
// file cannot be found or opened. The selector is an optional mode character followed by a kind
// name or the beginning of a table name: "!GEOID" lists the geoid tables without descriptions,
// "dk" lists tables whose names start so, and an empty selector takes all.
extern "C" GK_API int tab_doc_f(const char* selector, FILE* stream) {
  try {
    const std::string path = tb::reference_file("manager.tab");
    if (path.empty()) return -1;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return -1;
    std::string_view sel = selector ? selector : "";
    char mode = '*';
    // '*' is the default and gives full lines, '!' leaves out the description, and '?' prints only
    // the section titles, so its count is 0.
    if (!sel.empty() && (sel[0] == '!' || sel[0] == '*' || sel[0] == '?')) {
      mode = sel[0];
      sel.remove_prefix(1);
    }
    if (stream == nullptr) stream = stdout;
    char word[MLBLNG];
    char line[GK_LINE_LNG];
    int items = 0, listed = 0;
    while (fgetlhtx(f, word) == 0) {
      const long here = std::ftell(f);
      // Goes back by the length of the word just read, so that the whole header line can be read
      // and compared. Counting bytes like this needs the file opened in binary mode. search_file
      // in geoid_t.cpp does the same.
      const long back = static_cast<long>(std::strlen(word));
      if (here < back || std::fseek(f, here - back, SEEK_SET) != 0) break;
      if (gk::text::fgetln_n(line, sizeof line, &items, f) < 0) break;
      const tb::TableKind* kind = nullptr;
      for (const auto& k : tb::kTableKinds)
        if (std::strncmp(line, k.header.data(), k.header.size()) == 0) kind = &k;
      // A section with an unknown header ends the listing; what was listed before it still counts.
      if (kind == nullptr) break;
      const bool kind_selected = sel.empty() || sel == kind->name;
      if (kind_selected || mode != '?') std::fprintf(stream, "\n\n%.*s\n", static_cast<int>(kind->name.size()), kind->name.data());
      bool in_records = false;
      while (gk::text::fgetln_n(line, sizeof line, &items, f) >= 0) {
        // The lines up to and including the one that starts with REC_TABLE are the section's
        // preamble; records begin on the line after it.
        if (!in_records) {
          in_records = std::strncmp(line, "REC_TABLE", 9) == 0;
          continue;
        }
        if (std::strncmp(line, "stop", 4) == 0) break;
        if (items < 7 || mode == '?') continue;
        std::string_view l = line;
        const std::string_view nm = l.substr(0, l.find(' '));
        if (!kind_selected && !nm.starts_with(sel)) continue;
        // Coordinate label: the sixth item; description: between the quotes.
        std::string_view rest = l;
        // Items are separated by two blanks, so a label may contain single ones. Five separators
        // lead past the name and the four integers; if one is missing, rest becomes empty and the
        // label is printed as blanks.
        for (int k = 0; k < 5; ++k) {
          const auto p = rest.find("  ");
          rest = p == std::string_view::npos ? std::string_view() : rest.substr(p + 2);
        }
        const std::string_view crd = rest.substr(0, rest.find("  "));
        const auto q1 = l.find('"');
        const auto q2 = q1 == std::string_view::npos ? q1 : l.find('"', q1 + 1);
        // If either quote is missing, q2 is npos and the description stays empty, so substr is
        // never given a position derived from npos.
        const std::string descr = (mode == '!' || q2 == std::string_view::npos) ? "" : std::string(l.substr(q1 + 1, q2 - q1 - 1));
        std::fprintf(stream, "\n%-18s%-16s=> %s", std::string(nm).c_str(), std::string(crd).c_str(), descr.c_str());
        ++listed;
      }
    }
    std::fclose(f);
    return listed;
  } catch (...) {
    return -1;
  }
}
