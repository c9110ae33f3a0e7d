#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the benchmarks need and this machine
# lacks. Each tools/deps/*.txt lists packages, one per line ('#' starts a comment); a line may
# end in "[optional]" when a failed install should only warn (the tests that need it skip).
# Arguments name further lists to read as well: "bench" reads tools/deps/bench/*.txt (the
# packages only the benchmarks use). Set GEOKERN_SKIP_DEPS=1 to skip the check altogether.
set -uo pipefail
[ "${GEOKERN_SKIP_DEPS:-0}" = 1 ] && exit 0
cd "$(dirname "$0")/deps" || exit 1
lists=(*.txt)
for extra in "$@"; do lists+=("$extra"/*.txt); done

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }

required=() optional=()
for list in "${lists[@]}"; do
  [ -f "$list" ] || continue
  while IFS= read -r line; do
    line=${line%%#*}
    read -r pkg flag <<<"$line"
    [ -n "${pkg:-}" ] || continue
    installed "$pkg" && continue
    if [ "${flag:-}" = "[optional]" ]; then optional+=("$pkg"); else required+=("$pkg"); fi
  done <"$list"
done
[ ${#required[@]} -eq 0 ] && [ ${#optional[@]} -eq 0 ] && exit 0

if [ "$(id -u)" = 0 ]; then SUDO=(); elif sudo -n true 2>/dev/null; then SUDO=(sudo -n); else
  echo "install_deps: missing packages: ${required[*]} ${optional[*]}" >&2
  echo "install_deps: run as root: apt-get install ${required[*]} ${optional[*]}" >&2
  [ ${#required[@]} -eq 0 ]; exit
fi

apt_install() {
  DEBIAN_FRONTEND=noninteractive "${SUDO[@]}" apt-get install -y -q --no-install-recommends "$@" \
    >/tmp/geokern-apt.log 2>&1 && return 0
  # A fresh machine may have no package lists yet.
  "${SUDO[@]}" apt-get update -q >>/tmp/geokern-apt.log 2>&1
  DEBIAN_FRONTEND=noninteractive "${SUDO[@]}" apt-get install -y -q --no-install-recommends "$@" \
    >>/tmp/geokern-apt.log 2>&1
}

status=0
if [ ${#required[@]} -gt 0 ]; then
  echo "install_deps: installing ${required[*]}"
  if ! apt_install "${required[@]}"; then
    echo "install_deps: could not install ${required[*]} (see /tmp/geokern-apt.log)" >&2
    status=1
  fi
fi
for pkg in "${optional[@]}"; do
  echo "install_deps: installing $pkg (optional)"
  apt_install "$pkg" || echo "install_deps: $pkg not installed; the tests that need it skip" >&2
done
exit $status
