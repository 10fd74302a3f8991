#!/usr/bin/env bash
# The game's processor time while playing beside that of the cheapest
# full-frame present loop, in one run on one private Xvfb at 1280x960 and 70
# frames a second: bench_sdl_full_frames (the window's surface sent whole at
# every frame), then the game as bench/game_cpu.sh plays it (the pointer
# sweeping, so that the paddle moves at every frame). Prints CPU seconds per
# wall second for each run, the medians and the game's share of the loop
# (target: at most 0.5).
# Usage: bench/present_cpu.sh [build directory] [seconds] [runs]
# Defaults: build-bench, 10, 3. Needs Xvfb and xdotool.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(realpath "${1:-$root/build-bench}")"
seconds="${2:-10}"
runs="${3:-3}"

work="$(mktemp -d)"
xvfb=""
loop=""
cleanup() {
    [ -n "$loop" ] && kill "$loop" 2>/dev/null || true
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1280x1024x24 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
display=":$(cat "$work/display")"

# Nanoseconds on a processor, summed over the process's threads (the
# scheduler's own count: the 100 Hz ticks of /proc/PID/stat are too coarse
# for a process that uses a hundredth of a core).
cpuns() { { cat /proc/$1/task/*/schedstat 2>/dev/null || true; } | awk '{ s += $1 } END { printf "%.0f\n", s }'; }
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

for run in $(seq "$runs"); do
    DISPLAY="$display" "$build/bench/bench_sdl_full_frames" 1280 960 70 $((seconds + 3)) &
    loop=$!
    sleep 2  # the window open and the loop at its pace
    before="$(cpuns "$loop")"
    start="$(date +%s.%N)"
    sleep "$seconds"
    after="$(cpuns "$loop")"
    end="$(date +%s.%N)"
    wait "$loop" || true
    loop=""
    awk -v t=$((after - before)) -v a="$start" -v b="$end" \
        'BEGIN { printf "%.4f\n", t / 1e9 / (b - a) }' >>"$work/loop"

    ZELVANOR_BENCH_DISPLAY="$display" "$root/bench/game_cpu.sh" "$build/game/zelvanor" \
        "$build/data" "$seconds" | awk '{ print $5 }' >>"$work/game"
    printf 'run %d: full-frame loop %s, game %s CPU s per wall s\n' "$run" \
        "$(tail -n 1 "$work/loop")" "$(tail -n 1 "$work/game")"
done
loopMedian="$(median <"$work/loop")"
gameMedian="$(median <"$work/game")"
awk -v l="$loopMedian" -v g="$gameMedian" -v n="$runs" 'BEGIN {
    printf "medians of %d runs: full-frame loop %.3f, game %.3f CPU s per wall s: the game costs %.2f of the loop\n", n, l, g, g / l }'
