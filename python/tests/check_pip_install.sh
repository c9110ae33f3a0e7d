#!/usr/bin/env bash
# "pip install ./python" as the README says it, into a fresh venv on Debian's interpreter
# (offline: Debian's setuptools, no build isolation, no index), the extension taken from the
# build tree BUILD. Then the installed package is used from elsewhere with no table directory
# set: it must find the data it carries.
#   check_pip_install.sh BUILD PYTHON
set -euo pipefail
BUILD=$(cd "$1" && pwd)
PY=$2
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
"$PY" -m venv --system-site-packages "$WORK/venv"
GEOKERN_CMAKE_BUILD_DIR="$BUILD" "$WORK/venv/bin/pip" install -q --no-build-isolation --no-index \
  "$ROOT/python" >"$WORK/pip.log" 2>&1 || { cat "$WORK/pip.log"; exit 1; }
cd "$WORK"
env -u GEOKERN_TABDIR -u PYTHONPATH "$WORK/venv/bin/python" - <<'PYEOF'
import os, sys
import geokern
here = os.path.dirname(geokern.__file__)
assert here.startswith(sys.prefix), here
assert geokern.table_dir() == os.path.join(here, "data") + "/", geokern.table_dir()
lat, lon = geokern.Transformer("EPSG:25832", "EPSG:4258").transform(6175804.022, 724351.929)
# cs2cs 9.1.1: 55.676099999 12.568300006
assert abs(lat[0] - 55.676099999) < 2e-9 and abs(lon[0] - 12.568300006) < 2e-9, (lat, lon)
print("pip-installed geokern in", here, "uses", geokern.table_dir())
PYEOF
