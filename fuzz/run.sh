#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for a chosen time.
#   fuzz/run.sh [SECONDS] [TARGET...]      default: 600 seconds, every target
# Targets: picture level_record level_text scores keys settings recording (ls fuzz/corpus).
# Each target starts from its corpus in the tree and grows a working copy in
# build/fuzz/work/TARGET; what it finds (crash-*, timeout-*, oom-*) lands in
# build/fuzz/found/TARGET. Copy a finding into fuzz/corpus/TARGET once fixed,
# so the ordinary test run replays it from then on. Extra libFuzzer options
# go in FUZZ_OPTIONS (for instance FUZZ_OPTIONS="-jobs=2 -workers=2").
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}
shift || true
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    targets=($(ls fuzz/corpus))
fi
scripts/setup.sh test clang-14 libclang-rt-14-dev llvm-14
cmake -S . -B build/fuzz -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DZELVANOR_FUZZ=ON -DZELVANOR_TESTS=OFF >/dev/null
cmake --build build/fuzz -j "$(nproc)" --target fuzz
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
status=0
for target in "${targets[@]}"; do
    # Absolute paths, the program's too (-fork and -jobs start it again): some
    # targets work in a scratch directory of their own.
    work=$PWD/build/fuzz/work/$target
    found=$PWD/build/fuzz/found/$target
    mkdir -p "$work" "$found"
    options=()
    [ -f "fuzz/$target.options" ] && read -r -a options <"fuzz/$target.options"
    echo "== $target for $seconds s"
    # The whole output (the programs' own lines too) goes to found/TARGET.log;
    # its end, with libFuzzer's statistics or report, is shown.
    "$PWD/build/fuzz/fuzz/fuzz_$target" -max_total_time="$seconds" -artifact_prefix="$found/" \
        -print_final_stats=1 "${options[@]}" ${FUZZ_OPTIONS:-} \
        "$work" "$PWD/fuzz/corpus/$target" >"$found.log" 2>&1 || status=1
    grep -v '^zelvanor' "$found.log" | tail -n 30
done
exit $status
