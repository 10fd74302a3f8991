#!/usr/bin/env bash
# The game and the editor started where their data is not: each writes one
# line (what is missing, where, how to get it) and exits with 1, before it
# looks for a display, so no window ever opens.
# Usage: programs_without_data_test.sh GAME EDITOR
set -euo pipefail
game="$1"
editor="$2"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
cd "$dir"
dir="$(pwd -P)"
failed=0

check() {  # check NAME PROGRAM HOW
    local name="$1" program="$2" how="$3" status=0
    env -u DISPLAY -u WAYLAND_DISPLAY "$program" >out 2>err </dev/null || status=$?
    if [ "$status" -ne 1 ]; then
        echo "$name: exit code $status, not 1"; failed=1
    fi
    if [ -s out ]; then
        echo "$name: wrote on stdout:"; cat out; failed=1
    fi
    if [ "$(wc -l <err)" -ne 1 ]; then
        echo "$name: not one line on stderr:"; cat err; failed=1
    fi
    local line
    line="$(cat err)"
    for part in "$name: briks.pcx" "is missing in $dir;" "$how"; do
        case "$line" in
        *"$part"*) ;;
        *) echo "$name: the line does not say '$part': $line"; failed=1 ;;
        esac
    done
    rm -f out err
}

check zelvanor "$game" "./play"
check zelvanor-editor "$editor" "./play editor"
exit "$failed"
