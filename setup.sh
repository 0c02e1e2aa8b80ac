#!/usr/bin/env bash
# Installs what the build needs, builds, and then either starts the program wired to the
# modem simulator (run), starts it alone for a real modem (run-modem), or runs every test (test).
set -euo pipefail
cd "$(dirname "$0")"

# fonts-wine brings the free look-alikes of the classic fonts the windows use.
PACKAGES=(cmake ninja-build g++ libgtest-dev qt6-base-dev libgl-dev fonts-wine libxcb1-dev)
# pkg-config finds the libraries below; libsystemd is the footprint bench's plain floor (the
# service speaks the notify protocol itself).
PACKAGES+=(pkg-config libsystemd-dev)
# MQTT: the client library, and the broker the tests start.
PACKAGES+=(libmosquitto-dev mosquitto)
# Parsers the windowless program links instead of Qt's: zonbel.ini (inih), URLs (uriparser),
# JSON (nlohmann-json, header-only); the call history (SQLite).
PACKAGES+=(libinih-dev liburiparser-dev nlohmann-json3-dev libsqlite3-dev)
# What only the tests use, so that a fresh machine skips none: a real AT modem (iaxmodem), the
# push examples (curl), a display and a window manager for the framed windows (xvfb, openbox),
# the TLS broker's certificates (openssl), a race's other user (util-linux's setpriv).
TEST_PACKAGES=(iaxmodem curl xvfb openbox openssl util-linux)
BUILD=${BUILD:-build}

install_missing() {
  local missing=()
  for p in "${PACKAGES[@]}" "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo=sudo
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y "${missing[@]}"
}

build() {
  cmake -S . -B "$BUILD" -G Ninja
  cmake --build "$BUILD" "$@"
}

# The windows need a display; say so before anything is installed or built.
need_display() {
  if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    echo "No display: run this from a desktop session (or under xvfb-run)," >&2
    echo "or run the program without windows: $BUILD/zonbel --headless (see the README)." >&2
    exit 1
  fi
}

case "${1:-}" in
  run) need_display; install_missing; build --target zonbel modemsim; exec tools/demo.sh "$BUILD" ;;
  run-modem) need_display; install_missing; build --target zonbel; exec "$BUILD/zonbel" ;;
  test) install_missing "${TEST_PACKAGES[@]}"; build; ctest --test-dir "$BUILD" --output-on-failure -j "$(nproc)" ;;
  *) echo "usage: $0 run | run-modem | test" >&2; exit 2 ;;
esac
