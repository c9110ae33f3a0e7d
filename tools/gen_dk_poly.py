#!/usr/bin/env python3
"""Coefficient tables of the Danish local systems, written as constant C++ tables.

    python3 tools/gen_dk_poly.py            # rewrites core/regional/*_tables.cpp
    python3 tools/gen_dk_poly.py --check    # only verifies; exit 1 when a check fails

Two pairs are published in full (the Bornholm area of tc32_ed50 <-> utm32_ed50 and the
utm32_ed50 <-> sb pair, shared/data/published-polynomials.md, taken from the PROJ "horner"
documentation). They are mapped onto our layouts below and checked by the forward/back round
trip over their areas.

Every other table is PROVISIONAL: only its degree, expansion points and a few leading
coefficients are known. The forward table gets the known terms (and, where even those are
missing, terms derived as stated per table); every further coefficient is zero, so the
forward map is affine (real tables) or complex-affine (conformal tables). Its inverse is then
the exact reversion of that affine map, re-expanded about the inverse table's own expansion
point; the round trip holds to rounding over the whole plane. Replace a forward table by
authoritative values and its inverse must be regenerated the same way (an affine check
below refuses a non-affine forward, so nothing silently goes wrong).

Standard library only; no third-party packages.
"""
import math
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "core", "regional")

# ----------------------------------------------------------------------------------------
# Real tables: [g, a(.,.) n values, N0, b(.,.) n values, E0]; a stored by block j (power of
# dE) with rising i (power of dN), b by block i with rising j.


def nterms(g):
    return (g + 1) * (g + 2) // 2


def idx_a(g, i, j):  # first output: block j, position i
    return sum(g + 1 - k for k in range(j)) + i


def idx_b(g, i, j):  # second output: block i, position j
    return sum(g + 1 - k for k in range(i)) + j


def real_eval(t, N, E):
    g = int(t[0])
    n = nterms(g)
    a = t[1:1 + n]
    N0 = t[n + 1]
    b = t[n + 2:2 * n + 2]
    E0 = t[2 * n + 2]
    dN, dE = N - N0, E - E0
    outN = 0.0
    for j in range(g, -1, -1):
        p = 0.0
        for i in range(g - j, -1, -1):
            p = p * dN + a[idx_a(g, i, j)]
        outN = outN * dE + p
    outE = 0.0
    for i in range(g, -1, -1):
        p = 0.0
        for j in range(g - i, -1, -1):
            p = p * dE + b[idx_b(g, i, j)]
        outE = outE * dN + p
    return outN, outE


def real_affine(g, P0, C, A):
    """Table of degree g: out = C + A (P - P0), every higher coefficient zero."""
    n = nterms(g)
    a = [0.0] * n
    b = [0.0] * n
    a[0], b[0] = C
    a[idx_a(g, 1, 0)] = A[0][0]
    a[idx_a(g, 0, 1)] = A[0][1]
    b[idx_b(g, 1, 0)] = A[1][0]
    b[idx_b(g, 0, 1)] = A[1][1]
    return [float(g)] + a + [P0[0]] + b + [P0[1]]


def real_split(t):
    g = int(t[0])
    n = nterms(g)
    a = t[1:1 + n]
    b = t[n + 2:2 * n + 2]
    P0 = (t[n + 1], t[2 * n + 2])
    C = (a[0], b[0])
    A = [[a[idx_a(g, 1, 0)], a[idx_a(g, 0, 1)]], [b[idx_b(g, 1, 0)], b[idx_b(g, 0, 1)]]]
    lin = {0, idx_a(g, 1, 0), idx_a(g, 0, 1)}
    linb = {0, idx_b(g, 1, 0), idx_b(g, 0, 1)}
    affine = all(v == 0.0 for k, v in enumerate(a) if k not in lin) and all(
        v == 0.0 for k, v in enumerate(b) if k not in linb)
    return g, P0, C, A, affine


def inv2(A):
    det = A[0][0] * A[1][1] - A[0][1] * A[1][0]
    return [[A[1][1] / det, -A[0][1] / det], [-A[1][0] / det, A[0][0] / det]]


