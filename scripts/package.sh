#!/usr/bin/env bash
# Builds the Debian package build/package/zelvanor_VERSION_ARCH.deb with CPack
# from a release build in build/package-build, with Debian's hardening flags,
# and checks it with lintian. Installs what is missing first.
# Usage: scripts/package.sh
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
scripts/setup.sh test dpkg-dev fakeroot lintian
jobs=$(nproc 2>/dev/null || echo 2)
# Debian's compiler and linker flags: hardening, as lintian expects of a package.
eval "$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)"
export CXXFLAGS="$CXXFLAGS $CPPFLAGS"
cmake -S . -B build/package-build -DCMAKE_BUILD_TYPE=Release -DZELVANOR_TESTS=OFF \
    -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
cmake --build build/package-build -j "$jobs"
rm -rf build/package
(cd build/package-build && fakeroot cpack -G DEB -B "$root/build/package")
deb="$(ls build/package/zelvanor_*.deb)"
rm -rf build/package/_CPack_Packages
echo "Checking $deb with lintian"
lintian --fail-on error "$deb"
echo "Built $deb: install it with  sudo apt-get install ./$deb"
