// cic and ctc: seven-parameter datum shifts and the route between base datums, against the
// EPSG Guidance Note 7-2 worked example and closed forms.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <numbers>
#include <string>

#include "engine/ctc.hpp"
#include "geokern.h"

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kArcSec = kPi / (180.0 * 3600.0);
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct Xyz {
  double x, y, z;
};

double miss(const Xyz& p, const Xyz& q) {
  return std::fmax(std::fabs(p.x - q.x), std::fmax(std::fabs(p.y - q.y), std::fabs(p.z - q.z)));
}

using Mat = double[3][3];

void matmul(const Mat& l, const Mat& r, Mat& out) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) out[i][j] = l[i][0] * r[0][j] + l[i][1] * r[1][j] + l[i][2] * r[2][j];
}

// A datum-shift record as the datum definitions hold it: rotations in the coordinate-frame
// convention (EPSG 9607), rot = R3(rz) R2(ry) R1(rx) with the elementary frame rotations.
dtm_shift make_shift(int type, double tx, double ty, double tz, double ppm, double rx_sec,
                     double ry_sec, double rz_sec) {
  const double rx = rx_sec * kArcSec, ry = ry_sec * kArcSec, rz = rz_sec * kArcSec;
  const Mat r1 = {{1, 0, 0}, {0, std::cos(rx), std::sin(rx)}, {0, -std::sin(rx), std::cos(rx)}};
  const Mat r2 = {{std::cos(ry), 0, -std::sin(ry)}, {0, 1, 0}, {std::sin(ry), 0, std::cos(ry)}};
  const Mat r3 = {{std::cos(rz), std::sin(rz), 0}, {-std::sin(rz), std::cos(rz), 0}, {0, 0, 1}};
  Mat r21, r321;
  matmul(r2, r1, r21);
  matmul(r3, r21, r321);
  dtm_shift s{};
  s.type = type;
  s.tx = tx;
  s.ty = ty;
  s.tz = tz;
  s.scale = 1.0 + ppm * 1e-6;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) s.rot[i][j] = r321[i][j];
  return s;
}

int apply(const dtm_shift& s, int direct, const Xyz& in, Xyz& out) {
  return cic(&s, direct, in.x, in.y, in.z, &out.x, &out.y, &out.z, "", nullptr);
}

// EPSG Guidance Note 7-2, Position Vector (9606) example WGS 72 -> WGS 84: tZ = +4.5 m,
// rZ = +0.554" (coordinate frame: -0.554"), dS = +0.219 ppm.
const dtm_shift kWgs72ToWgs84 = make_shift(1, 0.0, 0.0, 4.5, 0.219, 0.0, 0.0, -0.554);
constexpr Xyz kGn72Source{3657660.66, 255768.55, 5201382.11};
// Published to the cm (Xt, Yt, Zt), from unrounded input, so within 1 cm of the formula ...
constexpr Xyz kGn72TargetPublished{3657660.78, 255778.43, 5201387.75};
// ... and the note's formula, Xt = (1 + dS)(Xs - rZ Ys), Yt = (1 + dS)(rZ Xs + Ys),
// Zt = (1 + dS) Zs + tZ, evaluated from the published Xs in 40-digit decimal arithmetic
// (Python decimal), rounded to the mm.
constexpr Xyz kGn72TargetMm{3657660.774, 255778.430, 5201387.749};

TEST(Cic, EpsgGuidanceNotePositionVectorExample) {
  Xyz t{};
  ASSERT_EQ(apply(kWgs72ToWgs84, +1, kGn72Source, t), ST_OK);
  EXPECT_LT(miss(t, kGn72TargetPublished), 0.01);
  EXPECT_LT(miss(t, kGn72TargetMm), 1e-3);
}

