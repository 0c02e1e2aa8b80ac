#!/usr/bin/env bash
# The Debian package as a user gets it: build it with CPack, check what is in it (layout,
# stripped program, Depends from the shared libraries, metainfo, manual page), install it with
# apt, check the unit, run the installed headless program against the modem simulator through
# one ring-to-page cycle (1 ring, 0 minutes), stop it with SIGTERM, and remove the package.
# Needs root (apt-get install). Usage: packaging/ci-package-test.sh [BUILD_FOLDER]
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build-package}  # -O2 as Debian builds; the package strips the debugging data

fail() { echo "package test: $*" >&2; exit 1; }
# Waits up to 20 s for a line matching `pattern` in `file`.
wait_for() {
  local pattern=$1 file=$2
  for _ in $(seq 200); do grep -q -- "$pattern" "$file" 2>/dev/null && return 0; sleep 0.1; done
  echo "--- $file"; cat "$file" >&2 || true
  fail "no '$pattern' in $file"
}

cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZONBEL_TESTS=OFF -DZONBEL_BENCH=OFF
cmake --build "$BUILD"
rm -f "$BUILD"/zonbel_*.deb
(cd "$BUILD" && cpack -G DEB)
deb=$(realpath "$BUILD"/zonbel_*_*.deb)
echo "package: $deb"

work=$(mktemp -d)
sim= program=
trap 'kill $sim $program 2>/dev/null || true; rm -rf "$work"' EXIT
dpkg-deb -x "$deb" "$work/root"
for f in usr/lib/zonbel/zonbel usr/bin/zonbel usr/lib/systemd/system/zonbel.service \
         usr/share/applications/zonbel.desktop usr/share/zonbel/autostart/zonbel.desktop \
         usr/share/icons/hicolor/{16x16,32x32,48x48,64x64,128x128}/apps/zonbel.png \
         usr/share/icons/hicolor/scalable/apps/zonbel.svg \
         usr/share/metainfo/org.zonbel.Zonbel.metainfo.xml usr/share/man/man1/zonbel.1.gz \
         usr/share/doc/zonbel/copyright usr/share/doc/zonbel/examples/zonbel-notify-desktop \
         usr/share/doc/zonbel/examples/zonbel-mail; do
  [ -e "$work/root/$f" ] || fail "missing /$f"
done
if readelf -S "$work/root/usr/lib/zonbel/zonbel" | grep -qE '\.symtab|\.debug_'; then
  fail "the program is not stripped"
fi
dpkg-deb -f "$deb" Depends | grep -q libqt6serialport6 || fail "Depends lacks the shared libraries"
appstreamcli validate --no-net "$work/root/usr/share/metainfo/org.zonbel.Zonbel.metainfo.xml"
man --warnings -l "$work/root/usr/share/man/man1/zonbel.1.gz" >/dev/null 2>"$work/man.err"
[ ! -s "$work/man.err" ] || { cat "$work/man.err" >&2; fail "the manual page has warnings"; }

DEBIAN_FRONTEND=noninteractive apt-get install -y "$deb"
# Works without a running systemd (a container): verify reads the unit and its files only.
systemd-analyze verify /usr/lib/systemd/system/zonbel.service

# The settings: 1 ring, 0 minutes, 1 second after dialling, port 2 (ZONBEL.CFG, 112 bytes).
config="$work/config"
mkdir -p "$config"
{
  printf '555-0100'; head -c 34 /dev/zero
  printf '999-Time'; head -c 7 /dev/zero
  printf '\001\000\000\000' ; printf '\000\000\000\000'; printf '\002\000\000\000'
  head -c 39 /dev/zero
  printf '\001\000\000\000'
} >"$config/ZONBEL.CFG"
[ "$(stat -c %s "$config/ZONBEL.CFG")" -eq 112 ] || fail "ZONBEL.CFG is not 112 bytes"

mkfifo "$work/sim.in"
"$BUILD/modemsim" --link "$config/COM2" --plain --dial ask <"$work/sim.in" >"$work/sim.out" 2>&1 &
sim=$!
exec 3>"$work/sim.in"
wait_for ' LINK ' "$work/sim.out"
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM \
  /usr/bin/zonbel --headless --config-dir "$config" >"$work/out" 2>"$work/err" &
program=$!
wait_for ' CMD AT' "$work/sim.out"
wait_for 'Zonbel Initiated' "$work/out"
echo ring >&3
wait_for ' DIAL 555-0100,*999-[0-9]\{4\}$' "$work/sim.out"
wait_for '  Dialed Pager$' "$work/out"
kill -TERM "$program"
status=0
wait "$program" || status=$?
pid=$program
program=
[ "$status" -eq 0 ] || fail "SIGTERM ended the program with $status"
wait_for ' CANCEL' "$work/sim.out"
# A UUCP lock holds its owner's process id, padded with spaces.
if grep -lE "^ *$pid\$" /var/lock/LCK..* 2>/dev/null | grep -q .; then fail "a lock file was left"; fi
[ ! -s "$work/err" ] || { cat "$work/err" >&2; fail "unexpected messages"; }
echo quit >&3
exec 3>&-
wait "$sim" || true
sim=
echo "--- the installed program's call log"
cat "$work/out"

DEBIAN_FRONTEND=noninteractive apt-get purge -y zonbel
! dpkg-query -W -f='${Status}' zonbel 2>/dev/null | grep -q 'ok installed' || fail "still installed"
for f in /usr/lib/zonbel /usr/bin/zonbel /usr/lib/systemd/system/zonbel.service; do
  [ ! -e "$f" ] || fail "$f left behind"
done
echo "package test: passed"
