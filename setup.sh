#!/usr/bin/env bash
# Installs what the build needs, builds, and then either starts the program wired to the
# modem simulator (run), starts it alone for a real modem (run-modem), or runs every test (test).
set -euo pipefail
cd "$(dirname "$0")"

# fonts-wine brings the free look-alikes of the classic fonts the windows use.
PACKAGES=(cmake ninja-build g++ libgtest-dev qt6-base-dev qt6-serialport-dev libgl-dev fonts-wine libxcb1-dev)
BUILD=${BUILD:-build}

install_missing() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo=sudo
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y "${missing[@]}"
}

build() {
  cmake -S . -B "$BUILD" -G Ninja "$@"
  cmake --build "$BUILD"
}

case "${1:-}" in
  run) install_missing; build; exec tools/demo.sh "$BUILD" ;;
  run-modem) install_missing; build; exec "$BUILD/zonbel" ;;
  test) install_missing; build; ctest --test-dir "$BUILD" --output-on-failure -j "$(nproc)" ;;
  *) echo "usage: $0 run | run-modem | test" >&2; exit 2 ;;
esac
