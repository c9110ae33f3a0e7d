// Arbitrary bytes as a DSFL file through tr_DSFL: commands without terminators, names longer
// than any buffer, malformed numbers and attributes, headers in any order. The first byte picks
// the output system (2-D or with heights); the file is written to a private directory and the
// output goes to a file beside it.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "geokern.h"

namespace {

std::string g_dir;
geo_lab g_out[4];

bool setup() {
  settabdir(GEOKERN_DATA_DIR "/");
  char tmpl[] = "/tmp/fuzz_tr_dsfl_XXXXXX";
  if (::mkdtemp(tmpl) == nullptr) std::abort();
  g_dir = tmpl;
  const char* labels[4] = {"utm33_euref89", "utm32Heuref89_h_dvr90", "s34j", "kp2000jH_h_dnn"};
  for (int i = 0; i < 4; ++i)
    if (conv_lab(labels[i], &g_out[i], "") != CRD_LAB) std::abort();
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool ready = setup();
  (void)ready;
  if (size < 1) return 0;
  const std::string in = g_dir + "/in.dsfl", out = g_dir + "/out.dsfl";
  FILE* f = std::fopen(in.c_str(), "wb");
  if (f == nullptr) std::abort();
  std::fwrite(data + 1, 1, size - 1, f);
  std::fclose(f);
  char err[GK_TRANSLATE_MSG_LNG];
  std::memset(err, 'x', sizeof err);
  const int r = tr_DSFL(in.c_str(), out.c_str(), &g_out[data[0] & 3], err);
  if (std::memchr(err, '\0', sizeof err) == nullptr) std::abort();
  if (!(r == 0 || r == ST_ILLEGAL || r == ST_PROGRAM_FAULT || (r <= -50 && r >= -69))) std::abort();
  return 0;
}
