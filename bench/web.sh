#!/usr/bin/env bash
# The web pages against the desktop game, in one run: the download size of the
# game's page (each file, raw and gzip -9 compressed as a web server sends it),
# then processor time while playing, the game's page against the cheapest
# browser loop with the pacing figures (bench/web_play.mjs), and the native
# game (bench/game_cpu.sh; needs Xvfb and xdotool).
# Usage: bench/web.sh [site] [native game binary] [data directory] [seconds] [runs]
# Defaults: build/web/site, build/game/zelvanor, build/data, 10, 3 (./play web builds the site).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
site="$(realpath "${1:-$root/build/web/site}")"
game="${2:-$root/build/game/zelvanor}"
data="${3:-$root/build/data}"
seconds="${4:-10}"
runs="${5:-3}"

echo "download of the game's page (the editor's shares all but its program):"
total=0
total_gz=0
printf '  %-22s %10s %10s\n' file bytes gzip-9
for f in game.html zelvanor.css zelvanor-page.js texts.js zelvanor-data.js zelvanor.data zelvanor.js \
    zelvanor.wasm; do
    size=$(stat -c %s "$site/$f")
    gz=$(gzip -9 -c "$site/$f" | wc -c)
    total=$((total + size))
    total_gz=$((total_gz + gz))
    printf '  %-22s %10d %10d\n' "$f" "$size" "$gz"
done
printf '  %-22s %10d %10d\n' total "$total" "$total_gz"
for f in zelvanor-editor.js zelvanor-editor.wasm; do
    printf '  %-22s %10d %10d  (editor)\n' "$f" "$(stat -c %s "$site/$f")" "$(gzip -9 -c "$site/$f" | wc -c)"
done

[ -d "$root/tests/web/node_modules/puppeteer-core" ] ||
    (cd "$root/tests/web" && npm ci --no-audit --no-fund --loglevel=error)
node "$root/bench/web_play.mjs" "$site" "$seconds" "$runs"
echo "desktop game (paced at 70 frames per second, --scale 4 under Xvfb):"
"$root/bench/game_cpu.sh" "$game" "$data" "$seconds"
