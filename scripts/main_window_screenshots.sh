#!/usr/bin/env bash
# Screenshots of the main window from the real program, at one and at two
# device pixels per pixel (QT_SCALE_FACTOR), on a virtual display with a
# window manager: `quorvane FOLDER` on a folder of sample photos, the options
# panel filled so that every text of it shows.
#
#   scripts/main_window_screenshots.sh [BUILD_DIR] [OUT_DIR]
#
# BUILD_DIR defaults to "build" (set up and built when needed), OUT_DIR to
# docs/images; writes main-window-scale1.png and main-window-scale2.png.
# Installs Xvfb, openbox, xdotool and ImageMagick when missing. Settings,
# cache and photos live in a folder of their own under /tmp, so the user's
# own are never touched.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
out=${2:-docs/images}

QV_EXTRA_PACKAGES="xvfb openbox xdotool imagemagick" scripts/setup.sh "$build" > /dev/null
program=$PWD/$build/app/quorvane
mkdir -p "$out"
out=$(cd "$out" && pwd)

work=$(mktemp -d /tmp/quorvane-screens.XXXXXX)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2> /dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

display=90
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do
  display=$((display + 1))
done
Xvfb ":$display" -screen 0 3200x2000x24 -nolisten tcp > "$work/xvfb.log" 2>&1 &
pids+=($!)
export DISPLAY=:$display
for _ in $(seq 50); do xdotool getmouselocation > /dev/null 2>&1 && break; sleep 0.1; done
openbox > "$work/openbox.log" 2>&1 &
pids+=($!)
sleep 1

photos=$work/home/假期照片
mkdir -p "$photos"
for i in 1 2 3 4 5 6 7 8; do
  convert -size 1600x1200 -seed "$i" plasma:fractal -blur 0x2 -quality 90 "$photos/IMG_20$i.jpg"
done
convert -size 1200x1600 -seed 9 plasma:fractal -blur 0x2 "$photos/portrait.png"

shoot() {  # scale, file name
  local scale=$1 name=$2
  rm -rf "$work/config" "$work/cache"
  mkdir -p "$work/config/Dremmit"
  # Every option on, so every control of the panel shows its text.
  cat > "$work/config/Dremmit/quorvane.conf" << CONF
[Settings2]
m_nFormatType=1
m_bRename=1
RenamePrefix=假期_
m_bResize=1
m_nWidth=12000
m_nHeight=16000
m_bRotate=1
m_nrotateType=2
m_bStamp=1
StampText=© 2026
CONF
  HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache LANG=C.UTF-8 \
    QT_SCALE_FACTOR=$scale "$program" "$photos" > "$work/program.log" 2>&1 &
  local pid=$!
  local window=""
  for _ in $(seq 100); do
    window=$(xdotool search --onlyvisible --name '^Quorvane [0-9]' 2> /dev/null | head -1) || true
    [ -n "$window" ] && break
    sleep 0.1
  done
  if [ -z "$window" ]; then
    echo "main_window_screenshots: no main window" >&2
    cat "$work/program.log" >&2
    exit 1
  fi
  sleep 3  # framed, and the thumbnails drawn
  import -display "$DISPLAY" -window "$window" "$work/shot.png"
  # 256 colours keep the files small; the text stays sharp.
  convert "$work/shot.png" -strip -dither None -colors 256 "PNG8:$out/$name"
  xdotool windowactivate --sync "$window" key Escape
  wait "$pid"
  echo "$out/$name"
}
shoot 1 main-window-scale1.png
shoot 2 main-window-scale2.png
