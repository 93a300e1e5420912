#!/usr/bin/env bash
# README command 1: sets up, builds, starts the local server with fresh demo data
# and opens the Staff Host against it.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
./scripts/build.sh

# Every run starts from fresh demo data, so the sign-ins printed below always hold.
data="${DUNVELO_DATA:-data/demo}"
rm -rf "$data"
build/server/dunvelo-server --listen 127.0.0.1:8787 --data "$data" --demo --console dist &
server=$!
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null' EXIT INT TERM

for _ in $(seq 100); do
  curl -fs -o /dev/null http://127.0.0.1:8787/api/v1/app-version && break
  kill -0 "$server" 2>/dev/null || { echo "run: the server did not start" >&2; exit 1; }
  sleep 0.1
done

echo
echo "Server: http://127.0.0.1:8787 (API under /api/v1; the console is served at / too)"
echo "E-mails sent by the server: build/server/dunvelo-server --data $data --outbox"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "Opening the Staff Host; close its window to stop."
  build/host/dunvelo-staff
else
  echo "No display here: open http://127.0.0.1:8787/ in a browser. Ctrl+C stops the server."
  wait "$server"
fi
