#!/usr/bin/env bash
# The scene checker reports a picker whose item pictures and buttons differ in length, and a
# finished look (in another scene) whose list for a category is shorter than that category's
# buttons; with the lists matching, the same scenes pass.
# Run by CTest as: bash tests/scene_check_lists.sh <build-dir>
set -u
BUILD=${1:?usage: scene_check_lists.sh BUILD_DIR}
TMP=$(mktemp -d "${TMPDIR:-/tmp}/salon-lists-XXXXXX")
trap 'rm -rf "$TMP"' EXIT
mkdir -p "$TMP/scenes" "$TMP/prefabs" "$TMP/art"
echo '{"scenes": ["Pick", "Look"]}' > "$TMP/scenes/index.json"
write() {  # $1: item pictures of the picker, $2: the look's lipsticks
  cat > "$TMP/scenes/Pick.json" <<JSON
{"nodes": [
  {"name": "Bar", "components": [{"type": "MakeUpMenuBar", "Content": "/Bar", "Done": "/Bar", "LeftScroll": "/Scroll"}]},
  {"name": "Scroll", "components": [{"type": "ScrollView"}]},
  {"name": "Lip", "components": [{"type": "Image"}]},
  {"name": "B0", "components": [{"type": "Image"}]}, {"name": "B1", "components": [{"type": "Image"}]},
  {"name": "B2", "components": [{"type": "Image"}]},
  {"name": "Picker", "components": [{"type": "MenuItems", "Item_name": "Lipstick", "Bar": "/Bar", "DefImage": "/Lip",
    "Buttons": ["/B0", "/B1", "/B2"], "Changing_sp": $1}]}]}
JSON
  cat > "$TMP/scenes/Look.json" <<JSON
{"nodes": [{"name": "Lip", "components": [{"type": "Image"}]},
  {"name": "Face", "components": [{"type": "SetmakeUpItems", "Lipstick": "/Lip", "Lipstick_sp": $2}]}]}
JSON
}
write '["a", "b"]' '["a", "b"]'
out=$("$BUILD/scene_check" "$TMP" 2>&1) && { echo "FAIL: scene_check passed short lists"; exit 1; }
grep -q 'Pick: /Picker@MenuItems has 2 item pictures (Changing_sp) for 3 buttons (Buttons)' <<<"$out" \
  || { echo "FAIL: no picker report in: $out"; exit 1; }
grep -q 'Look: /Face@SetmakeUpItems.Lipstick_sp has 2 pictures, shorter than the 3 buttons of "Lipstick"' <<<"$out" \
  || { echo "FAIL: no look report in: $out"; exit 1; }
write '["a", "b", "c"]' '["a", "b", "c", "d"]'
out=$("$BUILD/scene_check" "$TMP" 2>&1) || { echo "FAIL: scene_check refused matching lists: $out"; exit 1; }
echo ok
