// Two label texts and a point into the Estonian and Faroese functions: the state machines
// (directly and through the driver) and their polynomial links. The labels are read by the
// label reader, so every record is whole; the points are any doubles, NaN and infinity
// included.
//
// Input: one byte of mode, 16 bytes of N and E, then "FROM\nTO".
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

#include "geokern.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  settabdir(GEOKERN_DATA_DIR "/");
  // The label reader's file fallback opens a label text as a file name: run in an empty
  // directory and skip texts holding '/'.
  char dir[] = "/tmp/gk_fuzz_ee_fe_XXXXXX";
  if (mkdtemp(dir) == nullptr || chdir(dir) != 0) std::abort();
  if (std::freopen("/dev/null", "w", stdout) == nullptr) std::abort();
  return 0;
}

namespace {

bool read_label(const std::string& text, geo_lab* lab) {
  if (text.empty() || text.size() > 200 || text.find('/') != std::string::npos) return false;
  const char c = text[0];
  if (c == '&' || c == '*' || c == '?') return false;  // listing requests, not labels
  for (const char* op : {"input", "in_u_#", "output", "OUTPUT", "SURVEY"})
    if (text == op) return false;
  return conv_lab(text.c_str(), lab, "") == CRD_LAB;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 17) return 0;
  const int mode = data[0];
  double N, E;
  std::memcpy(&N, data + 1, 8);
  std::memcpy(&E, data + 9, 8);
  std::string text(reinterpret_cast<const char*>(data + 17), size - 17);
  text.resize(std::strlen(text.c_str()));
  const std::size_t nl = text.find('\n');
  const std::string from = text.substr(0, nl);
  const std::string to = nl == std::string::npos ? from : text.substr(nl + 1);

  double n, e, h, g = 0;
  // The polynomial links take any mode.
  const int m = static_cast<int8_t>(mode);
  eetmtu_g(m % 5, N, E, &n, &e, "", nullptr);
  fk54tu_g(m, N, E, &n, &e, "", nullptr);
  fk89tu_g(m, N, E, &n, &e, "", nullptr);
  fu50tu_g(m, N, E, &n, &e, "", nullptr);

  geo_lab a, b;
  if (!read_label(from, &a) || !read_label(to, &b)) return 0;
  ee_trans(&a, &b, N, E, 1.0, &n, &e, &h, "", nullptr);
  fe_trans(&a, &b, N, E, 1.0, &n, &e, &h, "", nullptr);
  gd_trans(&a, &b, N, E, 1.0, &n, &e, &h, &g, -1, nullptr, "", nullptr);
  return 0;
}
