#!/usr/bin/env bash
# The service as systemd runs it, on a machine (or container) whose PID 1 is not systemd: a
# private systemd starts as PID 1 of its own namespaces (process, mount, network, host name,
# IPC, cgroup; its /run, /tmp and a copy of /etc are its own) and runs zonbeld.service as
# shipped, with a drop-in for the test only: no default dependencies, the program from
# BUILD_FOLDER, the pseudo-terminals allowed (the modem simulator's line stands in for a
# serial device, in group dialout) and the output in files. The settings are in /etc/zonbel
# as the package leaves them. It goes through one ring-to-page cycle with an event program,
# stops the service (the modem is told to abandon the dial, the lock file goes, /etc/zonbel
# is still root's), then starts it with the network drop-in and reloads it twice: once to read
# a countdown of 5 minutes, once while that countdown runs (the reload returns at once; the
# call under way keeps the settings it began with).
# Needs root with CAP_SYS_ADMIN, unshare and socat.
# Usage: packaging/sandbox-run.sh [BUILD_FOLDER]
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=$(realpath "${1:-build}")
if ! unshare --pid --fork --mount --uts --ipc --net --cgroup --mount-proc true 2>/dev/null; then
  echo "sandbox run: skipped: namespaces cannot be made here (root with CAP_SYS_ADMIN needed)"
  exit 0
fi
work=$(mktemp -d)
chmod 0755 "$work"
outer= pid1=
trap '[ -z "$pid1" ] || kill -KILL "$pid1" 2>/dev/null || true; rm -rf "$work"' EXIT
fail() { echo "sandbox run: $*" >&2; exit 1; }
inside() { nsenter -t "$pid1" -m -p -n -- "$@"; }
# Waits up to 30 s for a line matching `pattern` in the private file `file`.
wait_for() {
  local pattern=$1 file=$2
  for _ in $(seq 300); do inside grep -q -- "$pattern" "$file" 2>/dev/null && return 0; sleep 0.1; done
  inside sh -c "cat $file /run/zonbeld.err" >&2 || true
  fail "no '$pattern' in $file"
}

cp "$BUILD/zonbeld" "$BUILD/modemsim" packaging/zonbeld.service.d/network.conf packaging/zonbel.ini \
  "$work/"
sed 's|@ZONBEL_DAEMON@|/usr/sbin/zonbeld|' packaging/zonbeld.service.in >"$work/zonbeld.service"
# The program writes its readiness to the notify socket itself.
type=notify
cat >"$work/inner.sh" <<INNER
#!/bin/bash
set -e
mount -t tmpfs tmpfs /run
mkdir /run/test && mount --bind "$work" /run/test
mount -t tmpfs tmpfs /tmp
mkdir /run/etc && cp -a /etc/. /run/etc/ && mount --bind /run/etc /etc
rm -rf /etc/zonbel && mkdir -m 0755 /etc/zonbel
mkdir -p -m 1777 /run/lock
mkdir -p /run/systemd/system/zonbeld.service.d
cp /run/test/zonbeld.service /run/systemd/system/
cat >/run/systemd/system/zonbeld.service.d/test.conf <<CONF
[Unit]
DefaultDependencies=no
[Service]
Type=$type
ExecStart=
ExecStart=/run/test/zonbeld --config-dir /etc/zonbel
DeviceAllow=char-pts rw
StandardOutput=file:/run/zonbeld.out
StandardError=file:/run/zonbeld.err
CONF
printf '[Unit]\nDefaultDependencies=no\n' >/run/systemd/system/sandbox.target
cd /etc/zonbel
# 1 ring, 0 minutes, 1 second after dialling, port 2 (ZONBEL.CFG, 112 bytes).
{ printf '555-0100'; head -c 34 /dev/zero; printf '999-Time'; head -c 7 /dev/zero
  printf '\001\000\000\000\000\000\000\000\002\000\000\000'; head -c 39 /dev/zero
  printf '\001\000\000\000'; } >ZONBEL.CFG
