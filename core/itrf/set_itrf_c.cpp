// Planning an ITRF transformation: the frames of the two labels, the links that tie national
// realisations, GR96, WGS 84 and the IGS to an ITRF, the 14-parameter chains between ITRFs,
// between IGS realisations and from an ITRF to European ETRF89 evaluated at the epoch of the
// step, and whether plate motion and intra-plate velocities act (loading the plate model, the
// plate file and the velocity grid when they are needed).
//
// Where an ITRF step and an ETRF chain would meet, the chain starts at the ITRF of the other
// side (the input's, the IGS link's, or the output's), and manager.gps holds a chain to
// "etrf89" from every ITRF: a plan with European ETRF89 then has no ITRF step, and the three
// plans (ITRF, IGS and European input) agree with each other.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "geokern.h"
#include "itrf/gps_file.hpp"
#include "itrf/plate_file.hpp"
#include "itrf/srch_plate.hpp"
#include "tables/tabdir.hpp"

namespace {

namespace it = gk::itrf;

constexpr double kYear = 365.25;
constexpr double kNoLabelEpoch = -36525.0;
constexpr int16_t kRegionEU = 17749;

enum Class { kInvalid = 0, kItrf = 1, kIgs = 2, kEtrf = 3, kEuropean = 4, kGr96 = 5, kWgs84 = 6 };

struct Frame {
  int cls = kInvalid;
  int year = 0;      // two-digit year as read
  bool national = false;
  char region[3] = "";
};

int full_year(int y) { return y < 88 ? 2000 + y : (y <= 99 ? 1900 + y : y); }

// The frame of a coordinate label from the datum part of its mini-label.
Frame classify(const crd_lab& c) {
  Frame f;
  if (c.lab_type != CRD_LAB || c.sepix < 0 || c.sepix >= MLBLNG - 1) return f;
  const char* d = c.mlb + c.sepix + 1;
  std::string_view dtm(d, strnlen(d, static_cast<std::size_t>(MLBLNG - 1 - c.sepix)));
  dtm = dtm.substr(0, dtm.find('_'));  // a joined height label is not part of the datum
  struct Prefix {
    std::string_view text;
    int cls;
  };
  static constexpr Prefix kPrefixes[] = {{"itrf", kItrf}, {"igs", kIgs},    {"etrf", kEtrf},
                                         {"euref", kEtrf}, {"gr", kGr96}, {"wgs", kWgs84}};
  for (const auto& p : kPrefixes) {
    if (!dtm.starts_with(p.text)) continue;
    const std::string_view digits = dtm.substr(p.text.size());
    // Exactly two digits: "itrf2014" would otherwise read as the year 20.
    if (digits.size() != 2 || digits[0] < '0' || digits[0] > '9' || digits[1] < '0' || digits[1] > '9') return f;
    if (p.cls == kGr96 && digits != "96") return f;
    if (p.cls == kWgs84 && digits != "84") return f;
    if (p.text == "euref" && digits != "89") return f;
    f.cls = p.cls;
    f.year = (digits[0] - '0') * 10 + (digits[1] - '0');
    break;
  }
  if (f.cls == kEtrf) {
    char name[48] = "";
    char prefix[4] = "";
    if (c.region != 0 && conv_rgn(c.region, prefix, name) > 0) std::memcpy(f.region, prefix, 2);
    const std::string_view r = f.region;
    if (r == "DK" || r == "NO" || r == "SF" || r == "SV") f.national = true;
    if (c.region == kRegionEU) f.cls = kEuropean;
  }
  return f;
}

// A failure: the status's report (and a message behind it) into report.
int fail(char* report, const char* fnc, int status, const std::string& message = {}) {
  s_status(report, fnc, status, "non", "", 0.0, 0.0);
  if (report != nullptr && !message.empty()) {
    const std::size_t n = std::strlen(report);
    std::snprintf(report + n, GK_STATUS_LNG - n, "%s", message.c_str());
  }
  return status;
}

void set_name(hlm_par& p, const std::string& name) {
  std::memset(p.name, 0, sizeof p.name);
  std::memcpy(p.name, name.data(), name.size() < sizeof p.name - 1 ? name.size() : sizeof p.name - 1);
}

// A record of five lines; false at "stop" or the end of the file.
struct Record {
  std::string line[5];
};
enum class Got { record, end, cut };
Got next_record(it::GpsFile& f, Record& r) {
  if (!f.next(r.line[0]) || r.line[0].compare(0, 4, "stop") == 0) return Got::end;
  for (int k = 1; k < 5; ++k)
    if (!f.next(r.line[k])) return Got::cut;
  return Got::record;
}

struct Link {
  bool found = false;
  int year = 0;         // two-digit ITRF year of the link
  double ep_real = ITRF_NO_EPOCH;  // realisation epoch (line 2)
  double ep_ref = ITRF_NO_EPOCH;   // reference epoch (line 4)
  hlm_par par{};
  hlm_par rate{};
};

// Reads the link whose name begins with `wanted` from the first link record on: 0, -100 not
// found, ST_ITRF_SYSTEM when the record does not read.
int read_link(it::GpsFile& f, const std::string& wanted, std::size_t extra, Link& link) {
  if (!f.section("linktab  manager  878", 21)) return ST_GPS_MANAGER;
  Record r;
  for (;;) {
    const Got g = next_record(f, r);
    if (g == Got::end) return ST_TABLE_AREA;
    if (g == Got::cut) return r.line[0].compare(0, wanted.size(), wanted) == 0 ? ST_ITRF_SYSTEM : ST_TABLE_AREA;
    if (r.line[0].compare(0, wanted.size(), wanted) == 0) break;
  }
  const std::string& name = r.line[0];
  const std::size_t len = wanted.size() + extra;
  if (name.size() < len) return ST_ITRF_SYSTEM;
  const char y0 = name[len - 2], y1 = name[len - 1];
  if (y0 < '0' || y0 > '9' || y1 < '0' || y1 > '9') return ST_ITRF_SYSTEM;
  it::ParamLine p, q;
  if (!it::read_params(r.line[3], true, p) || !it::read_params(r.line[4], false, q)) return ST_ITRF_SYSTEM;
  link.found = true;
  link.year = (y0 - '0') * 10 + (y1 - '0');
  set_name(link.par, name.substr(0, len));
  it::read_epoch_after_comma(r.line[1], link.ep_real);
  link.ep_ref = p.t0;
  it::add_scaled(link.par, p.p, 1.0);
  it::add_scaled(link.rate, q.p, 1.0);
  return 0;
}

// Reads the chain from `from` to `to` in the section positioned at its records, at epoch t:
// P += params + (t - t0) rates (only the params with mode 0), R += rates. 0; -100 not found
// (or not reaching `to`); ST_ITRF_SEQUENCE for a record that does not continue the chain;
// ST_ITRF_SYSTEM for one that does not read.
int read_chain(it::GpsFile& f, const std::string& from, const std::string& to, double t, int mode, hlm_par& P,
               hlm_par* R) {
  Record r;
  for (;;) {
    const Got g = next_record(f, r);
    if (g != Got::record) return ST_TABLE_AREA;
    if (r.line[0].compare(0, from.size(), from) == 0) break;
  }
  set_name(P, from + "_" + to);
  std::string prev_to;
  for (bool first = true;; first = false) {
    if (!first) {
      const Got g = next_record(f, r);
      if (g != Got::record) return ST_TABLE_AREA;
      if (r.line[0].compare(0, prev_to.size(), prev_to) != 0) return ST_ITRF_SEQUENCE;
    }
    const std::string& name = r.line[0];
    if (name.size() < 2 * from.size() + 1) return ST_ITRF_SYSTEM;
    const std::string rec_to = name.substr(from.size() + 1, from.size());
    it::ParamLine p, q;
    if (!it::read_params(r.line[3], true, p) || !it::read_params(r.line[4], false, q)) return ST_ITRF_SYSTEM;
    it::add_scaled(P, p.p, 1.0);
    if (mode != 0) it::add_scaled(P, q.p, (t - p.t0) / kYear);
    if (R != nullptr) it::add_scaled(*R, q.p, 1.0);
    if (rec_to == to) return 0;
    prev_to = rec_to;
  }
}

std::string two(int y) {
  char b[8];
  std::snprintf(b, sizeof b, "%02d", y % 100);
  return b;
}

void copy_name(char* dst, std::string_view src) {
  const std::size_t n = src.size() < MLBLNG - 1 ? src.size() : MLBLNG - 1;
  std::memcpy(dst, src.data(), n);
  dst[n] = '\0';
}

struct Args {
  crd_lab& in;
  crd_lab& out;
  double* t_in;
  int plm_flag;
  int* vel_out;
  itrf_plan& plan;
  char* plm_name;
  geo_lab* plm;
  plate_info* plates;
  char* ipl_name;
  tab3d_set* ipl_set;
  geo_lab* ipl_lab;
  int* plm_need;
  int* ipl_code;
  double* plm_dt;
  double* ipl_dt;
  char* plm_loaded;
  char* ipl_loaded;
  char* report;
};

// Loads the plate model named in a.plm_name with its plate file.
int load_model(Args& a) {
  plm_lab& m = a.plm->u_plm_lab;
  if (m.lab_type == PLM_LAB && m.fd != nullptr) std::fclose(m.fd);
  m.fd = nullptr;
  a.plm_loaded[0] = '\0';
  gk::itrf::forget_last_plate();
  FILE* keep_fd = nullptr;
  if (conv_lab(a.plm_name, a.plm, "") != PLM_LAB) {
    std::memset(a.plm, 0, sizeof *a.plm);
    return fail(a.report, "set_itrf_c", ST_ITRF_NONE, std::string("\nunknown plate model: ") + a.plm_name);
  }
  std::string path = "itrf_plat.bin";
  if (!gk::tables::usable_file(path)) {
    path = std::string(gettabdir()) + "itrf_plat.bin";
    if (!gk::tables::usable_file(path)) return fail(a.report, "set_itrf_c itrf_plat.bin", ST_PLATE_FILE);
  }
  keep_fd = std::fopen(path.c_str(), "rb");
  if (keep_fd == nullptr) return fail(a.report, "set_itrf_c f_poly", ST_PLATE_FILE);
  // The area records up to and including the terminating one; a table without it within the
  // room of GK_PLATES records is no plate file.
  bool ended = false;
  for (int k = 0; k < GK_PLATES && !ended; ++k) {
    if (!it::read_area(keep_fd, a.plates[k])) break;
    ended = a.plates[k].plate <= 0;
  }
  if (!ended) {
    std::fclose(keep_fd);
    a.plates[0] = plate_info{};
    return fail(a.report, "set_itrf_c f_poly", ST_PLATE_OUT);
  }
  m.fd = keep_fd;
  copy_name(a.plm_loaded, std::string_view(m.mlb, strnlen(m.mlb, MLBLNG)));
  return 0;
}

int plan(Args& a) {
  itrf_plan& P = a.plan;
  std::memset(&P, 0, sizeof P);
  P.ep_in = P.ep_out = P.ep_ref = ITRF_NO_EPOCH;
  *a.vel_out = 0;
  *a.plm_need = 0;
  *a.ipl_code = 0;
  *a.plm_dt = 0.0;
  *a.ipl_dt = 0.0;

  const Frame fi = classify(a.in), fo = classify(a.out);
  if (fi.cls == kInvalid || fo.cls == kInvalid) return fail(a.report, "set_itrf_c", ST_DATUM_MISSING);
  *a.vel_out = a.plm_flag != 0 && fo.cls <= kIgs;
  const bool etrf_i = fi.cls == kEtrf || fi.cls == kEuropean, etrf_o = fo.cls == kEtrf || fo.cls == kEuropean;
  if ((fi.cls == kGr96 && etrf_o) || (fo.cls == kGr96 && etrf_i)) return fail(a.report, "set_itrf_c", ST_ILLEGAL);
  if ((fi.cls == kEuropean && fo.national) || (fo.cls == kEuropean && fi.national))
    return fail(a.report, "set_itrf_c", ST_ILLEGAL);
  // An ETRF label of no national region and not of EU names no realisation that a link or a
  // chain reaches: only a change of coordinates within that same frame can be done.
  const bool plain_i = fi.cls == kEtrf && !fi.national, plain_o = fo.cls == kEtrf && !fo.national;
  if ((plain_i || plain_o) && !(plain_i && plain_o && fi.year == fo.year && std::strcmp(fi.region, fo.region) == 0))
    return fail(a.report, "set_itrf_c", ST_ILLEGAL);

  // The epoch of the output side: the label's, else the input's.
  const double t_out0 = a.out.date_jd == kNoLabelEpoch ? *a.t_in : a.out.date_jd;
  double t_out = t_out0;

  const bool gr96 = fi.cls == kGr96 || fo.cls == kGr96;
  const bool national = fi.national || fo.national;
  const std::string_view pn = a.plm_name, in = a.ipl_name;
  if (!national && !gr96) {
    if (pn == "std") copy_name(a.plm_name, "nnr_std");
    if (in == "std") copy_name(a.ipl_name, "nkgrf03vel.01");
  } else if (gr96) {
    if (pn.empty() || pn == "std") copy_name(a.plm_name, "nnr_std");
    if (!in.empty()) {
      a.ipl_name[0] = '\0';
      copy_name(a.ipl_loaded, "out of IPL");
    }
  } else {
    if (pn.empty() || pn == "std" || pn == "nnr_std") copy_name(a.plm_name, "nnr_itrf00");
    if (in.empty() || in == "std") copy_name(a.ipl_name, "nkgrf03vel.01");
  }

  bool in_cwd = false;
  it::GpsFile f;
  if (!f.open(it::gps_path(&in_cwd))) return fail(a.report, "set_itrf_c manager.gps", ST_GPS_MANAGER);
  if (!f.section("linktab  manager  878", 21)) return fail(a.report, "set_itrf_c", ST_GPS_MANAGER);

  auto link_name = [](const Frame& fr, std::size_t& extra) -> std::string {
    extra = 7;
    if (fr.national) return std::string(fr.region) + "_etrf89";
    if (fr.cls == kGr96) return "GR_gr96";
    if (fr.cls == kWgs84) return "wgs84";
    return {};
  };
  int ci = fi.cls, co = fo.cls, yi = fi.year, yo = fo.year;
  int nsteps = 0;
  Link lin, lout, ligs;
  std::size_t extra = 0;
  const std::string in_link = link_name(fi, extra);
  if (!in_link.empty()) {
    const int r = read_link(f, in_link, extra, lin);
    if (r == ST_GPS_MANAGER || r == ST_ITRF_SYSTEM) return fail(a.report, "set_itrf_c", r, "\n" + in_link);
    if (lin.found) {
      P.ep_in = lin.ep_real;
      P.ep_ref = lin.ep_ref;
      P.step[nsteps++] = ITRF_STEP_IN;
      P.in_hlm = lin.par;
      it::negate(P.in_hlm);
      ci = kItrf;
      yi = lin.year;
      if (fi.cls != kWgs84) {
        *a.t_in = P.ep_ref;
        a.in.date_jd = P.ep_ref;
        a.in.date = cwfJD('n', P.ep_ref, 1, 0);
      }
    }
  }
  const bool igs_link = (fi.cls == kIgs) != (fo.cls == kIgs);
  if (igs_link) {
    const int r = read_link(f, "igs", 9, ligs);
    if (r == ST_GPS_MANAGER || r == ST_ITRF_SYSTEM) return fail(a.report, "set_itrf_c", r, "\nigs");
  }
  const std::string out_link = link_name(fo, extra);
  if (!out_link.empty()) {
    const int r = read_link(f, out_link, extra, lout);
    if (r == ST_GPS_MANAGER || r == ST_ITRF_SYSTEM) return fail(a.report, "set_itrf_c", r, "\n" + out_link);
    if (lout.found) {
      P.ep_out = lout.ep_real;
      P.ep_ref = lout.ep_ref;
      P.out_hlm = lout.par;
      co = kItrf;
      yo = lout.year;
      if (fo.cls != kWgs84) {
        a.out.date_jd = P.ep_ref;
        a.out.date = cwfJD('n', P.ep_ref, 1, 0);
        t_out = P.ep_ref;
      }
    }
  }
  if ((!in_link.empty() && !lin.found) || (igs_link && !ligs.found) || (!out_link.empty() && !lout.found)) {
    const std::string missing = !in_link.empty() && !lin.found ? in_link : (igs_link && !ligs.found ? "igs" : out_link);
    return fail(a.report, "set_itrf_c", ST_ITRF_NONE, "\n" + missing);
  }
  const int yg = ligs.year;

  // The steps, by the classes as the links leave them.
  struct Step {
    int kind;
    int from, to;  // two-digit years; the ETRF chain: from only
  };
  Step steps[8];
  int n = 0;
  bool etrf_in_chain = false, etrf_out_chain = false;
  int etrf_year = 0;
  if (ci == kItrf || ci == kIgs) {
    if (ci == kIgs) {
      const int target = co == kIgs ? yo : yg;
      // The IGS link acts inside the IGS step, so the step is kept when the years agree.
      if (yi != target || igs_link) steps[n++] = {ITRF_STEP_IGS, yi, target};
    }
    const int from = ci == kIgs ? yg : yi;
    if (co == kItrf || co == kIgs) {
      const int target = co == kIgs ? yg : yo;
      if (!(ci == kIgs && co == kIgs) && from != target) steps[n++] = {ITRF_STEP_ITRF, from, target};
      if (co == kIgs && ci != kIgs) steps[n++] = {ITRF_STEP_IGS, yg, yo};
    } else if (co == kEuropean) {
      etrf_out_chain = true;
      etrf_year = from;
    }
  } else if (ci == kEuropean) {
    if (co == kItrf || co == kIgs) {
      etrf_in_chain = true;
      etrf_year = co == kIgs ? yg : yo;
      if (co == kIgs) steps[n++] = {ITRF_STEP_IGS, yg, yo};
    }
  }
  // Step 3 of a European input comes first; step 4 (ETRF chain or output link) last.
  if (etrf_in_chain) P.step[nsteps++] = ITRF_STEP_IN;
  for (int k = 0; k < n; ++k) P.step[nsteps++] = static_cast<int16_t>(steps[k].kind);
  if (etrf_out_chain || lout.found) P.step[nsteps++] = ITRF_STEP_OUT;
  P.step[nsteps] = 0;

  // The parameters of each step at its epoch.
  for (int k = 0; k < n; ++k) {
    const Step& s = steps[k];
    const bool itrf = s.kind == ITRF_STEP_ITRF;
    const char* prefix = itrf ? "itrf" : "igs";
    hlm_par& par = itrf ? P.itrf_hlm : P.igs_hlm;
    hlm_par& rate = itrf ? P.itrf_rate : P.igs_rate;
    int from = s.from, to = s.to;
    double t = *a.t_in;
    const bool back = full_year(to) < full_year(from);
    if (back) {
      std::swap(from, to);
      t = t_out;
    }
    if (from != to) {
      const bool found = itrf ? f.section("itrftab  manager  876", 21) : f.section("igstab  manager  877", 20);
      if (!found) return fail(a.report, "set_itrf_c", ST_GPS_MANAGER);
      const std::string cf = prefix + two(from), ct = prefix + two(to);
      const int r = read_chain(f, cf, ct, t, 1, par, &rate);
      if (r == ST_ITRF_SEQUENCE || r == ST_ITRF_SYSTEM) return fail(a.report, "set_itrf_c", r, "\n" + cf + "_" + ct);
      // A chain that does not reach its target is refused, not applied in part.
      if (r != 0) return fail(a.report, "set_itrf_c", ST_ITRF_NONE, "\n" + cf + "_" + ct);
      if (back) {
        it::negate(par);
        it::negate(rate);
      }
    } else {
      set_name(par, std::string(prefix) + two(from) + "_" + prefix + two(to));
    }
    if (!itrf && igs_link) {
      // The link ties the IGS realisation of year yg to its ITRF: with it for an IGS input,
      // against it for an IGS output.
      const double sign = fi.cls == kIgs ? 1.0 : -1.0;
      const double dt = ligs.ep_real == ITRF_NO_EPOCH ? 0.0 : (t - ligs.ep_real) / kYear;
      it::add_scaled(par, ligs.par, sign);
      it::add_scaled(par, ligs.rate, sign * dt);
      it::add_scaled(rate, ligs.rate, sign);
    }
  }
  if (etrf_in_chain || etrf_out_chain) {
    if (!f.section("etrftab  manager  875", 21)) return fail(a.report, "set_itrf_c", ST_GPS_MANAGER);
    const std::string cf = "itrf" + two(etrf_year);
    hlm_par& par = etrf_in_chain ? P.in_hlm : P.out_hlm;
    const double t = etrf_in_chain ? *a.t_in : t_out;
    const int r = read_chain(f, cf, "etrf89", t, a.plm_flag != 0 ? 0 : 1, par, nullptr);
    if (r == ST_ITRF_SEQUENCE || r == ST_ITRF_SYSTEM) return fail(a.report, "set_itrf_c", r, "\n" + cf + "_etrf89");
    if (r != 0) return fail(a.report, "set_itrf_c", ST_ITRF_NONE, "\n" + cf + "_etrf89");
    if (etrf_in_chain) it::negate(par);
  }
  f.close();

  // Plate motion and intra-plate velocities.
  const double t_in = *a.t_in;
  if (a.plm_flag != 0) {
    *a.ipl_dt = 0.0;
    *a.plm_dt = t_out - t_in;
    return nsteps;
  }
  if (fi.national) {
    *a.ipl_dt = (fo.national ? P.ep_out : t_out) - P.ep_in;
    *a.ipl_code = 1 | (fo.national ? 2 : 0);
    *a.plm_dt = fo.national ? 0.0 : t_out - P.ep_ref;
    *a.plm_need = *a.plm_dt != 0.0;
  } else if (fo.national) {
    *a.ipl_dt = P.ep_out - t_in;
    *a.ipl_code = 2;
    *a.plm_dt = P.ep_ref - t_in;
    *a.plm_need = a.plm_name[0] != '\0' && *a.plm_dt != 0.0;
  } else {
    *a.ipl_dt = *a.plm_dt = t_out - t_in;
    *a.ipl_code = a.ipl_name[0] != '\0' && *a.ipl_dt != 0.0 ? 4 : 0;
    *a.plm_need = a.plm_name[0] != '\0' && *a.plm_dt != 0.0;
  }

  if (*a.plm_need && std::strncmp(a.plm_name, a.plm_loaded, MLBLNG) != 0) {
    const int r = load_model(a);
    if (r != 0) return r;
  }
  if (*a.ipl_code != 0 && std::strncmp(a.ipl_name, a.ipl_loaded, MLBLNG) != 0) {
    tab3d_c(a.ipl_set);
    a.ipl_loaded[0] = '\0';
    const int r = tab3d_i(a.ipl_name, T3DTAB, a.ipl_set, a.report);
    if (r != 1) return fail(a.report, "set_itrf_c", r, std::string("\nunknown intra plate: ") + a.ipl_name);
    if (conv_lab(a.ipl_set->table.c_lab, a.ipl_lab, "  20000101") != CRD_LAB) {
      tab3d_c(a.ipl_set);
      return fail(a.report, "set_itrf_c", ST_TABLE_LABEL, std::string("\nunknown intra plate: ") + a.ipl_name);
    }
    copy_name(a.ipl_loaded, a.ipl_name);
  }
  return nsteps;
}

}  // namespace