def real_reverse(fwd, Q0, g_inv):
    """Exact inverse of an affine forward table, expanded about Q0."""
    g, P0, C, A, affine = real_split(fwd)
    if not affine:
        sys.exit("gen_dk_poly: forward table not affine; reversion of higher terms not built")
    Ai = inv2(A)
    d = (Q0[0] - C[0], Q0[1] - C[1])
    Cinv = (P0[0] + Ai[0][0] * d[0] + Ai[0][1] * d[1], P0[1] + Ai[1][0] * d[0] + Ai[1][1] * d[1])
    return real_affine(g_inv, Q0, Cinv, Ai)


# ----------------------------------------------------------------------------------------
# Conformal tables: [L, tol, x0, y0, c0re, c0im, c1re, c1im, ...]; how z is formed and w read
# depends on the function and the direction (the same rules as the C++ code).


def cpoly(t, z):
    L = int(abs(t[0]))
    cs = [complex(t[k], t[k + 1]) for k in range(4, L, 2)]
    w = 0j
    for c in reversed(cs):
        w = w * z + c
    return w


# Per function: (z from point and expansion point, point from w) for the +1 and -1 tables.
CONF = {
    "s34jtos": {
        +1: (lambda N, E, x0, y0: complex(N - x0, y0 - E), lambda w: (w.imag, w.real)),
        -1: (lambda N, E, x0, y0: complex(E - x0, y0 - N), lambda w: (w.real, w.imag)),
    },
    "s34stkk": {
        +1: (lambda N, E, x0, y0: complex(N - x0, E - y0), lambda w: (w.real, w.imag)),
        -1: (lambda N, E, x0, y0: complex(N - x0, E - y0), lambda w: (w.real, w.imag)),
    },
    "utgs": {
        +1: (lambda N, E, x0, y0: complex(N - x0, y0 - E), lambda w: (w.real, w.imag)),
        -1: (lambda N, E, x0, y0: complex(N - x0, y0 - E), lambda w: (w.real, w.imag)),
    },
    "utsb": {
        +1: (lambda N, E, x0, y0: complex(N - x0, E - y0), lambda w: (w.real, w.imag)),
        -1: (lambda N, E, x0, y0: complex(N - x0, E - y0), lambda w: (w.real, w.imag)),
    },
}


def conf_eval(fn, direction, t, N, E):
    zf, out = CONF[fn][direction]
    return out(cpoly(t, zf(N, E, t[2], t[3])))


def conf_reverse(fn, fwd, L_inv, tol_inv, ep_inv):
    """Exact inverse table of a complex-affine forward table (direction +1 first)."""
    L = int(abs(fwd[0]))
    if any(v != 0.0 for v in fwd[8:L]):
        sys.exit("gen_dk_poly: conformal forward table not affine; reversion not built")
    zf_inv, _ = CONF[fn][-1]
    zf_fwd, out_fwd = CONF[fn][+1]
    _, out_inv = CONF[fn][-1]
    # The forward map is affine in the plane: find it from three points.
    def fwd_pt(P):
        return conf_eval(fn, +1, fwd, P[0], P[1])
    x0, y0 = fwd[2], fwd[3]
    q0 = fwd_pt((x0, y0))
    q1 = fwd_pt((x0 + 1000.0, y0))
    q2 = fwd_pt((x0, y0 + 1000.0))
    A = [[(q1[0] - q0[0]) / 1000.0, (q2[0] - q0[0]) / 1000.0], [(q1[1] - q0[1]) / 1000.0, (q2[1] - q0[1]) / 1000.0]]
    Ai = inv2(A)

    def back(Q):  # exact inverse point of Q
        d = (Q[0] - q0[0], Q[1] - q0[1])
        return (x0 + Ai[0][0] * d[0] + Ai[0][1] * d[1], y0 + Ai[1][0] * d[0] + Ai[1][1] * d[1])

    # w of the inverse table as a function of its z: invert the z-forming for two z values.
    def q_of_z(z):
        # z-forming of the inverse side is affine in (N, E); solve it numerically.
        base = zf_inv(0.0, 0.0, ep_inv[0], ep_inv[1])
        dn = zf_inv(1.0, 0.0, ep_inv[0], ep_inv[1]) - base
        de = zf_inv(0.0, 1.0, ep_inv[0], ep_inv[1]) - base
        r = z - base
        det = dn.real * de.imag - de.real * dn.imag
        N = (r.real * de.imag - de.real * r.imag) / det
        E = (dn.real * r.imag - r.real * dn.imag) / det
        return (N, E)

    def w_of_point(P):
        # out_inv reads w as a point; find w giving P (both readings are a fixed swap).
        if out_inv(complex(1.0, 2.0)) == (1.0, 2.0):
            return complex(P[0], P[1])
        return complex(P[1], P[0])

    c0 = w_of_point(back(q_of_z(0j)))
    c1 = w_of_point(back(q_of_z(1 + 0j))) - c0
    ci = w_of_point(back(q_of_z(1j))) - c0
    if abs(ci - 1j * c1) > 1e-9 * abs(c1):
        sys.exit("gen_dk_poly: %s inverse is not holomorphic in its z; check the conventions" % fn)
    t = [float(L_inv), tol_inv, ep_inv[0], ep_inv[1], c0.real, c0.imag, c1.real, c1.imag]
    return t + [0.0] * (int(abs(L_inv)) - len(t))


