#!/usr/bin/env python3
"""Exact series of the transverse Mercator's scale and convergence (core/engine/ptg_d.cpp).

ptg_d takes scale and convergence from one series Y in the third flattening n:

    Y(chi) = log(nu cos(phi) / (A cos(chi))) = sum_k c[k-1] cos(2 k chi) + const,

where phi is the geodetic and chi the conformal latitude, nu the prime vertical radius and A
the rectifying radius. exp(-Y) is the scale of the conformal sphere, and the complex Y of the
sphere's transverse coordinates is log of the derivative that carries the sphere's transverse
Mercator onto the ellipsoid's, so the one series gives both factors.

This script derives c[0..3] to n^4 from the closed forms alone, in exact rational arithmetic
(no published coefficients are used):

    chi  = gd(asinh(tan phi) + delta),  delta = -e atanh(e sin phi)
    Y    = -1/2 log(1 - e^2 sin^2 phi) + log(cosh delta + sin phi sinh delta) + const,

with e^2 = 4n/(1+n)^2, then phi = chi + d(chi) by series reversion and Y re-expanded in chi.
A function of an angle t is kept as a Laurent polynomial in z = exp(i t) whose coefficients
are polynomials in n with complex rational coefficients, truncated after n^4.

    tools/tm_scale_series.py            prints the coefficients
    tools/tm_scale_series.py --cxx      prints them as the C++ lines of fill_coefficients
"""
import sys
from fractions import Fraction as F

ORDER = 4  # highest power of n kept


class C:
    """Complex rational."""
    __slots__ = ("re", "im")

    def __init__(self, re=0, im=0):
        self.re, self.im = F(re), F(im)

    def __add__(self, o):
        return C(self.re + o.re, self.im + o.im)

    def __mul__(self, o):
        return C(self.re * o.re - self.im * o.im, self.re * o.im + self.im * o.re)

    def scale(self, f):
        return C(self.re * f, self.im * f)

    def zero(self):
        return self.re == 0 and self.im == 0


class S:
    """sum of a[(k, p)] z^k n^p, p <= ORDER."""

    def __init__(self, terms=None):
        self.t = {}
        for key, v in (terms or {}).items():
            self._add(key, v)

    def _add(self, key, v):
        if key[1] > ORDER or v.zero():
            return
        w = self.t.get(key)
        w = v if w is None else w + v
        if w.zero():
            self.t.pop(key, None)
        else:
            self.t[key] = w

    def __add__(self, o):
        r = S(self.t)
        for key, v in o.t.items():
            r._add(key, v)
        return r

    def __sub__(self, o):
        return self + o.scale(-1)

    def scale(self, f):
        return S({key: v.scale(F(f)) for key, v in self.t.items()})

    def __mul__(self, o):
        r = S()
        for (k1, p1), v1 in self.t.items():
            for (k2, p2), v2 in o.t.items():
                if p1 + p2 <= ORDER:
                    r._add((k1 + k2, p1 + p2), v1 * v2)
        return r

    def power(self, m):
        r = ONE
        for _ in range(m):
            r = r * self
        return r

    def deriv(self):
        """d/dt: z^k -> i k z^k."""
        return S({(k, p): v * C(0, k) for (k, p), v in self.t.items()})

    def min_order(self):
        return min((p for _, p in self.t), default=ORDER + 1)


ONE = S({(0, 0): C(1)})
SIN = S({(1, 0): C(0, F(-1, 2)), (-1, 0): C(0, F(1, 2))})  # (z - 1/z) / 2i
COS = S({(1, 0): C(F(1, 2)), (-1, 0): C(F(1, 2))})


def const(p, f):
    return S({(0, p): C(f)})


def npoly(coeffs):
    """sum coeffs[p] n^p."""
    r = S()
    for p, f in enumerate(coeffs):
        r = r + const(p, f)
    return r


