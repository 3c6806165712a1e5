#!/usr/bin/env bash
# The real program in a real window, under Xvfb with a window manager: for each window shape
# (a narrow 400 x 1000 window, a wide 1920 x 1080 one and a maximised one) it starts `salon`
# with a temporary data folder and no advertisements ready, sets the window's size, checks that the picture fills the
# window at the largest 9:16 size with bands elsewhere, closes the daily streak panel and
# clicks the spa station of the menu path (computed through the same letterbox), expects the loading screen and the spa, then
# clicks the cleanser on the tray and expects the game to have picked that very tool up.
# Then another window takes the focus (the game pauses) and the game's window is resized: it
# must still show the whole picture at its new size.
# Finally it asks the program to quit (SIGTERM arrives as a quit event) and expects exit 0.
# With SALON_SHOTS set to a folder, it leaves a screenshot of the spa in each shape there.
# Run by CTest as: bash tests/xvfb_click.sh <build-dir>. Exit 77 (skipped) without the tools.
set -u
BUILD=${1:?usage: xvfb_click.sh BUILD_DIR}

if [[ "${2:-}" != --inside ]]; then
  for tool in xvfb-run xdotool import identify openbox wmctrl; do
    if ! command -v "$tool" >/dev/null; then
      echo "SKIP: $tool is not installed (Debian packages xvfb, xdotool, imagemagick, openbox, wmctrl)"
      exit 77
    fi
  done
  exec xvfb-run -a -s "-screen 0 2000x2000x24" bash "$0" "$BUILD" --inside
fi

# ---- inside the X server ----------------------------------------------------------------
SALON="$BUILD/salon"
TMP=$(mktemp -d "${TMPDIR:-/tmp}/salon-xvfb-XXXXXX")
pid=
wm=
cleanup() {
  [[ -n "$pid" ]] && kill -0 "$pid" 2>/dev/null && kill -KILL "$pid"
  [[ -n "$wm" ]] && kill "$wm" 2>/dev/null
  rm -rf "$TMP"
}
trap cleanup EXIT
die() {
  echo "FAIL ($shape): $*"
  echo "---- program log ----"
  tail -20 "$TMP/log"
  exit 1
}
colours() { identify -format '%k' "$1"; }

openbox >/dev/null 2>&1 &
wm=$!
sleep 1

wait_log() {  # wait_log TEXT SECONDS
  for _ in $(seq 1 $(($2 * 10))); do
    grep -q "$1" "$TMP/log" && return 0
    kill -0 "$pid" 2>/dev/null || die "the program ended while waiting for: $1"
    sleep 0.1
  done
  die "never saw: $1"
}

# Window pixel of a point of the 1080 x 1920 screen counted from its top-left, through the
# letterbox of a window of WIDTH x HEIGHT.
to_window() {
  awk -v w="$WIDTH" -v h="$HEIGHT" -v px="$1" -v py="$2" 'BEGIN {
    s = (w / 1080 < h / 1920) ? w / 1080 : h / 1920
    printf "%d %d\n", (w - 1080 * s) / 2 + px * s, (h - 1920 * s) / 2 + py * s }'
}

# Brightness (0..3) of a pixel of the last window screenshot.
bright() { convert "$TMP/window.png" -format "%[fx:p{$1,$2}.r+p{$1,$2}.g+p{$1,$2}.b]" info:; }
is_black() { awk -v b="$(bright "$1" "$2")" 'BEGIN { exit !(b < 0.05) }'; }

# The picture fills the window at 9:16: the middle of the letterboxed picture is not black,
# and where the shape differs the bands are.
check_fill() {
  import -window "$wid" "$TMP/window.png" || die "cannot take a screenshot of the window"
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  read -r cx cy < <(to_window 540 960)
  is_black "$cx" "$cy" && die "the middle of the picture is black"
  local s_w s_h
  read -r s_w s_h < <(to_window 1080 1920)
  if (( WIDTH - s_w > 8 )); then  # bands left and right
    is_black 2 "$cy" || die "no band at the left of a wide window"
    is_black $((s_w + 2)) "$cy" || die "no band at the right of a wide window"
  fi
  if (( HEIGHT - s_h > 8 )); then  # bands above and below
    is_black "$cx" 2 || die "no band at the top of a tall window"
    is_black "$cx" $((s_h + 2)) || die "no band at the bottom of a tall window"
  fi
}

