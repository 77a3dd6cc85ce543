#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and fuzzes each decoder for a while.
#
#   scripts/fuzz.sh [SECONDS_PER_TARGET] [TARGET...]
#
# Seeds are generated with our own encoders; the corpora grow in
# build-fuzz/corpus-<target>/. Every crash, leak or timeout found is copied to
# tests/data/corrupt/, which the regression test loads on every test run.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
[ $# -gt 0 ] && shift
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(detect bmp gif jpeg png tiff pcx)

sudo=""
[ "$(id -u)" -ne 0 ] && sudo=sudo
for p in clang libclang-rt-14-dev; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || {
    $sudo apt-get update -qq; DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "$p"; }
done
CC=clang CXX=clang++ scripts/setup.sh build-fuzz -DQV_FUZZ=ON -DQV_WERROR=OFF -DBUILD_TESTING=OFF \
  -DQV_BUILD_GUI=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo

build-fuzz/tests/fuzz/qv_make_seeds build-fuzz/seeds > /dev/null
mkdir -p tests/data/corrupt
status=0
for t in "${targets[@]}"; do
  corpus=build-fuzz/corpus-$t
  artifacts=build-fuzz/artifacts-$t/
  mkdir -p "$corpus" "$artifacts"
  seeds=build-fuzz/seeds/$t
  [ "$t" = detect ] || [ -d "$seeds" ] || seeds=build-fuzz/seeds/detect
  echo "== fuzz_$t for ${seconds}s"
  if ! build-fuzz/tests/fuzz/fuzz_$t "$corpus" "$seeds" -max_total_time="$seconds" -timeout=10 \
       -rss_limit_mb=2048 -max_len=65536 -artifact_prefix="$artifacts" -print_final_stats=1 \
       > "build-fuzz/fuzz-$t.log" 2>&1; then
    status=1
    tail -30 "build-fuzz/fuzz-$t.log"
  fi
  grep -E "^(stat::number_of_executed_units|stat::new_units_added)" "build-fuzz/fuzz-$t.log" || true
  for f in "$artifacts"*; do
    [ -f "$f" ] || continue
    cp "$f" "tests/data/corrupt/$t-$(sha1sum "$f" | cut -c1-12).bin"
    echo "finding kept: tests/data/corrupt/$t-$(sha1sum "$f" | cut -c1-12).bin"
  done
done
exit $status
