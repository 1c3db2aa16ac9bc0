#!/usr/bin/env bash
# Builds the Debian package qvdemo_VERSION_amd64.deb with Debian's own tools (debhelper,
# dpkg-buildpackage -b) from a clean copy of the sources in build/deb, checks it with lintian (no
# error allowed) and its desktop entry and AppStream metadata with their validators, and moves it
# into OUT. Prints the package's path.
# Usage: scripts/deb_build.sh OUT     (the tools: scripts/setup.sh --release)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$(mkdir -p "$1" && cd "$1" && pwd)
cd "$root"
version=$(dpkg-parsechangelog -S Version)
arch=$(dpkg-architecture -qDEB_HOST_ARCH)
package=qvdemo_${version}_${arch}.deb

# The sources git knows (committed or not), copied to a fixed place: the same path every time, so
# the same sources give the same package.
work=$root/build/deb
src=$work/qvdemo-$version
rm -rf "$work"
mkdir -p "$src"
git ls-files -z --cached --others --exclude-standard |
  while IFS= read -r -d '' file; do [[ -e $file ]] && printf '%s\0' "$file"; done |
  xargs -0 cp --parents -P -t "$src"
# The dependencies are dh_shlibdeps' (debian/control names none by hand); no debug-symbol package.
(cd "$src" && DEB_BUILD_OPTIONS="noautodbgsym parallel=2" dpkg-buildpackage -b -us -uc >"$work/build.log" 2>&1) || {
  tail -n 40 "$work/build.log" >&2
  echo "deb_build.sh: dpkg-buildpackage failed (whole log: $work/build.log)" >&2
  exit 1
}
[[ -f $work/$package ]] || { echo "deb_build.sh: no $package was made" >&2; exit 1; }

# lintian: no error; what it warns of is printed for the release notes.
lintian --fail-on error --no-tag-display-limit "$work/$package" >&2 || {
  echo "deb_build.sh: lintian reports an error in $package" >&2
  exit 1
}
desktop-file-validate "$src"/debian/qvdemo/usr/share/applications/*.desktop >&2
appstreamcli validate --no-net "$src"/debian/qvdemo/usr/share/metainfo/*.metainfo.xml >&2
mv "$work/$package" "$out/$package"
echo "$out/$package"
