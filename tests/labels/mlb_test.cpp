// Mini-label grammar (get_mlb) and the region table (conv_rgn).
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "geokern.h"

namespace {

struct MlbCase {
  const char* text;
  int used;
  int16_t region;
  const char* main;
  char sep;  // 0: none
  const char* datum;
  int height_at;  // offset of the height label in text; -1: none
};

// Sentinel bytes behind the 32-character buffers show any overrun.
constexpr std::size_t kBuf = MLBLNG + 16;
constexpr unsigned char kFill = 0x5A;

struct Split {
  int used = -1;
  int16_t region = -7;
  int16_t sepch = -7;
  char mlb1[kBuf];
  char mlb2[kBuf];
  const char* h_mlb = reinterpret_cast<const char*>(1);
  Split() {
    std::memset(mlb1, kFill, sizeof mlb1);
    std::memset(mlb2, kFill, sizeof mlb2);
  }
  explicit Split(const char* text) : Split() { used = get_mlb(text, &region, mlb1, &sepch, mlb2, &h_mlb); }
  bool tails_intact() const {
    for (std::size_t i = MLBLNG; i < kBuf; ++i)
      if (static_cast<unsigned char>(mlb1[i]) != kFill || static_cast<unsigned char>(mlb2[i]) != kFill) return false;
    return true;
  }
};

TEST(GetMlb, SplitsMiniLabels) {
  const std::vector<MlbCase> cases = {
      {"utm32_euref89", 13, 0, "utm32", '_', "euref89", -1},
      {"DK_utm32Heuref89_h_dvr90", 24, 17483, "utm32", 'H', "euref89", 17},
      {"s34jH_h_dnn", 11, 0, "s34j", 'H', "", 6},
      {"geoEwgs84", 9, 0, "geo", 'E', "wgs84", -1},
      {"ETRS-TM32", 9, 0, "ETRS-TM32", 0, "", -1},
      {"s34j", 4, 0, "s34j", 0, "", -1},
      // A prefix the region table lacks is parsed as part of the label.
      {"XY_utm32", 8, 0, "", 'X', "y_utm32", -1},
      {"utm32Hed50", 10, 0, "utm32", 'H', "ed50", -1},
      {"ETRS-LAEA", 9, 0, "ETRS-LAEA", 0, "", -1},
      {"ETRS-LCC", 8, 0, "ETRS-LCC", 0, "", -1},
      {"ETRS-TM32Heuref89_h_dvr90", 25, 0, "ETRS-TM32", 'H', "euref89", 18},
      // Behind a bare "ETRS-" the next capital already separates.
      {"ETRS-Xeuref89", 13, 0, "ETRS-", 'X', "euref89", -1},
      {"geo_WGS84", 9, 0, "geo", '_', "wgs84", -1},
      {"FE_fk89", 7, 17989, "fk89", 0, "", -1},
      {"LI_utm34_euref89", 16, 19519, "utm34", '_', "euref89", -1},
      // Prefixes are case-sensitive: "dk" is no region, its '_' separates.
      {"dk_utm32", 8, 0, "dk", '_', "utm32", -1},
      // Only the first word counts; leading blanks are part of the length.
      {"  utm32_euref89 0sx 0m 150000sx", 15, 0, "utm32", '_', "euref89", -1},
      {"\tutm32Heuref89 h_dvr90", 14, 0, "utm32", 'H', "euref89", -1},
      {"utm32Heuref89_", 14, 0, "utm32", 'H', "euref89", 14},
      // Latin-1: the Danish capitals separate, the small letters and other high bytes do not.
      {"utm\xC6" "32", 6, 0, "utm", '\xC6', "32", -1},
      {"s\xE6\xF8\xE5\x80\xFF\xA0", 7, 0, "s\xE6\xF8\xE5\x80\xFF\xA0", 0, "", -1},
      {"geo_\xC6\xD8\xC5", 7, 0, "geo", '_', "\xC6\xD8\xC5", -1},
      {"\xC6\xD8_x", 4, 0, "", '\xC6', "\xD8_x", -1},
  };
  for (const MlbCase& c : cases) {
    SCOPED_TRACE(c.text);
    const Split s(c.text);
    EXPECT_EQ(s.used, c.used);
    EXPECT_EQ(s.region, c.region);
    EXPECT_STREQ(s.mlb1, c.main);
    EXPECT_EQ(s.sepch, static_cast<int16_t>(static_cast<unsigned char>(c.sep)));
    EXPECT_STREQ(s.mlb2, c.datum);
    if (c.height_at < 0)
      EXPECT_EQ(s.h_mlb, nullptr);
    else
      EXPECT_EQ(s.h_mlb, c.text + c.height_at);
    EXPECT_TRUE(s.tails_intact());
  }
}

TEST(GetMlb, ShortOrMissingTextGivesNothing) {
  for (const char* text : {static_cast<const char*>(nullptr), "", "s"}) {
    SCOPED_TRACE(text ? text : "(null)");
    const Split s(text);
    EXPECT_EQ(s.used, 0);
    EXPECT_EQ(s.region, 0);
    EXPECT_EQ(s.sepch, 0);
    EXPECT_STREQ(s.mlb1, "");
    EXPECT_STREQ(s.mlb2, "");
    EXPECT_EQ(s.h_mlb, nullptr);
  }
}

// A part that would not fit its 32-character buffer is refused, never cut or overrun.
TEST(GetMlb, PartsTooLongForTheBuffersAreRefused) {
  const std::string p31(31, 'a'), p32(32, 'a');
  struct Case {
    std::string text;
    bool accepted;
  };
  const std::vector<Case> cases = {
      {p31, true},
      {p32, false},
      {p31 + "_" + p31, true},
      {p31 + "_" + p32, false},
      {p32 + "_x", false},
      {"DK_" + p31 + "H" + p31 + "_" + std::string(200, 'h'), true},  // the height label is not copied
      {"utm32H" + p32 + "_h_dvr90", false},
      {std::string(1000, 'x'), false},
      {std::string(1000, '\xFF'), false},
      {std::string(1000, '\xC6'), false},  // 999-character datum part
      {"utm32_euref89 " + std::string(1000, 'x'), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 40));
    const Split s(c.text.c_str());
    EXPECT_TRUE(s.tails_intact());
    if (c.accepted) {
      EXPECT_GT(s.used, 0);
      EXPECT_LT(std::strlen(s.mlb1), static_cast<std::size_t>(MLBLNG));
    } else {
      EXPECT_EQ(s.used, 0);
      EXPECT_EQ(s.region, 0);
      EXPECT_EQ(s.sepch, 0);
      EXPECT_STREQ(s.mlb1, "");
      EXPECT_STREQ(s.mlb2, "");
      EXPECT_EQ(s.h_mlb, nullptr);
    }
  }
  const Split full((p31 + "_" + p31).c_str());
  EXPECT_EQ(std::string(full.mlb1), p31);
  EXPECT_EQ(std::string(full.mlb2), p31);
}

