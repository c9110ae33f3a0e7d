// geoxf's file translators: a shapefile data set or a DSFL file into another coordinate system.
//
//   geoxf --shp [-2] [-d DIR] FROM TO IN.shp OUT.shp
//   geoxf --dsfl [-d DIR] TO IN.dsfl OUT.dsfl
//
// Included by geoxf.cpp, which hands over its label reader (diagnostics to standard error).
#pragma once

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "../core/regional/provisional.hpp"
#include "geokern.h"

namespace gk::geoxf {

// Runs one file translation from the command line and turns its outcome into an exit status. The
// usage and help texts and the test for the two commands serve the caller; translate_main then
// does the work in a fixed order: options, table directory, labels, and last the core's translator
// for the chosen format. Bad arguments return 2 before the translator is called. Later failures
// give 1, with the core's message split into indented lines on standard error, so that the results
// stream carries only the point count of a successful shapefile run.
inline constexpr char kTranslateUsage[] =
    "       geoxf --shp [-2] [-d DIR] FROM TO IN.shp OUT.shp\n"
    "       geoxf --dsfl [-d DIR] TO IN.dsfl OUT.dsfl\n";

inline constexpr char kTranslateHelp[] =
    "\n"
    "File translators:\n"
    "  --shp      transforms the shapefile data set IN (.shp, .shx, .dbf) from FROM to TO into\n"
    "             OUT (.shp, .shx, .dbf and the .prj of TO), record by record; geographic\n"
    "             labels mean degrees. Z values go through the transformation when both labels\n"
    "             carry heights (utm32Eeuref89, utm32Heuref89_h_dvr90); -2 copies them as they\n"
    "             are. A data set that fails is not left behind (except when only the .prj\n"
    "             cannot be written: then the other three files are kept).\n"
    "  --dsfl     translates the DSFL file IN into OUT in the system TO (one of s34s, s34j,\n"
    "             s45b, utm32_ed50, utm33_ed50, utm32_euref89, utm33_euref89, utm32_wgs84,\n"
    "             utm33_wgs84, kp2000j, kp2000s, kp2000b; with heights for example\n"
    "             utm32Heuref89_h_dvr90). Points that fail are left out and reported.\n"
    "  Exit status: 0 done, 1 the translation failed or was incomplete (reason on standard\n"
    "  error), 2 bad options or labels.\n";

// A null argument gives false, so argv[1] can be passed even when the program has no arguments.
inline bool is_translate_command(const char* arg) {
  return arg != nullptr && (std::strcmp(arg, "--shp") == 0 || std::strcmp(arg, "--dsfl") == 0);
}

// Messages of the core end in line ends and blanks; one line each on standard error.
inline void print_message(const char* what, const char* msg) {
  std::fprintf(stderr, "geoxf: %s\n", what);
  for (std::string_view r(msg); !r.empty();) {
    // Without a final line end, find gives npos; both min calls then clamp to the text's size, so
    // the last line is taken whole and the loop ends. "a  \n\nb" prints "a" and "b": trailing
    // blanks go and the empty line is skipped.
    const std::size_t nl = std::min(r.find('\n'), r.size());
    std::string_view one = r.substr(0, nl);
    r.remove_prefix(std::min(nl + 1, r.size()));
    while (!one.empty() && one.back() == ' ') one.remove_suffix(1);
    if (!one.empty()) std::fprintf(stderr, "  %.*s\n", static_cast<int>(one.size()), one.data());
  }
}

// argv[1] is --shp or --dsfl. parse: geoxf's label reader (lab_type, or 0 / -1 refused);
// results: the stream of results (standard output carries the library's messages to standard
// error).
template <class Parse>
int translate_main(int argc, char** argv, Parse parse, std::FILE* results) {
  // Anything but --shp is handled as --dsfl, so the caller must have checked argv[1] with
  // is_translate_command.
  const bool shp = std::strcmp(argv[1], "--shp") == 0;
  bool two_d = false;
  const char* tabdir = nullptr;
  std::vector<const char*> args;
  for (int i = 2; i < argc; ++i) {
    // With --dsfl, -2 falls through to the unknown option message, as does a -d with nothing after
    // it. A lone "-" counts as a file or label argument.
    if (std::strcmp(argv[i], "-2") == 0 && shp) {
      two_d = true;
    } else if (std::strcmp(argv[i], "-d") == 0 && i + 1 < argc) {
      tabdir = argv[++i];
    } else if (argv[i][0] == '-' && argv[i][1] != '\0') {
      std::fprintf(stderr, "geoxf: unknown option %s\nTry 'geoxf -h' for help.\n", argv[i]);
      return 2;
    } else {
      args.push_back(argv[i]);
    }
  }
  const std::size_t want = shp ? 4 : 3;
  if (args.size() != want) {
    std::fprintf(stderr, "geoxf: %s needs %s\nTry 'geoxf -h' for help.\n", argv[1],
                 shp ? "FROM TO IN.shp OUT.shp" : "TO IN.dsfl OUT.dsfl");
    return 2;
  }
  if (tabdir != nullptr) {
    struct stat st {};
    const std::size_t n = std::strlen(tabdir);
    // The empty name is refused here, which also keeps dir.back() below valid. At 510 characters,
    // the added '/' and the NUL make 512 bytes.
    if (n == 0 || n > 510 || ::stat(tabdir, &st) != 0 || !S_ISDIR(st.st_mode)) {
      std::fprintf(stderr, "geoxf: table directory \"%s\" is not a directory\n", tabdir);
      return 2;
    }
    std::string dir(tabdir);
    if (dir.back() != '/') dir += '/';
    settabdir(dir.c_str());
  }
  static geo_lab from, to;  // the driver keeps its plan for these addresses
  const std::size_t labels = shp ? 2 : 1;
  for (std::size_t k = 0; k < labels; ++k) {
    // For --dsfl the single label is the target: k = 0 fills to, and from stays unused.
    geo_lab* lab = (shp && k == 0) ? &from : &to;
    const int r = parse(args[k], lab);
    if (r != CRD_LAB) {
      std::fprintf(stderr, "geoxf: \"%s\" is not a coordinate label\n", args[k]);
      return 2;
    }
  }
  const char* in = args[labels];
  const char* out = args[labels + 1];
  char msg[GK_TRANSLATE_MSG_LNG] = "";
  // Read after the labels are parsed, so only uses during the translation itself bring up the note
  // at the end.
  const std::uint64_t provisional_before = gk::regional::provisional_uses();
  int status = 0;
  if (shp) {
    int count = 0;
    const int r = vokshp_tr(in, out, two_d ? 1 : 0, &from, &to, &count, msg);
    // Must come before the general r < 0 test, which would report the kept output as not
    // transformed.
    if (r == -95) {
      print_message((std::string(out) + " written without a .prj file:").c_str(), msg);
      status = 1;
    } else if (r < 0) {
      print_message((std::string(in) + ": not transformed (" + std::to_string(r) + "):").c_str(), msg);
      status = 1;
    } else {
      std::fprintf(results, "%s: %d points\n", out, count);
    }
  } else {
    const int r = tr_DSFL(in, out, &to, msg);
    // Here every non-zero result is a failure, positive ones too; -68 differs only in the wording,
    // and the exit status is 1 either way.
    if (r != 0) {
      print_message((std::string(in) + ": " + (r == -68 ? "translated with errors" : "not translated") +
                     " (" + std::to_string(r) + "):")
                        .c_str(),
                    msg);
      status = 1;
    }
  }
  // The note leaves the status alone and can also follow a failed translation.
  if (gk::regional::provisional_uses() != provisional_before)
    std::fprintf(stderr,
                 "geoxf: note: results pass through provisional coefficient tables (see "
                 "data/README.md); they are not official\n");
  // Buffered output may fail only when flushed, so a failed flush turns even a finished
  // translation into 1.
  return std::fflush(results) == 0 ? status : 1;
}

}  // namespace gk::geoxf
