#!/usr/bin/env bash
# Configures and builds BUILD with the given CMake options, keeping the compiler's and make's
# output in BUILD/build.log; on failure the end of that log is shown.
#   build_quiet.sh BUILD JOBS [CMAKE_OPTION...]
set -uo pipefail
BUILD=$1 JOBS=$2
shift 2
mkdir -p "$BUILD"
LOG="$BUILD/build.log"
echo "Building GeoKern in $BUILD (compiler output: $LOG) ..."
if cmake -S . -B "$BUILD" "$@" >"$LOG" 2>&1 && cmake --build "$BUILD" -j "$JOBS" >>"$LOG" 2>&1; then
  echo "Built: libraries in $BUILD/lib, programs in $BUILD/bin."
  exit 0
fi
echo "The build failed; the end of $LOG:" >&2
tail -n 40 "$LOG" >&2
exit 1
