#!/usr/bin/env bash
# The headless timedemo of recorded games, in passes per second, beside the
# bound the game's own benchmark gives in the same run: one CopyPage plus one
# busy pass of play (bench_script_game). Target: a timedemo pass costs at
# most twice that bound.
# Usage: bench/timedemo.sh [build dir] [recordings...]
# Defaults: build-bench, every demos/*.zrec. The build needs -DZELVANOR_BENCH=ON.
# Each game runs five times; its line gives the median.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(realpath "${1:-$root/build-bench}")"
shift || true
demos=("$@")
[ ${#demos[@]} -eq 0 ] && demos=("$root"/demos/*.zrec)

median() {  # the median real time of a benchmark, in ns
    awk -F, -v name="\"$1_median\"" '$1 == name { print $3 }' "$build/bench-game.csv"
}
"$build/bench/bench_script_game" --benchmark_format=csv --benchmark_repetitions=5 \
    --benchmark_report_aggregates_only=true >"$build/bench-game.csv" 2>/dev/null
pass="$(median BM_PlayPass)"
copy="$(median BM_CopyPage)"
bound="$(awk -v p="$pass" -v c="$copy" 'BEGIN { print p + c }')"
printf 'bound: busy pass %.0f ns + CopyPage %.0f ns = %.0f ns (%.0f passes per second)\n' \
    "$pass" "$copy" "$bound" "$(awk -v b="$bound" 'BEGIN { print 1e9 / b }')"
# Each game five times: its median passes per second (a short game runs for a
# few milliseconds, where one run is at the mercy of the machine).
for demo in "${demos[@]}"; do
    file="$(realpath "$demo")"
    pps="$(for _ in 1 2 3 4 5; do
        (cd "$build/data" && "$build/game/zelvanor" --timedemo "$file") |
            sed -n 's/.*passes per second \([0-9.]*\),.*/\1/p'
    done | sort -g | sed -n 3p)"
    awk -v name="$(basename "$demo")" -v pps="$pps" -v b="$bound" 'BEGIN {
        ns = 1e9 / pps
        printf "%-14s %8.0f passes per second, %6.0f ns a pass, %.2f x the bound (target <= 2)\n",
               name, pps, ns, ns / b }'
done
