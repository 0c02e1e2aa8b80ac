#!/usr/bin/env bash
# Builds the two Debian packages, zonbeld and zonbel, into BUILD_FOLDER (default
# build-package) with the compiler and linker flags that Debian's own packages get from
# dpkg-buildflags, all hardening included (fortified functions, a stack protector, relro
# and bind-now), and prints the paths of the two .deb files.
# Usage: packaging/build-packages.sh [BUILD_FOLDER]
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build-package}

export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cppflags=$(dpkg-buildflags --get CPPFLAGS)
cxxflags=$(dpkg-buildflags --get CXXFLAGS)
ldflags=$(dpkg-buildflags --get LDFLAGS)
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_INSTALL_PREFIX=/usr -DZONBEL_TESTS=OFF -DZONBEL_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="$cppflags $cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" \
  -DCMAKE_SHARED_LINKER_FLAGS="$ldflags" >&2
cmake --build "$BUILD" >&2
rm -f "$BUILD"/zonbel_*.deb "$BUILD"/zonbeld_*.deb
(cd "$BUILD" && cpack -G DEB >&2)
realpath "$BUILD"/zonbeld_*.deb "$BUILD"/zonbel_*.deb