play_in() {  # play_in SHAPE: "WxH" or "max"
  shape=$1
  : >"$TMP/log"
  env -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
    "$SALON" --data-dir "$TMP/data-$shape" --gallery-dir "$TMP/gallery" --seed 1 --ads empty 2>"$TMP/log" &
  pid=$!
  # Ask again and again rather than with --sync: a window that closes while xdotool walks the
  # tree (the window manager's own, or one SDL opens to probe the display) makes it give up.
  wid=""
  for _ in $(seq 1 100); do
    wid=$(xdotool search --onlyvisible --name '^Sunny Salon$' 2>/dev/null | head -1)
    [[ -n "$wid" ]] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.2
  done
  [[ -n "$wid" ]] || die "no window titled \"Sunny Salon\" appeared"
  wait_log "first frame ready" 20
  if [[ $shape == max ]]; then
    wmctrl -i -r "$wid" -b add,maximized_vert,maximized_horz || die "the window manager cannot maximise"
  else
    xdotool windowsize "$wid" "${shape%x*}" "${shape#*x}" || die "cannot resize the window"
  fi
  sleep 1.5
  eval "$(xdotool getwindowgeometry --shell "$wid")"  # WIDTH, HEIGHT
  if [[ $shape == max ]]; then
    (( WIDTH > 1500 && HEIGHT > 1500 )) || die "the window is $WIDTH x $HEIGHT after maximising"
  fi
  wait_log 'scene "MainMenu" loaded' 20
  sleep 1  # the menu's buttons settle in
  check_fill
  local n
  n=$(colours "$TMP/window.png")
  [[ $n -gt 64 ]] || die "the window looks blank: $n colours"

  # A fresh start opens the daily streak panel over the menu: its close button is at
  # (980, 364) of the 1080 x 1920 screen, counted from the top-left.
  read -r x y < <(to_window 980 364)
  xdotool mousemove --window "$wid" "$x" "$y" click 1
  sleep 0.5
  # The spa station of the menu path is centred at (210, 940).
  read -r x y < <(to_window 210 940)
  xdotool mousemove --window "$wid" "$x" "$y" click 1
  wait_log 'scene "Loading" loaded' 5
  wait_log 'scene "SpaScene" loaded' 10
  sleep 4  # the checklist board comes and goes
  # The cleanser's slot on the tray is at (90, 1650).
  read -r x y < <(to_window 90 1650)
  xdotool mousemove --window "$wid" "$x" "$y" mousedown 1
  sleep 0.4
  [[ -n "${SALON_SHOTS:-}" ]] && import -window "$wid" "$SALON_SHOTS/window_$shape.png"
  xdotool mouseup 1
  wait_log 'tool picked up: Slot00' 3
  check_fill

  # Another window takes the focus, so the game pauses; resized while it is paused, the
  # window still shows the whole picture at its new size, with bands where the shape differs.
  if [[ $shape != max ]]; then
    xmessage -geometry +0+0 "elsewhere" &
    local msg=$! other=""
    for _ in $(seq 1 50); do
      other=$(xdotool search --onlyvisible --class "^Xmessage$" 2>/dev/null | head -1)
      [[ -n "$other" ]] && break
      sleep 0.1
    done
    [[ -n "$other" ]] || die "no other window to take the focus"
    xdotool windowactivate --sync "$other" 2>/dev/null || xdotool windowfocus --sync "$other"
    sleep 0.5
    [[ "$(xdotool getwindowfocus)" != "$wid" ]] || die "the game kept the focus"
    xdotool windowsize "$wid" "${shape#*x}" "${shape%x*}" || die "cannot resize the window"
    sleep 1.5
    check_fill
    kill "$msg" 2>/dev/null
    wait "$msg" 2>/dev/null
  fi

  kill -TERM "$pid"
  for _ in $(seq 1 50); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$pid" 2>/dev/null && die "the program did not quit when asked"
  wait "$pid"
  local code=$?
  pid=
  [[ $code -eq 0 ]] || die "the program exited $code after the quit request"
  echo "xvfb click ($shape, window $WIDTH x $HEIGHT): spa station and cleanser clicked and picked up, clean quit"
}

for s in 400x1000 1920x1080 max; do play_in "$s"; done
