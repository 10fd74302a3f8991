#!/usr/bin/env bash
# Installs the Debian packages that building, testing and playing need, when
# they are missing. Used by ./play and ./test.
set -euo pipefail

# `windows`: what cross-builds the Windows game and runs it (the -posix
# compiler's C++ library has std::thread; Wine runs the programs and tests;
# xprop reads the Windows window's icon in its window test).
extra=()
for word in "$@"; do
    case $word in
        windows) extra+=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix wine wine64 x11-utils) ;;
        *) extra+=("$word") ;;
    esac
done

# desktop-file-utils, appstream and man-db check the installation in the tests;
# emscripten, nodejs, npm and chromium make the web pages and run their browser test;
# libx11-dev, libxtst-dev, xvfb and xdotool run the real-window test (tests/window/) and record the demo games.
packages=(g++ cmake make pkg-config libsdl2-dev libgtest-dev libbenchmark-dev desktop-file-utils appstream
    man-db emscripten nodejs chromium python3 libx11-dev libxtst-dev xvfb xdotool ${extra[@]+"${extra[@]}"})
# The hall of fame: its HTTP library and its two databases' client libraries
# (./test adds a PostgreSQL server for its tests; a player needs none).
packages+=(libcpp-httplib-dev libsqlite3-dev libpq-dev)
# Debian's nodejs comes without npm; other builds of node (NodeSource) bring their own.
command -v npm >/dev/null 2>&1 || packages+=(npm)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi
