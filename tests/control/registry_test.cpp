// A COM client's view: register the control module into a registry file, create the control by
// its ProgID (the module is loaded by the path registered), use it, unregister it. This program
// does not link the module.
#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <numbers>

#include "client.hpp"
#include "control.hpp"
#include "geoxfocx.hpp"
#include "registry.hpp"

using namespace gk::com;
using namespace geoxfocx;

namespace {

// Gives each test its own registry file, in a directory named after the process id and the test,
// so that tests run side by side do not see each other's entries. The environment variable leads
// both the client functions and the module to that file.
class ControlRegistry : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("geoxfocx_reg_" + std::to_string(::getpid()) + "_" +
            testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
    ::setenv("GEOXF_COM_REGISTRY", (dir_ / "registry").c_str(), 1);
    char real[PATH_MAX];
    // The resolved path is what the tests expect to find in the registry. If it cannot be
    // resolved, the fatal failure here skips the test body, while TearDown still runs.
    ASSERT_NE(::realpath(GEOXFOCX_MODULE, real), nullptr) << GEOXFOCX_MODULE;
    module_ = real;
  }
  void TearDown() override {
    // Lets go of a module left idle by this test, so that it is not carried into the next one.
    free_unused_libraries();
    ::unsetenv("GEOXF_COM_REGISTRY");
    std::filesystem::remove_all(dir_);
  }
  // An absent key gives "<missing>", which keeps it apart from a key stored with empty text, such
  // as the control's "/Control" entry.
  static std::string value(const Registry& reg, const std::string& key) {
    const std::string* v = reg.get(key);
    return v == nullptr ? "<missing>" : *v;
  }

  std::filesystem::path dir_;
  std::string module_;
};

// Key prefixes built from the same GUID constants the module is known by, so the expectations
// follow those constants. The library's prefix also ends in its version, 1.0, and its entries sit
// below that.
const std::string kCtrl = "CLSID/" + guid_to_string(CLSID_GEOXFLIB);
const std::string kPage = "CLSID/" + guid_to_string(CLSID_GEOXFLIBPropPage);
const std::string kLib = "TypeLib/" + guid_to_string(LIBID_GEOXFOCXLib) + "/1.0";
const std::string kDisp = "Interface/" + guid_to_string(DIID__DGEOXFLIB);
const std::string kEvents = "Interface/" + guid_to_string(DIID__DGEOXFLIBEvents);

}  // namespace

