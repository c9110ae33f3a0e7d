// Arbitrary text as the text form of a table for tab_adm_f: created as a binary table ('b')
// with and without block headers and limits, for each record type and for a table with three
// values per node (its companion texts "Ex" and "Hx" hold the same text); a table that comes
// out is written back as text ('t'), documented ('d') and opened with conv_tab.
//
// Runs in its own directory, which is also the table directory.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "geokern.h"

namespace {
const char* const kNames[] = {"fa.f4", "fa.i4", "fa.d8", "fa.t3", "fa.utm"};
std::string g_dir;
FILE* g_null = nullptr;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char dir[] = "/tmp/gk_fuzz_tab_adm_XXXXXX";
  if (mkdtemp(dir) == nullptr || chdir(dir) != 0) std::abort();
  g_dir = std::string(dir) + "/";
  for (const char* f : {"def_grs.txt", "def_dtm.txt"}) {
    std::ifstream in(std::string(GEOKERN_DATA_DIR "/") + f, std::ios::binary);
    std::ofstream(f, std::ios::binary) << in.rdbuf();
  }
  std::ofstream("manager.tab")
      << "#geoid  manager  777\nREC_TABLE\n"
         "fa.f4  1  0  4  3  geo_wgs84  \"f\"\nfa.i4  1  0  -4  3  geo_wgs84  \"i\"\n"
         "fa.d8  1  0  8  3  geo_wgs84  \"d\"\nstop\n"
         "#dtmtab  manager  776\nREC_TABLE\nfa.utm  1  0  4  3  utm32_euref89  \"u\"\nstop\n"
         "#t3dtab  manager  770\nREC_TABLE\nfa.t3  1  0  4  3  geo_wgs84  \"t\"\nstop\n";
  settabdir(g_dir.c_str());
  g_null = std::fopen("/dev/null", "w");
  if (g_null == nullptr || std::freopen("/dev/null", "w", stdout) == nullptr) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const unsigned sel = data[0];
  const std::string name = kNames[sel % 5];
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  for (const std::string& f : {name + "Ex", name + "Hx"}) std::ofstream(f, std::ios::binary) << text;
  std::remove(name.c_str());
  FILE* in = fmemopen(const_cast<char*>(text.data()), text.empty() ? 1 : text.size(), "r");
  if (in == nullptr) return 0;
  char report[GK_STATUS_LNG] = "";
  const int blocks = (sel >> 3) & 1, limits = ((sel >> 4) & 1) ^ 1;
  const int r = tab_adm_f(name.c_str(), 'b', blocks, limits, g_dir.c_str(), in, g_null, report);
  std::fclose(in);
  if (r == 0) {
    tab_adm_f(name.c_str(), 't', blocks, 1, g_dir.c_str(), nullptr, g_null, report);
    tab_adm_f(name.c_str(), 'd', 0, 1, g_dir.c_str(), nullptr, g_null, report);
    geo_lab lab;
    if (conv_tab(name.c_str(), nullptr, &lab, "") > 0) std::fclose(lab.u_t_lab.fd);
  }
  return 0;
}
