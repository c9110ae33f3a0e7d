#!/usr/bin/env python3
"""Writes data/epsg.txt, the EPSG codes of the systems our labels express, from the EPSG
dataset in PROJ's proj.db, and (with --fixture) the test fixture of reference values that
PROJ's cs2cs gives for points in each code's area of use.

    tools/make_epsg_table.py [--db /usr/share/proj/proj.db] [--fixture]

The rules below say which label expresses which code; every name written comes from proj.db,
and a rule whose code proj.db lacks or names otherwise than expected stops the run. Rerun
after changing the rules (Debian: proj-data for proj.db, proj-bin for cs2cs).
"""
import argparse
import math
import os
import re
import sqlite3
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TABLE = os.path.join(ROOT, "data", "epsg.txt")
FIXTURE = os.path.join(ROOT, "tests", "labels", "data", "epsg_cs2cs.txt")

# code -> (label, pattern the EPSG name must match)
def rules():
    r = {}
    geo = {4258: ("geo_euref89", r"ETRS89"), 4326: ("geo_wgs84", r"WGS 84"),
           4230: ("geo_ed50", r"ED50"), 4124: ("geo_rt90g", r"RT90"),
           4747: ("geo_gr96", r"GR96"), 4194: ("geo_qornoq", r"Qornoq 1927"),
           4659: ("geo_isn93", r"ISN93"),
           4937: ("geoEeuref89", r"ETRS89"), 4979: ("geoEwgs84", r"WGS 84"),
           4936: ("crt_euref89", r"ETRS89"), 4978: ("crt_wgs84", r"WGS 84")}
    r.update(geo)
    for z in range(28, 39):
        r[25800 + z] = ("utm%02d_euref89" % z, r"ETRS89 / UTM zone %dN$" % z)
    for z in range(28, 38):
        r[3012 + z] = ("etrs-tm%02d" % z, r"ETRS89 / UTM zone %dN \(N-E\)" % z)
    for code, z in ((3038, 26), (3039, 27), (3050, 38), (3051, 39)):
        r[code] = ("etrs-tm%02d" % z, r"ETRS89 / TM%d$" % z)
    for z in range(1, 61):
        r[32600 + z] = ("utm%02d_wgs84" % z, r"WGS 84 / UTM zone %dN$" % z)
        r[32700 + z] = ("utm%02ds_wgs84" % z, r"WGS 84 / UTM zone %dS$" % z)
    for z in range(28, 39):
        r[23000 + z] = ("utm%02d_ed50" % z, r"ED50 / UTM zone %dN$" % z)
    for i in range(1, 5):
        r[4092 + i] = ("dktm%d" % i, r"ETRS89 / DKTM%d$" % i)
    for code, s, name in ((2196, "j", "Jutland"), (2197, "s", "Zealand"), (2198, "b", "Bornholm")):
        r[code] = ("kp2000" + s, r"ETRS89 / Kp2000 %s$" % name)
    r[3034] = ("etrs-lcc", r"ETRS89.* / LCC Europe")
    r[3035] = ("etrs-laea", r"ETRS89.* / LAEA Europe")
    r[3021] = ("rt90g", r"RT90 2.5 gon V$")
    r[3057] = ("islmb", r"ISN93 / Lambert 1993")
    for z in range(18, 30):
        r[3160 + z] = ("utm%02d_gr96" % z, r"GR96 / UTM zone %dN$" % z)
    r[3301] = ("eel2p", r"Estonian Coordinate System of 1997")
    r[4180] = ("geo_eeref89", r"EST97$")
    r[3374] = ("utm29_fd54", r"FD54 / UTM zone 29N")
    r[4741] = ("geo_fd54", r"FD54$")
    r[2216] = ("utm22_qornoq", r"Qornoq 1927 / UTM zone 22N$")
    r[2217] = ("utm23_qornoq", r"Qornoq 1927 / UTM zone 23N$")
    r[4909] = ("geoEgr96", r"GR96$")
    r[4908] = ("crt_gr96", r"GR96$")
    r[9707] = ("geoHwgs84_h_msl", r"WGS 84 \+ EGM96 height")
    return r

# Codes EPSG defines that our labels do not express (yet), with the reason.
NOT_EXPRESSIBLE = {}
for _c in (7416, 7417, 7418, 7419, 7420, 4097, 4098, 4099, 4100):
    NOT_EXPRESSIBLE[_c] = "DVR90 heights need the Danish height tables, which are not bundled"
for _c in (3173, 3144):
    NOT_EXPRESSIBLE[_c] = "our Faroese grid labels (fk54, fk89) run through provisional coefficient tables, not this projection"
for _c in (4308, 3027):
    NOT_EXPRESSIBLE[_c] = "our RT38 labels have no datum shift or transformation (no public RT38 set)"
NOT_EXPRESSIBLE[3006] = "SWEREF99 is not among our datums"
for _c in (4195, 2218, 2221):
    NOT_EXPRESSIBLE[_c] = "Scoresbysund 1952 is not among our datums"
