// geoxf: transforms points from one coordinate system to another, as a Unix filter.
//
//   geoxf [options] FROM TO [FILE...]
//
// FROM and TO are mini-labels ("utm32_euref89", "geo_euref89", "s34j", or one argument with
// parameters such as "itm_euref89 0sx 0m 150000sx 500000m 0.0996"). Points are read from the
// files, or standard input, one per line, and written to standard output in the same order:
// one output line per input line. See usage() for the options.
//
// The labels are parsed once; the points go through gd_trans_n in chunks of lines with the same
// two records, so the driver plans once per thread and reuses its plan. Chunks are worked on
// -j threads and written in input order; lines are read and written in large blocks, except
// from a terminal, where each line is answered as soon as it is typed.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "../core/regional/provisional.hpp"
#include "../platform/result_stream.hpp"
#include "geokern.h"
#include "geoxf_batch.hpp"
#include "geoxf_cli.hpp"
#include "geoxf_greenland.hpp"
#include "geoxf_io.hpp"
#include "geoxf_itrf.hpp"
#include "geoxf_mgrs.hpp"
#include "geoxf_regional.hpp"
#include "geoxf_sheet.hpp"
#include "geoxf_translate.hpp"

#ifndef GEOKERN_VERSION
#define GEOKERN_VERSION "0"
#endif

