// gkcom basics: GUID texts, variant conversions and the registry file.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "gkcom.hpp"
#include "registry.hpp"

using namespace gk::com;

TEST(ComGuid, TextRoundTripAndRefusals) {
  constexpr Guid g{0x0A1B2C3D, 0x4E5F, 0x6071, {0x82, 0x93, 0xA4, 0xB5, 0xC6, 0xD7, 0xE8, 0xF9}};
  EXPECT_EQ(guid_to_string(g), "{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}");
  Guid back;
  // Lower-case digits must parse to the same value, although guid_to_string writes upper case.
  ASSERT_TRUE(guid_from_string("{0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9}", &back));
  EXPECT_EQ(back, g);
  const Guid untouched{1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
  // Each text breaks one rule: empty, no braces, last group a digit short, a G among the hex
  // digits, a 0 where the first dash belongs, and a character after the closing brace.
  for (const char* bad : {"", "0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9", "{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F}",
                          "{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8FG}", "{0A1B2C3D04E5F-6071-8293-A4B5C6D7E8F9}",
                          "{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}x"}) {
    // Starting from nonzero fields shows up a parser that clears or partly fills its output before
    // refusing the text.
    Guid out = untouched;
    EXPECT_FALSE(guid_from_string(bad, &out)) << bad;
    EXPECT_EQ(out, untouched) << bad;
  }
}

// One row of the conversion table: changing from to the type to must return result. Rows that fail
// leave expect empty, since it is not looked at.
struct Coercion {
  Variant from;
  VarType to;
  Result result;
  Variant expect;  // checked when the result succeeds
};

TEST(ComVariant, ConversionsAsDispatchArgumentsNeedThem) {
  // Range is judged after rounding: 2147483647.4 rounds down and fits, while 2147483647.5 is a tie
  // that goes to the even 2147483648 and overflows. A number too large for its target is an
  // overflow, but text that is not a number is a type mismatch. An empty variant converts to 0, ""
  // or false, whereas a null one is refused.
  const Coercion cases[] = {
      {Variant::i4(7), VarType::R8, S_OK, Variant::r8(7.0)},
      {Variant::r8(2.5), VarType::I4, S_OK, Variant::i4(2)},    // half to even
      {Variant::r8(3.5), VarType::I4, S_OK, Variant::i4(4)},
      {Variant::r8(-2.5), VarType::I4, S_OK, Variant::i4(-2)},
      {Variant::r8(2147483647.4), VarType::I4, S_OK, Variant::i4(2147483647)},
      {Variant::r8(2147483647.5), VarType::I4, DISP_E_OVERFLOW, {}},
      {Variant::r8(-2147483648.0), VarType::I4, S_OK, Variant::i4(-2147483647 - 1)},
      {Variant::r8(NAN), VarType::I4, DISP_E_OVERFLOW, {}},
      {Variant::i4(40000), VarType::I2, DISP_E_OVERFLOW, {}},
      {Variant::i4(-32768), VarType::I2, S_OK, Variant::i2(-32768)},
      {Variant::r8(1e300), VarType::R4, DISP_E_OVERFLOW, {}},
      {Variant::bstr(" 6200000.25 "), VarType::R8, S_OK, Variant::r8(6200000.25)},
      {Variant::bstr("+1e3"), VarType::R8, S_OK, Variant::r8(1000.0)},
      {Variant::bstr("-0.5"), VarType::I4, S_OK, Variant::i4(0)},
      {Variant::bstr("1e999"), VarType::R8, DISP_E_OVERFLOW, {}},
      {Variant::bstr("12,5"), VarType::R8, DISP_E_TYPEMISMATCH, {}},
      {Variant::bstr("abc"), VarType::R8, DISP_E_TYPEMISMATCH, {}},
      {Variant::bstr(""), VarType::R8, DISP_E_TYPEMISMATCH, {}},
      {Variant::bstr("++1"), VarType::R8, DISP_E_TYPEMISMATCH, {}},
      {Variant::bstr("1.5x"), VarType::I4, DISP_E_TYPEMISMATCH, {}},
      {Variant::bstr("TRUE"), VarType::Bool, S_OK, Variant::boolean(true)},
      {Variant::bstr("false"), VarType::Bool, S_OK, Variant::boolean(false)},
      {Variant::bstr("0"), VarType::Bool, S_OK, Variant::boolean(false)},
      {Variant::bstr("yes"), VarType::Bool, DISP_E_TYPEMISMATCH, {}},
      {Variant::boolean(true), VarType::I4, S_OK, Variant::i4(-1)},
      {Variant::boolean(true), VarType::R8, S_OK, Variant::r8(-1.0)},
      {Variant::boolean(false), VarType::Bstr, S_OK, Variant::bstr("False")},
      {Variant::boolean(true), VarType::Bstr, S_OK, Variant::bstr("True")},
      {Variant::r8(0.1), VarType::Bstr, S_OK, Variant::bstr("0.1")},  // shortest exact form
      {Variant::r8(-1234567.125), VarType::Bstr, S_OK, Variant::bstr("-1234567.125")},
      {Variant::i4(-42), VarType::Bstr, S_OK, Variant::bstr("-42")},
      {Variant::r8(2.0), VarType::Bool, S_OK, Variant::boolean(true)},
      {Variant(), VarType::R8, S_OK, Variant::r8(0.0)},
      {Variant(), VarType::Bstr, S_OK, Variant::bstr("")},
      {Variant(), VarType::Bool, S_OK, Variant::boolean(false)},
      {Variant::null(), VarType::R8, DISP_E_TYPEMISMATCH, {}},
      {Variant::null(), VarType::Bstr, DISP_E_TYPEMISMATCH, {}},
      {Variant::r8(5.0), VarType::Null, DISP_E_TYPEMISMATCH, {}},
  };
  for (const Coercion& c : cases) {
    // A value that no row expects, so a failed conversion that writes to its output is noticed.
    Variant out = Variant::bstr("unchanged");
    const Result r = c.from.change_type(c.to, &out);
    // All rows share the same check lines, so the trace is what tells which pair of types failed.
    SCOPED_TRACE(testing::Message() << "from type " << static_cast<int>(c.from.type()) << " to "
                                    << static_cast<int>(c.to));
    EXPECT_EQ(r, c.result);
    if (succeeded(c.result)) {
      EXPECT_EQ(out, c.expect);
    } else {
      EXPECT_EQ(out, Variant::bstr("unchanged"));
    }
  }
  // Text written by a number converts back to the same number.
  for (double v : {0.1, 1.0 / 3.0, -6378137.000001, 1e-300, 5e300}) {
    Variant text, back;
    ASSERT_EQ(Variant::r8(v).change_type(VarType::Bstr, &text), S_OK);
    ASSERT_EQ(text.change_type(VarType::R8, &back), S_OK);
    // Compared exactly, without a tolerance: the text has to carry enough digits to identify the
    // double, up to 17 for some values.
    EXPECT_EQ(back.as_r8(), v) << text.as_bstr();
  }
}

// Gives each test a registry location of its own. The folder name joins the process id and the
// test name, so tests running side by side do not share a file. Only the folder is created, so
// every test starts with the registry file missing.
class ComRegistryFile : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("gkcom_reg_" + std::to_string(::getpid()) + "_" +
            testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
    path_ = (dir_ / "registry").string();
    ::setenv("GEOXF_COM_REGISTRY", path_.c_str(), 1);
  }
  // The variable goes first, so that later tests do not inherit a path into the deleted folder.
  void TearDown() override {
    ::unsetenv("GEOXF_COM_REGISTRY");
    std::filesystem::remove_all(dir_);
  }
  std::filesystem::path dir_;
  std::string path_;
};

