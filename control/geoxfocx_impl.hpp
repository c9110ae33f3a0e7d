// Classes of the control module (names as its type information gives them).
#ifndef GK_CONTROL_GEOXFOCX_IMPL_HPP
#define GK_CONTROL_GEOXFOCX_IMPL_HPP

#include <atomic>
#include <mutex>
#include <string>

#include "control.hpp"
#include "geoxfocx.hpp"

namespace geoxfocx {

using gk::com::Result;

// Module object: starts and stops the wrapper library, counts live objects and server locks.
class CGEOXFOCXApp {
 public:
  // Module start: GEOXF_InitLibrary once; its failure refuses the module. Repeated calls after
  // success do nothing.
  Result InitInstance();
  // Module end: GEOXF_TerminateLibrary when the start succeeded.
  void ExitInstance();
  bool started() const { return started_; }

  // Called in pairs: constructors and destructors of factories, controls and pages, and LockServer
  // with true and false. The count is atomic and does not need mutex_.
  void lock() { ++locks_; }
  void unlock() { --locks_; }
  bool can_unload() const { return locks_.load() == 0; }

 private:
  // Held across the library's start and end calls as well as the flag, so the two can never
  // overlap.
  std::mutex mutex_;
  bool started_ = false;
  // For example, a client holding one factory and one control makes this 2, and releasing both
  // brings it back to 0.
  std::atomic<long> locks_{0};
};

CGEOXFOCXApp& theApp();

// Type information of the module.
extern const gk::com::InterfaceInfo kDispInterface;    // _DGEOXFLIB
extern const gk::com::InterfaceInfo kEventInterface;   // _DGEOXFLIBEvents
extern const gk::com::CoClassInfo kControlClass;       // GEOXFLIB
extern const gk::com::TypeLibInfo kTypeLib;            // GEOXFOCXLib
extern const gk::com::PageInfo kPropPageInfo;          // "General"

// The destructor is private, so a control lives on the heap and ends through Release. It starts
// with one reference, owned by whoever created it.
class CGEOXFLIBCtrl final : public gk::com::IDispatch, public gk::com::IControl {
 public:
  // Used both for the registry entry and for GetMiscStatus, so a client reads the same flags
  // before and after creating the control.
  static constexpr uint32_t kMiscStatus =
      gk::com::OLEMISC_SETCLIENTSITEFIRST | gk::com::OLEMISC_INVISIBLEATRUNTIME |
      gk::com::OLEMISC_INSIDEOUT | gk::com::OLEMISC_CANTLINKINSIDE | gk::com::OLEMISC_RECOMPOSEONRESIZE;

  CGEOXFLIBCtrl();

  Result QueryInterface(const gk::com::Guid& iid, void** out) override;
  uint32_t AddRef() override;
  uint32_t Release() override;

  const gk::com::InterfaceInfo* GetTypeInfo() override { return &kDispInterface; }
  Result GetIDsOfNames(const char* const* names, uint32_t count, gk::com::DispId* ids) override;
  Result Invoke(gk::com::DispId id, uint16_t flags, const gk::com::DispParams& params,
                gk::com::Variant* result, uint32_t* arg_err) override;

  uint32_t GetMiscStatus() override { return kMiscStatus; }
  uint32_t GetControlFlags() override { return gk::com::CF_WINDOWLESS_ACTIVATE; }
  uint32_t GetPropertyPages(gk::com::Guid* pages, uint32_t max) override;
  Result Draw(gk::com::Canvas& canvas, const gk::com::Rect& bounds) override;
  // Becomes true with any property put through Invoke and false again after SaveProperties or
  // LoadProperties.
  bool IsModified() override { return modified_; }
  void SetModifiedFlag(bool modified) override { modified_ = modified; }
  Result ResetState() override;
  Result SaveProperties(gk::com::PropertyBag& bag) override;
  Result LoadProperties(const gk::com::PropertyBag& bag) override;

  // The two methods.
  int32_t Transform();
  int32_t InitGeoidLibrary(const std::string& folder);

 private:
  ~CGEOXFLIBCtrl();
  // Static so that Invoke can pass it as a plain function pointer. The object travels as void*,
  // and self must be exactly the CGEOXFLIBCtrl pointer: a pointer to one of its bases would be
  // cast back wrongly.
  static Result call(void* self, const gk::com::MemberInfo& member, uint16_t kind,
                     std::span<const gk::com::Variant> args, gk::com::Variant* result);
  // Returns the address of the field behind a coordinate id, so one piece of code serves gets and
  // puts of all six, or null for other ids.
  double* coordinate(gk::com::DispId id);

  std::atomic<uint32_t> refs_{1};
  bool modified_ = false;
  // Control state, in this order.
  double XI_ = 0, YI_ = 0, ZI_ = 0, XO_ = 0, YO_ = 0, ZO_ = 0;
  std::string InputProjection_, OutputProjection_;
};

// A thin shell: model_ does the field handling, and the class itself adds reference counting, the
// module lock and the page description.
class CGEOXFLIBPropPage final : public gk::com::IPropertyPage {
 public:
  CGEOXFLIBPropPage();

  Result QueryInterface(const gk::com::Guid& iid, void** out) override;
  uint32_t AddRef() override;
  uint32_t Release() override;

  const gk::com::PageInfo* GetPageInfo() override { return &kPropPageInfo; }
  Result SetObjects(gk::com::IUnknown* const* objects, uint32_t count) override {
    return model_.set_objects(objects, count);
  }
  Result Activate() override { return model_.activate(); }
  Result GetFieldText(int id, std::string* text) override { return model_.get_field_text(id, text); }
  Result SetFieldText(int id, std::string_view text) override { return model_.set_field_text(id, text); }
  bool IsPageDirty() override { return model_.dirty(); }
  Result Apply(int* bad_field) override { return model_.apply(bad_field); }

 private:
  ~CGEOXFLIBPropPage();
  std::atomic<uint32_t> refs_{1};
  gk::com::PropertyPageModel model_;
};

}  // namespace geoxfocx

#endif
