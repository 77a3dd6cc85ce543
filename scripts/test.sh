#!/usr/bin/env bash
# Sets up, builds and runs every test: the release build and the linters
# (clang-format and clang-tidy, scripts/lint.sh), then the same suite built
# with AddressSanitizer and UndefinedBehaviorSanitizer. The desktop entry and
# metainfo validators are installed for the install tests. QV_JOBS limits the
# parallel build and test jobs (default: one per core).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${QV_JOBS:-$(nproc 2>/dev/null || echo 2)}
export QT_QPA_PLATFORM=offscreen

QV_EXTRA_PACKAGES="clang-format clang-tidy desktop-file-utils appstream xvfb openbox xdotool" scripts/setup.sh build
QV_LINT_TESTS=0 scripts/lint.sh build
ctest --test-dir build --output-on-failure -j "$jobs"

# -O1 -g1 (line tables) is what the sanitizers need for clear reports; it
# compiles in two thirds of the time of -O2 -g.
scripts/setup.sh build-asan -DQV_SANITIZE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp ctest --test-dir build-asan --output-on-failure -j "$jobs"
