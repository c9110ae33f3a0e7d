// Control and property-page interfaces of gkcom: what a container asks of an embedded control
// (status flags, its property pages, painting, the modified flag, state reset, persistence) and
// a headless property page whose edit fields are bound to the control's properties by dialog id.
#ifndef GK_PLATFORM_COM_CONTROL_HPP
#define GK_PLATFORM_COM_CONTROL_HPP

#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "canvas.hpp"
#include "gkcom.hpp"

namespace gk::com {

// Miscellaneous status flags a control registers (the well-known values).
enum OleMisc : uint32_t {
  OLEMISC_RECOMPOSEONRESIZE = 0x1,
  OLEMISC_CANTLINKINSIDE = 0x10,
  OLEMISC_INSIDEOUT = 0x80,
  OLEMISC_ACTIVATEWHENVISIBLE = 0x100,
  OLEMISC_INVISIBLEATRUNTIME = 0x400,
  OLEMISC_SETCLIENTSITEFIRST = 0x20000,
};

// Activation wishes of a control.
enum ControlFlags : uint32_t { CF_WINDOWLESS_ACTIVATE = 1 };

// Named values a control saves with its container's document.
using PropertyBag = std::map<std::string, Variant, std::less<>>;

class IControl : public IUnknown {
 public:
  virtual uint32_t GetMiscStatus() = 0;
  virtual uint32_t GetControlFlags() = 0;
  // Class ids of the control's property pages: writes at most `max`, returns how many it has.
  virtual uint32_t GetPropertyPages(Guid* pages, uint32_t max) = 0;
  // Paints the control into `bounds` of the canvas.
  virtual Result Draw(Canvas& canvas, const Rect& bounds) = 0;
  // The container's modified flag: set by property changes, cleared by a save.
  virtual bool IsModified() = 0;
  virtual void SetModifiedFlag(bool modified) = 0;
  // Back to the state of a new control.
  virtual Result ResetState() = 0;
  virtual Result SaveProperties(PropertyBag& bag) = 0;
  virtual Result LoadProperties(const PropertyBag& bag) = 0;

 protected:
  ~IControl() = default;
};

enum class DialogItemKind : uint8_t { Group, Label, Edit };

struct DialogItem {
  int id;  // -1 for items nobody addresses
  DialogItemKind kind;
  const char* text;      // group and label texts
  const char* property;  // edit fields: the bound property
};

struct PageInfo {
  const char* caption;
  int dialog_id;
  int caption_string_id;
  std::span<const DialogItem> items;
};

class IPropertyPage : public IUnknown {
 public:
  virtual const PageInfo* GetPageInfo() = 0;
  // The objects the page edits (the first one is shown); null/0 detaches.
  virtual Result SetObjects(IUnknown* const* objects, uint32_t count) = 0;
  // Fills every edit field from the bound property of the first object; the page is clean after.
  virtual Result Activate() = 0;
  virtual Result GetFieldText(int id, std::string* text) = 0;
  // Typing into an edit field: marks that field and the page dirty.
  virtual Result SetFieldText(int id, std::string_view text) = 0;
  virtual bool IsPageDirty() = 0;
  // Writes every changed field into its property on all objects. A field whose text does not
  // convert to the property's type stops the apply before anything is written; *bad_field gets
  // its id. The page is clean after success.
  virtual Result Apply(int* bad_field) = 0;

 protected:
  ~IPropertyPage() = default;
};

inline constexpr Guid IID_IControl{0x928BACB7, 0x81A9, 0x4AF2, {0x93, 0x63, 0xFB, 0x88, 0x7E, 0x56, 0x08, 0xDD}};
inline constexpr Guid IID_IPropertyPage{0x088C0307, 0x09D9, 0x45A9, {0x84, 0x0F, 0xE6, 0x23, 0x51, 0x42, 0x82, 0xEB}};

// The binding work of a headless property page, shared by concrete pages: they hand it their
// PageInfo and forward the IPropertyPage calls.
class PropertyPageModel {
 public:
  explicit PropertyPageModel(const PageInfo& info);
  ~PropertyPageModel();
  PropertyPageModel(const PropertyPageModel&) = delete;
  PropertyPageModel& operator=(const PropertyPageModel&) = delete;

  Result set_objects(IUnknown* const* objects, uint32_t count);
  Result activate();
  Result get_field_text(int id, std::string* text) const;
  Result set_field_text(int id, std::string_view text);
  bool dirty() const;
  Result apply(int* bad_field);

 private:
  struct Field {
    const DialogItem* item;
    std::string text;
    bool changed = false;
  };
  Field* field(int id);
  void release_objects();

  const PageInfo& info_;
  std::vector<Field> fields_;
  std::vector<IDispatch*> objects_;
};

}  // namespace gk::com

#endif
