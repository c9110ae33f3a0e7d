#!/usr/bin/env python3
"""Times Transformer.transform on 10 million points against one call of the C batch path
(gd_trans_n) over plain arrays (no NumPy, no Python), in one run, and prints the ratio of the
thread CPU times (the machine may be busy with other work).

    PYTHONPATH=build/python GEOKERN_TABDIR=data /usr/bin/python3 python/bench/bench_transform.py
"""
import sys
import time

import numpy as np

import geokern
from geokern import _geokern

COUNT = int(sys.argv[1]) if len(sys.argv) > 1 else 10_000_000
SRC, DST = "utm32_euref89", "geo_euref89"


def main():
    i = np.arange(COUNT)
    n = 6100000.0 + (i % 1000) * 100.0
    e = 500000.0 + (i % 997) * 100.0
    t = geokern.Transformer(SRC, DST)
    t.transform(n[:1000], e[:1000])
    best_py = best_in = best_c = float("inf")
    for _ in range(5):
        t0 = time.thread_time()
        t.transform(n, e)
        best_py = min(best_py, time.thread_time() - t0)
        nn, ee = n.copy(), e.copy()
        t0 = time.thread_time()
        t.transform(nn, ee, inplace=True)
        best_in = min(best_in, time.thread_time() - t0)
        best_c = min(best_c, _geokern._bench_c_path(SRC, DST, COUNT))
    print("%d points %s -> %s" % (COUNT, SRC, DST))
    print("Python, new arrays out:   %.1f ns/point" % (best_py / COUNT * 1e9))
    print("Python, inplace=True:     %.1f ns/point" % (best_in / COUNT * 1e9))
    print("C batch path gd_trans_n:  %.1f ns/point" % (best_c / COUNT * 1e9))
    print("ratio Python / C: %.3f (new arrays), %.3f (in place)" % (best_py / best_c, best_in / best_c))


if __name__ == "__main__":
    main()
