#!/usr/bin/env bash
# The renderer and window tests that need a real display (tests/platform/window_renderer_test.cpp), run
# under Xvfb on SDL's GL renderer (Mesa's software GL where there is no graphics device) and
# on its software one. Run by CTest as: bash tests/xvfb_window_renderer.sh <build-dir>.
# Exit 77 (skipped) without xvfb-run.
set -u
BUILD=${1:?usage: xvfb_window_renderer.sh BUILD_DIR}
if ! command -v xvfb-run >/dev/null; then
  echo "SKIP: xvfb-run is not installed (Debian package xvfb)"
  exit 77
fi
unset SDL_VIDEODRIVER SDL_RENDER_DRIVER
export SDL_AUDIODRIVER=dummy
# Under the sanitizers: the X and GL libraries keep a few small blocks to the end, which the
# leak check would count; the same tests on the dummy driver check the game's own code for leaks.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
out=$(xvfb-run -a -s "-screen 0 1280x2000x24" "$BUILD/salon_tests" --gtest_filter='Renderers/WindowRendererTest.*:GameWindowTest.*' 2>&1)
code=$?
echo "$out"
if [[ $code -ne 0 ]]; then exit "$code"; fi
# Both renderers must have run: a skip here means the window or its renderer did not open.
if grep -q "SKIPPED" <<<"$out"; then
  echo "FAIL: a renderer was skipped under Xvfb"
  exit 1
fi
