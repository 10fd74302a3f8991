#!/usr/bin/env bash
# Processor time the game takes while playing, in CPU seconds per wall second,
# at the default rate in a 1280x960 window (--scale 4) under Xvfb.
# Usage: bench/game_cpu.sh [game binary] [data directory] [seconds]
# Defaults: build/game/zelvanor, build/data, 10. Needs Xvfb and xdotool.
# ZELVANOR_BENCH_DISPLAY names an X display to use (bench/present_cpu.sh
# passes its own); without it a private Xvfb is started on a free display.
# The ball speed is answered 0 so that the ball stays in play for the whole
# sample, and the pointer sweeps left and right all the time so that the
# paddle moves and every frame shown differs from the one before, as in play.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
game="$(realpath "${1:-$root/build/game/zelvanor}")"
data="$(realpath "${2:-$root/build/data}")"
seconds="${3:-10}"
display="${ZELVANOR_BENCH_DISPLAY:-}"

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
# Settings of its own: the player's kept window settings (aspect, scale,
# rate) must not change what is measured.
export XDG_CONFIG_HOME="$work/.config"
if [ -z "$display" ]; then
    # Xvfb picks a free display and writes its number once it is ready.
    Xvfb -displayfd 3 -screen 0 1280x1024x24 3>"$work/display" >/dev/null 2>&1 &
    xvfb=$!
    for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
    display=":$(cat "$work/display")"
fi
export DISPLAY="$display"

cd "$work"
"$game" --scale 4 fonds >/dev/null 2>&1 &
pid=$!
# Searched again until found: a window closing meanwhile (the loop of
# bench/present_cpu.sh) makes a search fail.
window=""
for _ in $(seq 100); do
    window="$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -n 1)" || true
    [ -n "$window" ] && break
    sleep 0.2
done
xdotool windowfocus --sync "$window" 2>/dev/null || true
xdotool mousemove --window "$window" 640 480

# A press held a little, as a hand does: a press and release within one frame may be missed.
click() { xdotool mousedown 1; sleep 0.15; xdotool mouseup 1; sleep "${1:-0.5}"; }
# The window's picture in brief: its mean brightness and a checksum of a
# small copy, to wait on what it shows rather than on guessed delays.
look() { xwd -id "$window" 2>/dev/null | convert xwd:- -scale 64x48\! -depth 8 rgb:- 2>/dev/null |
    od -An -v -tu1 | awk '{ for (i = 1; i <= NF; ++i) { s += $i; c = (c * 31 + $i) % 1000003 } }
        END { printf "%.4f %d\n", s / (64 * 48 * 3 * 255), c }'; }
# Waits for the title (anything but black), then clicks through the title and
# the intro until the name is asked: a still, nearly black window with a line of text.
for _ in $(seq 100); do
    read -r mean _ <<<"$(look)"
    awk -v m="$mean" 'BEGIN { exit !(m > 0.05) }' && break
    sleep 0.1
done
for _ in $(seq 40); do
    read -r mean sum <<<"$(look)"
    sleep 0.3
    read -r _ again <<<"$(look)"
    awk -v m="$mean" 'BEGIN { exit !(m > 0 && m < 0.02) }' && [ "$sum" = "$again" ] && break
    click 0.5
done
xdotool type --delay 50 "BENCH"; xdotool key Return   # name
xdotool key Return                                    # no code
xdotool type --delay 50 "0"; xdotool key Return       # ball speed 0: the ball stays
for _ in 1 2 3; do xdotool key Return; done           # effect, sensitivity, sound
sleep 0.5
click 1       # the level title
click 1       # READY ?
click 1       # the launch
sleep 1

# One xdotool a sweep, its moves chained: a process a move would not keep up
# with the frame rate on a busy machine.
right="$(for _ in $(seq 20); do printf 'mousemove_relative -- 6 0 sleep 0.012 '; done)"
left="$(for _ in $(seq 20); do printf 'mousemove_relative -- -6 0 sleep 0.012 '; done)"
sweep() {
    while kill -0 "$pid" 2>/dev/null; do
        # shellcheck disable=SC2086
        xdotool $right
        # shellcheck disable=SC2086
        xdotool $left
    done
}
# SWEEP=0 keeps the pointer still: the frame then rarely changes, which shows
# what the passes cost without the presenting of new frames.
if [ "${SWEEP:-1}" = 1 ]; then
    sweep &
    sweeper=$!
fi

# Nanoseconds on a processor, summed over the process's threads (the
# scheduler's own count: the 100 Hz ticks of /proc/PID/stat are too coarse
# for a process that uses a hundredth of a core).
cpuns() { { cat /proc/$pid/task/*/schedstat 2>/dev/null || true; } | awk '{ s += $1 } END { printf "%.0f\n", s }'; }
before="$(cpuns)"
start="$(date +%s.%N)"
sleep "$seconds"
after="$(cpuns)"
end="$(date +%s.%N)"
xwd -root -display "$display" | convert xwd:- -resize 50% "${SHOT:-/dev/null}" 2>/dev/null || true
awk -v t=$((after - before)) -v a="$start" -v b="$end" \
    'BEGIN { printf "game CPU while playing: %.4f CPU s per wall s over %.1f s\n", t / 1e9 / (b - a), b - a }'

# CHECK=N then compares the window with page 0, N times: the sweep stops, the
# paddle moves a step, F12 writes the page and the window is captured. Any
# trail or stale row left by the partial updates shows as differing pixels.
# The window changes size along the way (letterboxed left and right, a
# square, back) and is covered by another window a while. Full screen is left out: with no window manager (Xvfb) SDL
# takes the window for the screen's size while X keeps it as it was.
checks="${CHECK:-0}"
if [ "$checks" -gt 0 ]; then
    [ -n "${sweeper:-}" ] && { kill "$sweeper"; wait "$sweeper" 2>/dev/null || true; sweeper=""; }
    sizes=("" "1200 720" "700 700" "" "1280 960")
    failed=0
    for i in $(seq "$checks"); do
        size="${sizes[i % ${#sizes[@]}]}"
        # shellcheck disable=SC2086
        [ -n "$size" ] && xdotool windowsize "$window" $size
        if [ $((i % 5)) = 3 ]; then
            # Covered by another window a while, then uncovered: X asks for a redraw.
            xlogo -geometry 600x500+100+100 &
            cover=$!
            sleep 1
            kill "$cover"
        fi
        xdotool mousemove_relative -- $((i % 2 ? 37 : -23)) 0
        sleep 0.5
        xdotool keydown F12; sleep 0.1; xdotool keyup F12
        sleep 0.3
        xwd -id "$window" >"$work/window.xwd"
        read -r width height <<<"$(identify -format '%w %h' "$work/window.xwd")"
        convert "$work/window.xwd" -depth 8 rgb:"$work/window.rgb"
        shot="$(ls -t "$work"/zelvanor-*.png | head -n 1)"
        convert "$shot" -depth 8 rgb:"$work/page.rgb"
        printf 'check %d, %dx%d: ' "$i" "$width" "$height"
        python3 "$root/bench/window_matches.py" "$work/window.rgb" "$width" "$height" \
            "$work/page.rgb" || failed=1
    done
    exit "$failed"
fi
