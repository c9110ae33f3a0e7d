#!/usr/bin/env python3
"""Writes the text description of the plate file (the input of pla_adm_f mode 'b') from Bird's
PB2002 plate outlines.

    tools/gen_plates.py DIG PLATE_LIST OUT
    tools/gen_plates.py --compare DIG PLATE_LIST OUT    exit 1 unless OUT is what would be written

DIG: PB2002_plates.dig.txt (plate code line, "lon,lat" lines, "*** end of line segment ***").
PLATE_LIST: data/plates/plate_list.txt (order of the plates and how each outline is stored).

Outlines are closed rings on the sphere; the plate file holds polygons in the (latitude,
longitude) plane, so a ring is made planar as plate_list.txt says: a ring around a pole is cut
at the 180 degree meridian and closed through the pole; a ring across that meridian is either
stored with longitudes shifted by 180 degrees (pla_adm_f shifts type-5 plates itself, the text
keeps true longitudes) or clipped into a western and an eastern polygon. Consecutive repeated
points are dropped.

Each plate also gets its quick test: the largest box of whole 0.5 degree cells that no edge of
the outline touches and that lies inside it, shrunk by 0.01 degree, and for a polar ring the
cap beyond its farthest vertex (plus 0.01 degree). Plates without a pole in any model get
type 60 + their test digit.
"""
import sys

CELL = 0.5
MARGIN = 0.01
MAX_VERTICES = 2249
WITH_POLE = {"PA", "AN", "NA", "EU", "AF", "AU", "SA", "SO", "NZ", "IN", "AR", "CA", "CO", "AM"}


def read_dig(path):
    plates, cur, name = {}, None, None
    for line in open(path, encoding="latin-1"):
        line = line.strip()
        if not line:
            continue
        if line.startswith("***"):
            plates[name] = cur
            cur, name = None, None
            continue
        if cur is None:
            name, cur = line, []
            continue
        lon, lat = (float(x) for x in line.split(","))
        if lon > 180.0:
            lon -= 360.0
        if not cur or cur[-1] != (lat, lon):
            cur.append((lat, lon))
    return plates


def read_list(path):
    out = []
    for line in open(path, encoding="latin-1"):
        line = line.split("#", 1)[0].strip()
        if line:
            code, form = line.split()[:2]
            out.append((code, form))
    return out


def open_ring(pts):
    return pts[:-1] if len(pts) > 1 and pts[0] == pts[-1] else list(pts)


def unwrap(pts):
    """Longitudes made continuous from the first point on."""
    out = [pts[0]]
    off = 0.0
    for (b0, l0), (b1, l1) in zip(pts, pts[1:]):
        d = l1 - l0
        if d > 180:
            off -= 360
        elif d < -180:
            off += 360
        out.append((b1, l1 + off))
    return out


def polar(pts, pole):
    """A ring around a pole, cut at the 180 degree meridian and closed through the pole."""
    ring = open_ring(pts)
    n = len(ring)
    cut = [k for k in range(n) if abs(ring[(k + 1) % n][1] - ring[k][1]) > 180]
    assert len(cut) == 1, "a polar ring crosses the 180 degree meridian once"
    k = cut[0]
    ring = ring[k + 1:] + ring[:k + 1]  # starts behind the crossing, ends before it
    (b0, l0), (b1, l1) = ring[-1], ring[0]
    s = 1.0 if l0 > 0 else -1.0  # side of the last point
    l1u = l1 + 360.0 * s
    bc = b0 + (b1 - b0) * (180.0 * s - l0) / (l1u - l0)
    return ring + [(bc, 180.0 * s), (pole, 180.0 * s), (pole, -180.0 * s), (bc, -180.0 * s)]


def clip(poly, keep):
    """Sutherland-Hodgman clip of a polygon by the half plane keep(l) (l: unwrapped longitude)
    with the boundary at 180 degrees."""
    out = []
    n = len(poly)
    for k in range(n):
        p, q = poly[k], poly[(k + 1) % n]
        pin, qin = keep(p[1]), keep(q[1])
        if pin:
            out.append(p)
        if pin != qin:
            t = (180.0 - p[1]) / (q[1] - p[1])
            out.append((p[0] + t * (q[0] - p[0]), 180.0))
    return out


