// Arbitrary observation labels through the label reader: the kind part and separator from a
// fixed list, the type part and the values from the input, as a text label or from a label
// stream; every record read is printed in its three forms.
//
// A text that is no label is tried as a file name, so the target runs in an empty directory
// and skips texts holding '/'.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

#include "geokern.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  settabdir(GEOKERN_DATA_DIR "/");
  char dir[] = "/tmp/gk_fuzz_conv_obs_XXXXXX";
  if (mkdtemp(dir) == nullptr || chdir(dir) != 0) std::abort();
  if (std::freopen("/dev/null", "w", stdout) == nullptr) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static const char* const kinds[] = {"gg_", "ggD", "rg_", "rgD", "ni_", "niD", "cb_", "cbD",
                                      "ph_", "mono_", "monoD", "mean_", "gr_", "DK_gg_", "", "gg"};
  const std::string kind = kinds[data[0] & 15];
  const bool from_stream = (data[0] & 16) != 0;
  std::string text = kind + std::string(reinterpret_cast<const char*>(data + 1), size - 1);
  geo_lab lab;
  std::memset(&lab, 0xA5, sizeof lab);
  int res = 0;
  if (from_stream) {
    text = "#" + text;
    FILE* f = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
    if (f == nullptr) return 0;
    for (int i = 0; i < 4; ++i) {
      res = conv_lab("input", &lab, f);
      if (res <= 0 || res == STP_LAB) break;
    }
    std::fclose(f);
  } else {
    text.resize(std::strlen(text.c_str()));
    if (text.find('/') != std::string::npos || conv_lab_is_operation(text.c_str())) return 0;
    res = conv_lab(text.c_str(), &lab, "");
  }
  if (res > 0 && lab.u_hdr.lab_type > 0) {
    static FILE* sink = std::fopen("/dev/null", "w");
    for (const char* p : {"output", "OUTPUT", "SURVEY"}) {
      geo_lab copy = lab;
      conv_lab(p, &copy, sink);
    }
  }
  return 0;
}
