/*
 * Turns descriptions of type libraries and classes into registry keys, and removes those keys
 * again. All functions work on the Registry they are given, in memory, so nothing reaches the file
 * until the caller saves it. The path that module_path_of() finds is what both register functions
 * store, and both refuse an empty one.
 */
#include "selfreg.hpp"

#include <climits>
#include <cstdlib>

#include "platform/loader.hpp"

namespace gk::com {

namespace {

std::string version_text(uint16_t major, uint16_t minor) {
  return std::to_string(major) + "." + std::to_string(minor);
}

// The ProgID becomes part of a key, so a '/' would add a level, and a tab or newline would break
// the line format, which escapes values only.
bool valid_progid(const char* p) {
  if (p == nullptr || *p == '\0') return false;
  for (; *p != '\0'; ++p) {
    const char c = *p;
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                    c == '.' || c == '_';
    if (!ok) return false;
  }
  return true;
}

}  // namespace

std::string module_path_of(const void* address) {
  char name[PATH_MAX];
  if (!gk::platform::module_file_name_of(address, name, sizeof name)) return {};
  char resolved[PATH_MAX];
  // If the path cannot be resolved, the name known to the loader is returned as it is.
  if (::realpath(name, resolved) == nullptr) return name;
  return resolved;
}

Result register_typelib(Registry& reg, const TypeLibInfo& lib, const std::string& module_path) {
  if (module_path.empty()) return E_FAIL;
  const std::string libid = guid_to_string(lib.libid);
  const std::string version = version_text(lib.major, lib.minor);
  const std::string key = "TypeLib/" + libid + "/" + version;
  reg.set(key, lib.name);
  reg.set(key + "/Path", module_path);
  reg.set(key + "/Resource", "1");
  reg.set(key + "/HelpString", lib.help);
  reg.set(key + "/HelpFile", lib.help_file);
  const size_t slash = module_path.rfind('/');
  // For "/opt/gk/lib/geo.so" the help folder is "/opt/gk/lib".
  reg.set(key + "/HelpDir", slash == std::string::npos ? std::string() : module_path.substr(0, slash));
  for (const InterfaceInfo* itf : lib.interfaces) {
    const std::string ikey = "Interface/" + guid_to_string(itf->iid);
    reg.set(ikey, itf->name);
    reg.set(ikey + "/TypeLib", libid);
    reg.set(ikey + "/Version", version);
  }
  return S_OK;
}

Result unregister_typelib(Registry& reg, const Guid& libid, uint16_t major, uint16_t minor) {
  const std::string id = guid_to_string(libid);
  const std::string version = version_text(major, minor);
  reg.erase_tree("TypeLib/" + id + "/" + version);
  // This has to follow the removal above, since it asks whether another version is still there.
  if (reg.keys_below("TypeLib/" + id).empty()) reg.erase_tree("TypeLib/" + id);
  // keys_below() returns copies, so erasing entries inside the loop does not disturb it.
  for (const std::string& k : reg.keys_below("Interface")) {
    if (!k.ends_with("/TypeLib")) continue;
    const std::string* v = reg.get(k);
    // 8 is the length of "/TypeLib": "Interface/{iid}/TypeLib" is cut back to "Interface/{iid}".
    const std::string* ver = reg.get(k.substr(0, k.size() - 8) + "/Version");
    // An interface that now belongs to another library or version is kept. One without a Version
    // entry counts as a match.
    if (v != nullptr && *v == id && (ver == nullptr || *ver == version))
      reg.erase_tree(k.substr(0, k.size() - 8));
  }
  return S_OK;
}

Result register_class(Registry& reg, const ClassRegistration& cls, const std::string& module_path) {
  // Both checks come before the first set(), so a refused class leaves the registry unchanged.
  if (module_path.empty() || !valid_progid(cls.progid)) return E_INVALIDARG;
  const std::string clsid = guid_to_string(cls.clsid);
  const std::string key = "CLSID/" + clsid;
  reg.set(key, cls.type_name);
  reg.set(key + "/InprocServer", module_path);
  reg.set(key + "/ThreadingModel", cls.threading);
  reg.set(key + "/ProgID", cls.progid);
  if (cls.control) {
    reg.set(key + "/Control", "");
    reg.set(key + "/MiscStatus", std::to_string(cls.misc_status));
    reg.set(key + "/ToolboxBitmap", module_path + "," + std::to_string(cls.toolbox_bitmap));
  }
  if (cls.libid != nullptr) {
    reg.set(key + "/TypeLib", guid_to_string(*cls.libid));
    reg.set(key + "/Version", version_text(cls.major, cls.minor));
  }
  const std::string pkey = std::string("ProgID/") + cls.progid;
  reg.set(pkey, cls.type_name);
  reg.set(pkey + "/CLSID", clsid);
  return S_OK;
}

Result unregister_class(Registry& reg, const Guid& clsid, const char* progid) {
  const std::string id = guid_to_string(clsid);
  reg.erase_tree("CLSID/" + id);
  // A null or malformed ProgID is no error; the class keys are removed and the ProgID step is
  // skipped.
  if (valid_progid(progid)) {
    const std::string pkey = std::string("ProgID/") + progid;
    const std::string* named = reg.get(pkey + "/CLSID");
    // Another class may have registered the same ProgID since, and its keys must survive.
    if (named != nullptr && *named == id) reg.erase_tree(pkey);
  }
  return S_OK;
}

}  // namespace gk::com
