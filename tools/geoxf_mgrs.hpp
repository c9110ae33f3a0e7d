// geoxf --mgrs: UTM coordinates <-> MGRS references, as a Unix filter.
//
//   geoxf --mgrs [-d DIR] [-n DIGITS] [-p N] LABEL [FILE...]
//
// LABEL is a UTM label (utm32_wgs84, utmi33_euref89, ...). A line whose first field is an MGRS
// reference ("32UNG0000070000") becomes the south-west corner of its cell in the label's
// coordinates (in the label's order), whatever zone the reference names; a line with two
// coordinates of the label becomes the reference of the point, in the zone that holds it, with
// DIGITS digits per coordinate (1..5, default 5). The rest of a line is passed through; empty
// lines and lines beginning with '#' are copied. Positions are rounded to the nearest unit of
// the reference; tools that truncate may name the cell one unit to the south or west.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "geokern.h"
#include "geoxf_io.hpp"

namespace gk::geoxf {

inline constexpr char kMgrsUsage[] =
    "usage: geoxf --mgrs [-d DIR] [-n DIGITS] [-p N] LABEL [FILE...]\n"
    "\n"
    "Converts between the UTM coordinates of LABEL (a UTM label such as utm32_wgs84) and MGRS\n"
    "references, one output line per input line. A line beginning with a reference\n"
    "(\"32UNG0000070000\") gives the south-west corner of the reference's cell in LABEL's\n"
    "coordinates; a line beginning with two coordinates (in LABEL's order) gives the reference\n"
    "of the point in the zone that holds it. Further columns are passed through; empty lines and\n"
    "lines beginning with '#' are copied. A line that cannot be converted gives '*' and the\n"
    "reason on standard error.\n"
    "\n"
    "References round positions to the nearest unit of their last digit; most MGRS tools\n"
    "truncate, so their reference of the same point may be one unit lower in the last digit of\n"
    "either coordinate (or name the neighbouring 100-km square to the south or west when the\n"
    "point lies within half a unit of its edge). Zones are the plain 6-degree zones (no\n"
    "exceptions around Norway and Svalbard); latitudes 80S to 84N.\n"
    "\n"
    "Options:\n"
    "  -d DIR     table directory\n"
    "  -n DIGITS  digits per coordinate of the references written, 1..5 (default 5: 1 m)\n"
    "  -p N       decimals of the coordinates written (default 4)\n";

// The label reader of the program: refuses operations and over-long texts and keeps the
// reader's messages off standard output. Returns conv_lab's result.
using LabelParser = int (*)(const char* text, geo_lab* lab);

namespace mgrs_detail {

inline int usage(const char* fmt, const char* arg) {
  std::fprintf(stderr, "geoxf: ");
  std::fprintf(stderr, fmt, arg);
  std::fprintf(stderr, "\nTry 'geoxf --mgrs -h' for help.\n");
  return 2;
}

// A field that starts like a reference: two digits and a letter.
inline bool looks_like_reference(std::string_view f) {
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  auto alpha = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  return f.size() >= 3 && digit(f[0]) && digit(f[1]) && alpha(f[2]);
}

// What utmtmgr says about a refusal, as one line.
inline std::string quiet_message(const std::string& captured) {
  std::string s;
  for (char c : captured) {
    if (c == '\n') {
      if (!s.empty() && s.back() != ' ') s.push_back(' ');
    } else {
      s.push_back(c);
    }
  }
  while (!s.empty() && s.back() == ' ') s.pop_back();
  std::size_t b = 0;
  while (b < s.size() && s[b] == ' ') ++b;
  return s.substr(b);
}

// utmtmgr writes its refusals to standard output, which carries our results: while the filter
// runs, descriptor 1 goes to a scratch file whose new text is read after each refusal, and the
// results go to a stream of their own on the original output.
class MessageSink {
 public:
  bool open() {
    std::fflush(stdout);
    sink_ = std::tmpfile();
    if (sink_ == nullptr) return false;
    saved_ = dup(STDOUT_FILENO);
    if (saved_ < 0 || dup2(fileno(sink_), STDOUT_FILENO) < 0) return false;
    return true;
  }
  // The original standard output, for the results.
  int original() const { return saved_; }
  // What was written to standard output since the last call.
  std::string take() {
    std::fflush(stdout);
    std::string s;
    if (sink_ == nullptr) return s;
    char buf[256];
    for (;;) {
      const ssize_t got = pread(fileno(sink_), buf, sizeof buf, pos_);
      if (got <= 0) break;
      pos_ += got;
      if (s.size() < 4096) s.append(buf, static_cast<std::size_t>(got));
    }
    return s;
  }
  ~MessageSink() {
    std::fflush(stdout);
    if (saved_ >= 0) {
      dup2(saved_, STDOUT_FILENO);
      close(saved_);
    }
    if (sink_ != nullptr) std::fclose(sink_);
  }

