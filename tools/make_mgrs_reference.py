#!/usr/bin/env python3
"""Writes tests/translators/data/mgrs_geoconvert.txt: MGRS references and UTM coordinates of
points on WGS84 from an independent converter, used only as a black box (GeoConvert of the
Debian package geographiclib-tools). The tests read the file; they never run the converter.
Run: python3 tools/make_mgrs_reference.py

GeoConvert truncates positions to the unit of the last digit; our references round to the
nearest unit. The rounded reference of a point is the truncated reference of the point moved
by half a unit north and east, so that is what GeoConvert is asked for (with the band letter
of the point itself, which is where the band is taken from). The truncated reference is kept
beside it for the documented difference between the two.
"""
import math
import subprocess

OUT = 'tests/translators/data/mgrs_geoconvert.txt'


def run(args, line):
    r = subprocess.run(['GeoConvert'] + args, input=line + '\n', capture_output=True, text=True)
    out = r.stdout.strip()
    if r.returncode != 0 or out.startswith('ERROR') or not out:
        raise RuntimeError('GeoConvert %s <<< %s: %s %s' % (args, line, out, r.stderr))
    return out


def version():
    return run(['--version'], '').split('\n')[0]


def standard_zone(lon):
    z = int(math.floor((lon + 180.0) / 6.0)) + 1
    return 1 if z > 60 else z


def central_meridian(zone):
    return 6.0 * zone - 183.0


# (label zone or None for the point's own zone, lat, lon, what)
POINTS = []
# Every band from C to X, away from its edges, across several zones.
for k, band in enumerate('CDEFGHJKLMNPQRSTUVW'):
    lat = -76.0 + 8.0 * k + 1.3
    lon = -170.0 + 17.3 * k
    POINTS.append((None, lat, lon, 'band %s' % band))
for lat in (72.3, 78.0, 82.0, 83.99):
    POINTS.append((None, lat, 25.7, 'band X'))
POINTS += [
    (None, -79.99, -63.1, 'band C, southern edge'),
    (None, 71.99, -150.4, 'band W, northern edge'),
    # zone boundaries at 6 degree steps, from both sides
    (None, 55.0, 12.0 - 1e-7, 'zone 32 at its eastern edge'),
    (None, 55.0, 12.0 + 1e-7, 'zone 33 at its western edge'),
    (None, -33.0, 18.0 - 1e-7, 'zone 33 at its eastern edge'),
    (None, -33.0, 18.0 + 1e-7, 'zone 34 at its western edge'),
    (None, 10.0, -180.0 + 1e-7, 'zone 1 at the antimeridian'),
    (None, 10.0, 180.0 - 1e-7, 'zone 60 at the antimeridian'),
    # the equator from both sides
    (None, 0.0, 9.0, 'equator'),
    (None, 1e-7, 9.3, 'just north of the equator'),
    (None, -1e-7, 9.3, 'just south of the equator'),
    (None, 0.25, -77.5, 'equator, zone 18'),
    (None, -0.25, -77.5, 'equator, zone 18, south'),
    # points outside the label's zone
    (32, -0.5, -0.5, '0.5S 0.5W in a zone 32 label: zone 30'),
    (32, 55.0, 13.0, '4 degrees east of the label zone 32: zone 33'),
    (32, 55.0, 14.0, '5 degrees east of the label zone 32: zone 33'),
    (32, 55.0, 4.0, '5 degrees west of the label zone 32: zone 31'),
    (32, 55.0, -2.0, 'zone 30 in a zone 32 label'),
    (60, 10.0, -178.0, 'zone 1 in a zone 60 label'),
    (32, 82.0, 14.5, '82N in band X, 5.5 degrees off'),
    # Norway and Svalbard: the plain 6-degree zones (no exceptions)
    (None, 60.4, 5.3, 'western Norway, zone 31'),
    (None, 78.2, 15.6, 'Svalbard, zone 33'),
]

