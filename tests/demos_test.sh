#!/usr/bin/env bash
# The regression suite of recorded games: each game of demos/ and of its
# corpus of long games (demos/corpus/) is replayed without a window, as a
# player runs it (from another directory, the file named relative to it, the
# game directory set up from the data), and must end where it ended when it
# was recorded (its score, level, lives and screen, as the expected.txt
# beside it lists them), under the rules they were recorded with (a replay
# under others says so on stderr), and --info says of each demo what
# demos/info.txt holds. A game recorded the same way
# leaves one file, which replays. Then bad recordings, and recordings onto
# paths that cannot be written, must be refused with one line on stderr and
# exit code 1.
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
# The player's own places, and the directory the player is in.
export XDG_DATA_HOME="$work/share" XDG_CONFIG_HOME="$work/config"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
gamedir="$work/share/zelvanor"
elsewhere="$work/elsewhere"
mkdir -p "$elsewhere/demos/corpus"
cp "$demos"/*.zrec "$elsewhere/demos/"
cp "$demos"/corpus/*.zrec "$elsewhere/demos/corpus/"
first=""
# The games a list names, from demos/ or its corpus of long games (made by
# the computer player and in the browser): DIR is demos or demos/corpus.
replay_listed() {
    local dir=$1 count=0
    while read -r name expected; do
        case "$name" in "#"* | "") continue ;; esac
        [ -z "$first" ] && first="$demos/$name.zrec"
        count=$((count + 1))
        # Display options given for a replay hold for that run only.
        line="$(cd "$elsewhere" && "$game" --data "$work/data" --timedemo "$dir/$name.zrec" \
            --rate 200 --scale 3 2>"$work/stderr")"
        status=$?
        echo "$dir/$name: $line"
        if [ "$status" != 0 ]; then
            fail "$dir/$name: exit code $status: $(cat "$work/stderr")"
        elif [ "${line#*score }" != "$expected" ]; then
            fail "$dir/$name: ends with score ${line#*score }; recorded: score $expected"
        elif [ -s "$work/stderr" ]; then
            fail "$dir/$name: $(cat "$work/stderr") (record the demos again: scripts/record-demos.sh)"
        fi
        [ "$dir" = demos ] || continue
        # What it says of itself.
        told="$(cd "$elsewhere" && "$game" --info "$dir/$name.zrec" 2>&1)"
        kept="$(awk -v name="== $name" '$0 == name { on = 1; next } /^== / { on = 0 } on' \
            "$demos/info.txt")"
        if [ -z "$kept" ]; then
            fail "$name: not in $demos/info.txt"
        elif [ "$told" != "$kept" ]; then
            fail "$name: --info says otherwise than $demos/info.txt: $(diff <(echo "$kept") <(echo "$told") | tr '\n' ' ')"
        fi
    done <"$elsewhere/$dir/expected.txt"
    [ "$count" -gt 0 ] || fail "no recorded game in $dir/expected.txt"
}
cp "$demos/expected.txt" "$elsewhere/demos/"
cp "$demos/corpus/expected.txt" "$elsewhere/demos/corpus/"
replay_listed demos
replay_listed demos/corpus
[ -e "$gamedir/zelvanor.top" ] && fail "a replay wrote the score file"
[ -e "$work/config/zelvanor/zelvanor.conf" ] && fail "a replay kept its display options"

# A game played with the sound off on a machine without a sound card says
# nothing: the sound system is asked for nothing until the first tone.
out="$(cd "$elsewhere" && SDL_AUDIODRIVER=no-such-card "$game" --data "$work/data" \
    --replay "demos/esc.zrec" --rate 1000 2>"$work/stderr")"
status=$?
if [ "$status" != 0 ] || [ -s "$work/stderr" ] || [ -n "$out" ]; then
    fail "a silent game without a sound card: exit code $status: $(cat "$work/stderr") $out"
fi

# A game recorded from another directory into a relative path, ended as a
# closed window ends it (SDL turns SIGTERM into a quit): one file, no file
# aside left behind, and its timedemo reaches the recorded end.
(cd "$elsewhere" && exec "$game" --data "$work/data" --record game.zrec 2>"$work/record.stderr") &
pid=$!
for _ in $(seq 1 300); do
    [ "$(readlink "/proc/$pid/cwd")" = "$gamedir" ] && break
    sleep 0.1
done
sleep 3
kill -TERM "$pid"
wait "$pid"
status=$?
listed="$(cd "$elsewhere" && ls -A | tr '\n' ' ')"
if [ "$status" != 0 ] || [ "$listed" != "demos game.zrec " ]; then
    fail "a recorded game: exit code $status, files: $listed$(cat "$work/record.stderr")"
else
    line="$(cd "$elsewhere" && "$game" --data "$work/data" --timedemo game.zrec 2>"$work/stderr")"
    status=$?
    echo "a game recorded here: $line"
    [ "$status" = 0 ] || fail "a game recorded here: exit code $status: $(cat "$work/stderr")"
    # Of the newest format, it says what it was played on and by what rules.
    told="$(cd "$elsewhere" && "$game" --info game.zrec 2>&1)"
    for item in "format: 5" "rules: [1-9][0-9]*" "levels: [1-9][0-9]* level files, checksum [0-9a-f]\{16\}" \
        "taken over from a replay: no"; do
        grep -qx "$item" <<<"$told" || fail "a game recorded here: --info lacks '$item': $told"
    done
fi

# --record onto what cannot take the file: told at once, before any game.
for path in "$elsewhere/demos" "$elsewhere/none/game.zrec"; do
    out="$(cd "$elsewhere" && timeout 60 "$game" --data "$work/data" --record "$path" 2>"$work/stderr")"
    status=$?
    lines="$(wc -l <"$work/stderr")"
    if [ "$status" != 1 ] || [ "$lines" != 1 ] || [ -n "$out" ] ||
        ! grep -q "cannot write the recording $path: " "$work/stderr"; then
        fail "--record $path: exit code $status, $lines lines on stderr: $(cat "$work/stderr") $out"
    else
        echo "--record $path: $(cat "$work/stderr")"
    fi
done
listed="$(cd "$elsewhere" && ls -A | tr '\n' ' ')"
[ "$listed" = "demos game.zrec " ] || fail "a refused --record left files: $listed"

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
