// The property page "General": fields bound to the control's properties by dialog id.
#include "control_fixture.hpp"

using namespace control_test;
using namespace geoxfocx;

namespace {

// One control and one page already bound to each other, built afresh by each test. Members
// initialise in the order written, so all three pointers exist before the constructor body uses
// them. ctl is a second interface on the object behind ctrl, so a put through ctrl shows in the
// modified flag read through ctl.
struct Page {
  ComPtr<IDispatch> ctrl = create_control();
  ComPtr<IControl> ctl;
  ComPtr<IPropertyPage> page = create<IPropertyPage>(CLSID_GEOXFLIBPropPage, IID_IPropertyPage);
  Page() {
    EXPECT_EQ(ctrl->QueryInterface(IID_IControl, ctl.put()), S_OK);
    IUnknown* objs[] = {ctrl.get()};
    EXPECT_EQ(page->SetObjects(objs, 1), S_OK);
  }
  // A failed read is reported with its dialog id and the test carries on, so one bad field does
  // not hide the others.
  std::string text(int id) {
    std::string t;
    EXPECT_EQ(page->GetFieldText(id, &t), S_OK) << id;
    return t;
  }
};

}  // namespace

TEST(ControlPropPage, LayoutCaptionAndIds) {
  Page p;
  const PageInfo* info = p.page->GetPageInfo();
  ASSERT_NE(info, nullptr);
  EXPECT_STREQ(info->caption, "General");
  EXPECT_EQ(info->dialog_id, 200);
  EXPECT_EQ(info->caption_string_id, 200);
  // Edits are gathered in item order, so the comparison fixes the order of the fields as well as
  // the pairing of id and property.
  std::vector<std::pair<int, std::string>> edits;
  std::vector<std::string> groups;
  for (const DialogItem& item : info->items) {
    if (item.kind == DialogItemKind::Edit) edits.emplace_back(item.id, item.property);
    if (item.kind == DialogItemKind::Group) groups.emplace_back(item.text);
  }
  const std::vector<std::pair<int, std::string>> expect = {
      {201, "InputProjection"}, {202, "XI"}, {203, "YI"}, {204, "ZI"},
      {209, "OutputProjection"}, {210, "XO"}, {211, "YO"}, {212, "ZO"}};
  EXPECT_EQ(edits, expect);
  EXPECT_EQ(groups, (std::vector<std::string>{"Input", "Output"}));
}

TEST(ControlPropPage, ShowsAndWritesThePropertiesByDialogId) {
  Page p;
  put(p.ctrl.get(), DISPID_InputProjection, Variant::bstr("utm32_euref89"));
  put(p.ctrl.get(), DISPID_XI, Variant::r8(512345.678));
  put(p.ctrl.get(), DISPID_ZO, Variant::r8(-0.25));
  ASSERT_EQ(p.page->Activate(), S_OK);
  EXPECT_FALSE(p.page->IsPageDirty());
  EXPECT_EQ(p.text(IDC_INPUT_PROJECTION), "utm32_euref89");
  EXPECT_EQ(p.text(IDC_XI), "512345.678");
  EXPECT_EQ(p.text(IDC_YI), "0");
  EXPECT_EQ(p.text(IDC_ZO), "-0.25");
  EXPECT_EQ(p.text(IDC_OUTPUT_PROJECTION), "");
  std::string t;
  // 205 falls in the gap between the input fields 201 to 204 and the output fields 209 to 212, so
  // no property is bound to it.
  EXPECT_EQ(p.page->GetFieldText(205, &t), E_INVALIDARG);

  // Typing marks the page dirty; nothing reaches the control before Apply.
  p.ctl->SetModifiedFlag(false);
  ASSERT_EQ(p.page->SetFieldText(IDC_OUTPUT_PROJECTION, "geo_euref89"), S_OK);
  // The leading blank is deliberate: Apply must still read the number 6200000.5.
  ASSERT_EQ(p.page->SetFieldText(IDC_YI, " 6200000.5"), S_OK);
  ASSERT_EQ(p.page->SetFieldText(IDC_XO, "1e3"), S_OK);
  EXPECT_EQ(p.page->SetFieldText(199, "x"), E_INVALIDARG);
  EXPECT_TRUE(p.page->IsPageDirty());
  EXPECT_EQ(get(p.ctrl.get(), DISPID_OutputProjection), Variant::bstr(""));
  EXPECT_FALSE(p.ctl->IsModified());

  int bad = 0;
  ASSERT_EQ(p.page->Apply(&bad), S_OK);
  EXPECT_FALSE(p.page->IsPageDirty());
  EXPECT_TRUE(p.ctl->IsModified());
  EXPECT_EQ(get(p.ctrl.get(), DISPID_OutputProjection), Variant::bstr("geo_euref89"));
  EXPECT_EQ(get(p.ctrl.get(), DISPID_YI), Variant::r8(6200000.5));
  EXPECT_EQ(get(p.ctrl.get(), DISPID_XO), Variant::r8(1000.0));
  // Untouched fields were not written back.
  EXPECT_EQ(get(p.ctrl.get(), DISPID_XI), Variant::r8(512345.678));

  // Retyping the same text is no change; an apply with nothing changed leaves the flag alone.
  p.ctl->SetModifiedFlag(false);
  // The text must match what was typed before, blank included, although the property itself now
  // holds a plain number.
  ASSERT_EQ(p.page->SetFieldText(IDC_YI, " 6200000.5"), S_OK);
  EXPECT_FALSE(p.page->IsPageDirty());
  ASSERT_EQ(p.page->Apply(&bad), S_OK);
  EXPECT_FALSE(p.ctl->IsModified());
}

