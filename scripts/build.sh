#!/usr/bin/env bash
# Builds the console into dist/, then the server and the host into build/
# (CMakePresets.json: default). Targets given as arguments build only those,
# e.g. scripts/build.sh dunvelo-server dunvelo-staff.
set -euo pipefail
cd "$(dirname "$0")/.."
npm run build
cmake --preset default
cmake --build --preset default -j "$(nproc)" ${1+--target "$@"}
