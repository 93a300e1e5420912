# shellcheck shell=bash
# Shared by the server benchmarks (sourced from the repository root): the tools
# they need, a free loopback port, and a demo server of their own.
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

# need_tools TOOL...: ends the benchmark naming the first tool missing.
need_tools() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "missing $tool (scripts/setup.sh installs it)" >&2; exit 1; }
  done
}

# start_demo_server SERVER PREFIX [ARG...]: SERVER with a fresh demo database
# in a new directory ($data) on a free loopback port ($port, API at $base,
# process $server_pid), the demo password a random one starting with PREFIX
# ($DUNVELO_DEMO_PASSWORD); stopped and removed when the benchmark exits.
start_demo_server() {
  local server=$1 prefix=$2
  shift 2
  data=$(mktemp -d)
  server_pid=
  trap stop_demo_server EXIT
  DUNVELO_DEMO_PASSWORD="$prefix-$(head -c 12 /dev/urandom | od -An -tx1 | tr -d ' \n')"
  export DUNVELO_DEMO_PASSWORD
  start_server_on "$server" "$data" --demo "$@"
}

# start_server_on SERVER DATA [ARG...]: SERVER on the data directory DATA on a
# free loopback port ($port, API at $base, process $server_pid), pinned to
# the cores SERVER_CPUS when set (taskset list); its log is DATA/server.log.
start_server_on() {
  local server=$1 dir=$2
  shift 2
  [ -x "$server" ] || { echo "no server binary at $server (build it first: scripts/build.sh)" >&2; exit 1; }
  port=$(free_port)
  base="http://127.0.0.1:$port/api/v1"
  if [ -n "${SERVER_CPUS:-}" ]; then
    taskset -c "$SERVER_CPUS" "$server" --listen "127.0.0.1:$port" --data "$dir" "$@" >"$dir/server.log" 2>&1 &
  else
    "$server" --listen "127.0.0.1:$port" --data "$dir" "$@" >"$dir/server.log" 2>&1 &
  fi
  server_pid=$!
  wait_until_serving "$server_pid" "$dir/server.log" "$base"
}

# sign_in EMAIL: the access token of EMAIL with the demo password; ends the
# benchmark when the sign-in fails.
sign_in() {
  local answer token
  answer=$(curl -fsS -H 'Content-Type: application/json' \
    -d "{\"email\":\"$1\",\"password\":\"$DUNVELO_DEMO_PASSWORD\"}" "$base/auth/login")
  token=$(printf '%s' "$answer" | sed -n 's/.*"access_token":"\([^"]*\)".*/\1/p')
  [ -n "$token" ] || { echo "sign-in of $1 failed: $answer" >&2; exit 1; }
  echo "$token"
}

stop_demo_server() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null
  rm -rf "$data"
}

# add_bench_companies N: N more active company accounts with confirmed addresses
# (bench1@dunvelo.test, ...; ids BENCHUSER...) and the demo organization's password.
add_bench_companies() {
  sqlite3 "$data/dunvelo.sqlite" <<SQL
.timeout 5000
WITH RECURSIVE seq(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM seq WHERE n < $1)
INSERT INTO users (id, name, email, role, organization_type, status, email_verified, locale, password_hash)
SELECT printf('BENCHUSER%017d', n), 'Bench company ' || n, 'bench' || n || '@dunvelo.test',
       'organization', 'company', 'active', 1, 'ar', password_hash
FROM seq, users WHERE users.email = 'org@dunvelo.test';
SQL
}
