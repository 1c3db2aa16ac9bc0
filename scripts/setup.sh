#!/usr/bin/env bash
# Installs the Debian packages qvdemo needs to build, run and test; does nothing when all are present.
set -euo pipefail

# What building the program and its content pack and running the show need (run.sh).
PACKAGES=(
  cmake ninja-build pkg-config g++
  libsdl2-dev libsdl2-mixer-dev zlib1g-dev libminizip-dev libpng-dev libexpat1-dev
)
# --test, everything else test.sh uses: GoogleTest for the suite and Google Benchmark for the
# kernels' benchmarks; a virtual X server and a key sender for the window tests, an independent
# LWO2 reader, ffmpeg for video capture, and python3 to send a window its close request; clang with
# its fuzzer and sanitizer runtimes for the fuzz targets.
# --record: ffmpeg alone, for recording the show to a video file.
case "${1:-}" in
  --test) PACKAGES+=(googletest libgtest-dev libbenchmark-dev xvfb xauth xdotool x11-utils assimp-utils
                     ffmpeg python3 clang libclang-rt-14-dev) ;;
  --record) PACKAGES+=(ffmpeg) ;;
esac

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

SUDO=""
if [[ $(id -u) -ne 0 ]]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
