#!/usr/bin/env bash
# Inside a run's D-Bus session: unlock a fresh keyring, then run the Node
# script given (the host's e2e steps or its start-up benchmark).
set -euo pipefail
eval "$(printf 'e2e-keyring' | gnome-keyring-daemon --unlock --components=secrets | sed 's/^/export /')"
# A keyring that is missing or locked would only show later as failed token steps.
if ! printf probe | timeout 10 secret-tool store --label="e2e probe" dv-e2e probe ||
  ! timeout 10 secret-tool clear dv-e2e probe; then
  echo "session.sh: no unlocked keyring in the run's D-Bus session (gnome-keyring-daemon)" >&2
  exit 1
fi
exec node "$1"