for _c in (4196, 2296):
    NOT_EXPRESSIBLE[_c] = "Ammassalik 1958 is not among our datums"
for _c in (2299, 2301, 2303, 2304, 2305, 2306, 2307):
    NOT_EXPRESSIBLE[_c] = "our labels have no Greenland zone projections"

# Datum of a code's geodetic CRS -> (EPSG transformation of def_dtm.txt, geographic CRS it
# reaches). The check of the datum shift compares with cs2cs in the area of that transformation.
SHIFTS = {6230: (1626, 4258), 6124: (1437, 4258), 6194: (1798, 4326), 6659: (1952, 4326),
          6747: (15879, 4326), 6258: (1149, 4326), 6326: (1149, 4258), 6180: (1649, 4326)}
GEO3D = {6258: 4937, 6326: 4979, 6747: 4909}
# 2-D forms checked against their 3-D forms. The driver gives a 2-D point its geoid height on
# the way; no bundled geoid is registered on GR96, so geo_gr96 to geoEgr96 is refused (-200).
GEO3D_FROM_2D = (6258, 6326)
# Geographic codes without a 3-D form, checked against a projected code of the same datum.
PROJECTED_OF = {4741: 3374, 4180: 3301}
GEOCENTRIC = {6258: 4936, 6326: 4978, 6747: 4908}


class Db:
    def __init__(self, path):
        self.db = sqlite3.connect(path)

    def q(self, sql, *args):
        return self.db.execute(sql, args).fetchall()

    def crs(self, code):
        """(name, kind, geodetic crs code, datum code, coordinate system code)"""
        c = str(code)
        r = self.q("select name, type, code, datum_code, coordinate_system_code from geodetic_crs "
                   "where auth_name='EPSG' and code=?", c)
        if r:
            return r[0]
        r = self.q("select name, 'projected', geodetic_crs_code, 0, coordinate_system_code "
                   "from projected_crs where auth_name='EPSG' and code=?", c)
        if r:
            name, kind, g, _, cs = r[0]
            return name, kind, int(g), self.crs(g)[3], cs
        r = self.q("select name, 'compound', horiz_crs_code, 0, 0 from compound_crs "
                   "where auth_name='EPSG' and code=?", c)
        if r:
            name, kind, h, _, _ = r[0]
            base = self.crs(h)
            return name, kind, int(base[2]), base[3], base[4]
        return None

    def axes(self, cs):
        return [o for o, in self.q("select orientation from axis where coordinate_system_auth_name"
                                   "='EPSG' and coordinate_system_code=? order by coordinate_system_order",
                                   str(cs))]

    def extent(self, table, code):
        r = self.q("select e.south_lat, e.north_lat, e.west_lon, e.east_lon from usage u join "
                   "extent e on e.auth_name=u.extent_auth_name and e.code=u.extent_code where "
                   "u.object_table_name=? and u.object_auth_name='EPSG' and u.object_code=?",
                   table, str(code))
        return r[0] if r else None

    def crs_extent(self, code):
        for t in ("projected_crs", "geodetic_crs", "compound_crs"):
            e = self.extent(t, code)
            if e:
                return e
        return None

    def accuracy(self, op):
        r = self.q("select accuracy from helmert_transformation_table where auth_name='EPSG' "
                   "and code=?", str(op))
        return r[0][0] if r and r[0][0] else None


def write_table(db, out):
    lines = ["# EPSG codes of the coordinate systems our mini-labels express: code, label, EPSG name.",
             "# Written by tools/make_epsg_table.py from the EPSG dataset in PROJ's proj.db",
             "# (Debian proj-data %s, EPSG %s); see data/README.md. A label's own axis order" % meta(db),
             "# holds for its codes (northing first unless the label says easting first).", ""]
    for code, (label, pattern) in sorted(rules().items()):
        c = db.crs(code)
        if c is None or not re.match(pattern, c[0]):
            sys.exit("EPSG:%d: proj.db has %r, the rule expects %r" % (code, c and c[0], pattern))
        lines.append("%-6d %-18s %s" % (code, label, c[0]))
    lines += ["", "# Codes EPSG defines that our labels do not express (yet): code, -, name: why.", ""]
    for code, why in sorted(NOT_EXPRESSIBLE.items()):
        c = db.crs(code)
        if c is None:
            sys.exit("EPSG:%d not in proj.db" % code)
        lines.append("%-6d %-18s %s: %s" % (code, "-", c[0], why))
    with open(out, "w", encoding="latin-1") as f:
        f.write("\n".join(lines) + "\n")


def meta(db):
    v = dict(db.q("select key, value from metadata"))
    return v.get("PROJ.VERSION", "?"), v.get("EPSG.VERSION", "?")