// The whole example: WGS 72 geographic 55°N 4°E h 0 -> cartesian -> WGS 84 geographic
// 55°00'00.0896"N 4°00'00.5540"E h 3.218 m (same source).
TEST(Cic, EpsgGuidanceNoteExampleThroughGeographic) {
  geo_lab wgs72{}, wgs84{};
  wgs72.u_c_lab.lab_type = wgs84.u_c_lab.lab_type = CRD_LAB;
  wgs72.u_c_lab.a = 6378135.0;
  wgs72.u_c_lab.f = 1.0 / 298.26;
  wgs84.u_c_lab.a = 6378137.0;
  wgs84.u_c_lab.f = 1.0 / 298.257223563;
  Xyz s{}, t{};
  ASSERT_EQ(gtc(&wgs72, 1, 55.0 * kPi / 180, 4.0 * kPi / 180, 0.0, &s.x, &s.y, &s.z, "", nullptr),
            ST_OK);
  EXPECT_LT(miss(s, kGn72Source), 0.01);
  ASSERT_EQ(apply(kWgs72ToWgs84, +1, s, t), ST_OK);
  double phi, lam, h;
  ASSERT_EQ(gtc(&wgs84, -1, t.x, t.y, t.z, &phi, &lam, &h, "", nullptr), ST_OK);
  const double a = 6378137.0;
  EXPECT_NEAR(a * phi, a * (55.0 * kPi / 180 + 0.0896 * kArcSec), 0.002);
  EXPECT_NEAR(a * std::cos(phi) * lam, a * std::cos(phi) * (4.0 * kPi / 180 + 0.5540 * kArcSec),
              0.002);
  EXPECT_NEAR(h, 3.218, 1e-3);
}

// Forward then inverse (and the reverse order) returns the input within 1e-6 m; a record of
// type -1 runs the formulas the other way round.
TEST(Cic, ForwardInverseAndTypeSign) {
  const dtm_shift pos = make_shift(1, -81.1, -89.4, -115.8, -0.54, 0.485, 0.024, 0.413);
  dtm_shift neg = pos;
  neg.type = -1;
  const Xyz points[] = {{3518103.967, 784455.520, 5244544.527},
                        {-3789470.702, 4841770.411, -1690893.950},
                        {0.0, 0.0, 6356752.3},
                        {4.2e7, -1.1e7, 3e6}};
  for (const Xyz& p : points) {
    Xyz f{}, back{}, i{}, fwd_neg{}, inv_neg{};
    ASSERT_EQ(apply(pos, +1, p, f), ST_OK);
    ASSERT_EQ(apply(pos, -1, f, back), ST_OK);
    EXPECT_LT(miss(back, p), 1e-6);
    ASSERT_EQ(apply(pos, -1, p, i), ST_OK);
    ASSERT_EQ(apply(pos, +1, i, back), ST_OK);
    EXPECT_LT(miss(back, p), 1e-6);
    ASSERT_EQ(apply(neg, +1, p, fwd_neg), ST_OK);
    EXPECT_EQ(miss(fwd_neg, i), 0.0);
    ASSERT_EQ(apply(neg, -1, p, inv_neg), ST_OK);
    EXPECT_EQ(miss(inv_neg, f), 0.0);
  }
}

TEST(Cic, TypeZeroCopiesWhateverTheDirection) {
  dtm_shift none = make_shift(0, 100.0, 200.0, 300.0, 5.0, 1.0, 2.0, 3.0);
  for (int direct : {+1, -1, 0}) {
    Xyz o{};
    EXPECT_EQ(apply(none, direct, kGn72Source, o), ST_OK);
    EXPECT_EQ(miss(o, kGn72Source), 0.0);
  }
}

TEST(Cic, DirectionZeroIsProgramFault) {
  FILE* log = std::tmpfile();
  ASSERT_NE(log, nullptr);
  Xyz o{-7.0, -7.0, -7.0};
  EXPECT_EQ(cic(&kWgs72ToWgs84, 0, 1.0, 2.0, 3.0, &o.x, &o.y, &o.z, "", log), ST_PROGRAM_FAULT);
  EXPECT_EQ(miss(o, {-7.0, -7.0, -7.0}), 0.0);
  EXPECT_EQ(cic(nullptr, 1, 1.0, 2.0, 3.0, &o.x, &o.y, &o.z, "", nullptr), ST_PROGRAM_FAULT);
  std::rewind(log);
  char text[512] = {};
  std::fread(text, 1, sizeof text - 1, log);
  std::fclose(log);
  EXPECT_NE(std::string(text).find("cic(UDEFINERET RETNING)"), std::string::npos);
}

