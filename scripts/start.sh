#!/usr/bin/env bash
# Sets up, builds and starts Quorvane: the window when there is a display,
# the command-line converter's help in a build without the window.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh build

app=build/app/quorvane
cli=build/cli/quorvane-cli
if [ ! -x "$app" ]; then
  exec "$cli" --help  # configured with -DQV_BUILD_GUI=OFF
fi
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No display found. Start the window with a display, or try the converter: $cli --help"
  exit 0
fi
exec "$app" "$@"
