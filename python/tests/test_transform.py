"""The Python package against the core's gd_trans (called through ctypes, not through the
extension), PROJ's cs2cs values of the EPSG fixture and NGA's EGM96 values."""
import ctypes
import math
import os
import pickle
import threading

import numpy as np
import pytest

import geokern
from conftest import TESTS

CORE = os.environ.get("GEOKERN_CORE_LIB")


class Core:
    """gd_trans of the shared core, one point at a time."""

    def __init__(self, path):
        self.lib = ctypes.CDLL(path)
        self.lib.gd_trans.restype = ctypes.c_int
        self.lib.conv_lab.restype = ctypes.c_int
        self.set = ctypes.create_string_buffer(1 << 20)  # zeroed: a closed geoid set

    def label(self, text):
        lab = ctypes.create_string_buffer(1 << 16)
        assert self.lib.conv_lab(text.encode(), lab, b"") == 1
        return lab

    def trans(self, a, b, n, e, h):
        out = [ctypes.c_double() for _ in range(4)]
        st = self.lib.gd_trans(a, b, ctypes.c_double(n), ctypes.c_double(e), ctypes.c_double(h),
                               *[ctypes.byref(o) for o in out], ctypes.c_int8(0), self.set,
                               b"", None)
        return st, out[0].value, out[1].value, out[2].value


@pytest.mark.skipif(not CORE, reason="GEOKERN_CORE_LIB names no shared core")
@pytest.mark.parametrize("src,dst,geographic_in,h", [
    ("utm32_euref89", "geo_euref89", False, False),
    ("geoEeuref89", "crt_euref89", True, True),
    ("utm32_ed50", "utm33_euref89", False, False),
    ("s34j", "utm32_euref89", False, False),
])
def test_results_equal_gd_trans_point_by_point(src, dst, geographic_in, h):
    core = Core(CORE)
    rng = np.random.default_rng(7)
    if geographic_in:
        n = rng.uniform(54.5, 57.5, 500)
        e = rng.uniform(8.0, 12.5, 500)
    elif src == "s34j":
        n = rng.uniform(100000, 300000, 500)
        e = rng.uniform(150000, 250000, 500)
    else:
        n = rng.uniform(6050000, 6400000, 500)
        e = rng.uniform(450000, 700000, 500)
    hh = rng.uniform(-10, 200, 500) if h else None
    t = geokern.Transformer(src, dst)
    out = t.transform(n, e, hh, errors="status")
    st = out[-1]
    a, b = core.label(src), core.label(dst)
    f = math.pi / 180 if geographic_in else 1.0
    g = 180 / math.pi if dst.startswith("geo") else 1.0
    for i in range(len(n)):
        s, no, eo, ho = core.trans(a, b, n[i] * f, e[i] * f, hh[i] if h else 0.0)
        assert st[i] == s
        if s >= -2:
            # The batch path agrees with gd_trans to 5e-9 m and 1e-14 rad.
            tol = 1e-14 * g if g != 1.0 else 5e-9
            assert abs(out[0][i] - no * g) <= tol and abs(out[1][i] - eo * g) <= tol
            if h:
                assert abs(out[2][i] - ho) <= 5e-9
        else:
            assert math.isnan(out[0][i]) and math.isnan(out[1][i])


def cs2cs_rows(codes):
    rows = []
    with open(os.path.join(TESTS, "labels", "data", "epsg_cs2cs.txt")) as f:
        for line in f:
            if line.strip() and not line.startswith("#"):
                v = line.split()
                if (int(v[0]), int(v[1])) in codes:
                    rows.append([float(x) for x in v[2:]])
    return np.array(rows)


@pytest.mark.parametrize("src,dst,tol_deg", [
    (25832, 4258, 1e-8), (32733, 4326, 1e-8), (23032, 4258, 1.5e-5), (4936, 4937, 1e-8)])
