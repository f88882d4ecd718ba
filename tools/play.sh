#!/usr/bin/env bash
# Starts a local table from the release build: the server console, already listening.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "velca play needs a desktop session (DISPLAY is not set)." >&2
    exit 1
fi
exec build/bin/velcaOnlineServer --listen
