"""Shared pieces of the Estonian and Faroese table generators (gen_ee_poly.py, gen_fe_poly.py).

A datum-changing link between two grids is modelled as: inverse projection on the source
ellipsoid, geographic to cartesian, a published datum transformation (EPSG or NGA parameters),
cartesian to geographic on the target ellipsoid, projection. The projections are written out
here from their defining formulas (transverse Mercator by the Krueger series to n^6, accurate
to a few nanometres; Lambert conformal conic in closed form), so the model does not depend on
the library it is used to check. cross_check() compares the model with PROJ's cs2cs, a
black-box reference, when it is installed.

Polynomial tables are fitted by least squares (Householder QR in plain Python) on a dense grid
over the area of use, in offsets scaled to order one, with any published ("telling") terms
then replaced by their published values. An inverse table is fitted to the images of the
fitted forward table (not to the model), so that a forward/back pair closes far below its
tolerance.

Standard library only: runs on any Python 3.9 or later, e.g. Debian's /usr/bin/python3.
"""
import math
import os
import shutil
import subprocess
import textwrap

# ------------------------------------------------------------------------------------------
# Ellipsoids (a, 1/f): EPSG 7024 Krassowsky 1940, 7004 Bessel 1841, 7022 International 1924,
# 7019 GRS 1980.

ELLIPSOIDS = {
    "krass": (6378245.0, 298.3),
    "bessel": (6377397.155, 299.1528128),
    "intl": (6378388.0, 297.0),
    "GRS80": (6378137.0, 298.257222101),
}


class Ellipsoid:
    def __init__(self, name):
        self.name = name
        self.a, rf = ELLIPSOIDS[name]
        self.f = 1.0 / rf
        self.e2 = self.f * (2.0 - self.f)
        self.e = math.sqrt(self.e2)
        self.n = self.f / (2.0 - self.f)


# ------------------------------------------------------------------------------------------
# Transverse Mercator by the Krueger series (EPSG Guidance Note 7-2, Karney 2011).


