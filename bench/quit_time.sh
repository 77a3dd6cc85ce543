#!/usr/bin/env bash
# How long the program takes to end after Escape in its main window, on a
# virtual display with a window manager: idle right after start, and idle
# after showing a folder of thumbnails. The time runs from the key to the
# moment this script's wait returns, the program having been reaped by its
# own parent (a poll of `kill -0` from elsewhere also counts the time until
# some other process reaps the ended program, which can be a second or more).
#
#   bench/quit_time.sh [BUILD_DIR] [ROUNDS]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
rounds=${2:-3}
program=$PWD/$build/app/quorvane
for tool in Xvfb openbox xdotool convert; do
  command -v "$tool" > /dev/null || { echo "quit_time: $tool is not installed" >&2; exit 2; }
done

work=$(mktemp -d /tmp/quorvane-quit.XXXXXX)
source scripts/virtual_display.sh
start_virtual_display 1600x1000
start_window_manager
mkdir -p "$work/photos"
for i in 1 2 3 4 5 6; do convert -size 1600x1200 -seed "$i" plasma:fractal "$work/photos/$i.jpg"; done

run() {  # label, arguments...
  local label=$1
  shift
  for round in $(seq "$rounds"); do
    HOME=$work XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache LANG=C.UTF-8 \
      "$program" "$@" > /dev/null 2>&1 &
    local pid=$!
    local window=""
    for _ in $(seq 100); do
      window=$(xdotool search --onlyvisible --name '^Quorvane [0-9]' 2> /dev/null | head -1) || true
      [ -n "$window" ] && break
      sleep 0.1
    done
    sleep 2  # framed, thumbnails drawn, idle
    xdotool windowactivate --sync "$window"
    local start end
    start=$(date +%s%N)
    xdotool key Escape
    wait "$pid" || true
    end=$(date +%s%N)
    echo "$label, round $round: ended $(( (end - start) / 1000000 )) ms after Escape"
  done
}
run "idle after start"
run "idle after a folder's thumbnails" "$work/photos"