namespace {

using gk::geoxf::Kind;
using gk::geoxf::LineKind;
using gk::geoxf::Unit;

constexpr int kExitOk = 0;
constexpr int kExitPoints = 1;  // some line was not transformed or some file not read
constexpr int kExitUsage = 2;   // bad options or labels: nothing transformed

constexpr char kUsage[] =
    "usage: geoxf [options] FROM TO [FILE...]\n"
    "       geoxf -l | -D LABEL | -S LABEL\n"
    "       geoxf -M LABEL [FILE...]\n"
    "       geoxf --mgrs [-d DIR] [-n DIGITS] [-p N] LABEL [FILE...]   (see geoxf --mgrs -h)\n"
    "%s"
    "\n"
    "Transforms points from the coordinate system FROM to TO (mini-labels such as\n"
    "utm32_euref89, geo_euref89, s34j; a label with parameters is one argument). Points are\n"
    "read from the FILEs (\"-\" or none: standard input), one per line: the coordinates in the\n"
    "order of the label (northing first unless the label says easting first), separated by\n"
    "blanks, tabs or commas; further columns are passed through. Empty lines and lines\n"
    "beginning with '#' are copied. Geographic coordinates are decimal degrees, others metres.\n"
    "\n"
    "Output: one line per input line. A point transformed with a warning (status -1 or -2)\n"
    "gets the column W<status> at the end of its line. A point that fails, and a line that\n"
    "cannot be read, gives '*' for each coordinate, with the status report on standard error.\n"
    "Exit status: 0 every point transformed, 1 some line not transformed or file not read,\n"
    "2 bad options or labels.\n"
    "\n"
    "Systems of two national families (say Estonian and Faroese) are joined through\n"
    "geographic ETRS89 with ellipsoidal heights, in two steps.\n"
    "\n"
    "Options:\n"
    "  -d DIR     table directory (default: $GEOKERN_TABDIR, else the built-in one)\n"
    "  -g MODE    geoid handling: auto (default), on (force), off (heights passed through)\n"
    "  -p N       decimals of lengths (default 4); angles get the decimals of the same\n"
    "             resolution on the ground (degrees: N + 5)\n"
    "  -u UNIT    unit of angles (default dg: sx, nt, gon, rad, ...) or of lengths (default\n"
    "             m: km, cm, ...); may be given twice. A value may also carry its own unit\n"
    "             (\"55.5dg\", \"552716.2sx\"); a geographic coordinate may end in its\n"
    "             hemisphere instead (\"55.6761N\", \"12.5683E\", \"8.2W\"). Any other text\n"
    "             in a coordinate field makes the line a bad line\n"
    "  -I         inverse: transform from TO to FROM\n"
    "  -j N       transform on N threads (default: the number of cores); the output is the\n"
    "             same, in input order\n"
    "  -l         list the known mini-labels\n"
    "  -D LABEL   describe LABEL\n"
    "  -S LABEL   dump every field of LABEL\n"
    "  -M LABEL   the Danish 1:25000 map sheet of each point, given in LABEL: the line and\n"
    "             two more columns, the sheet code and name (\"151333 1513 III SV\", Latin-1),\n"
    "             or for a point beyond the sheets the side (\"1 west\", \"2 north\", ...)\n"
    "  -h         this text\n"
    "\n"
    "--mgrs converts between the UTM coordinates of LABEL and MGRS references, both ways;\n"
    "its references round positions to the nearest unit, where most tools truncate.\n"
    "%s";

int usage_error(const char* fmt, const char* arg) {
  std::fprintf(stderr, "geoxf: ");
  std::fprintf(stderr, fmt, arg);
  std::fprintf(stderr, "\nTry 'geoxf -h' for help.\n");
  return kExitUsage;
}

// Longest label text (mini-label and parameters) taken from the command line.
constexpr std::size_t kMaxLabelText = 256;

// Parses text with conv_lab. The label reader writes its diagnostics to standard output; here
// they are caught and put on standard error so that standard output carries only points.
// Returns the reader's result, or -1 for a refused text.
int parse_label(const char* text, geo_lab* lab) {
  std::memset(lab, 0, sizeof *lab);
  if (std::strlen(text) > kMaxLabelText) {
    std::fprintf(stderr, "geoxf: label longer than %zu characters refused\n", kMaxLabelText);
    return -1;
  }
  if (conv_lab_is_operation(text)) {
    std::fprintf(stderr, "geoxf: \"%s\" is not a label\n", text);
    return -1;
  }
  std::fflush(stdout);
  FILE* sink = std::tmpfile();
  const int saved = sink ? dup(STDOUT_FILENO) : -1;
  if (saved >= 0) dup2(fileno(sink), STDOUT_FILENO);
  const int r = conv_lab(text, lab, "");
  std::fflush(stdout);
  if (saved >= 0) {
    dup2(saved, STDOUT_FILENO);
    close(saved);
  }
  if (sink) {
    if (r <= 0) {
      // Pass the reader's own words on, one line each.
      std::rewind(sink);
      char line[512];
      while (std::fgets(line, sizeof line, sink)) {
        std::size_t n = std::strlen(line);
        while (n > 0 && (line[n - 1] == '\n' || line[n - 1] == '\r')) line[--n] = '\0';
        if (n > 0) std::fprintf(stderr, "geoxf: %s\n", line);
      }
    }
    std::fclose(sink);
  }
  return r;
}

// One side of the transformation: its label and how its values appear on a line.
struct Side {
  geo_lab lab{};
  int ncoord = 2;
  bool easting_first = false;
  bool angular = false;
  Kind kind(int axis) const { return angular && axis < 2 ? Kind::kAngle : Kind::kLength; }
  gk::geoxf::Hemisphere hemisphere(int axis) const {
    if (kind(axis) != Kind::kAngle) return gk::geoxf::Hemisphere::kNone;
    return (axis == 0) != easting_first ? gk::geoxf::Hemisphere::kNorthSouth
                                        : gk::geoxf::Hemisphere::kEastWest;
  }
};

bool load_side(const char* given, Side* side) {
  char epsg_label[64];
  const char* text = gk::geoxf::resolve_label(given, epsg_label, sizeof epsg_label);
  if (text == nullptr) return false;
  const int r = parse_label(text, &side->lab);
  if (r == -1 || r == 0) {
    gk::geoxf::unknown_label(text);
    return false;
  }
  if (r != CRD_LAB) {
    std::fprintf(stderr, "geoxf: \"%s\" is not a coordinate label\n", text);
    return false;
  }
  const crd_lab& c = side->lab.u_c_lab;
  if (c.ncoord < 2 || c.ncoord > 3) {
    std::fprintf(stderr, "geoxf: \"%s\" holds single values, not points\n", text);
    return false;
  }
  side->ncoord = c.ncoord;
  side->easting_first = c.p_seq == 1;
  // Geographic and authalic geographic coordinates are angles.
  side->angular = c.cstm == 2 || (c.cstm == 7 && c.mode == 6);
  return true;
}

// Results (points, listings) go here; standard output itself carries the library's messages
// to standard error.
FILE* g_results = stdout;

int list_labels() {
  geo_lab lab{};
  char line[256];
  // The listing runs round: 0 after the last row.
  for (int i = 0; i < 1000; ++i) {
    line[0] = '\0';
    const int r = conv_lab("?", &lab, line);
    if (r <= 0) break;
    std::size_t n = std::strlen(line);
    while (n > 0 && line[n - 1] == ' ') --n;
    line[n] = '\0';
    gk::geoxf::put_text(line, g_results);
    gk::geoxf::put_text("\n", g_results);
  }
  gk::geoxf::list_epsg(g_results);
  return std::fflush(g_results) == 0 ? kExitOk : kExitPoints;
}

int describe(const char* given, const char* how) {
  geo_lab lab{};
  char epsg_label[64];
  const char* text = gk::geoxf::resolve_label(given, epsg_label, sizeof epsg_label);
  if (text == nullptr) return kExitUsage;
  const int r = parse_label(text, &lab);
  if (r <= 0) {
    gk::geoxf::unknown_label(text);
    return kExitUsage;
  }
  gk::geoxf::describe_label(&lab, how, g_results);
  std::fprintf(g_results, "\n");
  return std::fflush(g_results) == 0 ? kExitOk : kExitPoints;
}

struct Config {
  const gk::geoxf::Cli* cli = nullptr;
  Side from, to;
  Unit angle, length;          // of the input
  Unit out_angle, out_length;  // of the output
  int8_t geoid_request = 0;
  gk::geoxf::NationalBridge bridge;
  gk::geoxf::itrf::Options itrf;  // epochs and plate model: points go through itrf_trans
};

// Output text of one chunk, grown as needed (the sink of put_point and put_failed).
class StrOut {
 public:
  explicit StrOut(std::string& s) : s_(s) { s_.resize(std::max<std::size_t>(s_.capacity(), 1 << 16)); }
  ~StrOut() { s_.resize(len_); }
  StrOut(const StrOut&) = delete;
  StrOut& operator=(const StrOut&) = delete;
  char* reserve(std::size_t n) {
    if (len_ + n > s_.size()) s_.resize(std::max(2 * s_.size(), len_ + n));
    return s_.data() + len_;
  }
  void commit(char* end) { len_ = static_cast<std::size_t>(end - s_.data()); }
  void put(std::string_view v) {
    char* p = reserve(v.size());
    std::memcpy(p, v.data(), v.size());
    len_ += v.size();
  }
  std::size_t size() const { return len_; }

