#!/usr/bin/env bash
# The level checker on the whole shipped pack at 10 runs a level, in one
# process and in one a core: wall and processor seconds (target: well under
# a minute of wall time on a 2-core machine).
# Usage: bench/checker_pack.sh [build directory]   (default build, the release ./play makes)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(realpath "${1:-$root/build}")"
cmake --build "$build" -j2 --target zelvanor-levels zelvanor_data >/dev/null
cd "$build/data"
for jobs in 1 "$(nproc)"; do
    TIMEFORMAT="jobs $jobs: wall %R s, user %U s, system %S s"
    time "$build/tools/zelvanor-levels" check --jobs "$jobs" niveaux/niveau.* >/dev/null
done
