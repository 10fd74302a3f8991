#!/usr/bin/env bash
# Writes docs/levels.png: every level of the pack as the game first shows it
# (its background, its bricks, the status line), five to a row, each named
# under its picture. Run it after changing a level.
# Usage: scripts/contact-sheet.sh [BUILD]   (BUILD: a build tree, by default build/at or build)
# Needs ImageMagick (montage).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-}"
if [ -z "$build" ]; then
    for b in "$root/build/at" "$root/build/rel" "$root/build" "$root/build/test"; do
        [ -x "$b/tools/zelvanor-datagen" ] && [ -d "$b/data/niveaux" ] && { build=$b; break; }
    done
fi
[ -n "$build" ] || { echo "contact-sheet: no build tree with tools/zelvanor-datagen and data/" >&2; exit 1; }
datagen="$build/tools/zelvanor-datagen"
levels="$build/tools/zelvanor-levels"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
count=$(find "$build/data/niveaux" -name 'niveau.*' | wc -l)
args=()
for n in $(seq 1 "$count"); do
    file=$(printf '%s/data/niveaux/niveau.%03d' "$build" "$n")
    # The game gives level n the background (n - 1) mod 10 + 1.
    "$datagen" --preview "$file" "$work/$n.pcx" $(((n - 1) % 10 + 1))
    name=$("$levels" show "$file" | sed -n 's/^NAME: //p')
    args+=(-label "$n  $name" "$work/$n.pcx")
done
montage "${args[@]}" -tile 5x -geometry 320x200+6+6 -background '#101018' -fill '#fff8c8' \
    -font DejaVu-Sans -pointsize 13 -strip "$work/sheet.png"
convert "$work/sheet.png" -filter box -resize 50% -colors 255 -strip "PNG8:$root/docs/levels.png"
echo "docs/levels.png: $count levels"
