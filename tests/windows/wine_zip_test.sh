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
