#!/usr/bin/env bash
# The Windows zip as a player gets it: what it holds, programs that need no
# DLL but SDL2.dll and the system's, and its programs unpacked and started
# under Wine: a UTF-8 name given to the level tool, the game directory
# %APPDATA%\Zelvanor set up from the data beside the program, a level the
# player changed kept at the next start, and with a file "portable" beside
# the program everything in the folder Zelvanor beside it.
# Usage: tests/windows/wine_zip_test.sh RUN ZIP DEMOS_DIR
set -uo pipefail
run=$1
zip=$2
demos=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }

[ -f "$zip" ] || { echo "FAIL: no $zip (scripts/build-windows.sh makes it)"; exit 1; }
folder=$(basename "$zip" .zip)
(cd "$work" && cmake -E tar xf "$zip") || { echo "FAIL: $zip does not unpack"; exit 1; }
game=$work/$folder
for file in zelvanor.exe zelvanor-editor.exe zelvanor-levels.exe SDL2.dll data/briks.pcx data/niveaux/niveau.001 \
    manuel/manual.md LISEZMOI.txt README.txt licences/Zelvanor.txt licences/SDL2.txt licences/mingw-w64.txt \
    licences/gcc-runtime.txt; do
    [ -f "$game/$file" ] || fail "the zip lacks $file"
done
[ "$(find "$game" -name '.*' | wc -l)" = 0 ] || fail "the zip holds dot files: $(find "$game" -name '.*')"
# Nothing to install: the C++ run-time linked in, SDL2.dll beside.
for program in zelvanor zelvanor-editor zelvanor-levels; do
    dlls=$(x86_64-w64-mingw32-objdump -p "$game/$program.exe" | sed -n 's/^\s*DLL Name: //p' | tr 'A-Z' 'a-z')
    others=$(grep -Ev '^(sdl2\.dll|kernel32\.dll|msvcrt\.dll|user32\.dll|shell32\.dll|ole32\.dll|advapi32\.dll|api-ms-win-.*\.dll)$' <<<"$dlls")
    [ -z "$others" ] || fail "$program.exe needs $(echo $others)"
done

# Each program names itself and its version in its resources (Explorer's
# properties, the task manager), as the window's title and the notes name it.
version=${folder#zelvanor-}
version=${version%-win64}
for named in "zelvanor:Zelvanor" "zelvanor-editor:Zelvanor Level Editor" "zelvanor-levels:Zelvanor level tool"; do
    program=${named%%:*}
    words=$(strings -e l "$game/$program.exe")
    for word in "${named#*:}" "$program.exe" "$version"; do
        grep -qxF -- "$word" <<<"$words" || fail "$program.exe's version resource lacks '$word'"
    done
done
grep -q '^Source: https\?://' "$game/licences/Zelvanor.txt" || fail "licences/Zelvanor.txt has no Source: address"
grep -q '^License: [A-Za-z]' "$game/licences/Zelvanor.txt" || fail "licences/Zelvanor.txt names no licence"

# --help in a command prompt, and in a message box when nobody started it
# from one: where the settings and the screenshots are, in Windows' words.
box=$work/box.txt
for program in zelvanor zelvanor-editor; do
    help=$("$run" "$game/$program.exe" --help 2>&1 | tr -d '\r')
    grep -qF 'Usage: '"$program"'.exe' <<<"$help" || fail "$program.exe --help in a console: $help"
    grep -qF '%APPDATA%\Zelvanor\zelvanor.conf' <<<"$help" || fail "$program.exe --help does not name the settings' place"
    rm -f "$box"
    ZELVANOR_MESSAGE_BOX_FILE=$box "$run" "$game/$program.exe" --help >"$work/out" 2>&1 ||
        fail "$program.exe --help without a console fails"
    [ ! -s "$work/out" ] || fail "$program.exe --help without a console wrote: $(cat "$work/out")"
    [ "$(head -n 1 "$box" 2>/dev/null)" = information ] && grep -qF 'zelvanor-NNN.png in %APPDATA%\Zelvanor' "$box" ||
        fail "$program.exe --help without a console shows no box with the usage: $(cat "$box" 2>/dev/null)"
done

# Without its data folder, started from Explorer: the reason in a message
# box, with advice for Windows, and no window.
bare=$work/bare
mkdir -p "$bare"
cp "$game/zelvanor.exe" "$game/zelvanor-editor.exe" "$game/SDL2.dll" "$bare/"
for named in "zelvanor:Zelvanor" "zelvanor-editor:Zelvanor Level Editor"; do
    program=${named%%:*}
    rm -f "$box"
    (cd "$bare" && ZELVANOR_MESSAGE_BOX_FILE=$box "$run" "$bare/$program.exe" >/dev/null 2>&1)
    status=$?
    [ $status = 1 ] || fail "$program.exe without its data ends with $status, not 1"
    shown=$(tr -d '\r' <"$box" 2>/dev/null)
    [ "$(sed -n 1p <<<"$shown")" = error ] && [ "$(sed -n 2p <<<"$shown")" = "${named#*:}" ] ||
        fail "$program.exe without its data shows no error box: $shown"
    grep -qF "$program: briks.pcx" <<<"$shown" && grep -qF "unzip the whole folder $folder again" <<<"$shown" ||
        fail "$program.exe without its data does not say what to do: $shown"
    grep -qF './play' <<<"$shown" && fail "$program.exe without its data gives Linux advice: $shown"
done

# A name outside the system's 8-bit code page reaches the level tool whole
# (UTF-8 through its manifest).
cp "$game/data/niveaux/niveau.001" "$work/λ niveau"
shown=$(cd "$work" && "$run" "$game/zelvanor-levels.exe" show "λ niveau" 2>&1 | tr -d '\r')
grep -q '^NAME: ' <<<"$shown" || fail "the level tool cannot read a UTF-8 name: $shown"

# A replay from an unpacked zip: the game directory is set up on the way.
appdata=$("$run" --appdata-of-prefix)
gamedir=$appdata/Zelvanor
cp "$demos/esc.zrec" "$work/esc.zrec"
replay() { (cd "$work" && "$run" "$game/zelvanor.exe" --timedemo esc.zrec 2>"$work/stderr" | tr -d '\r'); }
rm -rf "$gamedir"
line=$(replay) || fail "a replay from the zip: $(cat "$work/stderr")"
expected=$(sed -n 's/^esc //p' "$demos/expected.txt")
[ "${line#*score }" = "$expected" ] || fail "a replay from the zip ends with: $line"
[ -f "$gamedir/briks.pcx" ] && [ -f "$gamedir/.shipped" ] || fail "no game directory in $gamedir"
# The player's own version of a shipped level is kept.
printf 'mine' >"$gamedir/niveaux/niveau.050"
replay >/dev/null
[ "$(cat "$gamedir/niveaux/niveau.050")" = mine ] || fail "the player's level was overwritten"
grep -q 'kept .*niveau.050' "$work/stderr" || fail "the kept level is not told: $(cat "$work/stderr")"
rm -rf "$gamedir"

# Portable: everything beside the program, nothing in %APPDATA%.
: >"$game/portable"
replay >/dev/null || fail "a portable replay: $(cat "$work/stderr")"
[ -f "$game/Zelvanor/briks.pcx" ] || fail "no game directory beside the portable program"
[ -e "$gamedir" ] && fail "a portable game wrote in %APPDATA%"
exit $failed
