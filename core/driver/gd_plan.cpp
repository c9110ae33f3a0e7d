// Planning of the transformation driver: the legs of elementary steps between two coordinate
// labels, the regional families and their bridge labels.
#include "driver/gd_plan.hpp"

#include <cstring>
#include <initializer_list>
#include <mutex>

namespace gk::driver {
namespace {

// The bridge labels of the regional families, parsed once per thread (the plans of a thread
// point into them). A failed parse is tried again at the next planning (the definition files
// may have become reachable).
class Bridge {
 public:
  explicit Bridge(const char* text) : text_(text) {}
  const geo_lab* get() {
    if (!ok_) ok_ = conv_lab(text_, &lab_, "") == 1;
    return ok_ ? &lab_ : nullptr;
  }

 private:
  const char* text_;
  geo_lab lab_{};
  bool ok_ = false;
};

thread_local Bridge dk_tcgeo{"DK_tcgeo_ed50"};
thread_local Bridge dk_geo{"DK_geo_ed50"};
thread_local Bridge gr_geo{"GR_geo_gr96"};
thread_local Bridge gr_nad83g{"GR_geo_nad83g"};
thread_local Bridge fe_utm29{"FE_utm29_euref89"};
thread_local Bridge ee_utm35{"EE_utm35_euref89"};

const crd_lab& C(const geo_lab* l) { return l->u_c_lab; }

bool bad_label(const geo_lab* l) {
  if (l == nullptr || l->u_c_lab.lab_type != CRD_LAB) return true;
  const crd_lab& c = l->u_c_lab;
  return c.cstm < 1 || c.cstm > 15 || (c.datum >= 6 && c.datum <= 8);
}

// Text of a mini-label for a report: the record's buffer may hold no terminator.
int mlb_len(const geo_lab* l) { return static_cast<int>(strnlen(l->u_c_lab.mlb, MLBLNG)); }

// Plans one leg from the input label towards target; output is the caller's output label
// (the Greenland bridge depends on it). Returns 0 or a status; bridges_ok turns false when a
// bridge label the leg needs cannot be parsed.
int plan_leg(Leg& leg, int ix, const geo_lab* in, const geo_lab* target, const geo_lab* leg_in,
             const geo_lab* output, bool& bridges_ok, const char* usertxt, FILE* tr_error) {
  const crd_lab& ci = C(in);
  const crd_lab& ct = C(target);
  leg = Leg{};
  leg.on = true;
  leg.in = leg_in;
  leg.target = target;
  leg.step_in = in;
  leg.reg_in = in;

  int W = 2 * (ct.imit != 0) + (ci.imit != 0);
  int kind = 0;
  switch (W) {
    case 1:
      kind = ci.imit;
      break;
    case 2:
      kind = ct.imit;
      break;
    case 3:
      if (ci.imit == 4 && ct.imit == 4) {
        W = 0;
      } else if (ci.imit == 3 || ci.imit == ct.imit) {
        kind = ct.imit;
      } else if (ct.imit == 3) {
        kind = ci.imit;
      } else {
        char fnc[2 * MLBLNG + 32];
        std::snprintf(fnc, sizeof fnc, "gd_trans %.*s -> %.*s illegal", mlb_len(in), ci.mlb,
                      mlb_len(target), ct.mlb);
        return t_status(tr_error, usertxt, fnc, ST_ILLEGAL, "non", "", 0.0, 0.0);
      }
      break;
    default:
      break;
  }
  if (kind == 2 || kind > 6 || kind < 0) return ST_PROGRAM_FAULT;

  const geo_lab* b1 = nullptr;
  const geo_lab* b2 = nullptr;
  if (kind != 0) {
    switch (kind) {
      case 1:
      case 3:
        b1 = dk_tcgeo.get();
        b2 = dk_geo.get();
        break;
      case 4:
        b1 = gr_geo.get();
        b2 = (W == 3 || (W == 1 && ci.datum == 62) || (W == 2 && C(output).datum == 62))
                 ? gr_nad83g.get()
                 : b1;
        break;
      case 5:
        b1 = fe_utm29.get();
        break;
      default:
        b1 = ee_utm35.get();
        break;
    }
    leg.regional = regional_function(kind);
    leg.kind = kind;
    leg.bridge2 = b2;
    // Kinds without a second bridge are usable only while no step needs one (checked below).
    if (b1 == nullptr || ((kind == 1 || kind == 3 || kind == 4) && b2 == nullptr) ||
        leg.regional == nullptr) {
      bridges_ok = false;
      return 0;
    }
  }

  const int Lin = level(ci.cstm);
  const int Lt = level(ct.cstm);
  switch (W) {
    case 0:
      leg.first = Lin;
      leg.last = Lt - 1;
      if (ci.datum != ct.datum) {
        leg.last = 7 - leg.last;
      } else if (ci.cstm > 2 && ct.cstm > 2) {
        leg.shortcut = true;
        leg.last = 8 - Lt;
      } else if (leg.first > leg.last + 1) {
        leg.first = 9 - leg.first;
        leg.last = 7 - leg.last;
      }
      break;
    case 1: {
      const crd_lab& cb = C(b1);
      leg.in = b1;
      leg.step_in = b1;
      leg.first = 1;
      leg.last = Lt - 1;
      if (ci.cstm == 1 && (ci.imit == 3 || ci.imit == 4)) {
        leg.reg_in = b2;
        leg.first = 0;
      }
      if (cb.datum != ct.datum) {
        leg.last = 8 - Lt;
      } else if (cb.cstm > 2 && ct.cstm > 2 && cb.ch_sum != ct.ch_sum) {
        leg.shortcut = true;
        leg.last = 8 - Lt;
      } else if (ci.imit == 4) {
        if (ct.cstm == 1)
          leg.last = 3;
        else
          leg.in = target;
      }
      break;
    }
    case 2: {
      const crd_lab& cb = C(b1);
      leg.target = b1;
      leg.reg_in = b1;
      leg.first = Lin;
      leg.last = 7;
      if (ix == 3 && ct.cstm == 1 && (ct.imit == 3 || ct.imit == 4)) {
        leg.in = b2;
        leg.last = 8;
      }
      if (ci.datum == cb.datum) {
        if (ci.cstm > 2 && cb.cstm > 2 && ci.ch_sum != cb.ch_sum) {
          leg.shortcut = true;
        } else {
          leg.first = 9 - leg.first;
          if (ct.imit == 4) {
            if (ci.cstm == 1)
              leg.first = 5;
            else
              leg.reg_in = in;
          }
        }
      }
      break;
    }
    default:
      leg.first = leg.last = 1;
      if (ci.cstm == 1 && ci.imit == 3) {
        leg.reg_in = b2;
        leg.first = 0;
      } else if (ct.cstm == 1 && ct.imit == 3) {
        leg.in = b2;
        leg.first = 7;
        leg.last = 8;
      }
      break;
  }
  // A family without a second bridge cannot serve a leg that needs one.
  if (leg.in == nullptr || leg.reg_in == nullptr ||
      ((leg.first <= 0 || leg.last >= 8) && leg.bridge2 == nullptr)) {
    bridges_ok = false;
    return 0;
  }
  leg.W = W;
  // Leg 1 is derived from leg 0's own steps, so leg 0's no-op comes later.
  if (ix != 0 && ci.ch_sum == ct.ch_sum) leg.first = leg.last = 9;
  return 0;
}

// Height datum DVR90, the standard datum of the Danish height-datum conversions.
constexpr int kDvr90 = 208;

// Height category of a label (by its height datum when it has a usable one).
int category(const crd_lab& c) {
  if (height_char(c) != 'H' || c.h_cstm != 33 || c.h_mode != 0) return 1;
  switch (c.h_dtm) {
    case 202:
    case 208:
      return 1;
    case 203:
    case 204:
    case 206:
    case 209:
      return 2;
    case 210:
      return 3;
    case 205:
      return 4;
    default:
      return 0;
  }
}

// Height-datum transformation type by output category (rows) and input category; -9 illegal.
constexpr int kHeightType[5][5] = {{0, 0, -9, -9, -9},
                                   {0, 0, -1, -3, -2},
                                   {-9, 1, 0, -9, -9},
                                   {-9, 3, -9, 0, -9},
                                   {-9, 2, -9, -9, 0}};

// The driver's own height-difference set: one opened table for the process, shared by every
// thread under dh_mutex (its block cache changes with every look-up). Not one per thread: a
// thread-local object that must close files at thread exit would pin the library in memory.
geoid_set dh_set{};
std::mutex dh_mutex;


bool parse(const char* text, geo_lab& lab) { return conv_lab(text, &lab, "") == 1; }

// A table's system with the System 1934 zones read as the one "s34" system the regional
// function knows.
const geo_lab* s34_variant(const geo_lab& sys, geo_lab& variant) {
  if (sys.u_c_lab.datum != 128 && sys.u_c_lab.datum != 129) return &sys;
  variant = sys;
  std::memcpy(variant.u_c_lab.mlb, "s34", 4);
  return &variant;
}

// Geoid system: the region's own, "geoEgr96" in Greenland, "geoEeuref89" without a region.
void geoid_system(char (&name)[MLBLNG], int16_t in_region, int16_t out_region, bool estonian) {
  constexpr int16_t kGR = ('G' << 8) | 'R';
  std::snprintf(name, sizeof name, "geoEeuref89");
  if (in_region == kGR || out_region == kGR) {
    std::snprintf(name, sizeof name, "geoEgr96");
  } else if (!estonian && in_region != 0) {
    char prefix[4] = "", rname[20] = "";
    if (conv_rgn(in_region, prefix, rname) >= 0 && prefix[0] != '\0')
      std::snprintf(name, sizeof name, "%-2s_%s", prefix, "geoEeuref89");
  }
}

}  // namespace

int dh_value(const Plan& p, double N, double E, double* value, char* report) {
  const std::lock_guard lock(dh_mutex);
  return grid_val(p.dh, p.dh_set, N, E, value, report);
}

char height_char(const crd_lab& c) {
  if (c.cstm == 1) return 'E';
  const char ch = (c.sepix >= 0 && c.sepix < MLBLNG) ? c.mlb[c.sepix] : '\0';
  return (ch == '\0' || ch == 'L') ? '_' : ch;
}

int make_plan(Plan& plan, Systems& sys, const geo_lab* in, const geo_lab* out, int8_t request,
              geoid_set* set, const char* usertxt, FILE* tr_error) {
  plan = Plan{};
  geo_lab &rec_b0 = sys.b0, &rec_b1 = sys.b1, &rec_dh = sys.dh, &rec_dhs = sys.dhs;
  plan.in = in;
  plan.out = out;
  plan.dh_set = &dh_set;
  if (set != nullptr && set->tab_init != 0 && set->tab_init != 1) set->tab_init = 0;
  plan.table_mode = set != nullptr && set->tab_init == 1 && set->tab_count > 0 &&
                    set->tables[0].lab_type != GEOID;

  if (bad_label(in))
    return t_status(tr_error, usertxt, "gd_trans(unintelligible input label)", ST_ILLEGAL, "non",
                    "", 0.0, 0.0);
  if (!plan.table_mode && bad_label(out))
    return t_status(tr_error, usertxt, "gd_trans(unintelligible output label)", ST_ILLEGAL,
                    "non", "", 0.0, 0.0);
  if ((C(in).imit == 0 && C(in).cstm > 7) ||
      (!plan.table_mode && C(out).imit == 0 && C(out).cstm > 7))
    return t_status(tr_error, usertxt, "gd_trans(ill. regular system)", ST_ILLEGAL, "non", "",
                    0.0, 0.0);
  if (plan.table_mode) out = in;  // only leg 0 is planned
  const crd_lab& ci = C(in);
  const crd_lab& co = C(out);

  // Regions: Estonia has its own geoid systems; otherwise a label without region takes the
  // other's.
  char ee[4] = "EE", ee_name[64] = "";
  const int16_t kEE = conv_rgn(-1, ee, ee_name);
  int16_t in_region = ci.region, out_region = co.region;
  const bool estonian = in_region == kEE || out_region == kEE;
  if (!estonian) {
    if (in_region == 0) in_region = out_region;
    if (out_region == 0) out_region = in_region;
  }

  plan.in_hch = height_char(ci);
  plan.out_hch = height_char(co);
  char errtxt[GK_STATUS_LNG] = "";
  bool usable = true;

  // Legs 0 and 1: into the geoid systems, or in table-value mode into the table's system.
  if (request != -1) {
    const geo_lab* leg0_in = nullptr;
    if (plan.table_mode) {
      std::memcpy(plan.table_clab, set->tables[0].c_lab, MLBLNG - 1);
      plan.table_clab[MLBLNG - 1] = '\0';
      usable = parse(plan.table_clab, rec_b0);
      leg0_in = s34_variant(rec_b0, rec_b1);
    } else {
      char name[MLBLNG];
      geoid_system(name, in_region, out_region, estonian);
      const bool ee_first = ci.datum == 51 || co.datum == 51 || estonian;
      usable = parse(ee_first ? "EE_geoEeuref89" : name, rec_b0) &&
               parse(ee_first ? name : "EE_geoEeuref89", rec_b1);
      leg0_in = &rec_b0;
      plan.b1 = &rec_b1;
    }
    plan.b0 = &rec_b0;
    if (!usable)
      return t_status(tr_error, usertxt, "gd_trans(unintelligible labels)", ST_PROGRAM_FAULT,
                      "non", "", 0.0, 0.0);
    Leg& l0 = plan.legs[0];
    int st = plan_leg(l0, 0, in, &rec_b0, leg0_in, out, usable, usertxt, tr_error);
    if (st != 0) return st;
    if (!plan.table_mode && usable) {
      // Leg 1 runs as leg 0 towards the other geoid system, with its own steps.
      Leg& l1 = plan.legs[1];
      l1 = l0;
      for (const geo_lab** p : {&l1.in, &l1.target, &l1.step_in, &l1.reg_in})
        if (*p == &rec_b0) *p = &rec_b1;
      const int first0 = l0.first;
      if (l0.W == 0 || l0.W == 2) {
        l1.last = ci.datum != C(&rec_b1).datum ? 5 : 2;
        if (l1.first > l1.last + 1) {
          l1.first = (l0.W == 2 ? 7 : 9) - l1.first;
          l1.last = 7 - l1.last;
        }
      } else if (first0 > 6) {
        l1.last = 2;
        l1.first = 9 - first0;
      } else {
        l1.last = 5;
      }
      if (ci.ch_sum == C(&rec_b1).ch_sum) l1.first = l1.last = 9;
    }
    if (ci.ch_sum == C(&rec_b0).ch_sum) l0.first = l0.last = 9;
  }

  if (!plan.table_mode) {
    // Leg 2: into the system of the height-datum difference.
    plan.htype = kHeightType[category(co)][category(ci)];
    if (plan.htype == -9)
      return t_status(tr_error, usertxt, "gd_trans(ill. kote TRF)", ST_ILLEGAL, "non", "", 0.0,
                      0.0);
    const geo_lab* leg2_in = nullptr;
    if (plan.htype == 1 || plan.htype == -1 || plan.htype == 2 || plan.htype == -2) {
      const std::lock_guard lock(dh_mutex);
      if (dh_set.tab_init != 1 ||
          std::strncmp(dh_set.tables[0].mlb, "dhdnndvr.01", MLBLNG) != 0) {
        if (dh_set.tab_init == 1) geoid_c(&dh_set, 0, nullptr);
        const int r = geoid_i("dhdnndvr.01", DHTAB, &dh_set, errtxt);
        if (r < 0) {
          if (tr_error != nullptr) std::fprintf(tr_error, "%s\n%s\n", errtxt, usertxt ? usertxt : "");
          return r;
        }
      }
      char clab[MLBLNG];
      std::memcpy(clab, dh_set.tables[0].c_lab, MLBLNG - 1);
      clab[MLBLNG - 1] = '\0';
      if (!parse(clab, rec_dh)) usable = false;
      leg2_in = s34_variant(rec_dh, rec_dhs);
    } else if (plan.htype != 0) {
      // The h_trans label of the input's height datum; a label that cannot be read makes the
      // look-up fail with the status of h_trans.
      int16_t rg = 0, sep = 0;
      char m1[MLBLNG], m2[MLBLNG], mlb[MLBLNG + 1];
      const char* h_mlb = nullptr;
      std::memcpy(mlb, ci.mlb, MLBLNG);
      mlb[MLBLNG] = '\0';
      get_mlb(mlb, &rg, m1, &sep, m2, &h_mlb);
      char text[2 * MLBLNG];
      std::snprintf(text, sizeof text, "DK_geoHeuref89_%s", h_mlb != nullptr ? h_mlb : "");
      if (!parse(text, rec_dhs)) rec_dhs = geo_lab{};
      if (!parse("geo_euref89", rec_dh)) usable = false;
      leg2_in = &rec_dh;
    }
    plan.dh = &rec_dh;
    plan.dhs = &rec_dhs;
    if (plan.htype != 0 && usable) {
      const int st = plan_leg(plan.legs[2], 2, in, &rec_dh, leg2_in, out, usable, usertxt, tr_error);
      if (st != 0) return st;
    }

    // Leg 3: into the output system.
    const int st = plan_leg(plan.legs[3], 3, in, out, out, out, usable, usertxt, tr_error);
    if (st != 0) return st;
  }

  // Heights through the geoid.
  const char ih = plan.in_hch, oh = plan.out_hch;
  if (ih == 'E')
    plan.height_flag = oh == 'H' || oh == 'N';
  else if (ih == 'H' || ih == 'N' || ih == '_')
    plan.height_flag = oh == 'E';
  else
    plan.height_flag = !plan.table_mode;
  if (request > 0) plan.height_flag = true;
  if (request < 0 || plan.table_mode) plan.height_flag = false;
  // The geoid gives the heights of the side above the geoid, so it must realise that side's
  // height datum; the Danish datums that the height-datum leg converts are reached from DVR90.
  if (plan.height_flag) {
    const crd_lab& hs = (ih == 'H' || ih == 'N') ? ci : co;
    if (height_char(hs) == 'H' && hs.h_cstm == 33 && hs.h_mode == 0) {
      const int cat = category(hs);
      plan.geoid_hdtm = (cat == 0 || cat == 1) ? hs.h_dtm : kDvr90;
    }
  }
  plan.crt_input = plan.height_flag && ci.cstm == 1;
  if (plan.height_flag) plan.out_mode = (plan.legs[3].last == 3 || plan.legs[3].last == 4) ? 2 : 1;

  if (!usable)
    return t_status(tr_error, usertxt, "gd_trans(unintelligible labels)", ST_PROGRAM_FAULT, "non",
                    "", 0.0, 0.0);
  if (plan.height_flag && (set == nullptr || set->tab_init != 1) &&
      (set == nullptr || geoid_i("STD", GEOID, set, errtxt) < 0))
    return t_status(tr_error, usertxt, "gd_trans(unintelligible labels)", ST_NO_GEOID, "non", "",
                    0.0, 0.0);
  return 0;
}

}  // namespace gk::driver
