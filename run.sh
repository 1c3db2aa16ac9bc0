#!/usr/bin/env bash
# Builds qvdemo (installing what it needs) and plays the show. Arguments go to the program.
# Where no display is available, it records the show with its music into qvdemo.mp4 beside this
# script instead and says so.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")" && pwd)
CALLER=$(pwd)
cd "$ROOT"
bash scripts/setup.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DQV_TESTS=OFF >/dev/null
cmake --build build/release

# The program runs beside its data in build/release: a record path is taken relative to the
# folder run.sh was started from.
args=()
record_path_next=0
for arg in "$@"; do
  if ((record_path_next)) && [[ $arg != /* ]]; then arg="$CALLER/$arg"; fi
  record_path_next=0
  case $arg in
    --record) record_path_next=1 ;;
    --record=*) value=${arg#--record=}; [[ $value == /* ]] || arg="--record=$CALLER/$value" ;;
  esac
  args+=("$arg")
done

cd build/release
set +e
./qvdemo "${args[@]}"
rc=$?
set -e
# Exit code 1: no display to play on.
if [[ $rc -ne 1 ]]; then exit $rc; fi

VIDEO="$ROOT/qvdemo.mp4"
echo "No display to play on: recording the show with its music into $VIDEO instead." >&2
bash "$ROOT/scripts/setup.sh" --record
./qvdemo --record "$VIDEO" --overwrite
echo "The video of the show is $VIDEO" >&2
