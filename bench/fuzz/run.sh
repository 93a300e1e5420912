#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, ASan + UBSan) and runs each for a while.
#
#   bench/fuzz/run.sh [seconds-per-target] [targets...]
#
# Targets are named without the fuzz_ prefix (content_path, body_rules, ...);
# none named: all of them. Environment:
#   BUILD=dir   fuzz build directory (default build-fuzz/ in the repository)
#   RUNS=n      also stop a target after n executions
#   JOBS=n      targets run at once (default 1)
#   FLAGS=...   extra libFuzzer flags
#   NO_BUILD=1  run what is built, without configuring or building
# Each target starts from a copy of its committed seeds (fuzz/corpus/<name>/)
# in $BUILD/corpus/<name>/, so what it finds never floods the seeds; crash,
# leak, timeout and out-of-memory inputs go to bench/fuzz/findings/<name>/.
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
seconds=${1:-60}
shift || true
build=${BUILD:-$root/build-fuzz}
jobs=${JOBS:-1}
findings=$root/bench/fuzz/findings
logs=$build/logs

all_targets() {
  for f in "$root"/fuzz/host/*.cpp "$root"/fuzz/server/*.cpp; do basename "$f" .cpp; done
}
targets=("$@")
[ ${#targets[@]} -eq 0 ] && mapfile -t targets < <(all_targets)

if [ -n "${NO_BUILD:-}" ]; then
  :
elif [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DDV_FUZZ=ON \
    -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_C_COMPILER=clang-14 \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g" >/dev/null
fi
# Build-time tools run under ASan too; their leaks at exit do not matter.
[ -n "${NO_BUILD:-}" ] || ASAN_OPTIONS=detect_leaks=0 cmake --build "$build" -j"${BUILD_JOBS:-2}" \
  --target "${targets[@]/#/fuzz_}" >/dev/null

mkdir -p "$logs"
run_one() {
  local name=$1
  local corpus=$build/corpus/$name out=$findings/$name
  mkdir -p "$corpus" "$out"
  if [ -d "$root/fuzz/corpus/$name" ]; then cp -n "$root/fuzz/corpus/$name"/* "$corpus"/; fi
  local args=(-max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$out/"
              -rss_limit_mb=2048 -timeout=10)
  [ -n "${RUNS:-}" ] && args+=(-runs="$RUNS")
  [ -f "$root/fuzz/dict/$name.dict" ] && args+=(-dict="$root/fuzz/dict/$name.dict")
  local start=$SECONDS
  # FLAGS is a list of flags: split on purpose.
  # shellcheck disable=SC2086
  "$build/fuzz/fuzz_$name" "${args[@]}" ${FLAGS:-} "$corpus" >"$logs/$name.log" 2>&1 || true
  echo "$((SECONDS - start))" >"$logs/$name.seconds"
  echo "done: $name ($((SECONDS - start)) s)"
}

running=0
for name in "${targets[@]}"; do
  run_one "$name" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n
    running=$((running - 1))
  fi
done
wait

stat() { sed -n "s/^stat::$2: *//p" "$logs/$1.log" | tail -1; }
printf '\n%-16s %12s %8s %6s %14s %8s %s\n' target executions exec/s time cov/ft corpus findings
for name in "${targets[@]}"; do
  log=$logs/$name.log
  cov=$(grep -Eo 'cov: [0-9]+ ft: [0-9]+' "$log" | tail -1 | awk '{print $2 "/" $4}')
  found=()
  for kind in crash leak timeout oom slow-unit; do
    n=$(find "$findings/$name" -maxdepth 1 -name "$kind-*" 2>/dev/null | wc -l)
    [ "$n" -gt 0 ] && found+=("$kind:$n")
  done
  printf '%-16s %12s %8s %5ss %14s %8s %s\n' "$name" "$(stat "$name" number_of_executed_units)" \
    "$(stat "$name" average_exec_per_sec)" "$(cat "$logs/$name.seconds" 2>/dev/null)" "${cov:-?}" \
    "$(find "$build/corpus/$name" -type f | wc -l)" "${found[*]:-none}"
done