TEST_F(ControlRegistry, RegisterWritesClassesProgIdsAndTypeLibrary) {
  ASSERT_EQ(register_server(module_), S_OK) << last_load_error();
  Registry reg;
  ASSERT_EQ(read_registry(&reg), S_OK);

  EXPECT_EQ(value(reg, "ProgID/GEOXFOCX.GEOXFLIBCtrl.1/CLSID"), guid_to_string(CLSID_GEOXFLIB));
  EXPECT_EQ(value(reg, "ProgID/GEOXFOCX.GEOXFLIBCtrl.1"), "GEOXFLIB Control");
  EXPECT_EQ(value(reg, kCtrl), "GEOXFLIB Control");
  EXPECT_EQ(value(reg, kCtrl + "/InprocServer"), module_);
  EXPECT_EQ(value(reg, kCtrl + "/ThreadingModel"), "Apartment");
  EXPECT_EQ(value(reg, kCtrl + "/ProgID"), "GEOXFOCX.GEOXFLIBCtrl.1");
  // The entry counts by being there, its text is empty. The property page must not have one, which
  // is checked further down with get.
  EXPECT_EQ(value(reg, kCtrl + "/Control"), "");
  // SETCLIENTSITEFIRST | INVISIBLEATRUNTIME | INSIDEOUT | CANTLINKINSIDE | RECOMPOSEONRESIZE
  EXPECT_EQ(value(reg, kCtrl + "/MiscStatus"), std::to_string(0x20000 | 0x400 | 0x80 | 0x10 | 0x1));
  EXPECT_EQ(value(reg, kCtrl + "/ToolboxBitmap"), module_ + ",1");
  EXPECT_EQ(value(reg, kCtrl + "/TypeLib"), guid_to_string(LIBID_GEOXFOCXLib));
  EXPECT_EQ(value(reg, kCtrl + "/Version"), "1.0");

  EXPECT_EQ(value(reg, "ProgID/GEOXFOCX.GEOXFLIBPropPage.1/CLSID"), guid_to_string(CLSID_GEOXFLIBPropPage));
  EXPECT_EQ(value(reg, kPage), "GEOXFLIB Property Page");
  EXPECT_EQ(value(reg, kPage + "/InprocServer"), module_);
  EXPECT_EQ(value(reg, kPage + "/ThreadingModel"), "Apartment");
  EXPECT_EQ(reg.get(kPage + "/Control"), nullptr);

  EXPECT_EQ(value(reg, kLib), "GEOXFOCXLib");
  EXPECT_EQ(value(reg, kLib + "/HelpString"), "GEOXFOCX ActiveX Control module");
  EXPECT_EQ(value(reg, kLib + "/HelpFile"), "GEOXFOCX.hlp");
  EXPECT_EQ(value(reg, kLib + "/Path"), module_);
  EXPECT_EQ(value(reg, kLib + "/Resource"), "1");
  EXPECT_EQ(value(reg, kDisp), "_DGEOXFLIB");
  EXPECT_EQ(value(reg, kDisp + "/TypeLib"), guid_to_string(LIBID_GEOXFOCXLib));
  EXPECT_EQ(value(reg, kEvents), "_DGEOXFLIBEvents");

  // Registering twice changes nothing.
  ASSERT_EQ(register_server(module_), S_OK);
  Registry again;
  ASSERT_EQ(read_registry(&again), S_OK);
  // Compares the keys under CLSID only; a test below compares the whole file byte by byte.
  EXPECT_EQ(again.keys_below("CLSID"), reg.keys_below("CLSID"));
}

