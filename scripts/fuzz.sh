#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and fuzzes each decoder for a while.
#
#   scripts/fuzz.sh [SECONDS_PER_TARGET] [TARGET...]
#
# Targets: detect bmp gif jpeg png tiff pcx webp heif avif jxl (the
# decoders), metadata (exiv2
# and our EXIF readers), profile (lcms2), gifblocks (the GIF block walk that
# cuts animations into frames), jpegentropy (JPEG entropy coding with fitted tables);
# default: all, 60 seconds each.
# Environment:
#   QV_JOBS           parallel build jobs (default: one per core; use 4 or
#                     fewer when the machine is shared)
#   QV_FUZZ_PARALLEL  targets fuzzed at the same time (default 1)
#
# Seeds are generated (tests/fuzz/make_seeds.cpp) and the mutations use the
# formats' names and markers (tests/fuzz/formats.dict); the corpora grow in
# build-fuzz/corpus-<target>/ and are kept between runs. A target goes on
# after a crash, leak, undefined behaviour, timeout or out-of-memory; every
# finding is copied to tests/data/corrupt/<target>-<hash>.bin, which the fuzz
# tests check on every test run. The script fails when anything was found.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
[ $# -gt 0 ] && shift
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(detect bmp gif jpeg png tiff pcx webp heif avif jxl metadata profile gifblocks jpegentropy)
parallel=${QV_FUZZ_PARALLEL:-1}

sudo=""
[ "$(id -u)" -ne 0 ] && sudo=sudo
for p in clang libclang-rt-14-dev; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || {
    $sudo apt-get update -qq; DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "$p"; }
done
CC=clang CXX=clang++ scripts/setup.sh build-fuzz -DQV_FUZZ=ON -DQV_WERROR=OFF -DBUILD_TESTING=OFF \
  -DQV_BUILD_GUI=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo

# libx265 (making the HEIC seeds) keeps allocations to the end.
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp
# Undefined behaviour ends the input as a crash does, so that it is kept as a
# finding: the fuzz build lets the checks go on, and the forked jobs' output
# is shown only for crashes.
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
rm -rf build-fuzz/seeds
build-fuzz/tests/fuzz/qv_make_seeds build-fuzz/seeds > /dev/null

fuzz_one() {
  local t=$1
  local corpus=build-fuzz/corpus-$t artifacts=build-fuzz/artifacts-$t/
  mkdir -p "$corpus" "$artifacts"
  # -fork keeps fuzzing after a finding; each finding lands in $artifacts.
  build-fuzz/tests/fuzz/fuzz_"$t" "$corpus" build-fuzz/seeds/"$t" -fork=1 -ignore_crashes=1 \
    -ignore_timeouts=1 -ignore_ooms=1 -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -max_len=65536 -dict=tests/fuzz/formats.dict -artifact_prefix="$artifacts" \
    > "build-fuzz/fuzz-$t.log" 2>&1 || true
}

echo "fuzzing ${targets[*]} for ${seconds}s each, $parallel at a time (logs: build-fuzz/fuzz-<target>.log)"
running=0
for t in "${targets[@]}"; do
  fuzz_one "$t" &
  running=$((running + 1))
  if [ "$running" -ge "$parallel" ]; then wait -n; running=$((running - 1)); fi
done
wait

mkdir -p tests/data/corrupt
found=0
for t in "${targets[@]}"; do
  units=$(find "build-fuzz/corpus-$t" -type f | wc -l)
  echo "fuzz_$t: corpus of $units inputs"
  for f in "build-fuzz/artifacts-$t/"*; do
    [ -f "$f" ] || continue
    kept="tests/data/corrupt/$t-$(sha1sum "$f" | cut -c1-12).bin"
    cp "$f" "$kept"
    echo "  finding $(basename "$f") kept as $kept"
    found=1
  done
done
exit $found
