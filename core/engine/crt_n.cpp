// gtc (geographic <-> cartesian) and the similarity transformations of ctc over arrays: each
// line of gtc.cpp and cic.cpp done for a vector of points at once, with their controls. A point
// that the quick control of gtc does not settle, or whose angle gtc would reduce or take in
// another quadrant, is left to the scalar function. Compiled once per instruction set; the best
// one present is chosen at run time.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "engine/crt_n.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/contrib/math/math-inl.h>
#include <hwy/highway.h>

#include <cstddef>

#include "engine/ctc.hpp"
#include "geokern.h"

HWY_BEFORE_NAMESPACE();
namespace gk::engine {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// gtc.cpp's control tolerance (5e-7 arc-seconds in radians, times a) and cic.cpp's.
constexpr double kControlArc = 5e-7 / 206264.80624709636;
constexpr double kHalfPi = 1.5707963267948966;
constexpr double kPi = 3.14159265358979323846;
constexpr double kCicTolerance = 1e-6;

using D = hn::ScalableTag<double>;
using V = hn::Vec<D>;
using M = hn::Mask<D>;

HWY_INLINE V C(double x) { return hn::Set(D(), x); }
HWY_INLINE M below(V x, double k) { return hn::Lt(hn::Abs(x), C(k)); }  // false for a NaN

struct Ell {
  double a, e2, b_a, tol;
};

// bowring(), correct() (when asked) and height() of gtc.cpp.
struct Geod {
  V p, zl, pl, inv_rl, w, h;
};
HWY_INLINE Geod geodetic(const Ell& el, V X, V Y, V Z, bool corrected) {
  Geod g;
  const V p2 = hn::Add(hn::Mul(X, X), hn::Mul(Y, Y));
  g.p = hn::Sqrt(p2);
  const V r = hn::Sqrt(hn::Add(p2, hn::Mul(Z, Z)));
  const V ae2 = C(el.a * el.e2);
  const V zu = hn::Mul(Z, hn::Add(hn::Mul(C(el.b_a), r), ae2));
  const V pu = hn::Mul(g.p, r);
  const V ru2 = hn::Add(hn::Mul(zu, zu), hn::Mul(pu, pu));
  const V ru3 = hn::Mul(ru2, hn::Sqrt(ru2));
  g.zl = hn::Add(hn::Mul(hn::Mul(C(el.b_a), Z), ru3), hn::Mul(hn::Mul(hn::Mul(ae2, zu), zu), zu));
  g.pl = hn::Mul(C(el.b_a), hn::Sub(hn::Mul(g.p, ru3), hn::Mul(hn::Mul(hn::Mul(ae2, pu), pu), pu)));
  if (corrected) {
    const V q = hn::Sqrt(hn::Add(hn::Mul(hn::Mul(C(1.0 - el.e2), g.zl), g.zl), hn::Mul(g.pl, g.pl)));
    g.zl = hn::Add(Z, hn::Div(hn::Mul(C(el.e2 * el.a), g.zl), q));
    g.pl = g.p;
  }
  const V z2 = hn::Mul(g.zl, g.zl), pl2 = hn::Mul(g.pl, g.pl);
  g.inv_rl = hn::Div(C(1.0), hn::Sqrt(hn::Add(z2, pl2)));
  g.w = hn::Sqrt(hn::Add(pl2, hn::Mul(C(1.0 - el.e2), z2)));
  g.h = hn::Mul(hn::Sub(hn::Add(hn::Mul(g.p, g.pl), hn::Mul(Z, g.zl)), hn::Mul(C(el.a), g.w)), g.inv_rl);
  return g;
}

// Geographic to cartesian; ok where gtc's quick control passes.
HWY_INLINE M to_cart(const Ell& el, V B, V L, V H, V& X, V& Y, V& Z) {
  const D d;
  // Left as it is by reduce_angle, and a latitude the quick control takes.
  M ok = hn::And(hn::Le(hn::Abs(L), C(kPi)), hn::Le(hn::Abs(B), C(kHalfPi)));
  const V sp = hn::Sin(d, B), cp = hn::Cos(d, B), sl = hn::Sin(d, L), cl = hn::Cos(d, L);
  const V n = hn::Div(C(el.a), hn::Sqrt(hn::Sub(C(1.0), hn::Mul(hn::Mul(C(el.e2), sp), sp))));
  const V nh = hn::Add(n, H);
  X = hn::Mul(hn::Mul(nh, cp), cl);
  Y = hn::Mul(hn::Mul(nh, cp), sl);
  Z = hn::Mul(hn::Sub(nh, hn::Mul(C(el.e2), n)), sp);

  const Geod g = geodetic(el, X, Y, Z, false);
  const V d3 = hn::Sub(g.h, H);
  const V sdf = hn::Mul(hn::Sub(hn::Mul(g.zl, cp), hn::Mul(g.pl, sp)), g.inv_rl);
  const V cdf = hn::Add(hn::Mul(g.pl, cp), hn::Mul(g.zl, sp));
  const V sdl_p = hn::Sub(hn::Mul(Y, cl), hn::Mul(X, sl));
  const V cdl_p = hn::Add(hn::Mul(X, cl), hn::Mul(Y, sl));
  ok = hn::And(ok, hn::And(hn::Gt(cdf, hn::Zero(d)), hn::Gt(cdl_p, hn::Zero(d))));
  ok = hn::And(ok, hn::And(below(hn::Mul(C(el.a), sdf), el.tol), below(d3, el.tol)));
  ok = hn::And(ok, hn::Lt(hn::Abs(hn::Mul(hn::Mul(C(el.a), cp), sdl_p)), hn::Mul(C(el.tol), g.p)));
  return ok;
}

// Cartesian to geographic; ok where gtc's control passes and the arc tangents are in the
// quadrant of a positive denominator.
HWY_INLINE M to_geo(const Ell& el, V X, V Y, V Z, V& B, V& L, V& H) {
  const D d;
  const Geod g = geodetic(el, X, Y, Z, true);
  M ok = hn::And(hn::Gt(g.pl, hn::Zero(d)), hn::Gt(X, hn::Zero(d)));
  B = hn::Atan(d, hn::Div(g.zl, g.pl));
  L = hn::Atan(d, hn::Div(Y, X));
  H = g.h;
  const V n_rl = hn::Div(C(el.a), g.w);
  const V nh_rl = hn::Add(n_rl, hn::Mul(g.h, g.inv_rl));
  const V d1 = hn::Sub(hn::Mul(nh_rl, X), X);
  const V d2 = hn::Sub(hn::Mul(nh_rl, Y), Y);
  const V d3 = hn::Sub(hn::Mul(hn::Sub(nh_rl, hn::Mul(C(el.e2), n_rl)), g.zl), Z);
  ok = hn::And(ok, hn::And(below(d1, el.tol), hn::And(below(d2, el.tol), below(d3, el.tol))));
  return ok;
}

// cic.cpp's shift_forward and shift_inverse.
HWY_INLINE void shift_fwd(const dtm_shift& s, V x, V y, V z, V& X, V& Y, V& Z) {
  const auto& r = s.rot;
  const auto row = [&](int k) {
    return hn::Add(hn::Add(hn::Mul(C(r[k][0]), x), hn::Mul(C(r[k][1]), y)), hn::Mul(C(r[k][2]), z));
  };
  X = hn::Add(C(s.tx), hn::Mul(C(s.scale), row(0)));
  Y = hn::Add(C(s.ty), hn::Mul(C(s.scale), row(1)));
  Z = hn::Add(C(s.tz), hn::Mul(C(s.scale), row(2)));
}
HWY_INLINE void shift_inv(const dtm_shift& s, V x, V y, V z, V& X, V& Y, V& Z) {
  const auto& r = s.rot;
  const V dx = hn::Sub(x, C(s.tx)), dy = hn::Sub(y, C(s.ty)), dz = hn::Sub(z, C(s.tz));
  const V k = C(1.0 / s.scale);
  const auto col = [&](int c) {
    return hn::Mul(hn::Add(hn::Add(hn::Mul(C(r[0][c]), dx), hn::Mul(C(r[1][c]), dy)), hn::Mul(C(r[2][c]), dz)), k);
  };
  X = col(0);
  Y = col(1);
  Z = col(2);
}

// One cic call in place; ok where its control passes.
HWY_INLINE M cic_v(const dtm_shift& s, int direct, V& x, V& y, V& z) {
  const bool forward = (direct > 0) == (s.type > 0);
  V X, Y, Z, cx, cy, cz;
  if (forward) {
    shift_fwd(s, x, y, z, X, Y, Z);
    shift_inv(s, X, Y, Z, cx, cy, cz);
  } else {
    shift_inv(s, x, y, z, X, Y, Z);
    shift_fwd(s, X, Y, Z, cx, cy, cz);
  }
  const M ok = hn::And(below(hn::Sub(cx, x), kCicTolerance),
                       hn::And(below(hn::Sub(cy, y), kCicTolerance), below(hn::Sub(cz, z), kCicTolerance)));
  x = X;
  y = Y;
  z = Z;
  return ok;
}

// Loads lanes i.. of three arrays (the tail padded with point i), runs f on them and writes
// back the lanes it passes; the others get redo.
template <class F>
HWY_INLINE void over_block(double* a, double* b, double* c, bool* redo, size_t m, const F& f) {
  const D d;
  const size_t lanes = hn::Lanes(d);
  constexpr size_t kMax = HWY_MAX_BYTES / sizeof(double);
  HWY_ALIGN double ta[kMax], tb[kMax], tc[kMax], okv[kMax];
  for (size_t i = 0; i < m; i += lanes) {
    const size_t k = m - i < lanes ? m - i : lanes;
    V x, y, z;
    if (k == lanes) {
      x = hn::LoadU(d, a + i);
      y = hn::LoadU(d, b + i);
      z = hn::LoadU(d, c + i);
    } else {
      for (size_t j = 0; j < lanes; ++j) {
        ta[j] = a[i + (j < k ? j : 0)];
        tb[j] = b[i + (j < k ? j : 0)];
        tc[j] = c[i + (j < k ? j : 0)];
      }
      x = hn::Load(d, ta);
      y = hn::Load(d, tb);
      z = hn::Load(d, tc);
    }
    const M ok = f(x, y, z);
    hn::Store(x, d, ta);
    hn::Store(y, d, tb);
    hn::Store(z, d, tc);
    hn::Store(hn::IfThenElseZero(ok, C(1.0)), d, okv);
    for (size_t j = 0; j < k; ++j) {
      if (redo[i + j]) continue;
      if (okv[j] != 0.0) {
        a[i + j] = ta[j];
        b[i + j] = tb[j];
        c[i + j] = tc[j];
      } else {
        redo[i + j] = true;
      }
    }
  }
}

void GtcBlock(const crd_lab& l, int direct, double* n, double* e, double* h, bool* redo, size_t m) {
  const double f = l.f;
  const Ell el{l.a, f * (2.0 - f), 1.0 - f, l.a * kControlArc};
  if (direct > 0)
    over_block(n, e, h, redo, m, [&](V& x, V& y, V& z) {
      V X, Y, Z;
      const M ok = to_cart(el, x, y, z, X, Y, Z);
      x = X;
      y = Y;
      z = Z;
      return ok;
    });
  else
    over_block(n, e, h, redo, m, [&](V& x, V& y, V& z) {
      V B, L, H;
      const M ok = to_geo(el, x, y, z, B, L, H);
      x = B;
      y = L;
      z = H;
      return ok;
    });
}

void CtcBlock(const CtcSteps& s, double* x, double* y, double* z, bool* redo, size_t m) {
  over_block(x, y, z, redo, m, [&](V& a, V& b, V& c) {
    M ok = hn::FirstN(D(), hn::Lanes(D()));
    for (int k = 0; k < s.count; ++k) ok = hn::And(ok, cic_v(*s.shift[k], s.direct[k], a, b, c));
    return ok;
  });
}

}  // namespace HWY_NAMESPACE
}  // namespace gk::engine
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
#include "engine/crt_n.hpp"

namespace gk::engine {

HWY_EXPORT(GtcBlock);
HWY_EXPORT(CtcBlock);

bool gtc_n_serves(const geo_lab* lab, int direct) {
  return lab != nullptr && lab->u_hdr.lab_type == CRD_LAB && direct != 0;
}

void gtc_n(const geo_lab* lab, int direct, double* n, double* e, double* h, bool* redo,
           std::size_t m) {
  HWY_DYNAMIC_DISPATCH(GtcBlock)(lab->u_c_lab, direct, n, e, h, redo, m);
}

bool ctc_n(const geo_lab* in_lab, const geo_lab* out_lab, double* x, double* y, double* z,
           bool* redo, std::size_t m) {
  CtcSteps steps;
  if (!ctc_steps(in_lab, out_lab, steps)) return false;
  HWY_DYNAMIC_DISPATCH(CtcBlock)(steps, x, y, z, redo, m);
  return true;
}

}  // namespace gk::engine
#endif  // HWY_ONCE
