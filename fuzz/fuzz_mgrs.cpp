// Arbitrary MGRS texts into utmtmgr's reader, and arbitrary coordinates and digit counts into
// its writer, on UTM labels of every zone and both hemisphere conventions. A reference read
// back is written again and must name the same cell.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "geokern.h"

namespace {

geo_lab g_labels[2][61];

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  settabdir(GEOKERN_DATA_DIR "/");
  if (std::freopen("/dev/null", "w", stdout) == nullptr) std::abort();  // refusals
  // ptg reports every point it cannot project on the stream stderr names. That name is made to
  // point elsewhere, while descriptor 2 stays open: the fuzzer's and the sanitizers' reports,
  // written there through their own handles, still reach the run's output.
  FILE* quiet = std::fopen("/dev/null", "w");
  if (quiet == nullptr) std::abort();
  stderr = quiet;
  for (int z = 1; z <= 60; ++z) {
    char text[32];
    std::snprintf(text, sizeof text, "utm%02d_wgs84", z);
    if (conv_lab(text, &g_labels[0][z], "") != CRD_LAB) std::abort();
    std::snprintf(text, sizeof text, "utm%02ds_euref89", z);
    if (conv_lab(text, &g_labels[1][z], "") != CRD_LAB) std::abort();
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const int hemi = data[0] & 1;
  const geo_lab& lab = g_labels[hemi][1 + (data[0] >> 1) % 60];
  const bool write = (data[1] & 1) != 0;
  data += 2;
  size -= 2;

  double n = 0, e = 0, b = 0, l = 0;
  char mgr[GK_MGRS_LNG];
  if (!write) {
    // The text as it comes, NUL bytes included, at most what the buffer holds.
    char text[GK_MGRS_LNG + 4];
    std::memset(text, 0, sizeof text);
    std::memcpy(text, data, size < GK_MGRS_LNG ? size : GK_MGRS_LNG);
    const int res = utmtmgr(&lab, -1, &n, &e, &b, &l, text, 0);
    if (res == -100) return 0;
    if (!std::isfinite(n) || !std::isfinite(e)) std::abort();
    // Written again in the reference's zone, the corner names its own cell.
    const std::size_t len = strnlen(text, GK_MGRS_LNG);
    const int z = (text[0] - '0') * 10 + (text[1] - '0');
    const geo_lab& zone_lab = g_labels[hemi][z];
    double n2 = n, e2 = e;
    const int res2 = utmtmgr(&zone_lab, 1, &n2, &e2, &b, &l, mgr, static_cast<int>(len - 5) / 2);
    if (res2 == 0 && std::strncmp(mgr + 3, text + 3, len - 3) != 0) {
      // Letters may differ only in case.
      for (std::size_t k = 3; k < len; ++k)
        if ((mgr[k] | 0x20) != (text[k] | 0x20)) std::abort();
    }
    return 0;
  }
  if (size < 17) return 0;
  std::memcpy(&n, data, 8);
  std::memcpy(&e, data + 8, 8);
  const int digits = static_cast<int8_t>(data[16]);
  std::memset(mgr, 'x', sizeof mgr);
  const int res = utmtmgr(&lab, 1, &n, &e, &b, &l, mgr, digits);
  if (res == -100) return 0;
  const std::size_t len = strnlen(mgr, sizeof mgr);
  if (len >= sizeof mgr || len < 7 || len % 2 == 0) std::abort();
  return 0;
}
