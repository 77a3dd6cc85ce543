#!/usr/bin/env bash
# Makes the README's screenshots by driving the real program on a virtual
# display: the main window with a folder's thumbnails and the selected list,
# the progress dialog after a run, and the main window opened on a folder
# (`quorvane FOLDER`) with every option on, at one and at two device pixels
# per pixel (QT_SCALE_FACTOR), framed by a window manager.
#
#   scripts/screenshots.sh [BUILD_DIR] [OUT_DIR]
#
# BUILD_DIR defaults to "build" (set up and built when needed, QV_JOBS jobs),
# OUT_DIR to docs/images. Installs Xvfb, openbox, xdotool and ImageMagick when missing; the
# settings and sample photos live in a home folder of their own under
# /tmp/quorvane-demo, so the user's own settings are never touched.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
out=${2:-docs/images}

QV_EXTRA_PACKAGES="xvfb openbox xdotool imagemagick" scripts/setup.sh "$build"
program=$PWD/$build/app/quorvane
mkdir -p "$out"
out=$(cd "$out" && pwd)

# A fixed working folder, so the paths the pictures show stay the same.
work=/tmp/quorvane-demo
rm -rf "$work"
mkdir -p "$work"
source scripts/virtual_display.sh
start_virtual_display 3200x2000

# The sample folder, the only folder of a fresh home, so it is the first
# child of the home folder in the tree.
home=$work/user
photos=$home/假期照片
mkdir -p "$photos" "$work/输出"
for i in 1 2 3 4 5 6 7 8; do
  convert -size 640x480 -seed "$i" plasma:fractal -blur 0x2 -quality 90 "$photos/IMG_10$i.jpg"
done

# Options as the window saved them at an earlier Start: JPEG, renamed, resized,
# into the output folder; the progress dialog stays open with its log shown.
mkdir -p "$work/config/Dremmit"
cat > "$work/config/Dremmit/quorvane.conf" <<EOF
[Settings2]
m_nFormatType=1
Output%20Quality=85
OutDir=$work/输出
OutputDir1=$work/输出
m_bRename=1
RenamePrefix=假期_
m_bResize=1
m_nWidth=640
m_nHeight=480
AutoClose=0
Progress=1
EOF

HOME=$home XDG_CONFIG_HOME=$work/config LANG=C.UTF-8 "$program" > "$work/program.log" 2>&1 &
pids+=($!)

window_named() {
  for _ in $(seq 100); do
    if id=$(xdotool search --onlyvisible --name "$1" 2> /dev/null | head -1) && [ -n "$id" ]; then
      echo "$id"
      return
    fi
    sleep 0.1
  done
  echo "screenshots: no window named $1" >&2
  cat "$work/program.log" >&2
  exit 1
}
shoot() {
  import -display "$DISPLAY" -window "$1" "$work/shot.png"
  # 256 colours keep the files small; the text stays sharp.
  convert "$work/shot.png" -strip -dither None -colors 256 "PNG8:$out/$2"
  echo "$out/$2"
}

main=$(window_named '^Quorvane [0-9]')
sleep 1
# In the tree (which has the focus): the home folder, open it, its first
# folder; then every thumbnail onto the selected list by the context menu.
xdotool key Down; sleep 0.3
xdotool key Right; sleep 0.5
xdotool key Down; sleep 2
xdotool key Tab ctrl+a; sleep 0.3
xdotool key Menu; sleep 0.5
xdotool key a; sleep 1
xdotool key Home; sleep 0.5
shoot "$main" main-window.png

xdotool key alt+s
progress=$(window_named '^Quorvane$')
sleep 3
shoot "$progress" progress-dialog.png

# The main window on a folder with every option on, so every text of the
# options panel shows, at both scales; the window manager frames it.
kill "${pids[-1]}" 2> /dev/null || true
start_window_manager
convert -size 1200x1600 -seed 9 plasma:fractal -blur 0x2 "$photos/portrait.png"
for scale in 1 2; do
  mkdir -p "$work/config-$scale/Dremmit"
  cat > "$work/config-$scale/Dremmit/quorvane.conf" <<EOF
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
EOF
  HOME=$home XDG_CONFIG_HOME=$work/config-$scale XDG_CACHE_HOME=$work/cache-$scale LANG=C.UTF-8 \
    QT_SCALE_FACTOR=$scale "$program" "$photos" > "$work/program.log" 2>&1 &
  pids+=($!)
  window=$(window_named '^Quorvane [0-9]')
  sleep 3  # framed, and the thumbnails drawn
  shoot "$window" "main-window-scale$scale.png"
  kill "${pids[-1]}" 2> /dev/null || true
  wait "${pids[-1]}" 2> /dev/null || true
done
