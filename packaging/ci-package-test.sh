#!/usr/bin/env bash
# The two Debian packages as a user gets them: build them (packaging/build-packages.sh),
# check what is in each (layout, stripped programs, Depends from the shared libraries, no
# graphics library anywhere under the daemon's Depends, metainfo, manual pages), install
# zonbeld alone with apt, check its unit with and without the network drop-in, run the
# installed /usr/sbin/zonbeld against the modem simulator through one ring-to-page cycle
# (1 ring, 0 minutes), stop it with SIGTERM, install zonbel beside it, then remove both
# (the settings in /etc/zonbel stay) and purge them (they go).
# Needs root (apt-get install). Usage: packaging/ci-package-test.sh [BUILD_FOLDER]
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=$(realpath -m "${1:-build-package}")

fail() { echo "package test: $*" >&2; exit 1; }
# Waits up to 20 s for a line matching `pattern` in `file`.
wait_for() {
  local pattern=$1 file=$2
  for _ in $(seq 200); do grep -q -- "$pattern" "$file" 2>/dev/null && return 0; sleep 0.1; done
  echo "--- $file"; cat "$file" >&2 || true
  fail "no '$pattern' in $file"
}
# Fails when `deb` lacks one of the paths that follow.
has_files() {
  local root=$1; shift
  for f in "$@"; do [ -e "$root/$f" ] || [ -L "$root/$f" ] || fail "missing /$f"; done
}
not_stripped() { readelf -S "$1" | grep -qE '\.symtab|\.debug_|\.comment'; }

packaging/build-packages.sh "$BUILD" >/dev/null
daemon_deb=$(realpath "$BUILD"/zonbeld_*_*.deb)
desktop_deb=$(realpath "$BUILD"/zonbel_*_*.deb)
echo "packages: $daemon_deb $desktop_deb"

work=$(mktemp -d)
sim= program=
trap 'kill $sim $program 2>/dev/null || true; rm -rf "$work"' EXIT
dpkg-deb -x "$daemon_deb" "$work/daemon"
dpkg-deb -x "$desktop_deb" "$work/desktop"
has_files "$work/daemon" usr/lib/zonbel/zonbeld usr/sbin/zonbeld \
  usr/lib/systemd/system/zonbeld.service etc/zonbel/zonbel.ini usr/share/man/man8/zonbeld.8.gz \
  usr/share/doc/zonbeld/copyright usr/share/doc/zonbeld/changelog.gz \
  usr/share/doc/zonbeld/examples/zonbel-mail usr/share/doc/zonbeld/examples/99-zonbel-modem.rules \
  usr/share/doc/zonbeld/examples/zonbeld.service.d/network.conf
has_files "$work/desktop" usr/lib/zonbel/zonbel usr/bin/zonbel \
  usr/share/applications/zonbel.desktop usr/share/zonbel/autostart/zonbel.desktop \
  usr/share/icons/hicolor/{16x16,32x32,48x48,64x64,128x128}/apps/zonbel.png \
  usr/share/icons/hicolor/scalable/apps/zonbel.svg \
  usr/share/metainfo/org.zonbel.Zonbel.metainfo.xml usr/share/man/man1/zonbel.1.gz \
  usr/share/doc/zonbel/copyright usr/share/doc/zonbel/changelog.gz \
  usr/share/doc/zonbel/examples/zonbel-notify-desktop
for f in "$work/daemon/usr/lib/zonbel/zonbeld" "$work/desktop/usr/lib/zonbel/zonbel"; do
  if not_stripped "$f"; then fail "$f is not stripped"; fi
done
# The two share no file, so neither depends on the other.
comm -12 <(dpkg-deb -c "$daemon_deb" | awk '$1 !~ /^d/ {print $6}' | sort) \
         <(dpkg-deb -c "$desktop_deb" | awk '$1 !~ /^d/ {print $6}' | sort) | grep . &&
  fail "the packages share the files above"
