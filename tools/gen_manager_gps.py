#!/usr/bin/env python3
"""Writes data/manager.gps, the ITRF parameter file, from the published tables transcribed below.

    tools/gen_manager_gps.py [OUT]          (default: data/manager.gps of this repository)
    tools/gen_manager_gps.py --check        only checks the transcriptions against each other
    tools/gen_manager_gps.py --compare F    exit 1 unless F is what would be written

Every number below is copied from a publication (named beside it) or derived from such numbers
by the stated formula; data/README.md lists the sources. The IERS tables run from the newer
frame to the older one (position-vector convention, X' = X + T + D X + R x X); the records of
manager.gps run from the older frame to the newer one, because the reader walks a chain from
the earlier year forwards and negates it for the way back.

Units in the tables: T mm, D ppb, R mas; rates per year. The file writes every number with its
unit, so the reader's default units do not matter.
"""
import sys
from pathlib import Path

# IERS, Transfo-ITRF2020_TRFs.txt: from ITRF2020 to past ITRFs, epoch 2015.0.
# Tx Ty Tz D Rx Ry Rz, then their rates.
ITRF2020_TO = {
    "14": ((-1.4, -0.9, 1.4, -0.42, 0, 0, 0), (0.0, -0.1, 0.2, 0.00, 0, 0, 0)),
    "08": ((0.2, 1.0, 3.3, -0.29, 0, 0, 0), (0.0, -0.1, 0.1, 0.03, 0, 0, 0)),
    "05": ((2.7, 0.1, -1.4, 0.65, 0, 0, 0), (0.3, -0.1, 0.1, 0.03, 0, 0, 0)),
    "00": ((-0.2, 0.8, -34.2, 2.25, 0, 0, 0), (0.1, 0.0, -1.7, 0.11, 0, 0, 0)),
    "97": ((6.5, -3.9, -77.9, 3.98, 0, 0, 0.36), (0.1, -0.6, -3.1, 0.12, 0, 0, 0.02)),
    "96": ((6.5, -3.9, -77.9, 3.98, 0, 0, 0.36), (0.1, -0.6, -3.1, 0.12, 0, 0, 0.02)),
    "94": ((6.5, -3.9, -77.9, 3.98, 0, 0, 0.36), (0.1, -0.6, -3.1, 0.12, 0, 0, 0.02)),
    "93": ((-65.8, 1.9, -71.3, 4.47, -3.36, -4.33, 0.75), (-2.8, -0.2, -2.3, 0.12, -0.11, -0.19, 0.07)),
    "92": ((14.5, -1.9, -85.9, 3.27, 0, 0, 0.36), (0.1, -0.6, -3.1, 0.12, 0, 0, 0.02)),
    "91": ((26.5, 12.1, -91.9, 4.67, 0, 0, 0.36), (0.1, -0.6, -3.1, 0.12, 0, 0, 0.02)),
    "90": ((24.5, 8.1, -107.9, 4.97, 0, 0, 0.36), (0.1, -0.6, -3.1, 0.12, 0, 0, 0.02)),
    "89": ((29.5, 32.1, -145.9, 8.37, 0, 0, 0.36), (0.1, -0.6, -3.1, 0.12, 0, 0, 0.02)),
    "88": ((24.5, -3.9, -169.9, 11.47, 0.10, 0, 0.36), (0.1, -0.6, -3.1, 0.12, 0, 0, 0.02)),
}
# IERS, Transfo-ITRF2014_ITRFs.txt (epoch 2010.0) and Transfo-ITRF2008_ITRFs.txt (epoch 2000.0):
# used here only to check the records derived from the ITRF2020 table.
ITRF2014_TO = {
    "08": ((1.6, 1.9, 2.4, -0.02, 0, 0, 0), (0.0, 0.0, -0.1, 0.03, 0, 0, 0)),
    "05": ((2.6, 1.0, -2.3, 0.92, 0, 0, 0), (0.3, 0.0, -0.1, 0.03, 0, 0, 0)),
    "00": ((0.7, 1.2, -26.1, 2.12, 0, 0, 0), (0.1, 0.1, -1.9, 0.11, 0, 0, 0)),
}
ITRF2008_TO = {
    "05": ((-2.0, -0.9, -4.7, 0.94, 0, 0, 0), (0.3, 0, 0, 0, 0, 0, 0)),
    "00": ((-1.9, -1.7, -10.5, 1.34, 0, 0, 0), (0.1, 0.1, -1.8, 0.08, 0, 0, 0)),
}

