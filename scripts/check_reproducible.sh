#!/usr/bin/env bash
# Runs ./release.sh twice (without the video, whose encoder is not bound to give the same bytes) and
# compares every file the two runs made, byte for byte; SHA256SUMS is compared without the video's
# line. With --against DIR, the first run is the release already made in DIR (by ./release.sh, the
# video left out of the comparison) and only one more run is made. Exit 1 on any difference.
# With --compare DIR1 DIR2, compares two releases already made and runs nothing.
# Usage: scripts/check_reproducible.sh [--against DIR | --compare DIR1 DIR2] [WORK_DIR]
#        (default WORK_DIR build/reproducible)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
first=""
runs=(one two)
if [[ ${1:-} == --against ]]; then first=$(cd "$2" && pwd); runs=(two); shift 2; fi
if [[ ${1:-} == --compare ]]; then first=$(cd "$2" && pwd); second=$(cd "$3" && pwd); runs=(); shift 3; fi
work=${1:-$root/build/reproducible}
began=$SECONDS
if ((${#runs[@]} > 0)); then
  rm -rf "$work"
  mkdir -p "$work"
  [[ -n $first ]] || first=$work/one
  second=$work/two
fi
for run in "${runs[@]}"; do
  "$root/release.sh" --no-video --out "$work/$run" >"$work/$run.log" 2>&1 || {
    tail -n 30 "$work/$run.log" >&2
    echo "check_reproducible: release.sh failed on run $run (log: $work/$run.log)" >&2
    exit 1
  }
done
list() { (cd "$1" && find . -type f ! -name '*.mp4' ! -name SHA256SUMS | LC_ALL=C sort); }
files=$(list "$first")
[[ $files == "$(list "$second")" ]] || {
  diff <(list "$first") <(list "$second") >&2 || true
  echo "check_reproducible: the two runs made different files" >&2
  exit 1
}
differ=0
while read -r file; do
  if ! cmp -s "$first/$file" "$second/$file"; then
    echo "check_reproducible: ${file#./} differs between the runs" >&2
    differ=1
  fi
done <<<"$files"
if ! cmp -s <(grep -v '\.mp4$' "$first/SHA256SUMS") <(grep -v '\.mp4$' "$second/SHA256SUMS"); then
  echo "check_reproducible: SHA256SUMS differs between the runs" >&2
  differ=1
fi
((differ == 0)) || exit 1
echo "check_reproducible: $(($(wc -l <<<"$files") + 1)) files (the video left out), the same bytes from both runs" \
  "($((SECONDS - began)) s)"
grep -v '/' "$second/SHA256SUMS"
