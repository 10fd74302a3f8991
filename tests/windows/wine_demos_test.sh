#!/usr/bin/env bash
# The recorded games of demos/ and of its corpus of long games (made by the
# computer player and in the browser), replayed by the Windows game under
# Wine: each must end where it ended when it was recorded (score, level,
# lives and screen, as the expected.txt beside it lists them), so the random
# draws and the arithmetic are the same on both. The game runs as a player's
# does: from another directory, its game directory %APPDATA%\Zelvanor set up
# from the data, which a replay leaves without a score file.
# Usage: tests/windows/wine_demos_test.sh RUN GAME DATA_DIR DEMOS_DIR
#   RUN   the program that runs a Windows program (packaging/windows/wine-run.sh)
set -uo pipefail
run=$1
game=$2
data=$3
demos=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }
# A Windows name for a file here: Wine's drive Z: is the root.
windows() { printf 'Z:%s' "${1//\//\\}"; }

gamedir=$("$run" --appdata-of-prefix)/Zelvanor
rm -rf "$gamedir"
elsewhere=$work/elsewhere
mkdir -p "$elsewhere/demos/corpus"
cp "$demos"/*.zrec "$demos/expected.txt" "$elsewhere/demos/"
cp "$demos"/corpus/*.zrec "$demos/corpus/expected.txt" "$elsewhere/demos/corpus/"
# The games a list names: DIR is demos or demos/corpus.
replay_listed() {
    local dir=$1 count=0
    while read -r name expected; do
        case "$name" in "#"* | "") continue ;; esac
        line=$(cd "$elsewhere" && "$run" "$game" --data "$(windows "$data")" --timedemo "$dir/$name.zrec" \
            --rate 200 --scale 3 2>"$work/stderr" | tr -d '\r')
        status=$?
        echo "$dir/$name: $line"
        count=$((count + 1))
        if [ "$status" != 0 ]; then
            fail "$dir/$name: exit code $status: $(cat "$work/stderr")"
        elif [ "${line#*score }" != "$expected" ]; then
            fail "$dir/$name: ends with score ${line#*score }; recorded: score $expected"
        fi
    done <"$elsewhere/$dir/expected.txt"
    [ "$count" -gt 0 ] || fail "no recorded game in $dir/expected.txt"
}
replay_listed demos
replay_listed demos/corpus
[ -e "$gamedir/briks.pcx" ] || fail "no game directory set up in $gamedir"
[ -e "$gamedir/zelvanor.top" ] && fail "a replay wrote the score file"
rm -rf "$gamedir"
exit $failed