// registry_path has to read the environment on each call, because the variable changes twice
// within this test.
TEST_F(ComRegistryFile, LocationIsTheSetting) {
  EXPECT_EQ(registry_path(), path_);
  ::unsetenv("GEOXF_COM_REGISTRY");
  const char* home = std::getenv("HOME");
  if (home != nullptr && *home != '\0') {
    EXPECT_EQ(registry_path(), std::string(home) + "/.geoxf/com-registry");
  }
  ::setenv("GEOXF_COM_REGISTRY", "", 1);  // empty counts as unset
  // Only checked for not being empty, as the fallback path depends on HOME.
  EXPECT_NE(registry_path(), "");
}

TEST_F(ComRegistryFile, ValuesSurviveTheFileWithEscapes) {
  ASSERT_EQ(update_registry([](Registry& reg) {
              reg.set("CLSID/{X}", "A Control");
              // The value holds the characters the file format uses itself: backslash starts an
              // escape, tab parts key from value and newline ends an entry.
              reg.set("CLSID/{X}/InprocServer", "/p\\a th/with\ttab\nand newline");
              reg.set("CLSID/{X}/Control", "");
              reg.set("CLSID/{X}-other", "kept");
              reg.set("CLSID/{Y}", "kept too");
              return S_OK;
            }),
            S_OK);
  // A fresh Registry, so the values checked below come from the file and not from the object that
  // set them.
  Registry reg;
  ASSERT_EQ(read_registry(&reg), S_OK);
  ASSERT_NE(reg.get("CLSID/{X}/InprocServer"), nullptr);
  EXPECT_EQ(*reg.get("CLSID/{X}/InprocServer"), "/p\\a th/with\ttab\nand newline");
  // A key with an empty value is still present: get returns a pointer to "", not null.
  ASSERT_NE(reg.get("CLSID/{X}/Control"), nullptr);
  EXPECT_EQ(*reg.get("CLSID/{X}/Control"), "");
  // Counts InprocServer and Control but not the key itself, whereas erase_tree below also counts
  // the key and so returns 3.
  EXPECT_EQ(reg.keys_below("CLSID/{X}").size(), 2u);

  // A subtree goes whole, neighbours whose names only start alike stay.
  EXPECT_EQ(reg.erase_tree("CLSID/{X}"), 3u);
  EXPECT_EQ(reg.get("CLSID/{X}"), nullptr);
  ASSERT_NE(reg.get("CLSID/{X}-other"), nullptr);
  ASSERT_NE(reg.get("CLSID/{Y}"), nullptr);
}