def cs2cs(src, dst, rows):
    text = "".join(" ".join("%.12f" % v for v in r) + "\n" for r in rows)
    p = subprocess.run(["cs2cs", "-f", "%.10f", "EPSG:%d" % src, "EPSG:%d" % dst], input=text,
                       capture_output=True, text=True, check=True)
    out = []
    for line in p.stdout.splitlines():
        v = [float(x) for x in line.split()]
        if len(v) < 3 or any(math.isinf(x) for x in v):
            sys.exit("cs2cs EPSG:%d EPSG:%d failed on %s" % (src, dst, line))
        out.append(v[:3])
    return out


def to_engine(db, code, v):
    """Values in the code's EPSG axis order -> northing/latitude, easting/longitude, height."""
    c = db.crs(code)
    axes = db.axes(c[4])
    if axes and axes[0] == "geocentricX":
        return list(v)
    if axes[:2] in (["east", "north"],):
        return [v[1], v[0], v[2]]
    return list(v)


def from_engine(db, code, v):
    return to_engine(db, code, v)  # the same swap both ways


def points(box):
    s, n, w, e = box
    if e < w:
        e += 360.0
    out = []
    for fy, fx in ((0.5, 0.5), (0.3, 0.25), (0.7, 0.75)):
        lon = w + fx * (e - w)
        out.append((s + fy * (n - s), lon - 360.0 if lon > 180.0 else lon))
    return out


def overlap(a, b):
    s, n = max(a[0], b[0]), min(a[1], b[1])
    w, e = max(a[2], b[2]), min(a[3], b[3])
    if a[3] < a[2] or b[3] < b[2] or s >= n or w >= e:
        return None
    return s, n, w, e


def write_fixture(db, out):
    rows = []
    for code in sorted(rules()):
        name, kind, geog, datum, _ = db.crs(code)
        box = db.crs_extent(code)
        checks = []
        if kind == "projected":
            checks.append((geog, 0.001, box))
        elif kind == "geographic 2D" and datum in GEO3D_FROM_2D:
            checks.append((GEO3D[datum], 0.001, box))
        elif kind == "geographic 2D" and code in PROJECTED_OF:
            checks.append((PROJECTED_OF[code], 0.001, db.crs_extent(PROJECTED_OF[code])))
        elif kind == "geographic 3D":
            checks.append((GEOCENTRIC[datum], 0.001, box))
        elif kind == "geocentric":
            checks.append((GEO3D[datum], 0.001, box))
        elif kind == "compound":
            checks.append((GEO3D[datum], 0.01, box))  # through the geoid grid: 1 cm
        if datum in SHIFTS and kind != "compound":
            op, target = SHIFTS[datum]
            acc = db.accuracy(op)
            area = overlap(box, db.extent("helmert_transformation", op) or box)
            if acc and area:
                tgt = GEO3D.get(db.crs(target)[3]) if kind in ("geographic 3D", "geocentric") else target
                checks.append((tgt, acc, area))
        for target, tol, area in checks:
            geo_in = [(lat, lon, 50.0 if kind != "projected" and kind != "geographic 2D" else 0.0)
                      for lat, lon in points(area)]
            # Input values in the code's own axes: from its geographic form through cs2cs.
            if kind == "projected":
                src = cs2cs(geog, code, [(a, b) for a, b, _ in geo_in])
            elif kind == "geocentric":
                src = cs2cs(GEO3D[datum], code, geo_in)
            elif kind == "compound":
                src = [(a, b, 10.0) for a, b, _ in geo_in]
            else:
                src = [list(p) for p in geo_in]
            dst = cs2cs(code, target, [r[:3] if kind in ("geographic 3D", "geocentric", "compound") else r[:2] for r in src])
            for a, b in zip(src, dst):
                a = to_engine(db, code, list(a) + [0.0] * (3 - len(a)))
                b = from_engine(db, target, b)
                rows.append("%-6d %-6d %-6g %s  %s" % (code, target, tol,
                            " ".join("%.10f" % x for x in a), " ".join("%.10f" % x for x in b)))
    head = ["# Reference values of PROJ's cs2cs %s (proj.db EPSG %s, Debian proj-bin/proj-data)" % meta(db),
            "# for the codes of data/epsg.txt, written once by tools/make_epsg_table.py --fixture.",
            "# from to tolerance_m  in: N/lat E/lon h (or X Y Z)  out: N/lat E/lon h (or X Y Z);",
            "# degrees and metres. Tolerance: 1 mm without a datum shift (1 cm through the EGM96",
            "# grid), else the accuracy EPSG states for the datum shift (points in its area).", ""]
    with open(out, "w") as f:
        f.write("\n".join(head + rows) + "\n")


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--db", default="/usr/share/proj/proj.db")
    ap.add_argument("--fixture", action="store_true", help="also write the cs2cs fixture")
    a = ap.parse_args()
    db = Db(a.db)
    write_table(db, TABLE)
    if a.fixture:
        write_fixture(db, FIXTURE)


if __name__ == "__main__":
    main()
