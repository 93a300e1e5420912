#!/usr/bin/env bash
# Inside the run's D-Bus session: unlock a fresh keyring, then run the steps.
set -euo pipefail
eval "$(printf 'e2e-keyring' | gnome-keyring-daemon --unlock --components=secrets | sed 's/^/export /')"
exec node "$1"