TEST_F(ComRegistryFile, AFailingChangeLeavesTheFileAsItWas) {
  ASSERT_EQ(update_registry([](Registry& reg) { reg.set("a", "1"); return S_OK; }), S_OK);
  // The callback's error is handed back as it is, and the "2" it had already set must not reach
  // the file.
  EXPECT_EQ(update_registry([](Registry& reg) { reg.set("a", "2"); return E_FAIL; }), E_FAIL);
  Registry reg;
  ASSERT_EQ(read_registry(&reg), S_OK);
  EXPECT_EQ(*reg.get("a"), "1");
}

TEST_F(ComRegistryFile, DamagedFileIsRefusedNotHalfRead) {
  // The faults are a line without a tab, an unknown escape, an empty key and a backslash with
  // nothing after it. The first text opens with a good line, so the empty check proves that
  // entries read before the fault are dropped too.
  for (const char* content : {"good\tvalue\nno tab here\n", "k\tbad escape \\q\n", "\tvalue without key\n",
                              "k\ttrailing backslash \\\n"}) {
    // The temporary stream closes at the end of this statement, so the text is in the file before
    // it is read.
    std::ofstream(path_, std::ios::binary | std::ios::trunc) << content;
    Registry reg;
    EXPECT_EQ(read_registry(&reg), REGDB_E_READREGDB) << content;
    EXPECT_TRUE(reg.empty());
    // An update reads the file first, so damage stops it with the read error; going on would save
    // a registry that lacks the unreadable entries.
    EXPECT_EQ(update_registry([](Registry& r) { r.set("x", "y"); return S_OK; }), REGDB_E_READREGDB);
  }
}

TEST_F(ComRegistryFile, MissingFileIsEmptyAndUnwritablePlaceFails) {
  Registry reg;
  // A missing file is no error, which lets the first update create it.
  EXPECT_EQ(read_registry(&reg), S_OK);
  EXPECT_TRUE(reg.empty());
  const std::string nowhere = (dir_ / "no such folder" / "registry").string();
  ::setenv("GEOXF_COM_REGISTRY", nowhere.c_str(), 1);
  // Reading at this path counts as an empty registry, so the update gets as far as saving and
  // fails there, because the folder does not exist.
  EXPECT_EQ(update_registry([](Registry& r) { r.set("x", "y"); return S_OK; }), REGDB_E_WRITEREGDB);
}
