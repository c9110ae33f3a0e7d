#!/usr/bin/env python3
"""Coefficient tables of eetmtu_g (the Estonian polynomial links), written as constant C++ tables.

    python3 tools/gen_ee_poly.py             # rewrites core/regional/ee_tables.cpp
    python3 tools/gen_ee_poly.py --check     # only verifies (the committed file included)
    python3 tools/gen_ee_poly.py --fixture   # also rewrites the cs2cs reference values of the
                                             # tests (needs cs2cs, Debian package proj-bin)

Standard library only (any Python 3.9 or later: the pyenv python3 on PATH or Debian's
/usr/bin/python3); run from anywhere. When cs2cs is installed every model is cross-checked
against it to 1 mm.

Every link changes datum, so every table is PROVISIONAL: a fit to a public model of the
relation, with the published leading terms where there are any. Modes (input -> output):

  +1/-1  eetm27 (Pulkovo 1942, "eesti42") <-> utm35 (ETRS89)
  +2/-2  tm27 (Pulkovo 1942, "eeold42")   <-> eetm27
  +3/-3  eelmne (Estonia 1937, "eepv37")  <-> utm35

Models:
  +1  transverse Mercator on Krassowsky (27 E, scale 1, false easting 5 500 000), EPSG 1332
      "Pulkovo 1942 to EST92 (1)" (coordinate frame, stated accuracy 9 m), EST92 = ETRS89 by
      EPSG 1331 (null), UTM 35. EPSG 1332 reproduces the published constant terms of mode +1
      to 7 cm; EPSG 1334 (to WGS 84) misses them by 1.1 m, so 1332 is the model.
  +2  EPSG knows one Pulkovo 1942 datum (6284) and no relation between two realisations of it:
      the model is the change of false easting (500 000 -> 5 500 000) on one datum. The
      published constant terms add a shift of (0.69, -1.67) m; the table is that translation.
  +3  Lambert conformal conic on Bessel 1841 (59 deg 06', 25 E, parallels 58 deg 42' and
      59 deg 30'), NGA's Estonia 1937 -> WGS 84 translation (374, 150, 588) m (NIMA TR8350.2,
      Appendix B; ESRI 108261 in PROJ's database; stated accuracy 2, 3, 3 m, 4.7 m in all),
      WGS 84 = ETRS89 within 1 m (EPSG 1149), UTM 35. Degree 3 cannot follow the model over
      all of Estonia better than about 0.3 m; the fit minimises the largest error.

Fitting: least squares over the area of use (EPSG's "Estonia - onshore", 57.52 to 59.75 N,
21.74 to 28.2 E, with a margin; for +1 the whole outer input box), then the published terms
(constants and the two diagonal linear terms of +1, the constants of +2) replace the fitted
ones, so the table agrees with the official one at its expansion point. Each inverse table is
fitted to the images of its forward table, so that a pair closes within its tolerance.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from regional_poly import (DatumLink, Ellipsoid, Helmert, LambertConic, Pair,  # noqa: E402
                           TransverseMercator, geo_grid, grid, run)

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "core", "regional", "ee_tables.cpp")
FIXTURE = os.path.join(ROOT, "tests", "regional", "data", "ee_model_cs2cs.txt")

KRASS, BESSEL, GRS80 = Ellipsoid("krass"), Ellipsoid("bessel"), Ellipsoid("GRS80")
EETM27 = TransverseMercator(KRASS, 27, 1.0, 5500000)
TM27 = TransverseMercator(KRASS, 27, 1.0, 500000)
UTM35 = TransverseMercator(GRS80, 27, 0.9996, 500000)
EELMNE = LambertConic(BESSEL, 59.1, 25, 0, 0, 58.7, 59.5)

EPSG_1332 = Helmert((21.53219, -97.00027, -60.74046), (-0.99548, -0.58147, -0.2418), -4.5981,
                    name="EPSG 1332")
NGA_EST37 = Helmert((374.0, 150.0, 588.0), name="NGA Estonia 1937")

P_EETM27 = "+proj=tmerc +lat_0=0 +lon_0=27 +k=1 +x_0=5500000 +y_0=0 +ellps=krass"
P_TM27 = "+proj=tmerc +lat_0=0 +lon_0=27 +k=1 +x_0=500000 +y_0=0 +ellps=krass"
P_UTM35 = "+proj=utm +zone=35 +ellps=GRS80 +towgs84=0,0,0"
P_EELMNE = ("+proj=lcc +lat_0=59.1 +lon_0=25 +lat_1=58.7 +lat_2=59.5 +x_0=0 +y_0=0 "
            "+ellps=bessel")

# Area of use: EPSG's extent of Estonia (1332, 1334), and the same with a margin for fitting.
AREA = ((57.52, 59.75), (21.74, 28.2))
FIT_AREA = ((57.35, 59.9), (21.4, 28.55))


def area(proj, box, n):
    return [proj.forward(lat, lon) for lat, lon in geo_grid(box[0], box[1], n)]


def pairs():
    p1 = Pair("eetmtu_1", 5, (6510883.289185, 5434819.352771), 5,
              (6508154.921128, 434723.295482),
              DatumLink(EETM27, KRASS, UTM35, GRS80, EPSG_1332),
              (P_EETM27 + " +towgs84=" + EPSG_1332.towgs84(), P_UTM35),
              {("a", 0, 0): 6508154.9576, ("b", 0, 0): 434723.27044,
               ("a", 1, 0): 0.99959783377, ("b", 0, 1): 0.99959646956},
              list(grid(((6196000, 6796000), (5097000, 5697000)), 21)), area(EETM27, AREA, 25),
              0.001, 9.0,
              "eetm27 -> utm35: EPSG 1332 (Pulkovo 1942 to EST92, 9 m) and the projections; "
              "published constants and diagonal linear terms")
    p2 = Pair("eetmtu_2", 4, (6560033.991631, 429022.848847), 4,
              (6560034.677271, 5429021.2163),
              DatumLink(TM27, KRASS, EETM27, KRASS, None),
              (P_TM27, P_EETM27),
              {("a", 0, 0): 6560034.6778, ("b", 0, 0): 5429021.1794},
              list(grid(((6196000, 6796000), (97000, 697000)), 9)), area(TM27, AREA, 25),
              0.001, None,
              "tm27 -> eetm27: one datum (EPSG 6284), false easting 500 000 -> 5 500 000, "
              "shifted by the published constants: a translation")
    p2.translation = True
    p3 = Pair("eetmtu_3", 3, (-37829.51661, 5948.44269), 3, (6514931.098962, 390224.248657),
              DatumLink(EELMNE, BESSEL, UTM35, GRS80, NGA_EST37),
              (P_EELMNE + " +towgs84=374,150,588", P_UTM35),
              {},
              area(EELMNE, AREA, 31), area(EELMNE, AREA, 31),
              0.04, 4.7,
              "eelmne -> utm35: NGA Estonia 1937 -> WGS 84 (374, 150, 588) m (4.7 m), WGS 84 = "
              "ETRS89, and the projections; least largest error", minimax=12)
    return [p1, p2, p3]


if __name__ == "__main__":
    sys.exit(run(pairs(), OUT, "regional/ee_tables.hpp", "gk::ee",
                 "Coefficient tables of eetmtu_g", FIXTURE, sys.argv))
