# Sourced by the scripts that drive the program on a virtual display
# (scripts/screenshots.sh, bench/quit_time.sh). At exit, every process in
# `pids` is ended and the folder `work` (when set) removed.
#
#   start_virtual_display WIDTHxHEIGHT   an X server on a display number nobody
#                                        uses, DISPLAY exported, answering
#   start_window_manager                 openbox, so windows get frames
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2> /dev/null || true; done
  if [ -n "${work:-}" ]; then rm -rf "$work"; fi
}
trap cleanup EXIT

start_virtual_display() {
  local display=90
  while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do
    display=$((display + 1))
  done
  Xvfb ":$display" -screen 0 "$1x24" -nolisten tcp > /dev/null 2>&1 &
  pids+=($!)
  export DISPLAY=:$display
  for _ in $(seq 50); do xdotool getmouselocation > /dev/null 2>&1 && break; sleep 0.1; done
}

start_window_manager() {
  openbox > /dev/null 2>&1 &
  pids+=($!)
  sleep 1
}