// A record whose matrix is not a rotation cannot be undone by its transpose: the control
// catches it, and the forward result is still delivered.
TEST(Cic, ControlCatchesABrokenRecordAndKeepsTheResult) {
  dtm_shift bad = make_shift(1, 10.0, 20.0, 30.0, 0.0, 0.0, 0.0, 0.0);
  bad.rot[0][0] = 1.001;
  Xyz o{};
  EXPECT_EQ(apply(bad, +1, {1e6, 2e6, 3e6}, o), ST_TOLERANCE);
  EXPECT_NEAR(o.x, 10.0 + 1.001e6, 1e-6);
  EXPECT_NEAR(o.y, 20.0 + 2e6, 1e-6);
  EXPECT_NEAR(o.z, 30.0 + 3e6, 1e-6);
}

TEST(Cic, NonFiniteInputIsAMiss) {
  for (int place = 0; place < 3; ++place) {
    double v[3] = {3.5e6, 7e5, 5.2e6};
    v[place] = kNaN;
    Xyz o{};
    EXPECT_EQ(apply(kWgs72ToWgs84, +1, {v[0], v[1], v[2]}, o), ST_TOLERANCE);
    v[place] = std::numeric_limits<double>::infinity();
    EXPECT_EQ(apply(kWgs72ToWgs84, -1, {v[0], v[1], v[2]}, o), ST_TOLERANCE);
  }
}

// ---------------------------------------------------------------------------------------
// ctc

geo_lab crd(int datum, int par_dtm = 0, const dtm_shift& own = dtm_shift{}) {
  geo_lab lab{};
  lab.u_c_lab.lab_type = CRD_LAB;
  lab.u_c_lab.cstm = 1;
  lab.u_c_lab.a = 6378137.0;
  lab.u_c_lab.f = 1.0 / 298.257222101;
  lab.u_c_lab.datum = static_cast<int16_t>(datum);
  lab.u_c_lab.par_dtm = static_cast<int16_t>(par_dtm);
  lab.u_c_lab.dtm_shift = own;
  return lab;
}

int route(const gk::engine::BaseShifts& base, const geo_lab& in, const geo_lab& out, const Xyz& p,
          Xyz& o, FILE* log = nullptr) {
  return gk::engine::ctc_route(base, &in, &out, p.x, p.y, p.z, &o.x, &o.y, &o.z, "", log);
}

constexpr Xyz kPoint{3518103.967, 784455.520, 5244544.527};

// With translations only, every route must add the ed50 or nwl9d translation when leaving
// datum 2 or 3 and subtract it when arriving there; datums 1, 4 and 5 coincide.
TEST(Ctc, RouteTableBetweenAllBaseDatums) {
  gk::engine::BaseShifts base;
  base.ed50 = make_shift(1, 100.0, 200.0, 300.0, 0.0, 0.0, 0.0, 0.0);
  base.nwl9d = make_shift(1, -10.0, -20.0, -30.0, 0.0, 0.0, 0.0, 0.0);
  auto offset = [&](int datum) {
    if (datum == 2) return Xyz{100.0, 200.0, 300.0};
    if (datum == 3) return Xyz{-10.0, -20.0, -30.0};
    return Xyz{0.0, 0.0, 0.0};
  };
  for (int from = 1; from <= 5; ++from)
    for (int to = 1; to <= 5; ++to) {
      SCOPED_TRACE(std::to_string(from) + " -> " + std::to_string(to));
      const Xyz d = offset(from), e = offset(to);
      Xyz o{};
      ASSERT_EQ(route(base, crd(from), crd(to), kPoint, o), ST_OK);
      EXPECT_LT(miss(o, {kPoint.x + d.x - e.x, kPoint.y + d.y - e.y, kPoint.z + d.z - e.z}), 1e-9);
    }
}

// Between datums 2 and 3 the order matters when the shifts scale: 2 -> 3 is ed50 forward to
// datum 1, then nwl9d inverse; 3 -> 2 the other way round.
TEST(Ctc, Ed50ToNwl9dGoesThroughDatumOne) {
  gk::engine::BaseShifts base;
  base.ed50 = make_shift(1, 100.0, 0.0, 0.0, 10.0, 0.0, 0.0, 0.0);
  base.nwl9d = make_shift(1, -10.0, 0.0, 0.0, -4.0, 0.0, 0.0, 0.0);
  const double se = 1.0 + 10e-6, sn = 1.0 - 4e-6;
  Xyz o{};
  ASSERT_EQ(route(base, crd(2), crd(3), kPoint, o), ST_OK);
  EXPECT_NEAR(o.x, (100.0 + se * kPoint.x + 10.0) / sn, 1e-8);
  EXPECT_NEAR(o.y, se * kPoint.y / sn, 1e-8);
  ASSERT_EQ(route(base, crd(3), crd(2), kPoint, o), ST_OK);
  EXPECT_NEAR(o.x, (-10.0 + sn * kPoint.x - 100.0) / se, 1e-8);
  EXPECT_NEAR(o.z, sn * kPoint.z / se, 1e-8);
}

