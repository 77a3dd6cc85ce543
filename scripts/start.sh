#!/usr/bin/env bash
# Sets up, builds, and starts Quorvane.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh build

app=build/app/quorvane
cli=build/cli/quorvane-cli
if [ -x "$app" ]; then
  if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "No display found. Start the window with a display, or try the converter: $cli --help"
    exit 0
  fi
  exec "$app" "$@"
elif [ -x "$cli" ]; then
  exec "$cli" --help
else
  echo "Built the image engine and its tests; the programs are not there yet."
fi