def conf_table(L, tol, ep, coefs):
    t = [float(L), tol, ep[0], ep[1]]
    for c in coefs:
        t += [c[0], c[1]]
    return t + [0.0] * (int(abs(L)) - len(t))


# ----------------------------------------------------------------------------------------
# Published pairs (shared/data/published-polynomials.md), PROJ notation.

PUB_U_BORNHOLM = {
    "fwd_origin_EN": (877605.269066, 6125810.306769),
    "inv_origin_EN": (877605.760036, 6125811.281773),
    "fwd_v": [6.1258112678e+06, 9.9999971567e-01, 1.5372750011e-10, 5.9300860915e-15,
              2.2609497633e-19, 4.3188227445e-05, 2.8225130416e-10, 7.8740007114e-16,
              -1.7453997279e-19, 1.6877465415e-10, -1.1234649773e-14, -1.7042333358e-18,
              -7.9303467953e-15, -5.2906832535e-19, 3.9984284847e-19],
    "fwd_u": [8.7760574982e+05, 9.9999752475e-01, 2.8817299305e-10, 5.5641310680e-15,
              -1.5544700949e-18, -4.1357045890e-05, 4.2106213519e-11, 2.8525551629e-14,
              -1.9107771273e-18, 3.3615590093e-10, 2.4380247154e-14, -2.0241230315e-18,
              1.2429019719e-15, 5.3886155968e-19, -1.0167505000e-18],
    "inv_v": [6.1258103208e+06, 1.0000002826e+00, -1.5372762184e-10, -5.9304261011e-15,
              -2.2612705361e-19, -4.3188331419e-05, -2.8225549995e-10, -7.8529116371e-16,
              1.7476576773e-19, -1.6875687989e-10, 1.1236475299e-14, 1.7042518057e-18,
              7.9300735257e-15, 5.2881862699e-19, -3.9990736798e-19],
    "inv_u": [8.7760527928e+05, 1.0000024735e+00, -2.8817540032e-10, -5.5627059451e-15,
              1.5543637570e-18, 4.1357152105e-05, -4.2114813612e-11, -2.8523713454e-14,
              1.9109017837e-18, -3.3616407783e-10, -2.4382678126e-14, 2.0245020199e-18,
              -1.2441377565e-15, -5.3885232238e-19, 1.0167203661e-18],
}

PUB_UTSB = {
    "fwd_origin_EN": (4.94690026817276e+05, 6.13342113183056e+06),
    "inv_origin_EN": (6.19480258923588e+05, 6.13258568148837e+06),
    "fwd_c": [6.13258562111350e+06, 6.19480105709997e+05, 9.99378966275206e-01,
              -2.82153291753490e-02, -2.27089979140026e-10, -1.77019590701470e-09,
              1.08522286274070e-14, 2.11430298751604e-15],
    "inv_c": [6.13342118787027e+06, 4.94690181709311e+05, 9.99824464710368e-01,
              2.82279070814774e-02, 7.66123542220864e-11, 1.78425334628927e-09,
              -1.05584823306400e-14, -3.32554258683744e-15],
}