printf '#!/bin/sh\necho "event \$1: groups \$(id -G)" >&2\n' >on-event
chmod 0755 on-event
{ cat /run/test/zonbel.ini; printf 'OnEvent=/etc/zonbel/on-event\n'; } >zonbel.ini
/run/test/modemsim --link /etc/zonbel/COM2 --plain --dial ask --no-stdin \
  --control /run/sim.sock >/run/sim.out 2>&1 &
for _ in \$(seq 100); do [ -L /etc/zonbel/COM2 ] && break; sleep 0.1; done
line=\$(readlink /etc/zonbel/COM2)
chgrp dialout "\$line" && chmod 0660 "\$line"
export container=zonbel-sandbox
exec /lib/systemd/systemd --system --unit=sandbox.target </dev/null >/run/pid1.log 2>&1
INNER
chmod 0755 "$work/inner.sh"

# unshare reports its child's end by SIGKILL at the clean-up: of no interest.
unshare --pid --fork --mount --uts --ipc --net --cgroup --mount-proc "$work/inner.sh" 2>/dev/null &
outer=$!
for _ in $(seq 100); do
  pid1=$(pgrep -P "$outer" || true)
  [ -n "$pid1" ] && inside test -S /run/systemd/private 2>/dev/null && break
  sleep 0.1
done
[ -n "$pid1" ] || fail "the private systemd did not start"
echo "sandbox run: systemd as PID 1 of its namespaces (host pid $pid1), Type=$type"
inside systemctl start zonbeld
wait_for ' CMD AT$' /run/sim.out
wait_for 'Zonbel Initiated' /run/zonbeld.out
inside sh -c 'echo ring | socat - UNIX-CONNECT:/run/sim.sock' >/dev/null
wait_for ' DIAL 555-0100,*999-[0-9]\{4\}$' /run/sim.out
wait_for '  Dialed Pager$' /run/zonbeld.out
wait_for 'event Dialed Pager: groups .* 20$\|event Dialed Pager: groups .* 20 ' /run/zonbeld.err
inside ls /run/lock | grep -q '^LCK\.\.' || fail "no lock file while the port is open"
inside systemctl stop zonbeld
[ "$(inside systemctl show -P Result zonbeld)" = success ] || fail "the service did not end cleanly"
wait_for ' CANCEL' /run/sim.out
! inside ls /run/lock | grep -q . || fail "a lock file was left"
owner=$(inside stat -c %U:%G /etc/zonbel)
[ "$owner" = root:root ] || fail "/etc/zonbel became $owner's"
inside systemctl --no-pager status zonbeld | sed -n '1,4p' || true
inside cat /run/zonbeld.out

inside cp /run/test/network.conf /run/systemd/system/zonbeld.service.d/
inside systemctl daemon-reload
inside systemctl start zonbeld
[ "$(inside systemctl show -P ActiveState zonbeld)" = active ] || fail "no start with network.conf"
# 5 minutes to wait (the fourth number of ZONBEL.CFG, at byte 61).
inside sh -c "printf '\\005' | dd of=/etc/zonbel/ZONBEL.CFG bs=1 seek=61 conv=notrunc status=none"
inside timeout 10 systemctl reload zonbeld || fail "the reload failed"
wait_for 'Settings Read Again' /run/zonbeld.out
inside sh -c 'echo ring | socat - UNIX-CONNECT:/run/sim.sock' >/dev/null
for _ in $(seq 300); do
  inside systemctl show -P StatusText zonbeld | grep -q 'Dialout To Pager In' && break
  sleep 0.1
done
inside systemctl show -P StatusText zonbeld | grep -q 'Dialout To Pager In' || fail "no countdown"
started=$(date +%s)
inside timeout 10 systemctl reload zonbeld || fail "a reload during the countdown failed"
[ $(($(date +%s) - started)) -le 3 ] || fail "a reload during the countdown took $(($(date +%s) - started)) s"
[ "$(inside systemctl show -P ActiveState zonbeld)" = active ] || fail "not active after the reload"
inside systemctl stop zonbeld
echo "sandbox run: passed"
