// Observation labels ("gg_dir 1.5sx 2cm", "niDprs", "mono_cl utm32_euref89 0.020mm"): the kind
// and type of a block of survey observations and the a-priori mean errors that weight them,
// from the type tables ('D'), a label stream or a parameter text; and their three printed forms.
//
// A monocomparator's coordinate system is accepted only as a coordinate mini-label: it is
// checked against the mini-label table before the label reader sees it, so an item read from
// a stream can never make the reader open a file of that name.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

#include "geokern.h"
#include "labels/latin1.hpp"
#include "labels/mini_label_table.hpp"

namespace {

constexpr int kRefused = 63;  // a monocomparator coordinate system that is not accepted
constexpr std::size_t kCoordLab = sizeof(obs_lab::coordlab);  // 23 characters and the NUL
constexpr std::size_t kNameLng = 256;
constexpr std::size_t kMaxItem = 255;  // longest item kept from a stream or a text

// Which mean errors a type has: 0 mc; 1 md, mc; 2 md, mc, spp; 3 md, mc, spp, mdx, mcx.
struct TypeRow {
  int16_t type;
  int16_t code;
  const char* name;
  const char* descr;
  const char* md;
  const char* md_unit;
  const char* mc;
  const char* mc_unit;
  const char* spp;
  const char* spp_unit;
  const char* mdx;  // in the unit of spp
  const char* mcx;  // in the unit of mc
};

constexpr TypeRow kGeodesy[] = {
    {1, 1, "dir", "Directions", "1.5", "sx", "2.0", "cm", "", "", "", ""},
    {2, 1, "lap", "Laplace az", "1.5", "sx", "2.0", "cm", "", "", "", ""},
    {3, 2, "dst", "Distances", "3.0", "ppm", "2.0", "cm", "0.0", "ppm", "", ""},
    {4, 2, "bmd", "Tape distances", "10.0", "ppm", "2.0", "cm", "0.0", "ppm", "", ""},
    {10, 3, "mix", "Directions and distances", "1.5", "sx", "2.0", "cm", "0.0", "ppm", "3.0", "2.0"},
    {11, 1, "vt2", "Vectors, 2 dim", "5.0", "ppm", "2.0", "cm", "", "", "", ""},
    {12, 1, "vt3", "Vectors, 3 dim", "1.0", "ppm", "1.0", "cm", "", "", "", ""},
};

constexpr TypeRow kLevelling[] = {
    {5, 1, "prs", "Precise levelling", "0.6", "ne", "0.01", "mm", "", "", "", ""},
    {6, 1, "niv", "levelling", "1.0", "ne", "0.01", "mm", "", "", "", ""},
    {7, 1, "zds", "Zenithdistancer", "3.0", "sx", "2.0", "cm", "", "", "", ""},
    {8, 1, "mtz", "MTL levelling", "7.3", "ppm", "0.1", "cm", "", "", "", ""},
    {9, 1, "pot", "Precise levelling in potential", "0.6", "ne", "0.01", "mm", "", "", "", ""},
    {10, 1, "msl", "Precise levelling in metric to MSL station", "0.6", "ne", "0.01", "mm", "", "",
     "", ""},
    {11, 1, "pmsl", "Precise levelling in potential to MSL station", "0.6", "ne", "0.01", "mm", "",
     "", "", ""},
};

// Type 9 (GPS block in a datum) is reached only through a datum name. Its standard centring
// error is the table's 2.0 cm (the row kept it where a code-0 type reads nothing).
constexpr TypeRow kCoordBlock[] = {
    {1, 0, "cl", "Coord-block clockwise", "", "", "2.0", "cm", "", "", "", ""},
    {2, 0, "acl", "Coord-block anti-clockwise", "", "", "2.0", "cm", "", "", "", ""},
    {3, 0, "w", "Coord-block positive West", "", "", "2.0", "cm", "", "", "", ""},
    {4, 0, "hn", "Coord-block Normal heights", "", "", "50.0", "cm", "", "", "", ""},
    {5, 0, "he", "Coord-block Ellipsoid heights", "", "", "50.0", "cm", "", "", "", ""},
    {6, 0, "hs", "Coord-block Same heights", "", "", "10.0", "cm", "", "", "", ""},
    {7, 0, "cs", "Coord-block Same coordinates", "", "", "10.0", "cm", "", "", "", ""},
    {9, 0, "", "Coord-block GPS in <dtm>", "", "", "2.0", "cm", "", "", "", ""},
};

constexpr TypeRow kMono[] = {
    {1, 0, "cl", "Monocomparator clockwise", "", "", "0.020", "mm", "", "", "", ""},
    {2, 0, "acl", "Monocomparator anti-clockwise", "", "", "0.020", "mm", "", "", "", ""},
    {3, 0, "rhs", "Monocomparator OLD gi format", "", "", "0.020", "mm", "", "", "", ""},
};

bool is_mono(int kind) { return kind == 5 || kind == 55; }

std::span<const TypeRow> table_of(int kind) {
  switch (kind) {
    case 1:
    case 2:
      return kGeodesy;
    case 3:
      return kLevelling;
    case 4:
      return kCoordBlock;
    case 5:
    case 55:
      return kMono;
    default:
      return {};
  }
}

const char* kind_name(int kind) {
  switch (kind) {
    case 1: return "unreduced geodesy";
    case 2: return "reduced geodesy (to  geoid)";
    case 3: return "levelling";
    case 4: return "photogrammetry and coordinate block";
    default: return "monocomparator";
  }
}

const TypeRow* row_by_name(std::span<const TypeRow> table, std::string_view name) {
  for (const TypeRow& r : table)
    if (r.name[0] != '\0' && name == r.name) return &r;
  return nullptr;
}

const TypeRow* row_by_type(std::span<const TypeRow> table, int type) {
  for (const TypeRow& r : table)
    if (r.type == type) return &r;
  return nullptr;
}

int refuse(geo_lab* lab, int result = 0) {
  lab->u_hdr.lab_type = 0;
  return result;
}

// Where the values of a label come from: the stream's items, or the parameter text.
class Values {
 public:
  Values(FILE* stream, const char* text) : stream_(stream), text_(text != nullptr ? text : "") {}

