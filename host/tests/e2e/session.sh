#!/usr/bin/env bash
# Inside the run's D-Bus session: unlock a fresh keyring, then run the steps.
set -euo pipefail
eval "$(printf 'e2e-keyring' | gnome-keyring-daemon --unlock --components=secrets | sed 's/^/export /')"
# A keyring that is missing or locked would only show later as failed token steps.
if ! printf probe | timeout 10 secret-tool store --label="e2e probe" dv-e2e probe ||
  ! timeout 10 secret-tool clear dv-e2e probe; then
  echo "host e2e: no unlocked keyring in the run's D-Bus session (gnome-keyring-daemon)" >&2
  exit 1
fi
exec node "$1"