 private:
  std::string& s_;
  std::size_t len_ = 0;
};

class Transformer {
 public:
  Transformer(const Config& cfg, gk::geoxf::OutBuf& out, int threads)
      : cfg_(cfg), out_(out), threads_(threads < 1 ? 1 : threads), sets_(threads_) {}
  ~Transformer() {
    for (geoid_set& s : sets_) geoid_c(&s, 0, nullptr);
  }

  // Transforms every line of f; false when some line was not transformed or the file could
  // not be read to its end. Lines go in chunks through the worker threads; from a terminal
  // each line is answered as soon as it is read.
  bool run(FILE* f, const char* name) {
    const bool interactive = isatty(fileno(f)) != 0;
    auto reader = std::make_unique<gk::geoxf::LineReader>(f, interactive);
    const std::size_t per_chunk = interactive ? 1 : gk::geoxf::kChunkLines;
    bool all = true;
    struct stat fs {};
    gk::geoxf::Progress progress(cfg_.cli->progress, name,
                                 fstat(fileno(f), &fs) == 0 && S_ISREG(fs.st_mode) ? fs.st_size : 0);
    const auto read = [&](gk::geoxf::Chunk& c) {
      std::string_view line;
      while (c.lines() < per_chunk && reader->next(&line)) {
        progress.line(reader->number(), f);
        if (c.lines() == 0) c.first_number = reader->number();
        c.add(line, reader->too_long());
      }
      return c.lines() > 0;
    };
    const auto work = [&](gk::geoxf::Chunk& c, int worker) { transform(c, name, sets_[worker]); };
    const auto write = [&](gk::geoxf::Chunk& c) {
      std::size_t at = 0;
      for (const gk::geoxf::Chunk::Message& m : c.errs) {
        out_.put(std::string_view(c.out).substr(at, m.at - at));
        out_.flush();
        std::fputs(m.text.c_str(), stderr);
        at = m.at;
      }
      out_.put(std::string_view(c.out).substr(at));
      if (interactive) out_.flush();
      all = c.all && all;
    };
    gk::geoxf::ChunkPipeline::run(interactive ? 1 : threads_, read, work, write);
    if (reader->error()) {
      out_.flush();
      std::fprintf(stderr, "geoxf: %s: read error\n", name);
      return false;
    }
    return all;
  }

