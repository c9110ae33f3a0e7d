#!/usr/bin/env python3
"""Coefficient tables of fk54tu_g, fk89tu_g and fu50tu_g (the Faroese polynomial links), written
as constant C++ tables.

    python3 tools/gen_fe_poly.py             # rewrites core/regional/fe_tables.cpp
    python3 tools/gen_fe_poly.py --check     # only verifies (the committed file included)
    python3 tools/gen_fe_poly.py --fixture   # also rewrites the cs2cs reference values of the
                                             # tests (needs cs2cs, Debian package proj-bin)

Standard library only (any Python 3.9 or later: the pyenv python3 on PATH or Debian's
/usr/bin/python3); run from anywhere. When cs2cs is installed every model is cross-checked
against it to 1 mm.

Every link changes datum, so every table is PROVISIONAL: a fit to a public model of the
relation, with the published leading terms where there are any. Mode +1 goes from the Faroese
system to UTM zone 29 on ETRS89, -1 back.

Models (the conic systems: Lambert conformal conic, one standard parallel 62 N at scale 1,
central meridian 9 W, easting counted westwards, false origin 500 000 (fk54) or 700 000
(fk89) on both axes, International 1924):
  fk54  FD54 -> ED50 by EPSG 15866 (translation; no stated accuracy), ED50 -> WGS 84 by EPSG
        1133 (DMA's mean for western Europe, Faroe Islands included; stated accuracy 10 m),
        WGS 84 = ETRS89 within 1 m (EPSG 1149).
  fk89  EPSG has the fk89 datum (6753) but no transformation of it; fk89 ("fd 54a") is taken
        as FD54 and modelled as fk54. The image of its forward expansion point lies 1.85 m
        from its inverse expansion point, about what the published terms of fk54 show.
  fu50  UTM 29 on ED50, EPSG 1133 as above.
The published terms (constants and diagonal linear terms of fk54 +1 and fu50 +1) replace the
fitted ones: they differ from the model by about 2.7 m and 30 ppm, the model's own error, so
the tables follow the official ones near their expansion points and the model's shape
elsewhere.

Fitting: least squares over the Faroe Islands with a margin of about 30 km (the area of use is
61.3 to 62.45 N, 7.75 to 6.2 W; EPSG's "Faroe Islands - onshore" is 61.33 to 62.41 N, 7.49 to
6.33 W, which leaves out Mykines); each inverse table is fitted to the images of its forward
table.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from regional_poly import (DatumLink, Ellipsoid, Helmert, LambertConic, Pair,  # noqa: E402
                           TransverseMercator, chain, geo_grid, run)

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "core", "regional", "fe_tables.cpp")
FIXTURE = os.path.join(ROOT, "tests", "regional", "data", "fe_model_cs2cs.txt")

INTL, GRS80 = Ellipsoid("intl"), Ellipsoid("GRS80")
FK54 = LambertConic(INTL, 62, -9, 500000, 500000, west=True)
FK89 = LambertConic(INTL, 62, -9, 700000, 700000, west=True)
FU50 = TransverseMercator(INTL, -9, 0.9996, 500000)
UTM29 = TransverseMercator(GRS80, -9, 0.9996, 500000)

EPSG_15866 = Helmert((-153.33, -169.41, 86.39), name="EPSG 15866")
EPSG_1133 = Helmert((-87.0, -98.0, -121.0), name="EPSG 1133")
FD54_WGS84 = chain([EPSG_15866, EPSG_1133])

# The conic systems count the easting westwards; cs2cs is given the eastward easting
# (2 x false easting - E).
P_UTM29 = "+proj=utm +zone=29 +ellps=GRS80 +towgs84=0,0,0"
P_FU50 = "+proj=utm +zone=29 +ellps=intl +towgs84=" + EPSG_1133.towgs84()


def p_conic(false_origin):
    return ("+proj=lcc +lat_0=62 +lat_1=62 +lon_0=-9 +k_0=1 +x_0=%d +y_0=%d +ellps=intl "
            "+towgs84=%s" % (false_origin, false_origin, FD54_WGS84.towgs84()), P_UTM29,
            lambda P: (P[0], 2.0 * false_origin - P[1]))


AREA = ((61.3, 62.45), (-7.75, -6.2))
FIT_AREA = ((61.05, 62.7), (-8.3, -5.65))


def area(proj, box, n):
    return [proj.forward(lat, lon) for lat, lon in geo_grid(box[0], box[1], n)]


def pair(key, g, P0, Q0, src, helmert, proj, telling, note):
    return Pair(key, g, P0, g, Q0, DatumLink(src, INTL, UTM29, GRS80, helmert), proj, telling,
                area(src, FIT_AREA, 25), area(src, AREA, 25), 0.001, 10.0, note)


def pairs():
    return [
        pair("fk54tu", 5, (505045.2368, 387382.1738), (6879303.5928, 612277.5415), FK54,
             FD54_WGS84, p_conic(500000),
             {("a", 0, 0): 6879303.6608, ("b", 0, 0): 612278.52329,
              ("a", 1, 0): 0.99971502685, ("b", 0, 1): -0.9997181554},
             "fk54 -> utm29: EPSG 15866 and 1133 (10 m) and the projections; published "
             "constants and diagonal linear terms"),
        pair("fk89tu", 4, (710159.946, 586535.945), (6884417.2, 613123.578), FK89, FD54_WGS84,
             p_conic(700000), {},
             "fk89 -> utm29: fk89 taken as FD54, EPSG 15866 and 1133 (10 m) and the "
             "projections"),
        pair("fu50tu", 5, (6879602.8851, 612360.5191), (6879366.3811, 612251.9667), FU50,
             EPSG_1133, (P_FU50, P_UTM29),
             {("a", 0, 0): 6879366.4259, ("b", 0, 0): 612251.98856,
              ("a", 1, 0): 0.99996438118, ("b", 0, 1): 0.99996610999},
             "fu50 -> utm29: EPSG 1133 (10 m) and the projections; published constants and "
             "diagonal linear terms"),
    ]


if __name__ == "__main__":
    sys.exit(run(pairs(), OUT, "regional/fe_tables.hpp", "gk::fe",
                 "Coefficient tables of fk54tu_g, fk89tu_g and fu50tu_g", FIXTURE,
                 sys.argv))
