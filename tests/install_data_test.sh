#!/usr/bin/env bash
# Setting the game directory up from the shipped data keeps the player's files:
# run as a test with the set-up driver (install_data_driver SRC DEST) as its
# argument, in a temporary directory.
set -uo pipefail
install="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
src="$work/src" dest="$work/game"
failures=0
check() {  # check DESCRIPTION COMMAND...
    local what="$1"
    shift
    if ! "$@"; then
        echo "FAIL: $what" >&2
        failures=$((failures + 1))
    fi
}
ship() {  # ship PATH CONTENT: the generated data holds PATH with CONTENT
    mkdir -p "$(dirname "$src/$1")"
    printf '%s' "$2" >"$src/$1"
}
run() { "$install" "$src" "$dest" 2>"$work/stderr"; }

ship briks.pcx sheet1
ship niveaux/niveau.001 level1
ship niveaux/niveau.002 level2
ship fonds/data.001 back1
touch "$src/.stamp"

# A fresh game directory gets every file, and nothing on stderr.
check "first install succeeds" run
check "first install is quiet" test ! -s "$work/stderr"
check "level 1 installed" grep -qx level1 "$dest/niveaux/niveau.001"
check "background installed" grep -qx back1 "$dest/fonds/data.001"
check "manifest written" test -s "$dest/.shipped"
check "build stamps are not installed" test ! -e "$dest/.stamp"

# The player plays (score file), edits a shipped level, and makes level 3 in the editor.
printf 'scores' >"$dest/zelvanor.top"
printf 'my level 2' >"$dest/niveaux/niveau.002"
printf 'my level 3' >"$dest/niveaux/niveau.003"

# A new build changes the sheet and both levels 1 and 2, and now ships a level 3.
ship briks.pcx sheet2
ship niveaux/niveau.001 level1b
ship niveaux/niveau.002 level2b
ship niveaux/niveau.003 level3
check "refresh succeeds despite conflicts" run
check "unchanged shipped file updated" grep -qx sheet2 "$dest/briks.pcx"
check "unchanged shipped level updated" grep -qx level1b "$dest/niveaux/niveau.001"
check "changed level kept" grep -qx 'my level 2' "$dest/niveaux/niveau.002"
check "player's level kept" grep -qx 'my level 3' "$dest/niveaux/niveau.003"
check "score file untouched" grep -qx scores "$dest/zelvanor.top"
check "conflict on level 2 reported" grep -q 'niveaux/niveau.002' "$work/stderr"
check "conflict on level 3 reported" grep -q 'niveaux/niveau.003' "$work/stderr"
check "one line per conflict" test "$(wc -l <"$work/stderr")" -eq 2

# Still the player's on the next refresh, even when the shipped version stays the same.
check "second refresh succeeds" run
check "changed level still kept" grep -qx 'my level 2' "$dest/niveaux/niveau.002"
check "player's level still kept" grep -qx 'my level 3' "$dest/niveaux/niveau.003"

# A file the player deleted comes back; a shipped file dropped from the data
# goes when unchanged.
rm "$dest/niveaux/niveau.001"
rm "$src/fonds/data.001"
check "refresh after deletions succeeds" run
check "deleted shipped file restored" grep -qx level1b "$dest/niveaux/niveau.001"
check "dropped unchanged file removed" test ! -e "$dest/fonds/data.001"

# A dropped file that the player changed stays.
ship fonds/data.002 back2
run
printf 'my back' >"$dest/fonds/data.002"
rm "$src/fonds/data.002"
check "refresh succeeds" run
check "dropped changed file kept" grep -qx 'my back' "$dest/fonds/data.002"

# A missing source directory is an error, and nothing is made.
check "missing source refused" bash -c "! '$install' '$work/none' '$work/other' 2>/dev/null"
check "nothing made for a missing source" test ! -e "$work/other"

if [ "$failures" -ne 0 ]; then
    echo "$failures failure(s)" >&2
    exit 1
fi
echo "install-data: all checks passed"