extern "C" GK_API int set_itrf_c(geo_lab* in_lab, geo_lab* out_lab, double* t_in, int plm_flag, int* vel_out,
                                 itrf_plan* plan_out, char* plm_name, geo_lab* plm_lab, plate_info* plates,
                                 char* ipl_name, tab3d_set* ipl_set, geo_lab* ipl_lab, int* plm_need, int* ipl_code,
                                 double* plm_dt, double* ipl_dt, char* plm_loaded, char* ipl_loaded, char* report) {
  if (in_lab == nullptr || out_lab == nullptr || t_in == nullptr || vel_out == nullptr || plan_out == nullptr ||
      plm_name == nullptr || plm_lab == nullptr || plates == nullptr || ipl_name == nullptr || ipl_set == nullptr ||
      ipl_lab == nullptr || plm_need == nullptr || ipl_code == nullptr || plm_dt == nullptr || ipl_dt == nullptr ||
      plm_loaded == nullptr || ipl_loaded == nullptr)
    return fail(report, "set_itrf_c", ST_PROGRAM_FAULT);
  // The texts are used as C strings of at most MLBLNG - 1 characters.
  plm_name[MLBLNG - 1] = ipl_name[MLBLNG - 1] = plm_loaded[MLBLNG - 1] = ipl_loaded[MLBLNG - 1] = '\0';
  Args a{in_lab->u_c_lab, out_lab->u_c_lab, t_in,   plm_flag,     vel_out,  *plan_out, plm_name,
         plm_lab,        plates,          ipl_name, ipl_set,     ipl_lab, plm_need, ipl_code,  plm_dt,
         ipl_dt,         plm_loaded,      ipl_loaded, report};
  try {
    return plan(a);
  } catch (...) {
    return fail(report, "set_itrf_c", ST_ITRF_SYSTEM);
  }
}