 private:
  FILE* sink_ = nullptr;
  int saved_ = -1;
  off_t pos_ = 0;
};

class MgrsFilter {
 public:
  MgrsFilter(const geo_lab& lab, int digits, int decimals, OutBuf& out, MessageSink& said)
      : lab_(lab), digits_(digits), out_(out), said_(said) {
    easting_first_ = lab.u_c_lab.p_seq == 1;
    make_unit("m", Kind::kLength, decimals, &metres_);
  }

  bool run(FILE* f, const char* name) {
    auto reader = std::make_unique<LineReader>(f);
    bool all = true;
    std::string_view line;
    while (reader->next(&line)) {
      if (reader->too_long()) {
        char what[64];
        std::snprintf(what, sizeof what, "line longer than %zu characters", kMaxLine);
        fail(name, reader->number(), 1, " ", std::string_view(), what);
        all = false;
        continue;
      }
      all = line_out(line, name, reader->number()) && all;
    }
    if (reader->error()) {
      out_.flush();
      std::fprintf(stderr, "geoxf: %s: read error\n", name);
      return false;
    }
    return all;
  }

 private:
  bool line_out(std::string_view line, const char* name, long number) {
    const SplitLine first = split_line(line, 1);
    if (first.kind == LineKind::kEmpty || first.kind == LineKind::kComment) {
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      out_.put(line);
      out_.put("\n");
      return true;
    }
    if (looks_like_reference(first.field[0])) return from_reference(first, name, number);
    return to_reference(line, name, number);
  }

  bool from_reference(const SplitLine& s, const char* name, long number) {
    const std::string_view ref = s.field[0];
    char mgr[GK_MGRS_LNG] = "";
    if (ref.size() >= sizeof mgr) {
      fail(name, number, 2, " ", s.rest, "reference longer than 15 characters");
      return false;
    }
    std::memcpy(mgr, ref.data(), ref.size());
    double n = 0, e = 0, b = 0, l = 0;
    const int res = utmtmgr(&lab_, -1, &n, &e, &b, &l, mgr, 0);
    if (res == -100) {
      const std::string what = "\"" + std::string(ref) + "\": " + quiet_message(said_.take());
      fail(name, number, 2, " ", s.rest, what.c_str());
      return false;
    }
    int st = 0;
    if (res != 0) {
      // The corner in the label's own zone, however far from it.
      st = ptg(&lab_, -1, b, l, &n, &e, "", nullptr);
      if (st < ST_TOLERANCE) {
        char what[96];
        std::snprintf(what, sizeof what, "\"%.15s\" lies too far from the label's zone (status %d)",
                      mgr, st);
        fail(name, number, 2, " ", s.rest, what);
        return false;
      }
    }
    const double v[2] = {easting_first_ ? e : n, easting_first_ ? n : e};
    const Unit* u[2] = {&metres_, &metres_};
    put_point(out_, v, u, 2, " ", s.rest, st);
    return true;
  }

  bool to_reference(std::string_view line, const char* name, long number) {
    const SplitLine s = split_line(line, 2);
    if (s.kind == LineKind::kShort) {
      fail(name, number, 1, "", line, "neither a reference nor two coordinates");
      return false;
    }
    double v[2] = {0, 0};
    for (int k = 0; k < 2; ++k) {
      if (!read_value(s.field[k], metres_, Kind::kLength, &v[k])) {
        char what[128];
        std::snprintf(what, sizeof what, "coordinate %d \"%.*s\" is not a number", k + 1,
                      static_cast<int>(std::min<std::size_t>(s.field[k].size(), 64)),
                      s.field[k].data());
        fail(name, number, 1, "", line, what);
        return false;
      }
    }
    double n = easting_first_ ? v[1] : v[0];
    double e = easting_first_ ? v[0] : v[1];
    double b = 0, l = 0;
    char mgr[GK_MGRS_LNG] = "";
    const int res = utmtmgr(&lab_, 1, &n, &e, &b, &l, mgr, digits_);
    if (res == -100) {
      fail(name, number, 1, "", line, quiet_message(said_.take()).c_str());
      return false;
    }
    out_.put(mgr);
    out_.put(s.rest);
    out_.put("\n");
    return true;
  }

