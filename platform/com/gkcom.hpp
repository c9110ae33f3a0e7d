// gkcom: a small component object model of our own, just large enough for the control module.
//
// Objects are reached through interfaces: abstract C++ classes whose first three functions are
// QueryInterface, AddRef and Release, identified by 128-bit GUIDs. A server is a shared library
// that exports DllGetClassObject (class factories by class id), DllCanUnloadNow and the
// self-registration pair DllRegisterServer / DllUnregisterServer. Clients find servers through a
// registry file (registry.hpp) and create objects by ProgID (client.hpp).
//
// The binary interface is the C++ one of the compiler that builds both sides (vtables of
// single-inheritance abstract classes); servers and clients of one build always match.
#ifndef GK_PLATFORM_COM_GKCOM_HPP
#define GK_PLATFORM_COM_GKCOM_HPP

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace gk::com {

// ---------------------------------------------------------------------------------------------
// Results: 0 and 1 succeed, negative values fail. Values follow the well-known numbering so that
// a result read in a log means what a COM programmer expects.
using Result = int32_t;
constexpr Result S_OK = 0;
constexpr Result S_FALSE = 1;
constexpr Result E_NOTIMPL = static_cast<int32_t>(0x80004001u);
constexpr Result E_NOINTERFACE = static_cast<int32_t>(0x80004002u);
constexpr Result E_POINTER = static_cast<int32_t>(0x80004003u);
constexpr Result E_FAIL = static_cast<int32_t>(0x80004005u);
constexpr Result E_OUTOFMEMORY = static_cast<int32_t>(0x8007000Eu);
constexpr Result E_INVALIDARG = static_cast<int32_t>(0x80070057u);
constexpr Result DISP_E_MEMBERNOTFOUND = static_cast<int32_t>(0x80020003u);
constexpr Result DISP_E_TYPEMISMATCH = static_cast<int32_t>(0x80020005u);
constexpr Result DISP_E_UNKNOWNNAME = static_cast<int32_t>(0x80020006u);
constexpr Result DISP_E_BADVARTYPE = static_cast<int32_t>(0x80020008u);
constexpr Result DISP_E_OVERFLOW = static_cast<int32_t>(0x8002000Au);
constexpr Result DISP_E_BADPARAMCOUNT = static_cast<int32_t>(0x8002000Eu);
constexpr Result CLASS_E_NOAGGREGATION = static_cast<int32_t>(0x80040110u);
constexpr Result CLASS_E_CLASSNOTAVAILABLE = static_cast<int32_t>(0x80040111u);
constexpr Result REGDB_E_CLASSNOTREG = static_cast<int32_t>(0x80040154u);
constexpr Result REGDB_E_WRITEREGDB = static_cast<int32_t>(0x80040151u);
constexpr Result REGDB_E_READREGDB = static_cast<int32_t>(0x80040150u);
constexpr Result CO_E_CLASSSTRING = static_cast<int32_t>(0x800401F3u);  // unknown ProgID
constexpr Result CO_E_DLLNOTFOUND = static_cast<int32_t>(0x800401F8u);  // server did not load
constexpr Result CO_E_ERRORINDLL = static_cast<int32_t>(0x800401F9u);   // export missing / init failed
constexpr Result SELFREG_E_TYPELIB = static_cast<int32_t>(0x80040200u);
constexpr Result SELFREG_E_CLASS = static_cast<int32_t>(0x80040201u);

constexpr bool succeeded(Result r) { return r >= 0; }
constexpr bool failed(Result r) { return r < 0; }

// ---------------------------------------------------------------------------------------------
// GUIDs, written and read in the registry form "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
struct Guid {
  uint32_t d1 = 0;
  uint16_t d2 = 0;
  uint16_t d3 = 0;
  uint8_t d4[8] = {};
  friend constexpr bool operator==(const Guid& a, const Guid& b) {
    if (a.d1 != b.d1 || a.d2 != b.d2 || a.d3 != b.d3) return false;
    for (int i = 0; i < 8; ++i)
      if (a.d4[i] != b.d4[i]) return false;
    return true;
  }
};

std::string guid_to_string(const Guid& g);
// Accepts exactly the braced form (hex digits of either case); false leaves *out untouched.
bool guid_from_string(std::string_view text, Guid* out);

// ---------------------------------------------------------------------------------------------
// The root interface.
class IUnknown {
 public:
  virtual Result QueryInterface(const Guid& iid, void** out) = 0;
  virtual uint32_t AddRef() = 0;
  virtual uint32_t Release() = 0;

 protected:
  ~IUnknown() = default;  // objects die through Release only
};

// ---------------------------------------------------------------------------------------------
// Typed values passed through dispatch interfaces.
enum class VarType : uint16_t { Empty = 0, Null = 1, I2 = 2, I4 = 3, R4 = 4, R8 = 5, Bstr = 8, Bool = 11 };

// A value with its type. Strings are byte strings (Latin-1 like all text here); booleans keep the
// convention that true is all bits set (-1) and false 0.
class Variant {
 public:
  Variant() = default;
  static Variant i2(int16_t v) { Variant r; r.vt_ = VarType::I2; r.i_ = v; return r; }
  static Variant i4(int32_t v) { Variant r; r.vt_ = VarType::I4; r.i_ = v; return r; }
  static Variant r4(float v) { Variant r; r.vt_ = VarType::R4; r.d_ = v; return r; }
  static Variant r8(double v) { Variant r; r.vt_ = VarType::R8; r.d_ = v; return r; }
  static Variant boolean(bool v) { Variant r; r.vt_ = VarType::Bool; r.i_ = v ? -1 : 0; return r; }
  static Variant bstr(std::string_view v) { Variant r; r.vt_ = VarType::Bstr; r.s_ = v; return r; }
  static Variant null() { Variant r; r.vt_ = VarType::Null; return r; }

  VarType type() const { return vt_; }
  // Raw members; meaningful only for the matching type.
  int32_t as_i4() const { return i_; }
  int16_t as_i2() const { return static_cast<int16_t>(i_); }
  double as_r8() const { return d_; }
  float as_r4() const { return static_cast<float>(d_); }
  bool as_bool() const { return i_ != 0; }
  const std::string& as_bstr() const { return s_; }

  // Conversion into another type, as a dispatch call does with its arguments:
  //   numbers <-> numbers: doubles round half to even; out of range gives DISP_E_OVERFLOW;
  //   text -> number: the whole text must be one number in C notation (leading/trailing blanks
  //     allowed), else DISP_E_TYPEMISMATCH; number -> text: shortest exact decimal form;
  //   Bool <-> text: "True"/"False" (any case) or a number; Bool -> number: -1 or 0;
  //   Empty -> 0, "" or false; Null converts to nothing (DISP_E_TYPEMISMATCH).
  Result change_type(VarType to, Variant* out) const;

  friend bool operator==(const Variant& a, const Variant& b) {
    return a.vt_ == b.vt_ && a.i_ == b.i_ && a.d_ == b.d_ && a.s_ == b.s_;
  }

 private:
  VarType vt_ = VarType::Empty;
  int32_t i_ = 0;
  double d_ = 0.0;
  std::string s_;
};

// ---------------------------------------------------------------------------------------------
// Embedded type information: what the type library of a module describes.
using DispId = int32_t;
constexpr DispId DISPID_UNKNOWN = -1;

enum class MemberKind : uint8_t { Property, Method };

struct ParamInfo {
  const char* name;
  VarType type;
};

struct MemberInfo {
  DispId id;
  const char* name;
  MemberKind kind;
  VarType type;  // property type or method result
  std::span<const ParamInfo> params;
  const char* help;  // help string, may be empty
};

enum InterfaceFlags : uint32_t { IF_DISPATCH = 1, IF_HIDDEN = 2, IF_SOURCE = 4 };

struct InterfaceInfo {
  Guid iid;
  const char* name;
  const char* help;
  uint32_t flags;
  std::span<const MemberInfo> members;
};

enum CoClassFlags : uint32_t { CC_CREATABLE = 1, CC_CONTROL = 2 };

struct CoClassInfo {
  Guid clsid;
  const char* name;
  const char* help;
  uint32_t flags;
  const InterfaceInfo* default_interface;
  const InterfaceInfo* source_interface;
};

struct TypeLibInfo {
  Guid libid;
  const char* name;
  const char* help;
  const char* help_file;
  uint16_t major;
  uint16_t minor;
  std::span<const InterfaceInfo* const> interfaces;
  std::span<const CoClassInfo* const> coclasses;
};

// Member look-up by id, and by name ignoring ASCII case as dispatch names are matched.
const MemberInfo* find_member(const InterfaceInfo& info, DispId id);
const MemberInfo* find_member(const InterfaceInfo& info, std::string_view name);

// ---------------------------------------------------------------------------------------------
// Late-bound calls.
enum InvokeFlags : uint16_t {
  DISPATCH_METHOD = 1,
  DISPATCH_PROPERTYGET = 2,
  DISPATCH_PROPERTYPUT = 4,
};

// Arguments in their natural order (first argument first). A property put takes its new value
// as the one argument.
struct DispParams {
  const Variant* args = nullptr;
  uint32_t count = 0;
};

class IDispatch : public IUnknown {
 public:
  // The interface's type information (static, owned by the server module).
  virtual const InterfaceInfo* GetTypeInfo() = 0;
  // names[0] is a member name, the further names are names of its parameters. Unknown names get
  // DISPID_UNKNOWN and the call returns DISP_E_UNKNOWNNAME.
  virtual Result GetIDsOfNames(const char* const* names, uint32_t count, DispId* ids) = 0;
  // On a failed argument conversion *arg_err (when given) receives the argument's index.
  virtual Result Invoke(DispId id, uint16_t flags, const DispParams& params, Variant* result,
                        uint32_t* arg_err) = 0;

 protected:
  ~IDispatch() = default;
};

class IClassFactory : public IUnknown {
 public:
  virtual Result CreateInstance(IUnknown* outer, const Guid& iid, void** out) = 0;
  virtual Result LockServer(bool lock) = 0;

 protected:
  ~IClassFactory() = default;
};

// Interface ids of the interfaces above.
inline constexpr Guid IID_IUnknown{0xA5926F00, 0x6269, 0x4295, {0x95, 0x15, 0x23, 0x43, 0x63, 0x20, 0x3F, 0x81}};
inline constexpr Guid IID_IDispatch{0x63A7EE8B, 0x913C, 0x4580, {0xA1, 0x05, 0x11, 0x63, 0xAC, 0x38, 0x64, 0x94}};
inline constexpr Guid IID_IClassFactory{0x4922F9E3, 0x66C6, 0x4299, {0x9A, 0x7B, 0x7B, 0x1D, 0xAC, 0x35, 0x3A, 0x97}};

// ---------------------------------------------------------------------------------------------
// Table-driven dispatch for objects that describe themselves with an InterfaceInfo.
//
// invoke_by_table checks the member, the call kind and the argument count, converts every argument
// to its declared type and then calls `call` with the converted arguments. For a property put
// args[0] is the value converted to the property type.
using MemberCall = Result (*)(void* self, const MemberInfo& member, uint16_t kind,
                              std::span<const Variant> args, Variant* result);
Result ids_of_names_by_table(const InterfaceInfo& info, const char* const* names, uint32_t count,
                             DispId* ids);
Result invoke_by_table(const InterfaceInfo& info, void* self, MemberCall call, DispId id,
                       uint16_t flags, const DispParams& params, Variant* result, uint32_t* arg_err);

// ---------------------------------------------------------------------------------------------
// Owner of one interface reference: releases it when it goes.
template <typename T>
class ComPtr {
 public:
  ComPtr() = default;
  ComPtr(const ComPtr& o) : p_(o.p_) {
    if (p_ != nullptr) p_->AddRef();
  }
  ComPtr(ComPtr&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
  ComPtr& operator=(ComPtr o) noexcept {
    std::swap(p_, o.p_);
    return *this;
  }
  ~ComPtr() { reset(); }
  void reset() {
    if (p_ != nullptr) p_->Release();
    p_ = nullptr;
  }
  // For calls that hand out a new reference through void**.
  void** put() {
    reset();
    return reinterpret_cast<void**>(&p_);
  }
  T* get() const { return p_; }
  T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }

 private:
  T* p_ = nullptr;
};

// ---------------------------------------------------------------------------------------------
// Exports of a server module, by these names (extern "C"):
//   Result DllGetClassObject(const Guid* clsid, const Guid* iid, void** out);
//   Result DllCanUnloadNow();            // S_OK when no object or lock is outstanding
//   Result DllRegisterServer();
//   Result DllUnregisterServer();
//   Result DllModuleAttach();            // optional: module start; a failure refuses the load
//   void   DllModuleDetach();            // optional: module end, before unloading
//   const TypeLibInfo* DllGetTypeLib(int resource);   // embedded type library, resource 1
using FnGetClassObject = Result (*)(const Guid*, const Guid*, void**);
using FnCanUnloadNow = Result (*)();
using FnRegisterServer = Result (*)();
using FnModuleAttach = Result (*)();
using FnModuleDetach = void (*)();
using FnGetTypeLib = const TypeLibInfo* (*)(int);

}  // namespace gk::com

#endif