class TransverseMercator:
    def __init__(self, ell, lon0, k0, fe, fn=0.0, lat0=0.0):
        self.ell = ell
        self.lon0 = math.radians(lon0)
        self.k0 = k0
        self.fe = fe
        self.fn = fn
        n = ell.n
        self.A = ell.a / (1.0 + n) * (1.0 + n ** 2 / 4.0 + n ** 4 / 64.0 + n ** 6 / 256.0)
        self.alpha = [
            n / 2 - 2 * n ** 2 / 3 + 5 * n ** 3 / 16 + 41 * n ** 4 / 180 - 127 * n ** 5 / 288
            + 7891 * n ** 6 / 37800,
            13 * n ** 2 / 48 - 3 * n ** 3 / 5 + 557 * n ** 4 / 1440 + 281 * n ** 5 / 630
            - 1983433 * n ** 6 / 1935360,
            61 * n ** 3 / 240 - 103 * n ** 4 / 140 + 15061 * n ** 5 / 26880
            + 167603 * n ** 6 / 181440,
            49561 * n ** 4 / 161280 - 179 * n ** 5 / 168 + 6601661 * n ** 6 / 7257600,
            34729 * n ** 5 / 80640 - 3418889 * n ** 6 / 1995840,
            212378941 * n ** 6 / 319334400,
        ]
        self.beta = [
            n / 2 - 2 * n ** 2 / 3 + 37 * n ** 3 / 96 - n ** 4 / 360 - 81 * n ** 5 / 512
            + 96199 * n ** 6 / 604800,
            n ** 2 / 48 + n ** 3 / 15 - 437 * n ** 4 / 1440 + 46 * n ** 5 / 105
            - 1118711 * n ** 6 / 3870720,
            17 * n ** 3 / 480 - 37 * n ** 4 / 840 - 209 * n ** 5 / 4480 + 5569 * n ** 6 / 90720,
            4397 * n ** 4 / 161280 - 11 * n ** 5 / 504 - 830251 * n ** 6 / 7257600,
            4583 * n ** 5 / 161280 - 108847 * n ** 6 / 3991680,
            20648693 * n ** 6 / 638668800,
        ]
        self.n0 = 0.0
        if lat0 != 0.0:
            self.n0 = self._forward(math.radians(lat0), self.lon0)[0]

    def _forward(self, lat, lon):
        e = self.ell.e
        lam = lon - self.lon0
        tau = math.tan(lat)
        sig = math.sinh(e * math.atanh(e * tau / math.sqrt(1.0 + tau * tau)))
        taup = tau * math.sqrt(1.0 + sig * sig) - sig * math.sqrt(1.0 + tau * tau)
        xip = math.atan2(taup, math.cos(lam))
        etap = math.asinh(math.sin(lam) / math.sqrt(taup * taup + math.cos(lam) ** 2))
        xi, eta = xip, etap
        for j, a in enumerate(self.alpha, 1):
            xi += a * math.sin(2 * j * xip) * math.cosh(2 * j * etap)
            eta += a * math.cos(2 * j * xip) * math.sinh(2 * j * etap)
        return self.k0 * self.A * xi, self.k0 * self.A * eta

    def forward(self, lat, lon):
        """Geographic (radians) to (N, E)."""
        y, x = self._forward(lat, lon)
        return self.fn + y - self.n0, self.fe + x

    def inverse(self, N, E):
        e = self.ell.e
        xi = (N - self.fn + self.n0) / (self.k0 * self.A)
        eta = (E - self.fe) / (self.k0 * self.A)
        xip, etap = xi, eta
        for j, b in enumerate(self.beta, 1):
            xip -= b * math.sin(2 * j * xi) * math.cosh(2 * j * eta)
            etap -= b * math.cos(2 * j * xi) * math.sinh(2 * j * eta)
        taup = math.sin(xip) / math.sqrt(math.sinh(etap) ** 2 + math.cos(xip) ** 2)
        lam = math.atan2(math.sinh(etap), math.cos(xip))
        tau = taup
        for _ in range(8):  # Newton on tau' (tau)
            s = math.sinh(e * math.atanh(e * tau / math.sqrt(1 + tau * tau)))
            tp = tau * math.sqrt(1 + s * s) - s * math.sqrt(1 + tau * tau)
            d = ((taup - tp) / math.sqrt(1 + tp * tp) * (1 + (1 - e * e) * tau * tau)
                 / ((1 - e * e) * math.sqrt(1 + tau * tau)))
            tau += d
            if abs(d) < 1e-15:
                break
        return math.atan(tau), lam + self.lon0


# ------------------------------------------------------------------------------------------
# Lambert conformal conic (EPSG methods 9801 one parallel, 9802 two parallels). west: the
# easting counts westwards (E = FE - r sin theta).


class LambertConic:
    def __init__(self, ell, lat0, lon0, fn, fe, lat1=None, lat2=None, k0=1.0, west=False):
        self.ell = ell
        self.lon0 = math.radians(lon0)
        self.fe, self.fn, self.west = fe, fn, west
        p0 = math.radians(lat0)
        if lat1 is None:  # one standard parallel at the origin, scale k0 there
            self.nc = math.sin(p0)
            m0 = self._m(p0)
            self.F = m0 / (self.nc * self._t(p0) ** self.nc)
            self.aF = ell.a * self.F * k0
        else:
            p1, p2 = math.radians(lat1), math.radians(lat2)
            m1, m2, t1, t2 = self._m(p1), self._m(p2), self._t(p1), self._t(p2)
            self.nc = (math.log(m1) - math.log(m2)) / (math.log(t1) - math.log(t2))
            self.F = m1 / (self.nc * t1 ** self.nc)
            self.aF = ell.a * self.F
        self.rF = self.aF * self._t(p0) ** self.nc

    def _m(self, p):
        return math.cos(p) / math.sqrt(1 - self.ell.e2 * math.sin(p) ** 2)

    def _t(self, p):
        e = self.ell.e
        s = math.sin(p)
        return math.tan(math.pi / 4 - p / 2) / ((1 - e * s) / (1 + e * s)) ** (e / 2)

    def forward(self, lat, lon):
        r = self.aF * self._t(lat) ** self.nc
        th = self.nc * (lon - self.lon0)
        x = r * math.sin(th)
        return self.fn + self.rF - r * math.cos(th), (self.fe - x) if self.west else (self.fe + x)

    def inverse(self, N, E):
        e = self.ell.e
        x = (self.fe - E) if self.west else (E - self.fe)
        y = self.rF - (N - self.fn)
        r = math.copysign(math.hypot(x, y), self.nc)
        th = math.atan2(x, y) if self.nc > 0 else math.atan2(-x, -y)
        t = (r / self.aF) ** (1.0 / self.nc)
        p = math.pi / 2 - 2 * math.atan(t)
        for _ in range(20):
            s = math.sin(p)
            q = math.pi / 2 - 2 * math.atan(t * ((1 - e * s) / (1 + e * s)) ** (e / 2))
            if abs(q - p) < 1e-15:
                p = q
                break
            p = q
        return p, th / self.nc + self.lon0


