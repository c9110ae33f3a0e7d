// gklabel: splits mini-labels into their parts and shows status reports.
//
//   gklabel [label ...] [-s STATUS]
//
// A label may be an EPSG code (EPSG:25832 is utm32_euref89).
// Each label is split as the label reader sees it (region, main part, separator, datum part,
// height label). -s prints the report of a status for a sample point in Copenhagen, as the
// transformation functions write it on failure.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "../platform/result_stream.hpp"
#include "geokern.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// The program's output; the library's messages on standard output go to standard error.
FILE* g_results = stdout;

int usage() {
  std::fprintf(stderr, "usage: gklabel [label ...] [-s STATUS]\n");
  return 2;
}

bool parse_status(const char* text, int* status) {
  errno = 0;
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || errno == ERANGE || v < INT_MIN || v > INT_MAX) return false;
  *status = static_cast<int>(v);
  return true;
}

// Prints the parts of one mini-label; false when it cannot be split.
bool show_label(const char* text) {
  int16_t region = 0, sepch = 0;
  char main_part[MLBLNG], datum[MLBLNG];
  const char* height = nullptr;
  const int used = get_mlb(text, &region, main_part, &sepch, datum, &height);
  std::fprintf(g_results, "%s\n", text);
  if (used == 0) {
    std::fprintf(g_results, "  not a mini-label (shorter than 2 characters, or a main or datum part longer than %d)\n",
                MLBLNG - 1);
    return false;
  }
  char prefix[4] = "", name[64] = "";
  if (region != 0 && conv_rgn(region, prefix, name) > 0)
    std::fprintf(g_results, "  region    : %d %s %s\n", region, prefix, name);
  else
    std::fprintf(g_results, "  region    : none\n");
  std::fprintf(g_results, "  main      : %s\n", main_part);
  if (sepch != 0)
    std::fprintf(g_results, "  separator : '%c'\n", static_cast<char>(sepch));
  else
    std::fprintf(g_results, "  separator : none\n");
  std::fprintf(g_results, "  datum     : %s\n", *datum ? datum : "(none)");
  if (height) {
    // The height label ends with the first word of the text.
    std::fprintf(g_results, "  height    : %.*s\n", static_cast<int>(std::strcspn(height, " \t\n\r\f\v")), height);
  } else {
    std::fprintf(g_results, "  height    : (none)\n");
  }
  std::string_view rest(text + used);
  while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
  if (!rest.empty()) std::fprintf(g_results, "  parameters: %.*s\n", static_cast<int>(rest.size()), rest.data());
  return true;
}

void show_status(int status) {
  // 55 40 N, 12 35 E with an ellipsoidal height; the differences stand for a control miss.
  const double n = (55.0 + 40.0 / 60.0) * kPi / 180.0;
  const double e = (12.0 + 35.0 / 60.0) * kPi / 180.0;
  char report[GK_STATUS_LNG];
  s_status(report, "gklabel", status, "sx", "m ", n, e, 42.5, 0.012, -0.034, 0.005);
  std::fprintf(g_results, "status %d:%s\n", status, *report ? report : " OK (no report)");
}

}  // namespace

int main(int argc, char** argv) {
  g_results = gk::platform::take_result_stream();
  std::vector<const char*> labels;
  std::vector<int> statuses;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "-s") == 0) {
      int s = 0;
      if (i + 1 >= argc || !parse_status(argv[i + 1], &s)) return usage();
      statuses.push_back(s);
      ++i;
    } else if (argv[i][0] == '-' && argv[i][1] != '\0') {
      return usage();
    } else {
      labels.push_back(argv[i]);
    }
  }
  if (labels.empty() && statuses.empty()) return usage();

  bool all_split = true;
  for (const char* label : labels) {
    // An EPSG code stands for the label of the same system.
    char own[64], why[512];
    const int r = epsg_lab(label, own, sizeof own, why, sizeof why);
    if (r < 0) {
      std::fprintf(stderr, "gklabel: %s\n", why);
      all_split = false;
      continue;
    }
    all_split = show_label(r == 1 ? own : label) && all_split;
  }
  for (int s : statuses) show_status(s);
  if (std::fflush(g_results) != 0) return 1;
  return all_split ? 0 : 1;
}