// A base shift missing from the definitions (type 0) acts as no shift.
TEST(Ctc, MissingBaseRecordIsNoShift) {
  const gk::engine::BaseShifts none;
  Xyz o{};
  ASSERT_EQ(route(none, crd(2), crd(3), kPoint, o), ST_OK);
  EXPECT_EQ(miss(o, kPoint), 0.0);
}

// A datum above 5 goes to its parent by its own shift first; on the output side the output
// label's own shift is undone last. Checked with the Guidance Note example as a label's own
// shift (datum 7 "wgs72" with parent 1).
TEST(Ctc, OwnShiftsToAndFromTheParents) {
  const gk::engine::BaseShifts base{make_shift(1, 100.0, 200.0, 300.0, 0.0, 0.0, 0.0, 0.0),
                                    make_shift(1, -10.0, -20.0, -30.0, 0.0, 0.0, 0.0, 0.0)};
  const geo_lab wgs72 = crd(7, 1, kWgs72ToWgs84);
  Xyz o{};
  ASSERT_EQ(route(base, wgs72, crd(1), kGn72Source, o), ST_OK);
  EXPECT_LT(miss(o, kGn72TargetMm), 1e-3);
  ASSERT_EQ(route(base, crd(4), wgs72, kGn72TargetMm, o), ST_OK);
  EXPECT_LT(miss(o, kGn72Source), 1e-3);

  // Parents on base datums 2 and 3: own translation, ed50 forward, nwl9d inverse, undo own.
  const geo_lab a = crd(17, 2, make_shift(1, 1.0, 2.0, 3.0, 0.0, 0.0, 0.0, 0.0));
  const geo_lab b = crd(23, 3, make_shift(1, 0.5, 0.25, 0.125, 0.0, 0.0, 0.0, 0.0));
  ASSERT_EQ(route(base, a, b, kPoint, o), ST_OK);
  EXPECT_LT(miss(o, {kPoint.x + 1.0 + 100.0 + 10.0 - 0.5, kPoint.y + 2.0 + 200.0 + 20.0 - 0.25,
                     kPoint.z + 3.0 + 300.0 + 30.0 - 0.125}),
            1e-9);
}

// Forward then inverse returns the input within 1e-6 m, through rotating shifts on every leg.
TEST(Ctc, ThereAndBackAgain) {
  const gk::engine::BaseShifts base{make_shift(1, -81.1, -89.4, -115.8, -0.54, 0.485, 0.024, 0.413),
                                    make_shift(1, 0.0, 0.0, 4.5, 0.219, 0.0, 0.0, -0.554)};
  const geo_lab labels[] = {
      crd(1), crd(2), crd(3), crd(5),
      crd(11, 2, make_shift(1, 12.0, -3.0, 7.0, 1.5, 0.2, -0.3, 0.9)),
      crd(12, 3, make_shift(-1, -446.448, 125.157, -542.060, 20.4894, 0.1502, 0.2470, 0.8421))};
  for (const geo_lab& from : labels)
    for (const geo_lab& to : labels) {
      Xyz there{}, back{};
      ASSERT_EQ(route(base, from, to, kPoint, there), ST_OK);
      ASSERT_EQ(route(base, to, from, there, back), ST_OK);
      EXPECT_LT(miss(back, kPoint), 1e-6);
    }
}

std::string read_all(FILE* f) {
  std::string s;
  std::rewind(f);
  for (int c; (c = std::fgetc(f)) != EOF;) s.push_back(static_cast<char>(c));
  return s;
}

