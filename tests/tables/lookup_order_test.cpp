// Which manager.tab wins when the working directory and the table directory both hold one:
// the standard geoid list is read from the table directory first, every table look-up
// (geoid_t, and through it conv_tab and table creation) and the manager listing from the
// working directory first.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "geokern.h"

namespace {

namespace fs = std::filesystem;

// A 2 x 2 geographic geoid of float32 nodes all equal to `value` (one row block each).
std::string geoid_file(float value) {
  std::string s(64 + 2 * 16 * 4, '\0');
  const int mark = 777, datum = 4;
  const double lim[6] = {55, 56, 9, 10, 1, 1};
  std::memcpy(s.data(), &mark, 4);
  std::memcpy(s.data() + 4, lim, 48);
  std::memcpy(s.data() + 52, &datum, 4);
  for (std::size_t k = 0; k < 32; ++k) std::memcpy(s.data() + 64 + 4 * k, &value, 4);
  return s;
}

// A manager file whose standard list names `std_table`, with records of that table and of
// "both.01" (class `both_class`).
std::string manager(const std::string& std_table, int both_class) {
  return "#geoid  manager  777\nSTD  STD\nSTD list\n" + std_table + "\nstop\nREC_TABLE\n" + std_table +
         "  2  0  4  3  geo_euref89  \"" + std_table + "\"\nboth.01  " + std::to_string(both_class) +
         "  0  4  3  geo_euref89  \"both " + std::to_string(both_class) + "\"\nstop\n";
}

class LookupOrder : public ::testing::Test {
 protected:
  void SetUp() override {
    char a[] = "/tmp/gk_order_cwd_XXXXXX", b[] = "/tmp/gk_order_tab_XXXXXX";
    ASSERT_NE(mkdtemp(a), nullptr);
    ASSERT_NE(mkdtemp(b), nullptr);
    cwd_ = a;
    tab_ = b;
    for (const char* f : {"def_grs.txt", "def_dtm.txt"}) fs::copy_file(fs::path(GEOKERN_DATA_DIR) / f, tab_ / f);
    write(cwd_ / "manager.tab", manager("cwdgeo.01", 1));
    write(tab_ / "manager.tab", manager("tabgeo.01", 2));
    write(cwd_ / "cwdgeo.01", geoid_file(1.0f));
    write(tab_ / "tabgeo.01", geoid_file(2.0f));
    write(tab_ / "both.01", geoid_file(3.0f));
    old_cwd_ = fs::current_path();
    old_tabdir_ = gettabdir();
    fs::current_path(cwd_);
    settabdir((tab_.string() + "/").c_str());
  }
  void TearDown() override {
    fs::current_path(old_cwd_);
    settabdir(old_tabdir_.c_str());
    fs::remove_all(cwd_);
    fs::remove_all(tab_);
  }
  static void write(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

  fs::path cwd_, tab_, old_cwd_;
  std::string old_tabdir_;
  geoid_set set_{};
};

TEST_F(LookupOrder, StandardListComesFromTheTableDirectoryFirst) {
  char report[GK_STATUS_LNG] = "";
  ASSERT_EQ(geoid_i("STD", GEOID, &set_, report), 1) << report;
  EXPECT_STREQ(set_.tables[0].mlb, "tabgeo.01");
  geoid_c(&set_, 0, nullptr);

  // Without one in the table directory, the working directory's list is read.
  fs::remove(tab_ / "manager.tab");
  ASSERT_EQ(geoid_i("STD", GEOID, &set_, report), 1) << report;
  EXPECT_STREQ(set_.tables[0].mlb, "cwdgeo.01");
  geoid_c(&set_, 0, nullptr);
  // An empty file counts as missing.
  write(tab_ / "manager.tab", "");
  ASSERT_EQ(geoid_i("STD", GEOID, &set_, report), 1) << report;
  EXPECT_STREQ(set_.tables[0].mlb, "cwdgeo.01");
  geoid_c(&set_, 0, nullptr);
}

TEST_F(LookupOrder, TableEntriesComeFromTheWorkingDirectoryFirst) {
  tab_lab lab{};
  std::strcpy(lab.mlb, "both.01");
  char c_lab[MLBLNG] = "", descr[512] = "";
  ASSERT_EQ(geoid_t(&lab, c_lab, descr), 0);
  EXPECT_EQ(lab.compl_, 1);
  EXPECT_STREQ(descr, "both 1");

  // The table reader takes the same entry (its file lies in the table directory only).
  geo_lab g;
  ASSERT_EQ(conv_tab("both.01", nullptr, &g, ""), GEOID);
  EXPECT_EQ(g.u_t_lab.compl_, 1);
  EXPECT_EQ(g.u_t_lab.full_name, 0);
  std::fclose(g.u_t_lab.fd);

  fs::remove(cwd_ / "manager.tab");
  ASSERT_EQ(geoid_t(&lab, c_lab, descr), 0);
  EXPECT_EQ(lab.compl_, 2);
  EXPECT_STREQ(descr, "both 2");
}

TEST_F(LookupOrder, ManagerListingReadsTheWorkingDirectoryFirst) {
  const fs::path out_path = tab_ / "doc.txt";
  FILE* out = std::fopen(out_path.c_str(), "w");
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(tab_doc_f("*", out), 2);
  std::fclose(out);
  std::ifstream in(out_path);
  const std::string doc{std::istreambuf_iterator<char>(in), {}};
  EXPECT_NE(doc.find("=> cwdgeo.01"), std::string::npos) << doc;
  EXPECT_NE(doc.find("=> both 1"), std::string::npos) << doc;
  EXPECT_EQ(doc.find("tabgeo.01"), std::string::npos) << doc;
}

}  // namespace