def map_horner_real(origin_EN, v, u):
    # PROJ's v coefficients (northing) are stored by power of the easting offset, rising
    # northing power inside: our first-output layout; u (easting) is our second-output
    # layout. Origins are written easting first there.
    return [4.0] + list(v) + [origin_EN[1]] + list(u) + [origin_EN[0]]


def map_horner_complex(L, tol, origin_EN, c):
    # Complex coefficients are (northing, easting) pairs: (real, imaginary) in ours.
    return [float(L), tol, origin_EN[1], origin_EN[0]] + list(c)


# ----------------------------------------------------------------------------------------
# The tables.

TABLES = {}  # name -> (values, provisional, note)


def lsq1(xs, ys):
    return sum(x * y for x, y in zip(xs, ys)) / sum(x * x for x in xs)


def lsq2(rows, ys):
    s11 = sum(r[0] * r[0] for r in rows)
    s12 = sum(r[0] * r[1] for r in rows)
    s22 = sum(r[1] * r[1] for r in rows)
    t1 = sum(r[0] * y for r, y in zip(rows, ys))
    t2 = sum(r[1] * y for r, y in zip(rows, ys))
    det = s11 * s22 - s12 * s12
    return ((t1 * s22 - t2 * s12) / det, (s11 * t2 - s12 * t1) / det)


POLY_J_FWD = [(6080000, 460000), (6130000, 435000), (6280000, 435000), (6370000, 496000),
              (6410000, 600000), (6300000, 670000), (6050000, 670000), (6060000, 540000)]
POLY_J_INV = [(49741.6, 338404.7), (100249.6, 362414.7), (250280.9, 359416.9),
              (339073.3, 296600.2), (376988.8, 191783.1), (265574.7, 123987.5),
              (15564.9, 128976.2), (28148.8, 258789.3)]
POLY_S_FWD = [(6300000, 670000), (6250000, 750000), (6190000, 770000), (6120000, 770000),
              (6030000, 700000), (6070000, 580000), (6260000, 580000), (6290000, 620000)]
POLY_S_INV = [(265558.8, 123989.1), (213963.1, 45022.2), (153598.1, 26229.5),
              (83639.7, 27605.4), (-4968.3, 99310.9), (37335.1, 218539.4),
              (227365.1, 214764.5), (256577.4, 174191)]


