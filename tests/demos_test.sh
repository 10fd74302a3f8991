#!/usr/bin/env bash
# The regression suite of recorded games: each game of demos/ is replayed
# without a window and must end where it ended when it was recorded (its
# score, level, lives and screen, as demos/expected.txt lists them). Then bad
# recordings must be refused with one line on stderr and exit code 1.
# Usage: tests/demos_test.sh GAME DATA_DIR DEMOS_DIR
set -uo pipefail
game="$1"
data="$2"
demos="$3"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }

# A copy of the data: a replay must leave it as it was (no score file written).
cp -r "$data" "$work/data"
rm -f "$work/data/zelvanor.top"
first=""
while read -r name expected; do
    case "$name" in "#"* | "") continue ;; esac
    [ -z "$first" ] && first="$demos/$name.zrec"
    line="$(cd "$work/data" && "$game" --timedemo "$demos/$name.zrec" 2>"$work/stderr")"
    status=$?
    echo "$name: $line"
    if [ "$status" != 0 ]; then
        fail "$name: exit code $status: $(cat "$work/stderr")"
    elif [ "${line#*score }" != "$expected" ]; then
        fail "$name: ends with score ${line#*score }; recorded: score $expected"
    fi
done <"$demos/expected.txt"
[ -n "$first" ] || fail "no recorded game in $demos/expected.txt"
[ -e "$work/data/zelvanor.top" ] && fail "a replay wrote the score file"

# Each bad recording: exit code 1, exactly one line on stderr, nothing on stdout.
refused() {
    local what="$1" pattern="$2" dir="$3" file="$4"
    out="$(cd "$dir" && "$game" --timedemo "$file" 2>"$work/stderr")"
    status=$?
    lines="$(wc -l <"$work/stderr")"
    if [ "$status" != 1 ] || [ "$lines" != 1 ] || [ -n "$out" ]; then
        fail "$what: exit code $status, $lines lines on stderr: $(cat "$work/stderr") $out"
    elif ! grep -q -- "$pattern" "$work/stderr"; then
        fail "$what: $(cat "$work/stderr")"
    else
        echo "$what: $(cat "$work/stderr")"
    fi
}
size="$(stat -c %s "$first")"
head -c $((size / 2)) "$first" >"$work/cut.zrec"
refused "a cut recording" "cut short or damaged" "$work/data" "$work/cut.zrec"
cp "$first" "$work/damaged.zrec"
printf '\x55' | dd of="$work/damaged.zrec" bs=1 seek=$((size / 3)) conv=notrunc 2>/dev/null
refused "a damaged recording" "cut short or damaged" "$work/data" "$work/damaged.zrec"
refused "a level file" "not a Zelvanor recording" "$work/data" "$work/data/niveaux/niveau.001"
refused "no file" "No such file" "$work/data" "$work/none.zrec"
# Other data: one byte of the first level changed.
printf '\x01' | dd of="$work/data/niveaux/niveau.001" bs=1 seek=100 conv=notrunc 2>/dev/null
refused "other data" "recorded on other data: niveaux/niveau.001" "$work/data" "$first"
exit $failed
