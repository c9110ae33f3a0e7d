// Label checksums: weighted byte sums and the coordinate-label twins.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

#include "geokern.h"

namespace {

// The record layout is shared with every label file and checksum: pin the offsets that the
// checksum weights depend on.
static_assert(offsetof(crd_lab, mlb) == 4);
static_assert(offsetof(crd_lab, sepix) == 36);
static_assert(offsetof(crd_lab, region) == 44);
static_assert(offsetof(crd_lab, ncoord) == 46);
static_assert(offsetof(crd_lab, a) == 64);
static_assert(offsetof(crd_lab, h_ix) == offsetof(crd_lab, ch_sum) + 4);
static_assert(offsetof(crd_lab, h_dtm) == offsetof(crd_lab, h_ix) + 6);
static_assert(offsetof(crd_lab, ch_tsum) == offsetof(crd_lab, ch_xsum) + 4);

// A hand-built coordinate label, zero-initialised so padding never counts. mlb holds the
// main part, the separator at sepix and the datum part, as the reader stores it.
geo_lab utm32(const char* mlb, int16_t sepix, int16_t ncoord) {
  geo_lab g;
  std::memset(&g, 0, sizeof g);
  crd_lab& c = g.u_c_lab;
  c.lab_type = CRD_LAB;
  c.version = 4;
  std::strcpy(c.mlb, mlb);
  c.sepix = sepix;
  c.compl_ = 1;
  c.cstm = 3;
  c.mode = 1;
  c.ncoord = ncoord;
  c.ellipsoid = 1;
  c.datum = 6;
  c.a = 6378137.0;
  c.f = 1.0 / 298.257222101;
  c.L0 = 9.0 * 3.14159265358979323846 / 180.0;
  c.E0 = 500000.0;
  c.scale = 0.9996;
  c.date = -1.0;
  c.date_jd = -36525.0;
  return g;
}

int32_t checksum(geo_lab& g) { return labchsum(&g, &g.u_c_lab.ch_sum); }

TEST(Labchsum, OtherKindsAreThePlainWeightedSum) {
  geo_lab g;
  std::memset(&g, 0, sizeof g);
  g.u_hdr.lab_type = HGT_LAB;
  g.u_hdr.version = 4;
  g.u_hdr.mlb[0] = '\xFF';  // bytes count as signed
  const auto* base = reinterpret_cast<const unsigned char*>(&g);
  // Bytes 2, 0, 4, 0, -1 at offsets 0..4 (little-endian int16 fields).
  EXPECT_EQ(labchsum(&g, reinterpret_cast<const int32_t*>(base + 4)), 1000 * 2 + 1002 * 4);
  EXPECT_EQ(labchsum(&g, reinterpret_cast<const int32_t*>(base + 5)), 1000 * 2 + 1002 * 4 - 1004);
  EXPECT_EQ(labchsum(&g, reinterpret_cast<const int32_t*>(base)), 0);
}

TEST(Labchsum, SeparatorTermIsTakenOut) {
  geo_lab g;
  std::memset(&g, 0, sizeof g);
  crd_lab& c = g.u_c_lab;
  c.lab_type = CRD_LAB;
  std::strcpy(c.mlb, "a_b");
  c.sepix = 1;
  c.ncoord = 3;  // counted as 2
  const int32_t sepix_term = 1036 * 1;
  const int32_t s = 1000 * 1 + 1004 * 'a' + 1005 * '_' + 1006 * 'b' + sepix_term + 1046 * 2;
  EXPECT_EQ(checksum(g), s - 1005 * '_');
  EXPECT_EQ(c.ch_tsum, s);
  EXPECT_EQ(c.ch_xsum, 1005 * '_');
  EXPECT_EQ(c.ncoord, 3);
}

TEST(Labchsum, TwoDAndThreeDTwinsShareChSum) {
  geo_lab two = utm32("utm32_euref89", 5, 2);
  geo_lab three = utm32("utm32Eeuref89", 5, 3);
  two.u_c_lab.ch_sum = checksum(two);
  three.u_c_lab.ch_sum = checksum(three);
  EXPECT_EQ(two.u_c_lab.ch_sum, three.u_c_lab.ch_sum);
  EXPECT_NE(two.u_c_lab.ch_tsum, three.u_c_lab.ch_tsum);
  EXPECT_EQ(two.u_c_lab.ch_xsum, 1009 * '_');
  EXPECT_EQ(three.u_c_lab.ch_xsum, 1009 * 'E');
  EXPECT_EQ(three.u_c_lab.ncoord, 3);
  // Stored checksum fields are not part of the sum: a second call gives the same result.
  EXPECT_EQ(checksum(three), three.u_c_lab.ch_sum);

  // Any change of the horizontal system changes ch_sum.
  geo_lab other = utm32("utm32_euref89", 5, 2);
  other.u_c_lab.E0 = 400000.0;
  EXPECT_NE(checksum(other), two.u_c_lab.ch_sum);
  geo_lab zone33 = utm32("utm33_euref89", 5, 2);
  EXPECT_NE(checksum(zone33), two.u_c_lab.ch_sum);
}

// Joins a height label as the label reader does: "_" and its text behind the datum part.
geo_lab utm32_with_height(const char* height, int16_t h_cstm, int16_t h_mode, int16_t h_dtm) {
  geo_lab g = utm32("utm32Heuref89", 5, 3);
  crd_lab& c = g.u_c_lab;
  c.h_ix = static_cast<int16_t>(std::strlen(c.mlb) + 1);
  std::strcat(c.mlb, "_");
  std::strcat(c.mlb, height);
  c.h_cstm = h_cstm;
  c.h_mode = h_mode;
  c.h_dtm = h_dtm;
  return g;
}

TEST(Labchsum, JoinedHeightCountsOnlyThroughItsKindVariantAndDatum) {
  geo_lab dvr90 = utm32_with_height("h_dvr90", 33, 0, 202);
  geo_lab renamed = utm32_with_height("h_xyz", 33, 0, 202);
  geo_lab dnn = utm32_with_height("h_dnn", 33, 0, 201);
  const int32_t sum = checksum(dvr90);
  EXPECT_EQ(dvr90.u_c_lab.ncoord, 3);

  // The height text itself never counts.
  EXPECT_EQ(checksum(renamed), sum);
  EXPECT_EQ(renamed.u_c_lab.ch_tsum, dvr90.u_c_lab.ch_tsum);
  EXPECT_EQ(renamed.u_c_lab.ch_xsum, dvr90.u_c_lab.ch_xsum);

  // Another height datum: same horizontal checksum, another total.
  EXPECT_EQ(checksum(dnn), sum);
  EXPECT_NE(dnn.u_c_lab.ch_tsum, dvr90.u_c_lab.ch_tsum);

  // H: bytes of h_cstm, h_mode, h_dtm (33, 0 | 0, 0 | 202 = -54 signed, 0) weighted 1000..1005.
  const int32_t h = 1000 * 33 + 1004 * -54;
  EXPECT_EQ(dvr90.u_c_lab.ch_xsum, h);
  EXPECT_EQ(dvr90.u_c_lab.ch_tsum - h, sum + 1009 * 'H');

  // The same sum from first principles: the record without the joined text and without
  // the low byte of sepix, ncoord counted as 2, the separator's term taken out.
  geo_lab bare = utm32("utm32Heuref89", 0, 2);
  const auto* rec = reinterpret_cast<const unsigned char*>(&bare);
  int64_t s = 0;
  for (std::size_t k = 0; k < offsetof(crd_lab, ch_sum); ++k) s += (1000 + static_cast<int64_t>(k)) * static_cast<signed char>(rec[k]);
  EXPECT_EQ(sum, s - 1009 * 'H');
}

TEST(Labchsum, OutOfRangeIndicesStayInsideTheRecord) {
  geo_lab g = utm32_with_height("h_dvr90", 33, 0, 202);
  g.u_c_lab.h_ix = 30000;
  checksum(g);
  g.u_c_lab.h_ix = -5;
  checksum(g);
  geo_lab bad = utm32("utm32_euref89", 5, 2);
  bad.u_c_lab.sepix = -3;
  const int32_t s = checksum(bad);
  EXPECT_EQ(bad.u_c_lab.ch_xsum, 0);
  EXPECT_EQ(s, bad.u_c_lab.ch_tsum);
  bad.u_c_lab.sepix = 4000;
  checksum(bad);
  EXPECT_EQ(labchsum(nullptr, nullptr), 0);
}

}  // namespace