# ------------------------------------------------------------------------------------------
# Geographic <-> cartesian and the coordinate-frame Helmert transformation.


def geo_to_cart(ell, lat, lon, h=0.0):
    nu = ell.a / math.sqrt(1 - ell.e2 * math.sin(lat) ** 2)
    return ((nu + h) * math.cos(lat) * math.cos(lon), (nu + h) * math.cos(lat) * math.sin(lon),
            ((1 - ell.e2) * nu + h) * math.sin(lat))


def cart_to_geo(ell, X, Y, Z):
    p = math.hypot(X, Y)
    lon = math.atan2(Y, X)
    lat = math.atan2(Z, p * (1 - ell.e2))
    for _ in range(10):
        nu = ell.a / math.sqrt(1 - ell.e2 * math.sin(lat) ** 2)
        h = p / math.cos(lat) - nu
        q = math.atan2(Z, p * (1 - ell.e2 * nu / (nu + h)))
        if abs(q - lat) < 1e-15:
            lat = q
            break
        lat = q
    return lat, lon


class Helmert:
    """EPSG coordinate frame rotation (method 1032/9607): X' = T + (1 + s) R X,
    R = [[1, rz, -ry], [-rz, 1, rx], [ry, -rx, 1]]; rotations in arc-seconds, s in ppm.
    A position-vector set (1033/9606) is entered with its rotations negated."""

    def __init__(self, t, r=(0.0, 0.0, 0.0), s_ppm=0.0, name=""):
        self.t = t
        self.r = tuple(math.radians(v / 3600.0) for v in r)
        self.s = s_ppm * 1e-6
        self.r_arcsec = r
        self.s_ppm = s_ppm
        self.name = name

    def apply(self, X, Y, Z):
        rx, ry, rz = self.r
        k = 1.0 + self.s
        return (self.t[0] + k * (X + rz * Y - ry * Z), self.t[1] + k * (-rz * X + Y + rx * Z),
                self.t[2] + k * (ry * X - rx * Y + Z))

    def towgs84(self):
        """The same set as PROJ's +towgs84 (position vector): rotations negated."""
        v = list(self.t) + [-x for x in self.r_arcsec] + [self.s_ppm]
        return ",".join("%.10g" % (x + 0.0) for x in v)


def chain(helmerts):
    """Several translations-only sets applied in turn are one translation."""
    if any(any(v != 0.0 for v in h.r) or h.s != 0.0 for h in helmerts):
        raise ValueError("only translation sets can be chained into one")
    return Helmert(tuple(sum(h.t[k] for h in helmerts) for k in range(3)),
                   name=" + ".join(h.name for h in helmerts))


class DatumLink:
    """Source grid -> target grid through a datum transformation (None: the same datum)."""

    def __init__(self, src, src_ell, dst, dst_ell, helmert):
        self.src, self.src_ell, self.dst, self.dst_ell = src, src_ell, dst, dst_ell
        self.helmert = helmert

    def geo(self, N, E):
        lat, lon = self.src.inverse(N, E)
        if self.helmert is None:
            return lat, lon
        X = geo_to_cart(self.src_ell, lat, lon)
        return cart_to_geo(self.dst_ell, *self.helmert.apply(*X))

    def __call__(self, N, E):
        return self.dst.forward(*self.geo(N, E))


