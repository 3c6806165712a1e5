#!/usr/bin/env bash
# The engine's layers: engine/core (objects, values, reflection, routines, log, maths, text)
# is the floor and includes nothing of ours outside itself; the scene tree (engine/tree) does
# not include the interface (engine/ui), which reaches the world's walk through
# engine/tree/view.h; no engine file includes the game, the platform or the program.
# Each breach is reported with its file and line.
# Run by CTest as: bash tests/layers.sh <build-dir> (the build directory is not used).
# With a second argument, checks that source tree instead of this one (for testing the check).
set -u
if [ $# -lt 2 ]; then
  # The check must see a breach: a core header that includes the tree fails it, by name.
  FIXTURE=$(mktemp -d "${TMPDIR:-/tmp}/salon-layers-XXXXXX")
  trap 'rm -rf "$FIXTURE"' EXIT
  mkdir -p "$FIXTURE/engine/core" "$FIXTURE/engine/tree"
  printf '#include <vector>\n#include "engine/core/math.h"\n#include "engine/tree/node.h"\n' > "$FIXTURE/engine/core/bad.h"
  out=$(bash "$0" "${1:-}" "$FIXTURE")
  if [ $? -eq 0 ] || ! grep -q 'engine/core/bad.h:3 includes "engine/tree/node.h"' <<<"$out"; then
    echo "layers: the check let a breach through: $out"
    exit 1
  fi
fi
ROOT=${2:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$ROOT" || exit 2
[ -d engine/core ] || { echo "layers: no engine/core under $ROOT"; exit 2; }

failures=0
# $1: folder, $2: extended regexp an included path may match, $3: what the rule says
check() {
  local dir=$1 allowed=$2 rule=$3 file line path
  while IFS= read -r hit; do
    file=${hit%%:*}
    hit=${hit#*:}
    line=${hit%%:*}
    path=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*["<]([^">]+)[">].*/\1/' <<<"${hit#*:}")
    # Only our own folders count; system and library headers are free to use.
    [[ $path =~ ^(engine|game|platform|app|tests|bench|tools)/ ]] || continue
    [[ $path =~ $allowed ]] && continue
    echo "layers: $file:$line includes \"$path\": $rule"
    failures=$((failures + 1))
  done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*["<]' "$dir" --include='*.h' --include='*.cpp' --include='*.hpp' --include='*.inl')
}

check engine/core '^engine/core/' "engine/core may include only engine/core"
check engine/tree '^engine/(core|tree|input|physics|scene|services|tween)/' \
  "engine/tree may not include engine/ui (use the view in engine/tree/view.h) or anything outside the engine"
check engine '^engine/' "the engine may not include the game, the platform or the program"

if [ "$failures" -gt 0 ]; then
  echo "layers: $failures include(s) break the engine's layers (see docs/design-notes.md, \"Layers\")"
  exit 1
fi
echo "layers: engine/core, engine/tree and engine/ keep to their layers"
