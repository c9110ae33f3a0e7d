// The control module: module start and end, type information, class factories and the exports
// of a gkcom server.
#include <array>
#include <new>

#include "geoxflib.h"
#include "geoxfocx_impl.hpp"
#include "selfreg.hpp"

// Starts and stops the wrapper library, describes the control in static tables and serves the C
// exports through which a client reaches the classes. DllGetClassObject makes a factory, starts
// the library if that has not happened yet and hands the factory out; its CreateInstance then
// builds a control or a page. Factories, objects and server locks share one count in the module
// object, which DllCanUnloadNow reads, while a separate flag pairs the library's start with its
// end. Registration enters the type library first and the two classes after it.
#define GEOXFOCX_EXPORT extern "C" GEOXFOCX_API

namespace geoxfocx {

using namespace gk::com;

// ---------------------------------------------------------------------------------------------
// Module object.

namespace {
// Trivially destructible and constant-initialised, so the module end below may still use it.
constinit CGEOXFOCXApp g_app;
}  // namespace

CGEOXFOCXApp& theApp() { return g_app; }

Result CGEOXFOCXApp::InitInstance() {
  // Holding the mutex over both the test and the start means that two threads arriving together
  // start the library once; the second waits and then finds started_ set.
  std::lock_guard<std::mutex> g(mutex_);
  if (started_) return S_OK;
  // The module is of no use without a working core: refuse the start.
  if (GEOXF_InitLibrary() != GEOXF_OK) return E_FAIL;
  // Set only after success: a failed start leaves the flag false, so a later call tries again and
  // ExitInstance has nothing to end.
  started_ = true;
  return S_OK;
}

void CGEOXFOCXApp::ExitInstance() {
  std::lock_guard<std::mutex> g(mutex_);
  // Lets the end run more than once: after DllModuleDetach, module_end at process end returns here
  // and the library is not terminated twice.
  if (!started_) return;
  GEOXF_TerminateLibrary();
  started_ = false;
}

namespace {

// A client that neither calls DllModuleDetach nor unloads the module still balances the
// wrapper's count when the process ends.
__attribute__((destructor)) void module_end() { theApp().ExitInstance(); }

// ---------------------------------------------------------------------------------------------
// Type information.

constexpr ParamInfo kFolderParam[] = {{"Folder", VarType::Bstr}};

// Name look-up and Invoke both work from this table. An id added here also needs a case in
// CGEOXFLIBCtrl::coordinate or call, or invoking it ends in DISP_E_MEMBERNOTFOUND. The type of a
// method is that of its result, and the single entry in kFolderParam is what call relies on when
// it reads args[0].
constexpr MemberInfo kMembers[] = {
    {DISPID_XI, "XI", MemberKind::Property, VarType::R8, {}, ""},
    {DISPID_YI, "YI", MemberKind::Property, VarType::R8, {}, ""},
    {DISPID_ZI, "ZI", MemberKind::Property, VarType::R8, {}, ""},
    {DISPID_XO, "XO", MemberKind::Property, VarType::R8, {}, ""},
    {DISPID_YO, "YO", MemberKind::Property, VarType::R8, {}, ""},
    {DISPID_ZO, "ZO", MemberKind::Property, VarType::R8, {}, ""},
    {DISPID_InputProjection, "InputProjection", MemberKind::Property, VarType::Bstr, {}, ""},
    {DISPID_OutputProjection, "OutputProjection", MemberKind::Property, VarType::Bstr, {}, ""},
    {DISPID_Transform, "Transform", MemberKind::Method, VarType::I4, {}, ""},
    {DISPID_InitGeoidLibrary, "InitGeoidLibrary", MemberKind::Method, VarType::I4, kFolderParam,
     "method InitGeoidLibrary"},
};

// The last text of an edit item names a property in kMembers, so a property renamed there must be
// renamed here too. Groups and labels carry id -1 and no property.
constexpr DialogItem kPageItems[] = {
    {-1, DialogItemKind::Group, "Input", nullptr},
    {-1, DialogItemKind::Label, "Projection", nullptr},
    {IDC_INPUT_PROJECTION, DialogItemKind::Edit, nullptr, "InputProjection"},
    {-1, DialogItemKind::Label, "X", nullptr},
    {IDC_XI, DialogItemKind::Edit, nullptr, "XI"},
    {-1, DialogItemKind::Label, "Y", nullptr},
    {IDC_YI, DialogItemKind::Edit, nullptr, "YI"},
    {-1, DialogItemKind::Label, "Z", nullptr},
    {IDC_ZI, DialogItemKind::Edit, nullptr, "ZI"},
    {-1, DialogItemKind::Group, "Output", nullptr},
    {-1, DialogItemKind::Label, "Projection", nullptr},
    {IDC_OUTPUT_PROJECTION, DialogItemKind::Edit, nullptr, "OutputProjection"},
    {-1, DialogItemKind::Label, "X", nullptr},
    {IDC_XO, DialogItemKind::Edit, nullptr, "XO"},
    {-1, DialogItemKind::Label, "Y", nullptr},
    {IDC_YO, DialogItemKind::Edit, nullptr, "YO"},
    {-1, DialogItemKind::Label, "Z", nullptr},
    {IDC_ZO, DialogItemKind::Edit, nullptr, "ZO"},
};

}  // namespace

// The extern declarations in geoxfocx_impl.hpp give this and the other const tables external
// linkage; without them each would be private to this source file and ctrl.cpp could not link to
// it.
const InterfaceInfo kDispInterface{DIID__DGEOXFLIB, "_DGEOXFLIB", "Dispatch interface for GEOXFLIB Control",
                                   IF_DISPATCH | IF_HIDDEN, kMembers};
const InterfaceInfo kEventInterface{DIID__DGEOXFLIBEvents, "_DGEOXFLIBEvents",
                                    "Event interface for GEOXFLIB Control", IF_DISPATCH | IF_SOURCE, {}};
const CoClassInfo kControlClass{CLSID_GEOXFLIB, "GEOXFLIB", "GEOXFLIB Control", CC_CREATABLE | CC_CONTROL,
                                &kDispInterface, &kEventInterface};

namespace {
constexpr const InterfaceInfo* kInterfaces[] = {&kDispInterface, &kEventInterface};
constexpr const CoClassInfo* kCoClasses[] = {&kControlClass};
}  // namespace

const TypeLibInfo kTypeLib{LIBID_GEOXFOCXLib, "GEOXFOCXLib", "GEOXFOCX ActiveX Control module",
                           "GEOXFOCX.hlp", 1, 0, kInterfaces, kCoClasses};

const PageInfo kPropPageInfo{"General", IDD_PROPPAGE_GEOXFLIB, IDS_GEOXFLIB_PPG_CAPTION, kPageItems};

namespace {

constexpr VersionInfo kVersion{"GEOXFOCX ActiveX Control Module", "GEOXFOCX ActiveX Control Module",
                               "GEOXFOCX", "GEOXFOCX.OCX", "1.0.0.1", true};

// ---------------------------------------------------------------------------------------------
// Class factories.

template <typename T>
class ClassFactory final : public IClassFactory {
 public:
  // A factory counts as a live object, so the module does not report itself free while a client
  // holds nothing but a factory.
  ClassFactory() { theApp().lock(); }