TEST(ControlPropPage, ABadNumberStopsTheWholeApply) {
  Page p;
  ASSERT_EQ(p.page->Activate(), S_OK);
  p.ctl->SetModifiedFlag(false);
  // The two good fields, 201 and 202, come before the bad 204 in dialog order. A page that
  // converted and wrote field by field would already have changed them on reaching "12,5", so
  // their unchanged values below show that every conversion comes before the first write.
  ASSERT_EQ(p.page->SetFieldText(IDC_INPUT_PROJECTION, "s34j"), S_OK);
  ASSERT_EQ(p.page->SetFieldText(IDC_XI, "100"), S_OK);
  ASSERT_EQ(p.page->SetFieldText(IDC_ZI, "12,5"), S_OK);
  int bad = 0;
  EXPECT_EQ(p.page->Apply(&bad), DISP_E_TYPEMISMATCH);
  EXPECT_EQ(bad, IDC_ZI);
  EXPECT_TRUE(p.page->IsPageDirty());
  EXPECT_FALSE(p.ctl->IsModified());
  EXPECT_EQ(get(p.ctrl.get(), DISPID_InputProjection), Variant::bstr(""));
  EXPECT_EQ(get(p.ctrl.get(), DISPID_XI), Variant::r8(0.0));
  // Corrected, the apply goes through.
  ASSERT_EQ(p.page->SetFieldText(IDC_ZI, "12.5"), S_OK);
  ASSERT_EQ(p.page->Apply(&bad), S_OK);
  EXPECT_EQ(get(p.ctrl.get(), DISPID_ZI), Variant::r8(12.5));
  EXPECT_EQ(get(p.ctrl.get(), DISPID_InputProjection), Variant::bstr("s34j"));
}

TEST(ControlPropPage, ResetShowsZerosAndKeepsTheLabels) {
  Page p;
  put(p.ctrl.get(), DISPID_InputProjection, Variant::bstr("utm32_euref89"));
  put(p.ctrl.get(), DISPID_OutputProjection, Variant::bstr("geo_euref89"));
  // The ids run from 1 to 6, giving 1.5 to 6.5. No value is zero, so a property that the reset
  // missed would show.
  for (DispId id = DISPID_XI; id <= DISPID_ZO; ++id) put(p.ctrl.get(), id, Variant::r8(id + 0.5));
  ASSERT_EQ(p.ctl->ResetState(), S_OK);
  ASSERT_EQ(p.page->Activate(), S_OK);
  for (int id : {IDC_XI, IDC_YI, IDC_ZI, IDC_XO, IDC_YO, IDC_ZO}) EXPECT_EQ(p.text(id), "0") << id;
  EXPECT_EQ(p.text(IDC_INPUT_PROJECTION), "utm32_euref89");
  EXPECT_EQ(p.text(IDC_OUTPUT_PROJECTION), "geo_euref89");
}

TEST(ControlPropPage, ObjectsMustBeDispatchable) {
  Page p;
  // A second property page serves as an object that has IUnknown but no IDispatch.
  ComPtr<IPropertyPage> other = create<IPropertyPage>(CLSID_GEOXFLIBPropPage, IID_IPropertyPage);
  IUnknown* objs[] = {other.get()};
  EXPECT_EQ(p.page->SetObjects(objs, 1), E_NOINTERFACE);
  // The earlier objects stay bound.
  EXPECT_EQ(p.page->Activate(), S_OK);
  // A null array with count 0 unbinds the page, and Activate then has nothing to read from and
  // fails.
  ASSERT_EQ(p.page->SetObjects(nullptr, 0), S_OK);
  EXPECT_EQ(p.page->Activate(), E_FAIL);
}
