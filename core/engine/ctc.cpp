// Datum change of cartesian coordinates between two coordinate labels.
//
// A datum numbered above 5 is first carried to its parent by its own shift; the parents must
// then be base datums 1..5, which are joined by a fixed route table through datum 1.
#include "engine/ctc.hpp"

#include <array>
#include <cstdint>

namespace gk::engine {
namespace {

constexpr int kBaseDatums = 5;

// One step of the route: which base shift to apply (1 ed50, 2 nwl9d, 0 none; the sign is the
// direction) and the datum it reaches. A step reaching the current datum ends the walk.
struct Step {
  int8_t shift;
  int8_t next;
};

// kRoute[target - 1][current - 1]
constexpr std::array<std::array<Step, kBaseDatums>, kBaseDatums> kRoute{{
    {{{0, 1}, {+1, 1}, {+2, 1}, {0, 1}, {0, 1}}},
    {{{-1, 2}, {0, 2}, {+2, 1}, {0, 1}, {0, 1}}},
    {{{-2, 3}, {+1, 1}, {0, 3}, {0, 1}, {0, 1}}},
    {{{0, 4}, {+1, 1}, {+2, 1}, {0, 4}, {0, 1}}},
    {{{0, 5}, {+1, 1}, {+2, 1}, {0, 1}, {0, 5}}},
}};

bool is_base(int datum) { return datum >= 1 && datum <= kBaseDatums; }

// The datum a label's coordinates reach before the route: its parent when it has a shift of
// its own and is not a base datum itself.
bool uses_own_shift(const crd_lab& c) { return c.datum > kBaseDatums && c.dtm_shift.type != 0; }

}  // namespace

int ctc_route(const BaseShifts& base, const geo_lab* in_lab, const geo_lab* out_lab, double X,
              double Y, double Z, double* Xout, double* Yout, double* Zout, const char* usertxt,
              FILE* tr_error) {
  if (in_lab == nullptr || in_lab->u_hdr.lab_type != CRD_LAB)
    return t_status(tr_error, usertxt, "ctc(input label fault)", ST_ILLEGAL, "m ", "m ", X, Y, Z);
  if (out_lab == nullptr || out_lab->u_hdr.lab_type != CRD_LAB)
    return t_status(tr_error, usertxt, "ctc(output label fault)", ST_ILLEGAL, "m ", "m ", X, Y,
                    Z);
  const crd_lab& in = in_lab->u_c_lab;
  const crd_lab& out = out_lab->u_c_lab;

  int status = ST_OK;
  auto fold = [&status](int s) {
    if (s < status) status = s;
  };

  double x = X, y = Y, z = Z;
  int current = in.datum;
  if (uses_own_shift(in)) {
    current = in.par_dtm;
    fold(cic(&in.dtm_shift, +1, x, y, z, &x, &y, &z, usertxt, tr_error));
  }
  const bool out_own = uses_own_shift(out);
  const int target = out_own ? out.par_dtm : out.datum;
  if (!is_base(current) || !is_base(target))
    return t_status(tr_error, usertxt, "ctc(unknown datum shift)", ST_ILLEGAL, "m ", "m ", X, Y,
                    Z);

  // Every route ends within three steps; the bound only guards the table.
  for (int guard = 0; guard < 2 * kBaseDatums && status >= ST_TOLERANCE; ++guard) {
    const Step step = kRoute[target - 1][current - 1];
    if (step.shift != 0) {
      const dtm_shift& s = (step.shift == 1 || step.shift == -1) ? base.ed50 : base.nwl9d;
      fold(cic(&s, step.shift > 0 ? +1 : -1, x, y, z, &x, &y, &z, usertxt, tr_error));
    }
    if (step.next == current) break;
    current = step.next;
  }
  if (out_own)
    fold(cic(&out.dtm_shift, -1, x, y, z, &x, &y, &z, usertxt, tr_error));

  *Xout = x;
  *Yout = y;
  *Zout = z;
  return status;
}

}  // namespace gk::engine

namespace {

// Read once per process; a datum missing from the definitions keeps type 0 (no shift).
const gk::engine::BaseShifts& base_shifts() {
  static const gk::engine::BaseShifts base = [] {
    gk::engine::BaseShifts b;
    auto fetch = [](const char* datum, dtm_shift& into) {
      char name[GK_DTM_LIST_LNG];
      char p_name[GK_DTM_LIST_LNG];
      char e_name[GK_DTM_LIST_LNG];
      int16_t p_dtm = 0;
      dtm_shift shift{};
      std::snprintf(name, sizeof name, "%s", datum);
      if (set_dtm(-1, name, &p_dtm, p_name, e_name, &shift) > 0) into = shift;
    };
    fetch("ed50", b.ed50);
    fetch("nwl9d", b.nwl9d);
    return b;
  }();
  return base;
}

}  // namespace

bool gk::engine::ctc_steps(const geo_lab* in_lab, const geo_lab* out_lab, CtcSteps& steps) {
  // ctc_route's walk without the arithmetic: the same labels refused, the same calls of cic.
  steps = CtcSteps{};
  if (in_lab == nullptr || in_lab->u_hdr.lab_type != CRD_LAB || out_lab == nullptr ||
      out_lab->u_hdr.lab_type != CRD_LAB)
    return false;
  const BaseShifts& base = base_shifts();
  const crd_lab& in = in_lab->u_c_lab;
  const crd_lab& out = out_lab->u_c_lab;
  const auto add = [&steps](const dtm_shift& s, int direct) {
    if (s.type == 0) return;
    steps.shift[steps.count] = &s;
    steps.direct[steps.count++] = direct;
  };
  int current = in.datum;
  if (uses_own_shift(in)) {
    current = in.par_dtm;
    add(in.dtm_shift, +1);
  }
  const bool out_own = uses_own_shift(out);
  const int target = out_own ? out.par_dtm : out.datum;
  if (!is_base(current) || !is_base(target)) return false;
  int route = 0;
  for (int guard = 0; guard < 2 * kBaseDatums; ++guard) {
    const Step step = kRoute[target - 1][current - 1];
    if (step.shift != 0) {
      if (++route > 2) return false;  // never: every route has at most two shifts
      add((step.shift == 1 || step.shift == -1) ? base.ed50 : base.nwl9d, step.shift > 0 ? +1 : -1);
    }
    if (step.next == current) break;
    current = step.next;
  }
  if (out_own) add(out.dtm_shift, -1);
  return true;
}

extern "C" GK_API int ctc(const geo_lab* in_lab, const geo_lab* out_lab, double X, double Y,
                          double Z, double* Xout, double* Yout, double* Zout,
                          const char* usertxt, FILE* tr_error) {
  return gk::engine::ctc_route(base_shifts(), in_lab, out_lab, X, Y, Z, Xout, Yout, Zout,
                               usertxt, tr_error);
}
