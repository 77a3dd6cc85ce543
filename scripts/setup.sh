#!/usr/bin/env bash
# Installs the Debian packages Quorvane needs that are missing, then
# configures and builds one build folder.
#
#   scripts/setup.sh [BUILD_DIR] [extra CMake arguments...]
#
# BUILD_DIR defaults to "build". Uses sudo for apt-get when not root.
# QV_JOBS sets the number of parallel build jobs (default: one per core);
# QV_EXTRA_PACKAGES names more Debian packages to install.
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=${1:-build}
[ $# -gt 0 ] && shift

packages=(
  build-essential cmake ninja-build pkg-config git
  qt6-base-dev qt6-svg-dev qt6-qpa-plugins qt6-translations-l10n libgl-dev
  libjpeg62-turbo-dev libpng-dev libtiff-dev libgif-dev zlib1g-dev
  libexiv2-dev liblcms2-dev libdeflate-dev
  libwebp-dev libheif-dev libavif-dev libjxl-dev
  libgtest-dev
  fonts-noto-cjk fonts-dejavu-core
)
# Callers add what only they need (the test command: the linters).
read -r -a extra <<< "${QV_EXTRA_PACKAGES:-}"
packages+=("${extra[@]}")

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo=sudo
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

jobs=${QV_JOBS:-$(nproc 2>/dev/null || echo 2)}
cmake -S . -B "$build_dir" -G Ninja "$@" > "$build_dir.configure.log" 2>&1 || {
  cat "$build_dir.configure.log"; exit 1; }
cmake --build "$build_dir" -j "$jobs"
