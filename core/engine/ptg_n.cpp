// ptg's transverse Mercator, both ways with their quick controls, over arrays: each line of
// ptg.cpp's tm_fwd, tm_fwd_control_ok, tm_inv and tm_inv_control_ok done for a vector of points
// at once, with the vector library's elementary functions. Whatever ptg settles otherwise (the
// full control, a reduced longitude, a point near a half turn, any failure) is left to ptg for
// that point. Compiled once per instruction set; the best one present is chosen at run time.
#undef HWY_TARGET_INCLUDE
// The path foreach_target.h includes again for each further instruction set, so the code between
// HWY_BEFORE_NAMESPACE and HWY_AFTER_NAMESPACE is compiled repeatedly under a changing
// HWY_NAMESPACE. It must be set before that header and resolve on the include path.
#define HWY_TARGET_INCLUDE "engine/ptg_n.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/contrib/math/math-inl.h>
#include <hwy/highway.h>

#include <cstddef>

#include "engine/angle.hpp"
#include "geokern.h"

HWY_BEFORE_NAMESPACE();
namespace gk::engine {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// ptg.cpp's limits and series constants.
constexpr double kTmInaccurate = 2.2938245694606;
constexpr double kTmMax = 2.623395162778;
// Largest argument, in radians, given to the short sine and cosine sums below. At 0.05 the first
// term dropped from sin_s is 0.05^11/11!, about 1.2e-22, far below double rounding; a wider limit
// would need more terms.
constexpr double kSmall = 0.05;
// Bound for asin_s and asinh_s, which stop at the fifth power: at 1e-3 the next term is about
// 4.5e-23.
constexpr double kTiny = 1e-3;
constexpr double kPi = 3.14159265358979323846;
constexpr double kF3 = 1.0 / 6.0, kF5 = 1.0 / 120.0, kF7 = 1.0 / 5040.0, kF9 = 1.0 / 362880.0;
constexpr double kF2 = 0.5, kF4 = 1.0 / 24.0, kF6 = 1.0 / 720.0, kF8 = 1.0 / 40320.0,
                 kF10 = 1.0 / 3628800.0;

using D = hn::ScalableTag<double>;
using V = hn::Vec<D>;
using M = hn::Mask<D>;

HWY_INLINE V C(double x) { return hn::Set(D(), x); }

// The correction is formed apart and added to d last, so the rounding error stays relative to d
// even when d is nearly zero. Callers must have masked |d| <= kSmall; outside it the result is
// meaningless but the lane is already rejected.
HWY_INLINE V sin_s(V d) {
  const V q = hn::Mul(d, d);
  const V p = hn::Add(C(-kF3), hn::Mul(q, hn::Add(C(kF5), hn::Mul(q, hn::Add(C(-kF7), hn::Mul(q, C(kF9)))))));
  return hn::Add(d, hn::Mul(hn::Mul(d, q), p));
}
HWY_INLINE V cos_s(V d) {
  const V q = hn::Mul(d, d);
  V p = hn::Sub(C(kF8), hn::Mul(q, C(kF10)));
  p = hn::Add(C(-kF6), hn::Mul(q, p));
  p = hn::Add(C(kF4), hn::Mul(q, p));
  p = hn::Add(C(-kF2), hn::Mul(q, p));
  return hn::Add(C(1.0), hn::Mul(q, p));
}
HWY_INLINE V sinh_s(V d) {
  const V q = hn::Mul(d, d);
  const V p = hn::Add(C(kF3), hn::Mul(q, hn::Add(C(kF5), hn::Mul(q, hn::Add(C(kF7), hn::Mul(q, C(kF9)))))));
  return hn::Add(d, hn::Mul(hn::Mul(d, q), p));
}
HWY_INLINE V cosh_s(V d) {
  const V q = hn::Mul(d, d);
  V p = hn::Add(C(kF8), hn::Mul(q, C(kF10)));
  p = hn::Add(C(kF6), hn::Mul(q, p));
  p = hn::Add(C(kF4), hn::Mul(q, p));
  p = hn::Add(C(kF2), hn::Mul(q, p));
  return hn::Add(C(1.0), hn::Mul(q, p));
}
// x + x^3/6 + 3x^5/40, for |x| <= kTiny.
HWY_INLINE V asin_s(V x) {
  const V q = hn::Mul(x, x);
  return hn::Add(x, hn::Mul(hn::Mul(x, q), hn::Add(C(kF3), hn::Mul(q, C(0.075)))));
}
HWY_INLINE V asinh_s(V x) {
  const V q = hn::Mul(x, x);
  return hn::Sub(x, hn::Mul(hn::Mul(x, q), hn::Sub(C(kF3), hn::Mul(q, C(0.075)))));
}

// |x| <= k; false for a NaN, as ptg's guards.
HWY_INLINE M within(V x, double k) { return hn::Le(hn::Abs(x), C(k)); }
// Strict, unlike within: a difference equal to the tolerance fails, and so does a NaN.
HWY_INLINE M below(V x, double k) { return hn::Lt(hn::Abs(x), C(k)); }

// sum c[k-1] sin(2kx) from sin 2x and cos 2x (Clenshaw), as gk::trc::sin2_series.
HWY_INLINE V sin2_series(const double* c, V s2, V c2) {
  // w is 2 cos 2x, the multiplier of the recurrence. Five coefficients are read, c[0] to c[4],
  // starting from the highest; the closing product with sin 2x turns the recurrence value into the
  // sine sum.
  const V w = hn::Add(c2, c2);
  V h1 = C(c[4]), h2 = hn::Zero(D());
  for (int k = 3; k >= 0; --k) {
    const V h = hn::Sub(hn::Add(C(c[k]), hn::Mul(w, h1)), h2);
    h2 = h1;
    h1 = h;
  }
  return hn::Mul(s2, h1);
}

// sum c[k-1] sin(kz), z = x + iy, added to (re, im), as gk::trc::add_csin_series.
HWY_INLINE void add_csin_series(const double* c, V sx, V cx, V shy, V chy, V& re, V& im) {
  // wr + i wi is 2 cos z, from cos(x + iy) = cos x cosh y - i sin x sinh y. The caller passes the
  // functions of the doubled coordinates, so no elementary function is called here.
  const V wr = hn::Mul(hn::Mul(C(2.0), cx), chy), wi = hn::Mul(hn::Mul(C(-2.0), sx), shy);
  V b1r = C(c[4]), b1i = hn::Zero(D()), b2r = hn::Zero(D()), b2i = hn::Zero(D());
  for (int k = 3; k >= 0; --k) {
    const V br = hn::Sub(hn::Add(C(c[k]), hn::Sub(hn::Mul(wr, b1r), hn::Mul(wi, b1i))), b2r);
    const V bi = hn::Sub(hn::Add(hn::Mul(wr, b1i), hn::Mul(wi, b1r)), b2i);
    b2r = b1r;
    b2i = b1i;
    b1r = br;
    b1i = bi;
  }
  // sin z = sin x cosh y + i cos x sinh y closes the recurrence. The sum is added to re and im, so
  // the caller decides whether they start as coordinates or as zero.
  const V szr = hn::Mul(sx, chy), szi = hn::Mul(cx, shy);
  re = hn::Add(re, hn::Sub(hn::Mul(szr, b1r), hn::Mul(szi, b1i)));
  im = hn::Add(im, hn::Add(hn::Mul(szr, b1i), hn::Mul(szi, b1r)));
}

// atan2(y, x) for x > 0 (the caller's mask holds x > 0).
HWY_INLINE V atan_q(V y, V x) { return hn::Atan(D(), hn::Div(y, x)); }

// Geographic to plane with the quick control; ok where both passed.
HWY_INLINE M fwd(const crd_lab& l, bool gauss, bool reverse, V B, V L, V& N, V& E) {
  const D d;
  // In range and left as it is by reduce_angle; the control's latitude within a quarter turn.
  M ok = hn::And(within(B, kPi / 2.0), within(L, kPi));
  const V sp = hn::Sin(d, B), cp = hn::Cos(d, B);
  V S = hn::Zero(d), sc = sp, cc = cp;
  if (!gauss) {
    // sin 2B and cos 2B from the sine and cosine at hand. The factored (cp - sp)(cp + sp) keeps
    // its relative accuracy near 45 degrees, where cp^2 - sp^2 would cancel.
    S = sin2_series(l.geo_to_gauss, hn::Mul(hn::Mul(C(2.0), sp), cp),
                    hn::Mul(hn::Sub(cp, sp), hn::Add(cp, sp)));
    ok = hn::And(ok, within(S, kSmall));
    const V ss = sin_s(S), cs = cos_s(S);
    // Rotation by the small angle S: sc and cc become the sine and cosine of the conformal
    // latitude B + S without a second vector sine and cosine. With gauss set, B is already that
    // latitude and S stays zero.
    sc = hn::Add(hn::Mul(sp, cs), hn::Mul(cp, ss));
    cc = hn::Sub(hn::Mul(cp, cs), hn::Mul(sp, ss));
  }
  V lam = hn::Sub(L, C(l.L0));
  // The flip is made before sl and cl are taken, and the control below compares against these same
  // values, so it needs no flip of its own.
  if (reverse) lam = hn::Neg(lam);
  const V sl = hn::Sin(d, lam), cl = hn::Cos(d, lam);
  const V y = hn::Mul(cc, cl);
  // y is cos(latitude) cos(lam). Requiring it to be positive keeps the point within a quarter turn
  // of the central meridian, which atan_q relies on since it has no quadrant logic.
  ok = hn::And(ok, hn::Gt(y, hn::Zero(d)));
  const V r2 = hn::Add(hn::Mul(sc, sc), hn::Mul(y, y));
  const V ir = hn::Div(C(1.0), hn::Sqrt(r2));
  // u is the sinh of the spherical easting ep0 and w its cosh. The doubled-argument values s2, c2,
  // sh2 and ch2 then follow by algebra alone.
  const V u = hn::Mul(hn::Mul(cc, sl), ir);
  const V w = hn::Sqrt(hn::Add(C(1.0), hn::Mul(u, u)));
  const V np0 = atan_q(sc, y), ep0 = hn::Asinh(d, u);
  const V ir2 = hn::Mul(ir, ir);
  const V s2 = hn::Mul(hn::Mul(hn::Mul(C(2.0), sc), y), ir2);
  const V c2 = hn::Mul(hn::Sub(hn::Mul(y, y), hn::Mul(sc, sc)), ir2);
  const V sh2 = hn::Mul(hn::Mul(C(2.0), u), w);
  const V ch2 = hn::Add(C(1.0), hn::Mul(hn::Mul(C(2.0), u), u));
  V np = np0, ep = ep0;
  add_csin_series(l.geo_to_utm, s2, c2, sh2, ch2, np, ep);
  ok = hn::And(ok, within(ep, kTmInaccurate));
  N = hn::Add(C(l.Zb), hn::Mul(C(l.Qn), np));
  E = hn::Add(C(l.E0), hn::Mul(C(l.Qn), ep));

  // The control (tm_fwd_control_ok).
  const double iq = 1.0 / l.Qn;
  // The control starts from the N and E to be delivered, not from np and ep, so the rounding of
  // the scaling and offsets is tested too.
  const V NP = hn::Mul(hn::Sub(N, C(l.Zb)), C(iq)), EP = hn::Mul(hn::Sub(E, C(l.E0)), C(iq));
  ok = hn::And(ok, within(EP, kTmMax));
  // Doubled because the series take doubled arguments; the kSmall test thus allows a shift of at
  // most 0.025 in either coordinate. The addition theorems then carry s2, c2, sh2 and ch2 over to
  // the new point.
  const V dn = hn::Mul(C(2.0), hn::Sub(NP, np0)), de = hn::Mul(C(2.0), hn::Sub(EP, ep0));
  ok = hn::And(ok, hn::And(within(dn, kSmall), within(de, kSmall)));
  const V sdn = sin_s(dn), cdn = cos_s(dn), shd = sinh_s(de), chd = cosh_s(de);
  V cn_ = NP, ce_ = EP;
  add_csin_series(l.utm_to_geo, hn::Add(hn::Mul(s2, cdn), hn::Mul(c2, sdn)),
                  hn::Sub(hn::Mul(c2, cdn), hn::Mul(s2, sdn)),
                  hn::Add(hn::Mul(sh2, chd), hn::Mul(ch2, shd)),
                  hn::Add(hn::Mul(ch2, chd), hn::Mul(sh2, shd)), cn_, ce_);
  // What the way back misses of the spherical coordinates np0 and ep0. These small angles turn the
  // known sines and cosines into those of the recovered point.
  const V an = hn::Sub(cn_, np0), ae = hn::Sub(ce_, ep0);
  ok = hn::And(ok, hn::And(within(an, kSmall), within(ae, kSmall)));
  const V sn0 = hn::Mul(sc, ir), cn0 = hn::Mul(y, ir), sa = sin_s(an), ca = cos_s(an);
  const V sn = hn::Add(hn::Mul(sn0, ca), hn::Mul(cn0, sa));
  const V cn = hn::Sub(hn::Mul(cn0, ca), hn::Mul(sn0, sa));
  const V sh = hn::Add(hn::Mul(u, cosh_s(ae)), hn::Mul(w, sinh_s(ae)));
  const V r = hn::Sqrt(hn::Add(hn::Mul(sh, sh), hn::Mul(cn, cn)));
  const V irc = hn::Div(C(1.0), r);
  const V chc2 = hn::Add(C(1.0), hn::Mul(sh, sh)), ich2 = hn::Div(C(1.0), chc2);
  // With chi' and lam' the recovered latitude and longitude, sin chi' = sn / cosh and cos chi' = r
  // / cosh, so sdx is sin(chi' - chi) and sdl is sin(lam' - lam). Forming the differences directly
  // avoids subtracting two nearly equal arc tangents.
  const V sdx = hn::Mul(hn::Sub(hn::Mul(sn, cc), hn::Mul(r, sc)), hn::Sqrt(ich2));
  const V sdl = hn::Mul(hn::Sub(hn::Mul(sh, cl), hn::Mul(cn, sl)), irc);
  // The cosines of the two differences must be positive. A sine alone cannot tell a difference of
  // zero from a half turn, where it is zero as well.
  ok = hn::And(ok, hn::Gt(hn::Add(hn::Mul(r, cc), hn::Mul(sn, sc)), hn::Zero(d)));
  ok = hn::And(ok, hn::Gt(hn::Add(hn::Mul(cn, cl), hn::Mul(sh, sl)), hn::Zero(d)));
  ok = hn::And(ok, hn::And(within(sdx, kTiny), within(sdl, kTiny)));
  // Latitude error. As B = chi - S, the recovered latitude less B is (chi' - chi) + S + the series
  // back to geographic latitude; S and that series nearly cancel.
  V dlat = asin_s(sdx);
  if (!gauss)
    dlat = hn::Add(dlat, hn::Add(S, sin2_series(l.gauss_to_geo,
                                                hn::Mul(hn::Mul(hn::Mul(C(2.0), sn), r), ich2),
                                                hn::Mul(hn::Sub(hn::Mul(r, r), hn::Mul(sn, sn)), ich2))));
  ok = hn::And(ok, below(hn::Mul(C(l.Qn), dlat), l.tol));
  // The longitude error is shrunk by cos B, so it is compared with the tolerance as a length along
  // the parallel.
  ok = hn::And(ok, below(hn::Mul(hn::Mul(C(l.Qn), cp), asin_s(sdl)), l.tol));
  return ok;
}

// Plane to geographic with the quick control; ok where both passed.
HWY_INLINE M inv(const crd_lab& l, bool gauss, bool reverse, V Nin, V Ein, V& B, V& L) {
  const D d;
  const double iq = 1.0 / l.Qn;
  const V NP = hn::Mul(hn::Sub(Nin, C(l.Zb)), C(iq));
  V EP = hn::Mul(hn::Sub(Ein, C(l.E0)), C(iq));
  if (reverse) EP = hn::Neg(EP);
  M ok = within(EP, kTmInaccurate);
  const V s1 = hn::Sin(d, NP), c1 = hn::Cos(d, NP);
  // With em = exp(x) - 1, sinh x = em (em + 2) / (2 (em + 1)), which loses nothing near the
  // central meridian, where exp(x) - exp(-x) would cancel. cosh x is then sinh x + exp(-x). For x
  // = 0 this gives 0 and 1.
  const V em = hn::Expm1(d, EP), e1 = hn::Add(em, C(1.0));
  const V sh1 = hn::Div(hn::Mul(em, hn::Add(em, C(2.0))), hn::Mul(C(2.0), e1));
  const V ch1 = hn::Add(sh1, hn::Div(C(1.0), e1));
  V np = NP, ep = EP;
  add_csin_series(l.utm_to_geo, hn::Mul(hn::Mul(C(2.0), s1), c1),
                  hn::Mul(hn::Sub(c1, s1), hn::Add(c1, s1)), hn::Mul(hn::Mul(C(2.0), sh1), ch1),
                  hn::Add(C(1.0), hn::Mul(hn::Mul(C(2.0), sh1), sh1)), np, ep);
  const V dn = hn::Sub(np, NP), de = hn::Sub(ep, EP);
  ok = hn::And(ok, hn::And(within(dn, kSmall), within(de, kSmall)));
  const V sd = sin_s(dn), cd = cos_s(dn);
  const V sn = hn::Add(hn::Mul(s1, cd), hn::Mul(c1, sd));
  const V cn = hn::Sub(hn::Mul(c1, cd), hn::Mul(s1, sd));
  const V sh = hn::Add(hn::Mul(sh1, cosh_s(de)), hn::Mul(ch1, sinh_s(de)));
  const V r = hn::Sqrt(hn::Add(hn::Mul(sh, sh), hn::Mul(cn, cn)));
  const V ch2 = hn::Add(C(1.0), hn::Mul(sh, sh));
  const V ich2 = hn::Div(C(1.0), ch2);
  const V ch = hn::Sqrt(ch2);
  // cn > 0 is what atan_q needs for lam; lanes at or beyond a quarter turn in northing fail here.
  ok = hn::And(ok, hn::And(hn::Gt(r, hn::Zero(d)), hn::Gt(cn, hn::Zero(d))));
  const V chi = atan_q(sn, r), lam = atan_q(sh, cn);
  B = chi;
  if (!gauss)
    B = hn::Add(chi, sin2_series(l.gauss_to_geo, hn::Mul(hn::Mul(hn::Mul(C(2.0), sn), r), ich2),
                                 hn::Mul(hn::Sub(hn::Mul(r, r), hn::Mul(sn, sn)), ich2)));
  // The sum may leave the half-turn range: L0 = 3.1 and lam = 0.1 give 3.2 > pi, and the next test
  // hands such a point to ptg.
  L = hn::Add(lam, C(l.L0));
  ok = hn::And(ok, within(L, kPi));  // reduce_angle leaves it as is

  // The control (tm_inv_control_ok).
  ok = hn::And(ok, within(np, 3.0));
  const V ich = hn::Div(C(1.0), ch), ir = hn::Div(C(1.0), r);
  const V sx = hn::Mul(sn, ich), cx = hn::Mul(r, ich);
  V dx;
  if (!gauss) {
    // dd is taken back from the rounded B, so the control sees the result as delivered. Rotating 2
    // chi by 2 dd gives the arguments at 2B, and dx becomes the conformal latitude found again
    // less chi.
    const V dd = hn::Sub(B, chi), d2 = hn::Mul(C(2.0), dd);
    ok = hn::And(ok, within(d2, kSmall));
    const V s2x = hn::Mul(hn::Mul(C(2.0), sx), cx), c2x = hn::Mul(hn::Sub(cx, sx), hn::Add(cx, sx));
    const V sdd = sin_s(d2), cdd = cos_s(d2);
    dx = hn::Add(dd, sin2_series(l.geo_to_gauss, hn::Add(hn::Mul(s2x, cdd), hn::Mul(c2x, sdd)),
                                 hn::Sub(hn::Mul(c2x, cdd), hn::Mul(s2x, sdd))));
  } else {
    dx = hn::Sub(B, chi);
  }
  // Nothing but the rounding of adding and removing L0 remains here.
  const V dl = hn::Sub(hn::Sub(L, C(l.L0)), lam);
  ok = hn::And(ok, hn::And(within(dx, kSmall), within(dl, kSmall)));
  const V sdx = sin_s(dx), cdx = cos_s(dx), sdl = sin_s(dl), cdl = cos_s(dl);
  const V sc = hn::Add(hn::Mul(sx, cdx), hn::Mul(cx, sdx));
  const V cc = hn::Sub(hn::Mul(cx, cdx), hn::Mul(sx, sdx));
  const V sl0 = hn::Mul(sh, ir), cl0 = hn::Mul(cn, ir);
  const V sl = hn::Add(hn::Mul(sl0, cdl), hn::Mul(cl0, sdl));
  const V cl = hn::Sub(hn::Mul(cl0, cdl), hn::Mul(sl0, sdl));
  const V y = hn::Mul(cc, cl), r2 = hn::Add(hn::Mul(sc, sc), hn::Mul(y, y));
  const V irr = hn::Div(C(1.0), hn::Sqrt(r2)), irr2 = hn::Mul(irr, irr);
  const V u = hn::Mul(hn::Mul(cc, sl), irr), w = hn::Sqrt(hn::Add(C(1.0), hn::Mul(u, u)));
  // sdn is the sine of the northing difference and shde the sinh of the easting difference between
  // the point projected again and (np, ep), both on the sphere.
  const V sdn = hn::Mul(hn::Sub(hn::Mul(sc, cn), hn::Mul(y, sn)), irr);
  const V shde = hn::Sub(hn::Mul(u, ch), hn::Mul(w, sh));
  ok = hn::And(ok, hn::Gt(hn::Add(hn::Mul(y, cn), hn::Mul(sc, sn)), hn::Zero(d)));
  ok = hn::And(ok, hn::And(within(sdn, kTiny), within(shde, kTiny)));
  // Starting from zero leaves just the series correction in fn and fe. dN and dE are then sums of
  // small terms, which keeps digits that subtracting two full coordinates would lose.
  V fn = hn::Zero(d), fe = hn::Zero(d);
  add_csin_series(l.geo_to_utm, hn::Mul(hn::Mul(hn::Mul(C(2.0), sc), y), irr2),
                  hn::Mul(hn::Sub(hn::Mul(y, y), hn::Mul(sc, sc)), irr2),
                  hn::Mul(hn::Mul(C(2.0), u), w), hn::Add(C(1.0), hn::Mul(hn::Mul(C(2.0), u), u)),
                  fn, fe);
  const V dN = hn::Add(hn::Add(asin_s(sdn), fn), hn::Sub(np, NP));
  const V dE = hn::Add(hn::Add(asinh_s(shde), fe), hn::Sub(ep, EP));
  ok = hn::And(ok, below(hn::Mul(C(l.Qn), dN), l.tol));
  ok = hn::And(ok, below(hn::Mul(C(l.Qn), dE), l.tol));
  return ok;
}

// Converts m points in place. For direct < 0, n and e hold latitude and longitude on entry and
// northing and easting on return; for direct > 0 the reverse. A point that fails keeps its input
// and gets redo set, so ptg can start from the original values.
void TmBlock(const crd_lab& l, int direct, double* n, double* e, bool* redo, size_t m) {
  const D d;
  const size_t lanes = hn::Lanes(d);
  const bool gauss = (direct < 0 ? -direct : direct) >= 2;
  const bool reverse = l.W_lng != l.W_crd;
  // Sized by HWY_MAX_BYTES, an upper bound, because the lane count of a scalable vector may be
  // known only at run time.
  HWY_ALIGN double in_n[HWY_MAX_BYTES / sizeof(double)], in_e[HWY_MAX_BYTES / sizeof(double)];
  HWY_ALIGN double on[HWY_MAX_BYTES / sizeof(double)], oe[HWY_MAX_BYTES / sizeof(double)], okv[HWY_MAX_BYTES / sizeof(double)];
  for (size_t i = 0; i < m; i += lanes) {
    const size_t k = m - i < lanes ? m - i : lanes;
    V a, b;
    if (k == lanes) {
      a = hn::LoadU(d, n + i);
      b = hn::LoadU(d, e + i);
    } else {  // the tail: unused lanes hold a harmless point
      // Filling through a buffer avoids reading past the arrays. With m = 10 and 4 lanes, the last
      // round has i = 8 and k = 2, and lanes 2 and 3 repeat point 8.
      for (size_t j = 0; j < lanes; ++j) {
        in_n[j] = j < k ? n[i + j] : n[i];
        in_e[j] = j < k ? e[i + j] : e[i];
      }
      a = hn::Load(d, in_n);
      b = hn::Load(d, in_e);
    }
    V x, y;
    const M ok = direct < 0 ? fwd(l, gauss, reverse, a, b, x, y) : inv(l, gauss, reverse, a, b, x, y);
    hn::Store(x, d, on);
    hn::Store(y, d, oe);
    hn::Store(hn::IfThenElseZero(ok, C(1.0)), d, okv);
    // Running to k, not lanes, keeps the padded lanes from being written back.
    for (size_t j = 0; j < k; ++j) {
      // A point flagged on entry is left untouched, even when its lane passed.
      if (redo[i + j]) continue;
      if (okv[j] != 0.0) {
        n[i + j] = on[j];
        e[i + j] = oe[j];
      } else {
        redo[i + j] = true;
      }
    }
  }
}

const char* TargetName() { return hwy::TargetName(HWY_TARGET); }

}  // namespace HWY_NAMESPACE
}  // namespace gk::engine
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
#include "engine/ptg_n.hpp"

