#!/usr/bin/env bash
# Builds zelvanor-hall (release) and runs a hall of fame on the shipped data,
# with its database in build/hall.sqlite: http://127.0.0.1:8023/ unless other
# options are given (they go to zelvanor-hall; see zelvanor-hall --help).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
scripts/setup.sh
scripts/build-quietly.sh . build -DCMAKE_BUILD_TYPE=Release -DZELVANOR_TESTS=OFF
exec "$root/build/hall/zelvanor-hall" --database "$root/build/hall.sqlite" --pack "$root/build/data" "$@"
