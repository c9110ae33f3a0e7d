// Test fixture of the ITRF tests: a fresh working directory that is also the table directory,
// with the definition files, and either the bundled manager.gps and plate file or the test's
// own; helpers for labels, itrf_trans calls and small parameter files.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <numbers>
#include <string>

#include "geokern.h"
#include "tables/table_fixture.hpp"

namespace gk::test {

inline constexpr double kDeg = std::numbers::pi / 180.0;
inline constexpr double kMas = std::numbers::pi / (180.0 * 3600.0 * 1000.0);

// The outputs of one itrf_trans call.
struct ItrfOut {
  int status = 0;
  double crd[3] = {0, 0, 0};
  double vel[3] = {0, 0, 0};
  int plate_found = -1, ipl_applied = -1;
  double plm_ep = 0, ipl_ep_in = 0, ipl_ep_out = 0;
  char plm_used[MLBLNG] = "", plate_name[MLBLNG] = "", ipl_used[MLBLNG] = "";
  char report[GK_STATUS_LNG] = "";
};

inline ItrfOut itrf(geo_lab& in, geo_lab& out, const double p[3], double t_in, const char* plm = "",
                    const char* ipl = "", int plm_flag = 0, const double* vel = nullptr) {
  ItrfOut o;
  const double zero[3] = {0, 0, 0};
  o.status = itrf_trans(&in, &out, plm_flag, plm, ipl, p, vel ? vel : zero, t_in, o.crd, o.vel, &o.plate_found,
                        &o.ipl_applied, &o.plm_ep, &o.ipl_ep_in, &o.ipl_ep_out, o.plm_used, o.plate_name, o.ipl_used,
                        "station", o.report);
  return o;
}

// Releases the calling thread's ITRF state.
inline void itrf_close() {
  double p[3] = {0, 0, 0}, q[3], v[3];
  int a, b;
  double c, d, e;
  char s1[MLBLNG], s2[MLBLNG], s3[MLBLNG];
  itrf_trans(nullptr, nullptr, 0, "", "", p, p, 0.0, q, v, &a, &b, &c, &d, &e, s1, s2, s3, "", nullptr);
}

// Day count (from 2000-01-01 12:00) of a packed date YYYYMMDD at 0 h.
inline double days_of(double yyyymmdd) {
  double days = 0.0, frac = 0.0;
  cwtJD(yyyymmdd * 1e4, &days, &frac, 0, 0);
  return days;
}

// One record of manager.gps: name, realisation line, source line, date and seven parameters,
// seven rates (with their units, or the default ones).
inline std::string gps_record(const std::string& name, const std::string& line2, const std::string& date,
                              const std::string& params, const std::string& rates = "0  0  0  0  0  0  0") {
  return name + "\n" + line2 + "\nsource\n" + date + "  " + params + "\n" + rates + "\n";
}

class ItrfDir : public TableDir {
 protected:
  void SetUp() override {
    TableDir::SetUp();
    write("manager.tab", "#geoid  manager  777\nREC_TABLE\nstop\n#t3dtab  manager  770\nREC_TABLE\n"
                         "velgrid.01  1  0  4  3  geo_euref89  \"test velocities\"\nstop\n");
  }
  void TearDown() override {
    itrf_close();
    TableDir::TearDown();
  }
  // The bundled manager.gps and plate file.
  void use_bundled() {
    for (const char* f : {"manager.gps", "itrf_plat.bin"})
      std::filesystem::copy_file(std::filesystem::path(GEOKERN_DATA_DIR) / f, dir_ / f,
                                 std::filesystem::copy_options::overwrite_existing);
  }
  static geo_lab label(const char* text) {
    geo_lab g;
    EXPECT_EQ(conv_lab(text, &g, ""), CRD_LAB) << text;
    return g;
  }
  // Builds a plate file from its text description with pla_adm_f 'b'.
  int make_plates(const std::string& text, const char* name = "itrf_plat.bin") {
    write("plates.txt", text);
    FILE* in = std::fopen(path("plates.txt").c_str(), "r");
    FILE* out = std::fopen(path(name).c_str(), "w+b");
    char report[GK_STATUS_LNG] = "";
    const int r = pla_adm_f('b', in, nullptr, out, report);
    std::fclose(in);
    std::fclose(out);
    EXPECT_EQ(r, 0) << report;
    return r;
  }
};

}  // namespace gk::test
