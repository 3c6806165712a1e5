#!/usr/bin/env bash
# The scene checker over hostile scene files: a number too large for a double and a tree
# 20,000 levels deep are reported as errors with their place, never a crash.
# Run by CTest as: bash tests/scene_check_hostile.sh <build-dir>
set -u
BUILD=${1:?usage: scene_check_hostile.sh BUILD_DIR}
TMP=$(mktemp -d "${TMPDIR:-/tmp}/salon-check-XXXXXX")
trap 'rm -rf "$TMP"' EXIT
mkdir -p "$TMP/scenes" "$TMP/prefabs" "$TMP/art"
echo '{"scenes": ["Huge", "Deep"]}' > "$TMP/scenes/index.json"
echo '{"nodes": [{"name": "C", "components": [{"type": "Camera", "orthographic_size": 1e400}]}]}' > "$TMP/scenes/Huge.json"
python3 -c 'import sys; n = 20000; sys.stdout.write("{\"nodes\": [" + "{\"name\": \"n\", \"children\": [" * n + "]}" * n + "]}")' \
  > "$TMP/scenes/Deep.json"
out=$("$BUILD/scene_check" "$TMP" 2>&1)
code=$?
[[ $code -eq 1 ]] || { echo "FAIL: scene_check exited $code: $(tail -3 <<<"$out")"; exit 1; }
grep -q 'Huge.json: at line 1, column .*: a number too large for a double' <<<"$out" || { echo "FAIL: got: $out"; exit 1; }
grep -q 'Deep.json: at line 1, column .*nested more than' <<<"$out" || { echo "FAIL: got: $out"; exit 1; }
echo ok
