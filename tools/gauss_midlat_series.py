#!/usr/bin/env python3
"""Derives the second-order terms of Gauss's mid-latitude formulas used by core/engine/gmb1.cpp.

The geodesic is expanded in arc length h = s/2 on both sides of the point P0 half-way along it:
    dphi/ds = cos(az)/M,  dlam/ds = sin(az)/(N cos(phi)),  daz/ds = sin(az) tan(phi)/N,
M = c/V^3, N = c/V, V^2 = 1 + e'^2 cos^2 phi. The differences end-to-end are the odd terms, the
means of latitude and azimuth at the two ends differ from P0's by the even terms. Rewriting
everything at the mean latitude phi_m and mean azimuth az_m gives, with u = s sin(az_m)/N_m,
v = s cos(az_m)/N_m, t = tan(phi_m), q = e'^2 cos^2(phi_m):
    dphi = v V^2 (1 + A),  dlam = u/cos(phi_m) (1 + B),  daz = u t (1 + C)
and this script prints A, B, C as polynomials in u^2, v^2, t^2, q (terms of second order).
Run: python3 tools/gauss_midlat_series.py
"""
import sympy as sp

phi, az, h, c, ep2 = sp.symbols('phi az h c ep2', positive=True)


def V2(p):
    return 1 + ep2 * sp.cos(p) ** 2


def rhs(p, a):
    N = c / sp.sqrt(V2(p))
    M = c / sp.sqrt(V2(p)) ** 3
    return [sp.cos(a) / M, sp.sin(a) / (N * sp.cos(p)), sp.sin(a) * sp.tan(p) / N]


# Derivatives along the line by the chain rule: d/ds F(phi, az) = F_phi phi' + F_az az'.
P, A = sp.symbols('P A')
f = rhs(P, A)


def dds(F):
    return sp.diff(F, P) * f[0] + sp.diff(F, A) * f[2]


d1 = f
d2 = [dds(g) for g in d1]
d3 = [dds(g) for g in d2]

# End differences 2(d1 h + d3 h^3/6) and means P + d2[0] h^2/2, A + d2[2] h^2/2. Rewritten at
# the means, the relative second-order term of each difference is, per unit h^2,
#   (d3/6 - (d1_P d2[0] + d1_A d2[2])/2) / d1      (all at the means)
rel = [(d3[k] / 6 - (sp.diff(d1[k], P) * d2[0] + sp.diff(d1[k], A) * d2[2]) / 2) / d1[k]
       for k in range(3)]

# Identify each as a polynomial in u, v, t, q (s = 2h, u = s sin A/N, v = s cos A/N).
u, v, t, q = sp.symbols('u v t q')
basis = [u ** 2, v ** 2, u ** 2 * t ** 2, v ** 2 * t ** 2, u ** 2 * q, v ** 2 * q,
         u ** 2 * q * t ** 2, v ** 2 * q * t ** 2, u ** 2 * q ** 2, v ** 2 * q ** 2,
         u ** 2 * q ** 2 * t ** 2, v ** 2 * q ** 2 * t ** 2]
fns = [sp.lambdify((P, A, c, ep2), r, 'mpmath') for r in rel]
import mpmath
import random
mpmath.mp.dps = 50
random.seed(1)
pts = []
for _ in range(len(basis) + 6):
    pts.append((mpmath.mpf(random.randint(1, 140)) / 100, mpmath.mpf(random.randint(1, 300)) / 100,
                mpmath.mpf(random.randint(1, 90)) / 100))
for name, fn in zip('ABC', fns):
    rows, rhsv = [], []
    for pv, av, e2v in pts:
        Nv = 1 / mpmath.sqrt(1 + e2v * mpmath.cos(pv) ** 2)
        sub = {u: 2 * mpmath.sin(av) / Nv, v: 2 * mpmath.cos(av) / Nv, t: mpmath.tan(pv),
               q: e2v * mpmath.cos(pv) ** 2}
        rows.append([mpmath.mpf(sp.N(b.subs(sub), 50)) for b in basis])
        rhsv.append(fn(pv, av, 1, e2v))
    n = len(basis)
    sol = mpmath.lu_solve(mpmath.matrix(rows[:n]), mpmath.matrix(rhsv[:n]))
    for row, r in zip(rows[n:], rhsv[n:]):
        assert abs(sum(a * b for a, b in zip(row, sol)) - r) < mpmath.mpf(10) ** -30, 'basis does not fit'
    expr = sum(sp.nsimplify(float(sol[k]), tolerance=1e-12, rational=True) * basis[k] for k in range(n))
    print(name, '=', sp.factor_terms(sp.expand(expr)))
