#!/usr/bin/env bash
# Builds the console into dist/, then the server and the host into build/.
set -euo pipefail
cd "$(dirname "$0")/.."
npm run build
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$(nproc)"
