// Arbitrary bytes as a table file: opened with conv_tab under a manager entry of each record
// size, listed, and, when it opens, interpolated at a few points through a geoid set.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <numbers>
#include <string>

#include <unistd.h>

#include "geokern.h"

namespace {
// The first input byte modulo 5 picks the name. Each needs an entry in the manager.tab written
// below, and fz.utm must stay at index 4, which the target tests for.
const char* kNames[] = {"fz.f4", "fz.i4", "fz.d8", "fz.t3", "fz.utm"};
geo_lab g_geo, g_utm;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // mkdtemp replaces the X's in place, so dir must be a writable array; it then holds the real
  // path for settabdir.
  char dir[] = "/tmp/gk_fuzz_conv_tab_XXXXXX";
  if (mkdtemp(dir) == nullptr || chdir(dir) != 0) std::abort();
  // The table directory becomes this private one, so the definition files have to be copied into
  // it before any label is read.
  for (const char* f : {"def_grs.txt", "def_dtm.txt"}) {
    std::ifstream in(std::string(GEOKERN_DATA_DIR "/") + f, std::ios::binary);
    std::ofstream(f, std::ios::binary) << in.rdbuf();
  }
  std::ofstream("manager.tab") << "#geoid  manager  777\nREC_TABLE\n"
                                  "fz.f4  1  0  4  3  geo_wgs84  \"f\"\nfz.i4  1  0  -4  3  geo_wgs84  \"i\"\n"
                                  "fz.d8  1  0  8  3  geo_wgs84  \"d\"\nstop\n"
                                  "#dtmtab  manager  776\nREC_TABLE\nfz.utm  1  0  4  3  utm32_euref89  \"u\"\nstop\n"
                                  "#t3dtab  manager  770\nREC_TABLE\nfz.t3  1  0  4  3  geo_wgs84  \"t\"\nstop\n";
  settabdir((std::string(dir) + "/").c_str());
  if (std::freopen("/dev/null", "w", stdout) == nullptr) std::abort();
  conv_lab("geo_wgs84", &g_geo, "");
  conv_lab("utm32_euref89", &g_utm, "");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const char* name = kNames[data[0] % 5];
  {
    // The block closes the stream, so the bytes are in the file before conv_tab opens it.
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
  }
  geo_lab lab;
  const int r = conv_tab(name, nullptr, &lab, "");
  if (r > 0) {
    conv_tab("OUTPUT", nullptr, &lab, stdout);
    // The record's file is closed here because geoid_i below opens the table again by name.
    std::fclose(lab.u_t_lab.fd);
    geoid_set set{};
    const bool utm = data[0] % 5 == 4;
    // For the other four names the type that conv_tab returned is passed on.
    if (geoid_i(name, utm ? DTMTAB : r, &set, nullptr) > 0) {
      const tab_lab& t = set.tables[0];
      for (int k = 0; k <= 4; ++k) {
        double v;
        // Five points on the diagonal of the table, both corners included: k = 0 gives B_min and
        // L_min, k = 2 the middle, k = 4 the far edges.
        const double N = t.B_min + (t.B_max - t.B_min) * k / 4.0, E = t.L_min + t.L_ext * k / 4.0;
        grid_val(utm ? &g_utm : &g_geo, &set, N, E, &v, nullptr);
      }
      geoid_c(&set, 2, stdout);
    }
  }
  return 0;
}
