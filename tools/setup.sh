#!/usr/bin/env bash
# Installs what is missing (Debian packages listed in .ci/packages.txt), builds, and then
#   tools/setup.sh play [salon options]   starts the game
#   tools/setup.sh test                   runs the whole test suite
# Works as root, and as a normal user with sudo (asked only when something is missing).
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$top"
mode=${1:-play}
[ $# -gt 0 ] && shift

missing=()
while read -r pkg; do
  [ -z "$pkg" ] || [ "${pkg:0:1}" = "#" ] && continue
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
done < .ci/packages.txt
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  as_root=()
  [ "$(id -u)" -ne 0 ] && as_root=(sudo)
  "${as_root[@]}" apt-get update -q
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

cmake --preset default > /dev/null
cmake --build --preset default

case "$mode" in
  play) exec ./build/salon "$@" ;;
  test) exec ctest --preset default -j "$(nproc)" ;;
  *) echo "usage: tools/setup.sh play|test" >&2; exit 2 ;;
esac
