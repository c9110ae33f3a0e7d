#!/bin/sh
# No function or object exported by the core has the name of one of the C library's (libc,
# libm and the other glibc libraries): linking GeoKern must never replace a standard function.
#   exports_collide_with_nothing.sh <libGeoKern.so>
set -eu
lib=${1:?usage: exports_collide_with_nothing.sh <libGeoKern.so>}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
names() { nm -D --defined-only "$1" 2>/dev/null | awk 'NF >= 3 { sub(/@.*/, "", $3); print $3 }'; }
names "$lib" | sort -u >"$tmp/ours"
[ -s "$tmp/ours" ] || { echo "no exports read from $lib"; exit 1; }
: >"$tmp/system"
found=0
for l in libc.so.6 libm.so.6 libpthread.so.0 librt.so.1 libdl.so.2 libutil.so.1 libresolv.so.2 libcrypt.so.1; do
  p=$(gcc -print-file-name="$l")
  case "$p" in /*) ;; *) p=$(ldconfig -p | awk -v l="$l" '$1 == l { print $NF; exit }') ;; esac
  [ -n "$p" ] && [ -f "$p" ] || continue
  names "$p" >>"$tmp/system"
  found=$((found + 1))
done
[ "$found" -ge 2 ] || { echo "C libraries not found"; exit 1; }
sort -u "$tmp/system" -o "$tmp/system"
if comm -12 "$tmp/ours" "$tmp/system" | grep .; then
  echo "exports above share a name with the C library"
  exit 1
fi
echo "$(wc -l <"$tmp/ours") exports, none named like one of $(wc -l <"$tmp/system") C library symbols"
