#!/usr/bin/env python3
"""Writes tests/engine/data/geodesic_reference.txt: reference solutions of direct and inverse
geodesic problems on WGS84 from an independent solver, used only as a black box (GeodSolve of
the Debian package geographiclib-tools). The tests read the file; they never run the solver.
Run: python3 tools/make_geodesic_reference.py
"""
import subprocess

A, INVF = 6378137.0, 298.257223563

# (class, lat1, lon1, lat2, lon2) in degrees
INVERSE = [
    ('short', 55.0, 12.0, 55.0000089, 12.0000157),        # ~1.3 m
    ('short', 55.0, 12.0, 55.001, 12.002),                # ~170 m
    ('short', 10.0, -70.0, 10.03, -69.98),                # ~4 km
    ('short', -33.9, 18.4, -33.95, 18.46),                # ~8 km
    ('short', 75.0, -40.0, 75.05, -40.2),                 # ~7.5 km
    ('short', 85.9, 20.0, 85.95, 20.5),                   # ~6.5 km near the Gauss limit
    ('medium', 55.7, 12.6, 56.2, 10.2),                   # ~160 km
    ('medium', 40.0, -75.0, 41.0, -73.0),
    ('medium', -45.0, 170.0, -41.3, 174.8),               # ~550 km
    ('medium', 0.5, 30.0, -3.0, 36.0),
    ('medium', 60.0, 5.0, 66.0, 14.0),                    # ~800 km
    ('medium', 88.0, 0.0, 89.0, 120.0),
    ('long', 40.0, -75.0, -35.0, -120.0),
    ('long', 55.7, 12.6, 35.7, 139.7),                    # Copenhagen-Tokyo
    ('long', -33.9, 151.2, 51.5, -0.1),
    ('long', 10.0, 0.0, 20.0, 100.0),
    ('long', -70.0, -60.0, 70.0, 60.0),
    ('long', 1.0, -10.0, -2.0, 150.0),
    ('long', 30.0, 0.0, -29.0, 170.0),                    # ~18 000 km
    ('antipodal', 30.0, 0.0, -29.5, 179.0),
    ('antipodal', 30.0, 0.0, -29.9, 179.8),
    ('antipodal', 45.0, 10.0, -44.8, -170.3),
    ('antipodal', 60.0, 0.0, -59.5, 179.5),
    ('antipodal', 5.0, 0.0, -5.2, 179.4),
    ('antipodal', 0.5, 0.0, -0.6, 179.7),
    ('equator', 0.0, 0.0, 0.0, 0.05),
    ('equator', 0.0, 0.0, 0.0, 10.0),
    ('equator', 0.0, -20.0, 0.0, 100.0),
    ('equator', 0.0, 0.0, 0.0, 179.0),
    ('meridian', 10.0, 25.0, 60.0, 25.0),
    ('meridian', -80.0, -5.0, 80.0, -5.0),
    ('meridian', 45.0, 0.0, 44.9, 0.0),
    ('meridian', 70.0, 30.0, 80.0, -150.0),               # over the pole
    ('pole', 90.0, 0.0, 60.0, 45.0),
    ('pole', 90.0, 0.0, -45.0, 100.0),
    ('pole', -90.0, 0.0, -89.9, 10.0),
    ('pole', -90.0, 0.0, 30.0, -60.0),
]

# (class, lat1, lon1, azi1, s12) in degrees and metres
DIRECT = [
    ('short', 55.0, 12.0, 30.0, 1.5),
    ('short', 55.0, 12.0, 135.0, 900.0),
    ('short', -20.0, 45.0, -60.0, 6000.0),
    ('short', 80.0, 100.0, 10.0, 9000.0),
    ('medium', 55.0, 12.0, 30.0, 15000.0),
    ('medium', 40.0, -75.0, -120.0, 250000.0),
    ('medium', -60.0, 100.0, 170.0, 999000.0),
    ('medium', 85.0, 0.0, 45.0, 500000.0),
    ('long', 40.0, -75.0, -120.0, 8000000.0),
    ('long', 55.0, 12.0, 60.0, 12000000.0),
    ('long', -10.0, 0.0, 95.0, 19000000.0),
    ('long', 0.0, 0.0, 45.0, 15000000.0),
    ('antipodal', 30.0, 0.0, 90.0, 19990000.0),
    ('antipodal', 5.0, 0.0, 170.0, 20000000.0),
    ('equator', 0.0, 0.0, 90.0, 5000.0),
    ('equator', 0.0, 0.0, 90.0, 10000000.0),
    ('meridian', 10.0, 0.0, 0.0, 5000000.0),
    ('meridian', 50.0, 0.0, 180.0, 300000.0),
    ('meridian', 80.0, 0.0, 0.0, 2000000.0),              # over the pole
    ('pole', 90.0, 0.0, 30.0, 1000000.0),
    ('pole', -90.0, 0.0, 120.0, 5000000.0),
    ('pole', 90.0, 0.0, 0.0, 3000.0),
]


def solve(args, line):
    out = subprocess.run(['GeodSolve', '-e', str(A), str(1 / INVF), '-p', '9'] + args,
                         input=line + '\n', capture_output=True, text=True, check=True).stdout
    return out.split()


version = subprocess.run(['GeodSolve', '--version'], capture_output=True, text=True).stdout.strip()
lines = [
    '# Reference geodesics on WGS84 (a = 6378137 m, 1/f = 298.257223563).',
    '# Computed once by ' + version + ' (Debian package geographiclib-tools 2.1.2-1),',
    '# used as a black box; regenerate with tools/make_geodesic_reference.py.',
    '# I class lat1 lon1 lat2 lon2 | azi1 azi2 s12   (degrees, metres)',
    '# D class lat1 lon1 azi1 s12   | lat2 lon2 azi2',
    '# azi2 is the azimuth at the second point continuing the line (away from the first).',
]
for c, la1, lo1, la2, lo2 in INVERSE:
    r = solve(['-i'], f'{la1} {lo1} {la2} {lo2}')
    lines.append(f'I {c} {la1} {lo1} {la2} {lo2} {r[0]} {r[1]} {r[2]}')
for c, la1, lo1, az1, s in DIRECT:
    r = solve([], f'{la1} {lo1} {az1} {s}')
    lines.append(f'D {c} {la1} {lo1} {az1} {s} {r[0]} {r[1]} {r[2]}')
with open('tests/engine/data/geodesic_reference.txt', 'w') as fh:
    fh.write('\n'.join(lines) + '\n')
