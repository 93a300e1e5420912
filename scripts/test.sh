#!/usr/bin/env bash
# README command 2: sets up a fresh machine and runs every test. The server is
# compiled once, in the sanitizer build (build-asan/) with the tests:
# its server is the one the end-to-end tests start, so they run under the
# sanitizers too. Each stage prints its start; the end lists how long each took.
set -euo pipefail
cd "$(dirname "$0")/.."

# Browser e2e files run on one worker per core, at most 6, each with its own
# port and console build.
cores=$(nproc)
export DV_E2E_WORKERS=${DV_E2E_WORKERS:-$((cores < 6 ? cores : 6))}
export DV_SERVER_BIN=${DV_SERVER_BIN:-$PWD/build-asan/server/dunvelo-server}

stage_name='' stage_start=$SECONDS
times=()
end_stage() {
  [ -z "$stage_name" ] || times+=("$(printf '%6ss  %s' $((SECONDS - stage_start)) "$stage_name")")
  stage_name=''
}
stage() {
  end_stage
  stage_name=$1 stage_start=$SECONDS
  echo "== $1 ($(date -u +%H:%M:%S))"
}
summary() {
  status=$?
  end_stage
  echo "== stage times (exit $status)"
  printf '%s\n' "${times[@]}"
  printf '%6ss  total\n' "$SECONDS"
}
trap summary EXIT

stage "setup"
./scripts/setup.sh

# The host e2e builds its own hosts (build/host-e2e) around dist/.
stage "build: console"
npm run build

stage "build: consoles for the other end-to-end workers"
for ((n = 2; n <= DV_E2E_WORKERS; n++)); do
  port=$((${DV_E2E_PORT:-8787} + n - 1))
  # vite reads a relative outDir against its own root (console/assets)
  out=$(realpath -m "${DV_E2E_CONSOLES:-build}/console-$port")
  DV_SERVER_ORIGIN=http://127.0.0.1:$port npx vite build --logLevel warn --outDir "$out" --emptyOutDir
done

stage "build: sanitizer build of the server's and the host's tests"
cmake --preset asan
cmake --build --preset asan -j "$(nproc)"

stage "lint"
npx eslint .
npx vue-tsc --noEmit -p e2e/tsconfig.json
git ls-files -z '*.cpp' '*.hpp' | xargs -0 clang-format --dry-run --Werror

stage "C++ unit and API tests (AddressSanitizer, UndefinedBehaviorSanitizer)"
ctest --preset asan

stage "console unit tests"
npx vitest run

stage "browser end-to-end tests ($DV_E2E_WORKERS workers)"
npx vitest run --config e2e/vitest.config.ts

stage "host end-to-end test"
host/tests/e2e/run.sh
