#!/usr/bin/env bash
# README command 2: sets up a fresh machine and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
./scripts/build.sh

echo "== lint"
npx eslint .

echo "== C++ unit and API tests"
ctest --test-dir build --output-on-failure -j 2

echo "== console unit tests"
npx vitest run

echo "== browser end-to-end tests"
npx vitest run --config e2e/vitest.config.ts

echo "== host end-to-end test"
host/tests/e2e/run.sh