  // The next item as text (empty at the end).
  std::string item() {
    std::string out;
    if (stream_ != nullptr) {
      const char* p = f_nxt(buf_, &items_, stream_, advance_);
      const std::size_t room = GK_LINE_LNG - static_cast<std::size_t>(p - buf_);
      std::size_t skip = 0;
      while (skip < room && p[skip] == ' ') ++skip;  // the separator behind the last item
      std::size_t n = 0;
      while (skip + n < room && !ends_item(p[skip + n])) ++n;
      advance_ = static_cast<int>(skip + n);
      out.assign(p + skip, std::min(n, kMaxItem));
      if (items_ < 0) out.clear();  // the stream ended
    } else {
      const char* p = text_ + pos_;
      while (*p != '\0' && gk::latin1::is_space(static_cast<unsigned char>(*p))) ++p;
      std::size_t n = 0;
      while (p[n] != '\0' && !gk::latin1::is_space(static_cast<unsigned char>(p[n]))) ++n;
      pos_ = static_cast<std::size_t>(p + n - text_);
      out.assign(p, std::min(n, kMaxItem));
    }
    return out;
  }

  // The next value in unit `unit` unless it carries its own.
  double value(const char* unit, typ_dec* desc) {
    int used = 0;
    if (stream_ != nullptr) return sgetg(item().c_str(), desc, &used, unit);
    const double v = sgetg(text_ + pos_, desc, &used, unit);
    pos_ += static_cast<std::size_t>(used > 0 ? used : 0);
    return v;
  }