# EUREF TN-1 (2024), EPSG method 1053: ITRFyy to ETRF2000. (epoch, params, rates).
TO_ETRF2000 = {
    "14": (2010.0, (54.7, 52.2, -74.1, 2.12, 1.701, 10.290, -16.632), (0.1, 0.1, -1.9, 0.11, 0.081, 0.490, -0.792)),  # EPSG 8405
    "08": (2000.0, (52.1, 49.3, -58.5, 1.34, 0.891, 5.390, -8.712), (0.1, 0.1, -1.8, 0.08, 0.081, 0.490, -0.792)),  # 7951
    "05": (2000.0, (54.1, 50.2, -53.8, 0.40, 0.891, 5.390, -8.712), (-0.2, 0.1, -1.8, 0.08, 0.081, 0.490, -0.792)),  # 7950
    "00": (2000.0, (54.0, 51.0, -48.0, 0, 0.891, 5.390, -8.712), (0, 0, 0, 0, 0.081, 0.490, -0.792)),  # 7941
    "97": (2000.0, (47.3, 46.7, -25.3, -1.58, 0.891, 5.390, -8.772), (0.0, 0.6, 1.4, -0.01, 0.081, 0.490, -0.812)),  # 7949
    "96": (2000.0, (47.3, 46.7, -25.3, -1.58, 0.891, 5.390, -8.772), (0.0, 0.6, 1.4, -0.01, 0.081, 0.490, -0.812)),  # 7948
    "94": (2000.0, (47.3, 46.7, -25.3, -1.58, 0.891, 5.390, -8.772), (0.0, 0.6, 1.4, -0.01, 0.081, 0.490, -0.812)),  # 7947
    "93": (2000.0, (76.1, 46.9, -19.9, -2.07, 2.601, 6.870, -8.412), (2.9, 0.2, 0.6, -0.01, 0.191, 0.680, -0.862)),  # 7946
    "92": (2000.0, (39.3, 44.7, -17.3, -0.87, 0.891, 5.390, -8.772), (0.0, 0.6, 1.4, -0.01, 0.081, 0.490, -0.812)),  # 7945
    "91": (2000.0, (27.3, 30.7, -11.3, -2.27, 0.891, 5.390, -8.772), (0.0, 0.6, 1.4, -0.01, 0.081, 0.490, -0.812)),  # 7944
    "90": (2000.0, (29.3, 34.7, 4.7, -2.57, 0.891, 5.390, -8.772), (0.0, 0.6, 1.4, -0.01, 0.081, 0.490, -0.812)),  # 7943
    "89": (2000.0, (24.3, 10.7, 42.7, -5.97, 0.891, 5.390, -8.772), (0.0, 0.6, 1.4, -0.01, 0.081, 0.490, -0.812)),  # 7942
}
EPSG_CODE = {"14": 8405, "08": 7951, "05": 7950, "00": 7941, "97": 7949, "96": 7948, "94": 7947, "93": 7946,
             "92": 7945, "91": 7944, "90": 7943, "89": 7942}
# Published T1 of ITRF2020 -> ETRF2000 (EPSG 10586, epsg.io), a check of the composed set.
ITRF2020_ETRF2000_T1 = 53.8

# EPSG IGS-to-IGS sets (method 1053), older realisation to newer: (epoch, params, rates).
IGS_CHAIN = [
    ("97", "00", 1998.0, (-6.0, -5.6, 20.1, -1.403, -0.04, 0.001, 0.043), (0.4, 0.8, 1.5, -0.012, 0.004, -0.001, -0.003),
     "EPSG 9033 IGS97 to IGS00"),
    ("00", "05", 2000.0, (0.0, 1.7, 5.3, -0.8473, 0.0224, -0.0341, 0.0099), (0.4, -0.7, 1.8, -0.1748, -0.0033, 0.0001, 0.0161),
     "EPSG 9035 IGb00 to IGS05"),
    ("05", "08", 2005.0, (1.5, 0.0, 5.8, -1.04, -0.012, 0.014, 0.014), (-0.1, 0, -0.1, 0.01, -0.002, -0.003, 0.001),
     "EPSG 9036 IGS05 to IGS08"),
    ("08", "14", 2010.0, (-1.6, -1.9, -2.4, 0.02, 0, 0, 0), (0, 0, 0.1, -0.03, 0, 0, 0),
     "EPSG 9038 IGb08 to IGS14"),
]