def test_epsg_codes_agree_with_cs2cs(src, dst, tol_deg):
    rows = cs2cs_rows({(src, dst)})
    assert len(rows) >= 3
    t = geokern.Transformer("EPSG:%d" % src, "EPSG:%d" % dst)
    if src == 4936:
        n, e, h = t.transform(rows[:, 1], rows[:, 2], rows[:, 3])
        assert np.all(np.abs(h - rows[:, 6]) < 1e-3)
    else:
        n, e = t.transform(rows[:, 1], rows[:, 2])
    assert np.all(np.abs(n - rows[:, 4]) < tol_deg)
    assert np.all(np.abs(e - rows[:, 5]) < tol_deg)
    assert t.source == geokern._geokern.resolve("EPSG:%d" % src)


def test_bad_labels_and_codes_raise_clear_errors():
    with pytest.raises(geokern.LabelError, match='unknown label "utm32_euref98"'):
        geokern.Transformer("utm32_euref98", "geo_euref89")
    with pytest.raises(geokern.LabelError, match=r"EPSG:7416 \(ETRS89 / UTM zone 32N \+ DVR90"):
        geokern.Transformer("EPSG:7416", "geo_euref89")
    with pytest.raises(geokern.LabelError, match="EPSG:2000 is not a coordinate system"):
        geokern.Transformer("geo_euref89", "EPSG:2000")
    with pytest.raises(geokern.LabelError, match="not a coordinate label"):
        geokern.Transformer("h_dvr90", "geo_euref89")
    with pytest.raises(geokern.LabelError, match="longer than 256"):
        geokern.Transformer("utm32_" + "x" * 300, "geo_euref89")
    assert issubclass(geokern.LabelError, ValueError)
    with pytest.raises(ValueError, match="geoid must be"):
        geokern.Transformer("geo_euref89", "utm32_euref89", geoid="maybe")


def test_failed_points_are_raised_or_returned_as_chosen():
    t = geokern.Transformer("s34j", "utm32_ed50")
    n = np.array([200000.0, 0.0, 150000.0])
    e = np.array([200000.0, 0.0, 180000.0])
    with pytest.raises(geokern.TransformError) as err:
        t.transform(n, e)
    assert err.value.index == 1 and err.value.status < -2
    assert "1 of 3 points not transformed; the first at index 1" in str(err.value)
    no, eo, st = t.transform(n, e, errors="status")
    assert st.dtype == np.int32 and st[1] < -2 and st[0] >= -2 and st[2] >= -2
    assert math.isnan(no[1]) and math.isnan(eo[1]) and not math.isnan(no[0])
    with pytest.raises(ValueError, match="errors must be"):
        t.transform(n, e, errors="ignore")


def test_inputs_are_read_in_place_whatever_their_layout():
    t = geokern.Transformer("utm32_euref89", "geo_euref89")
    pts = np.array([[6175804.022, 724351.929], [6100000.0, 500000.0], [6300000.0, 600000.0]])
    lat, lon = t.transform(pts[:, 0], pts[:, 1])  # strided views, no copy
    lat2, lon2 = t.transform(np.ascontiguousarray(pts[:, 0]), np.ascontiguousarray(pts[:, 1]))
    assert np.array_equal(lat, lat2) and np.array_equal(lon, lon2)
    # Other dtypes and lists are converted once.
    ints = np.array([6175804, 6100000, 6300000], dtype=np.int64)
    lat3, lon3 = t.transform(ints, [724351, 500000, 600000])
    lat4, lon4 = t.transform(ints.astype(np.float64), np.array([724351.0, 500000.0, 600000.0]))
    assert np.array_equal(lat3, lat4) and np.array_equal(lon3, lon4)
    # A scalar stands for every point; results are float64 arrays.
    la, lo = t.transform(6175804.022, 724351.929)
    assert la.dtype == np.float64 and la.shape == (1,)
    assert abs(la[0] - 55.676099999) < 2e-9 and abs(lo[0] - 12.568300006) < 2e-9  # cs2cs 9.1.1
    with pytest.raises(ValueError, match="same length"):
        t.transform([1.0, 2.0], [1.0, 2.0, 3.0])
    with pytest.raises(ValueError, match="one-dimensional"):
        t.transform(np.zeros((2, 2)), np.zeros((2, 2)))


