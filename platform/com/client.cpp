/*
 * Turns a ProgID or class id into a live object: the registry file gives the module path, the
 * module is loaded or found in a process-wide table keyed by that path, and its class factory
 * makes the object. servers_lock() guards the table and is held during loading, registration,
 * class object requests and unloading. Failures while loading or looking up a registration export
 * also leave a text in a per-thread string, which a later success does not clear.
 */
#include "client.hpp"

#include <map>
#include <mutex>

#include "platform/loader.hpp"
#include "registry.hpp"

namespace gk::com {

namespace {

// Entry points of one loaded module. Only get_class_object is required; null in can_unload or
// detach means the module lacks that export.
struct Server {
  gk::platform::ModuleHandle handle = nullptr;
  FnGetClassObject get_class_object = nullptr;
  FnCanUnloadNow can_unload = nullptr;
  FnModuleDetach detach = nullptr;
};

thread_local std::string t_last_error;

std::mutex& servers_lock() {
  static std::mutex m;
  return m;
}

std::map<std::string, Server>& servers() {
  static std::map<std::string, Server> s;
  return s;
}

template <typename Fn>
Fn symbol(gk::platform::ModuleHandle h, const char* name) {
  return reinterpret_cast<Fn>(gk::platform::module_symbol(h, name));
}

// Loads (or finds) the server module at path; caller holds servers_lock().
Result load_server(const std::string& path, Server** out) {
  // Map nodes do not move, so the pointer handed out stays valid while other modules are added,
  // until its own entry is erased.
  auto& all = servers();
  if (auto it = all.find(path); it != all.end()) {
    *out = &it->second;
    return S_OK;
  }
  Server s;
  s.handle = gk::platform::load_module(path.c_str());
  if (s.handle == nullptr) {
    t_last_error = gk::platform::last_error_text();
    return CO_E_DLLNOTFOUND;
  }
  s.get_class_object = symbol<FnGetClassObject>(s.handle, "DllGetClassObject");
  s.can_unload = symbol<FnCanUnloadNow>(s.handle, "DllCanUnloadNow");
  s.detach = symbol<FnModuleDetach>(s.handle, "DllModuleDetach");
  const auto attach = symbol<FnModuleAttach>(s.handle, "DllModuleAttach");
  if (s.get_class_object == nullptr) {
    t_last_error = "DllGetClassObject not exported by " + path;
    gk::platform::unload_module(s.handle);
    return CO_E_ERRORINDLL;
  }
  // Attach runs once per load, after the required export has been found. The entry reaches the
  // table only when it succeeds, so a failed load is tried afresh next time.
  if (attach != nullptr && failed(attach())) {
    t_last_error = "module start failed in " + path;
    if (s.detach != nullptr) s.detach();
    gk::platform::unload_module(s.handle);
    return CO_E_ERRORINDLL;
  }
  *out = &all.emplace(path, s).first->second;
  return S_OK;
}

Result call_registration(const std::string& path, const char* export_name) {
  // Holding the lock through fn() keeps free_unused_libraries() from unloading the module while
  // its code runs. The mutex is not recursive, so the export must not call back into functions
  // here that take it.
  std::lock_guard<std::mutex> g(servers_lock());
  Server* s = nullptr;
  const Result r = load_server(path, &s);
  if (failed(r)) return r;
  const auto fn = symbol<FnRegisterServer>(s->handle, export_name);
  if (fn == nullptr) {
    t_last_error = std::string(export_name) + " not exported by " + path;
    return CO_E_ERRORINDLL;
  }
  return fn();
}

}  // namespace

Result clsid_from_progid(std::string_view progid, Guid* clsid) {
  if (clsid == nullptr) return E_POINTER;
  Registry reg;
  if (const Result r = read_registry(&reg); failed(r)) return r;
  const std::string* v = reg.get("ProgID/" + std::string(progid) + "/CLSID");
  if (v == nullptr || !guid_from_string(*v, clsid)) return CO_E_CLASSSTRING;
  return S_OK;
}

Result get_class_object(const Guid& clsid, const Guid& iid, void** out) {
  if (out == nullptr) return E_POINTER;
  *out = nullptr;
  Registry reg;
  if (const Result r = read_registry(&reg); failed(r)) return r;
  const std::string* path = reg.get("CLSID/" + guid_to_string(clsid) + "/InprocServer");
  if (path == nullptr || path->empty()) return REGDB_E_CLASSNOTREG;
  std::lock_guard<std::mutex> g(servers_lock());
  Server* s = nullptr;
  if (const Result r = load_server(*path, &s); failed(r)) return r;
  return s->get_class_object(&clsid, &iid, out);
}

Result create_instance(const Guid& clsid, IUnknown* outer, const Guid& iid, void** out) {
  if (out == nullptr) return E_POINTER;
  *out = nullptr;
  void* p = nullptr;
  if (const Result r = get_class_object(clsid, IID_IClassFactory, &p); failed(r)) return r;
  auto* factory = static_cast<IClassFactory*>(p);
  const Result r = factory->CreateInstance(outer, iid, out);
  // The factory is needed for this one call; its reference goes back whether or not CreateInstance
  // succeeded.
  factory->Release();
  return r;
}

Result create_instance_by_progid(std::string_view progid, const Guid& iid, void** out) {
  if (out == nullptr) return E_POINTER;
  *out = nullptr;
  Guid clsid;
  if (const Result r = clsid_from_progid(progid, &clsid); failed(r)) return r;
  return create_instance(clsid, nullptr, iid, out);
}

Result register_server(const std::string& path) { return call_registration(path, "DllRegisterServer"); }
Result unregister_server(const std::string& path) { return call_registration(path, "DllUnregisterServer"); }

void free_unused_libraries() {
  std::lock_guard<std::mutex> g(servers_lock());
  auto& all = servers();
  for (auto it = all.begin(); it != all.end();) {
    Server& s = it->second;
    // Compared with S_OK itself because S_FALSE also passes succeeded(). A module without the
    // export stays loaded.
    if (s.can_unload != nullptr && s.can_unload() == S_OK) {
      // Detach is code inside the module, so it must run before the unload.
      if (s.detach != nullptr) s.detach();
      gk::platform::unload_module(s.handle);
      it = all.erase(it);
    } else {
      ++it;
    }
  }
}

std::string last_load_error() { return t_last_error; }

}  // namespace gk::com
