#!/usr/bin/env bash
# Installs the Debian packages qvdemo needs to build, run and test, and upgrades them to the
# distribution's current versions.
set -euo pipefail

# What building the program and its content pack and running the show need (run.sh).
PACKAGES=(
  cmake ninja-build pkg-config g++
  libsdl2-dev libsdl2-mixer-dev zlib1g-dev libminizip-dev libpng-dev libexpat1-dev libvorbis-dev
)
# --test, everything else test.sh uses: GoogleTest for the suite and Google Benchmark for the
# kernels' benchmarks; a virtual X server and a key sender for the window tests, an independent
# LWO2 reader, ffmpeg for video capture, and python3 to send a window its close request; clang with
# its fuzzer and sanitizer runtimes for the fuzz targets.
# --record: ffmpeg alone, for recording the show to a video file.
# --release: Debian's packaging tools and validators, and brotli, for release.sh.
# --package-check: debootstrap, for scripts/package_check.sh.
case "${1:-}" in
  --test) PACKAGES+=(googletest libgtest-dev libbenchmark-dev xvfb xauth xdotool x11-utils assimp-utils
                     ffmpeg python3 clang libclang-rt-14-dev desktop-file-utils appstream man-db brotli) ;;
  --record) PACKAGES+=(ffmpeg) ;;
  --release) PACKAGES+=(dpkg-dev debhelper fakeroot lintian desktop-file-utils appstream man-db brotli git) ;;
  --package-check) PACKAGES+=(debootstrap) ;;
esac

# Every run brings the named packages to the versions the distribution serves today: apt-get install
# installs what is missing and upgrades what is older, so the suite never runs against a library
# release that users no longer get (a point release can change behaviour). Quiet unless it fails.
SUDO=""
if [[ $(id -u) -ne 0 ]]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! $SUDO apt-get update -qq >"$log" 2>&1 ||
   ! $SUDO apt-get install -y -qq --no-install-recommends "${PACKAGES[@]}" >>"$log" 2>&1; then
  cat "$log" >&2
  echo "scripts/setup.sh: installing or upgrading the packages failed: ${PACKAGES[*]}" >&2
  exit 1
fi