TEST_F(ControlRegistry, CreateByProgIdTransformAndUnregister) {
  // Another server's entries must survive our unregistration.
  ASSERT_EQ(update_registry([](Registry& reg) {
              reg.set("ProgID/Other.Thing.1/CLSID", "{00000000-0000-0000-0000-000000000001}");
              reg.set("CLSID/{00000000-0000-0000-0000-000000000001}/InprocServer", "/elsewhere/libother.so");
              return S_OK;
            }),
            S_OK);
  ASSERT_EQ(register_server(module_), S_OK) << last_load_error();
  {
    // The pointers live only in this block, so the control and the page are both released before
    // free_unused_libraries is called after it.
    ComPtr<IDispatch> d;
    ASSERT_EQ(create_instance_by_progid(kProgIdControl, IID_IDispatch, d.put()), S_OK) << last_load_error();
    ASSERT_TRUE(d);
    // Later lines use these names by position: 0 to 3 are the inputs, in the order of args, 4 is
    // Transform, 5 and 6 are the outputs.
    const char* names[] = {"InputProjection", "OutputProjection", "XI", "YI", "Transform", "XO", "YO"};
    DispId id[7];
    for (int i = 0; i < 7; ++i) ASSERT_EQ(d->GetIDsOfNames(&names[i], 1, &id[i]), S_OK) << names[i];
    // XI is given as text and YI as an integer, so the transform also depends on both being
    // converted to double on the way in.
    const Variant args[] = {Variant::bstr("utm32_euref89"), Variant::bstr("geo_euref89"),
                            Variant::bstr("512345.678"), Variant::i4(6200000)};
    for (int i = 0; i < 4; ++i)
      ASSERT_EQ(d->Invoke(id[i], DISPATCH_PROPERTYPUT, DispParams{&args[i], 1}, nullptr, nullptr), S_OK);
    Variant r, lon, lat;
    ASSERT_EQ(d->Invoke(id[4], DISPATCH_METHOD, DispParams{}, &r, nullptr), S_OK);
    EXPECT_EQ(r, Variant::i4(0));
    ASSERT_EQ(d->Invoke(id[5], DISPATCH_PROPERTYGET, DispParams{}, &lon, nullptr), S_OK);
    ASSERT_EQ(d->Invoke(id[6], DISPATCH_PROPERTYGET, DispParams{}, &lat, nullptr), S_OK);
    // First row of data/utm32_geo_reference.txt (GeographicLib), 1 mm.
    constexpr double kDeg = std::numbers::pi / 180.0;
    // The outputs are in radians, so 1 mm is divided by a radius in metres. For latitude that is
    // about 6.4e6, giving 1.6e-10. For longitude it is the radius of the parallel, 6.4e6 *
    // cos(55.9 degrees), about 3.6e6, giving 2.8e-10.
    EXPECT_NEAR(lat.as_r8(), 55.945216470777822 * kDeg, 1e-3 / 6.4e6);
    EXPECT_NEAR(lon.as_r8(), 9.197670123828283 * kDeg, 1e-3 / 3.6e6);

    ComPtr<IPropertyPage> page;
    ASSERT_EQ(create_instance_by_progid(kProgIdPropPage, IID_IPropertyPage, page.put()), S_OK);
    // The page is created through the registry too, then bound to the control made above, so the
    // text it shows is the one set through Invoke.
    IUnknown* objs[] = {d.get()};
    ASSERT_EQ(page->SetObjects(objs, 1), S_OK);
    ASSERT_EQ(page->Activate(), S_OK);
    std::string text;
    ASSERT_EQ(page->GetFieldText(IDC_INPUT_PROJECTION, &text), S_OK);
    EXPECT_EQ(text, "utm32_euref89");

    // The module stays while objects live.
    free_unused_libraries();
    // Transform runs code inside the module, so this call works only if the library is still
    // loaded.
    EXPECT_EQ(d->Invoke(id[4], DISPATCH_METHOD, DispParams{}, &r, nullptr), S_OK);
  }
  // Unloaded when idle, loaded (and started) again on demand.
  free_unused_libraries();
  {
    ComPtr<IDispatch> d;
    ASSERT_EQ(create_instance_by_progid(kProgIdControl, IID_IDispatch, d.put()), S_OK) << last_load_error();
  }

  ASSERT_EQ(unregister_server(module_), S_OK);
  Registry reg;
  ASSERT_EQ(read_registry(&reg), S_OK);
  EXPECT_EQ(reg.get("ProgID/GEOXFOCX.GEOXFLIBCtrl.1"), nullptr);
  EXPECT_EQ(reg.get("ProgID/GEOXFOCX.GEOXFLIBPropPage.1/CLSID"), nullptr);
  EXPECT_TRUE(reg.keys_below(kCtrl).empty());
  EXPECT_EQ(reg.get(kPage), nullptr);
  // The other server wrote only ProgID and CLSID entries, so these two branches must be empty
  // altogether.
  EXPECT_TRUE(reg.keys_below("TypeLib").empty());
  EXPECT_TRUE(reg.keys_below("Interface").empty());
  EXPECT_NE(reg.get("ProgID/Other.Thing.1/CLSID"), nullptr);
  EXPECT_NE(reg.get("CLSID/{00000000-0000-0000-0000-000000000001}/InprocServer"), nullptr);

  ComPtr<IDispatch> gone;
  // With the ProgID entry gone the lookup ends at its first step, hence the class string error and
  // not a load error.
  EXPECT_EQ(create_instance_by_progid(kProgIdControl, IID_IDispatch, gone.put()), CO_E_CLASSSTRING);
  EXPECT_FALSE(gone);
  // Unregistering what is not registered is no error.
  EXPECT_EQ(unregister_server(module_), S_OK);
}

