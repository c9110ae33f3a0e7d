// geoxf as a daily tool: getopt-style options (clusters such as -Ip2, long options), the
// lines to skip and the columns to read, EPSG codes for labels, degrees-minutes-seconds input,
// labels and descriptions in UTF-8 on a UTF-8 terminal, suggestions for near-miss labels, a
// plain word when the table directory holds no data, and a progress line on long runs.
//
// The options are brought into the form geoxf's own option loop reads (one option per
// argument, the value in the next one); what only this file knows is taken out on the way.
#pragma once

#include <langinfo.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "geokern.h"
#include "geoxf_io.hpp"

namespace gk::geoxf {

constexpr char kCliUsage[] =
    "  -s N       copy the first N lines (a header) through untransformed\n"
    "  -c COLS    the coordinates are the columns COLS (from 1, comma-separated, in the\n"
    "             label's order: \"-c 3,2\"); they are written first, the other columns follow\n"
    "  --version  the version and the table directory in use\n"
    "  --no-progress  never show the progress line (shown on a terminal for long runs)\n"
    "  -i UNIT    unit of the input only (as -u; may be given twice)\n"
    "  -o UNIT    unit of the output only (as -u; may be given twice)\n"
    "Units beside the library's: ft (international foot, 0.3048 m), usft (US survey foot,\n"
    "1200/3937 m); for angles dms (55d40'33.96\"N, 12d34'56.70\"E) and dms: (55:40:33.96,\n"
    "-8:12:00.00), whose seconds take the decimals of -p's resolution on the ground.\n"
    "Long forms: --inverse (-I), --list (-l), --table-dir=DIR (-d), --geoid=MODE (-g),\n"
    "--decimals=N (-p), --unit=UNIT (-u), --describe=LABEL (-D), --dump=LABEL (-S),\n"
    "--skip=N (-s), --columns=COLS (-c), --in-unit=UNIT (-i), --out-unit=UNIT (-o),\n"
    "--help (-h). Flags combine (-Ip2 is -I -p 2).\n"
    "\n"
    "Labels: a mini-label or an EPSG code (\"EPSG:25832\" is utm32_euref89; geoxf -l lists\n"
    "them). Axis order: projected and local systems northing first, easting second (N, E),\n"
    "unless the label says easting first (utmi32_euref89, dktm1..4: E, N); geographic\n"
    "labels latitude first (geo_*: lat, lon; geoi_*: lon, lat); cartesian labels (crt_*)\n"
    "X, Y, Z; a label with a height (geoE*, *H*_h_*) takes the height third. geoxf -D LABEL\n"
    "shows the order of a label. Separators: blanks, tabs, commas or semicolons.\n"
    "Angles may be given as degrees, minutes, seconds: 55d40'33.96\"N, 55:40:33.96, 55 40' in\n"
    "one field (no blanks), a hemisphere letter or a sign.\n"
    "\n"
    "Warnings: W-1 means the point lies outside the area the transformation is made for (the\n"
    "result is computed, but less reliable there); W-2 means the result, transformed back,\n"
    "missed the input by more than the transformation's tolerance (the result is kept).\n";

struct Cli {
  int exit = -1;    // >= 0: exit with this status now
  long skip = 0;    // lines copied before the points
  int column[3] = {0, 0, 0};
  int ncolumns = 0;  // 0: the coordinates are the first fields
  bool progress = true;
  std::vector<std::string> in_units, out_units;  // -i, -o
  std::vector<std::string> args;  // the options in the loop's form
  std::vector<char*> argv;
};

inline int cli_error(const char* fmt, const char* arg) {
  std::fprintf(stderr, "geoxf: ");
  std::fprintf(stderr, fmt, arg);
  std::fprintf(stderr, "\nTry 'geoxf --help' for help.\n");
  return 2;
}

inline bool parse_columns(const char* text, Cli* c) {
  c->ncolumns = 0;
  const char* p = text;
  while (*p != '\0') {
    char* end = nullptr;
    const long v = std::strtol(p, &end, 10);
    if (end == p || v < 1 || v > 1000 || c->ncolumns == 3) return false;
    c->column[c->ncolumns++] = static_cast<int>(v);
    p = end;
    if (*p == ',') ++p;
    else if (*p != '\0') return false;
  }
  if (c->ncolumns < 2) return false;
  for (int i = 0; i < c->ncolumns; ++i)
    for (int j = 0; j < i; ++j)
      if (c->column[i] == c->column[j]) return false;
  return true;
}

// Rewrites argv into cli->argv for geoxf's option loop. Letters the loop knows: the flags
// I, l, h and the options d, g, p, u, D, S with a value, and the value letters of other
// headers hooked into the loop (hooked); -s, -c, -i, -o (and --no-progress) are taken here. A
// cluster with a letter not known here is passed on as it is.
inline void normalise_args(int argc, char** argv, Cli* cli, const char* hooked = "") {
  static const struct {
    const char* name;
    char letter;
    bool value;
  } kLong[] = {{"inverse", 'I', false},   {"list", 'l', false},    {"help", 'h', false},
               {"table-dir", 'd', true},  {"geoid", 'g', true},    {"decimals", 'p', true},
               {"unit", 'u', true},       {"describe", 'D', true}, {"dump", 'S', true},
               {"skip", 's', true},       {"columns", 'c', true},  {"in-unit", 'i', true},
               {"out-unit", 'o', true}};
  auto take = [cli](char letter, const char* value) {
    if (letter == 's') {
      char* end = nullptr;
      const long n = std::strtol(value, &end, 10);
      if (end == value || *end != '\0' || n < 0 || n > 1000000000L) {
        cli->exit = cli_error("lines to skip must be a number from 0, not \"%s\"", value);
        return;
      }
      cli->skip = n;
    } else if (letter == 'i' || letter == 'o') {
      std::vector<std::string>& units = letter == 'i' ? cli->in_units : cli->out_units;
      if (units.size() == 2 || std::strlen(value) > 8)
        cli->exit = cli_error("at most two units (an angle and a length) of each side (%s)", value);
      else
        units.emplace_back(value);
    } else if (letter == 'c') {
      if (!parse_columns(value, cli))
        cli->exit = cli_error("columns must be two or three different numbers from 1, such as "
                              "\"2,3\", not \"%s\"", value);
    } else {
      cli->args.push_back(std::string("-") + letter);
      cli->args.push_back(value);
    }
  };
  cli->args.push_back(argc > 0 ? argv[0] : "geoxf");
  for (int i = 1; i < argc && cli->exit < 0; ++i) {
    const std::string a = argv[i];
    if (a == "--") {
      for (; i < argc; ++i) cli->args.push_back(argv[i]);
      break;
    }
    if (a == "--no-progress") {
      cli->progress = false;
      continue;
    }
    if (a.size() > 2 && a[0] == '-' && a[1] == '-') {
      const std::size_t eq = a.find('=');
      const std::string name = a.substr(2, eq == std::string::npos ? std::string::npos : eq - 2);
      bool known = false;
      for (const auto& o : kLong) {
        if (name != o.name) continue;
        known = true;
        if (!o.value) {
          if (eq != std::string::npos) cli->exit = cli_error("option --%s takes no value", o.name);
          else cli->args.push_back(std::string("-") + o.letter);
        } else if (eq != std::string::npos) {
          take(o.letter, a.c_str() + eq + 1);
        } else if (i + 1 < argc) {
          take(o.letter, argv[++i]);
        } else {
          cli->exit = cli_error("option --%s needs a value", o.name);
        }
        break;
      }
      if (!known) cli->args.push_back(a);  // --version and others' long options
      continue;
    }
    if (a.size() < 2 || a[0] != '-') {
      cli->args.push_back(a);
      continue;
    }
    // A cluster of short options: split it when every letter is ours to know.
    bool ours = true;
    for (std::size_t k = 1; k < a.size() && ours; ++k) {
      const char c = a[k];
      if (std::strchr("Ilh", c) != nullptr) continue;
      if (std::strchr("dgpuDSscio", c) == nullptr && std::strchr(hooked, c) == nullptr) ours = false;
      break;  // a value letter ends the letters
    }
    if (!ours) {
      cli->args.push_back(a);
      continue;
    }
    for (std::size_t k = 1; k < a.size(); ++k) {
      const char c = a[k];
      if (std::strchr("Ilh", c) != nullptr) {
        cli->args.push_back(std::string("-") + c);
        continue;
      }
      if (k + 1 < a.size()) {
        take(c, a.c_str() + k + 1);
      } else if (i + 1 < argc) {
        take(c, argv[++i]);
      } else {
        cli->exit = cli_error("option -%s needs a value", std::string(1, c).c_str());
      }
      break;
    }
  }
  for (std::string& s : cli->args) cli->argv.push_back(s.data());
  cli->argv.push_back(nullptr);
}

// ---- text on the terminal -------------------------------------------------------------------

// True when out is a terminal whose character set is UTF-8: the Latin-1 text of labels and
// data is then written in UTF-8.
inline bool utf8_terminal(FILE* out) {
  if (!isatty(fileno(out))) return false;
  static const int on = [] {
    if (setlocale(LC_CTYPE, "") == nullptr) return 0;
    const char* cs = nl_langinfo(CODESET);
    const int yes = cs != nullptr && (std::strcmp(cs, "UTF-8") == 0 || std::strcmp(cs, "utf8") == 0);
    setlocale(LC_CTYPE, "C");  // nothing else of the program depends on the locale
    return yes;
  }();
  return on != 0;
}

inline std::string latin1_to_utf8(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (unsigned char c : s) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// Writes Latin-1 text to out, in UTF-8 on a UTF-8 terminal.
inline void put_text(std::string_view s, FILE* out) {
  if (utf8_terminal(out)) {
    const std::string u = latin1_to_utf8(s);
    std::fwrite(u.data(), 1, u.size(), out);
  } else {
    std::fwrite(s.data(), 1, s.size(), out);
  }
}

// ---- EPSG codes and labels --------------------------------------------------------------------

// The label text of text: an EPSG code becomes its label (into buf); null after saying why on
// standard error.
inline const char* resolve_label(const char* text, char* buf, std::size_t size) {
  char why[512] = "";
  const int r = epsg_lab(text, buf, size, why, sizeof why);
  if (r == 0) return text;
  if (r == 1) return buf;
  std::fprintf(stderr, "geoxf: %s\n", why);
  return nullptr;
}

// The EPSG codes beside their labels, after the mini-label list of -l.
inline void list_epsg(FILE* out) {
  char label[64], name[256];
  int code = 0;
  bool head = false;
  for (int i = 0;; ++i) {
    const int r = epsg_list(i, &code, label, sizeof label, name, sizeof name);
    if (r == 0) break;
    if (r != 1) continue;
    if (!head) {
      std::fprintf(out, "\nEPSG codes (geoxf takes EPSG:<code> where a label goes):\n");
      head = true;
    }
    char line[400];
    std::snprintf(line, sizeof line, "EPSG:%-7d %-20s %s\n", code, label, name);
    put_text(line, out);
  }
}

inline bool usable(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0;
}

// True (after saying so) when the table directory holds no reference data, so that a label is
// not called unknown for a directory that was never there.
inline bool no_reference_data() {
  const std::string dir = gettabdir();
  if (usable("def_grs.txt") || usable(dir + "def_grs.txt")) return false;
  std::fprintf(stderr,
               "geoxf: no reference data: def_grs.txt is neither in the current directory nor in "
               "the table directory \"%s\" (set GEOKERN_TABDIR or -d DIR)\n",
               dir.c_str());
  return true;
}

inline int edit_distance(std::string_view a, std::string_view b) {
  std::vector<int> d(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) d[j] = static_cast<int>(j);
  for (std::size_t i = 1; i <= a.size(); ++i) {
    int prev = d[0];
    d[0] = static_cast<int>(i);
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const int cur = d[j];
      d[j] = std::min({d[j] + 1, d[j - 1] + 1, prev + (a[i - 1] == b[j - 1] ? 0 : 1)});
      prev = cur;
    }
  }
  return d[b.size()];
}

// A label the reader takes, read silently (its diagnostics go to standard output).
inline bool quietly_a_label(const std::string& text) {
  std::fflush(stdout);
  FILE* saved = stdout;
  FILE* sink = std::fopen("/dev/null", "w");
  if (sink == nullptr) return false;
  stdout = sink;
  geo_lab lab{};
  const int r = conv_lab(text.c_str(), &lab, "");
  stdout = saved;
  std::fclose(sink);
  return r == CRD_LAB;
}

// The datum names of def_dtm.txt (its labels: "#name" at the start of a line).
inline std::vector<std::string> datum_names() {
  std::vector<std::string> names;
  std::string path = "def_dtm.txt";
  if (!usable(path)) path = std::string(gettabdir()) + "def_dtm.txt";
  FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return names;
  char line[512];
  while (std::fgets(line, sizeof line, f) != nullptr && names.size() < 2000) {
    if (line[0] != '#') continue;
    std::string w;
    for (const char* p = line + 1; *p != '\0' && !std::strchr(" \t\r\n", *p); ++p) w += *p;
    if (!w.empty() && w.size() < 16 && w != "def_dtm") names.push_back(w);
  }
  std::fclose(f);
  return names;
}

// A near label for an unknown one: the text in lower case, or the datum part or the main part
// replaced by the nearest one known (at most two letters apart), checked with the reader.
inline std::string suggest_label(const char* text) {
  std::string t(text);
  if (t.empty() || t.size() > 64) return {};
  std::string lower = t;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lower != t && quietly_a_label(lower)) return lower;
  const std::size_t sep = lower.find('_');
  if (sep == std::string::npos) return {};
  const std::string main = lower.substr(0, sep), datum = lower.substr(sep + 1);
  std::string best;
  int best_d = 3;
  for (const std::string& d : datum_names()) {
    const int e = edit_distance(datum, d);
    if (e < best_d && quietly_a_label(main + "_" + d)) {
      best_d = e;
      best = main + "_" + d;
    }
  }
  return best;
}