  Result QueryInterface(const Guid& iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    if (!(iid == IID_IUnknown || iid == IID_IClassFactory)) {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    *out = static_cast<IClassFactory*>(this);
    AddRef();
    return S_OK;
  }
  uint32_t AddRef() override { return ++refs_; }
  uint32_t Release() override {
    const uint32_t n = --refs_;
    if (n == 0) delete this;
    return n;
  }

  Result CreateInstance(IUnknown* outer, const Guid& iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    // An outer object asks for aggregation, which is refused before anything is created; the
    // result pointer is already null.
    if (outer != nullptr) return CLASS_E_NOAGGREGATION;
    T* obj = new (std::nothrow) T();
    if (obj == nullptr) return E_OUTOFMEMORY;
    // On success the count goes from 1 to 2 here and back to 1 with the Release below. For an
    // unknown interface it stays at 1, so that Release deletes the object and the error goes back
    // with a null pointer.
    const Result r = obj->QueryInterface(iid, out);
    obj->Release();  // the creation reference; the query holds the caller's
    return r;
  }

  // Uses the same count as live objects, so each call with true needs one with false, or
  // DllCanUnloadNow keeps answering S_FALSE.
  Result LockServer(bool lock) override {
    if (lock)
      theApp().lock();
    else
      theApp().unlock();
    return S_OK;
  }

 private:
  // Private, so that the object can be destroyed only through Release.
  ~ClassFactory() { theApp().unlock(); }
  std::atomic<uint32_t> refs_{1};
};

// The closing 1, 0 is the type library version. It must agree with kTypeLib and with the
// unregister_typelib call in DllUnregisterServer, so change all three together.
ClassRegistration control_registration() {
  return ClassRegistration{CLSID_GEOXFLIB, kProgIdControl, "GEOXFLIB Control", "Apartment", true,
                           CGEOXFLIBCtrl::kMiscStatus, IDB_GEOXFLIB, &LIBID_GEOXFOCXLib, 1, 0};
}

ClassRegistration page_registration() {
  return ClassRegistration{CLSID_GEOXFLIBPropPage, kProgIdPropPage, "GEOXFLIB Property Page",
                           "Apartment", false, 0, 0, nullptr, 0, 0};
}

}  // namespace
}  // namespace geoxfocx

using namespace gk::com;
using namespace geoxfocx;

GEOXFOCX_EXPORT Result DllModuleAttach() { return theApp().InitInstance(); }

GEOXFOCX_EXPORT void DllModuleDetach() { theApp().ExitInstance(); }

GEOXFOCX_EXPORT Result DllGetClassObject(const Guid* clsid, const Guid* iid, void** out) {
  if (out == nullptr) return E_POINTER;
  *out = nullptr;
  if (clsid == nullptr || iid == nullptr) return E_INVALIDARG;
  IClassFactory* factory = nullptr;
  // An unknown class id is turned away before the library is started.
  if (*clsid == CLSID_GEOXFLIB)
    factory = new (std::nothrow) ClassFactory<CGEOXFLIBCtrl>();
  else if (*clsid == CLSID_GEOXFLIBPropPage)
    factory = new (std::nothrow) ClassFactory<CGEOXFLIBPropPage>();
  else
    return CLASS_E_CLASSNOTAVAILABLE;
  if (factory == nullptr) return E_OUTOFMEMORY;
  // A client that linked the module directly never ran the module start.
  if (failed(theApp().InitInstance())) {
    // Drops the only reference, 1 to 0, which deletes the factory and gives back its module lock.
    factory->Release();
    return CLASS_E_CLASSNOTAVAILABLE;
  }
  // As in CreateInstance, the query adds the caller's reference and the Release after it drops the
  // creation one, deleting the factory if the query failed.
  const Result r = factory->QueryInterface(*iid, out);
  factory->Release();
  return r;
}

// Only the lock count decides; a started library does not keep the module loaded. S_FALSE is a
// success code, so callers must compare with S_OK rather than test for failure.
GEOXFOCX_EXPORT Result DllCanUnloadNow() { return theApp().can_unload() ? S_OK : S_FALSE; }

GEOXFOCX_EXPORT Result DllRegisterServer() {
  try {
    const std::string path = module_path_of(reinterpret_cast<const void*>(&DllRegisterServer));
    if (failed(update_registry([&](Registry& reg) { return register_typelib(reg, kTypeLib, path); })))
      return SELFREG_E_TYPELIB;
    // The page is registered only if the control succeeded. The type library was handled by its
    // own update above, which is how the two failures get different codes.
    const Result r = update_registry([&](Registry& reg) {
      const Result c = register_class(reg, control_registration(), path);
      return failed(c) ? c : register_class(reg, page_registration(), path);
    });
    return failed(r) ? SELFREG_E_CLASS : S_OK;
  } catch (...) {
    // No exception may leave through the C interface, so whatever was thrown becomes this one
    // code.
    return E_OUTOFMEMORY;
  }
}

GEOXFOCX_EXPORT Result DllUnregisterServer() {
  try {
    if (failed(update_registry([](Registry& reg) { return unregister_typelib(reg, LIBID_GEOXFOCXLib, 1, 0); })))
      return SELFREG_E_TYPELIB;
    const Result r = update_registry([](Registry& reg) {
      const Result c = unregister_class(reg, CLSID_GEOXFLIB, kProgIdControl);
      return failed(c) ? c : unregister_class(reg, CLSID_GEOXFLIBPropPage, kProgIdPropPage);
    });
    return failed(r) ? SELFREG_E_CLASS : S_OK;
  } catch (...) {
    return E_OUTOFMEMORY;
  }
}

GEOXFOCX_EXPORT const TypeLibInfo* DllGetTypeLib(int resource) { return resource == 1 ? &kTypeLib : nullptr; }

GEOXFOCX_EXPORT const char* DllLoadString(int id) {
  switch (id) {
    case IDS_GEOXFLIB: return "GEOXFLIB Control";
    case IDS_GEOXFLIB_PPG: return "GEOXFLIB Property Page";
    case IDS_GEOXFLIB_PPG_CAPTION: return "General";
    // An empty string rather than null lets callers use the result unchecked. All results are
    // literals, so nobody frees them.
    default: return "";
  }
}

GEOXFOCX_EXPORT const VersionInfo* DllGetVersionInfo() { return &kVersion; }
