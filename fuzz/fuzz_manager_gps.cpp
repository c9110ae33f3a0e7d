// Arbitrary text as manager.gps: the plate-motion models (conv_plm through conv_lab) and the
// planning of ITRF transformations between every kind of frame (set_itrf_c through
// itrf_trans), with the bundled plate file beside it.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <unistd.h>

#include "geokern.h"

namespace {
geo_lab g_labs[10];
// Parsed once into g_labs at start; the test function then pairs them by index, so both arrays and
// the loops over 10 must keep the same length.
const char* kLabels[10] = {"crt_itrf97 20100101", "crt_itrf14 20200101", "DK_crt_etrf89", "EU_crt_etrf89",
                           "crt_igs05 20150101",  "geoEgr96",            "geoEwgs84",     "SV_geoEetrf89",
                           "crt_igs14 20150101",  "geoEitrf20 20240101"};
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char dir[] = "/tmp/gk_fuzz_gps_XXXXXX";
  if (mkdtemp(dir) == nullptr || chdir(dir) != 0) std::abort();
  // The relative output names land in the new directory because chdir has already run.
  for (const char* f : {"def_grs.txt", "def_dtm.txt", "itrf_plat.bin"}) {
    std::ifstream in(std::string(GEOKERN_DATA_DIR "/") + f, std::ios::binary);
    std::ofstream(f, std::ios::binary) << in.rdbuf();
  }
  settabdir((std::string(dir) + "/").c_str());
  if (std::freopen("/dev/null", "w", stdout) == nullptr) std::abort();
  for (int k = 0; k < 10; ++k)
    if (conv_lab(kLabels[k], &g_labs[k], "") != CRD_LAB) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  {
    // The inner block closes the stream, so the bytes are in the file before conv_lab and
    // itrf_trans run.
    std::ofstream out("manager.gps", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  geo_lab m;
  for (const char* name : {"nnr_std", "nnr_itrf20", "nnr_itrf00", "nnr_plates"})
    if (conv_lab(name, &m, "") == PLM_LAB) conv_lab("OUTPUT", &m, stdout);
  // Nearly the same place in two forms: p is geocentric in metres, g is latitude and longitude in
  // radians (0.97 is about 55.6 degrees) with a height.
  const double p[3] = {3513638.0, 778956.0, 5248216.0};
  const double g[3] = {0.97, 0.22, 10.0};
  double out[3], vel[3] = {0.001, 0.002, 0.003}, ov[3], e1, e2, pe;
  int pf, ia;
  char pu[MLBLNG], pn[MLBLNG], iu[MLBLNG], report[GK_STATUS_LNG];
  for (int a = 0; a < 10; ++a) {
    // Steps of 3 give four targets per input label, the first being the label itself: a = 8 meets
    // 8, 1, 4 and 7. With both flags that makes 80 calls per input.
    for (int b = 0; b < 10; b += 3) {
      // Working on copies keeps the structs in g_labs as they were parsed, whatever the call
      // writes to its arguments.
      geo_lab in = g_labs[a], to = g_labs[(a + b) % 10];
      const bool cart = in.u_c_lab.cstm == 1;
      for (int flag = 0; flag < 2; ++flag)
        itrf_trans(&in, &to, flag, flag ? "" : "std", "", cart ? p : g, vel, 5000.0, out, ov, &pf, &ia, &pe, &e1, &e2, pu,
                   pn, iu, "fuzz", report);
    }
  }
  // Each input is planned afresh.
  itrf_trans(nullptr, nullptr, 0, "", "", p, p, 0.0, out, ov, &pf, &ia, &pe, &e1, &e2, pu, pn, iu, "", nullptr);
  return 0;
}
