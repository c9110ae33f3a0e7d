// Mini-label grammar: [RR_]main[S datum[_height]].
//
// The parse never copies more than the fixed 32-character buffers hold: a main or datum part of
// MLBLNG characters or more is refused as a whole (result 0, every output cleared) rather than cut,
// because a cut part could silently name another system.
#include <cstring>
#include <string_view>

#include "geokern.h"
#include "labels/latin1.hpp"

namespace {

using gk::latin1::is_space;
using gk::latin1::is_upper;

constexpr std::size_t kMaxPart = MLBLNG - 1;

// Where the separator search starts: behind the projection family of an ETRS name, whose
// upper-case letters belong to the main part.
std::size_t separator_search_start(std::string_view part) {
  if (!part.starts_with("ETRS-")) return 0;
  for (std::string_view family : {"ETRS-TM", "ETRS-LAEA", "ETRS-LCC"})
    if (part.starts_with(family)) return family.size();
  return 5;
}

void copy_part(char* out, std::string_view part, bool lower) {
  for (std::size_t i = 0; i < part.size(); ++i) {
    char c = part[i];
    if (lower && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    out[i] = c;
  }
  out[part.size()] = '\0';
}

}  // namespace

extern "C" GK_API int get_mlb(const char* text, int16_t* region, char* mlb1, int16_t* sepch, char* mlb2,
                              const char** h_mlb) {
  if (region) *region = 0;
  if (sepch) *sepch = 0;
  if (mlb1) *mlb1 = '\0';
  if (mlb2) *mlb2 = '\0';
  if (h_mlb) *h_mlb = nullptr;
  if (text == nullptr || text[0] == '\0' || text[1] == '\0') return 0;

  const auto* u = reinterpret_cast<const unsigned char*>(text);
  std::size_t begin = 0;
  while (u[begin] != '\0' && is_space(u[begin])) ++begin;
  std::size_t end = begin;
  while (u[end] != '\0' && !is_space(u[end])) ++end;
  std::string_view part(text + begin, end - begin);

  int16_t rgn = 0;
  if (part.size() >= 3 && is_upper(static_cast<unsigned char>(part[0])) &&
      is_upper(static_cast<unsigned char>(part[1])) && part[2] == '_') {
    char prefix[3] = {part[0], part[1], '\0'};
    char name[64] = "";
    const int16_t nr = conv_rgn(-1, prefix, name);
    if (nr > 0) {
      rgn = nr;
      part.remove_prefix(3);
    }
  }

  std::size_t sep = std::string_view::npos;
  for (std::size_t i = separator_search_start(part); i < part.size(); ++i) {
    const auto c = static_cast<unsigned char>(part[i]);
    if (c == '_' || is_upper(c)) {
      sep = i;
      break;
    }
  }

  std::string_view main = part;
  std::string_view datum;
  const char* height = nullptr;
  char sepc = '\0';
  if (sep != std::string_view::npos) {
    main = part.substr(0, sep);
    sepc = part[sep];
    datum = part.substr(sep + 1);
    if (sepc == 'H') {
      const std::size_t us = datum.find('_');
      if (us != std::string_view::npos) {
        height = datum.data() + us + 1;
        datum = datum.substr(0, us);
      }
    }
  }
  if (main.size() > kMaxPart || datum.size() > kMaxPart) return 0;

  if (region) *region = rgn;
  if (mlb1) copy_part(mlb1, main, false);
  if (sepch) *sepch = static_cast<int16_t>(static_cast<unsigned char>(sepc));
  if (mlb2) copy_part(mlb2, datum, true);
  if (h_mlb) *h_mlb = height;
  return static_cast<int>(end);
}
