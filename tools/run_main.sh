#!/usr/bin/env bash
# The main job on the bundled data: a label taken apart, the demonstration program, then the
# bundled Danish points transformed with geoxf.
set -euo pipefail
BUILD=${1:-build}
BIN="$BUILD/bin"
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
export GEOKERN_TABDIR=${GEOKERN_TABDIR:-"$ROOT/data"}
POINTS="$ROOT/data/points_utm32.txt"

echo "== gklabel DK_utm32Heuref89_h_dvr90 -s -2 (mini-label parts and a status report)"
echo "   (-s -2 prints the report a status -2 gives, as a sample: nothing failed here)"
"$BIN/gklabel" DK_utm32Heuref89_h_dvr90 -s -2

if [ -x "$BIN/trdemo" ]; then
  echo
  echo "== trdemo (the demonstration program, through the wrapper GEOXFLIB)"
  echo "   Some of its cases are meant to fail; they are marked '<- expected' with the reason."
  # The notes go beside the program's own lines, which stay as they are.
  "$BIN/trdemo" 2>&1 | awk '
    { why = "" }
    /check if geoid library has been installed/ {
      why = "heights in DNN and DVR90 need the Danish height tables, which are not public and not bundled" }
    /ILLEGAL or FILE helloworld/ { why = "the demonstration gives a made-up label on purpose" }
    /extended error message -500/ {
      seen500 = 1; why = "status -500: the DNN to DVR90 height table is missing (not public, not bundled)" }
    /^Transformation failed$/ && seen500 { why = "DNN heights again: the same missing height table" }
    /^Transformation failed \(OK\)/ { why = "the point (0, 0) lies outside the Danish systems" }
    { if (why != "") printf "%s    <- expected: %s\n", $0, why; else print }'
fi

echo
echo "== geoxf utm32_euref89 geo_euref89 data/points_utm32.txt"
"$BIN/geoxf" utm32_euref89 geo_euref89 "$POINTS"
echo
echo "== geoxf utm32_euref89 utm33_euref89 data/points_utm32.txt"
"$BIN/geoxf" utm32_euref89 utm33_euref89 "$POINTS"
echo
echo "Next: 'make test' runs the tests; README.md shows how to install the library and use"
echo "geoxf, the Python package and its Dask helper."
