// The client side of gkcom: finding a class through the registry file, loading its server module
// and creating objects, as a COM client does.
//
// A server module is loaded once per path and stays loaded until free_unused_libraries() finds it
// idle (DllCanUnloadNow). Right after loading, the module's optional DllModuleAttach runs (module
// start); when it fails the module is unloaded again and the creation fails with
// CO_E_ERRORINDLL. DllModuleDetach runs before a module is unloaded.
#ifndef GK_PLATFORM_COM_CLIENT_HPP
#define GK_PLATFORM_COM_CLIENT_HPP

#include <string>
#include <string_view>

#include "gkcom.hpp"

namespace gk::com {

// ProgID -> class id through the registry file; CO_E_CLASSSTRING when not registered.
Result clsid_from_progid(std::string_view progid, Guid* clsid);

// Loads the class's registered server (REGDB_E_CLASSNOTREG when the class has none,
// CO_E_DLLNOTFOUND when it does not load, CO_E_ERRORINDLL when it lacks DllGetClassObject or its
// module start fails) and asks it for the class object.
Result get_class_object(const Guid& clsid, const Guid& iid, void** out);

Result create_instance(const Guid& clsid, IUnknown* outer, const Guid& iid, void** out);
Result create_instance_by_progid(std::string_view progid, const Guid& iid, void** out);

// Loads the module at `path` and calls its DllRegisterServer / DllUnregisterServer, as a
// registration tool does. The result is the module's own (or a load failure as above).
Result register_server(const std::string& path);
Result unregister_server(const std::string& path);

// Unloads every loaded server that says it can be unloaded.
void free_unused_libraries();

// Loader text of the last failed load on this thread ("" when none).
std::string last_load_error();

}  // namespace gk::com

#endif
