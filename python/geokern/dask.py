"""Transformations of Dask arrays and Dask DataFrame columns, partition by partition, so the
same code runs on one machine, a LocalCluster or a distributed cluster.

    >>> import dask.array as da, geokern, geokern.dask
    >>> t = geokern.Transformer("utm32_euref89", "geo_euref89")
    >>> n = da.from_array(northings, chunks=500_000)
    >>> e = da.from_array(eastings, chunks=500_000)
    >>> lat, lon = geokern.dask.transform(t, n, e)
    >>> lat.compute()

A Transformer is pickled to the workers by its label texts and rebuilt there once per task.
"""
import numpy as _np

__all__ = ["transform"]



def transform(transformer, n, e=None, h=None, errors="raise", columns=None, names=None):
    """Applies ``transformer`` to Dask data.

    Arrays: ``transform(t, n, e[, h])`` with 1-D Dask arrays of equal chunks returns Dask
    arrays ``(n, e)`` or ``(n, e, h)`` (with ``errors="status"`` also the int32 statuses).

    DataFrames: ``transform(t, df, columns=("N", "E"[, "H"]), names=("lat", "lon"[, "h"]))``
    returns ``df`` with the result columns added (or replaced), computed per partition; with
    ``errors="status"`` a column ``status`` is added too."""
    import dask.array as da

    if columns is not None:
        return _frame(transformer, n, columns, names, errors)
    if e is None:
        raise TypeError("transform(t, n, e[, h]) needs n and e")
    arrays = [n, e] + ([h] if h is not None else [])
    arrays = [a if isinstance(a, da.Array) else da.from_array(_np.asarray(a, dtype=float))
              for a in arrays]
    chunks = arrays[0].chunks
    arrays = [a.rechunk(chunks) for a in arrays]
    k = len(arrays) + (1 if errors == "status" else 0)

    def block(*parts):
        out = transformer.transform(*parts, errors=errors)
        return _np.stack([_np.asarray(o, dtype=float) for o in out])

    stacked = da.map_blocks(block, *arrays, dtype=float, new_axis=0,
                            chunks=((k,),) + chunks)
    out = [stacked[i] for i in range(k)]
    if errors == "status":
        out[-1] = out[-1].astype(_np.int32)
    return tuple(out)


def _frame(t, df, columns, names, errors):
    columns = list(columns)
    if len(columns) not in (2, 3):
        raise ValueError("columns must name 2 or 3 columns (N, E[, H])")
    names = list(names) if names is not None else list(columns)
    if len(names) != len(columns):
        raise ValueError("names must match columns")

    def part(p):
        p = p.copy()
        out = t.transform(*[p[c].to_numpy(dtype=float) for c in columns], errors=errors)
        for name, values in zip(names + (["status"] if errors == "status" else []), out):
            p[name] = values
        return p

    meta = df._meta.copy()
    for name in names:
        meta[name] = _np.array([], dtype=float)
    if errors == "status":
        meta["status"] = _np.array([], dtype=_np.int32)
    return df.map_partitions(part, meta=meta)
