#!/usr/bin/env bash
# What a viewer's seek costs: a seek is a run without a screen from the
# recording's start (a seek back) or from where the viewer is (forward) up to
# the pass it lands on, so its longest is a headless run to the last second
# of the game. This gives, for each recording, the seconds --timedemo --until
# reports for its half and for its last second (the session's checks of the
# data files included, as a seek back makes them again). Target: under 0.1 s
# for a ten-minute game (demos/timeup.zrec) on the desktop.
# Usage: bench/seek.sh [build dir] [recordings...]
# Defaults: build/rel, demos/timeup.zrec and the corpus. Each seek runs five
# times; its line gives the median.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(realpath "${1:-$root/build/rel}")"
shift || true
demos=("$@")
[ ${#demos[@]} -eq 0 ] && demos=("$root"/demos/timeup.zrec "$root"/demos/corpus/*.zrec)

for demo in "${demos[@]}"; do
    file="$(realpath "$demo")"
    passes="$("$build/game/zelvanor" --info "$file" | sed -n 's/^length: \([0-9]*\) passes.*/\1/p')"
    last=$((passes / 70 - 1))
    line="$(basename "$demo") $passes passes:"
    for until in $((last / 2)) $last; do
        seconds="$(for _ in 1 2 3 4 5; do
            (cd "$build/data" && "$build/game/zelvanor" --timedemo "$file" --until "$until") |
                sed -n 's/.*seconds \([0-9.]*\),.*/\1/p'
        done | sort -g | sed -n 3p)"
        line+="$(printf ' to %d:%02d %s s;' $((until / 60)) $((until % 60)) "$seconds")"
    done
    echo "$line"
done
