#!/usr/bin/env bash
# Installs what is missing (Debian packages listed in .ci/packages.txt), builds, and then
#   tools/setup.sh play [salon options]   starts the game in a window
#   tools/setup.sh play --headless --demo plays the demo without a window and says where its
#                                         screenshots went, with a one-line summary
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

has() {  # has OPTION ARGS...: whether OPTION is among ARGS
  local want=$1
  shift
  for a in "$@"; do [ "$a" = "$want" ] && return 0; done
  return 1
}

play_demo_headless() {
  local out="$top/build/demo"
  rm -rf "$out"
  mkdir -p "$out"
  echo "Playing the demo without a window (both spa visits)..."
  local code=0
  ./build/salon "$@" --data-dir "$out/data" --gallery-dir "$out/gallery" >"$out/demo.log" 2>&1 || code=$?
  local shots scenes errors
  shots=$(grep -c "screenshot saved:" "$out/demo.log" || true)
  scenes=$(grep -o 'scene "[A-Za-z]*" loaded' "$out/demo.log" | sed 's/scene "\(.*\)" loaded/\1/' | awk '!seen[$0]++' | paste -sd, -)
  errors=$(grep -c "\[error\]" "$out/demo.log" || true)
  echo "Screenshots: $out/gallery/Sunny Salon demo/ ($shots pictures); full log: $out/demo.log"
  if [ "$code" -eq 0 ]; then
    echo "Demo finished: scenes ${scenes:-none}; $shots screenshots; $errors errors."
  else
    echo "Demo FAILED (exit $code): scenes ${scenes:-none}; $shots screenshots; $errors errors. Last lines:"
    tail -5 "$out/demo.log"
  fi
  return "$code"
}

case "$mode" in
  play)
    if has --headless "$@" && has --demo "$@"; then
      play_demo_headless "$@"
      exit $?
    fi
    if ! has --headless "$@" && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
      echo "No display to open the game's window on (neither DISPLAY nor WAYLAND_DISPLAY is set)." >&2
      echo "On a desktop, run this from a terminal of the desktop; without one, try:" >&2
      echo "  tools/setup.sh play --headless --demo" >&2
      exit 1
    fi
    exec ./build/salon "$@"
    ;;
  test) exec ctest --preset default -j "$(nproc)" ;;
  *) echo "usage: tools/setup.sh play|test" >&2; exit 2 ;;
esac
