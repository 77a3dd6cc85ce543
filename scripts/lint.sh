#!/usr/bin/env bash
# Checks the formatting of every C++ source and runs clang-tidy over every
# translation unit of a configured build folder; fails on any difference or
# warning.
#
#   scripts/lint.sh [BUILD_DIR]      (default: build)
#
# QV_LINT_TESTS=0 leaves the test cases (tests/**/*_test.cpp) to the
# compilers' warnings and the sanitizer run, which the test command does to
# keep CI within its time on small machines (they are a third of the units
# and, with GoogleTest and Qt, half of clang-tidy's time); the program and
# the tests' support code are always checked.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build}
jobs=${QV_JOBS:-$(nproc 2>/dev/null || echo 2)}

git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run -Werror

# Sources that are not part of the build folder (fuzz targets without
# QV_FUZZ) have no compile command and are left to the build that has them.
lint_tests=${QV_LINT_TESTS:-1}
mapfile -t units < <(git ls-files '*.cpp' | while read -r f; do
  [ "$lint_tests" = 0 ] && [[ $f == tests/*_test.cpp ]] && continue
  grep -q "\"file\": \"$PWD/$f\"" "$build_dir/compile_commands.json" && echo "$f"; done)
run-clang-tidy -p "$build_dir" -j "$jobs" -quiet \
  -extra-arg=-Wno-missing-braces -extra-arg=-Wno-deprecated-declarations "${units[@]}" \
  > "$build_dir/clang-tidy.log" 2>&1 || { grep -E 'warning:|error:' -A3 "$build_dir/clang-tidy.log"; exit 1; }
echo "lint: formatting and clang-tidy clean (${#units[@]} files)"
