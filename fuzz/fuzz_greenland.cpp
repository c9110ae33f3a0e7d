// Arbitrary names and coordinates into etrs89_trans, u32_to_map and ng_trans. ng_trans runs on
// a small correction table of the Greenland layout made at start (the real one is not public),
// so points inside, outside and at the edges of a table are all reached.
//
// The label reader takes a text that is no label as a file name, so the target runs in a
// directory of its own and skips names holding '/'.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "geokern.h"

namespace {

void write(const std::string& path, const std::string& text) {
  FILE* f = std::fopen(path.c_str(), "w");
  if (f == nullptr) std::abort();
  std::fputs(text.c_str(), f);
  std::fclose(f);
}

std::string copy_of(const char* path) {
  FILE* f = std::fopen(path, "rb");
  if (f == nullptr) std::abort();
  std::string s;
  for (int c; (c = std::fgetc(f)) != EOF;) s += static_cast<char>(c);
  std::fclose(f);
  return s;
}

// One of the table's text files: the same value at every node of 59..66 N, 56..40 W.
std::string table_text(double v) {
  std::string t = "#nadggr96.06\n59 66 -56 -40\n1 2\n#geo_nad83g\n";
  for (int r = 0; r < 8; ++r) {
    for (int c = 0; c < 9; ++c) t += " " + std::to_string(v);
    t += "\n";
  }
  return t;
}

const char* const kLabels[] = {"geo_nad83g", "geo_gr96",   "utm22_nad83g", "utm23_gr96",
                               "geoEnad83g", "geoEgr96",   "crt_nad83g",   "gk8w",
                               "geo_euref89", "utm22Egr96", "geoi_nad83g",  "utm21_nad83g"};
constexpr int kNLabels = sizeof kLabels / sizeof kLabels[0];
geo_lab labels[kNLabels];

double take(const uint8_t*& p, const uint8_t* end) {
  double v = 0.0;
  if (end - p >= 8) {
    std::memcpy(&v, p, 8);
    p += 8;
  }
  return v;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char dir[] = "/tmp/gk_fuzz_greenland_XXXXXX";
  if (mkdtemp(dir) == nullptr || chdir(dir) != 0) std::abort();
  const std::string d = std::string(dir) + "/";
  write(d + "def_grs.txt", copy_of(GEOKERN_DATA_DIR "/def_grs.txt"));
  write(d + "def_dtm.txt", copy_of(GEOKERN_DATA_DIR "/def_dtm.txt"));
  write(d + "manager.tab",
        "#geoid  manager  777\nREC_TABLE\nstop\n#t3dtab  manager  770\nREC_TABLE\n"
        "nadggr96.06  1  0  4  4  geo_nad83g  \"fuzz table\"\nstop\n");
  write(d + "nadggr96.06Ex", table_text(-20.0));
  write(d + "nadggr96.06Hx", table_text(0.5));
  write(d + "in.txt", table_text(12.5));
  settabdir(d.c_str());
  if (std::freopen("/dev/null", "w", stdout) == nullptr) std::abort();  // readers' messages
  FILE* in = std::fopen("in.txt", "r");
  FILE* trace = std::fopen("/dev/null", "w");
  char report[GK_STATUS_LNG] = "";
  if (in == nullptr || trace == nullptr ||
      tab_adm_f("nadggr96.06", 'b', 0, 1, d.c_str(), in, trace, report) != 0)
    std::abort();
  std::fclose(in);
  std::fclose(trace);
  for (int i = 0; i < kNLabels; ++i)
    if (conv_lab(kLabels[i], &labels[i], "") != CRD_LAB) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const uint8_t* p = data + 3;
  const uint8_t* end = data + size;
  switch (data[0] % 3) {
    case 0: {
      // Two names, split at the first line end, then two coordinates.
      std::string text(reinterpret_cast<const char*>(p), size - 3);
      if (text.find('/') != std::string::npos) return 0;
      const std::size_t nl = text.find('\n');
      const std::string a = text.substr(0, nl);
      const std::string b = nl == std::string::npos ? "utm32" : text.substr(nl + 1);
      const double N = 6100000.0 + 1000.0 * data[1], E = 500000.0 + 1000.0 * data[2];
      double n, e;
      etrs89_trans(a.c_str(), b.c_str(), N, E, &n, &e, nullptr);
      etrs89_trans(a.c_str(), b.c_str(), N, E, &n, &e, nullptr);  // the kept pair
      break;
    }
    case 1: {
      const double N = take(p, end), E = take(p, end);
      char text[16];
      u32_to_map(N, E, text);
      if (std::strlen(text) >= sizeof text) std::abort();
      // The same near Denmark, where the sheets are.
      u32_to_map(5950000.0 + 2000.0 * data[1], 350000.0 + 3000.0 * data[2], text);
      break;
    }
    default: {
      const geo_lab& in = labels[data[1] % kNLabels];
      const geo_lab& out = labels[data[2] % kNLabels];
      const double N = take(p, end), E = take(p, end), H = take(p, end);
      double n, e, h;
      ng_trans(&in, &out, N, E, H, &n, &e, &h, "", nullptr);
      // A point near the table in the input's own coordinates.
      ng_trans(&in, &out, 1.0 + N * 1e-9, -0.87 + E * 1e-9, 0.0, &n, &e, &h, "", nullptr);
      break;
    }
  }
  return 0;
}
