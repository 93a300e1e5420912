#!/usr/bin/env bash
# Builds the console into dist/, then the server and the host into build/.
set -euo pipefail
cd "$(dirname "$0")/.."
npm run build
# Automation stays off whatever an earlier configure left in the cache.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDV_HOST_AUTOMATION=OFF
cmake --build build -j "$(nproc)"
