// Arbitrary text into the unit and date readers: sgetg and fgetg with each default unit,
// set_tpd and get_tpd on the text as a unit name, sputg of what was read, and sgetdt, fgetdt
// and sgetcw.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "geokern.h"

namespace {
const char* const kDefaults[] = {"", "m", "sx", "dg", "nt", "km", "gon", "ppm", "N", "W", "mas", "tm"};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const unsigned sel = data[0], dec = data[1];
  const std::string text(reinterpret_cast<const char*>(data + 2), size - 2);
  const char* unit = kDefaults[sel % 12];

  tpd d{};
  int used = 0;
  double v = sgetg(text.c_str(), &d, &used, unit);
  char out[GK_PUTG_LNG + 64];
  out[0] = '\0';
  sputg(out, v, &d, sel & 0x10 ? " +u" : "");
  // The text's first word as a unit name.
  const std::string name = text.substr(0, std::min<std::size_t>(text.find_first_of(" \t\n"), 8));
  const tpd t = *set_tpd(name.c_str(), static_cast<int>(sel) - 128, static_cast<int>(dec) - 8);
  int tf = 0, ln = 0, dc = 0;
  double factor = 0;
  char uname[16] = "";
  if (get_tpd(&t, &tf, uname, &ln, &dc, &factor) != 0) {
    out[0] = '\0';
    sputg(out, v, &t, sel & 0x20 ? "0" : "u");
  }
  double days = 0;
  int term = 0;
  sgetdt(text.c_str(), &days, &used, &term);
  sgetcw(text.c_str(), &used, &term);

  if (FILE* f = fmemopen(const_cast<char*>(text.data()), text.empty() ? 1 : text.size(), "r")) {
    for (int k = 0; k < 4 && !std::feof(f); ++k) v = fgetg(f, &d, &used, unit);
    std::rewind(f);
    for (int k = 0; k < 4 && !std::feof(f); ++k) fgetdt(&days, &used, &term, f);
    std::fclose(f);
  }
  return 0;
}
