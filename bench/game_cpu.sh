#!/usr/bin/env bash
# Processor time the game takes while playing, in CPU seconds per wall second,
# at the default rate in a 1280x960 window (--scale 4) under Xvfb.
# Usage: bench/game_cpu.sh [game binary] [data directory] [seconds]
# Defaults: build/game/zelvanor, build/data, 10. Needs Xvfb and xdotool.
# The ball speed is answered 0 so that the ball stays in play for the whole
# sample, and the pointer sweeps left and right all the time so that the
# paddle moves and every frame shown differs from the one before, as in play.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
game="$(realpath "${1:-$root/build/game/zelvanor}")"
data="$(realpath "${2:-$root/build/data}")"
seconds="${3:-10}"
display=":98"

work="$(mktemp -d)"
xvfb=""
pid=""
cleanup() {
    [ -n "${sweeper:-}" ] && kill "$sweeper" 2>/dev/null || true
    [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

cp -r "$data"/. "$work"/
if ! xdpyinfo -display "$display" >/dev/null 2>&1; then
    Xvfb "$display" -screen 0 1280x1024x24 >/dev/null 2>&1 &
    xvfb=$!
    sleep 1
fi
export DISPLAY="$display"

cd "$work"
"$game" --scale 4 fonds >/dev/null 2>&1 &
pid=$!
window="$(xdotool search --sync --onlyvisible --pid "$pid" | head -n 1)"
xdotool windowfocus --sync "$window" 2>/dev/null || true
xdotool mousemove --window "$window" 640 480

# A press held a little, as a hand does: a press and release within one frame may be missed.
click() { xdotool mousedown 1; sleep 0.15; xdotool mouseup 1; sleep "${1:-0.5}"; }
click 1       # the title
sleep 2
click 1       # the intro's last frame
xdotool type --delay 50 "BENCH"; xdotool key Return   # name
xdotool key Return                                    # no code
xdotool type --delay 50 "0"; xdotool key Return       # ball speed 0: the ball stays
for _ in 1 2 3; do xdotool key Return; done           # effect, sensitivity, sound
sleep 0.5
click 1       # the level title
click 1       # READY ?
click 1       # the launch
sleep 1

sweep() {
    while kill -0 "$pid" 2>/dev/null; do
        for _ in $(seq 20); do xdotool mousemove_relative -- 6 0; sleep 0.01; done
        for _ in $(seq 20); do xdotool mousemove_relative -- -6 0; sleep 0.01; done
    done
}
# SWEEP=0 keeps the pointer still: the frame then rarely changes, which shows
# what the passes cost without the presenting of new frames.
if [ "${SWEEP:-1}" = 1 ]; then
    sweep &
    sweeper=$!
fi

ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
hz="$(getconf CLK_TCK)"
before="$(ticks)"
start="$(date +%s.%N)"
sleep "$seconds"
after="$(ticks)"
end="$(date +%s.%N)"
xwd -root -display "$display" | convert xwd:- -resize 50% "${SHOT:-/dev/null}" 2>/dev/null || true
awk -v t=$((after - before)) -v hz="$hz" -v a="$start" -v b="$end" \
    'BEGIN { printf "game CPU while playing: %.3f CPU s per wall s over %.1f s\n", t / hz / (b - a), b - a }'
