#!/usr/bin/env bash
# Checks the formatting of every C++ source and runs clang-tidy over every
# translation unit of a configured build folder; fails on any difference or
# warning.
#
#   scripts/lint.sh [BUILD_DIR]      (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build}
jobs=${QV_JOBS:-$(nproc 2>/dev/null || echo 2)}

git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run -Werror

# Sources that are not part of the build folder (fuzz targets without
# QV_FUZZ) have no compile command and are left to the build that has them.
mapfile -t units < <(git ls-files '*.cpp' | while read -r f; do
  grep -q "\"file\": \"$PWD/$f\"" "$build_dir/compile_commands.json" && echo "$f"; done)
run-clang-tidy -p "$build_dir" -j "$jobs" -quiet \
  -extra-arg=-Wno-missing-braces -extra-arg=-Wno-deprecated-declarations "${units[@]}" \
  > "$build_dir/clang-tidy.log" 2>&1 || { grep -E 'warning:|error:' -A3 "$build_dir/clang-tidy.log"; exit 1; }
echo "lint: formatting and clang-tidy clean (${#units[@]} files)"
