#!/bin/sh
# Runs Zonbel on a virtual X display and saves a picture of each of its windows in docs/:
# main-window.png, help-panel.png, about-window.png and log-window.png.
#
#   tools/screenshots.sh [BUILD_DIR]      (default: build)
#   QT_SCALE_FACTOR=2 tools/screenshots.sh   the same at twice the size, as main-window-2x.png ...
#
# Needs the packages xvfb, xdotool and imagemagick, and fonts-wine for the classic fonts.
# The windows are shot without frames: there is no window manager on the virtual display.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build"}
docs="$root/docs"

for tool in Xvfb xdotool import; do
  command -v "$tool" >/dev/null || { echo "screenshots: $tool is missing (apt-get install xvfb xdotool imagemagick)" >&2; exit 1; }
done
[ -x "$build/zonbel" ] || { echo "screenshots: no program at $build/zonbel; build it first" >&2; exit 1; }
[ -f /usr/share/wine/fonts/system.ttf ] ||
  echo "screenshots: fonts-wine is not installed; the pictures show the stand-in fonts" >&2

work=$(mktemp -d)
xvfb=
program=
cleanup() {
  [ -n "$program" ] && kill "$program" 2>/dev/null || true
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT INT TERM

# The program keeps ZONBEL.CFG beside itself: a copy in a folder of its own shows the
# built-in settings and leaves everyone's file alone.
cp "$build/zonbel" "$work/zonbel"

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb=$!
tries=0
until [ -s "$work/display" ]; do
  tries=$((tries + 1))
  [ "$tries" -lt 100 ] || { echo "screenshots: Xvfb did not start" >&2; exit 1; }
  sleep 0.05
done
DISPLAY=:$(cat "$work/display")
export DISPLAY

(cd "$work" && exec ./zonbel) >"$work/program.log" 2>&1 &
program=$!

window() { timeout 10 xdotool search --sync --onlyvisible --name "^$1\$" | head -n 1; }
pixels() { import -window "$1" rgb:- 2>/dev/null | md5sum; }
suffix=
[ "${QT_SCALE_FACTOR:-1}" = 1 ] || suffix="-${QT_SCALE_FACTOR}x"
shoot() {
  name="${2%.png}$suffix.png"
  import -window "$1" "$docs/$name"
  echo "screenshots: docs/$name"
}
keys() {
  xdotool windowfocus --sync "$1"
  shift
  xdotool key --clearmodifiers "$@"
}
# Waits until window $1 looks different from the picture sum $2 (the keys took effect).
changed() {
  tries=0
  while [ "$(pixels "$1")" = "$2" ]; do
    tries=$((tries + 1))
    [ "$tries" -lt 100 ] || { echo "screenshots: window $1 did not change" >&2; exit 1; }
    sleep 0.05
  done
}
gone() {
  tries=0
  while xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1; do
    tries=$((tries + 1))
    [ "$tries" -lt 100 ] || { echo "screenshots: $1 did not close" >&2; exit 1; }
    sleep 0.05
  done
}

xdotool mousemove 0 0  # no hint pops up under the pointer
main=$(window "Zonbel for Windows")
[ -n "$main" ] || { echo "screenshots: the main window did not show" >&2; cat "$work/program.log" >&2; exit 1; }
shoot "$main" main-window.png

before=$(pixels "$main")
keys "$main" alt+h h
changed "$main" "$before"
shoot "$main" help-panel.png
keys "$main" alt+h h

keys "$main" alt+h a
about=$(window "About Zonbel")
shoot "$about" about-window.png
keys "$about" Return
gone "About Zonbel"

keys "$main" alt+f c
log=$(window "Zonbel Log")
shoot "$log" log-window.png
keys "$log" Return
gone "Zonbel Log"

keys "$main" alt+x
wait "$program" || true
program=
