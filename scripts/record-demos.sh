#!/usr/bin/env bash
# Records the regression suite's games again, each in a real window under a
# private Xvfb, played by xdotool, then writes demos/expected.txt from their
# timedemos. Run it when a rule of the game changes on purpose:
#     scripts/record-demos.sh            # every game
#     scripts/record-demos.sh esc level1 # some of them
# Needs Xvfb, xdotool, x11-apps (xwd) and ImageMagick: scripts/setup.sh xvfb xdotool x11-apps imagemagick
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
all=(level1 capsules console timeup esc)
names=("$@")
[ ${#names[@]} -eq 0 ] && names=("${all[@]}")

jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DZELVANOR_TESTS=OFF >/dev/null
cmake --build build -j "$jobs" --target zelvanor zelvanor_data >/dev/null
game="$root/build/game/zelvanor"

work="$(mktemp -d)"
xvfb=""
pid=""
cleanup() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# A display of our own: Xvfb picks a free number and tells it.
Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n 1 "$work/display")"
export HOME="$work/home" XDG_DATA_HOME="$work/home/data" XDG_CONFIG_HOME="$work/home/config"
mkdir -p "$HOME"
export SDL_AUDIODRIVER=dummy  # no sound card needed, and none heard

# ---- the hand
press() { xdotool mousedown "$1"; sleep 0.1; xdotool mouseup "$1"; }
click() { press 1; sleep "${1:-0.3}"; }
rightclick() { press 3; sleep "${1:-0.3}"; }
key() { xdotool keydown "$1"; sleep 0.1; xdotool keyup "$1"; sleep 0.05; }
typeline() { xdotool type --delay 60 "$1"; key Return; }
move() { xdotool mousemove_relative -- "$1" "${2:-0}"; }
# Sweeps the paddle across the screen and back, `1` times, in about 1.5 s each.
sweep() {
    for _ in $(seq "${1:-1}"); do
        for _ in $(seq 25); do move 24; sleep 0.03; done
        for _ in $(seq 25); do move -24; sleep 0.03; done
    done
}
# Types codes into the pause console: open it, a line per code, close it.
console() {
    rightclick 0.4
    for code in "$@"; do typeline "$code"; sleep 0.2; done
    rightclick 0.4
}

# ---- the eye: the game's picture, 320x200, read back from the window
shot() { xwd -id "$window" -silent | convert xwd:- -scale 50% "$work/shot.png"; }
# The mean brightness (0 to 1) of a rectangle x y w h of the picture.
mean() { convert "$work/shot.png" -crop "$3x$4+$1+$2" -format '%[fx:mean]' info:; }
lit() { awk -v m="$(mean "$@")" 'BEGIN { exit !(m > 0.01) }'; }
dark() { awk -v m="$(mean "$@")" 'BEGIN { exit !(m <= 0.002) }'; }
# Waits (up to 30 s) until the picture passes a test.
waitfor() {
    for _ in $(seq 150); do
        kill -0 "$pid" 2>/dev/null || { echo "the game ended early" >&2; return 1; }
        shot
        if "$@"; then return 0; fi
        sleep 0.2
    done
    echo "timed out waiting for: $* (the last picture: /tmp/record-demos-last.png)" >&2
    cp "$work/shot.png" /tmp/record-demos-last.png
    return 1
}
# A prompt line of the start-up alone on a black screen.
prompt_shown() { lit 100 "$1" 60 5 && dark 0 0 320 "$(($1 - 2))"; }
# The level's title screen: its text on black, the rest of the screen dark.
title_shown() { lit 0 60 320 60 && dark 0 150 320 50; }
# The field: the status line at the top and the paddle's line at the bottom.
field_shown() { lit 0 0 320 8 && lit 0 184 320 16; }
scores_shown() { lit 100 30 120 5 && dark 0 40 320 25 && lit 20 70 280 5; }

# From the start to the first serve's aim: title, intro, the prompts.
start() {
    local speed="${1:-}"
    waitfor lit 0 0 320 200
    sleep 1
    click 0.5                  # the title
    sleep 1.5
    click 0.5                  # the intro (its last frame waits for a click)
    waitfor prompt_shown 72
    typeline "DEMO"
    typeline ""                # no level code
    typeline "$speed"          # ball speed
    typeline ""                # paddle effect
    typeline ""                # sensitivity
    typeline ""                # no sound
    waitfor title_shown
    click 0.5                  # the level's title
    click 0.5                  # READY ?
    waitfor field_shown
}
# Esc held during play (a lost ball's message, a serve are clicked through
# first), then the table's click.
finish() {
    for _ in $(seq 20); do
        shot
        if scores_shown; then break; fi
        # On the field: a click launches a served ball (and does nothing in play), then Esc.
        if field_shown; then click 0.3; key Escape; sleep 0.5; else click 0.5; fi
    done
    waitfor scores_shown
    sleep 0.5
    click 0.5
}

# ---- the games
game_esc() {
    start
    click 0.2                  # the launch
    sweep 1
    finish
}
game_level1() {
    start
    click 0.3
    console WEMI TOSU HODY HODY HODY HODY HODY HODY HODY HODY HODY
    for _ in $(seq 15); do
        shot
        if title_shown && ! lit 100 97 120 5; then break; fi  # level 2's title: level 1 is cleared
        sweep 1
        click 0.2              # a lost ball's message, the serve, the launch
        if field_shown; then console HODY HODY HODY HODY HODY HODY HODY HODY HODY; fi
    done
    sweep 1
    finish
}
game_capsules() {
    start
    click 0.3
    console WEMI TOSU HODY HODY HODY HODY
    for round in $(seq 8); do
        sweep 2
        click 0.2
        if [ "$round" = 3 ]; then console ZUMO; fi
        if [ "$round" -ge 3 ]; then
            xdotool mousedown 1; sweep 1; xdotool mouseup 1   # the cannon fires while held
        fi
    done
    finish
}
game_console() {
    start
    click 0.3
    sweep 1
    console zumo "ZUMO " NIRA TOSU
    sweep 1
    console PELK WEMI HODY
    for _ in $(seq 10); do move 0 -6; sleep 0.03; done
    sweep 1
    console BAXE3
    waitfor title_shown
    click 0.5
    click 0.5
    waitfor field_shown
    click 0.3
    sweep 1
    finish
}
game_timeup() {
    # Ball speed 0: the ball stays where it is launched and the clock runs
    # out, three times, on the level with the shortest time.
    start 0
    click 0.3
    console BAXE29
    for life in 1 2 3; do
        waitfor title_shown
        click 0.5
        click 0.5              # READY ? / TIME UP !
        waitfor field_shown
        click 0.3              # the launch
        if [ "$life" = 3 ]; then break; fi
        sleep 170
        waitfor dark 0 0 320 90   # TIME UP ! on black
    done
    sleep 170
    for _ in $(seq 40); do      # TIME UP !, then GAME OVER...
        shot
        if scores_shown; then break; fi
        if dark 0 0 320 90; then click 0.5; else sleep 1; fi
    done
    waitfor scores_shown
    sleep 0.5
    click 0.5
}

mkdir -p demos
for name in "${names[@]}"; do
    echo "recording $name..."
    rm -rf "$work/game" && cp -r build/data "$work/game"
    (cd "$work/game" && exec "$game" --scale 2 --no-aspect --record "$work/$name.zrec" fonds \
        2>"$work/stderr") &
    pid=$!
    window="$(xdotool search --sync --onlyvisible --pid "$pid" | head -n 1)"
    xdotool windowfocus --sync "$window" 2>/dev/null || true
    xdotool mousemove --window "$window" 320 200
    "game_$name"
    status=0
    wait "$pid" || status=$?
    pid=""
    if [ "$status" != 0 ]; then
        echo "the game ended with exit code $status:" >&2
        cat "$work/stderr" >&2
        exit 1
    fi
    cp "$work/$name.zrec" "demos/$name.zrec"
done

# The end each game must reach again.
{
    echo "# Each recorded game and the end its timedemo reaches: written by scripts/record-demos.sh."
    for demo in demos/*.zrec; do
        line="$(cd build/data && "$game" --timedemo "$root/$demo")"
        echo "$(basename "$demo" .zrec) ${line#*score }"
    done
} >demos/expected.txt.new
mv demos/expected.txt.new demos/expected.txt
cat demos/expected.txt