struct RgnCase {
  int16_t nr;
  const char* prefix_in;  // for nr -1
  int16_t result;
  const char* prefix;
  const char* name;
};

TEST(ConvRgn, LooksUpNumbersAndPrefixes) {
  const std::vector<RgnCase> cases = {
      {17483, nullptr, 17483, "DK", "Denmark"},
      {21322, nullptr, 21322, "SJ", "S\xF8nderjylland"},
      {29025, nullptr, 29025, "QA", "Qatar"},
      {12345, nullptr, -1, "", ""},
      {-2, nullptr, -1, "", ""},
      {0, nullptr, 0, "", ""},
      {-1, "DK", 17483, "DK", "Denmark"},
      {-1, "LI", 19519, "LI", "Lithuania"},
      {-1, "SV", 21334, "SV", "Sweeden"},
      {-1, "NL", 20044, "NL", "The Netherlands"},
      {-1, "dk", -1, "dk", ""},
      {-1, "D", -1, "D", ""},
      {-1, "DKX", -1, "DKX", ""},
      {-1, "", -1, "", ""},
  };
  for (const RgnCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.nr) + " " + (c.prefix_in ? c.prefix_in : ""));
    char prefix[8] = "zz";
    char name[64] = "stale";
    if (c.prefix_in) std::strcpy(prefix, c.prefix_in);
    EXPECT_EQ(conv_rgn(c.nr, prefix, name), c.result);
    EXPECT_STREQ(prefix, c.prefix);
    EXPECT_STREQ(name, c.name);
  }
}

// The listing walks the whole table once, then starts again; every listed prefix looks up
// its own number both ways.
TEST(ConvRgn, ListingModeWalksTheTable) {
  char q[4] = "?";
  char line[64];
  std::vector<std::string> lines;
  std::set<std::string> prefixes;
  for (int guard = 0; guard < 100; ++guard) {
    const int16_t v = conv_rgn(-1, q, line);
    if (v == 0) break;
    lines.emplace_back(line);
    const std::string p = lines.back().substr(1, 2);
    EXPECT_EQ(v, static_cast<unsigned char>(p[0]) + 256 * static_cast<unsigned char>(p[1])) << p;
    prefixes.insert(p);
    char pin[4], pout[4], name[32];
    std::strcpy(pin, p.c_str());
    const int16_t nr = conv_rgn(-1, pin, name);
    ASSERT_GT(nr, 0) << p;
    EXPECT_EQ(conv_rgn(nr, pout, name), nr);
    EXPECT_EQ(std::string(pout), p);
    EXPECT_EQ(lines.back().substr(lines.back().size() - 6), std::to_string(nr) + ")");
  }
  EXPECT_EQ(lines.size(), 22u);
  EXPECT_EQ(prefixes.size(), 22u);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), " DK     Denmark            (= 19268, 17483)");
  EXPECT_EQ(lines.back(), " US     USA                (= 21333, 21843)");
  // After the end the listing starts at the first entry again.
  EXPECT_EQ(conv_rgn(-1, q, line), 19268);
  EXPECT_EQ(std::string(line), lines.front());
  while (conv_rgn(-1, q, line) != 0) {
  }
}

}  // namespace
