#!/usr/bin/env bash
# Which system calls the service needs: runs BUILD/zonbeld under strace -f (the program and
# its event program, a shell script that runs date and cat) against the modem simulator
# through a whole cycle: start, caller ID, rings, countdown, a busy pager, the second dial,
# its time-out and re-arming, a reload by SIGHUP, then SIGTERM. Prints each call with its
# count and the calls that the unit's filter (@system-service without @privileged and
# @resources) would refuse; exits 1 when there is any.
# Usage: packaging/measure-syscalls.sh [BUILD_FOLDER]
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=$(realpath "${1:-build}")
work=$(mktemp -d)
sim= program= tracer=
trap 'kill $sim $program $tracer 2>/dev/null || true; rm -rf "$work"' EXIT

fail() { echo "measure-syscalls: $*" >&2; exit 1; }
wait_for() {
  local pattern=$1 file=$2
  for _ in $(seq 600); do grep -q -- "$pattern" "$file" 2>/dev/null && return 0; sleep 0.1; done
  cat "$file" >&2 || true
  fail "no '$pattern' in $file"
}

# 1 ring, 0 minutes, 1 second after dialling, port 2 (ZONBEL.CFG, 112 bytes).
config="$work/config"
mkdir -m 0755 "$config"
{
  printf '555-0100'; head -c 34 /dev/zero
  printf '999-Time'; head -c 7 /dev/zero
  printf '\001\000\000\000\000\000\000\000\002\000\000\000'
  head -c 39 /dev/zero
  printf '\001\000\000\000'
} >"$config/ZONBEL.CFG"
cat >"$work/on-event" <<'SCRIPT'
#!/bin/sh
printf '%s %s\n' "$(date +%T)" "$1" | cat >>"${0%/*}/events"
SCRIPT
chmod 0755 "$work/on-event"
printf 'ModemInit=AT+VCID=1\nOnEvent=%s\n' "$work/on-event" >"$config/zonbel.ini"

mkfifo "$work/sim.in"
"$BUILD/modemsim" --link "$config/COM2" --plain --dial ask <"$work/sim.in" >"$work/sim.out" 2>&1 &
sim=$!
exec 3>"$work/sim.in"
wait_for ' LINK ' "$work/sim.out"
strace -f -qq -o "$work/trace" "$BUILD/zonbeld" --config-dir "$config" >"$work/out" 2>&1 &
tracer=$!
wait_for 'Zonbel Initiated' "$work/out"
program=$(pgrep -P "$tracer" -x zonbeld)
wait_for ' CMD AT$' "$work/sim.out"
echo 'say NMBR = 5550123' >&3
echo ring >&3
wait_for ' DIAL ' "$work/sim.out"
echo 'answer busy' >&3
wait_for 'Busy' "$work/out"
# The second dial goes unanswered: the dial time-out ends it and ring reporting is re-armed.
for _ in $(seq 600); do [ "$(grep -c ' DIAL ' "$work/sim.out")" -ge 2 ] && break; sleep 0.1; done
echo 'answer silence' >&3
for _ in $(seq 600); do [ "$(grep -c ' CMD AT$' "$work/sim.out")" -ge 2 ] && break; sleep 0.1; done
# A reload arms the modem again (an older program ends on SIGHUP instead).
kill -HUP "$program"
for _ in $(seq 100); do
  [ "$(grep -c ' CMD AT$' "$work/sim.out")" -ge 3 ] || ! kill -0 "$program" 2>/dev/null && break
  sleep 0.1
done
kill -TERM "$program" 2>/dev/null || true
wait "$tracer" || true
program=
echo quit >&3
exec 3>&-

# strace -f names each call once per line, "<unfinished ...>" and "resumed>" halves included.
calls=$(sed -E -n 's/^[0-9]+ +([a-z_0-9]+)\(.*/\1/p' "$work/trace" | sort | uniq -c | sort -rn)
echo "$calls"
expand() {  # the names of the groups a group lists, as systemd-analyze prints them
  for name in "$@"; do
    case $name in
      @*) systemd-analyze syscall-filter "$name" | sed -n 's/^    \(@\?[a-z_0-9-]*\)$/\1/p' |
            while read -r inner; do expand "$inner"; done ;;
      *) echo "$name" ;;
    esac
  done
}
allowed=$(expand @system-service | sort -u)
refused=$(expand @privileged @resources | sort -u)
status=0
for call in $(echo "$calls" | awk '{print $2}'); do
  if ! grep -qx "$call" <<<"$allowed" || grep -qx "$call" <<<"$refused"; then
    echo "refused by the filter: $call"
    status=1
  fi
done
[ "$status" -eq 0 ] && echo "every call passes the filter"
exit "$status"
