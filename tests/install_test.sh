#!/usr/bin/env bash
# The installation, as a player's machine gets it: `cmake --install` into a
# temporary DESTDIR, its files and their places, the desktop entries, metainfo
# and manual pages checked with the freedesktop and man tools, then the first
# starts of the installed programs in a fresh HOME, from another directory.
# Usage: install_test.sh BUILD_DIR
set -uo pipefail
build="$1"
work="$(mktemp -d)"
running=()
cleanup() {
    for pid in "${running[@]}"; do
        kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
    done
    rm -rf "$work"
}
trap cleanup EXIT
failures=0
check() {  # check DESCRIPTION COMMAND...
    local what="$1"
    shift
    if ! "$@"; then
        echo "FAIL: $what" >&2
        failures=$((failures + 1))
    fi
}
quiet() {  # quiet COMMAND...: succeeds and says nothing
    local out
    out="$("$@" 2>&1)" || { echo "$out" >&2; return 1; }
    [ -z "$out" ] || { echo "$out" >&2; return 1; }
}

root="$work/root"
if ! DESTDIR="$root" cmake --install "$build" --prefix /usr >"$work/install.log" 2>&1; then
    cat "$work/install.log" >&2
    echo "FAIL: cmake --install" >&2
    exit 1
fi

# ---------------------------------------------------------------- files and places
data=usr/share/games/zelvanor
for path in usr/games/zelvanor usr/games/zelvanor-editor usr/games/zelvanor-levels \
    usr/games/zelvanor-hall usr/lib/games/zelvanor/zelvanor-hall-verify; do
    check "$path is an installed program" test -x "$root/$path" -a -f "$root/$path"
done
for path in briks.pcx tamizo.pcx film/film.001 film/film.013 fonds/data.001 fonds/data.010 \
    niveaux/niveau.001 niveaux/niveau.030; do
    check "$data/$path installed" test -s "$root/$data/$path"
done
check "only /usr is written" test "$(ls -A "$root")" = usr
check "no build stamps or dot files" test -z "$(find "$root" -name '.*')"
check "the data generator stays in the build" test ! -e "$root/usr/games/zelvanor-datagen"
check "the hall's worker is no program on the PATH" test ! -e "$root/usr/games/zelvanor-hall-verify"
for page in zelvanor zelvanor-editor zelvanor-levels zelvanor-hall; do
    check "manual page $page(6) installed" test -s "$root/usr/share/man/man6/$page.6.gz"
done
check "copyright installed" test -s "$root/usr/share/doc/zelvanor/copyright"
unit="$root/usr/lib/systemd/system/zelvanor-hall.service"
check "the hall's systemd unit installed" test -s "$unit"
check "the unit starts the installed server" \
    grep -q '^ExecStart=/usr/games/zelvanor-hall --listen' "$unit"
check "the reverse proxy's example installed" \
    test -s "$root/usr/share/doc/zelvanor/examples/zelvanor-hall.nginx.conf"