def split(pts):
    ring = unwrap(open_ring(pts))
    west = clip(ring, lambda l: l <= 180.0)
    east = [(b, l - 360.0) for b, l in clip(ring, lambda l: l >= 180.0)]
    if ring[0][1] < 0:  # unwrapped around -180 instead
        ring = [(b, l + 360.0) for b, l in ring]
        west = clip(ring, lambda l: l <= 180.0)
        east = [(b, l - 360.0) for b, l in clip(ring, lambda l: l >= 180.0)]
    return west, east


def inside(poly, b, l):
    """Even-odd test of a point well away from the boundary."""
    c = False
    n = len(poly)
    for k in range(n):
        (b0, l0), (b1, l1) = poly[k], poly[(k + 1) % n]
        if (b0 > b) != (b1 > b):
            x = l0 + (b - b0) * (l1 - l0) / (b1 - b0)
            if x < l:
                c = not c
    return c


def inner_box(poly):
    """Largest box of whole cells that no edge touches and whose cells lie inside poly."""
    bmin = min(p[0] for p in poly)
    bmax = max(p[0] for p in poly)
    lmin = min(p[1] for p in poly)
    lmax = max(p[1] for p in poly)
    import math
    r0 = math.floor(bmin / CELL)
    c0 = math.floor(lmin / CELL)
    rows = math.ceil(bmax / CELL) - r0
    cols = math.ceil(lmax / CELL) - c0
    if rows <= 0 or cols <= 0:
        return None
    touched = [[False] * cols for _ in range(rows)]
    n = len(poly)
    for k in range(n):
        (b0, l0), (b1, l1) = poly[k], poly[(k + 1) % n]
        # Cells the segment passes through: walk it in small steps (cells are large).
        steps = max(1, int(max(abs(b1 - b0), abs(l1 - l0)) / (CELL / 8)) + 1)
        for s in range(steps + 1):
            t = s / steps
            b, l = b0 + t * (b1 - b0), l0 + t * (l1 - l0)
            for db in (-1e-9, 1e-9):
                for dl in (-1e-9, 1e-9):
                    r = math.floor((b + db) / CELL) - r0
                    c = math.floor((l + dl) / CELL) - c0
                    if 0 <= r < rows and 0 <= c < cols:
                        touched[r][c] = True
    good = [[False] * cols for _ in range(rows)]
    for r in range(rows):
        run_state = None
        for c in range(cols):
            if touched[r][c]:
                run_state = None
                continue
            if run_state is None:
                run_state = inside(poly, (r0 + r + 0.5) * CELL, (c0 + c + 0.5) * CELL)
            good[r][c] = run_state
    # Largest rectangle of good cells (histogram method).
    best, box = 0, None
    height = [0] * cols
    for r in range(rows):
        for c in range(cols):
            height[c] = height[c] + 1 if good[r][c] else 0
        stack = []
        for c in range(cols + 1):
            h = height[c] if c < cols else 0
            start = c
            while stack and stack[-1][1] >= h:
                start, hh = stack.pop()
                area = hh * (c - start)
                if area > best:
                    best = area
                    box = (r - hh + 1, r, start, c - 1)
            stack.append((start, h))
    if box is None:
        return None
    ra, rb, ca, cb = box
    return ((r0 + ra) * CELL + MARGIN, (r0 + rb + 1) * CELL - MARGIN,
            (c0 + ca) * CELL + MARGIN, (c0 + cb + 1) * CELL - MARGIN)


def shifted(poly):
    return [(b, ((l + 360.0) % 360.0) - 180.0) for b, l in poly]


