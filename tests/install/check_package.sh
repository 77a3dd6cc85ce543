#!/usr/bin/env bash
# check_package.sh BUILD_DIR [CPACK]: builds the Debian package of a build
# into a temporary folder and checks its files and its dependencies.
set -euo pipefail
build=$1
cpack=${2:-cpack}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

"$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$out" > "$out/cpack.log" 2>&1 || {
  cat "$out/cpack.log"; exit 1; }
package=$(ls "$out"/quorvane_*.deb)

fail() { echo "check_package: $*" >&2; exit 1; }
contents=$(dpkg-deb --contents "$package")
for file in ./usr/bin/quorvane ./usr/bin/quorvane-cli ./usr/share/applications/ \
            ./usr/share/metainfo/ ./usr/share/icons/hicolor/scalable/apps/ \
            ./usr/share/man/man1/quorvane-cli.1 ./usr/share/bash-completion/completions/quorvane-cli; do
  grep -qF " $file" <<< "$contents" || fail "the package lacks $file"
done
depends=$(dpkg-deb --field "$package" Depends)
# Package names without their ABI numbers, which change between releases.
for library in libc6 libqt6widgets libqt6gui libqt6core libjpeg libpng libtiff libgif \
               libexiv2 liblcms2; do
  grep -qE "(^|, )$library[0-9a-z.-]*( |,|$)" <<< "$depends" || fail "Depends lacks $library: $depends"
done
echo "$(basename "$package"): Depends: $depends"