# ------------------------------------------------------------------------------------------
# Real polynomial tables: [g, a (n values), N0, b (n values), E0]; a is stored by block j
# (power of dE) with rising i (power of dN), b by block i with rising j.


def nterms(g):
    return (g + 1) * (g + 2) // 2


def idx_a(g, i, j):
    return sum(g + 1 - k for k in range(j)) + i


def idx_b(g, i, j):
    return sum(g + 1 - k for k in range(i)) + j


def real_eval(t, N, E):
    g = int(t[0])
    n = nterms(g)
    a, b = t[1:1 + n], t[n + 2:2 * n + 2]
    dN, dE = N - t[n + 1], E - t[2 * n + 2]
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


def lstsq(rows, rhs):
    """Least-squares solution of rows . x = rhs by Householder QR."""
    m, n = len(rows), len(rows[0])
    A = [list(r) for r in rows]
    b = list(rhs)
    for k in range(n):
        norm = math.sqrt(sum(A[i][k] ** 2 for i in range(k, m)))
        if norm == 0.0:
            raise ValueError("rank-deficient fit")
        alpha = -norm if A[k][k] > 0 else norm
        v = [0.0] * m
        v[k] = A[k][k] - alpha
        for i in range(k + 1, m):
            v[i] = A[i][k]
        vv = sum(v[i] ** 2 for i in range(k, m))
        for j in range(k, n):
            s = sum(v[i] * A[i][j] for i in range(k, m)) * 2.0 / vv
            for i in range(k, m):
                A[i][j] -= s * v[i]
        s = sum(v[i] * b[i] for i in range(k, m)) * 2.0 / vv
        for i in range(k, m):
            b[i] -= s * v[i]
    x = [0.0] * n
    for k in range(n - 1, -1, -1):
        x[k] = (b[k] - sum(A[k][j] * x[j] for j in range(k + 1, n))) / A[k][k]
    return x


def fit_table(g, P0, samples, fixed=None, scale=1e5, minimax=0):
    """Degree-g table about P0 fitted to samples [((N, E), (N', E'))].

    fixed: {("a"|"b", i, j): value} terms held at given values (i the power of dN, j the
    power of dE, as stored). Offsets are divided by scale during the fit. minimax > 0: that
    many rounds of Lawson's reweighting, which moves the least-squares fit towards the one of
    least largest error; the best round is kept."""
    fixed = fixed or {}
    n = nterms(g)
    a = [0.0] * n
    b = [0.0] * n
    for out, coefs, idx in (("a", a, idx_a), ("b", b, idx_b)):
        free = [(i, j) for j in range(g + 1) for i in range(g + 1 - j) if (out, i, j) not in fixed]
        rows, rhs = [], []
        for (N, E), (Nt, Et) in samples:
            u, v = (N - P0[0]) / scale, (E - P0[1]) / scale
            target = Nt if out == "a" else Et
            for (o, i, j), val in fixed.items():
                if o == out:
                    target -= val * (N - P0[0]) ** i * (E - P0[1]) ** j
            rows.append([u ** i * v ** j for (i, j) in free])
            rhs.append(target)
        w = [1.0] * len(rows)
        best = None
        for _ in range(max(1, minimax)):
            sw = [math.sqrt(x) for x in w]
            sol = lstsq([[s * x for x in r] for r, s in zip(rows, sw)],
                        [s * y for y, s in zip(rhs, sw)])
            res = [abs(y - sum(c * x for c, x in zip(sol, r))) for r, y in zip(rows, rhs)]
            if best is None or max(res) < best[0]:
                best = (max(res), sol)
            total = sum(wi * ri for wi, ri in zip(w, res))
            if total == 0.0:
                break
            w = [wi * ri / total for wi, ri in zip(w, res)]
        for (i, j), c in zip(free, best[1]):
            coefs[idx(g, i, j)] = c / scale ** (i + j)
        for (o, i, j), val in fixed.items():
            if o == out:
                coefs[idx(g, i, j)] = val
    return [float(g)] + a + [P0[0]] + b + [P0[1]]