# Plate-motion models, rotation poles in mas/yr unless noted. The plate list is the one of the
# plate file (data/plates/plate_list.txt), in its order; a model without a pole for a plate
# writes "none" there.
ITRF2020_PMM = {  # Altamimi et al. 2023, GRL 50 e2023GL106373, Table 1
    "AMUR": (-0.131, -0.551, 0.837), "ANTA": (-0.269, -0.312, 0.678), "ARAB": (1.129, -0.146, 1.438),
    "AUST": (1.487, 1.175, 1.223), "CARB": (0.207, -1.422, 0.726), "EURA": (-0.085, -0.519, 0.753),
    "INDI": (1.137, 0.013, 1.444), "NAZC": (-0.327, -1.561, 1.605), "NOAM": (0.045, -0.666, -0.098),
    "NUBI": (0.090, -0.585, 0.717), "PCFC": (-0.404, 1.021, -2.154), "SOAM": (-0.261, -0.282, -0.157),
    "SOMA": (-0.081, -0.719, 0.864),
}
ITRF2014_PMM = {  # Altamimi et al. 2017, GJI 209(3) 1906, Table 1
    "ANTA": (-0.248, -0.324, 0.675), "ARAB": (1.154, -0.136, 1.444), "AUST": (1.510, 1.182, 1.215),
    "EURA": (-0.085, -0.531, 0.770), "INDI": (1.154, -0.005, 1.454), "NAZC": (-0.333, -1.544, 1.623),
    "NOAM": (0.024, -0.694, -0.063), "NUBI": (0.099, -0.614, 0.733), "PCFC": (-0.409, 1.047, -2.169),
    "SOAM": (-0.270, -0.301, -0.140), "SOMA": (-0.121, -0.794, 0.884),
}
NUVEL1A = {  # DeMets et al. 1994, GRL 21 2191; rad/Myr; the 12 plates checked against PB2002's poles
    "PCFC": (-0.001510, 0.004840, -0.009970), "AFRC": (0.000891, -0.003099, 0.003922),
    "ANTA": (-0.000821, -0.001701, 0.003706), "ARAB": (0.006685, -0.000521, 0.006760),
    "AUST": (0.007839, 0.005124, 0.006282), "CARB": (-0.000178, -0.003385, 0.001581),
    "COCO": (-0.010425, -0.021605, 0.010925), "EURA": (-0.000981, -0.002395, 0.003153),
    "INDI": (0.006670, 0.000040, 0.006790), "NAZC": (-0.001532, -0.008577, 0.009609),
    "NOAM": (0.000258, -0.003599, -0.000153), "SOAM": (-0.001038, -0.001515, -0.000870),
}
# The plate of each model for each PB2002 plate with a pole; the others have none.
PB2002_TO_ITRF = {"AF": "NUBI", "AN": "ANTA", "SO": "SOMA", "IN": "INDI", "AU": "AUST", "EU": "EURA",
                  "NA": "NOAM", "SA": "SOAM", "NZ": "NAZC", "PA": "PCFC", "AR": "ARAB", "CA": "CARB",
                  "AM": "AMUR", "CO": "COCO"}
# NNR-NUVEL-1A has one African plate (Nubia and Somalia move together in it).
PB2002_TO_NUVEL = dict(PB2002_TO_ITRF, AF="AFRC", SO="AFRC")

MAS_TO_PRAD = 4.84813681109536  # 1 mas = pi / (180 * 3.6e6) rad = 4.848 prad


def sub(a, b):
    return tuple(x - y for x, y in zip(a, b))


def add(a, b):
    return tuple(x + y for x, y in zip(a, b))


def scale(a, k):
    return tuple(x * k for x in a)


def at(params, rates, t0, t):
    return add(params, scale(rates, t - t0))


def full_year(yy):
    y = int(yy)
    return 2000 + y if y < 88 else 1900 + y


def itrf_pair(a, b):
    """ITRFa -> ITRFb at 2015.0 from the ITRF2020 table: P(a->b) = P(2020->b) - P(2020->a)."""
    zero = ((0,) * 7, (0,) * 7)
    pa = ITRF2020_TO.get(a, zero)
    pb = ITRF2020_TO.get(b, zero)
    return sub(pb[0], pa[0]), sub(pb[1], pa[1])


def to_etrf2000(yy):
    """ITRFyy -> ETRF2000 at its own epoch; ITRF2020 composed from the ITRF2020 -> ITRF2000 row and
    EPSG 7941 at 2015.0 (as EPSG made 10586)."""
    if yy != "20":
        return TO_ETRF2000[yy]
    t0, p00, r00 = TO_ETRF2000["00"]
    p, r = ITRF2020_TO["00"]
    return 2015.0, add(p, at(p00, r00, t0, 2015.0)), add(r, r00)