def build():
    notes = {}
    # tcts_u "j": constants and diagonal linear terms as known; the two cross terms (the
    # rotation between the grids) fitted to the forward/inverse area polygons, whose eight
    # vertices correspond one to one.
    P0, Q0 = (6208030.167965, 533649.794619), (176325.080506, 262188.742761)
    C = (176325.2943, 262190.50871)
    a10, b01 = 1.0001388938, -1.0001375777
    dN = [p[0] - P0[0] for p in POLY_J_FWD]
    dE = [p[1] - P0[1] for p in POLY_J_FWD]
    a01 = lsq1(dE, [q[0] - C[0] - a10 * x for q, x in zip(POLY_J_INV, dN)])
    b10 = lsq1(dN, [q[1] - C[1] - b01 * y for q, y in zip(POLY_J_INV, dE)])
    fj = real_affine(13, P0, C, [[a10, a01], [b10, b01]])
    TABLES["tcts_j_fwd"] = (fj, True, "constants and dN'/dN, dE'/dE known; cross terms fitted "
                            "to the area polygons (%.4e, %.4e); higher terms zero" % (a01, b10))
    TABLES["tcts_j_inv"] = (real_reverse(fj, Q0, 13), True, "exact reversion of tcts_j_fwd")

    # "s": no coefficient known. Constants: the inverse expansion point (the expansion points
    # of a pair are images of each other, as the known tables show to a metre); linear terms
    # fitted to the corresponding vertices of the two area polygons.
    P0, Q0 = (6142519.77241, 680161.119096), (107905.132295, 116964.303712)
    rows = [(p[0] - P0[0], p[1] - P0[1]) for p in POLY_S_FWD]
    aN = lsq2(rows, [q[0] - Q0[0] for q in POLY_S_INV])
    aE = lsq2(rows, [q[1] - Q0[1] for q in POLY_S_INV])
    fs = real_affine(9, P0, Q0, [list(aN), list(aE)])
    TABLES["tcts_s_fwd"] = (fs, True, "constants = inverse expansion point; linear terms fitted "
                            "to the area polygons; higher terms zero")
    TABLES["tcts_s_inv"] = (real_reverse(fs, Q0, 9), True, "exact reversion of tcts_s_fwd")

    # "b": no coefficient known, polygons not corresponding point by point. Constants: the
    # inverse expansion point; linear terms from the System 1934 axis convention (first axis
    # north, second axis reversed), unit scale, no rotation. The vertex order of the two
    # Bornholm polygons (north-east first, then north-west, on both sides) agrees with the
    # reversed second axis.
    P0, Q0 = (6125305.175366, 878354.943082), (51779.260103, 47022.563745)
    fb = real_affine(6, P0, Q0, [[1.0, 0.0], [0.0, -1.0]])
    TABLES["tcts_b_fwd"] = (fb, True, "constants = inverse expansion point; axes north and "
                            "reversed east, unit scale, no rotation; higher terms zero")
    TABLES["tcts_b_inv"] = (real_reverse(fb, Q0, 6), True, "exact reversion of tcts_b_fwd")

    # "u" main: constants and diagonal linear terms known; tc32 and utm32 share their grid
    # orientation, so the cross terms are taken as zero.
    P0, Q0 = (6194672.40413, 570523.00409), (6194672.368029, 570522.986054)
    fu = real_affine(15, P0, (6194672.3158, 570523.09162), [[1.0000045219, 0.0],
                                                             [0.0, 1.0000027127]])
    TABLES["tcts_u_fwd"] = (fu, True, "constants and diagonal linear terms known; cross and "
                            "higher terms zero")
    TABLES["tcts_u_inv"] = (real_reverse(fu, Q0, 15), True, "exact reversion of tcts_u_fwd")

    # "u" Bornholm: published.
    p = PUB_U_BORNHOLM
    TABLES["tcts_ub_fwd"] = (map_horner_real(p["fwd_origin_EN"], p["fwd_v"], p["fwd_u"]), False,
                             "published")
    TABLES["tcts_ub_inv"] = (map_horner_real(p["inv_origin_EN"], p["inv_v"], p["inv_u"]), False,
                             "published")

    # Conformal tables: forward c0, c1 known; inverse by exact reversion with the known L,
    # tolerance and expansion point (its c0, c1 then differ a little from the known values,
    # which belong to the full polynomials).
    def conf_pair(key, fn, fwd, inv_L, inv_tol, inv_ep, inv_known):
        inv = conf_reverse(fn, fwd, inv_L, inv_tol, inv_ep)
        d0 = math.hypot(inv[4] - inv_known[0][0], inv[5] - inv_known[0][1])
        d1 = math.hypot(inv[6] - inv_known[1][0], inv[7] - inv_known[1][1])
        TABLES[key + "_fwd"] = (fwd, True, "c0, c1 known; higher terms zero")
        TABLES[key + "_inv"] = (inv, True, "exact reversion of %s_fwd; differs from the known "
                                "c0 by %.3g m and c1 by %.2g" % (key, d0, d1))

    conf_pair("s34jtos", "s34jtos",
              conf_table(18, 0.0005, (73000, 280000), [(68536.26449, 2955.448253),
                                                      (0.999867063, -0.01655899148)]),
              18, 0.0005, (68000, 2000), [(72479.63213, 280964.1934),
                                          (0.9998592871, -0.01655861449)])
    conf_pair("s34stkk", "s34stkk",
              conf_table(-14, 0.005, (140000, 72000), [(76935.8691, -137940.1748),
                                                      (0.9999741493, -3.210304882e-05)]),
              -14, 0.005, (77000, -137000), [(140064.1017, 72940.20022),
                                             (1.000023833, 3.354660075e-05)])
    conf_pair("utgs_d", "utgs",
              conf_table(-16, 0.01, (6206216.61, 500000), [(112123.507889, 85938.100252),
                                                          (1.000186984, -0.01994422057)]),
              -14, 0.01, (112177.02, 85948.68), [(6206269.88, 499988.36),
                                                 (0.99941566, -0.01992884)])
    conf_pair("utgs_b", "utgs",
              conf_table(-14, 0.01, (6107000, 493000), [(17606.901573, 21150.097571),
                                                       (1.000528635, 0.0009507307614)]),
              -14, 0.01, (18000, 21000), [(6107392.74806, 493150.391692),
                                          (0.999472157, 0.0009503132652)])

    p = PUB_UTSB
    TABLES["utsb_fwd"] = (map_horner_complex(12, 0.0005, p["inv_origin_EN"], p["inv_c"]), False,
                          "published (PROJ inv_c: utm32 to sb)")
    TABLES["utsb_inv"] = (map_horner_complex(12, 0.0005, p["fwd_origin_EN"], p["fwd_c"]), False,
                          "published (PROJ fwd_c: sb to utm32)")

    # dks_tr, degree 5. dks -> u33: constants and diagonal known, cross terms zero.
    dks = (280128.241398, 103637.116675)
    u33 = (6175344.865414, 346377.379477)
    f = real_affine(5, dks, (6175344.9582, 346377.26267), [[0.99938439361, 0.0],
                                                           [0.0, 0.99938439595]])
    TABLES["dks_u33_fwd"] = (f, True, "constants and diagonal known; cross and higher terms zero")
    TABLES["dks_u33_inv"] = (real_reverse(f, u33, 5), True, "exact reversion of dks_u33_fwd")
    # dks -> s34s: dE'/dE known (-0.99939054228); dN'/dN the same magnitude with the first
    # axis kept (conformal, System 1934 axes); constants the s34s expansion point.
    s34s = (142892.65802, 72992.401611)
    f = real_affine(5, dks, s34s, [[0.99939054228, 0.0], [0.0, -0.99939054228]])
    TABLES["dks_s34s_fwd"] = (f, True, "dE'/dE known; dN'/dN = -dE'/dE; constants = s34s "
                              "expansion point; cross and higher terms zero")
    TABLES["dks_s34s_inv"] = (real_reverse(f, s34s, 5), True, "exact reversion of dks_s34s_fwd")
    # dks -> rt90v: nothing known but the expansion points. Constants: the rt90v expansion
    # point; scale: the dks -> u33 scale freed of UTM's 0.9996 (RT90 has unit scale), both
    # axes kept, no rotation.
    dks_r = (280194.110447, 103611.774935)
    rt90v = (6174794.832972, -62968.974963)
    k = 0.99938439361 / 0.9996
    f = real_affine(5, dks_r, rt90v, [[k, 0.0], [0.0, k]])
    TABLES["dks_rt90v_fwd"] = (f, True, "constants = rt90v expansion point; scale = dks->u33 "
                               "scale / 0.9996; no rotation; higher terms zero")
    TABLES["dks_rt90v_inv"] = (real_reverse(f, rt90v, 5), True, "exact reversion of "
                               "dks_rt90v_fwd")
    return notes


