#!/usr/bin/env bash
# The real program in a real window: starts `salon` under Xvfb with a temporary data folder,
# waits for its window and first frame, checks that the screen shows a picture (many
# colours), waits for the main menu, clicks the spa portrait with xdotool, checks that the game
# goes through the loading screen into the spa and still draws a picture, then asks it to quit
# (SIGTERM arrives as a quit event) and expects exit 0.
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

# Under the sanitizer build the windowed run checks memory errors but not leaks: the X and
# OpenGL driver libraries keep allocations to the end of the process (the unit tests and
# the headless runs keep leak checking on).
env -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" "$SALON" --data-dir "$TMP/data" --gallery-dir "$TMP/gallery" \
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

wait_log() {  # wait_log TEXT SECONDS
  for _ in $(seq 1 $(($2 * 10))); do
    grep -q "$1" "$TMP/log" && return 0
    kill -0 "$pid" 2>/dev/null || die "the program ended while waiting for: $1"
    sleep 0.1
  done
  die "never saw: $1"
}
wait_log 'scene "MainMenu" loaded' 20
sleep 1  # the menu's buttons settle in

# A fresh start opens the daily streak panel over the menu: its close button is at
# (980, 364) of the screen, counted from the top-left.
eval "$(xdotool getwindowgeometry --shell "$wid")"  # WIDTH, HEIGHT
read -r cx cy < <(awk -v w="$WIDTH" -v h="$HEIGHT" 'BEGIN {
  s = (w / 1080 < h / 1920) ? w / 1080 : h / 1920
  printf "%d %d\n", (w - 1080 * s) / 2 + 980 * s, (h - 1920 * s) / 2 + 364 * s }')
xdotool mousemove --window "$wid" "$cx" "$cy" click 1
sleep 0.5

# The spa station of the menu path is centred at (210, 940) of the 1080 x 1920 screen, counted
# from the top-left; the window shows that screen letterboxed.
eval "$(xdotool getwindowgeometry --shell "$wid")"  # WIDTH, HEIGHT
read -r x y < <(awk -v w="$WIDTH" -v h="$HEIGHT" 'BEGIN {
  s = (w / 1080 < h / 1920) ? w / 1080 : h / 1920
  printf "%d %d\n", (w - 1080 * s) / 2 + 210 * s, (h - 1920 * s) / 2 + 940 * s }')
xdotool mousemove --window "$wid" "$x" "$y" click 1
wait_log 'scene "Loading" loaded' 5
wait_log 'scene "SpaScene" loaded' 10
sleep 1
kill -0 "$pid" 2>/dev/null || die "the program ended in the spa"
import -window root "$TMP/after.png" || die "cannot take the second screenshot"
n=$(colours "$TMP/after.png")
[[ $n -gt 64 ]] || die "in the spa the screen looks blank: $n colours"
cmp -s "$TMP/before.png" "$TMP/after.png" && die "the screen did not change after the click"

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
echo "xvfb click: window drawn, spa portrait clicked, spa scene reached and drawn ($n colours), clean quit"
