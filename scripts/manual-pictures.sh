#!/usr/bin/env bash
# Writes the pictures of docs/manual.md from the data generator's labelled
# charts (zelvanor-datagen --manual), three times their size, with
# ImageMagick. Run it after changing the sprite sheet or the charts.
# Usage: scripts/manual-pictures.sh [path of zelvanor-datagen]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
datagen="$(realpath "${1:-$root/build/tools/zelvanor-datagen}")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$datagen" --manual "$work"
# Each chart fills the top of its 320x200 picture: keep the part it uses.
while read -r name height; do
    convert "$work/$name.pcx" -crop "320x$height+0+0" +repage -scale 300% -strip \
        "$root/docs/$name.png"
done <<'LIST'
capsules 194
bricks 134
status-line 68
editor-bar 46
LIST
