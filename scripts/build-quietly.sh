#!/usr/bin/env bash
# Configures and builds a CMake tree without filling the terminal: nothing at
# all when everything is up to date, one line of progress on stderr while
# something is being built, and the whole output, errors in full, when the
# configuration or the build fails (then the exit code is not 0).
# Usage: scripts/build-quietly.sh SOURCE BUILD [cmake configuration options...]
set -euo pipefail

if [ $# -lt 2 ]; then
    echo "usage: $0 SOURCE BUILD [cmake options...]" >&2
    exit 2
fi
src="$1"
build="$2"
shift 2
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
log="$(mktemp)"
trap 'rm -f "$log"' EXIT

if ! cmake -S "$src" -B "$build" "$@" >"$log" 2>&1; then
    cat "$log" >&2
    echo "$(basename "$0"): configuring $build failed (the output is above)" >&2
    exit 1
fi

# Reads the build's output and shows one line once a step really builds
# something; on a terminal the line follows the percentage.
progress() {
    local shown=0 line percent
    while IFS= read -r line; do
        case "$line" in
        *"Building "* | *"Linking "* | *"Generating "*) ;;
        *) continue ;;
        esac
        percent=""
        [[ "$line" =~ ^\[\ *([0-9]+)%\] ]] && percent=" ${BASH_REMATCH[1]}%"
        if [ -t 2 ]; then
            printf '\rBuilding in %s ...%s' "$build" "$percent" >&2
            shown=1
        elif [ "$shown" -eq 0 ]; then
            echo "Building in $build ..." >&2
            shown=1
        fi
    done
    if [ "$shown" -eq 1 ] && [ -t 2 ]; then printf '\n' >&2; fi
    return 0
}

# pipefail: the build's own failure fails the pipeline.
if ! cmake --build "$build" -j "$jobs" 2>&1 | tee "$log" | progress; then
    cat "$log" >&2
    echo "$(basename "$0"): the build in $build failed (the output is above)" >&2
    exit 1
fi
