#!/usr/bin/env bash
# The demo without a modem: the program runs with the modem simulator standing in for the
# modem on COM2 (the default port), and this terminal becomes the telephone line. Type
# "ring 2" to ring twice, "answer busy" while the program dials to play a busy pager, or let a
# dial go unanswered; every byte the program sends shows here, the dial string included.
# The demo keeps its settings (and the COM2 link) in a folder of its own, BUILD/demo, so
# what is tried here never reaches BUILD/ZONBEL.CFG. Quitting either one ends both.
set -euo pipefail
BUILD=${1:-build}
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "No display: start the demo from a desktop session (or under xvfb-run)." >&2
  exit 1
fi
demo="$BUILD/demo"
mkdir -p "$demo"
[ -L "$demo/COM2" ] && rm -f "$demo/COM2"
if [ -e "$demo/COM2" ]; then
  echo "$demo/COM2 exists and is no link of ours; move it away first." >&2
  exit 1
fi

# The simulator reads this terminal (given explicitly: a background job would get nothing).
"$BUILD/modemsim" --link "$demo/COM2" --dial ask <&0 &
simulator=$!
program=
trap 'kill $simulator $program 2>/dev/null || true; wait 2>/dev/null || true' EXIT
for _ in $(seq 100); do [ -L "$demo/COM2" ] && break; sleep 0.1; done
[ -L "$demo/COM2" ] || { echo "The modem simulator did not start." >&2; exit 1; }

"$BUILD/zonbel" --config-dir "$demo" </dev/null &
program=$!
# Whichever ends first (File, Exit or the window's close box; "quit" in this terminal) takes
# the other with it.
wait -n "$simulator" "$program" || true
