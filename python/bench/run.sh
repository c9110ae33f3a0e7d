#!/bin/sh
# Runs the Python benchmark against the extension built in BUILD (make bench): Transformer on
# NumPy arrays beside the C batch path gd_trans_n, as a ratio. Skipped, with a word, when
# the extension was not built (pybind11-dev or python3-dev missing).
set -e
build=${1:-build-bench}
root=$(cd "$(dirname "$0")/../.." && pwd)
if ! ls "$build"/python/geokern/_geokern*.so >/dev/null 2>&1; then
  echo "bench_python: skipped (the Python extension was not built in $build)"
  exit 0
fi
echo "bench_python: Transformer.transform against the C batch path gd_trans_n"
PYTHONPATH="$build/python" GEOKERN_TABDIR="$root/data/" \
  /usr/bin/python3 "$root/python/bench/bench_transform.py" ${BENCH_PYTHON_POINTS:-}
