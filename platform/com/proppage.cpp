// Headless property page: edit fields bound to dispatch properties by dialog id.
#include "control.hpp"

namespace gk::com {

// Each field keeps a pointer to its dialog item, so the items in info_ must stay in place as long
// as the model lives.
PropertyPageModel::PropertyPageModel(const PageInfo& info) : info_(info) {
  for (const DialogItem& item : info_.items)
    if (item.kind == DialogItemKind::Edit) fields_.push_back(Field{&item, {}, false});
}

PropertyPageModel::~PropertyPageModel() { release_objects(); }

void PropertyPageModel::release_objects() {
  for (IDispatch* d : objects_) d->Release();
  objects_.clear();
}

// Only edit items have a field, so the id of another kind of item gives null just like an unknown
// id.
PropertyPageModel::Field* PropertyPageModel::field(int id) {
  for (Field& f : fields_)
    if (f.item->id == id) return &f;
  return nullptr;
}

// The new set is collected in `next`, each QueryInterface adding one reference. If an object is
// null or lacks IDispatch, the references taken so far are released and the old selection stays. A
// count of 0 empties the selection.
Result PropertyPageModel::set_objects(IUnknown* const* objects, uint32_t count) {
  if (count > 0 && objects == nullptr) return E_POINTER;
  std::vector<IDispatch*> next;
  for (uint32_t i = 0; i < count; ++i) {
    void* p = nullptr;
    if (objects[i] == nullptr || failed(objects[i]->QueryInterface(IID_IDispatch, &p))) {
      for (IDispatch* d : next) d->Release();
      return E_NOINTERFACE;
    }
    next.push_back(static_cast<IDispatch*>(p));
  }
  release_objects();
  objects_ = std::move(next);
  return S_OK;
}

namespace {

Result lookup(IDispatch* obj, const char* name, DispId* id) {
  return obj->GetIDsOfNames(&name, 1, id);
}

}  // namespace

// The page shows the values of the first object only. Reading them drops pending edits, and a
// failure midway leaves the earlier fields already refreshed.
Result PropertyPageModel::activate() {
  if (objects_.empty()) return E_FAIL;
  IDispatch* obj = objects_.front();
  for (Field& f : fields_) {
    DispId id = DISPID_UNKNOWN;
    if (const Result r = lookup(obj, f.item->property, &id); failed(r)) return r;
    Variant value, text;
    if (const Result r = obj->Invoke(id, DISPATCH_PROPERTYGET, DispParams{}, &value, nullptr); failed(r)) return r;
    if (const Result r = value.change_type(VarType::Bstr, &text); failed(r)) return r;
    f.text = text.as_bstr();
    f.changed = false;
  }
  return S_OK;
}

Result PropertyPageModel::get_field_text(int id, std::string* text) const {
  if (text == nullptr) return E_POINTER;
  for (const Field& f : fields_) {
    if (f.item->id == id) {
      *text = f.text;
      return S_OK;
    }
  }
  return E_INVALIDARG;
}

Result PropertyPageModel::set_field_text(int id, std::string_view text) {
  Field* f = field(id);
  if (f == nullptr) return E_INVALIDARG;
  // Setting the same text again does not mark the field. Once marked it stays so, even if the old
  // text is typed back, until activate() or apply() succeeds in clearing it.
  if (f->text != text) {
    f->text = text;
    f->changed = true;
  }
  return S_OK;
}

bool PropertyPageModel::dirty() const {
  for (const Field& f : fields_)
    if (f.changed) return true;
  return false;
}

// Dispatch ids and member types are taken from the first object and used for all, so the selected
// objects must share them. `bad_field` is written only when a text does not convert to its
// member's type.
Result PropertyPageModel::apply(int* bad_field) {
  if (objects_.empty()) return E_FAIL;
  // Convert every changed field first, so that a bad entry leaves all objects untouched.
  struct Put {
    DispId id;
    Variant value;
  };
  std::vector<Put> puts;
  IDispatch* first = objects_.front();
  for (const Field& f : fields_) {
    if (!f.changed) continue;
    DispId id = DISPID_UNKNOWN;
    if (const Result r = lookup(first, f.item->property, &id); failed(r)) return r;
    const InterfaceInfo* info = first->GetTypeInfo();
    const MemberInfo* m = info != nullptr ? find_member(*info, id) : nullptr;
    if (m == nullptr) return DISP_E_MEMBERNOTFOUND;
    Variant value;
    if (const Result r = Variant::bstr(f.text).change_type(m->type, &value); failed(r)) {
      if (bad_field != nullptr) *bad_field = f.item->id;
      return r;
    }
    puts.push_back(Put{id, std::move(value)});
  }
  for (IDispatch* obj : objects_) {
    for (const Put& p : puts) {
      const DispParams params{&p.value, 1};
      if (const Result r = obj->Invoke(p.id, DISPATCH_PROPERTYPUT, params, nullptr, nullptr); failed(r))
        return r;
    }
  }
  // Reached only when every put succeeded. After a failure the marks remain, so dirty() stays true
  // and the next apply() sends all changed fields again.
  for (Field& f : fields_) f.changed = false;
  return S_OK;
}

}  // namespace gk::com
