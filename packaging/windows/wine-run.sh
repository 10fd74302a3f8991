#!/usr/bin/env bash
# Runs a Windows program of the build under Wine, quietly, in the Wine
# prefix of the build tree (made at its first use, which takes a while).
#   wine-run.sh PROGRAM.exe ARGUMENT...
#   wine-run.sh --appdata-of-prefix   the prefix's %APPDATA%, as a path here
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
export WINEPREFIX="${WINEPREFIX:-$here/build/windows-wine}" WINEDEBUG="${WINEDEBUG:--all}"
mkdir -p "$WINEPREFIX"
if [ "${1:-}" = --appdata-of-prefix ]; then
    echo "$WINEPREFIX/drive_c/users/$(id -un)/AppData/Roaming"
    exit 0
fi
# SDL's drivers are Windows' own here, whatever the caller chose for Linux.
unset SDL_VIDEODRIVER SDL_AUDIODRIVER
exec wine "$@"
