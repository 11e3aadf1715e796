#!/usr/bin/env bash
# Renders the program's icon (app/desktop/icons/trovane.svg) into the PNG sizes the hicolor icon
# theme takes (app/desktop/icons/<size>.png). Run it again after changing the drawing and commit
# the PNGs it writes; the build only copies them. Needs rsvg-convert (librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")/../../app/desktop/icons"
for size in 16 22 24 32 48 64 128 256; do
  rsvg-convert --width "$size" --height "$size" trovane.svg --output "$size.png"
done