# ----------------------------------------------------------------------------------------
# Checks: forward/back round trip over a grid in each area.


def grid(box, n=9):
    (n0, n1), (e0, e1) = box
    for a in range(n):
        for b in range(n):
            yield (n0 + (n1 - n0) * a / (n - 1), e0 + (e1 - e0) * b / (n - 1))


REAL_CHECKS = [  # (pair, forward box, tolerance)
    ("tcts_j", ((6000000, 6500000), (300000, 700000)), 0.04),
    ("tcts_s", ((6000000, 6315000), (550000, 775000)), 0.04),
    ("tcts_b", ((6006000, 6200000), (800000, 1000000)), 0.04),
    ("tcts_u", ((6000000, 6500000), (300000, 775000)), 0.04),
    ("tcts_ub", ((6106000, 6150000), (860000, 894000)), 0.04),  # published: its polygon
    ("dks_u33", ((249998, 290002), (99998, 140002)), 0.0001),
    ("dks_s34s", ((249998, 290002), (99998, 140002)), 0.0001),
    ("dks_rt90v", ((249998, 290002), (99998, 140002)), 0.0001),
]
CONF_CHECKS = [  # (pair, function, forward box)
    ("s34jtos", "s34jtos", ((41000, 105000), (220000, 340000))),
    ("s34stkk", "s34stkk", ((60000, 220000), (-20000, 160000))),
    ("utgs_d", "utgs", ((6036000, 6420000), (425000, 763000))),
    ("utgs_b", "utgs", ((6088000, 6141000), (440000, 523000))),
    ("utsb", "utsb", ((6125000, 6140000), (610000, 630000))),
]