 private:
  const Unit& unit(Kind k) const { return k == Kind::kAngle ? cfg_.angle : cfg_.length; }
  const Unit& out_unit(Kind k) const { return k == Kind::kAngle ? cfg_.out_angle : cfg_.out_length; }

  // What became of one line in the first pass.
  enum class Fate : unsigned char { kCopy, kPoint, kRefused };

  // The lines of c into c.out: the points of the chunk read first, transformed together, then
  // every line written in order.
  void transform(gk::geoxf::Chunk& c, const char* name, geoid_set& set) {
    const Side& in = cfg_.from;
    const Side& to = cfg_.to;
    const gk::geoxf::Cli& cli = *cfg_.cli;
    const std::size_t nl = c.lines();
    thread_local std::vector<gk::geoxf::SplitLine> split;
    thread_local std::vector<Fate> fate;
    thread_local std::vector<std::string> why;
    thread_local std::vector<std::string> columns;  // lines with their chosen columns first
    thread_local std::vector<std::string_view> text;
    thread_local std::vector<double> pn, pe, ph, qn, qe, qh;
    thread_local std::vector<int32_t> pst;
    split.resize(nl);
    fate.assign(nl, Fate::kCopy);
    why.resize(nl);
    text.resize(nl);
    if (cli.ncolumns > 0) columns.resize(nl);
    pn.clear();
    pe.clear();
    ph.clear();
    for (std::size_t i = 0; i < nl; ++i) {
      const long number = c.first_number + static_cast<long>(i);
      std::string_view line = c.line(i);
      text[i] = line;
      if (number <= cli.skip) continue;  // a header: copied as it is
      if (c.too_long[i]) {
        char what[64];
        std::snprintf(what, sizeof what, "line longer than %zu characters", gk::geoxf::kMaxLine);
        fate[i] = Fate::kRefused;
        why[i] = what;
        continue;
      }
      if (cli.ncolumns > 0) line = text[i] = gk::geoxf::columns_first(line, cli, &columns[i]);
      const gk::geoxf::SplitLine s = gk::geoxf::split_line(line, in.ncoord);
      split[i] = s;
      if (s.kind == LineKind::kEmpty || s.kind == LineKind::kComment) continue;
      if (s.kind == LineKind::kShort) {
        char what[64];
        std::snprintf(what, sizeof what, "expected %d coordinates, found %d", in.ncoord, s.count);
        fate[i] = Fate::kRefused;
        why[i] = what;
        continue;
      }
      double v[3] = {0.0, 0.0, 0.0};
      bool ok = true;
      for (int k = 0; k < in.ncoord && ok; ++k) {
        const char hemis = in.hemisphere(k) == gk::geoxf::Hemisphere::kNorthSouth ? 'N'
                           : in.hemisphere(k) == gk::geoxf::Hemisphere::kEastWest  ? 'E'
                                                                                   : 0;
        if (!gk::geoxf::read_dms(s.field[k], in.kind(k) == Kind::kAngle, hemis, &v[k]) &&
            !gk::geoxf::read_value(s.field[k], unit(in.kind(k)), in.kind(k), &v[k],
                                   in.hemisphere(k))) {
          char what[128];
          std::snprintf(what, sizeof what, "coordinate %d \"%.*s\" is not a number", k + 1,
                        static_cast<int>(std::min<std::size_t>(s.field[k].size(), 64)),
                        s.field[k].data());
          fate[i] = Fate::kRefused;
          why[i] = what;
          ok = false;
        }
      }
      if (!ok) continue;
      fate[i] = Fate::kPoint;
      pn.push_back(in.easting_first ? v[1] : v[0]);
      pe.push_back(in.easting_first ? v[0] : v[1]);
      ph.push_back(v[2]);
    }

    const std::size_t np = pn.size();
    qn.resize(np);
    qe.resize(np);
    qh.resize(np);
    pst.resize(np);
    if (cfg_.itrf.active) {
      // itrf_trans may put link epochs into the labels: they are the program's own records,
      // and such a run has one worker.
      for (std::size_t k = 0; k < np; ++k) {
        const double p[3] = {pn[k], pe[k], ph[k]};
        double q[3];
        pst[k] = gk::geoxf::itrf::transform(cfg_.itrf, const_cast<geo_lab*>(&in.lab),
                                            const_cast<geo_lab*>(&to.lab), p, q, nullptr);
        qn[k] = q[0];
        qe[k] = q[1];
        qh[k] = q[2];
      }
    } else if (np > 0) {
      cfg_.bridge.transform_n(&in.lab, &to.lab, np, pn.data(), pe.data(), ph.data(), qn.data(),
                              qe.data(), qh.data(), pst.data(), cfg_.geoid_request, &set, "",
                              nullptr);
    }

    StrOut out(c.out);
    std::size_t k = 0;
    for (std::size_t i = 0; i < nl; ++i) {
      const long number = c.first_number + static_cast<long>(i);
      std::string_view line = text[i];
      switch (fate[i]) {
        case Fate::kCopy:
          if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
          out.put(line);
          out.put("\n");
          break;
        case Fate::kRefused: {
          if (c.too_long[i]) line = std::string_view();  // not repeated
          if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
          gk::geoxf::put_failed(out, to.ncoord, " ",
                                std::string(line.empty() ? "" : " ").append(line));
          char head[64];
          std::snprintf(head, sizeof head, ":%ld: ", number);
          c.errs.push_back({out.size(), std::string("geoxf: ") + name + head + why[i] + "\n"});
          c.all = false;
          break;
        }
        case Fate::kPoint: {
          const gk::geoxf::SplitLine& s = split[i];
          const int st = pst[k];
          const std::string_view sep = s.sep.empty() ? std::string_view(" ") : s.sep;
          if (st < ST_TOLERANCE) {
            gk::geoxf::put_failed(out, to.ncoord, sep, s.rest);
            c.errs.push_back({out.size(), report(name, number, st, pn[k], pe[k], ph[k])});
            c.all = false;
          } else {
            const double w[3] = {to.easting_first ? qe[k] : qn[k], to.easting_first ? qn[k] : qe[k],
                                 qh[k]};
            const Unit* u[3] = {&out_unit(to.kind(0)), &out_unit(to.kind(1)), &out_unit(to.kind(2))};
            const gk::geoxf::Hemisphere hs[3] = {to.hemisphere(0), to.hemisphere(1), to.hemisphere(2)};
            gk::geoxf::put_point(out, w, u, to.ncoord, sep, s.rest, st, hs);
          }
          ++k;
          break;
        }
      }
    }
  }

