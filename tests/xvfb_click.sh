#!/usr/bin/env bash
# The real program in a real window: starts `salon` under Xvfb with a temporary data folder,
# waits for its window and first frame, checks that the screen shows a picture (many
# colours), clicks into the window with xdotool, checks that the program is still running and
# still drawing, then asks it to quit (SIGTERM arrives as a quit event) and expects exit 0.
# Run by CTest as: bash tests/xvfb_click.sh <build-dir>. Exit 77 (skipped) without the tools.
set -u
BUILD=${1:?usage: xvfb_click.sh BUILD_DIR}

if [[ "${2:-}" != --inside ]]; then
  for tool in xvfb-run xdotool import identify; do
    if ! command -v "$tool" >/dev/null; then
      echo "SKIP: $tool is not installed (Debian packages xvfb, xdotool, imagemagick)"
      exit 77
    fi
  done
  exec xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" "$BUILD" --inside
fi

# ---- inside the X server ----------------------------------------------------------------
SALON="$BUILD/salon"
TMP=$(mktemp -d "${TMPDIR:-/tmp}/salon-xvfb-XXXXXX")
pid=
cleanup() {
  [[ -n "$pid" ]] && kill -0 "$pid" 2>/dev/null && kill -KILL "$pid"
  rm -rf "$TMP"
}
trap cleanup EXIT
die() {
  echo "FAIL: $*"
  echo "---- program log ----"
  tail -20 "$TMP/log"
  exit 1
}
colours() { identify -format '%k' "$1"; }

env -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy "$SALON" --data-dir "$TMP/data" --gallery-dir "$TMP/gallery" \
  --seed 1 2>"$TMP/log" &
pid=$!

wid=$(timeout 20 xdotool search --sync --onlyvisible --name '^Salon$' | head -1)
[[ -n "$wid" ]] || die "no window appeared"
for _ in $(seq 1 200); do
  grep -q "first frame ready" "$TMP/log" && break
  kill -0 "$pid" 2>/dev/null || die "the program ended before drawing"
  sleep 0.1
done
grep -q "first frame ready" "$TMP/log" || die "no frame was drawn"
sleep 0.5

import -window root "$TMP/before.png" || die "cannot take a screenshot of the X screen"
n=$(colours "$TMP/before.png")
[[ $n -gt 64 ]] || die "the screen looks blank: $n colours"

eval "$(xdotool getwindowgeometry --shell "$wid")"  # WIDTH, HEIGHT
xdotool mousemove --window "$wid" $((WIDTH / 2)) $((HEIGHT * 3 / 4)) click 1
sleep 1
kill -0 "$pid" 2>/dev/null || die "the program ended after the click"
import -window root "$TMP/after.png" || die "cannot take the second screenshot"
n=$(colours "$TMP/after.png")
[[ $n -gt 64 ]] || die "after the click the screen looks blank: $n colours"

kill -TERM "$pid"
for _ in $(seq 1 50); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$pid" 2>/dev/null && die "the program did not quit when asked"
wait "$pid"
code=$?
pid=
[[ $code -eq 0 ]] || die "the program exited $code after the quit request"
echo "xvfb click: window drawn ($n colours), click taken, clean quit"
