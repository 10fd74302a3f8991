#!/bin/sh
# What a program waiting for a click costs: runs bench_sdl_wait_cpu on a
# private Xvfb, clicks in its window after SECONDS, and prints the processor
# seconds it used per second of waiting (target: at most 0.01).
#   bench/wait_cpu.sh BUILD_DIR [SECONDS]
set -eu
build=${1:?usage: bench/wait_cpu.sh BUILD_DIR [SECONDS]}
seconds=${2:-10}
program=$build/bench/bench_sdl_wait_cpu
display=:${WAIT_CPU_DISPLAY:-97}

Xvfb "$display" -screen 0 1280x1024x24 >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null' EXIT
sleep 1

DISPLAY=$display SDL_AUDIODRIVER=dummy "$program" --scale 3 &
waiter=$!
sleep "$seconds"
# The window is centred on the screen; click in its middle.
DISPLAY=$display xdotool mousemove 640 512 click 1
wait $waiter
