#!/usr/bin/env bash
# The shipped pack as the level tool judges it: every level cleared, no ball
# that circles for ever in any of forty runs nor in the orbit search's ghost
# balls, and the difficulty rising through the pack within the dip allowed.
# The runs keep their fixed seeds (1 to 40), so the table is the same on every
# machine; the ghosts do not depend on seeds.
#
# Levels 7, 8 and 11 are the first pack's, kept as they were for the recorded
# games, and the ghosts find balls that circle in all three (a frozen ball in
# 8 and 11): until they are changed, their ghost orbits alone are let through
# and named; a circling ball in one of their runs still fails. The whole table
# is printed when the pack fails.
# Usage: tests/pack_check_test.sh LEVEL_TOOL DATA_DIR
set -uo pipefail
tool="$1"
levels=("$2"/niveaux/niveau.0[0-9][0-9])
[ ${#levels[@]} -eq 50 ] || { echo "FAIL: ${#levels[@]} levels in $2/niveaux, not 50"; exit 1; }
out="$(mktemp)"
trap 'rm -f "$out"' EXIT
"$tool" check --runs 40 --rising "${levels[@]}" >"$out" 2>&1
status=$?
kept='niveau\.0(07|08|11)'
# Those levels' lines when only the ghosts found the circling ball.
known="^[^ ]*${kept}: \"[^\"]*\" ball can circle: [0-9]+ orbits of [0-9]+ ghosts[^,]*, in 0 of "
knownRow="^[^ ]*${kept} .*BALL CAN CIRCLE: [0-9]+ orbits of ghosts[^,]*, in 0 runs,"
faults="$(grep -E 'cannot be cleared|ball can circle|falls more|cannot read|worker|bytes, a level' "$out" |
    grep -v -E "$known")"
if [ -n "$faults" ] || { [ $status -ne 0 ] && ! grep -q -E "$known" "$out"; }; then
    cat "$out"
    echo "FAIL: the pack, exit $status"
    exit 1
fi
grep -E 'CIRCLE|CANNOT' "$out" | grep -v -E "$knownRow" | grep -q . &&
    { cat "$out"; echo "FAIL: a verdict the exit code missed"; exit 1; }
grep -E "$known" "$out" | sed 's/^/known: /'
echo "the pack: 50 levels cleared, no ball circling in 40 runs each nor in the ghosts' orbits" \
     "(but for levels 7, 8 and 11), difficulty rising"
