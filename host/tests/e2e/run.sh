#!/usr/bin/env bash
# Host end-to-end run: the real window under Xvfb, a D-Bus session with an
# unlocked keyring, the real server on 127.0.0.1:8787 and a loopback HTTPS
# update server. Builds a test build of the host (WebDriver automation, the
# run's update key and CA) in two versions: 1.0.0 installed, 1.0.1 offered.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/../../.." && pwd)
HERE=$ROOT/host/tests/e2e
BUILD=${DV_E2E_BUILD:-$ROOT/build/host-e2e}
SERVER=${DV_SERVER_BIN:-$ROOT/build/server/dunvelo-server}
# The console build the host carries, built for http://127.0.0.1:8787.
CONSOLE=${DV_CONSOLE_DIR:-$ROOT/dist}
PY=/usr/bin/python3
. "$HERE/xvfb.sh"

free_port() { "$PY" -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }

if port_busy 8787; then
  echo "host e2e: port 8787 is in use; the console is built for http://127.0.0.1:8787, so the server must run there. Stop what listens on it and run again." >&2
  exit 1
fi
[ -x "$SERVER" ] || { echo "host e2e: server binary $SERVER missing (build it first)" >&2; exit 1; }
[ -f "$CONSOLE/index.html" ] || { echo "host e2e: console build $CONSOLE missing (npm run build)" >&2; exit 1; }

# Everything the run starts comes from scripts/packages.txt (node: scripts/setup.sh).
for tool in minisign openssl cmake ninja Xvfb openbox dbus-run-session gnome-keyring-daemon setsid node \
  WebKitWebDriver xdotool wmctrl xwininfo secret-tool sqlite3 "$PY"; do
  command -v "$tool" >/dev/null || { echo "host e2e: $tool missing; run scripts/setup.sh" >&2; exit 1; }
done
"$PY" -c 'import gi' 2>/dev/null || { echo "host e2e: python3-gi missing; run scripts/setup.sh" >&2; exit 1; }

WORK=$(mktemp -d /tmp/dv-host-e2e.XXXXXX)
XVFB_PID= WM_PID= SESSION_PID=
# Ends a process (or "-pgid", a process group): TERM, up to 5 s, then KILL.
stop() {
  kill -TERM -- "$1" 2>/dev/null || return 0
  for _ in $(seq 50); do kill -0 -- "$1" 2>/dev/null || return 0; sleep 0.1; done
  kill -KILL -- "$1" 2>/dev/null || true
}
cleanup() {
  # The session runs in its own process group: the steps, the server on
  # 8787, the update and notification servers, the host and its drivers.
  [ -z "$SESSION_PID" ] || stop "-$SESSION_PID"
  [ -z "$WM_PID" ] || stop "$WM_PID"
  [ -z "$XVFB_PID" ] || stop "$XVFB_PID"
  if [ "${DV_E2E_KEEP:-}" = 1 ]; then echo "host e2e: kept $WORK"; else rm -rf "$WORK"; fi
}
trap cleanup EXIT
trap 'echo "host e2e: failed at run.sh line $LINENO: $BASH_COMMAND" >&2' ERR
trap 'exit 130' INT
trap 'exit 143' TERM HUP

echo "== host e2e: keys and certificates for this run"
minisign -G -W -p "$WORK/update.pub" -s "$WORK/update.key" >/dev/null
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Dunvelo e2e CA" \
  -keyout "$WORK/ca.key" -out "$WORK/ca.pem" 2>/dev/null
openssl req -newkey rsa:2048 -nodes -subj "/CN=127.0.0.1" -keyout "$WORK/tls.key" -out "$WORK/tls.csr" 2>/dev/null
printf 'subjectAltName=IP:127.0.0.1\n' > "$WORK/san.ext"
openssl x509 -req -in "$WORK/tls.csr" -CA "$WORK/ca.pem" -CAkey "$WORK/ca.key" -CAcreateserial -days 2 \
  -extfile "$WORK/san.ext" -out "$WORK/tls.pem" 2>/dev/null
UPDATE_PORT=$(free_port)

