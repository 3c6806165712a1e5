#!/usr/bin/env bash
# Installs what is missing (Debian packages listed in .ci/packages.txt), builds, and then
#   tools/setup.sh play [salon options]   starts the game in a window
#   tools/setup.sh play --headless --demo plays the demo without a window and says where its
#                                         screenshots went, with a one-line summary
#   tools/setup.sh test                   runs the whole test suite
#   tools/setup.sh web [--serve]          builds the game for web browsers into build-web/
#                                         (and serves it on 127.0.0.1, printing the address)
# Works as root, and as a normal user with sudo (asked only when something is missing).
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$top"
mode=${1:-play}
[ $# -gt 0 ] && shift

lists=(.ci/packages.txt)
[ "$mode" = web ] && lists+=(.ci/web-packages.txt)
missing=()
while read -r pkg; do
  [ -z "$pkg" ] || [ "${pkg:0:1}" = "#" ] && continue
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
done < <(cat "${lists[@]}")
as_root=()
[ "$(id -u)" -ne 0 ] && as_root=(sudo)
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  "${as_root[@]}" apt-get update -q
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

if [ "$mode" = web ]; then
  # The web libraries are built from Debian's source packages: apt needs a deb-src entry.
  if ! grep -rqs '^Types:.*deb-src\|^deb-src ' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    echo "Adding Debian's source packages to apt (for the web libraries), from the same entries as its packages"
    if [ -f /etc/apt/sources.list.d/debian.sources ]; then
      sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources |
        "${as_root[@]}" tee /etc/apt/sources.list.d/salon-web-src.sources > /dev/null
    else
      sed -n 's/^deb \(.*\)/deb-src \1/p' /etc/apt/sources.list |
        "${as_root[@]}" tee /etc/apt/sources.list.d/salon-web-src.list > /dev/null
    fi
    "${as_root[@]}" apt-get update -q
  fi
  serve=false
  for a in "$@"; do [ "$a" = --serve ] && serve=true; done
  # The art, sounds and scenes come from the desktop build's asset pipeline.
  cmake --preset default > /dev/null
  cmake --build --preset default --target salon_assets
  tools/web/build_libs.sh
  . tools/web/env.sh
  mkdir -p build-web
  emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release -DSALON_WEB_PREFIX="$SALON_WEB_PREFIX" \
    -DSALON_WEB_ASSETS="$top/build/assets" > build-web/configure.log 2>&1 || { tail -30 build-web/configure.log; exit 1; }
  cmake --build build-web -j "$(( $(nproc) > 8 ? 8 : $(nproc) ))"
  echo "The web build is in $top/build-web (index.html, salon.js, salon.wasm, salon.data)"
  if $serve; then
    port=${SALON_WEB_PORT:-8080}
    echo "Serving the game at http://127.0.0.1:$port/ (Ctrl-C stops)"
    exec python3 -m http.server "$port" --bind 127.0.0.1 --directory build-web
  fi
  exit 0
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
  *) echo "usage: tools/setup.sh play|test|web [--serve]" >&2; exit 2 ;;
esac
