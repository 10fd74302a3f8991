#!/usr/bin/env bash
# The soak: a million passes of play over the shipped levels, by the computer
# player and by random hands in turn, built with AddressSanitizer and
# UndefinedBehaviorSanitizer, the game state's invariants checked after every
# pass. Not part of ./test (it takes minutes). Usage: scripts/soak.sh [PASSES]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh test
passes=${1:-1000000}
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build/soak -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELVANOR_SANITIZE=ON \
    -DZELVANOR_TESTS=OFF >/dev/null
cmake --build build/soak -j "$jobs" --target zelvanor-soak zelvanor_data
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
exec build/soak/tools/zelvanor-soak --passes "$passes" build/soak/data/niveaux/niveau.*
