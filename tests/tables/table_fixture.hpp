// Test fixture of the table tests: a fresh working directory that is also the table directory,
// holding copies of the definition files and the test's own manager.tab and tables.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "geokern.h"

namespace gk::test {

// Text form of a table with node values f(b, l), rows from north to south, as tab_adm_f 'b'
// reads it; precision is the digits written per value.
template <class F>
std::string table_text(const char* name, double b0, double b1, double l0, double l1, double db,
                       double dl, const char* crd, F f, int precision = 10) {
  std::ostringstream o;
  o.precision(precision);
  o << "#" << name << "\n" << b0 << " " << b1 << " " << l0 << " " << l1 << "\n" << db << " " << dl
    << "\n#" << crd << "\n";
  for (double b = b1; b >= b0 - 1e-9; b -= db) {
    for (double l = l0; l <= l1 + 1e-9; l += dl) o << " " << f(b, l);
    o << "\n";
  }
  return o.str();
}

class TableDir : public ::testing::Test {
 protected:
  void SetUp() override {
    namespace fs = std::filesystem;
    char tmpl[] = "/tmp/gk_tables_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    for (const char* f : {"def_grs.txt", "def_dtm.txt"})
      fs::copy_file(fs::path(GEOKERN_DATA_DIR) / f, dir_ / f);
    old_cwd_ = fs::current_path();
    fs::current_path(dir_);
    old_tabdir_ = gettabdir();
    settabdir((dir_.string() + "/").c_str());
  }
  void TearDown() override {
    std::filesystem::current_path(old_cwd_);
    settabdir(old_tabdir_.c_str());
    std::filesystem::remove_all(dir_);
  }
  void write(const std::string& name, const std::string& text) const {
    std::ofstream(dir_ / name, std::ios::binary) << text;
  }
  std::string read(const std::string& name) const {
    std::ifstream in(dir_ / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }

  std::filesystem::path dir_, old_cwd_;
  std::string old_tabdir_;
};

}  // namespace gk::test
