#!/usr/bin/env bash
# Tries the host's .deb as on a clean machine: a fresh Debian 12 root
# (debootstrap, kept once made), `apt-get install ./dunvelo-staff_*.deb` in it
# without recommended packages (so the package's Depends alone must carry
# the program), then the program started from its installed desktop entry
# under Xvfb, against a demo server on 127.0.0.1:8787, and a screenshot.
# Needs root (chroot, mounts). Not part of CI.
#
#   scripts/try-package.sh [DEB]     (default: the newest one scripts/package.sh made)
#
# DV_SERVER_BIN  the server (default build/server/dunvelo-server)
# DV_TRY_DIR     where the roots live (default /tmp/dv-pkg-chroot)
# DV_TRY_SHOTS   where the screenshot goes (default /tmp/deb-shots)
# DV_TRY_KEEP=1  leaves the tried root in place
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
DIR=${DV_TRY_DIR:-/tmp/dv-pkg-chroot}
SHOTS=${DV_TRY_SHOTS:-/tmp/deb-shots}
SERVER=${DV_SERVER_BIN:-$ROOT/build/server/dunvelo-server}
MIRROR=${DV_TRY_MIRROR:-http://deb.debian.org/debian}
BASE=$DIR/base TRY=$DIR/root
# shellcheck disable=SC2012 # the names are cpack's own
DEB=${1:-$(ls -t "${DV_PACKAGE_BUILD:-$ROOT/build/package}"/packages/dunvelo-staff_*.deb 2>/dev/null | head -n 1)}
# shellcheck source=host/tests/e2e/xvfb.sh
. "$ROOT/host/tests/e2e/xvfb.sh"

fail() { echo "try-package: $*" >&2; exit 1; }
[ "$(id -u)" = 0 ] || fail "needs root (debootstrap, chroot and mounts)"
if [ -z "$DEB" ] || [ ! -f "$DEB" ]; then fail "no .deb given and none made by scripts/package.sh"; fi
[ -x "$SERVER" ] || fail "server $SERVER missing (build it first)"
for tool in debootstrap chroot Xvfb import xdotool xprop findmnt; do
  command -v "$tool" >/dev/null || fail "$tool missing; run scripts/setup.sh"
done
port_busy 8787 && fail "port 8787 is in use; the package's console talks to the server there. Stop what listens on it and run again."

# Everything mounted under the tried root, deepest first.
mounts_in() { findmnt -rn -o TARGET | grep -E "^$1(/|$)" | sort -r || true; }
in_root() { chroot "$TRY" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive "$@"; }

SERVER_PID='' XVFB_PID=''
WORK=$(mktemp -d /tmp/dv-try-package.XXXXXX)
cleanup() {
  set +e
  # The program and whatever it started in the root.
  for p in /proc/[0-9]*; do
    [ "$(readlink "$p/root" 2>/dev/null)" = "$TRY" ] && kill -KILL "${p#/proc/}" 2>/dev/null
  done
  [ -z "$SERVER_PID" ] || kill "$SERVER_PID" 2>/dev/null
  [ -z "$XVFB_PID" ] || kill "$XVFB_PID" 2>/dev/null
  sleep 0.5
  for m in $(mounts_in "$TRY"); do umount "$m" || umount -l "$m"; done
  # Never delete through a mount that is still there.
  if [ "${DV_TRY_KEEP:-}" != 1 ] && [ -z "$(mounts_in "$TRY")" ]; then rm -rf "$TRY"; fi
  rm -rf "$WORK"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP

if [ ! -x "$BASE/usr/bin/apt-get" ]; then
  echo "== try-package: a clean Debian 12 root in $BASE (once)"
  rm -rf "$BASE"
  mkdir -p "$DIR"
  debootstrap --variant=minbase bookworm "$BASE" "$MIRROR" >"$DIR/debootstrap.log" 2>&1 ||
    { tail -n 20 "$DIR/debootstrap.log" >&2; fail "debootstrap failed"; }
fi

echo "== try-package: fresh root from $BASE"
[ -z "$(mounts_in "$TRY")" ] || fail "something is still mounted under $TRY; unmount it first"
rm -rf "$TRY"
cp -a "$BASE" "$TRY"
# What a Debian 12 machine draws from: the release, its updates and security fixes.
cat >"$TRY/etc/apt/sources.list" <<EOF
deb $MIRROR bookworm main
deb $MIRROR bookworm-updates main
deb http://deb.debian.org/debian-security bookworm-security main
EOF
cp /etc/resolv.conf "$TRY/etc/resolv.conf"
mount -t proc proc "$TRY/proc"
mount -t sysfs sysfs "$TRY/sys"
mount -t tmpfs -o mode=1777 shm "$TRY/dev/shm"
# Downloads are kept between tries.
mkdir -p "$DIR/apt-archives/partial"
mount --bind "$DIR/apt-archives" "$TRY/var/cache/apt/archives"

echo "== try-package: apt-get install ./$(basename "$DEB")"
cp "$DEB" "$TRY/tmp/"
in_root apt-get update -q >"$WORK/apt-update.log" 2>&1 || { cat "$WORK/apt-update.log" >&2; fail "apt-get update failed"; }
in_root apt-get install -y -q --no-install-recommends "/tmp/$(basename "$DEB")" >"$WORK/apt-install.log" 2>&1 ||
  { tail -n 40 "$WORK/apt-install.log" >&2; fail "the package did not install"; }
grep -E '^(Setting up|Unpacking) dunvelo-staff' "$WORK/apt-install.log"
DESKTOP=/usr/share/applications/sd.dunvelo.staff.desktop
[ -f "$TRY$DESKTOP" ] || fail "$DESKTOP not installed"
missing=$(in_root sh -c 'ldd /usr/bin/dunvelo-staff | grep "not found"' || true)
[ -z "$missing" ] || fail "libraries missing after the install: $missing"
WM_CLASS=$(sed -n 's/^StartupWMClass=//p' "$TRY$DESKTOP")
# Only to start the entry as a desktop would; after the Depends were proved.
in_root apt-get install -y -q --no-install-recommends libgtk-3-bin >>"$WORK/apt-install.log" 2>&1 ||
  { tail -n 20 "$WORK/apt-install.log" >&2; fail "gtk-launch did not install"; }

echo "== try-package: demo server on 127.0.0.1:8787, display, the desktop entry"
DUNVELO_DEMO_PASSWORD=${DUNVELO_DEMO_PASSWORD:-try-Demo-pass-1} \
  "$SERVER" --listen 127.0.0.1:8787 --data "$WORK/server-data" --demo >"$WORK/server.log" 2>&1 &
SERVER_PID=$!
# The port opens at once; the API answers 200 once the database is ready and seeded.
started() { curl -fsS http://127.0.0.1:8787/api/v1/app-version >/dev/null 2>&1; }
for _ in $(seq 300); do started && break; kill -0 "$SERVER_PID" 2>/dev/null || break; sleep 0.2; done
started || { cat "$WORK/server.log" >&2; fail "the server did not start"; }
# The root shares this network namespace, so its programs reach the display
# through X's abstract socket and the server on loopback.
start_xvfb try-package "$WORK/xvfb.log"
mkdir -p "$TRY/home/staff" "$TRY/run/staff"
chmod 700 "$TRY/run/staff"
in_root HOME=/home/staff XDG_RUNTIME_DIR=/run/staff DISPLAY="$DISPLAY" NO_AT_BRIDGE=1 \
  gtk-launch sd.dunvelo.staff >"$WORK/launch.log" 2>&1 || { cat "$WORK/launch.log" >&2; fail "gtk-launch failed"; }

window=
for _ in $(seq 120); do
  window=$(xdotool search --onlyvisible --class "^$WM_CLASS\$" 2>/dev/null | head -n 1 || true)
  [ -n "$window" ] && break
  sleep 0.5
done
[ -n "$window" ] || { cat "$WORK/launch.log" >&2; fail "no window of class $WM_CLASS appeared within 60 s"; }
echo "window $window: $(xprop -id "$window" WM_CLASS)"
# The sign-in screen draws once the console has started.
sleep "${DV_TRY_SETTLE:-20}"
mkdir -p "$SHOTS"
SHOT=$SHOTS/signin-$(date +%Y%m%d-%H%M%S).png
import -window root "$SHOT"
echo "try-package: installed from $(basename "$DEB"), started from $DESKTOP; screenshot $SHOT"