inline void unknown_label(const char* text) {
  if (no_reference_data()) return;
  const std::string s = suggest_label(text);
  if (s.empty())
    std::fprintf(stderr, "geoxf: unknown label \"%s\" (geoxf -l lists the labels)\n", text);
  else
    std::fprintf(stderr, "geoxf: unknown label \"%s\"; did you mean \"%s\"?\n", text, s.c_str());
}

// The description of -D/-S (conv_lab's own print), then the axis order, the projection
// parameters and the EPSG code of the label.
inline void describe_label(geo_lab* lab, const char* how, FILE* out) {
  char* buf = nullptr;
  std::size_t len = 0;
  FILE* f = open_memstream(&buf, &len);
  if (f == nullptr) {
    conv_lab(how, lab, out);
    return;
  }
  conv_lab(how, lab, f);
  std::fclose(f);
  put_text(std::string_view(buf, len), out);
  std::free(buf);
  if (lab->u_hdr.lab_type != CRD_LAB) return;
  const crd_lab& c = lab->u_c_lab;
  const bool geo = c.cstm == 2 || (c.cstm == 7 && c.mode == 6);
  const char* order = nullptr;
  if (c.ncoord == 3 && !geo && c.h_ix == 0)
    order = "X, Y, Z (cartesian)";
  else if (geo)
    order = c.p_seq == 1 ? "longitude, latitude (E, N)" : "latitude, longitude (N, E)";
  else
    order = c.p_seq == 1 ? "easting, northing (E, N)" : "northing, easting (N, E)";
  std::fprintf(out, "\nAxis order:         %s%s\n", order,
              c.ncoord == 3 && (geo || c.h_ix != 0) ? ", height" : "");
  if (!geo && c.ncoord == 2) {
    const double d = 180.0 / M_PI;
    std::fprintf(out, "Projection:         latitude of origin %.9g dg, central meridian %.9g dg,\n"
                "                    false northing %.4f m, false easting %.4f m, scale %.10g\n",
                c.B0 * d, c.L0 * d, c.N0, c.E0, c.scale);
    if (c.B1 != 0.0 || c.B2 != 0.0)
      std::fprintf(out, "                    standard parallels %.9g dg, %.9g dg\n", c.B1 * d, c.B2 * d);
  }
  const int code = epsg_of_lab(c.mlb);
  if (code > 0) std::fprintf(out, "EPSG code:          EPSG:%d\n", code);
}

