#!/usr/bin/env bash
# The demo without a modem: the program runs with the modem simulator standing in for the
# modem on COM2 (the default port), and this terminal becomes the telephone line. Type
# "ring 2" to ring twice, "answer busy" while the program dials to play a busy pager, or let a
# dial go unanswered; every byte the program sends shows here, the dial string included.
set -euo pipefail
BUILD=${1:-build}
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "No display: start the demo from a desktop session (or under xvfb-run)." >&2
  exit 1
fi
[ -L "$BUILD/COM2" ] && rm -f "$BUILD/COM2"
if [ -e "$BUILD/COM2" ]; then
  echo "$BUILD/COM2 exists and is no link of ours; move it away first." >&2
  exit 1
fi

# The program starts once the simulator's line is in place beside it.
(
  for _ in $(seq 100); do [ -L "$BUILD/COM2" ] && break; sleep 0.1; done
  exec "$BUILD/zonbel"
) &
program=$!
trap 'kill "$program" 2>/dev/null || true' EXIT

# "ask": a dial waits for your answer; with none, the program's own 30-second time-out ends it.
"$BUILD/modemsim" --link "$BUILD/COM2" --dial ask