def check():
    bad = 0

    def near(a, b, what, tol=1e-9):
        nonlocal bad
        if any(abs(x - y) > tol for x, y in zip(a, b)):
            print("MISMATCH", what, a, b)
            bad += 1

    # The ITRF2014 and ITRF2008 tables agree with the pairs derived from the ITRF2020 table.
    for table, new, t0 in ((ITRF2014_TO, "14", 2010.0), (ITRF2008_TO, "08", 2000.0)):
        for old, (p, r) in table.items():
            dp, dr = itrf_pair(new, old)
            near(at(dp, dr, 2015.0, t0), p, f"ITRF20{new} -> {old} params")
            near(dr, r, f"ITRF20{new} -> {old} rates")
    t0, p, r = to_etrf2000("20")
    near((p[0],), (ITRF2020_ETRF2000_T1,), "ITRF2020 -> ETRF2000 T1")
    return bad


def fmt(values, units=("mm", "mm", "mm", "ppb", "mas", "mas", "mas"), digits=5):
    out = []
    for v, u in zip(values, units):
        s = f"{v:.{digits}f}".rstrip("0").rstrip(".")
        if s in ("-0", ""):
            s = "0"
        out.append(s + u)
    return "  ".join(out)


def date(year):
    y = int(year)
    assert abs(year - y) < 1e-9
    return f"{y}0101"


def record(lines, name, epoch_line, source, t0, params, rates):
    lines.append(name)
    lines.append(epoch_line)
    lines.append(source)
    lines.append(f"{date(t0)}  {fmt(params)}")
    lines.append(fmt(rates))


def plate_list(root):
    plates = []
    for line in (root / "data" / "plates" / "plate_list.txt").read_text().splitlines():
        line = line.split("#", 1)[0].strip()
        if line:
            plates.append(line.split()[0])
    return plates


def model(lines, header, comment, plates, mapping, poles, unit_factor):
    lines.append("")
    lines.append(f"#{header}  manager  874")
    lines.append(f"* {comment} ;")
    lines.append("REC_TABLE")
    for code in plates:
        name = mapping.get(code)
        lines.append(name if name in poles else code)
        lines.append(f"PB2002 plate {code}")
        lines.append("rotation per year, prad")
        if name in poles:
            lines.append("  ".join(f"{v * unit_factor:.6f}prad" for v in poles[name]))
        else:
            lines.append("none")
    lines.append("stop")