// ---- lines ------------------------------------------------------------------------------------

// The line with the chosen columns first, the other columns after them in their order,
// joined by the line's first separator (into buf); the line itself when no columns are chosen
// or the line has too few columns (it is then read as it is and refused as short).
inline std::string_view columns_first(std::string_view line, const Cli& cli, std::string* buf) {
  if (cli.ncolumns == 0) return line;
  std::string_view l = line;
  if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
  std::size_t i = 0;
  while (i < l.size() && (l[i] == ' ' || l[i] == '\t')) ++i;
  if (i == l.size() || l[i] == '#') return line;
  std::vector<std::string_view> fields;
  std::string_view sep;
  auto is_sep = [](char c) { return c == ' ' || c == '\t' || c == ',' || c == ';'; };
  while (i < l.size() && fields.size() < 1000) {
    std::size_t j = i;
    while (j < l.size() && !is_sep(l[j])) ++j;
    fields.push_back(l.substr(i, j - i));
    std::size_t k = j;
    while (k < l.size() && is_sep(l[k])) ++k;
    if (sep.empty()) sep = l.substr(j, k - j);
    i = k;
  }
  for (int c = 0; c < cli.ncolumns; ++c)
    if (cli.column[c] > static_cast<int>(fields.size())) return line;
  if (sep.empty()) sep = " ";
  buf->clear();
  for (int c = 0; c < cli.ncolumns; ++c) {
    if (c > 0) buf->append(sep);
    buf->append(fields[static_cast<std::size_t>(cli.column[c] - 1)]);
  }
  for (std::size_t f = 0; f < fields.size(); ++f) {
    if (std::find(cli.column, cli.column + cli.ncolumns, static_cast<int>(f + 1)) !=
        cli.column + cli.ncolumns)
      continue;
    buf->append(sep);
    buf->append(fields[f]);
  }
  return *buf;
}