# Each icon a PNG of its size: the width and height of its header.
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{print $3*256+$4 "x" $7*256+$8}'; }
desktops=("$root"/usr/share/applications/*.desktop)
check "two desktop entries" test "${#desktops[@]}" -eq 2
for desktop in "${desktops[@]}"; do
    name="$(basename "$desktop")"
    check "$name validates" quiet desktop-file-validate "$desktop"
    command="$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")"
    check "$name starts an installed program ($command)" test -x "$root/usr/games/$command"
    icon="$(sed -n 's/^Icon=//p' "$desktop")"
    for size in 32 48 64 128 256; do
        file="$root/usr/share/icons/hicolor/${size}x${size}/apps/$icon.png"
        check "$name icon at $size px" test "$(png_size "$file" 2>/dev/null)" = "${size}x${size}"
    done
done
metainfo=("$root"/usr/share/metainfo/*.metainfo.xml)
check "metainfo validates" appstreamcli validate --no-net "${metainfo[0]}" >/dev/null
launchable="$(sed -n 's/.*<launchable type="desktop-id">\(.*\)<.*/\1/p' "${metainfo[0]}")"
check "metainfo launches a desktop entry" test -f "$root/usr/share/applications/$launchable"

# Manual pages render without a warning, with their sections.
for page in "$root"/usr/share/man/man6/*.6.gz; do
    name="$(basename "$page" .6.gz)"
    warnings="$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)"
    check "$name(6) renders without warnings" test -z "$warnings"
    [ -z "$warnings" ] || echo "$warnings" >&2
    text="$(LC_ALL=C.UTF-8 MANWIDTH=80 man -E UTF-8 -l "$page" 2>/dev/null)"
    for section in NAME SYNOPSIS DESCRIPTION "EXIT STATUS" "SEE ALSO"; do
        check "$name(6) has $section" grep -q "^$section" <<<"$text"
    done
done

# Every option a program's --help lists is told in its manual page (read in
# its source, where no line break or hyphen of the rendering falls in a name).
for program in zelvanor zelvanor-editor; do
    options="$("$root/usr/games/$program" --help | sed -n 's/^  \(--[a-z-]*\).*/\1/p')"
    check "$program --help lists its options" test -n "$options"
    source="$(gzip -dc "$root/usr/share/man/man6/$program.6.gz")"
    for option in $options; do
        check "$program(6) tells $option" grep -qF -- "${option//-/\\-}" <<<"$source"
    done
done

# ---------------------------------------------------------------- first starts
home="$work/home"
mkdir -p "$home" "$work/elsewhere"
gamedir="$home/.local/share/zelvanor"
conf="$home/.config/zelvanor/zelvanor.conf"

# start NAME PROGRAM [ARGS]: the installed program in the background, from
# another directory, with nothing of this machine's environment but the
# sanitizers' settings; SDL's dummy drivers stand for the window and sound.
start() {
    local name="$1"
    shift
    (cd "$work/elsewhere" && exec env -i HOME="$home" PATH=/usr/bin:/bin \
        SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
        ASAN_OPTIONS="${ASAN_OPTIONS:-}" UBSAN_OPTIONS="${UBSAN_OPTIONS:-}" \
        "$root/usr/games/$@" 2>"$work/$name.stderr") &
    pid=$!
    running+=("$pid")
}
# Running in the game directory and still there a second later: set up, and
# waiting on its first screen.
settled() {
    local pid="$1" name="$2"
    for _ in $(seq 1 600); do
        if ! kill -0 "$pid" 2>/dev/null; then
            echo "$name ended early:" >&2
            cat "$work/$name.stderr" >&2
            return 1
        fi
        [ "$(readlink "/proc/$pid/cwd")" = "$gamedir" ] && break
        sleep 0.1
    done
    sleep 1
    kill -0 "$pid" 2>/dev/null && [ "$(readlink "/proc/$pid/cwd")" = "$gamedir" ]
}
stop() {
    kill "$1" 2>/dev/null
    wait "$1" 2>/dev/null
}

# The first start of the game sets up the game directory and keeps the scale.
start game zelvanor --scale 2
check "the game starts in its game directory" settled "$pid" game
stop "$pid"
check "the game directory holds the sprite sheet" test -s "$gamedir/briks.pcx"
check "the game directory holds the levels" test -s "$gamedir/niveaux/niveau.030"
check "the game directory lists what was shipped" grep -q '  niveaux/niveau.001$' "$gamedir/.shipped"
check "the first start is quiet" test ! -s "$work/game.stderr"
check "the scale given is kept" grep -qx 'scale = 2' "$conf"

# A recorded game replayed by the installed game from another directory,
# named by its absolute path, to the end the suite expects; its display
# options are not kept. A game recorded there into a relative path leaves
# exactly that one file, which replays.
demos="$(cd "$(dirname "$0")/../demos" && pwd)"
cp "$conf" "$work/conf.before-replay"
in_elsewhere() {
    (cd "$work/elsewhere" && exec env -i HOME="$home" PATH=/usr/bin:/bin \
        SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
        ASAN_OPTIONS="${ASAN_OPTIONS:-}" UBSAN_OPTIONS="${UBSAN_OPTIONS:-}" "$@")
}
expected="$(sed -n 's/^esc //p' "$demos/expected.txt")"
line="$(in_elsewhere "$root/usr/games/zelvanor" --timedemo "$demos/esc.zrec" --rate 200 \
    2>"$work/timedemo.stderr")"
check "the installed game replays from another directory ($line$(cat "$work/timedemo.stderr"))" \
    test "${line#*score }" = "$expected"
check "a replay keeps no display option" cmp -s "$conf" "$work/conf.before-replay"
start record zelvanor --record game.zrec
check "the game records from another directory" settled "$pid" record
sleep 2
stop "$pid"
check "a recording leaves one file ($(ls -A "$work/elsewhere" | tr '\n' ' '))" \
    test "$(ls -A "$work/elsewhere")" = game.zrec
line="$(in_elsewhere "$root/usr/games/zelvanor" --timedemo game.zrec 2>"$work/replay.stderr")"
check "the recorded game replays ($line$(cat "$work/replay.stderr"))" \
    test -n "$line" -a ! -s "$work/replay.stderr"
rm -f "$work/elsewhere/game.zrec"

# The player changes level 1 and makes level 51; the settings file gets
# broken. The editor keeps both levels, names the changed one, says one line
# about the settings and leaves them as they are.
printf 'my level' >"$gamedir/niveaux/niveau.001"
printf 'my new level' >"$gamedir/niveaux/niveau.051"
printf 'scale = huge\n' >"$conf"
cp "$conf" "$work/conf.before"
start editor zelvanor-editor
check "the editor starts in the game directory" settled "$pid" editor
stop "$pid"
check "the changed level is kept" grep -qx 'my level' "$gamedir/niveaux/niveau.001"
check "the player's level is kept" grep -qx 'my new level' "$gamedir/niveaux/niveau.051"
check "the changed level is named" grep -q 'kept .*niveaux/niveau.001' "$work/editor.stderr"
check "the broken settings are named" grep -q 'zelvanor.conf' "$work/editor.stderr"
check "two lines in all" test "$(wc -l <"$work/editor.stderr")" -eq 2
check "the broken settings are left as they are" cmp -s "$conf" "$work/conf.before"

# The installed hall, from another directory: it finds the shipped data and
# its worker beside it, and keeps a demo it replayed itself.
port=$((20000 + RANDOM % 20000))
# Started as the background job itself, so that $! is the hall and stop ends it.
start hall zelvanor-hall --listen "127.0.0.1:$port" --database "$work/hall.sqlite" \
    >"$work/hall.stdout"
hall=$pid
for _ in $(seq 1 100); do grep -q listening "$work/hall.stdout" 2>/dev/null && break; sleep 0.1; done
answer="$(in_elsewhere "$root/usr/games/zelvanor-hall" send "$demos/level1.zrec" \
    --to "http://127.0.0.1:$port" 2>&1)"
check "the installed hall keeps a game it replayed ($answer $(tail -n 3 "$work/hall.stderr"))" \
    grep -q '"stored":"new"' <<<"$answer"
stop "$hall"

# Good settings are read, and an option overrides and joins them.
printf 'scale = 3\nfullscreen = no\n' >"$conf"
start game2 zelvanor --rate 35
check "the game starts again" settled "$pid" game2
stop "$pid"
check "the kept scale stays" grep -qx 'scale = 3' "$conf"
check "the rate given is kept" grep -qx 'rate = 35' "$conf"

if [ "$failures" -ne 0 ]; then
    echo "$failures failure(s)" >&2
    exit 1
fi
echo "install: all checks passed"
