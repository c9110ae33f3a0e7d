// Table directory: the process-wide prefix and the lookup order of reference files.
#include "tables/tabdir.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "geokern.h"

namespace {

namespace fs = std::filesystem;

// Each case that needs a fresh process state runs in a re-executed child.
class TabDirFresh : public ::testing::Test {
 protected:
  // The threadsafe style starts the child by running the test binary again. The fast style would
  // only fork, and the child would inherit whatever prefix earlier tests had set in this process.
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// The check runs in the child, so its result can reach the parent only as the exit code: 0 for
// equal, 1 for different.
TEST_F(TabDirFresh, DefaultBeforeAnySettabdirIsEnvOrBuiltIn) {
  EXPECT_EXIT(
      {
        const char* env = std::getenv("GEOKERN_TABDIR");
        std::string want = (env != nullptr && *env != '\0') ? env : GEOKERN_DATA_DIR;
        if (want.back() != '/') want += '/';
        std::exit(want == gettabdir() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// The order of calls is the test. The first two calls come before any non-empty setting and both
// give the fallback; after "/srv/tables/" the same empty arguments return that text. The last
// comparison is between pointers, so both functions must hand out the same buffer.
TEST_F(TabDirFresh, EmptyOnFreshProcessGivesGeoidsAndIsKeptAfterwards) {
  EXPECT_EXIT(
      {
        bool ok = std::string(settabdir(nullptr)) == "/geoids/";
        ok = ok && std::string(settabdir("")) == "/geoids/";
        ok = ok && std::string(settabdir("/srv/tables/")) == "/srv/tables/";
        ok = ok && std::string(settabdir("")) == "/srv/tables/";
        ok = ok && std::string(settabdir(nullptr)) == "/srv/tables/";
        ok = ok && settabdir(nullptr) == gettabdir();
        std::exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(TabDirFresh, EmptyAfterDefaultWasReadStillGivesGeoids) {
  // Reading the default is not a caller's setting.
  EXPECT_EXIT(
      {
        (void)gettabdir();
        std::exit(std::string(settabdir("")) == "/geoids/" ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(TabDir, TextWithSeparatorIsReturnedUnchanged) {
  const char* dir = "C:\\TEMP\\GEOIDS\\";
  EXPECT_STREQ(settabdir(dir), dir);
  EXPECT_STREQ(gettabdir(), dir);
  EXPECT_STREQ(settabdir("/a/b/"), "/a/b/");  // no separator of our own is added
}

// kTabDirSize counts the terminating null, so a text of kTabDirSize - 1 characters just fits and
// one of kTabDirSize does not. A refused call returns the directory still in force.
TEST(TabDir, LongestTextFitsAndLongerIsRefusedKeepingTheDirectory) {
  settabdir("/keep/");
  std::string longest(gk::tables::kTabDirSize - 1, 'x');
  longest.back() = '/';
  EXPECT_EQ(std::string(settabdir(longest.c_str())), longest);
  std::string too_long(gk::tables::kTabDirSize, 'y');
  EXPECT_EQ(std::string(settabdir(too_long.c_str())), longest);
  settabdir("/keep/");
  EXPECT_STREQ(settabdir(too_long.c_str()), "/keep/");
}

// Lookup order: current directory first; an empty file there does not count.
class ReferenceFile : public ::testing::Test {
 protected:
  // The process id keeps test programs running at the same time apart. The old directory and
  // prefix are saved before either is changed, and the "/" is appended here because settabdir adds
  // none.
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("gk_tabdir_" + std::to_string(::getpid()));
    fs::create_directories(root_ / "cwd");
    fs::create_directories(root_ / "tab");
    old_cwd_ = fs::current_path();
    fs::current_path(root_ / "cwd");
    old_dir_ = gettabdir();
    settabdir(((root_ / "tab").string() + "/").c_str());
  }
  // The working directory is left before remove_all, since it lies inside the tree being deleted.
  void TearDown() override {
    settabdir(old_dir_.c_str());
    fs::current_path(old_cwd_);
    fs::remove_all(root_);
  }
  // The temporary stream closes at the end of the statement, so the text is in the file before a
  // lookup follows. Empty text still creates a file, of length zero.
  void write(const fs::path& p, const std::string& text) { std::ofstream(p) << text; }
  fs::path root_, old_cwd_;
  std::string old_dir_;
};

// The result is the bare name, not a full path, so it holds only while the working directory stays
// the same.
TEST_F(ReferenceFile, CurrentDirectoryWins) {
  write(root_ / "cwd" / "f.txt", "here");
  write(root_ / "tab" / "f.txt", "there");
  EXPECT_EQ(gk::tables::reference_file("f.txt"), "f.txt");
}

TEST_F(ReferenceFile, EmptyOrMissingInCurrentDirectoryFallsBackToTableDirectory) {
  write(root_ / "cwd" / "f.txt", "");
  write(root_ / "tab" / "f.txt", "there");
  EXPECT_EQ(gk::tables::reference_file("f.txt"), (root_ / "tab" / "f.txt").string());
  write(root_ / "tab" / "g.txt", "there");
  EXPECT_EQ(gk::tables::reference_file("g.txt"), (root_ / "tab" / "g.txt").string());
}

// An empty string is the sign for not found.
TEST_F(ReferenceFile, EmptyOrMissingEverywhereIsNotFound) {
  write(root_ / "cwd" / "f.txt", "");
  write(root_ / "tab" / "f.txt", "");
  EXPECT_EQ(gk::tables::reference_file("f.txt"), "");
  EXPECT_EQ(gk::tables::reference_file("nothing.txt"), "");
  fs::create_directories(root_ / "cwd" / "dir.txt");  // a directory is no file
  EXPECT_EQ(gk::tables::reference_file("dir.txt"), "");
}

}  // namespace
