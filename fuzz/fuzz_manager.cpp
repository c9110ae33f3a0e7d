// Arbitrary text as manager.tab: the manager look-up (geoid_t), the standard list of a geoid
// set (geoid_i) and the manager listing (tab_doc_f). A real table (a 2 x 2 geoid) lies beside
// it, so the list can also open tables.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include <unistd.h>

#include "geokern.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char dir[] = "/tmp/gk_fuzz_manager_XXXXXX";
  if (mkdtemp(dir) == nullptr || chdir(dir) != 0) std::abort();
  for (const char* f : {"def_grs.txt", "def_dtm.txt"}) {
    std::ifstream in(std::string(GEOKERN_DATA_DIR "/") + f, std::ios::binary);
    std::ofstream(f, std::ios::binary) << in.rdbuf();
  }
  settabdir((std::string(dir) + "/").c_str());
  if (std::freopen("/dev/null", "w", stdout) == nullptr) std::abort();
  // The seed table, made through the administration function from a seed manager.tab.
  std::ofstream("manager.tab") << "#geoid  manager  777\nREC_TABLE\ngtab.01  1  0  4  3  geo_wgs84  \"g\"\nstop\n";
  std::ofstream("in.txt") << "#gtab.01\n54 55 8 9\n1 1\n#geo_wgs84\n1 2\n3 4\n";
  FILE* in = std::fopen("in.txt", "r");
  char report[GK_STATUS_LNG];
  if (in == nullptr || tab_adm_f("gtab.01", 'b', 0, 1, "./", in, nullptr, report) != 0) std::abort();
  std::fclose(in);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  {
    std::ofstream out("manager.tab", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  for (const char* name : {"gtab.01", "gtab", "grsoek.01", "x"}) {
    tab_lab lab{};
    std::strcpy(lab.mlb, name);
    char c_lab[MLBLNG], descr[512];
    geoid_t(&lab, c_lab, descr);
  }
  geoid_set set{};
  char report[GK_STATUS_LNG];
  if (geoid_i("STD", GEOID, &set, report) > 0) geoid_c(&set, 1, stdout);
  if (geoid_i("NOR", GEOID, &set, report) > 0) geoid_c(&set, 1, stdout);
  tab_doc_f("*", stdout);
  return 0;
}