TEST_F(ControlRegistry, FileHoldsEachEntryOnceAndUnregisterRestoresIt) {
  ASSERT_EQ(update_registry([](Registry& reg) {
              reg.set("ProgID/Other.Thing.1/CLSID", "{00000000-0000-0000-0000-000000000001}");
              // This foreign entry lies under Interface, where the module writes too, so
              // unregistering must remove its own interfaces and not the whole branch.
              reg.set("Interface/{00000000-0000-0000-0000-000000000002}/TypeLib", "{elsewhere}");
              return S_OK;
            }),
            S_OK);
  const std::filesystem::path file = dir_ / "registry";
  // Reads the file anew at each call, in binary, so that the comparisons see exactly what is on
  // disk.
  const auto bytes = [&] {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  // Taken after update_registry has written the file, so both sides of the final comparison come
  // from the same writer.
  const std::string before = bytes();

  ASSERT_EQ(register_server(module_), S_OK) << last_load_error();
  const std::string registered = bytes();
  std::istringstream lines(registered);
  std::set<std::string> keys;
  size_t entries = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line.empty() || line[0] == '#') continue;
    ++entries;
    // The key is the text before the tab. insert reports false for a key already seen, so a
    // duplicate entry fails here with its line.
    EXPECT_TRUE(keys.insert(line.substr(0, line.find('\t'))).second) << line;
  }
  // Control 9 + ProgID 2, page 4 + ProgID 2, library 6, two interfaces 3 each, the two others.
  EXPECT_EQ(entries, 9u + 2u + 4u + 2u + 6u + 2u * 3u + 2u);

  ASSERT_EQ(register_server(module_), S_OK);
  // Equal bytes mean the second registration neither appended entries nor changed their order.
  EXPECT_EQ(bytes(), registered);
  ASSERT_EQ(unregister_server(module_), S_OK);
  EXPECT_EQ(bytes(), before);
}

TEST_F(ControlRegistry, ClientFailures) {
  // Starts as a non-null value, so the null found after the first failure shows that the call
  // cleared it.
  void* out = reinterpret_cast<void*>(0x1);
  EXPECT_EQ(create_instance_by_progid("GEOXFOCX.Nothing.1", IID_IUnknown, &out), CO_E_CLASSSTRING);
  EXPECT_EQ(out, nullptr);

  const std::string missing = (dir_ / "libmissing.so").string();
  // A library from the module's own folder that is no COM server: it stands for a file that is
  // there but cannot give a class object.
  const std::string core = (std::filesystem::path(module_).parent_path() / "libGeoKern.so").string();
  ASSERT_EQ(update_registry([&](Registry& reg) {
              reg.set("ProgID/Test.Missing.1/CLSID", "{00000000-0000-0000-0000-0000000000AA}");
              reg.set("CLSID/{00000000-0000-0000-0000-0000000000AA}/InprocServer", missing);
              // This class has a ProgID but no CLSID entry, so there is no server path to load.
              reg.set("ProgID/Test.NoServer.1/CLSID", "{00000000-0000-0000-0000-0000000000BB}");
              reg.set("ProgID/Test.NotCom.1/CLSID", "{00000000-0000-0000-0000-0000000000CC}");
              reg.set("CLSID/{00000000-0000-0000-0000-0000000000CC}/InprocServer", core);
              // The ProgID is found here but its text is no GUID, which gives the same error as an
              // unknown ProgID.
              reg.set("ProgID/Test.BadId.1/CLSID", "not a guid");
              return S_OK;
            }),
            S_OK);
  EXPECT_EQ(create_instance_by_progid("Test.Missing.1", IID_IUnknown, &out), CO_E_DLLNOTFOUND);
  // Read straight after the failed load, before another call can replace the message.
  EXPECT_NE(last_load_error(), "");
  EXPECT_EQ(create_instance_by_progid("Test.NoServer.1", IID_IUnknown, &out), REGDB_E_CLASSNOTREG);
  EXPECT_EQ(create_instance_by_progid("Test.NotCom.1", IID_IUnknown, &out), CO_E_ERRORINDLL);
  EXPECT_EQ(create_instance_by_progid("Test.BadId.1", IID_IUnknown, &out), CO_E_CLASSSTRING);
  // The pointer was already null after the first call, so this shows that none of the later
  // failures stored anything in it.
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(register_server(missing), CO_E_DLLNOTFOUND);
}

TEST_F(ControlRegistry, RegistrationIntoAnUnwritablePlaceReportsTheTypeLibrary) {
  ::setenv("GEOXF_COM_REGISTRY", (dir_ / "no such folder" / "registry").c_str(), 1);
  // The folder in the new path was never created, so the registry file cannot be written. The
  // module's path is still good, so the error comes from the registration step and not from
  // loading.
  EXPECT_EQ(register_server(module_), SELFREG_E_TYPELIB);
  EXPECT_EQ(unregister_server(module_), SELFREG_E_TYPELIB);
}
