// Arbitrary bytes as the plate file "itrf_plat.bin" (its area records read by set_itrf_c,
// polygons searched by srch_plate for points over the globe, the file listed by pla_adm_f 't'),
// and the same bytes as the text description that pla_adm_f 'b' builds a plate file from.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <unistd.h>

#include "geokern.h"

namespace {
geo_lab g_from, g_to;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char dir[] = "/tmp/gk_fuzz_plates_XXXXXX";
  if (mkdtemp(dir) == nullptr || chdir(dir) != 0) std::abort();
  for (const char* f : {"def_grs.txt", "def_dtm.txt", "manager.gps"}) {
    std::ifstream in(std::string(GEOKERN_DATA_DIR "/") + f, std::ios::binary);
    std::ofstream(f, std::ios::binary) << in.rdbuf();
  }
  settabdir((std::string(dir) + "/").c_str());
  if (std::freopen("/dev/null", "w", stdout) == nullptr) std::abort();
  if (conv_lab("geoEitrf20 20100101", &g_from, "") != CRD_LAB || conv_lab("geoEitrf20 20200101", &g_to, "") != CRD_LAB)
    std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  {
    std::ofstream out("itrf_plat.bin", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  double out[3], ov[3], e1, e2, pe;
  int pf, ia;
  char pu[MLBLNG], pn[MLBLNG], iu[MLBLNG], report[GK_STATUS_LNG];
  for (double b = -90.0; b <= 90.0; b += 30.0) {
    for (double l = -180.0; l <= 180.0; l += 45.0) {
      const double p[3] = {b * 0.017453292519943295, l * 0.017453292519943295, 0.0};
      itrf_trans(&g_from, &g_to, 0, "std", "", p, p, g_from.u_c_lab.date_jd, out, ov, &pf, &ia, &pe, &e1, &e2, pu, pn,
                 iu, "fuzz", report);
    }
  }
  // Planned afresh for the next input: the plate file is read again.
  itrf_trans(nullptr, nullptr, 0, "", "", out, out, 0.0, out, ov, &pf, &ia, &pe, &e1, &e2, pu, pn, iu, "", nullptr);

  FILE* bin = std::fopen("itrf_plat.bin", "rb");
  FILE* text = std::fopen("list.txt", "w");
  if (bin != nullptr && text != nullptr) pla_adm_f('t', bin, nullptr, text, report);
  if (bin) std::fclose(bin);
  if (text) std::fclose(text);
  // The bytes as a text description.
  FILE* in = std::fopen("itrf_plat.bin", "r");
  FILE* built = std::fopen("built.bin", "w+b");
  if (in != nullptr && built != nullptr) pla_adm_f('b', in, nullptr, built, report);
  if (in) std::fclose(in);
  if (built) std::fclose(built);
  return 0;
}
