#!/usr/bin/env bash
# The level checker's orbit search alone (`zelvanor-levels orbits`) over the
# whole shipped pack, in one thread and in one a core: wall and processor
# seconds (target: a few seconds of wall time).
# Usage: bench/checker_orbits.sh [build directory]   (default build, the release ./play makes)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(realpath "${1:-$root/build}")"
cmake --build "$build" -j2 --target zelvanor-levels >/dev/null
cd "$root"
for jobs in 1 "$(nproc)"; do
    TIMEFORMAT="jobs $jobs: wall %R s, user %U s, system %S s"
    # Exit 1 when a level's ball can circle: a finding, not a failure of the bench.
    time "$build/tools/zelvanor-levels" orbits --jobs "$jobs" data/levels/[0-9][0-9][0-9].txt >/dev/null || true
done