  // The message of a point that was not transformed: the status and its report's lines
  // without the leading empty line and the padding at their ends.
  std::string report(const char* name, long number, int st, double n, double e, double h) const {
    char text[GK_STATUS_LNG];
    const char* u = cfg_.from.angular ? "sx" : "m ";
    if (cfg_.from.ncoord == 3) {
      s_status(text, "gd_trans", st, u, "m ", n, e, h, 0.0, 0.0, 0.0);
    } else {
      s_status(text, "gd_trans", st, u, "", n, e, 0.0, 0.0);
    }
    char head[128];
    std::snprintf(head, sizeof head, ":%ld: point not transformed (status %d)\n", number, st);
    std::string msg = std::string("geoxf: ") + name + head;
    for (std::string_view r(text); !r.empty();) {
      const std::size_t nl = std::min(r.find('\n'), r.size());
      std::string_view one = r.substr(0, nl);
      r.remove_prefix(std::min(nl + 1, r.size()));
      while (!one.empty() && one.back() == ' ') one.remove_suffix(1);
      if (!one.empty()) msg.append("  ").append(one).append("\n");
    }
    return msg;
  }

  const Config& cfg_;
  gk::geoxf::OutBuf& out_;
  int threads_;
  std::vector<geoid_set> sets_;  // one per worker: a set's block cache is its thread's own
};

}  // namespace

