// Planning (set_itrf_c) and the transformations that depend on the plan's choices, on a small
// manager.gps of the test whose parameters are round numbers: chains forwards and backwards,
// links, the IGS link, European ETRF89, the defaults of the model names, intra-plate
// velocities from a grid made in the test, and the statuses of every refusal.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "itrf/itrf_fixture.hpp"

namespace {

using gk::test::days_of;
using gk::test::gps_record;
using gk::test::itrf;
using gk::test::ItrfOut;
using gk::test::kDeg;
using gk::test::kMas;

constexpr double kYear = 365.25;

std::string links() {
  return "#linktab  manager  878\n* links ;\nREC_TABLE\n" +
         gps_record("DK_etrf89_itrf00", "Denmark, 19940915", "19950101", "1cm  2cm  3cm  1ppb  0.1mas  0.2mas  0.3mas") +
         gps_record("GR_gr96_itrf94", "Greenland, 19960814", "19960814", "0  0  0  0  0  0  0") +
         gps_record("wgs84_itrf08", "WGS 84", "20100101", "10cm  0  0  0  0  0  0") +
         gps_record("igs05_itrf05", "IGS05, 20050101", "20050101", "1mm  2mm  3mm  0.5ppb  0  0  0",
                    "0.1mm  0.2mm  0.3mm  0  0  0  0") +
         "stop\n";
}
std::string igs() {
  return "#igstab  manager  877\nREC_TABLE\n" +
         gps_record("igs00_igs05", "IGS", "20000101", "5mm  0  0  0  0  0  0", "1mm  0  0  0  0  0  0") +
         gps_record("igs05_igs08", "IGS", "20050101", "0  5mm  0  0  0  0  0", "0  1mm  0  0  0  0  0") + "stop\n";
}
std::string itrfs() {
  return "#itrftab  manager  876\nREC_TABLE\n" +
         gps_record("itrf97_itrf00", "ITRF", "19970101", "1cm  1cm  1cm  1ppb  0.1mas  0  0", "1mm  0  0  0.1ppb  0  0  0") +
         gps_record("itrf00_itrf05", "ITRF", "20000101", "2cm  0  0  0  0  0.2mas  0", "0  2mm  0  0  0  0.01mas  0") +
         gps_record("itrf05_itrf08", "ITRF", "20000101", "0  0  3cm  0  0  0  0.3mas", "0  0  3mm  0  0  0  0") +
         "stop\n";
}
std::string etrfs() {
  return "#etrftab  manager  875\nREC_TABLE\n" +
         gps_record("itrf00_etrf89", "ETRF", "19890101", "5cm  5cm  -5cm  0  0  0  0", "0  0  0  0  0.1mas  0.5mas  -0.8mas") +
         gps_record("itrf05_etrf89", "ETRF", "19890101", "6cm  6cm  -6cm  0  0  0  0", "0  0  0  0  0.1mas  0.5mas  -0.8mas") +
         "stop\n";
}
std::string models() {
  return "#nnr_itrf00  manager  874\nREC_TABLE\nEURA\nf\nf\n-0.1mas  -0.5mas  0.8mas\nstop\n"
         "#nnr_other  manager  874\nREC_TABLE\nOTHER\nf\nf\n0  0  1mas\nstop\n";
}
const char* kPlates = "# geo_euref89\n 1  4  0dg  40dg  70dg  -20dg  40dg\n 0\n 1\n -1z\n 0\n 1\n -1z\n 0\n";

// One set_itrf_c call with every output.
struct Plan {
  int result = 0;
  itrf_plan plan{};
  int vel_out = -1, plm_need = -1, ipl_code = -1;
  double plm_dt = 0, ipl_dt = 0, t_in = 0;
  char plm_name[MLBLNG] = "", ipl_name[MLBLNG] = "";
  char plm_loaded[MLBLNG] = "", ipl_loaded[MLBLNG] = "";
  char report[GK_STATUS_LNG] = "";
};

class Planning : public gk::test::ItrfDir {
 protected:
  void SetUp() override {
    ItrfDir::SetUp();
    write("manager.gps", links() + igs() + itrfs() + etrfs() + models() + "#stop  manager  871\n");
    ASSERT_EQ(make_plates(kPlates), 0);
  }
  void TearDown() override {
    if (plm_.u_plm_lab.fd != nullptr) std::fclose(plm_.u_plm_lab.fd);
    tab3d_c(&set_);
    ItrfDir::TearDown();
  }
  Plan plan(geo_lab& in, geo_lab& out, double t_in, const char* plm = "", const char* ipl = "", int flag = 0) {
    Plan p;
    p.t_in = t_in;
    std::snprintf(p.plm_name, sizeof p.plm_name, "%s", plm);
    std::snprintf(p.ipl_name, sizeof p.ipl_name, "%s", ipl);
    std::snprintf(p.plm_loaded, sizeof p.plm_loaded, "%s", loaded_plm_);
    std::snprintf(p.ipl_loaded, sizeof p.ipl_loaded, "%s", loaded_ipl_);
    p.result = set_itrf_c(&in, &out, &p.t_in, flag, &p.vel_out, &p.plan, p.plm_name, &plm_, plates_, p.ipl_name, &set_,
                          &ipl_lab_, &p.plm_need, &p.ipl_code, &p.plm_dt, &p.ipl_dt, p.plm_loaded, p.ipl_loaded, p.report);
    std::snprintf(loaded_plm_, sizeof loaded_plm_, "%s", p.plm_loaded);
    std::snprintf(loaded_ipl_, sizeof loaded_ipl_, "%s", p.ipl_loaded);
    return p;
  }
  // A velocity grid of constant north, east and up velocities (mm/yr) over 50..60 N, 0..20 E.
  void make_grid(double vn, double ve, double vu) {
    auto text = [](double v) {
      return gk::test::table_text("velgrid.01", 50, 60, 0, 20, 1, 1, "geo_euref89", [v](double, double) { return v; });
    };
    write("velgrid.01Ex", text(ve));
    write("velgrid.01Hx", text(vu));
    write("in.txt", text(vn));
    FILE* in = std::fopen(path("in.txt").c_str(), "r");
    char report[GK_STATUS_LNG] = "";
    ASSERT_EQ(tab_adm_f("velgrid.01", 'b', 0, 1, (dir_.string() + "/").c_str(), in, nullptr, report), 0) << report;
    std::fclose(in);
  }
  static void expect_par(const hlm_par& p, double tx, double ty, double tz, double ds, double rx, double ry, double rz,
                         const char* what) {
    EXPECT_NEAR(p.tx, tx, 1e-12) << what;
    EXPECT_NEAR(p.ty, ty, 1e-12) << what;
    EXPECT_NEAR(p.tz, tz, 1e-12) << what;
    EXPECT_NEAR(p.ds, ds, 1e-18) << what;
    EXPECT_NEAR(p.rx, rx, 1e-18) << what;
    EXPECT_NEAR(p.ry, ry, 1e-18) << what;
    EXPECT_NEAR(p.rz, rz, 1e-18) << what;
  }
  geo_lab plm_{};
  plate_info plates_[GK_PLATES]{};
  tab3d_set set_{};
  geo_lab ipl_lab_{};
  char loaded_plm_[MLBLNG] = "", loaded_ipl_[MLBLNG] = "";
};

// itrf97 to itrf05: the chain read forwards at the input epoch; back: read at the output
// epoch and negated, rates too; equal years: nothing.
TEST_F(Planning, ChainsForwardsAndBack) {
  geo_lab a = label("crt_itrf97 20100101"), b = label("crt_itrf05 20200101");
  const double t = a.u_c_lab.date_jd, u = b.u_c_lab.date_jd;
  Plan p = plan(a, b, t);
  ASSERT_EQ(p.result, 1) << p.report;
  EXPECT_EQ(p.plan.step[0], ITRF_STEP_ITRF);
  EXPECT_EQ(p.plan.step[1], 0);
  EXPECT_STREQ(p.plan.itrf_hlm.name, "itrf97_itrf05");
  const double d1 = (t - days_of(19970101)) / kYear, d2 = (t - days_of(20000101)) / kYear;
  expect_par(p.plan.itrf_hlm, 0.01 + 0.001 * d1 + 0.02, 0.01 + 0.002 * d2, 0.01, 1e-9 + 0.1e-9 * d1, 0.1 * kMas,
             0.2 * kMas + 0.01 * kMas * d2, 0, "forwards");
  expect_par(p.plan.itrf_rate, 0.001, 0.002, 0, 0.1e-9, 0, 0.01 * kMas, 0, "forward rates");
  EXPECT_EQ(p.vel_out, 0);
  EXPECT_EQ(p.plm_need, 0);
  EXPECT_EQ(p.ipl_code, 0);
  EXPECT_NEAR(p.plm_dt, u - t, 1e-9);

  Plan q = plan(b, a, u);
  ASSERT_EQ(q.result, 1) << q.report;
  const double e1 = (t - days_of(19970101)) / kYear, e2 = (t - days_of(20000101)) / kYear;  // output epoch
  expect_par(q.plan.itrf_hlm, -(0.01 + 0.001 * e1 + 0.02), -(0.01 + 0.002 * e2), -0.01, -(1e-9 + 0.1e-9 * e1),
             -0.1 * kMas, -(0.2 * kMas + 0.01 * kMas * e2), 0, "back");
  expect_par(q.plan.itrf_rate, -0.001, -0.002, 0, -0.1e-9, 0, -0.01 * kMas, 0, "back rates");

  geo_lab c = label("geoEitrf05 20100101");
  EXPECT_EQ(plan(b, c, u).result, 0);
}

// Links: a national input goes through its link, negated, at the link's reference epoch; the
// model and grid names take the national defaults; GR96 and WGS 84 links.
TEST_F(Planning, Links) {
  geo_lab dk = label("DK_crt_etrf89"), o5 = label("crt_itrf05 20200101");
  Plan p = plan(dk, o5, days_of(20200101));
  // The default velocity grid is not here.
  EXPECT_EQ(p.result, ST_TABLE_NAME);
  EXPECT_STREQ(p.plm_name, "nnr_itrf00");
  EXPECT_STREQ(p.ipl_name, "nkgrf03vel.01");
  EXPECT_NE(std::string(p.report).find("unknown intra plate: nkgrf03vel.01"), std::string::npos) << p.report;

  make_grid(1, 2, 3);
  p = plan(dk, o5, days_of(20200101), "", "velgrid.01");
  ASSERT_EQ(p.result, 2) << p.report;
  EXPECT_EQ(p.plan.step[0], ITRF_STEP_IN);
  EXPECT_EQ(p.plan.step[1], ITRF_STEP_ITRF);
  EXPECT_STREQ(p.plan.itrf_hlm.name, "itrf00_itrf05");
  expect_par(p.plan.in_hlm, -0.01, -0.02, -0.03, -1e-9, -0.1 * kMas, -0.2 * kMas, -0.3 * kMas, "national link");
  EXPECT_STREQ(p.plan.in_hlm.name, "DK_etrf89_itrf00");
  EXPECT_DOUBLE_EQ(p.plan.ep_in, days_of(19940915));
  EXPECT_DOUBLE_EQ(p.plan.ep_ref, days_of(19950101));
  EXPECT_DOUBLE_EQ(p.t_in, days_of(19950101));
  EXPECT_DOUBLE_EQ(dk.u_c_lab.date_jd, days_of(19950101));
  EXPECT_EQ(dk.u_c_lab.date, 199501010100.0);  // packed with time zone 1
  EXPECT_EQ(p.ipl_code, 1);
  EXPECT_DOUBLE_EQ(p.ipl_dt, days_of(20200101) - days_of(19940915));
  EXPECT_DOUBLE_EQ(p.plm_dt, days_of(20200101) - days_of(19950101));
  EXPECT_EQ(p.plm_need, 1);
  EXPECT_STREQ(p.plm_loaded, "nnr_itrf00");
  EXPECT_STREQ(p.ipl_loaded, "velgrid.01");
  EXPECT_STREQ(ipl_lab_.u_c_lab.mlb, "geo_euref89");

  // GR96 against ETRF, European ETRF89 against a national realisation: refused.
  geo_lab gr = label("geoEgr96"), eu = label("EU_geoEetrf89"), etrf = label("crt_etrf89"), dk2 = label("DK_crt_etrf89");
  EXPECT_EQ(plan(gr, eu, 0.0).result, ST_ILLEGAL);
  EXPECT_EQ(plan(dk2, gr, 0.0).result, ST_ILLEGAL);
  EXPECT_EQ(plan(eu, dk2, 0.0).result, ST_ILLEGAL);
  EXPECT_EQ(plan(dk2, eu, 0.0).result, ST_ILLEGAL);
  // An ETRF label of no realisation that a link reaches.
  p = plan(etrf, o5, 0.0);
  EXPECT_EQ(p.result, ST_ILLEGAL);
  EXPECT_NE(std::string(p.report).find("set_itrf_c"), std::string::npos);

  // WGS 84 output: ITRF step to its link's year, then the link; the epoch stays.
  geo_lab w = label("geoEwgs84");
  p = plan(o5, w, days_of(20200101));
  ASSERT_EQ(p.result, 2) << p.report;
  EXPECT_EQ(p.plan.step[0], ITRF_STEP_ITRF);
  EXPECT_EQ(p.plan.step[1], ITRF_STEP_OUT);
  EXPECT_STREQ(p.plan.itrf_hlm.name, "itrf05_itrf08");
  expect_par(p.plan.out_hlm, 0.1, 0, 0, 0, 0, 0, 0, "wgs84 link");
  // GR96 input: its link's epoch replaces the input epoch; the standard model is asked for.
  p = plan(gr, o5, days_of(20200101));
  EXPECT_EQ(p.result, ST_ITRF_NONE);  // no chain from ITRF94 here
  EXPECT_STREQ(p.plm_name, "nnr_std");
}

// The IGS link acts inside the IGS step, with it for an IGS input, against it for an IGS
// output, evaluated from its realisation epoch.
TEST_F(Planning, IgsLink) {
  geo_lab i0 = label("crt_igs00 20150101"), o8 = label("crt_itrf08 20150101");
  const double t = i0.u_c_lab.date_jd;
  Plan p = plan(i0, o8, t);
  ASSERT_EQ(p.result, 2) << p.report;
  EXPECT_EQ(p.plan.step[0], ITRF_STEP_IGS);
  EXPECT_EQ(p.plan.step[1], ITRF_STEP_ITRF);
  const double d = (t - days_of(20000101)) / kYear, dl = (t - days_of(20050101)) / kYear;
  expect_par(p.plan.igs_hlm, 0.005 + 0.001 * d + 0.001 + 0.0001 * dl, 0.002 + 0.0002 * dl, 0.003 + 0.0003 * dl, 0.5e-9,
             0, 0, 0, "igs00 -> igs05 -> itrf05");
  EXPECT_STREQ(p.plan.itrf_hlm.name, "itrf05_itrf08");

  // The other way: ITRF step 08 -> 05 (back), then the IGS step from 05 to 05: the link alone,
  // against it.
  geo_lab i5 = label("crt_igs05 20150101");
  p = plan(o8, i5, t);
  ASSERT_EQ(p.result, 2) << p.report;
  EXPECT_EQ(p.plan.step[0], ITRF_STEP_ITRF);
  EXPECT_EQ(p.plan.step[1], ITRF_STEP_IGS);
  expect_par(p.plan.igs_hlm, -(0.001 + 0.0001 * dl), -(0.002 + 0.0002 * dl), -(0.003 + 0.0003 * dl), -0.5e-9, 0, 0, 0,
             "itrf05 -> igs05");
  expect_par(p.plan.igs_rate, -0.0001, -0.0002, -0.0003, 0, 0, 0, 0, "link rates");
}

// European ETRF89: the chain from the ITRF of the other side; a European input negated at
// the input epoch, a European output at the output epoch (or the input's when it has none).
TEST_F(Planning, EuropeanEtrf89) {
  geo_lab i5 = label("crt_itrf05 20150101"), eu = label("EU_crt_etrf89");
  const double t = i5.u_c_lab.date_jd;
  Plan p = plan(i5, eu, t);
  ASSERT_EQ(p.result, 1) << p.report;
  EXPECT_EQ(p.plan.step[0], ITRF_STEP_OUT);
  const double d = (t - days_of(19890101)) / kYear;
  expect_par(p.plan.out_hlm, 0.06, 0.06, -0.06, 0, 0.1 * kMas * d, 0.5 * kMas * d, -0.8 * kMas * d, "itrf05_etrf89");
  EXPECT_STREQ(p.plan.out_hlm.name, "itrf05_etrf89");

  geo_lab o0 = label("crt_itrf00 20150101");
  p = plan(eu, o0, t);
  ASSERT_EQ(p.result, 1) << p.report;
  EXPECT_EQ(p.plan.step[0], ITRF_STEP_IN);
  expect_par(p.plan.in_hlm, -0.05, -0.05, 0.05, 0, -0.1 * kMas * d, -0.5 * kMas * d, 0.8 * kMas * d, "etrf89 -> itrf00");

  // With the caller's velocities, the chain's parameters only.
  p = plan(i5, eu, t, "", "", 1);
  ASSERT_EQ(p.result, 1);
  expect_par(p.plan.out_hlm, 0.06, 0.06, -0.06, 0, 0, 0, 0, "mode 0");
  EXPECT_EQ(p.vel_out, 0);
  EXPECT_EQ(p.plm_need, 0);

  // An ITRF without a chain to ETRF89.
  geo_lab i97 = label("crt_itrf97 20150101");
  p = plan(i97, eu, t);
  EXPECT_EQ(p.result, ST_ITRF_NONE);
  EXPECT_NE(std::string(p.report).find("itrf97_etrf89"), std::string::npos) << p.report;
}

// The caller's velocities: no model, the epoch difference, velocities out for ITRF outputs.
TEST_F(Planning, CallerVelocities) {
  geo_lab a = label("crt_itrf97 20100101"), b = label("crt_itrf05 20200101");
  Plan p = plan(a, b, a.u_c_lab.date_jd, "nnr_nosuch", "velgrid.01", 1);
  ASSERT_EQ(p.result, 1) << p.report;
  EXPECT_EQ(p.vel_out, 1);
  EXPECT_EQ(p.plm_need, 0);
  EXPECT_EQ(p.ipl_code, 0);
  EXPECT_DOUBLE_EQ(p.plm_dt, b.u_c_lab.date_jd - a.u_c_lab.date_jd);
  EXPECT_STREQ(p.plm_loaded, "");
}

// Refusals of the labels and of the parameter file.
TEST_F(Planning, Refusals) {
  geo_lab a = label("crt_itrf97 20100101"), b = label("crt_itrf08 20200101"), ed = label("crt_ed50");
  Plan p = plan(ed, b, 0.0);
  EXPECT_EQ(p.result, ST_DATUM_MISSING);
  EXPECT_NE(std::string(p.report).find("DATUM NOT FOUND"), std::string::npos) << p.report;
  EXPECT_EQ(plan(b, ed, 0.0).result, ST_DATUM_MISSING);

  struct Case {
    std::string file;
    int status;
    const char* what;
  } cases[] = {
      // Sections missing.
      {igs() + itrfs() + "#stop  manager  871\n", ST_GPS_MANAGER, "no link section"},
      {links() + igs() + "#stop  manager  871\n" + itrfs(), ST_GPS_MANAGER, "ITRF section behind the stop header"},
      // Records out of sequence, cut short, not reaching the target, not read.
      {links() + "#itrftab  manager  876\nREC_TABLE\n" + gps_record("itrf97_itrf00", "x", "19970101", "0  0  0  0  0  0  0") +
           gps_record("itrf05_itrf08", "x", "20000101", "0  0  0  0  0  0  0") + "stop\n",
       ST_ITRF_SEQUENCE, "sequence"},
      {links() + "#itrftab  manager  876\nREC_TABLE\n" + gps_record("itrf97_itrf00", "x", "19970101", "0  0  0  0  0  0  0") +
           "itrf00_itrf05\nITRF\n",
       ST_ITRF_NONE, "cut short"},
      {links() + "#itrftab  manager  876\nREC_TABLE\n" + gps_record("itrf97_itrf00", "x", "19970101", "0  0  0  0  0  0  0") +
           "stop\n",
       ST_ITRF_NONE, "chain ends early"},
      {links() + "#itrftab  manager  876\nREC_TABLE\n" + gps_record("itrf97_itrf08", "x", "19971301", "0  0  0  0  0  0  0") +
           "stop\n",
       ST_ITRF_SYSTEM, "date that does not parse"},
      {links() + "#itrftab  manager  876\nREC_TABLE\n" + gps_record("itrf97_itrf08", "x", "19970101", "0  0  0  0  0  0") +
           "stop\n",
       ST_ITRF_SYSTEM, "six parameters"},
      {links() + "#itrftab  manager  876\nREC_TABLE\n" +
           gps_record("itrf97_itrf08", "x", "19970101", "0  0  0  0  0  0  0", "0  0  x  0  0  0  0") + "stop\n",
       ST_ITRF_SYSTEM, "a rate that does not read"},
  };
  for (const auto& c : cases) {
    write("manager.gps", c.file);
    p = plan(a, b, a.u_c_lab.date_jd);
    EXPECT_EQ(p.result, c.status) << c.what << p.report;
    EXPECT_NE(p.report[0], '\0') << c.what;
  }
  // A link that is not there, one whose parameters do not read.
  write("manager.gps", "#linktab  manager  878\nREC_TABLE\n" +
                           gps_record("DK_etrf89_itrf00", "x", "19950101", "1cm  2cm") + "stop\n");
  geo_lab no = label("NO_crt_etrf89"), dk = label("DK_crt_etrf89");
  p = plan(no, b, 0.0, "", "velgrid.01");
  EXPECT_EQ(p.result, ST_ITRF_NONE);
  EXPECT_NE(std::string(p.report).find("NO_etrf89"), std::string::npos) << p.report;
  EXPECT_EQ(plan(dk, b, 0.0, "", "velgrid.01").result, ST_ITRF_SYSTEM);
  // No parameter file at all.
  std::filesystem::remove(path("manager.gps"));
  p = plan(a, b, a.u_c_lab.date_jd);
  EXPECT_EQ(p.result, ST_GPS_MANAGER);
}

class Transforming : public Planning {};

// A national input and a national output: intra-plate velocities once, before the output
// link; the epochs of both realisations are reported.
TEST_F(Transforming, NationalToNationalUsesTheGridOnce) {
  make_grid(1, 2, 3);
  write("manager.gps", "#linktab  manager  878\nREC_TABLE\n" +
                           gps_record("DK_etrf89_itrf00", "Denmark, 19940101", "19950101", "0  0  0  0  0  0  0") +
                           gps_record("SV_etrf89_itrf00", "Sweden, 19990101", "19990101", "0  0  0  0  0  0  0") + "stop\n" +
                           models() + "#stop  manager  871\n");
  geo_lab dk = label("DK_geoEetrf89"), sv = label("SV_geoEetrf89");
  const double p[3] = {55.0 * kDeg, 12.0 * kDeg, 10.0};
  const ItrfOut o = itrf(dk, sv, p, 0.0, "", "velgrid.01");
  ASSERT_EQ(o.status, 0) << o.report;
  EXPECT_EQ(o.ipl_applied, 3);
  EXPECT_STREQ(o.ipl_used, "velgrid.01");
  EXPECT_DOUBLE_EQ(o.ipl_ep_in, days_of(19940101));
  EXPECT_DOUBLE_EQ(o.ipl_ep_out, days_of(19990101));
  EXPECT_EQ(o.plate_found, 0);
  // Five years of 1, 2, 3 mm/yr north, east, up.
  const double years = (days_of(19990101) - days_of(19940101)) / kYear;
  double X[3], Y[3];
  ASSERT_EQ(gtc(&dk, +1, p[0], p[1], p[2], &X[0], &X[1], &X[2], "", nullptr), 0);
  ASSERT_EQ(gtc(&sv, +1, o.crd[0], o.crd[1], o.crd[2], &Y[0], &Y[1], &Y[2], "", nullptr), 0);
  const double n = 0.001 * years, e = 0.002 * years, u = 0.003 * years;
  const double sB = std::sin(p[0]), cB = std::cos(p[0]), sL = std::sin(p[1]), cL = std::cos(p[1]);
  EXPECT_NEAR(Y[0] - X[0], -sB * cL * n - sL * e + cB * cL * u, 1e-6);
  EXPECT_NEAR(Y[1] - X[1], -sB * sL * n + cL * e + cB * sL * u, 1e-6);
  EXPECT_NEAR(Y[2] - X[2], cB * n + sB * u, 1e-6);

  // Outside the grid: no shift, status -100.
  const double far[3] = {40.0 * kDeg, 12.0 * kDeg, 10.0};
  const ItrfOut f = itrf(dk, sv, far, 0.0, "", "velgrid.01");
  EXPECT_EQ(f.status, ST_TABLE_AREA);
  for (int k = 0; k < 2; ++k) EXPECT_NEAR(f.crd[k], far[k], 1e-12);
}

// A point on no plate of the plate file: PLATE_OUT, and the cartesian position reached.
TEST_F(Transforming, PointOnNoPlate) {
  geo_lab a = label("geoEitrf05 20100101"), b = label("geoEitrf05 20200101");
  const double p[3] = {10.0 * kDeg, 100.0 * kDeg, 0.0};
  const ItrfOut o = itrf(a, b, p, a.u_c_lab.date_jd, "nnr_other");
  EXPECT_EQ(o.status, ST_PLATE_OUT);
  EXPECT_STREQ(o.plate_name, "PLATE_OUT");
  EXPECT_EQ(o.plate_found, 0);
  EXPECT_NE(std::string(o.report).find("station out of PLATES"), std::string::npos) << o.report;
  EXPECT_NE(std::string(o.report).find("station"), std::string::npos) << o.report;
  double X[3];
  ASSERT_EQ(gtc(&a, +1, p[0], p[1], p[2], &X[0], &X[1], &X[2], "", nullptr), 0);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(o.crd[k], X[k], 1e-6);
  // On the plate: moved about the model's z axis by 1 mas/yr for ten years.
  const double q[3] = {50.0 * kDeg, 10.0 * kDeg, 0.0};
  const ItrfOut m = itrf(a, b, q, a.u_c_lab.date_jd, "nnr_other");
  ASSERT_EQ(m.status, 0) << m.report;
  EXPECT_STREQ(m.plate_name, "OTHER");
  const double years = (days_of(20200101) - days_of(20100101)) / kYear;
  EXPECT_NEAR(m.crd[0], q[0], 1e-12);
  EXPECT_NEAR(m.crd[1], q[1] + 1.0 * kMas * years, 1e-12);
  // A plate file whose table of area records has no end within the room for it.
  gk::test::itrf_close();
  const std::string bin = read("itrf_plat.bin");
  std::string endless;
  for (int k = 0; k < 60; ++k) endless += bin.substr(0, 64);
  write("itrf_plat.bin", endless);
  const ItrfOut e = itrf(a, b, q, a.u_c_lab.date_jd, "nnr_other");
  EXPECT_EQ(e.status, ST_PLATE_OUT);
  EXPECT_NE(std::string(e.report).find("set_itrf_c f_poly"), std::string::npos) << e.report;
  // Without the plate file.
  gk::test::itrf_close();
  std::filesystem::remove(path("itrf_plat.bin"));
  const ItrfOut n = itrf(a, b, q, a.u_c_lab.date_jd, "nnr_other");
  EXPECT_EQ(n.status, ST_PLATE_FILE);
  EXPECT_NE(std::string(n.report).find("itrf_plat.bin"), std::string::npos) << n.report;
}

}  // namespace