echo "== host e2e: test builds of the host (1.0.1, then 1.0.0)"
build_version() {
  cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDV_HOST_AUTOMATION=ON -DDV_CONSOLE_DIST="$CONSOLE" \
    -DDV_APP_VERSION="$1" \
    -DDV_UPDATE_ENDPOINT="https://127.0.0.1:$UPDATE_PORT/downloads/linux/latest.json" \
    -DDV_UPDATE_PUBLIC_KEY="$(base64 -w0 "$WORK/update.pub")" \
    -DDV_UPDATE_CA_FILE="$WORK/ca.pem" >"$WORK/build-$1.txt" 2>&1 &&
    cmake --build "$BUILD" --target dunvelo-staff -j 2 >>"$WORK/build-$1.txt" 2>&1 || {
    echo "host e2e: building the host $1 failed:" >&2
    tail -n 60 "$WORK/build-$1.txt" >&2
    return 1
  }
}
mkdir -p "$WORK/v2" "$WORK/app"
# Separate lines: inside an "a && b" list a failing build would not stop the run.
build_version 1.0.1
cp "$BUILD/host/dunvelo-staff" "$WORK/v2/"
build_version 1.0.0
cp "$BUILD/host/dunvelo-staff" "$WORK/app/"

echo "== host e2e: signed update 1.0.1 for linux-x86_64, made by the release script"
# The update step then proves that the host accepts what a release publishes.
DV_RELEASE_BINARY="$WORK/v2/dunvelo-staff" DV_RELEASE_PUBKEY="$WORK/update.pub" DV_RELEASE_NOTES="e2e update" \
  "$ROOT/scripts/release.sh" 1.0.1 linux-x86_64 "$WORK/update.key" "$WORK/updates/downloads/linux" \
  "https://127.0.0.1:$UPDATE_PORT/downloads/linux" >"$WORK/release.txt" 2>&1 || {
  echo "host e2e: the release script failed:" >&2
  cat "$WORK/release.txt" >&2
  exit 1
}
# The program as published (the release strips it): the update must install exactly this.
"$PY" -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extract("dunvelo-staff", sys.argv[2])' \
  "$WORK/updates/downloads/linux/dunvelo-staff-1.0.1-linux-x86_64.zip" "$WORK/released"

echo "== host e2e: desktop for the run (home, opener, display)"
private_home "$WORK"
mkdir -p "$XDG_DATA_HOME/applications"
cat > "$XDG_DATA_HOME/applications/dv-e2e-opener.desktop" <<DESKTOP
[Desktop Entry]
Type=Application
Name=e2e opener
Exec="$HERE/fake-opener.sh" %u
MimeType=x-scheme-handler/http;x-scheme-handler/https;x-scheme-handler/mailto;x-scheme-handler/tel;
NoDisplay=true
DESKTOP
{
  echo "[Default Applications]"
  for s in http https mailto tel; do echo "x-scheme-handler/$s=dv-e2e-opener.desktop"; done
} > "$XDG_CONFIG_HOME/mimeapps.list"

start_xvfb "host e2e" "$WORK/xvfb.log" || exit 1
# A window manager, so windows close as by their close button.
openbox --sm-disable >"$WORK/openbox.log" 2>&1 &
WM_PID=$!

export DV_E2E_WORK=$WORK DV_E2E_APP=$WORK/app/dunvelo-staff DV_E2E_V2=$WORK/released/dunvelo-staff
export DV_E2E_SERVER=$SERVER DV_E2E_UPDATE_PORT=$UPDATE_PORT DV_E2E_OPENED=$WORK/opened.txt
export DUNVELO_DEMO_PASSWORD=${DUNVELO_DEMO_PASSWORD:-e2e-Demo-pass-1}

echo "== host e2e: steps"
setsid dbus-run-session -- "$HERE/session.sh" "$HERE/host-e2e.mjs" 2>"$WORK/session.log" &
SESSION_PID=$!
status=0
wait "$SESSION_PID" || status=$?
if [ "$status" -ne 0 ]; then
  echo "host e2e: failed (exit $status); logs:" >&2
  tail -n 40 "$WORK"/*.log >&2 || true
  exit "$status"
fi
