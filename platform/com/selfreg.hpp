// Self-registration of server modules: what a module's DllRegisterServer / DllUnregisterServer
// write into and remove from the registry file (registry.hpp lists the keys).
#ifndef GK_PLATFORM_COM_SELFREG_HPP
#define GK_PLATFORM_COM_SELFREG_HPP

#include <string>

#include "gkcom.hpp"
#include "registry.hpp"

namespace gk::com {

struct ClassRegistration {
  Guid clsid;
  const char* progid;     // letters, digits, '.', '_' only
  const char* type_name;  // e.g. "GEOXFLIB Control"
  const char* threading;  // "Apartment"
  bool control;           // writes Control, MiscStatus and ToolboxBitmap
  uint32_t misc_status;
  int toolbox_bitmap;  // resource number of the toolbox bitmap
  const Guid* libid;   // type library of the class, or null
  uint16_t major, minor;
};

// Absolute path of the module that holds `address` (pass one of the module's functions);
// "" when unknown.
std::string module_path_of(const void* address);

// Type library and its interfaces (resource 1 of module_path).
Result register_typelib(Registry& reg, const TypeLibInfo& lib, const std::string& module_path);
// Removes version major.minor of the library and the interfaces registered with it; the library
// key goes when no version is left. Removing what is not registered succeeds.
Result unregister_typelib(Registry& reg, const Guid& libid, uint16_t major, uint16_t minor);

Result register_class(Registry& reg, const ClassRegistration& cls, const std::string& module_path);
// Removes the class and its ProgID (the ProgID only while it still names this class).
Result unregister_class(Registry& reg, const Guid& clsid, const char* progid);

}  // namespace gk::com

#endif