def main():
    compare = sys.argv[1] == "--compare"
    dig, plate_list, out_path = sys.argv[2:5] if compare else sys.argv[1:4]
    outlines = read_dig(dig)
    plates = read_list(plate_list)
    area_lines, polys_a, polys_b = [], [], []
    for number, (code, form) in enumerate(plates, start=1):
        pts = outlines[code]
        cap = 0.0
        poly_b = []
        if form in ("N", "S"):
            pole = 90.0 if form == "N" else -90.0
            poly_a = polar(pts, pole)
            ring = open_ring(pts)
            if form == "N":
                cap = max(b for b, _ in ring) + MARGIN
                digit = 1
            else:
                cap = min(b for b, _ in ring) - MARGIN
                digit = 3
            box = inner_box(poly_a) if form == "N" else None
        elif form == "shift":
            poly_a = open_ring(pts)
            s = shifted(poly_a)
            assert all(abs(q[1] - p[1]) < 180 for p, q in zip(s, s[1:] + s[:1])), code + " crosses 0 once shifted"
            digit = 5
            box = inner_box(s)
            if box is not None:
                # The box is tested with true longitudes: keep the larger side of 180 degrees.
                b1, b2, l1, l2 = box
                t1, t2 = l1 + 180.0, l2 + 180.0  # true longitudes, maybe beyond 180
                if t2 <= 180.0:
                    box = (b1, b2, t1, t2)
                elif t1 >= 180.0:
                    box = (b1, b2, t1 - 360.0, t2 - 360.0)
                elif 180.0 - t1 >= t2 - 180.0:
                    box = (b1, b2, t1, 180.0 - MARGIN)
                else:
                    box = (b1, b2, -180.0 + MARGIN, t2 - 360.0)
        elif form == "split":
            poly_a, poly_b = split(pts)
            digit = 4
            ba, bb = inner_box(poly_a), inner_box(poly_b)
            box = ba if ba and (not bb or (ba[1] - ba[0]) * (ba[3] - ba[2]) >= (bb[1] - bb[0]) * (bb[3] - bb[2])) else bb
        else:
            poly_a = open_ring(pts)
            assert all(abs(q[1] - p[1]) < 180 for p, q in zip(poly_a, poly_a[1:] + poly_a[:1])), code
            digit = 4
            box = inner_box(poly_a)
        if box is None:
            box = (0.0, 0.0, 0.0, 0.0)
            if digit == 4:
                digit = 2
        if digit == 1 and box == (0.0, 0.0, 0.0, 0.0):
            box = (1.0, -1.0, 1.0, -1.0)  # empty: the cap alone
        kind = digit if code in WITH_POLE else 60 + digit
        for p in (poly_a, poly_b):
            assert len(p) <= MAX_VERTICES, f"{code}: {len(p)} vertices"
        area_lines.append(f"{number:2d}  {kind:2d}  {cap:.6f}dg  {box[0]:.6f}dg  {box[1]:.6f}dg  "
                          f"{box[2]:.6f}dg  {box[3]:.6f}dg  * {code} ;")
        polys_a.append((number, code, poly_a))
        polys_b.append((number, code, poly_b))

    o = []
    o.append("* Plate file description for pla_adm_f 'b', written by tools/gen_plates.py from")
    o.append("  PB2002_plates.dig.txt (Bird 2003, ODC-By 1.0: see LICENSE.md and SOURCE.md) ;")
    o.append("# geo_euref89")
    o.append("* plate  type  cap_lat  B_min  B_max  L_min  L_max ;")
    o += area_lines
    o.append(" 0  0  0dg  0dg  0dg  0dg  0dg")
    for title, polys in (("poly_a", polys_a), ("poly_b", polys_b)):
        o.append(f"* {title} ;")
        for number, code, poly in polys:
            o.append(f"{number:2d}  * {code} ;")
            for k, (b, l) in enumerate(poly, start=1):
                o.append(f"{number * 10000 + k:6d}  {b:.9f}dg  {l:.9f}dg")
            o.append("-1z")
        o.append(" 0")
    text = "\n".join(o) + "\n"
    if compare:
        with open(out_path, encoding="latin-1") as f:
            same = f.read() == text
        print(f"{out_path}: {'as generated' if same else 'DIFFERS from what tools/gen_plates.py writes'}")
        sys.exit(0 if same else 1)
    with open(out_path, "w", encoding="latin-1") as f:
        f.write(text)


if __name__ == "__main__":
    main()
