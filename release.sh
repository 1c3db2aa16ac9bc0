#!/usr/bin/env bash
# Makes every download of this version into dist/ (installing what it needs): the Debian package
# qvdemo_VERSION_amd64.deb, the web folder qvdemo-VERSION-web/ and its .tar.gz, the Windows zip
# once that build exists, the show's video qvdemo-VERSION.mp4 (as ./run.sh records it), and
# SHA256SUMS over them. Two runs give the same bytes for everything but the video.
# Usage: ./release.sh [--out DIR] [--no-video]
set -euo pipefail
ROOT=$(cd "$(dirname "$0")" && pwd)
cd "$ROOT"
out=$ROOT/dist
video=1
while [[ $# -gt 0 ]]; do
  case $1 in
    --out) out=$2; shift 2 ;;
    --no-video) video=0; shift ;;
    *) echo "usage: ./release.sh [--out DIR] [--no-video]" >&2; exit 2 ;;
  esac
done
mkdir -p "$out"
out=$(cd "$out" && pwd)
began=$SECONDS

bash scripts/setup.sh --release
version=$(sed -nE 's/^project\(qvdemo VERSION ([0-9.]+) .*/\1/p' CMakeLists.txt)
[[ -n $version ]] || { echo "release.sh: no version in CMakeLists.txt" >&2; exit 1; }
changelog=$(dpkg-parsechangelog -S Version)
[[ $changelog == "$version" ]] || {
  echo "release.sh: CMakeLists.txt says $version, debian/changelog says $changelog: give both the same version" >&2
  exit 1
}
# Every date in every download is the release's own (the changelog's), not the day it was built.
SOURCE_DATE_EPOCH=$(dpkg-parsechangelog -S Timestamp)
export SOURCE_DATE_EPOCH
downloads=()

echo "release.sh: the Debian package" >&2
deb=$(scripts/deb_build.sh "$out")
downloads+=("$(basename "$deb")")

echo "release.sh: the web folder" >&2
scripts/web_build.sh qvdemo_web
scripts/web_dist.sh "$version" "$out" >/dev/null
downloads+=("qvdemo-$version-web.tar.gz")

# The Windows build is another step's; its zip is taken when that build has made it.
windows=build/windows/qvdemo-$version-windows.zip
if [[ -f $windows ]]; then
  cp "$windows" "$out/"
  downloads+=("$(basename "$windows")")
else
  echo "release.sh: no Windows build ($windows): no Windows zip in this release" >&2
fi

if ((video)); then
  echo "release.sh: the show's video" >&2
  bash scripts/setup.sh --record
  cmake --build build/release --target qvdemo content -j2 >/dev/null
  (cd build/release && ./qvdemo --record "$out/qvdemo-$version.mp4.part.mp4" --overwrite)
  mv "$out/qvdemo-$version.mp4.part.mp4" "$out/qvdemo-$version.mp4"
  downloads+=("qvdemo-$version.mp4")
fi

# The sums of the downloads and of every file of the web folder, as a host serves them.
(cd "$out" && {
  sha256sum "${downloads[@]}"
  find "qvdemo-$version-web" -type f | LC_ALL=C sort | xargs sha256sum
} >SHA256SUMS.part && mv SHA256SUMS.part SHA256SUMS)
echo "release.sh: made in $((SECONDS - began)) s, in $out:" >&2
(cd "$out" && ls -l "${downloads[@]}" SHA256SUMS >&2)
