// The bundled ITRF data: the plate file is the one pla_adm_f builds from its committed text
// description, manager.gps holds every section with readable records, and every model lists
// the plate file's plates.
#include <cstdio>
#include <string>

#include "itrf/itrf_fixture.hpp"

namespace {

// Each test gets a fresh directory from the fixture; the bundled files appear there only after
// use_bundled(), which the first test does without because it opens the originals directly.
class BundledData : public gk::test::ItrfDir {};

TEST_F(BundledData, PlateFileIsBuiltFromItsText) {
  FILE* in = std::fopen((std::string(GEOKERN_DATA_DIR) + "/plates/itrf_plat.txt").c_str(), "r");
  ASSERT_NE(in, nullptr);
  FILE* out = std::fopen(path("rebuilt.bin").c_str(), "w+b");
  char report[GK_STATUS_LNG] = "";
  ASSERT_EQ(pla_adm_f('b', in, nullptr, out, report), 0) << report;
  // Both streams are closed before the comparison: closing flushes the rebuilt file, which is then
  // read again by name and could otherwise come up short.
  std::fclose(in);
  std::fclose(out);
  // A bundled file that cannot be opened yields an empty string, so it shows up as a mismatch
  // below.
  const std::string bundled = [] {
    std::FILE* f = std::fopen((std::string(GEOKERN_DATA_DIR) + "/itrf_plat.bin").c_str(), "rb");
    std::string s;
    char buf[4096];
    std::size_t n;
    while (f && (n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
    if (f) std::fclose(f);
    return s;
  }();
  EXPECT_EQ(read("rebuilt.bin"), bundled);
}

TEST_F(BundledData, ModelsListThePlatesOfThePlateFile) {
  use_bundled();
  int records = 0;
  FILE* f = std::fopen(path("itrf_plat.bin").c_str(), "rb");
  ASSERT_NE(f, nullptr);
  // Plates are counted by the 16-bit little-endian number that opens each 64-byte record: bytes 5
  // and 1 give 5 + 256 = 261. A zero there or a short read ends the count.
  unsigned char rec[64];
  while (std::fread(rec, 64, 1, f) == 1 && (rec[0] | rec[1] << 8) > 0) ++records;
  std::fclose(f);
  // The literal pins the file itself, while the loop ties the models to it, so adding a plate
  // means changing both this number and the models.
  EXPECT_EQ(records, 52);
  for (const char* name : {"nnr_std", "nnr_itrf20", "nnr_itrf14", "nnr_nuvel1a", "nnr_itrf00"}) {
    geo_lab m;
    ASSERT_EQ(conv_lab(name, &m, ""), PLM_LAB) << name;
    EXPECT_EQ(m.u_plm_lab.plates, records) << name;
  }
}

// Every pair of frames that manager.gps serves plans without a refusal.
TEST_F(BundledData, EveryFramePairPlans) {
  use_bundled();
  // Twenty names give 400 ordered pairs, covering both directions and each frame to itself.
  const char* frames[] = {"itrf88", "itrf89", "itrf90", "itrf91", "itrf92", "itrf93", "itrf94", "itrf96",
                          "itrf97", "itrf00", "itrf05", "itrf08", "itrf14", "itrf20", "igs97", "igs00",
                          "igs05", "igs08", "igs14", "igs20"};
  const double X[3] = {3513638.0, 778956.0, 5248216.0};
  for (const char* f : frames) {
    for (const char* g : frames) {
      const std::string a = std::string("crt_") + f + " 20200101", b = std::string("crt_") + g + " 20200101";
      geo_lab la = label(a.c_str()), lb = label(b.c_str());
      const auto o = gk::test::itrf(la, lb, X, la.u_c_lab.date_jd);
      EXPECT_EQ(o.status, 0) << f << " -> " << g << o.report;
    }
    // The European label is given no date, so the way back also passes the ITRF label's epoch.
    geo_lab la = label((std::string("crt_") + f + " 20200101").c_str()), eu = label("EU_crt_etrf89");
    const auto o = gk::test::itrf(la, eu, X, la.u_c_lab.date_jd);
    EXPECT_EQ(o.status, 0) << f << " -> etrf89" << o.report;
    const auto back = gk::test::itrf(eu, la, o.crd, la.u_c_lab.date_jd);
    EXPECT_EQ(back.status, 0) << "etrf89 -> " << f << back.report;
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(back.crd[k], X[k], 1e-6) << f;
  }
  for (const char* g : {"geoEwgs84", "geoEgr96", "DK_geoEetrf89"}) {
    geo_lab la = label("geoEitrf20 20200101"), lb = label(g);
    // Latitude and longitude are in radians, about 55.6 and 12.6 degrees, with the height in
    // metres.
    const double p[3] = {0.97, 0.22, 10.0};
    const auto o = gk::test::itrf(la, lb, p, la.u_c_lab.date_jd);
    // The national realisation needs its velocity grid, which is not shipped.
    EXPECT_EQ(o.status, std::string(g) == "DK_geoEetrf89" ? ST_TABLE_NAME : 0) << g << o.report;
  }
}

}  // namespace