  // Whether a further value (spp) is there: an item left on the stream's line, or at least
  // four characters of the text.
  bool more() const {
    if (stream_ != nullptr) return items_ > 0;
    return strnlen(text_ + pos_, 4) >= 4;
  }

 private:
  static bool ends_item(char c) {
    return c == '\0' || c == ' ' || c == '\n' || c == '\r' || c == '\f' || c == '\t' || c == '\xFF';
  }

  FILE* stream_;
  const char* text_;
  std::size_t pos_ = 0;
  char buf_[GK_LINE_LNG] = {};
  int items_ = 0;
  int advance_ = 0;
};

bool is_ppm(const typ_dec& t) { return t.gf == 12 && t.tf == 1; }

// A coordinate mini-label (a height label may be joined with 'H'), read by the coordinate and
// height readers themselves: the label reader would take any other text for a file name.
bool coordinate_system(const std::string& item) {
  using gk::labels::find_row;
  if (item.empty() || conv_lab_is_operation(item.c_str())) return false;
  int16_t region = 0, sep = 0;
  char main[MLBLNG], dtm[MLBLNG];
  const char* height = nullptr;
  if (get_mlb(item.c_str(), &region, main, &sep, dtm, &height) == 0) return false;
  const lab_def* row = find_row(main);
  if (row == nullptr || row->lab_type != CRD_LAB) return false;
  if (sep != 0 && !gk::labels::separator_allowed(CRD_LAB, sep)) return false;
  lab_def def = *row;
  def.region = region;
  def.name = main;
  def.sepch = sep;
  def.dtm = dtm;
  geo_lab tmp;
  if (conv_crd("", &def, &tmp, "") != CRD_LAB) return false;
  if (sep != 'H') return true;
  if (tmp.u_c_lab.cstm == 1 || height == nullptr) return false;
  int16_t h_region = 0, h_sep = 0;
  char h_main[MLBLNG], h_dtm[MLBLNG];
  const char* h_next = nullptr;
  if (get_mlb(height, &h_region, h_main, &h_sep, h_dtm, &h_next) == 0) return false;
  const lab_def* h_row = find_row(h_main, false);
  if (h_row == nullptr || h_row->lab_type != HGT_LAB) return false;
  lab_def h_def = *h_row;
  h_def.region = h_region;
  h_def.name = h_main;
  h_def.sepch = h_sep;
  h_def.dtm = h_dtm;
  return conv_hgt("", &h_def, &tmp, height) == HGT_LAB;
}

// Datum number of a name (0 or less: none).
int datum_of(const char* name) {
  if (!gk::latin1::is_alpha(static_cast<unsigned char>(name[0]))) return 0;
  char buf[kNameLng], p_name[kNameLng] = "", e_name[kNameLng] = "";
  std::snprintf(buf, sizeof buf, "%s", name);
  int16_t p = 0;
  struct dtm_shift shift{};
  return set_dtm(0, buf, &p, p_name, e_name, &shift);
}

int parse(const char* source, const lab_def* def, geo_lab* lab, const void* extra) {
  if (def == nullptr || def->lab_type != OBS_LAB) {
    std::printf("\nconv_obs called with wrong lab_type %d", def != nullptr ? def->lab_type : 0);
    return refuse(lab);
  }
  const bool from_stream = std::string_view(source) == "input";
  FILE* stream = from_stream ? static_cast<FILE*>(const_cast<void*>(extra)) : nullptr;
  const char* text = from_stream ? nullptr : static_cast<const char*>(extra);

  obs_lab& o = lab->u_o_lab;
  std::memset(&o, 0, sizeof o);
  o.lab_type = OBS_LAB;
  o.version = 4;
  o.kind = def->cstm;
  o.region = def->region;
  o.type = 0;
  const std::string_view kind_part(def->name != nullptr ? def->name : "");
  const std::string_view type_part(def->dtm != nullptr ? def->dtm : "");
  std::string mlb(kind_part);
  if (def->sepch != 0) mlb.push_back(static_cast<char>(def->sepch));
  mlb += type_part;
  if (mlb.size() > MLBLNG - 1) return refuse(lab);  // never cut: a cut label names another
  std::memcpy(o.mlb, mlb.c_str(), mlb.size() + 1);
  o.sepix = static_cast<int16_t>(kind_part.size());
  o.compl_ = def->sepch == 'D' ? 1 : 0;
  o.spp2 = 1.0;

  if (o.compl_ == 0 && !from_stream) {
    bool any = false;
    for (const char* p = text != nullptr ? text : ""; *p != '\0' && !any; ++p)
      any = !gk::latin1::is_space(static_cast<unsigned char>(*p));
    if (!any) return refuse(lab);
  }
  if (from_stream && stream == nullptr) return refuse(lab);

  const std::span<const TypeRow> table = table_of(o.kind);
  if (table.empty()) {
    std::printf("\n***conv_obs : %s : Unknown observation kind %d", o.mlb, o.kind);
    return refuse(lab);
  }

  Values values(stream, text);
  if (is_mono(o.kind)) {
    const std::string item = values.item();
    if (item.empty()) {
      std::memcpy(o.coordlab, "xxx", 4);
    } else {
      if (item != "xxx" && !coordinate_system(item)) {
        std::printf("\n***conv_obs: MONO Unknown coordsys %s", item.c_str());
        return refuse(lab, kRefused);
      }
      if (item.size() >= kCoordLab) {
        std::printf("\n***conv_obs: MONO too many chars in coordsys %s", item.c_str());
        return refuse(lab, kRefused);
      }
      std::memcpy(o.coordlab, item.c_str(), item.size() + 1);
    }
  }

  const TypeRow* row = row_by_name(table, type_part);
  if (row != nullptr) o.type = row->type;
  if (o.kind == 2 && (o.type == 11 || o.type == 12)) {
    // Reduced vectors are read as unreduced ones.
    o.kind = 1;
    o.mlb[0] = 'g';
  }
  if (o.kind == 4 && row == nullptr) {
    const std::string name(type_part);
    const int datum = datum_of(name.c_str());
    if (datum >= 1) {
      o.datum = static_cast<int16_t>(datum);
      o.type = 9;
      row = row_by_type(table, 9);
    }
  }
  if (row == nullptr) {
    std::printf("\n***conv_obs unknown observation type %d", 0);
    return refuse(lab);
  }

  // Mean errors: md, mc, mdx and mcx, spp, as far as the type has them.
  const bool standard = o.compl_ == 1;
  auto read = [&](const char* row_text, const char* unit, typ_dec* desc) {
    if (standard) {
      int used = 0;
      return sgetg(row_text, desc, &used, unit);
    }
    return values.value(unit, desc);
  };
  if (row->code != 0) {
    const double md = read(row->md, row->md_unit, &o.tpd_md);
    o.m2d = md * md;
  }
  const double mc = read(row->mc, row->mc_unit, &o.tpd_mc);
  o.m2c = mc * mc;
  if (row->code == 3) {
    const double mdx = read(row->mdx, row->spp_unit, &o.tpd_mdx);
    o.m2dx = mdx * mdx;
    const double mcx = read(row->mcx, row->mc_unit, &o.tpd_mcx);
    o.m2cx = mcx * mcx;
  }
  if (row->code == 2 || row->code == 3) {
    if (standard) {
      o.spp2 = 1.0 + read(row->spp, row->spp_unit, &o.tpd_spp);
    } else if (values.more()) {
      const double spp = values.value(row->spp_unit, &o.tpd_spp);
      if (is_ppm(o.tpd_spp)) o.spp2 = 1.0 + spp;
    }
  }
  o.ch_sum = labchsum(lab, &o.ch_sum);
  return OBS_LAB;
}

// ---------------------------------------------------------------------------------------------
// Printing

bool region_of(int region, char* prefix, char* name) {
  if (region == 0) return false;
  return conv_rgn(static_cast<int16_t>(region), prefix, name) > 0;
}

bool has_desc(const typ_dec& t) { return t.gf != 0; }

// A mean error as text in its own unit ("" when it has none).
std::string error_text(double value, const typ_dec& desc) {
  char buf[GK_PUTG_LNG] = "";
  if (has_desc(desc)) sputg(buf, value, &desc, " u");
  return buf;
}

struct Shown {
  double value;
  const typ_dec* desc;
};

// The mean errors of a row's code, in reading order; spp only when it is set.
int shown_errors(const obs_lab& o, const TypeRow* row, Shown* out) {
  int n = 0;
  if (row == nullptr) return 0;
  if (row->code != 0) out[n++] = {std::sqrt(o.m2d), &o.tpd_md};
  out[n++] = {std::sqrt(o.m2c), &o.tpd_mc};
  if (row->code == 3 && !is_mono(o.kind)) {
    out[n++] = {std::sqrt(o.m2dx), &o.tpd_mdx};
    out[n++] = {std::sqrt(o.m2cx), &o.tpd_mcx};
  }
  if ((row->code == 2 || row->code == 3) && o.spp2 != 1.0 && has_desc(o.tpd_spp))
    out[n++] = {o.spp2 - 1.0, &o.tpd_spp};
  return n;
}

// The datum part of mlb (behind the separator).
std::string type_part(const obs_lab& o) {
  const std::size_t len = strnlen(o.mlb, MLBLNG);
  const std::size_t from = o.sepix >= 0 ? static_cast<std::size_t>(o.sepix) + 1 : len;
  return from < len ? std::string(o.mlb + from, len - from) : std::string();
}

char separator(const obs_lab& o) {
  const std::size_t len = strnlen(o.mlb, MLBLNG);
  if (o.sepix < 0 || static_cast<std::size_t>(o.sepix) >= len) return ' ';
  return o.mlb[o.sepix];
}

// A copy of the record's texts that is sure to end inside their arrays.
struct Texts {
  char mlb[MLBLNG];
  char coordlab[kCoordLab];
  explicit Texts(const obs_lab& o) {
    std::memcpy(mlb, o.mlb, MLBLNG);
    mlb[MLBLNG - 1] = '\0';
    std::memcpy(coordlab, o.coordlab, kCoordLab);
    coordlab[kCoordLab - 1] = '\0';
  }
};

int print(const char* mode, geo_lab* lab, FILE* out) {
  const obs_lab& o = lab->u_o_lab;
  if (o.lab_type != OBS_LAB) {
    std::printf("\nconv_obs called with wrong lab_type %d", o.lab_type);
    return 0;
  }
  const Texts t(o);
  const std::span<const TypeRow> table = table_of(o.kind);
  if (table.empty()) {
    std::printf("\n***conv_obs : %s : Unknown observation kind %d", t.mlb, o.kind);
    return 0;
  }
  if (out == nullptr) return OBS_LAB;
  const std::string_view m(mode);
  const TypeRow* row = row_by_type(table, o.type);
  char prefix[64] = "", rname[kNameLng] = "";
  const bool known_region = region_of(o.region, prefix, rname);
  const char sep = separator(o);

  if (m == "SURVEY") std::fputs("\n\f     OBS-LABEL:\n # ", out);
  if (known_region) std::fprintf(out, "%s_", prefix);
  std::fprintf(out, "%s", t.mlb);
  if (is_mono(o.kind)) std::fprintf(out, "  %s", t.coordlab);
  Shown shown[5];
  const int n_shown = shown_errors(o, row, shown);
  if (sep == '_') {
    for (int k = 0; k < n_shown; ++k) {
      std::fputs("  ", out);
      fputg(out, shown[k].value, shown[k].desc, " u");
    }
  }
  if (o.kind == 4 && o.type == 9) std::fprintf(out, "         * crt_%s ;", type_part(o).c_str());
  std::fputs("\n", out);
  if (m == "output") return OBS_LAB;

  if (m == "SURVEY") {
    const bool spp_set = o.spp2 != 1.0;
    std::fprintf(out, "\nlng       = %15ld", static_cast<long>(sizeof(obs_lab)));
    std::fprintf(out, "\nlab_type  = %15d", o.lab_type);
    std::fprintf(out, "         version   = %15d", o.version);
    std::fprintf(out, "\nmlb       = %15s", t.mlb);
    std::fprintf(out, "         sepch     = %15c", sep);
    std::fprintf(out, "\nkind      = %15d", o.kind);
    std::fprintf(out, "         compl     = %15d", o.compl_);
    std::fprintf(out, "\ntype      = %15d", o.type);
    std::fprintf(out, "         datum     = %15d", o.datum);
    std::fprintf(out, "\nregion    = %15d", o.region);
    if (known_region) std::fprintf(out, "%9s%-6s    =     %-15s", " ", prefix, rname);
    std::fprintf(out, "\nm2d, md   = %15e : %15s", o.m2d, error_text(std::sqrt(o.m2d), o.tpd_md).c_str());
    std::fprintf(out, "\nm2c, mc   = %15e : %15s", o.m2c, error_text(std::sqrt(o.m2c), o.tpd_mc).c_str());
    std::fprintf(out, "\nspp2, spp = %15e : %15s", o.spp2,
                 spp_set ? error_text(o.spp2 - 1.0, o.tpd_spp).c_str() : "");
    if (is_mono(o.kind)) {
      std::fprintf(out, "\ncoordlab  = %s", t.coordlab);
    } else {
      std::fprintf(out, "\nm2dx, mdx = %15e : %15s", o.m2dx,
                   error_text(std::sqrt(o.m2dx), o.tpd_mdx).c_str());
      std::fprintf(out, "\nm2cx, mcx = %15e : %15s", o.m2cx,
                   error_text(std::sqrt(o.m2cx), o.tpd_mcx).c_str());
    }
    std::fprintf(out, "\n\n%s slut\n", t.mlb);
    return OBS_LAB;
  }

  // "OUTPUT": the description.
  if (row == nullptr) {
    std::fprintf(out, "\n***conv_obs %s : unknown observation type %d", kind_name(o.kind), 0);
    return 0;
  }
  std::fprintf(out, "\n\n*Observations        %s\n                     %s", kind_name(o.kind),
               row->descr);
  if (known_region) std::fprintf(out, "\nRegion:%-6s   %6s -> %-15s", " ", prefix, rname);
  if (sep == 'D') {
    std::fputs("\nDefault MFC :", out);
    for (int k = 0; k < n_shown; ++k)
      std::fprintf(out, "  %s", error_text(shown[k].value, *shown[k].desc).c_str());
  }
  if (o.kind == 4 && o.type < 4) {
    std::fputs("\n\nFirst block (before -1b): is fixing block", out);
    std::fputs("\nLast block  (after -1b) : is free block", out);
    std::fputs("\nFirst present : Helmert trans determ on first block", out);
    std::fputs("\nFirst NOT present : Coordinates are kept fixed", out);
  }
  std::fputs("\n;\n", out);
  return OBS_LAB;
}

}  // namespace

extern "C" GK_API int conv_obs(const char* source, const struct lab_def* def, geo_lab* lab,
                               const void* extra) {
  if (lab == nullptr) return 0;
  try {
    const std::string_view src(source != nullptr ? source : "");
    if (src == "output" || src == "OUTPUT" || src == "SURVEY")
      return print(src.data(), lab, static_cast<FILE*>(const_cast<void*>(extra)));
    return parse(source != nullptr ? source : "", def, lab, extra);
  } catch (...) {
    return refuse(lab);
  }
}
