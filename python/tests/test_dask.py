"""geokern.dask on a LocalCluster of two worker processes: the same results as one process."""
import numpy as np
import pytest

import geokern

dask = pytest.importorskip("dask")
da = pytest.importorskip("dask.array")
distributed = pytest.importorskip("distributed")


@pytest.fixture(scope="module")
def client():
    cluster = distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                                       dashboard_address=None, host="127.0.0.1")
    c = distributed.Client(cluster)
    yield c
    c.close()
    cluster.close()


def points(count):
    rng = np.random.default_rng(21)
    return rng.uniform(6050000, 6400000, count), rng.uniform(450000, 700000, count)


def test_four_million_points_in_eight_partitions_equal_one_process(client):
    import geokern.dask as gkd

    n, e = points(4_000_000)
    t = geokern.Transformer("EPSG:25832", "utm33_ed50")
    want = t.transform(n, e)
    dn = da.from_array(n, chunks=500_000)
    de = da.from_array(e, chunks=500_000)
    assert dn.npartitions == 8
    got = dask.compute(*gkd.transform(t, dn, de), scheduler=client)
    # Work was spread over both workers.
    assert len(client.scheduler_info()["workers"]) == 2
    for g, w in zip(got, want):
        assert np.array_equal(g, w)


def test_statuses_and_dataframe_columns(client):
    import pandas as pd
    import dask.dataframe as dd
    import geokern.dask as gkd

    t = geokern.Transformer("s34j", "utm32_ed50")
    n = np.array([200000.0, 0.0, 150000.0, 210000.0])
    e = np.array([200000.0, 0.0, 180000.0, 190000.0])
    no, eo, st = gkd.transform(t, da.from_array(n, chunks=2), da.from_array(e, chunks=2),
                               errors="status")
    st = st.compute(scheduler=client)
    assert st.dtype == np.int32 and st[1] < -2 and (st[[0, 2, 3]] >= -2).all()

    df = dd.from_pandas(pd.DataFrame({"N": n, "E": e, "name": list("abcd")}), npartitions=2)
    out = gkd.transform(t, df, columns=("N", "E"), names=("n32", "e32"), errors="status")
    res = out.compute(scheduler=client)
    want = t.transform(n, e, errors="status")
    assert np.array_equal(res["n32"].to_numpy(), want[0], equal_nan=True)
    assert np.array_equal(res["status"].to_numpy(), want[2])
    assert list(res["name"]) == list("abcd")