// Degrees, minutes and seconds in one field, as people type them: 55d40'33.96"N, 55:40:33.96,
// 55°40'33.96", -12d34.5', 55d (a sign or a hemisphere letter, not both). Radians into *out;
// false for anything else (the field is then read as a plain value).
inline bool read_dms(std::string_view f, bool angle, char hemis_ok, double* out) {
  if (!angle || f.empty() || f.size() > 40) return false;
  const bool has_mark = f.find_first_of("d:'\"") != std::string_view::npos ||
                        f.find("\xc2\xb0") != std::string_view::npos ||
                        f.find('\xb0') != std::string_view::npos;
  if (!has_mark) return false;
  double sign = 1.0;
  std::size_t i = 0;
  if (f[0] == '-' || f[0] == '+') {
    sign = f[0] == '-' ? -1.0 : 1.0;
    ++i;
  }
  const char last = f.back();
  if (std::strchr("NSEW", last) != nullptr) {
    if (i > 0 || hemis_ok == 0) return false;
    const bool ns = last == 'N' || last == 'S';
    if (ns != (hemis_ok == 'N')) return false;
    if (last == 'S' || last == 'W') sign = -1.0;
    f.remove_suffix(1);
  }
  double part[3] = {0, 0, 0};
  int n = 0;
  bool colon = false;
  while (i < f.size()) {
    if (n == 3) return false;
    std::size_t j = i;
    while (j < f.size() && ((f[j] >= '0' && f[j] <= '9') || f[j] == '.')) ++j;
    if (j == i) return false;
    const std::string num(f.substr(i, j - i));
    char* end = nullptr;
    part[n] = std::strtod(num.c_str(), &end);
    if (end != num.c_str() + num.size()) return false;
    // The mark after the number says which part it is.
    std::size_t k = j;
    int which = n;
    if (k < f.size()) {
      if (f[k] == 'd' || f[k] == '\xb0') which = 0, k += 1;
      else if (f.substr(k, 2) == "\xc2\xb0") which = 0, k += 2;
      else if (f[k] == '\'') which = 1, k += 1;
      else if (f[k] == '"') which = 2, k += 1;
      else if (f[k] == ':') colon = true, k += 1;
      else return false;
    }
    if (which != n) return false;
    ++n;
    i = k;
  }
  if (n == 0 || (colon && n < 2)) return false;
  // Only the last part may have a fraction, and minutes and seconds stay below 60.
  for (int k = 0; k + 1 < n; ++k)
    if (part[k] != std::floor(part[k])) return false;
  if ((n > 1 && part[1] >= 60.0) || (n > 2 && part[2] >= 60.0)) return false;
  const double deg = part[0] + part[1] / 60.0 + part[2] / 3600.0;
  if (!std::isfinite(deg)) return false;
  *out = sign * deg * M_PI / 180.0;
  return true;
}