int main(int argc, char** argv) {
  // The MGRS filter keeps the library's refusals apart from its results on its own.
  if (argc > 1 && std::strcmp(argv[1], "--mgrs") == 0)
    return gk::geoxf::mgrs_main(argc - 1, argv + 1, parse_label);
  g_results = gk::platform::take_result_stream();
  if (argc > 1 && gk::geoxf::is_translate_command(argv[1]))
    return gk::geoxf::translate_main(argc, argv, parse_label, g_results);
  const char* tabdir = nullptr;
  const char* units[2] = {nullptr, nullptr};
  int n_units = 0;
  int decimals = 4;
  bool inverse = false;
  int8_t request = 0;
  int threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  std::vector<const char*> args;
  bool list = false;
  const char* describe_label = nullptr;
  const char* describe_how = "";
  const char* sheet_label = nullptr;
  gk::geoxf::itrf::Options itrf_options;

  // getopt-style options (clusters, long forms, -s, -c) in the form of the loop below.
  static gk::geoxf::Cli cli;
  static const std::string hooked = std::string(gk::geoxf::itrf::kOptionLetters) + "Mj";
  gk::geoxf::normalise_args(argc, argv, &cli, hooked.c_str());
  if (cli.exit >= 0) return cli.exit;
  argc = static_cast<int>(cli.argv.size()) - 1;
  argv = cli.argv.data();
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    if (std::strcmp(a, "--") == 0) {
      for (++i; i < argc; ++i) args.push_back(argv[i]);
      break;
    }
    if (a[0] != '-' || a[1] == '\0') {
      args.push_back(a);
      continue;
    }
    if (std::strcmp(a, "--version") == 0) {
      std::fprintf(g_results, "geoxf (GeoKern) %s\nTable directory: %s\n", GEOKERN_VERSION,
                   gettabdir());
      return std::fflush(g_results) == 0 ? kExitOk : kExitPoints;
    }
    if (std::strcmp(a, "-h") == 0 || std::strcmp(a, "--help") == 0) {
      std::fprintf(g_results, kUsage, gk::geoxf::kTranslateUsage, gk::geoxf::kTranslateHelp);
      std::fputs(gk::geoxf::itrf::kUsage, g_results);
      std::fputs(gk::geoxf::kCliUsage, g_results);
      return std::fflush(g_results) == 0 ? kExitOk : kExitPoints;
    }
    if (std::strcmp(a, "-l") == 0) {
      list = true;
      continue;
    }
    if (std::strcmp(a, "-I") == 0) {
      inverse = true;
      continue;
    }
    if (std::strchr(gk::geoxf::itrf::kOptionLetters, a[1]) && a[2] == '\0') {
      if (i + 1 >= argc) return usage_error("option %s needs a value", a);
      gk::geoxf::itrf::take_option(a[1], argv[++i], itrf_options);
      continue;
    }
    const bool takes_value = std::strchr("dgpujDSM", a[1]) && a[2] == '\0';
    if (!takes_value) return usage_error("unknown option %s", a);
    if (i + 1 >= argc) return usage_error("option %s needs a value", a);
    const char* v = argv[++i];
    switch (a[1]) {
      case 'd':
        tabdir = v;
        break;
      case 'g':
        if (std::strcmp(v, "auto") == 0) {
          request = 0;
        } else if (std::strcmp(v, "on") == 0) {
          request = 1;
        } else if (std::strcmp(v, "off") == 0) {
          request = -1;
        } else {
          return usage_error("geoid handling must be auto, on or off, not \"%s\"", v);
        }
        break;
      case 'p': {
        char* end = nullptr;
        const long d = std::strtol(v, &end, 10);
        if (end == v || *end != '\0' || d < 0 || d > 10)
          return usage_error("decimals must be 0 to 10, not \"%s\"", v);
        decimals = static_cast<int>(d);
        break;
      }
      case 'u':
        if (n_units == 2) return usage_error("at most two units (%s)", v);
        units[n_units++] = v;
        break;
      case 'j': {
        char* end = nullptr;
        const long j = std::strtol(v, &end, 10);
        if (end == v || *end != '\0' || j < 1 || j > 256)
          return usage_error("threads must be 1 to 256, not \"%s\"", v);
        threads = static_cast<int>(j);
        break;
      }
      case 'D':
      case 'S':
        describe_label = v;
        describe_how = a[1] == 'D' ? "OUTPUT" : "SURVEY";
        break;
      case 'M':
        sheet_label = v;
        break;
    }
  }

  if (tabdir) {
    struct stat st {};
    const std::size_t n = std::strlen(tabdir);
    if (n == 0 || n > 510) return usage_error("table directory \"%s\" too long or empty", tabdir);
    if (stat(tabdir, &st) != 0 || !S_ISDIR(st.st_mode))
      return usage_error("table directory \"%s\" is not a directory", tabdir);
    std::string dir(tabdir);
    if (dir.back() != '/') dir += '/';
    settabdir(dir.c_str());
  }
  if (list) return list_labels();
  if (describe_label) return describe(describe_label, describe_how);
  if (sheet_label) {
    static Side side;
    if (!load_side(sheet_label, &side)) return kExitUsage;
    std::vector<const char*> files(args.begin(), args.end());
    if (files.empty()) files.push_back("-");
    return gk::geoxf::print_sheets(side.lab, files, g_results);
  }
  if (args.size() < 2) return usage_error("%s", "FROM and TO labels are needed");

  static Config cfg;  // the labels keep their addresses for the driver's plan cache
  cfg.cli = &cli;
  cfg.geoid_request = request;
  if (!gk::geoxf::make_unit("m", Kind::kLength, decimals, &cfg.length) ||
      !gk::geoxf::make_unit("dg", Kind::kAngle, 0, &cfg.angle))
    return usage_error("%s", "unit table not available");
  Unit angle = cfg.angle;  // at 0 decimals, for its factor
  for (int k = 0; k < n_units; ++k) {
    if (gk::geoxf::make_unit(units[k], Kind::kAngle, 0, &angle)) {
    } else if (gk::geoxf::make_unit(units[k], Kind::kLength, decimals, &cfg.length)) {
    } else {
      return usage_error("unknown unit \"%s\" (angles: dg, sx, nt, gon, rad, ...; lengths: m, km, "
                         "cm, ...)",
                         units[k]);
    }
  }
  // Angle decimals follow the length decimals, measured in metres on the ground.
  gk::geoxf::make_unit(angle.name, Kind::kAngle, gk::geoxf::angle_decimals(angle, decimals),
                       &cfg.angle);
  cfg.out_angle = cfg.angle;
  cfg.out_length = cfg.length;
  for (const char* bad : {gk::geoxf::apply_units(cli.in_units, decimals, &cfg.angle, &cfg.length),
                          gk::geoxf::apply_units(cli.out_units, decimals, &cfg.out_angle, &cfg.out_length)})
    if (bad != nullptr) return usage_error("unknown unit \"%s\" (angles: dg, sx, nt, gon, rad, dms, ...; "
                                           "lengths: m, km, cm, ft, usft, ...)", bad);

  const char* from = args[0];
  const char* to = args[1];
  if (inverse) std::swap(from, to);
  if (!load_side(from, &cfg.from) || !load_side(to, &cfg.to)) return kExitUsage;
  if (!gk::geoxf::greenland_table_ready(cfg.from.lab, cfg.to.lab, from, to)) return kExitUsage;
  if (!cfg.bridge.prepare(cfg.from.lab, cfg.to.lab)) {
    std::fprintf(stderr, "geoxf: the label geoEeuref89 joining %s and %s is not read\n", from, to);
    return kExitUsage;
  }
  cfg.itrf = itrf_options;
  cfg.itrf.active = gk::geoxf::itrf::wanted(cfg.itrf, cfg.from.lab, cfg.to.lab);
  if (cfg.itrf.active) {
    std::string why;
    if (!gk::geoxf::itrf::prepare(cfg.itrf, cfg.from.lab, cfg.to.lab, why)) return usage_error("%s", why.c_str());
  }

  static gk::geoxf::OutBuf out(g_results);
  Transformer tr(cfg, out, cfg.itrf.active ? 1 : threads);
  bool all = true;
  std::vector<const char*> files(args.begin() + 2, args.end());
  if (files.empty()) files.push_back("-");
  // Some Danish, Estonian and Faroese coefficient tables are our own fits, not the official
  // ones: say so once.
  const std::uint64_t provisional_before = gk::regional::provisional_uses();
  for (const char* name : files) {
    if (std::strcmp(name, "-") == 0) {
      all = tr.run(stdin, "<stdin>") && all;
      continue;
    }
    struct stat st {};
    FILE* f = (stat(name, &st) == 0 && S_ISDIR(st.st_mode)) ? nullptr : std::fopen(name, "rb");
    if (!f) {
      const int err = S_ISDIR(st.st_mode) ? EISDIR : errno;
      out.flush();
      std::fprintf(stderr, "geoxf: cannot read %s: %s\n", name, std::strerror(err));
      all = false;
      continue;
    }
    all = tr.run(f, name) && all;
    std::fclose(f);
  }
  out.flush();
  if (gk::regional::provisional_uses() != provisional_before)
    std::fprintf(stderr,
                 "geoxf: note: results pass through provisional coefficient tables (see "
                 "data/README.md); they are not official\n");
  if (out.failed() || std::fflush(g_results) != 0) {
    std::fprintf(stderr, "geoxf: writing the output failed\n");
    return kExitPoints;
  }
  return all ? kExitOk : kExitPoints;
}