  void fail(const char* name, long number, int n, std::string_view sep, std::string_view text,
            const char* what) {
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    std::string rest(text);
    if (!rest.empty() && !is_sep(rest.front())) rest.insert(rest.begin(), ' ');
    put_failed(out_, n, sep, rest);
    out_.flush();
    std::fprintf(stderr, "geoxf: %s:%ld: %s\n", name, number, what);
  }

  const geo_lab& lab_;
  int digits_;
  OutBuf& out_;
  MessageSink& said_;
  bool easting_first_ = false;
  Unit metres_;
};

}  // namespace mgrs_detail

// The --mgrs mode; argv[0] is "--mgrs". Exit status as geoxf's.
inline int mgrs_main(int argc, char** argv, LabelParser parse) {
  int digits = 5, decimals = 4;
  const char* tabdir = nullptr;
  std::vector<const char*> args;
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
    if (std::strcmp(a, "-h") == 0 || std::strcmp(a, "--help") == 0) {
      std::fputs(kMgrsUsage, stdout);
      return 0;
    }
    if (!std::strchr("dnp", a[1]) || a[2] != '\0') return mgrs_detail::usage("unknown option %s", a);
    if (i + 1 >= argc) return mgrs_detail::usage("option %s needs a value", a);
    const char* v = argv[++i];
    if (a[1] == 'd') {
      tabdir = v;
      continue;
    }
    char* end = nullptr;
    const long x = std::strtol(v, &end, 10);
    if (a[1] == 'n') {
      if (end == v || *end != '\0' || x < 1 || x > 5)
        return mgrs_detail::usage("digits must be 1 to 5, not \"%s\"", v);
      digits = static_cast<int>(x);
    } else {
      if (end == v || *end != '\0' || x < 0 || x > 10)
        return mgrs_detail::usage("decimals must be 0 to 10, not \"%s\"", v);
      decimals = static_cast<int>(x);
    }
  }
  if (tabdir) {
    struct stat st {};
    const std::size_t n = std::strlen(tabdir);
    if (n == 0 || n > 510) return mgrs_detail::usage("table directory \"%s\" too long or empty", tabdir);
    if (stat(tabdir, &st) != 0 || !S_ISDIR(st.st_mode))
      return mgrs_detail::usage("table directory \"%s\" is not a directory", tabdir);
    std::string dir(tabdir);
    if (dir.back() != '/') dir += '/';
    settabdir(dir.c_str());
  }
  if (args.empty()) return mgrs_detail::usage("%s", "a UTM label is needed");

  static geo_lab lab;
  const int r = parse(args[0], &lab);
  if (r != CRD_LAB) {
    std::fprintf(stderr, "geoxf: unknown label \"%s\"\n", args[0]);
    return 2;
  }
  mgrs_detail::MessageSink said;
  FILE* results = nullptr;
  if (said.open()) results = fdopen(dup(said.original()), "w");
  if (results == nullptr) {
    std::fprintf(stderr, "geoxf: %s\n", "standard output not available");
    return 1;
  }
  {
    // A label that is not a UTM grid is refused here, once, rather than on every line.
    double n = 0, e = 500000, b = 0, l = 0;
    char mgr[GK_MGRS_LNG];
    if (utmtmgr(&lab, 1, &n, &e, &b, &l, mgr, 1) == -100) {
      said.take();
      std::fprintf(stderr, "geoxf: \"%s\" is not a UTM label\n", args[0]);
      std::fclose(results);
      return 2;
    }
  }

  auto out_buf = std::make_unique<OutBuf>(results);
  OutBuf& out = *out_buf;
  mgrs_detail::MgrsFilter filter(lab, digits, decimals, out, said);
  bool all = true;
  std::vector<const char*> files(args.begin() + 1, args.end());
  if (files.empty()) files.push_back("-");
  for (const char* name : files) {
    if (std::strcmp(name, "-") == 0) {
      all = filter.run(stdin, "<stdin>") && all;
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
    all = filter.run(f, name) && all;
    std::fclose(f);
  }
  out.flush();
  bool failed = out.failed();
  out_buf.reset();
  failed = std::fclose(results) != 0 || failed;
  if (failed) {
    std::fprintf(stderr, "geoxf: writing the output failed\n");
    return 1;
  }
  return all ? 0 : 1;
}

}  // namespace gk::geoxf