! dpkg-deb -f "$desktop_deb" Depends | grep -qw zonbeld || fail "zonbel depends on zonbeld"
dpkg-deb -f "$daemon_deb" Depends | grep -q libsqlite3-0 || fail "Depends lacks the shared libraries"
# No Qt at all below the windowless program; libmosquitto is loaded only with --mqtt.
! dpkg-deb -f "$daemon_deb" Depends | grep -q libqt6 || fail "zonbeld depends on Qt"
dpkg-deb -f "$daemon_deb" Recommends | grep -q libmosquitto1 || fail "zonbeld does not recommend libmosquitto1"
dpkg-deb -f "$desktop_deb" Depends | grep -q libqt6widgets6 || fail "Depends lacks the shared libraries"
# What installing zonbeld pulls in, all the way down: nothing of a desktop.
graphics='^(libqt6(gui|widgets|dbus|opengl)|libx11|libxcb|libgl1|libglx|libopengl|libegl|libgles|libwayland|libfontconfig|libfreetype|libdbus)'
depends=$(dpkg-deb -f "$daemon_deb" Depends | tr ',' '\n' | sed -E 's/\(.*\)//; s/\|.*//; s/ //g')
closure=$(apt-cache depends --recurse --no-recommends --no-suggests --no-conflicts --no-breaks \
  --no-replaces --no-enhances $depends | sed -n 's/^\([a-z0-9][^ <>]*\)$/\1/p' | sort -u)
if grep -E "$graphics" <<<"$closure"; then fail "zonbeld pulls in the packages above"; fi
echo "zonbeld pulls in $(wc -l <<<"$closure") packages, none of a desktop"
appstreamcli validate --no-net "$work/desktop/usr/share/metainfo/org.zonbel.Zonbel.metainfo.xml"
for page in "$work/desktop/usr/share/man/man1/zonbel.1.gz" "$work/daemon/usr/share/man/man8/zonbeld.8.gz"; do
  man --warnings -l "$page" >/dev/null 2>"$work/man.err"
  [ ! -s "$work/man.err" ] || { cat "$work/man.err" >&2; fail "$page has warnings"; }
done

DEBIAN_FRONTEND=noninteractive apt-get install -y "$daemon_deb"
if ldd /usr/sbin/zonbeld | grep -E 'libQt6|libX|libxcb|libGL|libEGL'; then
  fail "zonbeld links the libraries above"
fi
# Works without a running systemd (a container): verify reads the unit and its files only.
unit=/usr/lib/systemd/system/zonbeld.service
systemd-analyze verify "$unit"
mkdir -p /etc/systemd/system/zonbeld.service.d
cp /usr/share/doc/zonbeld/examples/zonbeld.service.d/network.conf /etc/systemd/system/zonbeld.service.d/
systemd-analyze verify "$unit"
rm -r /etc/systemd/system/zonbeld.service.d
[ "$(stat -c %U:%a /etc/zonbel /etc/zonbel/zonbel.ini)" = "$(printf 'root:755\nroot:644')" ] ||
  fail "/etc/zonbel is not root's, readable by all"

# The settings: 1 ring, 0 minutes, 1 second after dialling, port 2 (ZONBEL.CFG, 112 bytes).
config="$work/config"
mkdir -m 0755 "$config"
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
  /usr/sbin/zonbeld --config-dir "$config" >"$work/out" 2>"$work/err" &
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

DEBIAN_FRONTEND=noninteractive apt-get install -y "$desktop_deb"
/usr/bin/zonbel --version | grep -q . || fail "zonbel --version printed nothing"

# Removing keeps the administrator's settings; purging takes them away.
echo '; changed' >>/etc/zonbel/zonbel.ini
DEBIAN_FRONTEND=noninteractive apt-get remove -y zonbel zonbeld
grep -q '; changed' /etc/zonbel/zonbel.ini || fail "removing lost /etc/zonbel/zonbel.ini"
# zonbel leaves nothing behind to purge; zonbeld keeps its conffile until purged.
DEBIAN_FRONTEND=noninteractive apt-get purge -y zonbeld
for package in zonbel zonbeld; do
  ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'ok installed' ||
    fail "$package still installed"
done
for f in /usr/lib/zonbel /usr/bin/zonbel /usr/sbin/zonbeld /usr/lib/systemd/system/zonbeld.service \
         /etc/zonbel; do
  [ ! -e "$f" ] || fail "$f left behind"
done
echo "package test: passed"
