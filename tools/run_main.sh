#!/usr/bin/env bash
# The main job on the bundled data.
set -euo pipefail
BUILD=${1:-build}
BIN="$BUILD/bin"
export GEOKERN_TABDIR=${GEOKERN_TABDIR:-"$(cd "$(dirname "$0")/.." && pwd)/data"}
"$BIN/gklabel" DK_utm32Heuref89_h_dvr90 utm32_euref89 s34j geoEwgs84 -s -1
