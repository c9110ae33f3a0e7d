#!/usr/bin/env bash
# The main job on the bundled data: the demonstration program, then the bundled Danish points
# transformed with geoxf.
set -euo pipefail
BUILD=${1:-build}
BIN="$BUILD/bin"
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
export GEOKERN_TABDIR=${GEOKERN_TABDIR:-"$ROOT/data"}
POINTS="$ROOT/data/points_utm32.txt"

echo "== gklabel DK_utm32Heuref89_h_dvr90 -s -2 (mini-label parts and a status report)"
"$BIN/gklabel" DK_utm32Heuref89_h_dvr90 -s -2

if [ -x "$BIN/trdemo" ]; then
  echo
  echo "== trdemo"
  "$BIN/trdemo"
fi

echo
echo "== geoxf utm32_euref89 geo_euref89 data/points_utm32.txt"
"$BIN/geoxf" utm32_euref89 geo_euref89 "$POINTS"
echo
echo "== geoxf utm32_euref89 utm33_euref89 data/points_utm32.txt"
"$BIN/geoxf" utm32_euref89 utm33_euref89 "$POINTS"