def check():
    worst = {}
    ok = True
    for key, box, tol in REAL_CHECKS:
        f, i = TABLES[key + "_fwd"][0], TABLES[key + "_inv"][0]
        m = 0.0
        for P in grid(box):
            Q = real_eval(f, *P)
            B = real_eval(i, *Q)
            m = max(m, abs(B[0] - P[0]), abs(B[1] - P[1]))
        worst[key] = m
        ok &= m < tol
    for key, fn, box in CONF_CHECKS:
        f, i = TABLES[key + "_fwd"][0], TABLES[key + "_inv"][0]
        m = 0.0
        for P in grid(box):
            Q = conf_eval(fn, +1, f, *P)
            B = conf_eval(fn, -1, i, *Q)
            m = max(m, abs(B[0] - P[0]), abs(B[1] - P[1]))
        worst[key] = m
        ok &= m < abs(i[1])
    for k, v in worst.items():
        print("%-10s worst round-trip miss %.3g m" % (k, v))
    return ok


# ----------------------------------------------------------------------------------------
# Output.

FILES = {
    "tcts_u_tables.cpp": ("tcts_u", ["tcts_j", "tcts_s", "tcts_b", "tcts_u", "tcts_ub"]),
    "utgs_tables.cpp": ("utgs", ["utgs_d", "utgs_b"]),
    "s34jtos_tables.cpp": ("s34jtos", ["s34jtos"]),
    "s34stkk_tables.cpp": ("s34stkk", ["s34stkk"]),
    "utsb_tables.cpp": ("utsb", ["utsb"]),
    "dks_tr_tables.cpp": ("dks_tr", ["dks_u33", "dks_s34s", "dks_rt90v"]),
}


def cname(key):
    return "k_" + key


def fmt(v):
    r = repr(float(v))
    return r


def write():
    for fname, (family, keys) in FILES.items():
        lines = [
            "// Coefficient tables of %s. GENERATED by tools/gen_dk_poly.py: change the values" % family,
            "// there (or replace this file with authoritative tables of the same layout) and rerun.",
            "//",
            "// Each table says whether it is PUBLISHED or PROVISIONAL. A provisional table is not",
            "// an official transformation: see data/README.md for what its accuracy can claim.",
            '#include "regional/dk_tables.hpp"',
            "",
            "namespace gk::dk {",
            "",
        ]
        for key in keys:
            for side in ("fwd", "inv"):
                name = key + "_" + side
                vals, prov, note = TABLES[name]
                lines.append("// %s: %s." % ("PROVISIONAL" if prov else "PUBLISHED", note))
                lines.append("const double %s[%d] = {" % (cname(name), len(vals)))
                row = "   "
                for v in vals:
                    item = " " + fmt(v) + ","
                    if len(row) + len(item) > 98:
                        lines.append(row)
                        row = "   "
                    row += item
                lines.append(row)
                lines.append("};")
                lines.append("const bool %s_provisional = %s;" % (cname(name),
                                                                  "true" if prov else "false"))
                lines.append("")
        lines.append("}  // namespace gk::dk")
        with open(os.path.join(OUT, fname), "w") as fh:
            fh.write("\n".join(lines) + "\n")
    # Sizes for the header.
    for key, (vals, prov, note) in sorted(TABLES.items()):
        print("extern const double %s[%d];" % (cname(key), len(vals)))


if __name__ == "__main__":
    build()
    good = check()
    if not good:
        print("gen_dk_poly: a round trip missed its tolerance", file=sys.stderr)
        sys.exit(1)
    if "--check" not in sys.argv:
        write()
