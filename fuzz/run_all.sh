#!/bin/sh
# Runs every fuzz target of a fuzz build for a bounded time.
#   fuzz/run_all.sh <builddir> [seconds per target, default 60]
set -eu
build=${1:?usage: run_all.sh <builddir> [seconds]}
build=$(cd "$build" && pwd)  # targets may change directory: keep every path absolute
secs=${2:-60}
src=$(cd "$(dirname "$0")" && pwd)
status=0
found=0
for t in "$build"/bin/fuzz_*; do
  [ -x "$t" ] || continue
  found=1
  name=$(basename "$t")
  corpus="$build/fuzz-corpus/$name"
  artifacts="$build/fuzz-artifacts/$name/"
  mkdir -p "$corpus" "$artifacts"
  # Committed seeds, when the target has them: fuzz/corpus/<name without "fuzz_">.
  seeds=$src/corpus/${name#fuzz_}
  [ -d "$seeds" ] || seeds=
  echo "== $name ($secs s)"
  if ! "$t" -max_total_time="$secs" -print_final_stats=1 -artifact_prefix="$artifacts" "$corpus" ${seeds:+"$seeds"}; then
    echo "== $name FAILED"
    status=1
  fi
done
[ "$found" = 1 ] || { echo "no fuzz targets in $build/bin"; exit 1; }
exit $status