def test_inplace_writes_into_the_given_arrays():
    t = geokern.Transformer("utm32_euref89", "geo_euref89")
    pts = np.array([[6175804.022, 724351.929, 1.0], [6100000.0, 500000.0, 2.0],
                    [6300000.0, 600000.0, 3.0]])
    lat, lon = t.transform(pts[:, 0], pts[:, 1])
    view = pts.copy()
    res = t.transform(view[:, 0], view[:, 1], inplace=True)  # strided views of one array
    assert np.array_equal(view[:, 0], lat) and np.array_equal(view[:, 1], lon)
    assert np.shares_memory(res[0], view) and np.array_equal(view[:, 2], [1.0, 2.0, 3.0])
    # Failed points become NaN in place; statuses as without inplace.
    n, e = np.array([6175804.022, 6175804.022]), np.array([724351.929, np.nan])
    _, _, st = t.transform(n, e, errors="status", inplace=True)
    assert st[0] == 0 and st[1] < -2 and math.isnan(n[1]) and not math.isnan(n[0])
    # Only arrays the results can go into.
    a = np.array([6175804.022])
    for bad_n, bad_e, why in [([6175804.022], [724351.929], "NumPy array"),
                              (a.astype(np.float32), np.array([724351.929]), "float64"),
                              (a, a, "different arrays")]:
        with pytest.raises((TypeError, ValueError), match=why):
            t.transform(bad_n, bad_e, inplace=True)
    ro = np.array([724351.929])
    ro.flags.writeable = False
    with pytest.raises(ValueError, match="writable"):
        t.transform(a.copy(), ro, inplace=True)


def test_threads_at_once_get_their_own_results():
    # Arrays of several blocks, so that the threads run the core at the same time on
    # different label pairs, half of them on transformers of their own and half on shared
    # ones (whose geoid set only one call may use at a time; the geoid pair needs it).
    rng = np.random.default_rng(11)
    n = rng.uniform(6050000, 6400000, 30000)
    e = rng.uniform(450000, 700000, 30000)
    h = rng.uniform(-10, 200, 30000)
    pairs = [("utm32_euref89", "geo_euref89"), ("utm32_ed50", "utm33_euref89"),
             ("EPSG:25832", "EPSG:4326"), ("utm32Nwgs84", "geoEwgs84")]
    alone = [geokern.Transformer(a, b).transform(n, e, h) for a, b in pairs]
    shared = [geokern.Transformer(a, b) for a, b in pairs]
    got = [None] * 16

    def work(k):
        t = shared[k % 4] if k >= 8 else geokern.Transformer(*pairs[k % 4])
        got[k] = t.transform(n, e, h)

    threads = [threading.Thread(target=work, args=(k,)) for k in range(16)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert not np.isnan(alone[3][2]).any()
    for k in range(16):
        assert all(np.array_equal(x, y) for x, y in zip(got[k], alone[k % 4])), pairs[k % 4]


def test_pickled_transformer_gives_the_same_results():
    t = geokern.Transformer("EPSG:25832", "EPSG:4258")
    u = pickle.loads(pickle.dumps(t))
    n, e = [6175804.022, 6200000.0], [724351.929, 510000.0]
    assert all(np.array_equal(a, b) for a, b in zip(t.transform(n, e), u.transform(n, e)))
    assert repr(u) == "Transformer('EPSG:25832', 'EPSG:4258')"
    assert geokern.Transformer.from_crs("EPSG:25832", "EPSG:4258").target == "geo_euref89"


def test_describe_and_epsg_of():
    text = geokern.describe("EPSG:25832")
    assert "Transversal Mercator" in text and "euref89" in text
    assert "hjørsey" in geokern.describe("lmbhjo")  # Latin-1 data as Unicode
    assert geokern.epsg_of("utm32_euref89") == 25832
    assert geokern.epsg_of("s34j") is None


def test_geoid_heights_agree_with_published_egm96_values():
    rows = []
    with open(os.path.join(TESTS, "tables", "data", "egm96_points.txt")) as f:
        for line in f:
            if line.strip() and not line.startswith("#"):
                k, lat, lon, n = line.split()
                rows.append((k, float(lat), float(lon), float(n)))
    lat = np.array([r[1] for r in rows])
    lon = np.array([r[2] for r in rows])
    lon = np.where(lon > 180, lon - 360, lon)
    got = geokern.geoid_height(lat, lon)
    for (kind, _, _, want), g in zip(rows, got):
        assert abs(g - want) < (0.10 if kind == "nga" else 0.01)
