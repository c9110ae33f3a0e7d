// Finding installed data from a module's file: the relative ways are tried in order, only a
// folder holding the marker counts, the result is a resolved folder with its final '/', and a
// result that does not fit is refused rather than cut.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/install_dir.hpp"

namespace {

namespace fs = std::filesystem;
namespace pf = gk::platform;

class InstallTree : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/gk_install_dir_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root_ = tmpl;
    fs::create_directories(root_ + "/lib/x86_64-linux-gnu");
    fs::create_directories(root_ + "/bin");
    fs::create_directories(root_ + "/share/geokern");
    fs::create_directories(root_ + "/share/empty");
    std::ofstream(root_ + "/share/geokern/def_grs.txt") << "grs80\n";
    std::ofstream(root_ + "/share/empty/def_grs.txt");  // empty: does not count
  }
  void TearDown() override { fs::remove_all(root_); }
  std::string root_;
};

TEST_F(InstallTree, FirstRelativeWayWithTheMarkerWins) {
  const char* const ways[] = {"../share/empty", "../share/missing", "../share/geokern", nullptr};
  char dir[512];
  ASSERT_TRUE(pf::data_dir_beside((root_ + "/lib/libGeoKern.so").c_str(), ways, "def_grs.txt",
                                  dir, sizeof dir));
  EXPECT_EQ(std::string(dir), fs::canonical(root_ + "/share/geokern").string() + "/");

  // From a multiarch library folder the way is one level longer; from bin the same as lib.
  const char* const deep[] = {"../share/geokern", "../../share/geokern", nullptr};
  ASSERT_TRUE(pf::data_dir_beside((root_ + "/lib/x86_64-linux-gnu/libGeoKern.so.0").c_str(), deep,
                                  "def_grs.txt", dir, sizeof dir));
  EXPECT_EQ(std::string(dir), fs::canonical(root_ + "/share/geokern").string() + "/");
}

TEST_F(InstallTree, NoMarkerNoFolderOrNoRoomGivesFalseAndEmpty) {
  const char* const ways[] = {"../share/empty", "../share/geokern", nullptr};
  char dir[512] = "x";
  EXPECT_FALSE(pf::data_dir_beside((root_ + "/lib/libGeoKern.so").c_str(), ways, "manager.tab",
                                   dir, sizeof dir));
  EXPECT_STREQ(dir, "");
  // A bare file name has no folder to start from.
  EXPECT_FALSE(pf::data_dir_beside("libGeoKern.so", ways, "def_grs.txt", dir, sizeof dir));
  EXPECT_FALSE(pf::data_dir_beside(nullptr, ways, "def_grs.txt", dir, sizeof dir));
  // The folder name is longer than 8 bytes: refused, never cut.
  char small[8] = "x";
  EXPECT_FALSE(pf::data_dir_beside((root_ + "/bin/geoxf").c_str(), ways, "def_grs.txt", small,
                                   sizeof small));
  EXPECT_STREQ(small, "");
}

TEST(InstallDir, OwnProgramResolvesToItsFile) {
  // This test program lives in the build tree, where no share/geokern lies beside it.
  const char* const ways[] = {"../share/geokern", nullptr};
  char dir[512] = "x";
  EXPECT_FALSE(pf::data_dir_of(reinterpret_cast<const void*>(&pf::data_dir_of), ways,
                               "def_grs.txt", dir, sizeof dir));
  EXPECT_STREQ(dir, "");
  // Its own folder holds the program itself: found through /proc/self/exe or dladdr.
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  ASSERT_GT(n, 0);
  self[n] = '\0';
  const std::string name = fs::path(self).filename().string();
  const char* const here[] = {".", nullptr};
  ASSERT_TRUE(pf::data_dir_of(reinterpret_cast<const void*>(&pf::data_dir_of), here, name.c_str(),
                              dir, sizeof dir));
  EXPECT_EQ(std::string(dir), fs::path(self).parent_path().string() + "/");
}

}  // namespace
