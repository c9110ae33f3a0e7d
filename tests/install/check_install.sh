#!/usr/bin/env bash
# Installs a build into a fresh temporary prefix and uses it as a library user would: a C
# program built against it through the CMake package and through pkg-config, the installed
# geoxf and the installed demonstration program (the wrapper loading the installed core).
# Nothing of the build or source tree is on the way: the table directory is left unset.
#   check_install.sh BUILD_DIR
set -euo pipefail
BUILD=$(cd "$1" && pwd)
HERE=$(cd "$(dirname "$0")" && pwd)
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
PREFIX="$WORK/prefix"
unset GEOKERN_TABDIR GEOXF_GEOID_DIR
export GEOXF_PROMPT_ANSWER=cancel  # a core of another size would be declined, not asked about
fail() { echo "check_install: $*" >&2; exit 1; }

cmake --install "$BUILD" --prefix "$PREFIX" >"$WORK/install.log" || { cat "$WORK/install.log"; fail "install failed"; }
for f in lib/libGeoKern.so lib/libGeoKern.so.0 include/geokern.h lib/pkgconfig/geokern.pc \
         lib/cmake/GeoKern/GeoKernConfig.cmake bin/geoxf bin/trdemo lib/libGEOXFLIB.so \
         share/geokern/def_grs.txt share/geokern/manager.tab share/man/man1/geoxf.1; do
  [ -e "$PREFIX/$f" ] || fail "$f not installed"
done
soname=$(objdump -p "$PREFIX/lib/libGeoKern.so" | awk '/SONAME/ {print $2}')
[ "$soname" = libGeoKern.so.0 ] || fail "SONAME is '$soname', not libGeoKern.so.0"

# The point of the consumer, by PROJ's cs2cs 9.1.1 (EPSG:25832 to EPSG:4258, -f %.9f):
# 724351.929 6175804.022 -> 55.676099999 12.568300006.
check_consumer() {  # program, how it was built
  out=$("$1") || fail "$2 consumer failed: $out"
  dir=$(sed -n 1p <<<"$out")
  [ "$dir" = "$PREFIX/share/geokern/" ] || fail "$2 consumer uses table directory '$dir'"
  read -r st lat lon <<<"$(sed -n 2p <<<"$out")"
  awk -v a="$lat" -v b="$lon" 'BEGIN { d1 = a - 55.676099999; d2 = b - 12.568300006;
    exit !(d1 < 2e-9 && d1 > -2e-9 && d2 < 2e-9 && d2 > -2e-9) }' ||
    fail "$2 consumer gave $lat $lon (status $st)"
  echo "check_install: $2 consumer: $lat $lon"
}

cmake -S "$HERE" -B "$WORK/cmake-consumer" -DCMAKE_PREFIX_PATH="$PREFIX" >"$WORK/consumer.log" 2>&1 &&
  cmake --build "$WORK/cmake-consumer" >>"$WORK/consumer.log" 2>&1 || { cat "$WORK/consumer.log"; fail "CMake consumer did not build"; }
check_consumer "$WORK/cmake-consumer/consumer" "CMake (find_package)"

export PKG_CONFIG_PATH="$PREFIX/lib/pkgconfig"
cc -o "$WORK/pc-consumer" "$HERE/consumer.c" $(pkg-config --cflags --libs geokern) \
  -Wl,-rpath,"$(pkg-config --variable=libdir geokern)" || fail "pkg-config consumer did not build"
check_consumer "$WORK/pc-consumer" "pkg-config"

# Installed programs, started through PATH as a user would.
export PATH="$PREFIX/bin:$PATH"
geoxf --version | grep -qx "Table directory: $PREFIX/share/geokern/" || fail "geoxf --version: $(geoxf --version)"
echo "724351.929 6175804.022" | geoxf utmi32_euref89 geo_euref89 | grep -q "^55.676099" || fail "installed geoxf"
# The installed demonstration (wrapper, core and geoid tables all from the prefix) says what
# the built one says with the bundled data; only its timing lines differ.
trdemo >"$WORK/demo.installed" 2>&1 || fail "installed trdemo failed: $(cat "$WORK/demo.installed")"
GEOKERN_TABDIR="$HERE/../../data" GEOXF_GEOID_DIR="$HERE/../../data" "$BUILD/bin/trdemo" >"$WORK/demo.built" 2>&1 || true
if ! diff <(grep -v "^Completed in" "$WORK/demo.built") <(grep -v "^Completed in" "$WORK/demo.installed") >"$WORK/demo.diff"; then
  cat "$WORK/demo.diff" >&2
  fail "installed trdemo differs from the built one"
fi
echo "check_install: installed into $PREFIX and used it"
