#!/usr/bin/env bash
# Benchmarks quorvane-cli against libvips, ImageMagick, GraphicsMagick and
# gifsicle on a generated corpus, and prints the table.
#
#   bench/run.sh [--rounds N] [--tasks T1,T2,...]
#
# Installs the peers (Debian packages), builds Quorvane (release), generates
# the corpus into bench/corpus (kept between runs) and writes outputs to
# bench/out.
set -euo pipefail
cd "$(dirname "$0")/.."
sudo=""
[ "$(id -u)" -ne 0 ] && sudo=sudo
missing=()
for p in libvips-tools imagemagick graphicsmagick gifsicle python3 libheif-examples libavif-bin; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
scripts/setup.sh build
echo "Generating the corpus (first run only)..."
build/bench/qv-bench-corpus bench/corpus
# 12-megapixel HEIC and AVIF photos from the first JPEG photos, by the
# formats' own encoders (AVIF at a fast speed: only decoding is measured).
for kind in heic avif; do
  mkdir -p "bench/corpus/$kind-4000"
  for jpeg in $(ls bench/corpus/jpeg-4000/*.jpg | head -8); do
    out="bench/corpus/$kind-4000/$(basename "${jpeg%.jpg}").$kind"
    [ -s "$out" ] && continue
    if [ "$kind" = heic ]; then heif-enc -q 80 -o "$out" "$jpeg" > /dev/null
    else avifenc -s 8 -j all "$jpeg" "$out" > /dev/null; fi
  done
done
# Ten 100-megapixel photos (11547 x 8660) enlarged from the first JPEG photos.
mkdir -p bench/corpus/jpeg-100mp
for jpeg in $(ls bench/corpus/jpeg-4000/*.jpg | head -10); do
  out="bench/corpus/jpeg-100mp/$(basename "$jpeg")"
  [ -s "$out" ] || vips resize "$jpeg" "$out[Q=90]" 2.88675 > /dev/null
done
python3 bench/bench.py --cli build/cli/quorvane-cli --corpus bench/corpus --out bench/out "$@"
