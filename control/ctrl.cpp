// The control: eight plain properties and the two methods over the wrapper library.
#include "geoxflib.h"
#include "geoxfocx_impl.hpp"

namespace geoxfocx {

using namespace gk::com;

// Implements the control and its property page as reference-counted COM objects. Invoke and
// GetIDsOfNames work from the member table in kDispInterface; Invoke passes the static function
// call along with the object, and call reads or writes a field or runs one of the two methods.
// Transform takes its input from fields set by earlier property puts and leaves its results in the
// output fields for later gets. Every object here holds one module lock from constructor to
// destructor, so the module counts as in use while it lives.
CGEOXFLIBCtrl::CGEOXFLIBCtrl() { theApp().lock(); }
CGEOXFLIBCtrl::~CGEOXFLIBCtrl() { theApp().unlock(); }

Result CGEOXFLIBCtrl::QueryInterface(const Guid& iid, void** out) {
  if (out == nullptr) return E_POINTER;
  // The object has two interface bases with different addresses, so IUnknown must always be
  // answered with the same one; COM clients compare these pointers to tell whether two interfaces
  // belong to one object.
  if (iid == IID_IUnknown || iid == IID_IDispatch || iid == DIID__DGEOXFLIB) {
    *out = static_cast<IDispatch*>(this);
  } else if (iid == IID_IControl) {
    *out = static_cast<IControl*>(this);
  } else {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  AddRef();
  return S_OK;
}

uint32_t CGEOXFLIBCtrl::AddRef() { return ++refs_; }

uint32_t CGEOXFLIBCtrl::Release() {
  // The new count is kept in a local because refs_ must not be read again: after the decrement
  // another thread may delete the object, and after delete this the member is gone.
  const uint32_t n = --refs_;
  if (n == 0) delete this;
  return n;
}

Result CGEOXFLIBCtrl::GetIDsOfNames(const char* const* names, uint32_t count, DispId* ids) {
  return ids_of_names_by_table(kDispInterface, names, count, ids);
}

Result CGEOXFLIBCtrl::Invoke(DispId id, uint16_t flags, const DispParams& params, Variant* result,
                             uint32_t* arg_err) {
  return invoke_by_table(kDispInterface, this, &CGEOXFLIBCtrl::call, id, flags, params, result, arg_err);
}

double* CGEOXFLIBCtrl::coordinate(DispId id) {
  switch (id) {
    case DISPID_XI: return &XI_;
    case DISPID_YI: return &YI_;
    case DISPID_ZI: return &ZI_;
    case DISPID_XO: return &XO_;
    case DISPID_YO: return &YO_;
    case DISPID_ZO: return &ZO_;
    default: return nullptr;
  }
}

// Arguments arrive converted to the member's declared types (invoke_by_table).
Result CGEOXFLIBCtrl::call(void* self, const MemberInfo& member, uint16_t kind,
                           std::span<const Variant> args, Variant* result) {
  auto* ctrl = static_cast<CGEOXFLIBCtrl*>(self);
  // A null pointer means the id is no coordinate and the switch below decides. The outputs take a
  // put just as the inputs do.
  if (double* c = ctrl->coordinate(member.id)) {
    if (kind == DISPATCH_PROPERTYPUT) {
      *c = args[0].as_r8();
      ctrl->SetModifiedFlag(true);
    } else {
      *result = Variant::r8(*c);
    }
    return S_OK;
  }
  switch (member.id) {
    case DISPID_InputProjection:
    case DISPID_OutputProjection: {
      std::string& s = member.id == DISPID_InputProjection ? ctrl->InputProjection_ : ctrl->OutputProjection_;
      if (kind == DISPATCH_PROPERTYPUT) {
        s = args[0].as_bstr();
        ctrl->SetModifiedFlag(true);
      } else {
        *result = Variant::bstr(s);
      }
      return S_OK;
    }
    case DISPID_Transform: *result = Variant::i4(ctrl->Transform()); return S_OK;
    case DISPID_InitGeoidLibrary: *result = Variant::i4(ctrl->InitGeoidLibrary(args[0].as_bstr())); return S_OK;
    default: return DISP_E_MEMBERNOTFOUND;
  }
}

// The outputs are written straight into the fields without SetModifiedFlag, so a calculation alone
// does not mark the control as changed.
int32_t CGEOXFLIBCtrl::Transform() {
  // The wrapper's result code goes back unchanged; the outputs hold what it wrote.
  return GEOXF_Transform(InputProjection_.c_str(), OutputProjection_.c_str(), XI_, YI_, ZI_, &XO_,
                         &YO_, &ZO_);
}

int32_t CGEOXFLIBCtrl::InitGeoidLibrary(const std::string& folder) {
  return GEOXF_InitialiseGeoidLibrary(folder.c_str());
}

uint32_t CGEOXFLIBCtrl::GetPropertyPages(Guid* pages, uint32_t max) {
  // The count of 1 comes back even when nothing is stored, so a caller may pass null first to
  // learn the size.
  if (pages != nullptr && max >= 1) pages[0] = CLSID_GEOXFLIBPropPage;
  return 1;
}

Result CGEOXFLIBCtrl::Draw(Canvas& canvas, const Rect& bounds) {
  canvas.fill_rect(bounds, kWhite);
  canvas.ellipse(bounds, kBlack);
  return S_OK;
}

Result CGEOXFLIBCtrl::ResetState() {
  // Both projection strings and the modified flag are left as they are.
  XI_ = YI_ = ZI_ = XO_ = YO_ = ZO_ = 0.0;
  return S_OK;
}

// Only the version is kept with the container's document (1.0 as major << 16 | minor).
Result CGEOXFLIBCtrl::SaveProperties(PropertyBag& bag) {
  bag.insert_or_assign("_Version", Variant::i4(0x00010000));
  // Cleared last, so the flag stays set if storing the entry throws.
  modified_ = false;
  return S_OK;
}

Result CGEOXFLIBCtrl::LoadProperties(const PropertyBag& /*bag*/) {
  ResetState();
  modified_ = false;
  return S_OK;
}

CGEOXFLIBPropPage::CGEOXFLIBPropPage() : model_(kPropPageInfo) { theApp().lock(); }
CGEOXFLIBPropPage::~CGEOXFLIBPropPage() { theApp().unlock(); }

Result CGEOXFLIBPropPage::QueryInterface(const Guid& iid, void** out) {
  if (out == nullptr) return E_POINTER;
  if (iid == IID_IUnknown || iid == IID_IPropertyPage) {
    *out = static_cast<IPropertyPage*>(this);
  } else {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  AddRef();
  return S_OK;
}

uint32_t CGEOXFLIBPropPage::AddRef() { return ++refs_; }

uint32_t CGEOXFLIBPropPage::Release() {
  const uint32_t n = --refs_;
  if (n == 0) delete this;
  return n;
}

}  // namespace geoxfocx
