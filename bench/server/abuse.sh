#!/usr/bin/env bash
# Server under hostile clients: for each attack, a fresh server's peak memory
# (VmHWM) before and after it, and the latency of a normal request
# (GET /app-version) sent every 0.2 s while it lasts.
#
#   bench/server/abuse.sh [path/to/dunvelo-server]   (default build/server/dunvelo-server)
#   SLOW_SECONDS=20 bench/server/abuse.sh
#
# Attacks: a 1 MB gzip body that inflates to 1000 MiB, a 500 MiB chunked body,
# a signed file address (4 MiB) asked for with 100 overlapping ranges, and 8
# clients sending one header byte every 2 s for SLOW_SECONDS (default 20).
set -euo pipefail
cd "$(dirname "$0")/../.."

server=${1:-build/server/dunvelo-server}
slow_seconds=${SLOW_SECONDS:-20}

[ -x "$server" ] || { echo "no server binary at $server (build it first: scripts/build.sh)" >&2; exit 1; }
for tool in curl gzip; do
  command -v "$tool" >/dev/null || { echo "missing $tool" >&2; exit 1; }
done

work=$(mktemp -d)
server_pid=
stop_server() {
  if [ -n "$server_pid" ]; then
    kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null || true
  fi
  server_pid=
}
cleanup() {
  stop_server
  jobs -p | xargs -r kill 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

. bench/server/serve.sh
port=$(free_port)
base="http://127.0.0.1:$port/api/v1"
export DUNVELO_DEMO_PASSWORD="bench-$(head -c 12 /dev/urandom | od -An -tx1 | tr -d ' \n')"

# The demo data, an access token of an active account and a signed address
# of a 4 MiB PDF it uploaded are made once; each attack then gets a fresh
# server on a copy of that data, so each peak is its own and hashing the
# seed's passwords does not count.
launch() {
  "$server" --listen "127.0.0.1:$port" --data "$work/data" "$@" >"$work/server.log" 2>&1 &
  server_pid=$!
  wait_until_serving "$server_pid" "$work/server.log" "$base"
}

start_server() {
  rm -rf "$work/data"
  cp -a "$work/prepared" "$work/data"
  launch
}

peak_mb() { awk '/^VmHWM/ { printf "%.0f", $2 / 1024 }' "/proc/$server_pid/status"; }

# Normal requests every 0.2 s until the file $1 exists; one time (s) a line, "fail" for none.
probe() {
  local until=$1 out=$2
  : >"$out"
  while [ ! -e "$until" ]; do
    curl -s -o /dev/null --max-time 30 -w '%{http_code} %{time_total}\n' "$base/app-version" |
      awk '$1 == 200 { print $2; next } { print "fail" }' >>"$out" || echo fail >>"$out"
    sleep 0.2
  done
}

# Median and largest latency in ms, and the failed probes.
latency() {
  local out=$1
  { grep -v fail "$out" || true; } | sort -g | awk -v failed="$(grep -c fail "$out" || true)" '
    { t[++n] = $1 * 1000 }
    END {
      if (n == 0) { printf "%10s %10s %7d", "-", "-", failed; exit }
      printf "%10.1f %10.1f %7d", t[int((n + 1) / 2)], t[n], failed
    }'
}

# Runs an attack (a shell function) with the probe beside it and prints its row.
measure() {
  local name=$1 attack=$2
  local before done="$work/done" probes="$work/probes" answer
  before=$(peak_mb)
  rm -f "$done"
  probe "$done" "$probes" &
  local prober=$!
  answer=$("$attack" 2>&1 | tail -n 1) || true
  touch "$done"
  wait "$prober"
  printf '%-36s %8s %8s %7s %s  %s\n' "$name" "$before" "$(peak_mb)" "$(kill -0 "$server_pid" 2>/dev/null && echo up || echo DOWN)" \
    "$(latency "$probes")" "$answer"
}

# 1000 MiB of zeros, gzip-compressed to about 1 MB.
head -c 1000M /dev/zero | gzip -9 >"$work/zeros.gz"

gzip_body() {
  curl -s -o /dev/null --max-time 120 -w '%{http_code}, sent %{size_upload} bytes\n' \
    -H 'Content-Type: application/json' -H 'Content-Encoding: gzip' \
    --data-binary @"$work/zeros.gz" "$base/auth/logout"
}

chunked_body() {
  head -c 500M /dev/zero | tr '\0' ' ' |
    curl -s -o /dev/null --max-time 120 -w '%{http_code}, sent %{size_upload} bytes\n' -X POST -T - \
      -H 'Content-Type: application/json' -H 'Transfer-Encoding: chunked' "$base/auth/logout"
}

ranges() {
  curl -s -o /dev/null --max-time 120 -w '%{http_code}, received %{size_download} bytes\n' \
    -H "Range: $range_header" "http://127.0.0.1:$port$file_url"
}

slow_heads() {
  local head="GET /api/v1/app-version HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Padding: $(printf 'x%.0s' $(seq 200))\r\n\r\n"
  local slow=()
  for _ in $(seq 8); do
    (
      exec 3<>"/dev/tcp/127.0.0.1/$port" || exit 0
      text=$(printf "$head")
      for ((i = 0; i < ${#text}; i++)); do
        printf '%s' "${text:i:1}" >&3 2>/dev/null || exit 0
        sleep 2
      done
    ) &
    slow+=($!)
  done
  sleep "$slow_seconds"
  kill "${slow[@]}" 2>/dev/null || true
  wait "${slow[@]}" 2>/dev/null || true
  echo "8 clients for ${slow_seconds}s"
}

rm -rf "$work/data"
launch --demo
# A 4 MiB PDF uploaded by an active account, and its signed address (valid 5 minutes).
{ printf '%%PDF-1.7\n'; head -c $((4 * 1024 * 1024 - 9)) /dev/zero | tr '\0' ' '; } >"$work/document.pdf"
login=$(curl -fsS -H 'Content-Type: application/json' \
  -d "{\"email\":\"org@dunvelo.test\",\"password\":\"$DUNVELO_DEMO_PASSWORD\"}" "$base/auth/login")
token=$(printf '%s' "$login" | sed -n 's/.*"access_token":"\([^"]*\)".*/\1/p')
uploaded=$(curl -fsS -H "Authorization: Bearer $token" -F purpose=attachment \
  -F "file=@$work/document.pdf;type=application/pdf" "$base/files")
file_id=$(printf '%s' "$uploaded" | sed -n 's/.*"id":"\([^"]*\)".*/\1/p')
file_url=$(curl -fsS -H "Authorization: Bearer $token" "$base/files/$file_id" |
  sed -n 's/.*"url":"\([^"]*\)".*/\1/p')
[ -n "$file_url" ] || { echo "upload failed: $uploaded" >&2; exit 1; }
range_header="bytes=0-4194303$(printf ',0-4194303%.0s' $(seq 99))"
stop_server
mv "$work/data" "$work/prepared"

echo "$server: peak RSS (VmHWM) of a fresh server before and after each attack; GET /app-version every 0.2 s during it"
printf '%-36s %8s %8s %7s %10s %10s %7s  %s\n' attack "peak MB" "after" server "median ms" "max ms" failed answer

start_server
measure "gzip body (1 MB -> 1000 MiB)" gzip_body
stop_server

start_server
measure "chunked body (500 MiB)" chunked_body
stop_server

start_server
measure "100 overlapping ranges (4 MiB file)" ranges
stop_server

start_server
measure "slow heads (8 x 1 byte / 2 s)" slow_heads
stop_server
