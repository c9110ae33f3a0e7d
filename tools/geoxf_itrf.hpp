// The ITRF side of geoxf: epochs, plate model and velocity grid on the command line, and the
// transformation of a point with itrf_trans between labels of the ITRF family (itrfYY, igsYY,
// EU_...etrf89, DK_...etrf89, gr96, wgs84), cartesian or with ellipsoidal heights.
//
//   -t EPOCH   epoch of the input points (decimal year such as 2020.5, or a date YYYYMMDD)
//   -T EPOCH   epoch of the output (default: the output label's own, else the input epoch)
//   -m MODEL   plate-motion model (std = the standard model of manager.gps, nnr_itrf14, ...)
//   -v GRID    intra-plate velocity grid (a T3DTAB table)
//
// Any of them, or a label with its epoch ("crt_itrf14 20200101"), selects the ITRF
// transformation; otherwise geoxf uses the general driver.
#pragma once

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "geokern.h"

namespace gk::geoxf::itrf {

struct Options {
  const char* t_in = nullptr;
  const char* t_out = nullptr;
  const char* model = nullptr;
  const char* grid = nullptr;
  double in_days = 0.0;
  bool active = false;  // points go through itrf_trans
  bool on() const { return t_in != nullptr || t_out != nullptr || model != nullptr || grid != nullptr; }
};

// The ITRF transformation is used when an option of this header is given or a label carries
// its epoch (only labels of the epoch-dependent frames do).
inline bool wanted(const Options& o, const geo_lab& from, const geo_lab& to) {
  return o.on() || from.u_c_lab.date_jd > -36525.0 || to.u_c_lab.date_jd > -36525.0;
}

inline constexpr char kUsage[] =
    "  -t EPOCH   epoch of the input points: a decimal year (2020.5) or a date YYYYMMDD;\n"
    "             selects the ITRF transformation (as do -T, -m, -v and a label with an\n"
    "             epoch) between labels of the ITRF family (crt_itrf14, geoEitrf20, geoEigs14,\n"
    "             EU_geoEetrf89, DK_geoEetrf89, geoEgr96, geoEwgs84), cartesian or with\n"
    "             ellipsoidal heights ('E'); default: the input label's own epoch\n"
    "  -T EPOCH   epoch of the output (default: the output label's own, else the input's)\n"
    "  -m MODEL   plate-motion model of manager.gps moving the points between the epochs\n"
    "             (std: the standard one; nnr_itrf20, nnr_itrf14, nnr_nuvel1a, ...)\n"
    "  -v GRID    intra-plate velocity grid (a T3DTAB table of north, east, up in mm/yr)\n";

// True when `opt` is one of this header's options (then `value` is taken).
inline bool take_option(char opt, const char* value, Options& o) {
  switch (opt) {
    case 't': o.t_in = value; return true;
    case 'T': o.t_out = value; return true;
    case 'm': o.model = value; return true;
    case 'v': o.grid = value; return true;
    default: return false;
  }
}
inline constexpr const char* kOptionLetters = "tTmv";

// An epoch as days from 2000-01-01 12:00 and as a packed date: a decimal year (1701 to 2100)
// counts its fraction over the days of its year; eight digits are a date YYYYMMDD.
inline bool parse_epoch(const char* text, double* days, double* packed) {
  if (text == nullptr || *text == '\0' || std::strlen(text) > 20) return false;
  char* end = nullptr;
  const double v = std::strtod(text, &end);
  if (end == text || *end != '\0' || !std::isfinite(v)) return false;
  if (std::strchr(text, '.') == nullptr && std::strlen(text) == 8) {
    double d = 0.0;
    int used = 0, term = 0;
    const double p = sgetdt(text, &d, &used, &term);
    if (p < 0.0) return false;
    *days = d;
    *packed = p;
    return true;
  }
  if (!(v >= 1701.0 && v < 2101.0)) return false;
  const double year = std::floor(v);
  double start = 0.0, next = 0.0, frac = 0.0;
  cwtJD(year * 1e8 + 101e4, &start, &frac, 0, 0);
  cwtJD((year + 1.0) * 1e8 + 101e4, &next, &frac, 0, 0);
  *days = start + (v - year) * (next - start);
  *packed = cwfJD('n', *days, 0, 0);
  return true;
}

// Sets the epochs: the input epoch from -t or the input label, the output label's epoch from
// -T. False with the reason in err.
inline bool prepare(Options& o, geo_lab& from, geo_lab& to, std::string& err) {
  crd_lab& ci = from.u_c_lab;
  crd_lab& co = to.u_c_lab;
  for (const crd_lab* c : {&ci, &co}) {
    if (!(c->cstm == 1 || (c->sepix >= 0 && c->sepix < MLBLNG && c->mlb[c->sepix] == 'E'))) {
      err = std::string("\"") + c->mlb + "\" is neither cartesian nor with ellipsoidal heights ('E'), as the ITRF "
                                        "transformation needs";
      return false;
    }
  }
  double days = 0.0, packed = 0.0;
  if (o.t_in != nullptr) {
    if (!parse_epoch(o.t_in, &days, &packed)) {
      err = std::string("epoch \"") + o.t_in + "\" is neither a decimal year nor a date YYYYMMDD";
      return false;
    }
    o.in_days = days;
  } else if (ci.date_jd > -36525.0) {
    o.in_days = ci.date_jd;
  } else {
    err = "the input epoch is needed (-t EPOCH, or a label with its epoch)";
    return false;
  }
  if (o.t_out != nullptr) {
    if (!parse_epoch(o.t_out, &days, &packed)) {
      err = std::string("epoch \"") + o.t_out + "\" is neither a decimal year nor a date YYYYMMDD";
      return false;
    }
    co.date_jd = days;
    co.date = packed;
  }
  return true;
}

// One point (the label's order: X Y Z, or latitude, longitude, height in radians and metres).
inline int transform(const Options& o, geo_lab* from, geo_lab* to, const double in[3], double out[3], char* report) {
  double vel[3] = {0.0, 0.0, 0.0}, out_vel[3];
  int plate_found = 0, ipl_applied = 0;
  double plm_ep = 0.0, ep_in = 0.0, ep_out = 0.0;
  char plm_used[MLBLNG], plate_name[MLBLNG], ipl_used[MLBLNG];
  return itrf_trans(from, to, 0, o.model ? o.model : "", o.grid ? o.grid : "", in, vel, o.in_days, out, out_vel,
                    &plate_found, &ipl_applied, &plm_ep, &ep_in, &ep_out, plm_used, plate_name, ipl_used, "geoxf",
                    report);
}

}  // namespace gk::geoxf::itrf