// ---- units of one side ----------------------------------------------------------------------

// Applies the units names (-i or -o) over the units of both sides (-u): an angle unit replaces
// angle, a length unit length; the angle's decimals follow the lengths' on the ground.
// Returns the first name that is no unit, or nullptr.
inline const char* apply_units(const std::vector<std::string>& names, int decimals, Unit* angle,
                               Unit* length) {
  if (names.empty()) return nullptr;
  Unit a;
  if (!make_unit(angle->name, Kind::kAngle, 0, &a)) return angle->name;
  for (const std::string& name : names) {
    if (make_unit(name.c_str(), Kind::kAngle, 0, &a)) continue;
    if (make_unit(name.c_str(), Kind::kLength, decimals, length)) continue;
    return name.c_str();
  }
  make_unit(a.name, Kind::kAngle, angle_decimals(a, decimals), angle);
  return nullptr;
}

// ---- progress -----------------------------------------------------------------------------

// A progress line on standard error for long runs, only when standard error is a terminal:
// from the millionth line on, at most twice a second, and cleared at the end.
class Progress {
 public:
  Progress(bool wanted, const char* name, long long size)
      : on_(wanted && isatty(STDERR_FILENO) != 0), name_(name), size_(size),
        start_(std::chrono::steady_clock::now()), last_(start_) {}
  ~Progress() { done(); }
  void line(long number, FILE* f) {
    if (!on_ || (number & 0xFFFF) != 0 || number < 1000000) return;
    const long long offset = size_ > 0 ? static_cast<long long>(std::ftell(f)) : 0;
    const auto now = std::chrono::steady_clock::now();
    if (now - last_ < std::chrono::milliseconds(500)) return;
    last_ = now;
    const double s = std::chrono::duration<double>(now - start_).count();
    if (size_ > 0 && offset > 0)
      std::fprintf(stderr, "\rgeoxf: %s: %.1fM lines, %3.0f%%, %.2fM lines/s ", name_,
                   static_cast<double>(number) / 1e6, 100.0 * static_cast<double>(offset) / static_cast<double>(size_),
                   static_cast<double>(number) / 1e6 / s);
    else
      std::fprintf(stderr, "\rgeoxf: %s: %.1fM lines, %.2fM lines/s ", name_,
                   static_cast<double>(number) / 1e6, static_cast<double>(number) / 1e6 / s);
    shown_ = true;
  }
  void done() {
    if (shown_) std::fprintf(stderr, "\r\033[K");
    shown_ = false;
  }

 private:
  bool on_;
  const char* name_;
  long long size_;
  std::chrono::steady_clock::time_point start_, last_;
  bool shown_ = false;
};

}  // namespace gk::geoxf
