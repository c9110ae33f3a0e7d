// Arbitrary bytes as a .prj file through fgetshpprj (with the bundled def_shp.txt): unbalanced
// brackets, names longer than any buffer, values that are no numbers, keywords in any order.
// A label that is built is written back with fputshpprj, which must succeed or refuse cleanly.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "geokern.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool ready = [] {
    settabdir(GEOKERN_DATA_DIR "/");
    // The label reader prints its diagnostics; they are of no interest here.
    return std::freopen("/dev/null", "w", stdout) != nullptr;
  }();
  (void)ready;
  FILE* f = fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
  if (f == nullptr) return 0;
  geo_lab lab;
  const int r = fgetshpprj(f, &lab);
  std::fclose(f);
  if (r < -3 || r > 4) std::abort();
  if (r == 0 || r == 3) {
    if (lab.u_c_lab.lab_type != CRD_LAB) std::abort();
    FILE* out = std::fopen("/dev/null", "w");
    const int w = fputshpprj(out, &lab);
    std::fclose(out);
    if (w > 0 || w < -6) std::abort();
  } else if (lab.u_c_lab.lab_type != 0) {
    std::abort();
  }
  return 0;
}
