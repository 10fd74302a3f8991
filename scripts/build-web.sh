#!/usr/bin/env bash
# Builds the web pages (the game and the editor as WebAssembly, the data
# package, the HTML) into BUILD/site with Debian's Emscripten, then the site to
# put on a web host into BUILD/public: names that change with the content,
# and each file's .gz and .br beside it (scripts/web-site.mjs).
# Usage: scripts/build-web.sh DATA BUILD [cmake options...]
#   DATA: the data directory of a native build (build/data), made by zelvanor-datagen.
set -euo pipefail

if [ $# -lt 2 ] || [ ! -d "$1" ]; then
    echo "usage: $0 DATA BUILD (DATA: a native build's generated data directory)" >&2
    exit 2
fi
root="$(cd "$(dirname "$0")/.." && pwd)"
data="$(cd "$1" && pwd)"
build="$2"
shift 2

# Debian's Emscripten runs its JavaScript optimiser with the system's node
# modules (acorn and kin) from here.
export NODE_PATH=/usr/share/nodejs
# Its cache (the system libraries, prebuilt by the package) must be writable:
# where it is not (a user without root), a copy in the user's cache is used.
if [ -z "${EM_CACHE:-}" ]; then
    system_cache=/usr/share/emscripten/cache
    if [ ! -w "$system_cache" ]; then
        export EM_CACHE="${XDG_CACHE_HOME:-$HOME/.cache}/zelvanor/emscripten"
        if [ ! -d "$EM_CACHE/sysroot" ]; then
            mkdir -p "$EM_CACHE"
            cp -a "$system_cache/." "$EM_CACHE/"
        fi
    fi
fi
# ccache, when the caller set it up, would see emcc as an unknown compiler.
unset CMAKE_CXX_COMPILER_LAUNCHER CMAKE_C_COMPILER_LAUNCHER

if [ ! -f "$build/CMakeCache.txt" ]; then
    emcmake cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release \
        -DZELVANOR_WEB_DATA="$data" "$@" >/dev/null
fi
"$root/scripts/build-quietly.sh" "$root" "$build" -DZELVANOR_WEB_DATA="$data" "$@"
node "$root/scripts/web-site.mjs" "$build/site" "$build/public"
