# Shared by the server benchmarks (sourced from the repository root): a free
# loopback port, and waiting until a started server answers.
. host/tests/e2e/xvfb.sh # port_busy

free_port() {
  local port
  port=$(shuf -i 20000-60000 -n 1)
  while port_busy "$port"; do port=$(shuf -i 20000-60000 -n 1); done
  echo "$port"
}

# wait_until_serving PID LOG BASE: returns once BASE/app-version answers; ends
# the benchmark with the server's log when the server stopped or never answered.
wait_until_serving() {
  local pid=$1 log=$2 base=$3
  for _ in $(seq 200); do
    curl -fsS "$base/app-version" >/dev/null 2>&1 && return 0
    kill -0 "$pid" 2>/dev/null || { cat "$log" >&2; exit 1; }
    sleep 0.1
  done
  echo "the server did not answer at $base" >&2
  exit 1
}
