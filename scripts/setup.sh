#!/usr/bin/env bash
# Installs the Debian packages a command needs, when they are missing: each
# command asks for what it uses, so playing never waits for a browser.
# Usage: scripts/setup.sh [play|web|test] [more packages...]
#   play (the default): building the programs (the hall of fame's server
#         among them) and playing them: ./play, hall/serve.sh;
#   web:  that, and the browser pages: ./play web;
#   test: that, and everything ./test runs.
set -euo pipefail

profile=play
case "${1:-}" in
    play | web | test) profile="$1"; shift ;;
esac

# The compiler, the window and sound library, and the hall's HTTP libraries
# (libmicrohttpd serves, cpp-httplib sends), its worker's seccomp library,
# its two databases' client libraries and libsodium for the players' keys.
packages=(g++ cmake make pkg-config libsdl2-dev libmicrohttpd-dev libcpp-httplib-dev libseccomp-dev
    libsqlite3-dev libpq-dev libsodium-dev)
# The browser pages: Emscripten, and node to make the hosted site and serve it.
if [ "$profile" = web ] || [ "$profile" = test ]; then
    packages+=(emscripten nodejs)
fi
if [ "$profile" = test ]; then
    # The unit tests and benchmarks; desktop-file-utils, appstream and man-db
    # check the installation; chromium and npm run the browser test;
    # libx11-dev, libxtst-dev, xvfb and xdotool run the real-window test (tests/window/)
    # and record the demo games; the hall's tests run a PostgreSQL server of their own.
    packages+=(libgtest-dev libbenchmark-dev desktop-file-utils appstream man-db chromium python3
        libx11-dev libxtst-dev xvfb xdotool postgresql)
    # Debian's nodejs comes without npm; other builds of node (NodeSource) bring their own.
    command -v npm >/dev/null 2>&1 || packages+=(npm)
fi
# `windows`: what cross-builds the Windows game and runs it (the -posix
# compiler's C++ library has std::thread; Wine runs the programs and tests;
# xprop reads the Windows window's icon in its window test).
windows=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix wine wine64 x11-utils)
if [ "$profile" = test ]; then packages+=("${windows[@]}"); fi
for word in "$@"; do
    case $word in
        windows) packages+=("${windows[@]}") ;;
        *) packages+=("$word") ;;
    esac
done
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
