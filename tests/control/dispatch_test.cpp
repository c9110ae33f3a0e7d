// The control's object model: reference counting, interface query, dispatch by id and by name
// with typed values, its type information, the modified flag, reset and drawing.
#include "control_fixture.hpp"

using namespace control_test;
using namespace geoxfocx;

TEST(ControlObject, ReferenceCountingAndInterfaceQuery) {
  ComPtr<IDispatch> d = create_control();
  ASSERT_TRUE(d);
  EXPECT_EQ(d->AddRef(), 2u);
  EXPECT_EQ(d->Release(), 1u);

  // Every way to the object gives the same identity and counts on the same object.
  void* unk = nullptr;
  ASSERT_EQ(d->QueryInterface(IID_IUnknown, &unk), S_OK);
  EXPECT_EQ(unk, static_cast<void*>(d.get()));
  void* disp = nullptr;
  ASSERT_EQ(d->QueryInterface(DIID__DGEOXFLIB, &disp), S_OK);
  EXPECT_EQ(disp, static_cast<void*>(d.get()));
  ComPtr<IControl> ctl;
  ASSERT_EQ(d->QueryInterface(IID_IControl, ctl.put()), S_OK);
  EXPECT_EQ(ctl->AddRef(), 5u);  // d, unk, disp, ctl and this one
  EXPECT_EQ(ctl->Release(), 4u);
  static_cast<IUnknown*>(unk)->Release();
  static_cast<IUnknown*>(disp)->Release();

  // A control query back to dispatch returns the first pointer again.
  void* again = nullptr;
  ASSERT_EQ(ctl->QueryInterface(IID_IDispatch, &again), S_OK);
  EXPECT_EQ(again, static_cast<void*>(d.get()));
  static_cast<IUnknown*>(again)->Release();

  void* none = reinterpret_cast<void*>(0x1);
  EXPECT_EQ(d->QueryInterface(IID_IClassFactory, &none), E_NOINTERFACE);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(d->QueryInterface(IID_IPropertyPage, &none), E_NOINTERFACE);
  EXPECT_EQ(d->QueryInterface(IID_IUnknown, nullptr), E_POINTER);
}

TEST(ControlObject, FactoryRefusesAggregationAndUnknownClasses) {
  ComPtr<IClassFactory> f;
  ASSERT_EQ(DllGetClassObject(&CLSID_GEOXFLIB, &IID_IClassFactory, f.put()), S_OK);
  ComPtr<IDispatch> d = create_control();
  void* out = reinterpret_cast<void*>(0x1);
  EXPECT_EQ(f->CreateInstance(reinterpret_cast<IUnknown*>(d.get()), IID_IUnknown, &out), CLASS_E_NOAGGREGATION);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(f->CreateInstance(nullptr, IID_IClassFactory, &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  constexpr Guid unknown{1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
  EXPECT_EQ(DllGetClassObject(&unknown, &IID_IClassFactory, &out), CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(out, nullptr);

  // The module stays while objects or locks are alive.
  EXPECT_EQ(DllCanUnloadNow(), S_FALSE);
  d.reset();
  EXPECT_EQ(f->LockServer(true), S_OK);
  f.reset();
  EXPECT_EQ(DllCanUnloadNow(), S_FALSE);
  ComPtr<IClassFactory> f2;
  ASSERT_EQ(DllGetClassObject(&CLSID_GEOXFLIB, &IID_IClassFactory, f2.put()), S_OK);
  EXPECT_EQ(f2->LockServer(false), S_OK);
  f2.reset();
  EXPECT_EQ(DllCanUnloadNow(), S_OK);
}

TEST(ControlDispatch, NamesGiveTheFixedIds) {
  ComPtr<IDispatch> d = create_control();
  const std::pair<const char*, DispId> names[] = {
      {"XI", 1}, {"YI", 2}, {"ZI", 3}, {"XO", 4}, {"YO", 5}, {"ZO", 6},
      {"InputProjection", 7}, {"OutputProjection", 8}, {"Transform", 9}, {"InitGeoidLibrary", 10},
      {"inputprojection", 7}, {"TRANSFORM", 9}};  // names match without regard to case
  for (const auto& [name, id] : names) EXPECT_EQ(id_of(d.get(), name), id) << name;

  const char* with_param[] = {"InitGeoidLibrary", "Folder"};
  DispId ids[2] = {};
  EXPECT_EQ(d->GetIDsOfNames(with_param, 2, ids), S_OK);
  EXPECT_EQ(ids[0], 10);
  EXPECT_EQ(ids[1], 0);

  const char* bad_param[] = {"InitGeoidLibrary", "Path"};
  EXPECT_EQ(d->GetIDsOfNames(bad_param, 2, ids), DISP_E_UNKNOWNNAME);
  EXPECT_EQ(ids[0], 10);
  EXPECT_EQ(ids[1], DISPID_UNKNOWN);

  for (const char* bad : {"XIX", "X", "", "Transform "}) {
    DispId id = 99;
    EXPECT_EQ(d->GetIDsOfNames(&bad, 1, &id), DISP_E_UNKNOWNNAME) << bad;
    EXPECT_EQ(id, DISPID_UNKNOWN);
  }
  EXPECT_EQ(d->GetIDsOfNames(nullptr, 1, ids), E_INVALIDARG);
}

TEST(ControlDispatch, PropertiesTakeConvertedValues) {
  ComPtr<IDispatch> d = create_control();
  for (DispId id = DISPID_XI; id <= DISPID_ZO; ++id) EXPECT_EQ(get(d.get(), id), Variant::r8(0.0));
  EXPECT_EQ(get(d.get(), DISPID_InputProjection), Variant::bstr(""));
  EXPECT_EQ(get(d.get(), DISPID_OutputProjection), Variant::bstr(""));

  // A double property takes a double, an integer, a numeric text and a boolean.
  EXPECT_EQ(put(d.get(), DISPID_XI, Variant::r8(512345.678)), S_OK);
  EXPECT_EQ(get(d.get(), DISPID_XI), Variant::r8(512345.678));
  EXPECT_EQ(put(d.get(), DISPID_YI, Variant::i4(6200000)), S_OK);
  EXPECT_EQ(get(d.get(), DISPID_YI), Variant::r8(6200000.0));
  EXPECT_EQ(put(d.get(), DISPID_ZI, Variant::bstr("12.25")), S_OK);
  EXPECT_EQ(get(d.get(), DISPID_ZI), Variant::r8(12.25));
  EXPECT_EQ(put(d.get(), DISPID_XO, Variant::boolean(true)), S_OK);
  EXPECT_EQ(get(d.get(), DISPID_XO), Variant::r8(-1.0));

  // A string property takes the text form of a number.
  EXPECT_EQ(put(d.get(), DISPID_InputProjection, Variant::bstr("utm32_euref89")), S_OK);
  EXPECT_EQ(get(d.get(), DISPID_InputProjection), Variant::bstr("utm32_euref89"));
  EXPECT_EQ(put(d.get(), DISPID_OutputProjection, Variant::r8(0.5)), S_OK);
  EXPECT_EQ(get(d.get(), DISPID_OutputProjection), Variant::bstr("0.5"));
  // Latin-1 bytes pass unchanged.
  EXPECT_EQ(put(d.get(), DISPID_OutputProjection, Variant::bstr("\xC6\xD8\xC5")), S_OK);
  EXPECT_EQ(get(d.get(), DISPID_OutputProjection), Variant::bstr("\xC6\xD8\xC5"));

  // Values that do not convert leave the property as it was and name the argument.
  const std::pair<Variant, Result> refused[] = {{Variant::bstr("abc"), DISP_E_TYPEMISMATCH},
                                                {Variant::bstr("1,5"), DISP_E_TYPEMISMATCH},
                                                {Variant::null(), DISP_E_TYPEMISMATCH},
                                                {Variant::bstr("1e400"), DISP_E_OVERFLOW}};
  for (const auto& [value, result] : refused) {
    uint32_t arg_err = 77;
    EXPECT_EQ(d->Invoke(DISPID_XI, DISPATCH_PROPERTYPUT, DispParams{&value, 1}, nullptr, &arg_err), result);
    EXPECT_EQ(arg_err, 0u);
    EXPECT_EQ(get(d.get(), DISPID_XI), Variant::r8(512345.678));
  }
}

TEST(ControlDispatch, BadIdsKindsAndArgumentCounts) {
  ComPtr<IDispatch> d = create_control();
  Variant r = Variant::bstr("untouched");
  for (DispId bad : {0, 11, -1, 1000}) {
    EXPECT_EQ(d->Invoke(bad, DISPATCH_PROPERTYGET, DispParams{}, &r, nullptr), DISP_E_MEMBERNOTFOUND) << bad;
    EXPECT_EQ(d->Invoke(bad, DISPATCH_METHOD, DispParams{}, &r, nullptr), DISP_E_MEMBERNOTFOUND) << bad;
  }
  EXPECT_EQ(r, Variant::bstr("untouched"));

  const Variant one = Variant::r8(1.0);
  const Variant two[] = {Variant::r8(1.0), Variant::r8(2.0)};
  // A property is no method and a method is no property to set.
  EXPECT_EQ(d->Invoke(DISPID_XI, DISPATCH_METHOD, DispParams{}, &r, nullptr), DISP_E_MEMBERNOTFOUND);
  EXPECT_EQ(d->Invoke(DISPID_Transform, DISPATCH_PROPERTYPUT, DispParams{&one, 1}, nullptr, nullptr),
            DISP_E_MEMBERNOTFOUND);
  // Argument counts.
  EXPECT_EQ(d->Invoke(DISPID_XI, DISPATCH_PROPERTYGET, DispParams{&one, 1}, &r, nullptr), DISP_E_BADPARAMCOUNT);
  EXPECT_EQ(d->Invoke(DISPID_XI, DISPATCH_PROPERTYPUT, DispParams{two, 2}, nullptr, nullptr), DISP_E_BADPARAMCOUNT);
  EXPECT_EQ(d->Invoke(DISPID_XI, DISPATCH_PROPERTYPUT, DispParams{}, nullptr, nullptr), DISP_E_BADPARAMCOUNT);
  EXPECT_EQ(d->Invoke(DISPID_Transform, DISPATCH_METHOD, DispParams{&one, 1}, &r, nullptr), DISP_E_BADPARAMCOUNT);
  EXPECT_EQ(d->Invoke(DISPID_InitGeoidLibrary, DISPATCH_METHOD, DispParams{}, &r, nullptr), DISP_E_BADPARAMCOUNT);
  EXPECT_EQ(d->Invoke(DISPID_InitGeoidLibrary, DISPATCH_METHOD, DispParams{two, 2}, &r, nullptr),
            DISP_E_BADPARAMCOUNT);
  // The argument of InitGeoidLibrary must become a string; null cannot.
  const Variant null = Variant::null();
  uint32_t arg_err = 9;
  EXPECT_EQ(d->Invoke(DISPID_InitGeoidLibrary, DISPATCH_METHOD, DispParams{&null, 1}, &r, &arg_err),
            DISP_E_TYPEMISMATCH);
  EXPECT_EQ(arg_err, 0u);
  EXPECT_EQ(r, Variant::bstr("untouched"));
}

TEST(ControlTypeInfo, NamesAndHelpStrings) {
  ComPtr<IDispatch> d = create_control();
  const InterfaceInfo* itf = d->GetTypeInfo();
  ASSERT_NE(itf, nullptr);
  EXPECT_STREQ(itf->name, "_DGEOXFLIB");
  EXPECT_STREQ(itf->help, "Dispatch interface for GEOXFLIB Control");
  EXPECT_TRUE(itf->flags & IF_HIDDEN);
  EXPECT_EQ(itf->iid, DIID__DGEOXFLIB);
  ASSERT_EQ(itf->members.size(), 10u);
  const MemberInfo* init = find_member(*itf, DISPID_InitGeoidLibrary);
  ASSERT_NE(init, nullptr);
  EXPECT_STREQ(init->help, "method InitGeoidLibrary");
  EXPECT_EQ(init->kind, MemberKind::Method);
  EXPECT_EQ(init->type, VarType::I4);
  ASSERT_EQ(init->params.size(), 1u);
  EXPECT_STREQ(init->params[0].name, "Folder");
  EXPECT_EQ(init->params[0].type, VarType::Bstr);
  EXPECT_EQ(find_member(*itf, DISPID_Transform)->params.size(), 0u);
  EXPECT_EQ(find_member(*itf, DISPID_ZO)->type, VarType::R8);
  EXPECT_EQ(find_member(*itf, DISPID_OutputProjection)->type, VarType::Bstr);

  const TypeLibInfo* lib = DllGetTypeLib(1);
  ASSERT_NE(lib, nullptr);
  EXPECT_EQ(DllGetTypeLib(2), nullptr);
  EXPECT_STREQ(lib->name, "GEOXFOCXLib");
  EXPECT_STREQ(lib->help, "GEOXFOCX ActiveX Control module");
  EXPECT_STREQ(lib->help_file, "GEOXFOCX.hlp");
  EXPECT_EQ(lib->major, 1);
  EXPECT_EQ(lib->minor, 0);
  ASSERT_EQ(lib->interfaces.size(), 2u);
  EXPECT_STREQ(lib->interfaces[1]->name, "_DGEOXFLIBEvents");
  EXPECT_STREQ(lib->interfaces[1]->help, "Event interface for GEOXFLIB Control");
  EXPECT_TRUE(lib->interfaces[1]->flags & IF_SOURCE);
  EXPECT_TRUE(lib->interfaces[1]->members.empty());
  ASSERT_EQ(lib->coclasses.size(), 1u);
  const CoClassInfo* cls = lib->coclasses[0];
  EXPECT_STREQ(cls->name, "GEOXFLIB");
  EXPECT_STREQ(cls->help, "GEOXFLIB Control");
  EXPECT_EQ(cls->clsid, CLSID_GEOXFLIB);
  EXPECT_EQ(cls->flags, static_cast<uint32_t>(CC_CREATABLE | CC_CONTROL));
  EXPECT_EQ(cls->default_interface, itf);

  EXPECT_STREQ(DllLoadString(IDS_GEOXFLIB), "GEOXFLIB Control");
  EXPECT_STREQ(DllLoadString(IDS_GEOXFLIB_PPG), "GEOXFLIB Property Page");
  EXPECT_STREQ(DllLoadString(IDS_GEOXFLIB_PPG_CAPTION), "General");
  const VersionInfo* v = DllGetVersionInfo();
  EXPECT_STREQ(v->file_description, "GEOXFOCX ActiveX Control Module");
  EXPECT_STREQ(v->original_filename, "GEOXFOCX.OCX");
  EXPECT_STREQ(v->file_version, "1.0.0.1");
  EXPECT_TRUE(v->ole_self_register);
}

TEST(ControlState, ModifiedFlagResetAndSavedState) {
  ComPtr<IDispatch> d = create_control();
  ComPtr<IControl> c;
  ASSERT_EQ(d->QueryInterface(IID_IControl, c.put()), S_OK);
  EXPECT_FALSE(c->IsModified());
  // Reading never marks; every property write does, also for the output properties.
  get(d.get(), DISPID_XI);
  EXPECT_FALSE(c->IsModified());
  for (DispId id = DISPID_XI; id <= DISPID_OutputProjection; ++id) {
    c->SetModifiedFlag(false);
    const Variant v = id >= DISPID_InputProjection ? Variant::bstr("geo_euref89") : Variant::r8(id * 1.5);
    ASSERT_EQ(put(d.get(), id, v), S_OK);
    EXPECT_TRUE(c->IsModified()) << id;
  }
  // A refused write changes nothing, the flag included.
  c->SetModifiedFlag(false);
  EXPECT_EQ(put(d.get(), DISPID_XI, Variant::bstr("x")), DISP_E_TYPEMISMATCH);
  EXPECT_FALSE(c->IsModified());

  // Reset: XI to ZO back to 0, the two labels as they were.
  ASSERT_EQ(c->ResetState(), S_OK);
  for (DispId id = DISPID_XI; id <= DISPID_ZO; ++id) EXPECT_EQ(get(d.get(), id), Variant::r8(0.0)) << id;
  EXPECT_EQ(get(d.get(), DISPID_InputProjection), Variant::bstr("geo_euref89"));
  EXPECT_EQ(get(d.get(), DISPID_OutputProjection), Variant::bstr("geo_euref89"));

  // Only the version goes with the container's document; saving clears the flag.
  put(d.get(), DISPID_XI, Variant::r8(3.0));
  PropertyBag bag;
  ASSERT_EQ(c->SaveProperties(bag), S_OK);
  ASSERT_EQ(bag.size(), 1u);
  EXPECT_EQ(bag.at("_Version"), Variant::i4(0x00010000));
  EXPECT_FALSE(c->IsModified());

  EXPECT_EQ(c->GetMiscStatus(), static_cast<uint32_t>(OLEMISC_SETCLIENTSITEFIRST | OLEMISC_INVISIBLEATRUNTIME |
                                                      OLEMISC_INSIDEOUT | OLEMISC_CANTLINKINSIDE |
                                                      OLEMISC_RECOMPOSEONRESIZE));
  EXPECT_EQ(c->GetControlFlags(), static_cast<uint32_t>(CF_WINDOWLESS_ACTIVATE));
  Guid pages[2] = {};
  EXPECT_EQ(c->GetPropertyPages(pages, 2), 1u);
  EXPECT_EQ(pages[0], CLSID_GEOXFLIBPropPage);
}

TEST(ControlDraw, WhiteRectangleWithAnOutlinedEllipse) {
  ComPtr<IDispatch> d = create_control();
  ComPtr<IControl> c;
  ASSERT_EQ(d->QueryInterface(IID_IControl, c.put()), S_OK);
  // The bounds sit inside a larger canvas: nothing outside them is touched.
  Canvas canvas(11, 7);
  ASSERT_EQ(c->Draw(canvas, Rect{1, 1, 10, 6}), S_OK);
  // The ellipse inscribed in 9 x 5 pixels: semi-axes 4 and 2 about the centre pixel (5, 3);
  // column x reaches rows 3 +- 2*sqrt(1 - ((x-5)/4)^2) rounded, row y columns
  // 5 +- 4*sqrt(1 - ((y-3)/2)^2) rounded.
  EXPECT_EQ(canvas.to_text(),
            "           \n"
            " ..#####.. \n"
            " .#.....#. \n"
            " #.......# \n"
            " .#.....#. \n"
            " ..#####.. \n"
            "           \n");
  // The figure scales with the rectangle: a wide one keeps its corners white and touches the
  // middle of every side.
  Canvas wide(200, 40);
  ASSERT_EQ(c->Draw(wide, Rect{0, 0, 200, 40}), S_OK);
  for (auto [x, y] : {std::pair{0, 0}, {199, 0}, {0, 39}, {199, 39}, {100, 20}}) EXPECT_EQ(wide.at(x, y), kWhite);
  EXPECT_EQ(wide.at(0, 19), kBlack);
  EXPECT_EQ(wide.at(199, 20), kBlack);
  EXPECT_EQ(wide.at(99, 0), kBlack);
  EXPECT_EQ(wide.at(100, 39), kBlack);
  // The outline is closed: every row between the extremes crosses it on both sides.
  for (int y = 1; y < 39; ++y) {
    int black = 0;
    for (int x = 0; x < 200; ++x) black += wide.at(x, y) == kBlack;
    EXPECT_GE(black, 2) << y;
  }
  // An empty rectangle draws nothing.
  Canvas small(3, 3);
  ASSERT_EQ(c->Draw(small, Rect{2, 2, 2, 2}), S_OK);
  EXPECT_EQ(small.to_text(), "   \n   \n   \n");
}