def main():
    root = Path(__file__).resolve().parent.parent
    if "--check" in sys.argv:
        sys.exit(1 if check() else 0)
    if check():
        sys.exit("transcriptions disagree; nothing written")
    compare = len(sys.argv) > 2 and sys.argv[1] == "--compare"
    out = Path(sys.argv[2] if compare else sys.argv[1]) if len(sys.argv) > 1 else root / "data" / "manager.gps"
    L = []
    L.append("* manager.gps: the ITRF parameter file. Written by tools/gen_manager_gps.py from the")
    L.append("  published tables it transcribes; data/README.md names every source. Records run from")
    L.append("  the older frame to the newer, position-vector convention: X' = X + T + D X + R x X.")
    L.append("  Record lines: name; free line (after a comma the realisation epoch); source;")
    L.append("  reference epoch and tx ty tz D rx ry rz; their rates per year ;")

    L.append("")
    L.append("#linktab  manager  878")
    L.append("* Links of national ETRS89 realisations, GR96, WGS 84 and the IGS to an ITRF.")
    L.append("  PROVISIONAL: the four national links are identities at 1989.0 (ETRS89 coincides")
    L.append("  with ITRS at 1989.0, EUREF TN-1; ITRF89 to ETRF89 is null then), no national")
    L.append("  realisation's own published link was at hand. GR96 is tied to ITRF94 at its EPSG")
    L.append("  realisation epoch 1996-08-14 as an identity, also PROVISIONAL ;")
    L.append("REC_TABLE")
    zero = (0,) * 7
    for region in ("DK", "NO", "SF", "SV"):
        record(L, f"{region}_etrf89_itrf89", "PROVISIONAL identity realisation, 19890101",
               "EUREF TN-1 ETRS89 equals ITRS at 1989.0", 1989.0, zero, zero)
    L += ["GR_gr96_itrf94", "PROVISIONAL identity realisation, 19960814",
          "EPSG datum 6747 realisation epoch", "19960814  " + fmt(zero), fmt(zero)]
    record(L, "wgs84_itrf14", "WGS 84 G2139 realisation", "EPSG 9757 null WGS 84 G2139 to ITRF2014",
           2010.0, zero, zero)
    record(L, "igs14_itrf14", "IGS14 realisation, 20100101", "EPSG 9032 null IGS14 to ITRF2014",
           2010.0, zero, zero)
    L.append("stop")

    L.append("")
    L.append("#igstab  manager  877")
    L.append("* IGS realisations, older to newer. IGS00 stands for IGb00 and IGS08 for IGb08 (EPSG")
    L.append("  9037 IGS08 to IGb08 is null). igs14_igs20 is ITRF2014 to ITRF2020 (IGS14 and IGS20")
    L.append("  are the IGS realisations of the two frames), derived from the IERS ITRF2020 table ;")
    L.append("REC_TABLE")
    for a, b, t0, p, r, src in IGS_CHAIN:
        record(L, f"igs{a}_igs{b}", "IGS", src, t0, p, r)
    p, r = itrf_pair("14", "20")
    record(L, "igs14_igs20", "IGS", "IERS ITRF2020 table ITRF2014 row negated", 2015.0, p, r)
    L.append("stop")

    L.append("")
    L.append("#itrftab  manager  876")
    L.append("* ITRF to ITRF, older to newer, consecutive so that every pair is a chain. Each record")
    L.append("  is P(2020 to newer) - P(2020 to older) of the IERS ITRF2020 table at 2015.0, so a")
    L.append("  chain to ITRF2020 is its row negated; the ITRF2014 and ITRF2008 tables agree ;")
    L.append("REC_TABLE")
    frames = ["88", "89", "90", "91", "92", "93", "94", "96", "97", "00", "05", "08", "14", "20"]
    for a, b in zip(frames, frames[1:]):
        p, r = itrf_pair(a, b)
        record(L, f"itrf{a}_itrf{b}", "ITRF", f"IERS ITRF2020 table ITRF{full_year(a)} to ITRF{full_year(b)}",
               2015.0, p, r)
    L.append("stop")

    L.append("")
    L.append("#etrftab  manager  875")
    L.append("* ITRFyy to ETRS89 as realised by ETRF2000 (EUREF TN-1, the EPSG codes given), for")
    L.append("  each ITRF: the chain starts at the ITRF of the other side. ITRF88 has no set of its")
    L.append("  own and goes through ITRF89 ;")
    L.append("REC_TABLE")
    p, r = itrf_pair("88", "89")
    record(L, "itrf88_itrf89", "ITRF", "IERS ITRF2020 table ITRF1988 to ITRF1989", 2015.0, p, r)
    for yy in ["89", "90", "91", "92", "93", "94", "96", "97", "00", "05", "08", "14", "20"]:
        t0, p, r = to_etrf2000(yy)
        src = (f"EUREF TN-1 EPSG {EPSG_CODE[yy]}" if yy != "20" else
               "IERS ITRF2020 to ITRF2000 with EPSG 7941 at 2015.0 as EPSG 10586")
        record(L, f"itrf{yy}_etrf89", "ETRF2000", src, t0, p, r)
    L.append("stop")

    plates = plate_list(root)
    model(L, "nnr_itrf20", "ITRF2020-PMM, Altamimi et al. 2023, GRL 50, e2023GL106373, Table 1; the standard model",
          plates, PB2002_TO_ITRF, ITRF2020_PMM, MAS_TO_PRAD)
    model(L, "nnr_itrf14", "ITRF2014-PMM, Altamimi et al. 2017, GJI 209, 1906-1912, Table 1",
          plates, PB2002_TO_ITRF, ITRF2014_PMM, MAS_TO_PRAD)
    model(L, "nnr_nuvel1a", "NNR-NUVEL-1A, DeMets et al. 1994, GRL 21, 2191", plates, PB2002_TO_NUVEL, NUVEL1A, 1000.0)
    model(L, "nnr_itrf00", "NNR-NUVEL-1A again: ITRF2000's orientation rate is aligned to it", plates,
          PB2002_TO_NUVEL, NUVEL1A, 1000.0)

    L.append("")
    L.append("#stop  manager  871")
    text = "\n".join(L) + "\n"
    if compare:
        same = out.read_text(encoding="latin-1") == text
        print(f"{out}: {'as generated' if same else 'DIFFERS from what tools/gen_manager_gps.py writes'}")
        sys.exit(0 if same else 1)
    out.write_text(text, encoding="latin-1")


if __name__ == "__main__":
    main()
