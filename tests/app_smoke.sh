#!/usr/bin/env bash
# Smoke test of the program: its options, the refusal without a display, a headless run of
# the first scene, --fresh, and a script through standard input with a screenshot.
# Run by CTest as: bash tests/app_smoke.sh <build-dir>
set -u
BUILD=${1:?usage: app_smoke.sh BUILD_DIR}
SALON="$BUILD/salon"
TMP=$(mktemp -d "${TMPDIR:-/tmp}/salon-smoke-XXXXXX")
trap 'rm -rf "$TMP"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
headless() { env SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$SALON" --headless "$@"; }

# --version and --help
out=$("$SALON" --version) || fail "--version exited $?"
[[ "$out" =~ ^salon\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "--version printed '$out'"
out=$("$SALON" --help) || fail "--help exited $?"
for opt in --headless --demo --script --data-dir --gallery-dir --seed --ads --offline --size --assets --fresh --frames; do
  grep -q -- "$opt" <<<"$out" || fail "--help does not mention $opt"
done

# A bad option is refused with a message
"$SALON" --size 10 --headless >/dev/null 2>"$TMP/err" && fail "--size 10 was accepted"
grep -q -- "--size" "$TMP/err" || fail "--size 10: no message naming the option"
"$SALON" --ads maybe --headless >/dev/null 2>&1 && fail "--ads maybe was accepted"

# No display and no --headless: one line on standard error, non-zero exit
env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$SALON" --data-dir "$TMP/nodisplay" >"$TMP/out" 2>"$TMP/err"
code=$?
[[ $code -ne 0 ]] || fail "without a display the program exited 0"
[[ $(wc -l <"$TMP/err") -eq 1 ]] || fail "without a display it printed $(wc -l <"$TMP/err") lines: $(cat "$TMP/err")"
grep -q "no display" "$TMP/err" && grep -q -- "--headless" "$TMP/err" || fail "no-display message: $(cat "$TMP/err")"
[[ ! -s "$TMP/out" ]] || fail "without a display it wrote to standard output"

# Headless: 30 frames of the first scene, progress file in the data folder
headless --frames 30 --data-dir "$TMP/data" 2>"$TMP/err" || fail "headless --frames 30 exited $?: $(tail -3 "$TMP/err")"
[[ -f "$TMP/data/progress.db" ]] || fail "no progress.db in the data folder"

# --fresh deletes a progress file before the store opens it; without it, a damaged file is
# set aside by the store.
mkdir -p "$TMP/fresh" "$TMP/kept"
echo "not a database" >"$TMP/fresh/progress.db"
echo "not a database" >"$TMP/kept/progress.db"
headless --frames 2 --fresh --data-dir "$TMP/fresh" 2>/dev/null || fail "--fresh run exited $?"
headless --frames 2 --data-dir "$TMP/kept" 2>/dev/null || fail "run over a damaged store exited $?"
ls "$TMP/fresh" | grep -q damaged && fail "--fresh left the old file to be set aside"
ls "$TMP/kept" | grep -q damaged || fail "a damaged store was not set aside"
# --fresh that cannot delete the old file (here a folder in its place) says so, and runs
# from empty progress without touching it.
mkdir -p "$TMP/stuck/progress.db/inside"
headless --frames 2 --fresh --data-dir "$TMP/stuck" 2>"$TMP/err" >/dev/null || fail "--fresh over a stuck file exited $?"
grep -q -- "--fresh: could not delete" "$TMP/err" || fail "--fresh did not say it could not delete: $(tail -3 "$TMP/err")"
[[ -d "$TMP/stuck/progress.db/inside" ]] || fail "--fresh touched what it could not delete"

# A script through standard input: get prints, screenshot writes the frame at --size,
# a failed expectation exits non-zero and names itself.
printf 'get scene\nframes 3\nscreenshot %s\n' "$TMP/shot.png" |
  headless --script - --size 270x480 --data-dir "$TMP/script" --fresh >"$TMP/out" 2>"$TMP/err" ||
  fail "script exited $?: $(tail -3 "$TMP/err")"
grep -q "^scene = " "$TMP/out" || fail "get scene printed: $(cat "$TMP/out")"
[[ "$(head -c 8 "$TMP/shot.png" | od -An -tx1 | tr -d ' \n')" == "89504e470d0a1a0a" ]] || fail "screenshot is not a PNG"
if command -v identify >/dev/null; then
  [[ "$(identify -format '%wx%h' "$TMP/shot.png")" == "270x480" ]] || fail "screenshot size $(identify -format '%wx%h' "$TMP/shot.png")"
  colours=$(identify -format '%k' "$TMP/shot.png")
  [[ $colours -gt 16 ]] || fail "screenshot has only $colours colours"
fi
printf 'expect scene == NoSuchScene\n' | headless --script - --data-dir "$TMP/script" >/dev/null 2>"$TMP/err"
[[ $? -ne 0 ]] || fail "a failed expectation exited 0"
grep -q "NoSuchScene" "$TMP/err" || fail "the failure does not name the expectation: $(cat "$TMP/err")"

[[ $failures -eq 0 ]] && echo "app smoke: all passed"
exit $((failures > 0))
