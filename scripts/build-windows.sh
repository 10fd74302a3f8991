#!/usr/bin/env bash
# Cross-builds the game for 64-bit Windows and packs it into
# build/windows/zelvanor-<version>-win64.zip. SDL2 for Windows is built from
# Debian's source of the version the Linux build uses, pinned by its checksum,
# and kept under build/windows-sdl2/ so that it is built once.
#
#   scripts/build-windows.sh           the zip
#   scripts/build-windows.sh --tests [CMAKE_OPTION...]
#                                      the zip and the test programs (run under Wine by ctest)
# Exit code 3: SDL2's source could not be fetched (no network, no mirror).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
tests=OFF
if [ "${1:-}" = "--tests" ]; then
    tests=ON
    shift
fi
scripts/setup.sh windows >&2

sdl_version=2.26.5
sdl_tarball=libsdl2_${sdl_version}+dfsg.orig.tar.gz
sdl_sha256=b3f2c822151804125d08db94c65852f711c2e5df2145a59da120748dc32eb9c3
sdl_cache=$root/build/windows-sdl2/$sdl_sha256
sdl_prefix=$sdl_cache/prefix
toolchain=$root/packaging/windows/mingw-w64-x86_64.cmake
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
[ "$jobs" -gt 2 ] || jobs=2
# Wine's own files (made at its first start, which takes a while) in the build tree.
export WINEPREFIX="${WINEPREFIX:-$root/build/windows-wine}" WINEDEBUG="${WINEDEBUG:--all}"
mkdir -p "$WINEPREFIX"
launcher=()
command -v ccache >/dev/null 2>&1 && launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)

if [ ! -f "$sdl_prefix/.built" ]; then
    echo "Building SDL2 $sdl_version for Windows in $sdl_cache" >&2
    rm -rf "$sdl_cache"
    mkdir -p "$sdl_cache/apt/lists/partial" "$sdl_cache/download"
    # Debian's source package, through a list of our own: the system's lists stay as they are.
    echo "deb-src http://deb.debian.org/debian bookworm main" >"$sdl_cache/apt/sources.list"
    apt_options=(-o "Dir::Etc::SourceList=$sdl_cache/apt/sources.list" -o Dir::Etc::SourceParts=/dev/null
        -o "Dir::State::Lists=$sdl_cache/apt/lists" -o "Dir::Cache=$sdl_cache/apt/cache" -q)
    if ! apt-get "${apt_options[@]}" update >&2 ||
        ! (cd "$sdl_cache/download" && apt-get "${apt_options[@]}" source --download-only libsdl2 >&2) ||
        [ ! -f "$sdl_cache/download/$sdl_tarball" ]; then
        echo "build-windows: cannot fetch the source of SDL2 $sdl_version from Debian" >&2
        exit 3
    fi
    # Only the source this build was made with: another is refused.
    echo "$sdl_sha256  $sdl_cache/download/$sdl_tarball" | sha256sum -c --quiet -
    mkdir -p "$sdl_cache/source"
    tar -xzf "$sdl_cache/download/$sdl_tarball" -C "$sdl_cache/source" --strip-components=1
    cmake -S "$sdl_cache/source" -B "$sdl_cache/build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$sdl_prefix" -DSDL_SHARED=ON -DSDL_STATIC=OFF \
        -DSDL_TEST=OFF -DSDL_LIBC=ON "${launcher[@]}" >&2
    cmake --build "$sdl_cache/build" -j "$jobs" >&2
    cmake --install "$sdl_cache/build" >&2
    touch "$sdl_prefix/.built"
fi

cmake -S . -B build/windows -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DSDL2_DIR="$sdl_prefix/lib/cmake/SDL2" -DZELVANOR_TESTS=$tests \
    "${launcher[@]}" "$@" >/dev/null
cmake --build build/windows -j "$jobs"
cmake --build build/windows --target zelvanor_zip
