#!/usr/bin/env bash
# The scene checker reports a reference that a scene must set and leaves empty (the run-wide
# popups of GameManager), names where it is, and fails; the same scene with it set passes.
# Run by CTest as: bash tests/scene_check_required.sh <build-dir>
set -u
BUILD=${1:?usage: scene_check_required.sh BUILD_DIR}
TMP=$(mktemp -d "${TMPDIR:-/tmp}/salon-check-XXXXXX")
trap 'rm -rf "$TMP"' EXIT
mkdir -p "$TMP/scenes" "$TMP/prefabs" "$TMP/art"
echo '{"scenes": ["Bare"]}' > "$TMP/scenes/index.json"
echo '{"nodes": [{"name": "GameManager", "components": [{"type": "GameManager"}]}]}' > "$TMP/scenes/Bare.json"
out=$("$BUILD/scene_check" "$TMP" 2>&1) && { echo "FAIL: scene_check passed a scene without popups"; exit 1; }
grep -q 'Bare: /GameManager@GameManager.Popups is required and not set' <<<"$out" || { echo "FAIL: got: $out"; exit 1; }
echo '{"nodes": [{"name": "GameManager", "components": [{"type": "GameManager", "Popups": ["/P"]}]}, {"name": "P"}]}' \
  > "$TMP/scenes/Bare.json"
out=$("$BUILD/scene_check" "$TMP" 2>&1) || { echo "FAIL: scene_check refused a complete scene: $out"; exit 1; }
echo ok
