// geoxf --shp and --dsfl: the built program on fixture files, its messages and exit statuses.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "translators_fixture.hpp"

namespace {

using gk::test::slurp;
using gk::test::spit;

// The built program lies beside this test program.
std::string geoxf_path() {
  char self[PATH_MAX] = "";
  const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  std::string dir = n > 0 ? std::string(self, static_cast<std::size_t>(n)) : std::string();
  return dir.substr(0, dir.rfind('/')) + "/geoxf";
}

class GeoxfTranslate : public gk::test::ScratchDir {
 protected:
  void SetUp() override {
    ScratchDir::SetUp();
    ASSERT_EQ(::access(geoxf_path().c_str(), X_OK), 0) << "build the geoxf program first";
  }
  // Runs geoxf with args (trusted test texts); standard output and error in out_, err_.
  int geoxf(const std::string& args) {
    const std::string cmd = "cd '" + dir_.string() + "' && GEOKERN_TABDIR=" GEOKERN_DATA_DIR "/ " +
                            geoxf_path() + " " + args + " >stdout 2>stderr";
    const int st = std::system(cmd.c_str());
    out_ = slurp(dir_ / "stdout");
    err_ = slurp(dir_ / "stderr");
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  }
  std::string out_, err_;
};

TEST_F(GeoxfTranslate, Shapefile) {
  copy_set("linez", "in");
  EXPECT_EQ(geoxf("--shp utm32Eeuref89 utm33Eeuref89 in.shp out.shp"), 0) << err_;
  EXPECT_EQ(out_, "out.shp: 7 points\n");
  const geo_lab a = gk::test::label("utm32Eeuref89"), b = gk::test::label("utm33Eeuref89");
  int count = 0;
  char msg[GK_TRANSLATE_MSG_LNG];
  ASSERT_EQ(vokshp_tr(path("in.shp").c_str(), path("ref.shp").c_str(), 0, &a, &b, &count, msg), 7);
  EXPECT_EQ(slurp(dir_ / "out.shp"), slurp(dir_ / "ref.shp"));
  EXPECT_EQ(slurp(dir_ / "out.prj"), slurp(dir_ / "ref.prj"));
  // -2: the Z values as they are (here the same, one datum), and a table directory
  EXPECT_EQ(geoxf("--shp -2 -d " GEOKERN_DATA_DIR " utm32Eeuref89 utm33Eeuref89 in.shp flat.shp"), 0) << err_;
  // a missing input: the core's message, exit 1
  EXPECT_EQ(geoxf("--shp utm32_euref89 utm33_euref89 none.shp x.shp"), 1);
  EXPECT_EQ(err_, "geoxf: none.shp: not transformed (-98):\n  Input file not found: none.shp\n");
  // a data set without a .prj text: kept, and said so
  EXPECT_EQ(geoxf("--shp utm32_euref89 mrc0_euref89 in.shp m.shp"), 1);
  EXPECT_EQ(err_, "geoxf: m.shp written without a .prj file:\n  geo_lab unknown shape.prj format\n");
  EXPECT_TRUE(std::filesystem::exists(dir_ / "m.shp"));
  // usage errors
  EXPECT_EQ(geoxf("--shp utm32_euref89 in.shp out.shp"), 2);
  EXPECT_EQ(geoxf("--shp -x utm32_euref89 utm33_euref89 in.shp out.shp"), 2);
  EXPECT_EQ(geoxf("--shp h_dvr90 utm33_euref89 in.shp out.shp"), 2);
  EXPECT_NE(err_.find("\"h_dvr90\" is not a coordinate label"), std::string::npos) << err_;
}

TEST_F(GeoxfTranslate, Dsfl) {
  spit(dir_ / "in.dsfl", "%H1 U32E\n%H3 NE\n%T1 6175000 719000\n");
  EXPECT_EQ(geoxf("--dsfl utm33_euref89 in.dsfl out.dsfl"), 0) << err_;
  EXPECT_EQ(out_, "");
  EXPECT_EQ(slurp(dir_ / "out.dsfl").rfind("%H1    U33E\n%H3    NE\n%T1    6172373.289 341691.206\n", 0), 0u);
  spit(dir_ / "bad.dsfl", "%H1 U32E\n%H3 NE\n%T1 6175000\n");
  EXPECT_EQ(geoxf("--dsfl utm33_euref89 bad.dsfl out.dsfl"), 1);
  EXPECT_EQ(err_,
            "geoxf: bad.dsfl: translated with errors (-68):\n  Height missing/requested\n  Errors detected:\n"
            "  Syntax Errors : 1\n");
  EXPECT_EQ(geoxf("--dsfl utm33_euref89 in.dsfl"), 2);
  EXPECT_EQ(geoxf("--dsfl -2 utm33_euref89 in.dsfl out.dsfl"), 2);
}

TEST_F(GeoxfTranslate, HelpNamesTheTranslators) {
  EXPECT_EQ(geoxf("-h"), 0);
  EXPECT_NE(out_.find("geoxf --shp [-2] [-d DIR] FROM TO IN.shp OUT.shp"), std::string::npos);
  EXPECT_NE(out_.find("geoxf --dsfl [-d DIR] TO IN.dsfl OUT.dsfl"), std::string::npos);
  EXPECT_NE(out_.find("File translators:"), std::string::npos);
}

}  // namespace
