# Sourced by the host's end-to-end test and the host and server benchmarks.

# port_busy PORT: true when something listens on 127.0.0.1:PORT.
port_busy() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

# private_home DIR: HOME and the XDG folders of the run under DIR, so the run
# neither reads nor changes the user's settings, keyring or caches.
private_home() {
  export HOME=$1/home XDG_DATA_HOME=$1/home/data XDG_CACHE_HOME=$1/home/cache XDG_CONFIG_HOME=$1/home/config
  export XDG_RUNTIME_DIR=$1/runtime NO_AT_BRIDGE=1
  mkdir -p "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
}

# start_xvfb NAME LOG: starts Xvfb on the first free display of :90-:140, waits
# up to 10 s for its socket, exports DISPLAY and sets XVFB_PID; on failure says
# why (prefixed with NAME, with Xvfb's log) and returns 1.
start_xvfb() {
  local name=$1 log=$2 n number=
  for n in $(seq 90 140); do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] || { number=$n; break; }
  done
  [ -n "$number" ] || { echo "$name: no free X display number in :90-:140" >&2; return 1; }
  Xvfb ":$number" -screen 0 1600x1000x24 -nolisten tcp >"$log" 2>&1 &
  XVFB_PID=$!
  for _ in $(seq 100); do
    [ -e "/tmp/.X11-unix/X$number" ] && break
    kill -0 "$XVFB_PID" 2>/dev/null || break
    sleep 0.1
  done
  if [ ! -e "/tmp/.X11-unix/X$number" ]; then
    echo "$name: Xvfb did not start on :$number within 10 s:" >&2
    cat "$log" >&2
    return 1
  fi
  export DISPLAY=":$number"
}