def log1p(u):
    """log(1 + u) for u = O(n)."""
    assert u.min_order() >= 1
    r = S()
    for m in range(1, ORDER + 1):
        r = r + u.power(m).scale(F((-1) ** (m + 1), m))
    return r


def compose(f_derivs, d):
    """f(t + d) from f and its derivatives at t, d = O(n)."""
    r = S()
    fact = 1
    for m, fm in enumerate(f_derivs):
        if m > 0:
            fact *= m
        r = r + fm * d.power(m).scale(F(1, fact))
    return r


def derivs(f, count):
    out = [f]
    for _ in range(count):
        out.append(out[-1].deriv())
    return out


def coefficients():
    # e^2 = 4n / (1 + n)^2 = 4n - 8n^2 + 12n^3 - 16n^4 ...
    e2 = npoly([0] + [4 * (-1) ** j * (j + 1) for j in range(ORDER)])
    s, c = SIN, COS
    # delta = -e atanh(e s) = -sum e^(2k) s^(2k-1) / (2k-1)
    delta = S()
    for k in range(1, ORDER + 1):
        delta = delta - (e2.power(k) * s.power(2 * k - 1)).scale(F(1, 2 * k - 1))
    # chi - phi = gd(x0 + delta) - gd(x0), gd's derivatives at x0 = asinh(tan phi) in c, s.
    g = [c, (c * s).scale(-1), c * s * s - c.power(3), (c * s.power(3)).scale(-1) + (c.power(3) * s).scale(5)]
    fact = [1, 1, 2, 6, 24]
    f = S()
    for m in range(1, ORDER + 1):
        f = f + g[m - 1] * delta.power(m).scale(F(1, fact[m]))
    # Y as a function of phi (constants dropped later).
    y = S()
    w = e2 * s * s  # -1/2 log(1 - w) = 1/2 sum w^k / k
    for k in range(1, ORDER + 1):
        y = y + w.power(k).scale(F(1, 2 * k))
    cosh_d = ONE + delta.power(2).scale(F(1, 2)) + delta.power(4).scale(F(1, 24))
    sinh_d = delta + delta.power(3).scale(F(1, 6))
    y = y + log1p(cosh_d - ONE + s * sinh_d)
    # phi = chi + d(chi): d = -f(chi + d), by iteration.
    fd = derivs(f, ORDER)
    d = S()
    for _ in range(ORDER + 1):
        d = compose(fd, d).scale(-1)
    y_chi = compose(derivs(y, ORDER), d)
    out = []
    for k in range(1, ORDER + 1):
        row = []
        for p in range(ORDER + 1):
            a = y_chi.t.get((2 * k, p), C())
            b = y_chi.t.get((-2 * k, p), C())
            assert a.im == 0 and b.im == 0 and a.re == b.re, "not an even real series"
            row.append(2 * a.re)
        # no odd harmonics and no sines
        out.append(row)
    for (k, p), v in y_chi.t.items():
        assert k % 2 == 0, "odd harmonic"
    return out


def main():
    rows = coefficients()
    if "--cxx" in sys.argv[1:]:
        names = ["n", "n2", "n3", "n4"]
        for k, row in enumerate(rows):
            terms = []
            for p in range(1, ORDER + 1):
                q = row[p]
                if q == 0:
                    continue
                sign = "-" if q < 0 else "+"
                q = abs(q)
                lit = f"{q.numerator}.0 / {q.denominator} * {names[p - 1]}" if q != 1 else names[p - 1]
                terms.append((sign, lit))
            text = ("-" if terms[0][0] == "-" else "") + terms[0][1]
            for sign, lit in terms[1:]:
                text += f" {sign} {lit}"
            print(f"  c[{k}] = {text};")
        return
    for k, row in enumerate(rows):
        print(f"c[{k}] (cos {2 * (k + 1)} chi): " + ", ".join(f"n^{p}: {row[p]}" for p in range(ORDER + 1)))


if __name__ == "__main__":
    main()
