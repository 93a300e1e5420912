#!/usr/bin/env bash
# README command 1: sets up, builds, and runs the server on loopback with demo data.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
./scripts/build.sh

data="${DUNVELO_DATA:-data}"
exec build/server/dunvelo-server --listen 127.0.0.1:8787 --data "$data" --demo --console dist
