#!/usr/bin/env bash
# Pictures of the README for screens that are not 9:16 (run from the top of the checkout
# after a build): the menu and the spa on a tall phone (1080 x 2400) and a tablet
# (1536 x 2048), headless, side by side in one picture per shape; and the spa in a narrow
# (400 x 1000) and a maximised window, taken by the Xvfb test.
set -euo pipefail
out=docs/screenshots
mkdir -p /tmp/salon-sizes
for size in 1080x2400 1536x2048; do
  rm -rf /tmp/salon-sizes/data
  SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy build/salon --headless --fresh --size "$size" \
    --data-dir /tmp/salon-sizes/data --gallery-dir /tmp/salon-sizes/gallery \
    --script docs/screenshots/screen_sizes.salon >/dev/null 2>&1
  convert /tmp/salon-sizes/menu.png /tmp/salon-sizes/spa.png +append -resize 50% "$out/screen_$size.png"
done
SALON_SHOTS=/tmp/salon-sizes bash tests/xvfb_click.sh build >/dev/null
convert /tmp/salon-sizes/window_400x1000.png "$out/window_400x1000.png"
convert /tmp/salon-sizes/window_max.png -resize 50% "$out/window_maximised.png"
