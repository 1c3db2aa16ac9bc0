#!/usr/bin/env bash
# Builds qvdemo (installing what it needs) and plays the show. Arguments go to the program.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/setup.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DQV_TESTS=OFF >/dev/null
cmake --build build/release
cd build/release
exec ./qvdemo "$@"
