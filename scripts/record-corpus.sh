#!/usr/bin/env bash
# Makes the corpus of long recorded games again, demos/corpus/, after a rule
# of the game changes on purpose; scripts/record-demos.sh runs it after the
# demos. One command, a few minutes:
#     scripts/record-corpus.sh              # the computer's games and the browser's
#     scripts/record-corpus.sh computer     # only the computer's (seconds, deterministic)
#     scripts/record-corpus.sh browser      # only the browser's (about 3 minutes of play,
#                                           # and the pages built the first time)
# The computer's games: the checker's computer player plays whole games from
# the title on the scripted machine, the recording layer recording
# (zelvanor-autoplay), each game the same every time for the same rules.
# The browser's games: played in the game's page in headless Chromium by a
# hand that sweeps the pointer about (tests/web/record_browser_games.mjs);
# they are played in real time, so each remake is another game.
# Then demos/corpus/expected.txt gets the end of each game as the desktop
# game's timedemo reaches it, and each game's account of what it met
# (zelvanor-autoplay --survey) is printed. ./test replays them all on the desktop, in the
# browser and under Wine.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
what="${1:-all}"
case "$what" in all | computer | browser) ;; *)
    echo "usage: $0 [computer|browser]" >&2
    exit 2
    ;;
esac

# The build it uses, and its jobs, may be given: ZELVANOR_RECORD_BUILD, JOBS.
build="${ZELVANOR_RECORD_BUILD:-$root/build/record}"
jobs="${JOBS:-$(nproc 2>/dev/null || echo 2)}"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DZELVANOR_TESTS=ON >/dev/null
cmake --build "$build" -j "$jobs" --target zelvanor zelvanor_data zelvanor-autoplay zelvanor-canvas-check >/dev/null
game="$build/game/zelvanor"
corpus="$root/demos/corpus"
mkdir -p "$corpus"
work="$(mktemp -d "${TMPDIR:-/tmp}/zelvanor-corpus.XXXXXX")"
trap 'rm -rf "$work"' EXIT

# Each game: its name, then zelvanor-autoplay's options. Levels 1 to 12 are
# reached by their codes at the password prompt; the console's codes are
# typed at the passes given (only the games marked "codes" use any, the
# others a hall of fame takes as they are).
#   marathon  levels from 1 on, as a player starts (no codes)
#   castle    from level 7: solid, faster and slower bricks, walls on 11 (no codes)
#   speed     from level 8 at speed 6.5 and effect 80 (no codes)
#   arsenal   from level 11: the cannon, the flying paddle, jumps (codes)
#   tenballs  from level 12: ten balls among explosive rows, then level 5 (codes)
computer_games() {
    cat <<'EOF'
marathon --seed 1 --passes 14700
castle --seed 2 --level 7 --passes 14700
speed --seed 4 --level 8 --speed 6.5 --effect 80 --passes 12600
arsenal --seed 3 --level 11 --passes 14700 --console 200 TOSU,WEMI --console 1400 ZUMO --console 5000 PELK,HODY,HODY --console 8000 BAXE12 --console 8100 WEMI,ZUMO --console 11000 BAXE9
tenballs --seed 5 --level 12 --passes 12600 --console 100 TOSU,WEMI,HODY,HODY,HODY,HODY,HODY,HODY,HODY,HODY,HODY --console 6000 BAXE5 --console 6050 WEMI,HODY,HODY,HODY,HODY
EOF
}

if [ "$what" != browser ]; then
    while read -r name options; do
        echo "recording $name (the computer player)..."
        rm -rf "${work:?}/$name" && cp -r "$build/data" "$work/$name"
        # shellcheck disable=SC2086
        (cd "$work/$name" && "$build/tools/zelvanor-autoplay" "$work/$name.zrec" $options)
        cp "$work/$name.zrec" "$corpus/$name.zrec"
    done < <(computer_games)
fi

if [ "$what" != computer ]; then
    # The pages, built from this build's data, and the browser's npm client.
    scripts/build-web.sh "$build/data" "$build-web" >/dev/null
    [ -d tests/web/node_modules/puppeteer-core ] ||
        (cd tests/web && npm ci --no-audit --no-fund --loglevel=error)
    node tests/web/record_browser_games.mjs "$build-web/public" "$build/data" \
        "$build/tests/zelvanor-canvas-check" "$corpus"
fi

# The end each game must reach again.
{
    echo "# Each game of the corpus and the end its timedemo reaches: written by scripts/record-corpus.sh."
    for file in "$corpus"/*.zrec; do
        line="$(cd "$build/data" && "$game" --timedemo "$file")"
        echo "$(basename "$file" .zrec) ${line#*score }"
        echo "$(basename "$file" .zrec): ${line#timedemo: }" >&2
        # What the game met on the way: levels, bricks, capsules, paddles.
        (cd "$build/data" && "$build/tools/zelvanor-autoplay" --survey "$file") >&2
    done
} >"$corpus/expected.txt.new"
mv "$corpus/expected.txt.new" "$corpus/expected.txt"
cat "$corpus/expected.txt"
