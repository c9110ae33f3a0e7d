// Planning of the transformation driver: the legs of elementary steps between two coordinate
// labels, the regional families and their bridge labels.
#include "driver/gd_plan.hpp"

#include <cstring>

namespace gk::driver {
namespace {

constexpr int16_t kRegionDK = ('D' << 8) | 'K';

// The bridge labels of the regional families, parsed once per process. A failed parse is
// tried again at the next planning (the definition files may have become reachable).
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

Bridge dk_tcgeo{"DK_tcgeo_ed50"};
Bridge dk_geo{"DK_geo_ed50"};
Bridge gr_geo{"GR_geo_gr96"};
Bridge gr_nad83g{"GR_geo_nad83g"};
Bridge fe_utm29{"FE_utm29_euref89"};
Bridge ee_utm35{"EE_utm35_euref89"};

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
int plan_leg(Leg& leg, int ix, const geo_lab* in, const geo_lab* target, const geo_lab* output,
             bool& bridges_ok, const char* usertxt, FILE* tr_error) {
  const crd_lab& ci = C(in);
  const crd_lab& ct = C(target);
  leg = Leg{};
  leg.on = true;
  leg.in = target;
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
  if (ix >= 2 && ci.ch_sum == ct.ch_sum) leg.first = leg.last = 9;
  return 0;
}

}  // namespace

char height_char(const crd_lab& c) {
  if (c.cstm == 1) return 'E';
  const char ch = (c.sepix >= 0 && c.sepix < MLBLNG) ? c.mlb[c.sepix] : '\0';
  return (ch == '\0' || ch == 'L') ? '_' : ch;
}

int make_plan(Plan& plan, const geo_lab* in, const geo_lab* out, int8_t request, geoid_set* set,
              const char* usertxt, FILE* tr_error) {
  plan = Plan{};
  plan.in = in;
  plan.out = out;
  plan.request = request;
  if (set != nullptr && set->tab_init != 0 && set->tab_init != 1) set->tab_init = 0;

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

  plan.in_hch = height_char(C(in));
  plan.out_hch = height_char(C(out));

  bool bridges_ok = true;
  int st = plan_leg(plan.legs[3], 3, in, out, out, bridges_ok, usertxt, tr_error);
  if (st != 0) return st;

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
  plan.crt_input = plan.height_flag && C(in).cstm == 1;
  if (plan.height_flag) plan.out_mode = (plan.legs[3].last == 3 || plan.legs[3].last == 4) ? 2 : 1;

  if (!bridges_ok)
    return t_status(tr_error, usertxt, "gd_trans(unintelligible labels)", ST_PROGRAM_FAULT, "non",
                    "", 0.0, 0.0);
  if (plan.height_flag)
    return t_status(tr_error, usertxt, "gd_trans(unintelligible labels)", ST_NO_GEOID, "non", "",
                    0.0, 0.0);
  (void)kRegionDK;
  return 0;
}

}  // namespace gk::driver