# Points given in UTM (zone, hemisphere, easting, northing): 100-km square edges.
UTM_POINTS = [
    (32, 'n', 499999.6, 6199999.6, 'just below a square corner (rounds into the next)'),
    (32, 'n', 400000.0, 6100000.0, 'on a square corner'),
    (32, 'n', 399999.4, 6099999.4, 'just below a square corner (stays)'),
    (32, 'n', 500000.0, 96000.0, 'northing 96000 m'),
    (33, 'n', 700000.2, 5349999.5, 'square edge in band U'),
    (31, 's', 300000.0, 8000000.0, 'square corner, south'),
    (32, 'n', 500000.0, 5316400.0, 'band U just north of its southern edge (cells reach into T)'),
    (32, 'n', 500000.0, 6205500.0, 'band U just south of its northern edge (cells reach into V)'),
]


def geographic(zone, hemi, e, n):
    lat, lon = run(['-g', '-p', '10'], '%d%s %.4f %.4f' % (zone, hemi, e, n)).split()
    return float(lat), float(lon)


def utm(lat, lon, zone):
    zh, e, n = run(['-u', '-z', str(zone), '-p', '6'], '%.12f %.12f' % (lat, lon)).split()
    return zh[-1], float(e), float(n)


def mgrs_of_utm(zone, hemi, e, n, d):
    return run(['-m', '-p', str(d - 5)], '%d%s %.6f %.6f' % (zone, hemi, e, n))


def mgrs_of_geo(lat, lon, zone, d):
    return run(['-m', '-z', str(zone), '-p', str(d - 5)], '%.12f %.12f' % (lat, lon))


def corner(ref):
    zh, e, n = run(['-u', '-n', '-p', '6'], ref).split()
    lat, lon = run(['-g', '-n', '-p', '12'], ref).split()
    return zh[-1], float(e), float(n), float(lat), float(lon)


def main():
    points = list(POINTS)
    for zone, hemi, e, n, what in UTM_POINTS:
        lat, lon = geographic(zone, hemi, e, n)
        points.append((zone, lat, lon, what))
    lines = ['# MGRS references and UTM coordinates on WGS84 from %s (Debian geographiclib-tools),' % version(),
             '# written by tools/make_mgrs_reference.py. One line per point and digit count:',
             '# label_zone lat lon digits zone hemi E N rounded_ref truncated_ref corner_hemi corner_E corner_N corner_lat corner_lon',
             '# E N: the point in the reference\'s zone (hemi s: northing with 10000 km false northing);',
             '# rounded_ref: the truncated reference of the point moved half a unit north and east, with',
             '# the point\'s own band; corner_*: the south-west corner of the rounded reference\'s cell\n# (hemi s: 10000 km false northing).']
    for label_zone, lat, lon, what in points:
        if label_zone is None:
            label_zone = standard_zone(lon)
        zone = label_zone
        if abs(lon - central_meridian(label_zone)) > 3.0:
            zone = standard_zone(lon)
        hemi, e, n = utm(lat, lon, zone)
        lines.append('# %s' % what)
        for d in range(1, 6):
            half = 0.5 * 10 ** (5 - d)
            truncated = mgrs_of_geo(lat, lon, zone, d)
            moved = mgrs_of_utm(zone, hemi, e + half, n + half, d)
            rounded = moved[:2] + truncated[2] + moved[3:]
            # The band letter only chooses the 2000 km row cycle: the moved reference names the
            # same cell, in the band GeoConvert accepts for it.
            ch, ce, cn, clat, clon = corner(moved)
            lines.append('%d %.12f %.12f %d %d %s %.6f %.6f %s %s %s %.6f %.6f %.12f %.12f' % (
                label_zone, lat, lon, d, zone, hemi, e, n, rounded, truncated, ch, ce, cn, clat, clon))
    with open(OUT, 'w') as f:
        f.write('\n'.join(lines) + '\n')
    print('wrote %s (%d lines)' % (OUT, len(lines)))


if __name__ == '__main__':
    main()
