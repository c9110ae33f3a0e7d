// Arbitrary bytes as the registry file of our object model: loaded, looked up the way the
// client and registration do, changed and written back, and read again.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/com/registry.hpp"

namespace {
std::string g_path;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char dir[] = "/tmp/gk_fuzz_com_registry_XXXXXX";
  if (mkdtemp(dir) == nullptr) std::abort();
  g_path = std::string(dir) + "/com-registry";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::ofstream(g_path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  gk::com::Registry reg;
  if (reg.load(g_path) != 0) return 0;
  for (const char* key : {"ProgID/GEOXFOCX.GEOXFLIBCtrl.1/CLSID", "CLSID", "ProgID", "TypeLib", ""}) {
    if (const std::string* v = reg.get(key)) reg.get("CLSID/" + *v + "/InprocServer");
    for (const std::string& k : reg.keys_below(key)) reg.get(k);
  }
  reg.set("CLSID/{00000000-0000-0000-0000-000000000000}/ProgID", std::string("a\tb\\c\nd"));
  reg.erase_tree("TypeLib");
  if (reg.save() != 0) return 0;
  gk::com::Registry again;
  if (again.load(g_path) != 0) std::abort();  // what was written must read back
  return 0;
}