def fit_inverse(g, Q0, fwd, points, minimax=0):
    """Degree-g table about Q0 that undoes the table fwd over points (its input side)."""
    return fit_table(g, Q0, [(real_eval(fwd, *P), P) for P in points], minimax=minimax)


def affine_terms(g):
    """Every term above the linear ones, held at zero: an affine table."""
    return {(o, i, j): 0.0 for o in "ab" for j in range(g + 1) for i in range(g + 1 - j)
            if i + j >= 2}


def coef(t, out, i, j):
    g = int(t[0])
    n = nterms(g)
    return t[1 + idx_a(g, i, j)] if out == "a" else t[n + 2 + idx_b(g, i, j)]


def set_coef(t, out, i, j, v):
    g = int(t[0])
    n = nterms(g)
    t[1 + idx_a(g, i, j) if out == "a" else n + 2 + idx_b(g, i, j)] = v


def grid(box, n):
    (n0, n1), (e0, e1) = box
    for p in range(n):
        for q in range(n):
            yield (n0 + (n1 - n0) * p / (n - 1), e0 + (e1 - e0) * q / (n - 1))


def geo_grid(lat_box, lon_box, n):
    for P in grid((lat_box, lon_box), n):
        yield math.radians(P[0]), math.radians(P[1])


# ------------------------------------------------------------------------------------------
# Cross-check of a model with PROJ's cs2cs (PROJ is a black-box reference here).


def cs2cs(src_def, dst_def, points):
    """Points (N, E) through cs2cs from src_def to dst_def (PROJ strings); None when cs2cs is
    not installed."""
    exe = shutil.which("cs2cs")
    if exe is None:
        return None
    text = "".join("%.6f %.6f\n" % (E, N) for N, E in points)
    out = subprocess.run([exe, "-f", "%.6f"] + src_def.split() + ["+to"] + dst_def.split(),
                         input=text, capture_output=True, text=True, check=True).stdout
    res = []
    for line in out.splitlines():
        w = line.split()
        res.append((float(w[1]), float(w[0])))
    return res


def cs2cs_version():
    exe = shutil.which("cs2cs")
    if exe is None:
        return None
    r = subprocess.run([exe], capture_output=True, text=True)
    first = (r.stderr or r.stdout).splitlines()
    return first[0].strip() if first else "cs2cs"


# ------------------------------------------------------------------------------------------
# C++ output.


def fmt(v):
    return repr(float(v))


def cpp_array(lines, name, vals):
    lines.append("const double %s[%d] = {" % (name, len(vals)))
    row = "   "
    for v in vals:
        item = " " + fmt(v) + ","
        if len(row) + len(item) > 98:
            lines.append(row)
            row = "   "
        row += item
    lines.append(row)
    lines.append("};")


def read_cpp_tables(path):
    """The arrays of a generated tables file: {name: [values]}."""
    tables = {}
    if not os.path.exists(path):
        return tables
    name, vals = None, None
    with open(path) as fh:
        for line in fh:
            s = line.strip()
            if s.startswith("const double ") and s.endswith("= {"):
                name = s[len("const double "):s.index("[")]
                vals = []
            elif name is not None and s == "};":
                tables[name] = vals
                name = None
            elif name is not None:
                vals += [float(x) for x in s.rstrip(",").split(",") if x.strip()]
    return tables


# ------------------------------------------------------------------------------------------
# A table pair: its model, its published terms, how it is fitted and what it must meet.