// Labels that are not coordinate labels, and datums that reduce to no base datum: -5 with its
// own text, out places untouched.
TEST(Ctc, RefusedLabelsAndDatums) {
  const gk::engine::BaseShifts base;
  geo_lab height = crd(1);
  height.u_hdr.lab_type = HGT_LAB;
  const geo_lab empty{};
  struct Case {
    geo_lab in, out;
    const char* text;
  };
  const Case cases[] = {
      {empty, crd(1), "ctc(input label fault)"},
      {height, crd(1), "ctc(input label fault)"},
      {crd(1), empty, "ctc(output label fault)"},
      {crd(1), height, "ctc(output label fault)"},
      // Above 5 without a shift of its own.
      {crd(8), crd(1), "ctc(unknown datum shift)"},
      {crd(1), crd(8), "ctc(unknown datum shift)"},
      // No datum (an ellipsoid-only label) or a parent outside the base datums.
      {crd(-2), crd(1), "ctc(unknown datum shift)"},
      {crd(0), crd(1), "ctc(unknown datum shift)"},
      {crd(1), crd(9, 12, make_shift(1, 1.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0)),
       "ctc(unknown datum shift)"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.text);
    FILE* log = std::tmpfile();
    ASSERT_NE(log, nullptr);
    Xyz o{-7.0, -7.0, -7.0};
    EXPECT_EQ(route(base, k.in, k.out, kPoint, o, log), ST_ILLEGAL);
    EXPECT_EQ(miss(o, {-7.0, -7.0, -7.0}), 0.0);
    const std::string text = read_all(log);
    std::fclose(log);
    EXPECT_NE(text.find(k.text), std::string::npos) << text;
    EXPECT_NE(text.find("ILLEGAL TRANSFORMATION"), std::string::npos) << text;
  }
  Xyz o{};
  EXPECT_EQ(ctc(nullptr, &empty, 1.0, 2.0, 3.0, &o.x, &o.y, &o.z, "", nullptr), ST_ILLEGAL);
}

// A failed step is reported and its result still delivered; the worst status is returned.
TEST(Ctc, FailedStepStatusIsPassedOn) {
  dtm_shift broken = make_shift(1, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0);
  broken.rot[1][1] = 1.01;
  const gk::engine::BaseShifts base{broken, dtm_shift{}};
  Xyz o{};
  EXPECT_EQ(route(base, crd(2), crd(1), kPoint, o), ST_TOLERANCE);
  EXPECT_NEAR(o.y, 1.01 * kPoint.y, 1e-6);
  Xyz nan_out{};
  EXPECT_EQ(route(base, crd(1), crd(1), {kNaN, 0.0, 0.0}, nan_out), ST_OK);
  EXPECT_EQ(route(base, crd(2), crd(1), {kNaN, 0.0, 0.0}, nan_out), ST_TOLERANCE);
}

// ctc itself, with the base shifts of the bundled def_dtm.txt (ed50: EPSG 1626 Denmark,
// nwl9d: the Guidance Note's WGS 72 -> WGS 84 set).
TEST(Ctc, BundledBaseShifts) {
  Xyz o{};
  auto run = [&o](const geo_lab& from, const geo_lab& to, const Xyz& p) {
    return ctc(&from, &to, p.x, p.y, p.z, &o.x, &o.y, &o.z, "", nullptr);
  };
  // ED50 -> ETRS89 by EPSG 1626, evaluated with the published position-vector formula
  // (public-geodetic-data.md, 7.2).
  const Xyz ed50{3518103.967, 784455.520, 5244544.527};
  const Xyz etrs89{3518020.007, 784360.409, 5244427.330};
  ASSERT_EQ(run(crd(2), crd(1), ed50), ST_OK);
  EXPECT_LT(miss(o, etrs89), 1e-3);
  ASSERT_EQ(run(crd(2), crd(4), ed50), ST_OK);
  EXPECT_LT(miss(o, etrs89), 1e-3);
  ASSERT_EQ(run(crd(5), crd(2), etrs89), ST_OK);
  EXPECT_LT(miss(o, ed50), 1e-3);
  ASSERT_EQ(run(crd(3), crd(1), kGn72Source), ST_OK);
  EXPECT_LT(miss(o, kGn72TargetMm), 1e-3);
  ASSERT_EQ(run(crd(1), crd(3), kGn72TargetMm), ST_OK);
  EXPECT_LT(miss(o, kGn72Source), 1e-3);
  // ed50 -> nwl9d and back.
  Xyz there{};
  ASSERT_EQ(run(crd(2), crd(3), ed50), ST_OK);
  there = o;
  ASSERT_EQ(run(crd(3), crd(2), there), ST_OK);
  EXPECT_LT(miss(o, ed50), 1e-6);
}

}  // namespace
