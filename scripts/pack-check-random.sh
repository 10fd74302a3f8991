#!/usr/bin/env bash
# The whole level pack checked with seeds drawn from the clock, for the level
# designers: tuning a level until seeds 1 to N look right proves nothing about
# the others. The first seed is printed first, so that a run that shows a
# fault can be played again with `zelvanor-levels check --seed SEED`.
# Usage: scripts/pack-check-random.sh [build directory] [runs]
#        (default build, the release ./play makes; 200 runs a level)
# SEED=N in the environment replays a draw; extra check options go in CHECK_OPTIONS.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(realpath "${1:-$root/build}")"
runs="${2:-200}"
cmake --build "$build" -j6 --target zelvanor-levels >/dev/null
# From 1 to 4000000000 - runs, as the check accepts.
seed="${SEED:-$(( ($(date +%s%N) / 1000) % (4000000000 - runs) + 1 ))}"
echo "seed $seed ($runs runs a level: seeds $seed to $(( seed + runs - 1 )))"
cd "$root"
# shellcheck disable=SC2086
exec "$build/tools/zelvanor-levels" check --runs "$runs" --seed "$seed" ${CHECK_OPTIONS:-} \
    data/levels/[0-9][0-9][0-9].txt