namespace gk::engine {

// Builds the table of per-target versions that HWY_DYNAMIC_DISPATCH picks from. It must stand in
// the namespace enclosing HWY_NAMESPACE and be compiled once, hence HWY_ONCE.
HWY_EXPORT(TmBlock);
HWY_EXPORT(TargetName);

// To be asked before ptg_tm_n, which checks neither the label nor the direction. Directions beyond
// 2 either way are refused, as TmBlock would treat 3 just like 2.
bool ptg_tm_n_serves(const geo_lab* lab, int direct) {
  if (lab == nullptr || lab->u_c_lab.lab_type != CRD_LAB) return false;
  const crd_lab& l = lab->u_c_lab;
  return l.init != 0 && l.cstm == 3 && (direct == 1 || direct == -1 || direct == 2 || direct == -2);
}

// Requires a non-null, initialised transverse Mercator label and m valid entries in n, e and redo.
// The caller must set redo beforehand, since TmBlock reads it and does not clear it.
void ptg_tm_n(const geo_lab* lab, int direct, double* n, double* e, bool* redo, std::size_t m) {
  HWY_DYNAMIC_DISPATCH(TmBlock)(lab->u_c_lab, direct, n, e, redo, m);
}

const char* simd_target() { return HWY_DYNAMIC_DISPATCH(TargetName)(); }

}  // namespace gk::engine
#endif  // HWY_ONCE
