#!/usr/bin/env bash
# The shipped pack as the level tool judges it: every level cleared, no ball
# that circles for ever in any of forty runs nor in the orbit search's ghost
# balls, and the difficulty rising through the pack within the dip allowed.
# The runs keep their fixed seeds (1 to 40), so the table is the same on every
# machine; the ghosts do not depend on seeds. The whole table is printed when
# the pack fails.
# Usage: tests/pack_check_test.sh LEVEL_TOOL DATA_DIR
set -uo pipefail
tool="$1"
levels=("$2"/niveaux/niveau.0[0-9][0-9])
[ ${#levels[@]} -eq 50 ] || { echo "FAIL: ${#levels[@]} levels in $2/niveaux, not 50"; exit 1; }
out="$(mktemp)"
trap 'rm -f "$out"' EXIT
"$tool" check --runs 40 --rising "${levels[@]}" >"$out" 2>&1
status=$?
faults="$(grep -E 'cannot be cleared|ball can circle|falls more|cannot read|worker|bytes, a level' "$out")"
if [ -n "$faults" ] || [ $status -ne 0 ]; then
    cat "$out"
    echo "FAIL: the pack, exit $status"
    exit 1
fi
grep -q -E 'CIRCLE|CANNOT' "$out" && { cat "$out"; echo "FAIL: a verdict the exit code missed"; exit 1; }
echo "the pack: 50 levels cleared, no ball circling in 40 runs each nor in the ghosts' orbits," \
     "difficulty rising"