class Pair:
    """Forward table (degree g, expansion point P0) and inverse table (g_inv, Q0).

    model: callable (N, E) -> (N', E') of the forward direction; proj: the same model as two
    PROJ strings for cs2cs (None: nothing to cross-check), and optionally a function that
    turns an input point into the coordinates the first string reads. telling: published
    terms of the forward table, {("a"|"b", i, j): value}; they replace the fitted ones.
    fit_pts and use_pts: input-side points of the fit and of the area of use. accuracy: the
    stated accuracy of the model in metres (None: none stated), within which the table must
    agree with it. translation: the model is a translation (unit linear part), and so are
    both tables, exactly."""

    def __init__(self, key, g, P0, g_inv, Q0, model, proj, telling, fit_pts, use_pts, tolerance,
                 accuracy, model_note, translation=False, minimax=0):
        self.key, self.g, self.P0, self.g_inv, self.Q0 = key, g, P0, g_inv, Q0
        self.model, self.proj, self.telling = model, proj, telling
        self.fit_pts, self.use_pts = fit_pts, use_pts
        self.tolerance, self.accuracy, self.model_note = tolerance, accuracy, model_note
        self.translation, self.minimax = translation, minimax
        self.fwd = self.inv = self.model_fit = None

    def to_proj(self, P):
        return self.proj[2](P) if self.proj is not None and len(self.proj) > 2 else P

    def build(self):
        samples = [(P, self.model(*P)) for P in self.fit_pts]
        unit = {("a", 1, 0): 1.0, ("a", 0, 1): 0.0, ("b", 1, 0): 0.0, ("b", 0, 1): 1.0}
        fixed = {**affine_terms(self.g), **unit} if self.translation else None
        self.model_fit = fit_table(self.g, self.P0, samples, fixed=fixed, minimax=self.minimax)
        self.fwd = list(self.model_fit)
        for (o, i, j), v in self.telling.items():
            set_coef(self.fwd, o, i, j, v)
        inv_samples = [(real_eval(self.fwd, *P), P) for P in self.fit_pts]
        fixed = {**affine_terms(self.g_inv), **unit} if self.translation else None
        self.inv = fit_table(self.g_inv, self.Q0, inv_samples, fixed=fixed, minimax=self.minimax)

    def measure(self):
        """Worst round trips (forward then inverse, inverse then forward) and worst distance of
        the forward table from the model, over the area of use."""
        rt_f = rt_i = dev = 0.0
        for P in self.use_pts:
            Q = real_eval(self.fwd, *P)
            B = real_eval(self.inv, *Q)
            rt_f = max(rt_f, abs(B[0] - P[0]), abs(B[1] - P[1]))
            M = self.model(*P)
            dev = max(dev, math.hypot(Q[0] - M[0], Q[1] - M[1]))
            R = real_eval(self.inv, *M)
            S = real_eval(self.fwd, *R)
            rt_i = max(rt_i, abs(S[0] - M[0]), abs(S[1] - M[1]))
        return rt_f, rt_i, dev

    def check(self, log):
        ok = True
        for (o, i, j), v in self.telling.items():
            have = coef(self.fwd, o, i, j)
            model = coef(self.model_fit, o, i, j)
            log("  %s term %s(%d,%d): table %r, published %r, the model's own %.10g" %
                (self.key, o, i, j, have, v, model))
            ok &= have == v
        rt_f, rt_i, dev = self.measure()
        at = real_eval(self.fwd, *self.P0)
        log("  %s round trip worst %.3g m forward-back, %.3g m back-forward (tolerance %g m)" %
            (self.key, rt_f, rt_i, self.tolerance))
        log("  %s forward table vs model: worst %.3g m over the area of use (stated accuracy "
            "of the model: %s)" % (self.key, dev, "%g m" % self.accuracy if self.accuracy
                                   else "none"))
        log("  %s image of the forward expansion point minus the inverse expansion point: "
            "(%.3f, %.3f) m" % (self.key, at[0] - self.Q0[0], at[1] - self.Q0[1]))
        ok &= rt_f < self.tolerance and rt_i < self.tolerance
        if self.accuracy is not None:
            ok &= dev < self.accuracy
        if not ok:
            log("  %s FAILS its checks" % self.key)
        return ok

    def cross_check(self, log, n=7):
        """The model against cs2cs at n x n points of the area of use (1 mm)."""
        if self.proj is None:
            return True
        pts = self.use_pts[:: max(1, len(self.use_pts) // (n * n))]
        got = cs2cs(self.proj[0], self.proj[1], [self.to_proj(P) for P in pts])
        if got is None:
            log("  %s: cs2cs not installed, model not cross-checked" % self.key)
            return True
        worst = max(math.hypot(M[0] - G[0], M[1] - G[1])
                    for M, G in zip((self.model(*P) for P in pts), got))
        log("  %s model vs cs2cs: worst %.3g m at %d points" % (self.key, worst, len(pts)))
        return worst < 0.001


def run(pairs, out_cpp, header, namespace, title, fixture_path, argv):
    """Builds and checks the pairs; writes out_cpp unless --check (which instead compares the
    committed file with the rebuilt tables), and the cs2cs fixture with --fixture."""
    ok = True
    for p in pairs:
        p.build()
        print("%s: %s" % (p.key, p.model_note))
        ok &= p.check(print)
        ok &= p.cross_check(print)
    if "--check" in argv:
        have = read_cpp_tables(out_cpp)
        for p in pairs:
            for side, t in (("fwd", p.fwd), ("inv", p.inv)):
                name = "k_%s_%s" % (p.key, side)
                c = have.get(name)
                if c is None or len(c) != len(t):
                    print("%s: %s missing or of another size" % (out_cpp, name))
                    ok = False
                    continue
                pts = p.use_pts if side == "fwd" else [real_eval(p.fwd, *P) for P in p.use_pts]
                worst = max(max(abs(x - y) for x, y in zip(real_eval(c, *P), real_eval(t, *P)))
                            for P in pts)
                if worst > 1e-6:
                    print("%s: %s differs from the rebuilt table by %.3g m" % (out_cpp, name, worst))
                    ok = False
    if not ok:
        print("a check failed", file=__import__("sys").stderr)
        return 1
    if "--check" not in argv:
        write_cpp(pairs, out_cpp, header, namespace, title)
    if "--fixture" in argv:
        write_fixture(pairs, fixture_path)
    return 0


def write_cpp(pairs, path, header, namespace, title):
    lines = [
        "// %s." % title,
        "// GENERATED by tools/%s: change the model there and rerun it (or replace" %
        os.path.basename(__import__("sys").argv[0]),
        "// this file with authoritative tables of the same layout).",
        "//",
        "// PROVISIONAL tables are fits to public datum models, not the official transformation:",
        "// see data/README.md for what their accuracy can claim.",
        '#include "%s"' % header,
        "",
        "namespace %s {" % namespace,
        "",
    ]
    for p in pairs:
        for side, t in (("fwd", p.fwd), ("inv", p.inv)):
            what = p.model_note if side == "fwd" else "fitted to the images of %s_fwd" % p.key
            lines += textwrap.wrap("PROVISIONAL: %s." % what, 97, initial_indent="// ",
                                   subsequent_indent="// ")
            cpp_array(lines, "k_%s_%s" % (p.key, side), t)
            lines.append("const bool k_%s_%s_provisional = true;" % (p.key, side))
            lines.append("")
    lines.append("}  // namespace %s" % namespace)
    with open(path, "w") as fh:
        fh.write("\n".join(lines) + "\n")


def write_fixture(pairs, path, n=4):
    """Model values from cs2cs at n x n points of each pair's area of use, for the tests."""
    version = cs2cs_version()
    if version is None:
        raise SystemExit("--fixture needs cs2cs (Debian package proj-bin)")
    lines = ["# Reference values from PROJ's cs2cs, %s, written by tools/%s --fixture." %
             (version, os.path.basename(__import__("sys").argv[0])),
             "# Per line: table key, input N E, model output N E (metres). Conic inputs count the",
             "# easting westwards; cs2cs was given 2 x false easting - E."]
    for p in pairs:
        if p.proj is None:
            continue
        lines.append("# %s: cs2cs %s +to %s" % (p.key, p.proj[0], p.proj[1]))
        step = max(1, len(p.use_pts) // (n * n))
        pts = p.use_pts[step // 2::step][: n * n]
        for P, Q in zip(pts, cs2cs(p.proj[0], p.proj[1], [p.to_proj(P) for P in pts])):
            lines.append("%s %.4f %.4f %.4f %.4f" % (p.key, P[0], P[1], Q[0], Q[1]))
    with open(path, "w") as fh:
        fh.write("\n".join(lines) + "\n")
