#!/usr/bin/env bash
# The Windows build under Wine, a step of ./test: cross-builds the game with
# its tests (scripts/build-windows.sh) and runs them: the unit tests and the
# fuzz corpora, the demos' replays, the zip unpacked and started, and the
# real-window scenarios when the Linux build's window reader is given.
# Where this machine cannot run them for a reason it can tell (no cross
# compiler or Wine to be had, Wine that starts nothing, SDL2's source out of
# reach), it says so loudly and passes.
#   scripts/test-windows.sh [ZELVANOR_XWINDOW]
set -uo pipefail
cd "$(dirname "$0")/.."
xwindow=${1:-}
skip() {
    printf '\n******** WINDOWS TESTS NOT RUN: %s ********\n\n' "$*" >&2
    exit 0
}
scripts/setup.sh windows || skip "the cross compiler and Wine cannot be installed here"
export WINEPREFIX=$PWD/build/windows-wine WINEDEBUG=-all
mkdir -p "$WINEPREFIX"
# The first start makes the prefix, which takes a while.
timeout 600 packaging/windows/wine-run.sh cmd /c exit 7 >/dev/null 2>&1
[ $? = 7 ] || skip "Wine starts no program on this machine"

options=()
[ -n "$xwindow" ] && options+=(-DZELVANOR_XWINDOW="$(cd "$(dirname "$xwindow")" && pwd)/$(basename "$xwindow")")
scripts/build-windows.sh --tests "${options[@]}"
status=$?
[ $status = 3 ] && skip "the source of SDL2 cannot be fetched"
[ $status = 0 ] || exit $status

# One Wine server for all the tests, ended with them.
wineserver -p
trap 'wineserver -k' EXIT
# Wine's own services start with the first program and live on with the
# server: started here, they hold no test's output open (CTest would wait
# on it to the test's timeout).
packaging/windows/wine-run.sh cmd /c exit 0 </dev/null >/dev/null 2>&1
cd build/windows
ctest --output-on-failure -j 2 -E '^wine_window$'
status=$?
# The window scenarios last, on a server of their own: Wine's desktop is
# made on the display of the services' start, and the services started above
# had none, so no window could open on the test's own X server. The test's
# programs write to files, so the services they start hold no output open.
wineserver -k
ctest --output-on-failure -R '^wine_window$' || status=1
exit $status
