#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, ASan + UBSan) and runs each for SECONDS, one after the other.
# Usage: fuzz/run_fuzzers.sh SECONDS [TARGET...]   (default: every fuzz/*_fuzz.cpp)
# Fails on any crash, sanitizer report, leak, per-input time-out or out-of-memory; the input that
# did it is kept in BUILD/artifacts. Seeds: fuzz/corpus/<target> (hand-made), plus those make_seeds
# builds in code and takes from a built content pack (do0z.avi under build/) when there is one.
# The corpus each target grows is kept in BUILD/corpus/<target> from run to run.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD

SECONDS_EACH=${1:?usage: fuzz/run_fuzzers.sh SECONDS [TARGET...]}
shift
# libFuzzer reads a total time of 0 as "run for ever".
if ! [[ $SECONDS_EACH =~ ^[1-9][0-9]*$ ]]; then
  echo "run_fuzzers.sh: SECONDS must be a positive whole number" >&2
  exit 2
fi
BUILD=${QV_FUZZ_BUILD:-$ROOT/build/fuzz}
# A file an honest load needs is at most a few MiB and the largest image 8192 x 8192 pixels; an
# input that needs far more memory than this, or a second per input, is a finding.
RSS_LIMIT_MB=${QV_FUZZ_RSS_LIMIT_MB:-2048}
TIMEOUT=${QV_FUZZ_TIMEOUT:-10}

CC=clang CXX=clang++ cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQV_FUZZ=ON -DQV_TESTS=OFF -DQV_BENCH=OFF >/dev/null
if ! cmake --build "$BUILD" --target fuzzers >"$BUILD/build.log" 2>&1; then
  grep -E 'error|FAILED' "$BUILD/build.log" | head -n 20 >&2
  echo "The fuzz targets did not build; the whole log is $BUILD/build.log" >&2
  exit 1
fi

if [[ $# -gt 0 ]]; then
  TARGETS=("$@")
else
  TARGETS=()
  for source in fuzz/*_fuzz.cpp; do TARGETS+=("$(basename "$source" .cpp)"); done
fi

declare -A DICT=([archive_fuzz]=archive [lwo_fuzz]=lwo2 [morph_fuzz]=lwo2 [motion_fuzz]=motion
                 [scene_fuzz]=scene [mem_line_fuzz]=scene [png_fuzz]=png [music_fuzz]=music
                 [sync_fuzz]=sync)

# Loaders may look for files in the working directory: the fuzzers run in an empty one. The
# generated seeds live there too, so that two runs on different targets do not meet.
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
SEEDS=$WORK/.seeds
PACK=$(find "$ROOT/build" -maxdepth 2 -name do0z.avi -size +0 2>/dev/null | head -n 1 || true)
"$BUILD/make_seeds" "$SEEDS" ${PACK:+"$PACK"} >/dev/null

mkdir -p "$BUILD/artifacts" "$BUILD/logs"
export TMPDIR=$WORK
export SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

failed=()
printf '%-14s %10s %8s %8s %s\n' target executions cov features result
for target in "${TARGETS[@]}"; do
  corpus=$BUILD/corpus/$target
  mkdir -p "$corpus"
  dirs=("$corpus")
  [[ -d $SEEDS/$target ]] && dirs+=("$SEEDS/$target")
  [[ -d $ROOT/fuzz/corpus/$target ]] && dirs+=("$ROOT/fuzz/corpus/$target")
  dict=()
  [[ -n ${DICT[$target]:-} ]] && dict=(-dict="$ROOT/fuzz/${DICT[$target]}.dict")
  log=$BUILD/logs/$target.log
  status=0
  (cd "$WORK" && "$BUILD/$target" -max_total_time="$SECONDS_EACH" -timeout="$TIMEOUT" \
     -rss_limit_mb="$RSS_LIMIT_MB" -close_fd_mask=3 -print_final_stats=1 \
     -artifact_prefix="$BUILD/artifacts/$target-" "${dict[@]}" "${dirs[@]}") >"$log" 2>&1 ||
    status=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  cov=$(grep -oE 'cov: [0-9]+' "$log" | tail -n 1 | cut -d' ' -f2)
  features=$(grep -oE 'ft: [0-9]+' "$log" | tail -n 1 | cut -d' ' -f2)
  result=ok
  if [[ $status -ne 0 ]]; then
    result="FAILED (exit $status, log $log)"
    failed+=("$target")
  fi
  printf '%-14s %10s %8s %8s %s\n' "$target" "${runs:-?}" "${cov:-?}" "${features:-?}" "$result"
  if [[ $status -ne 0 ]]; then
    grep -E 'ERROR|SUMMARY|==[0-9]+==|#[0-9]+ 0x|runtime error|Test unit written' "$log" | head -n 40 >&2
  fi
done

if [[ ${#failed[@]} -gt 0 ]]; then
  echo "Fuzzing found faults in: ${failed[*]}" >&2
  exit 1
fi
