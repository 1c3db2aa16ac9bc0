#!/usr/bin/env bash
# Runs ./release.sh twice (without the video, whose encoder is not bound to give the same bytes)
# into two folders and compares every file they hold, byte for byte. Exit 1 on any difference.
# Usage: scripts/check_reproducible.sh [WORK_DIR]     (default build/reproducible)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
work=${1:-$root/build/reproducible}
rm -rf "$work"
mkdir -p "$work"
began=$SECONDS
for run in one two; do
  "$root/release.sh" --no-video --out "$work/$run" >"$work/$run.log" 2>&1 || {
    tail -n 30 "$work/$run.log" >&2
    echo "check_reproducible: release.sh failed on run $run (log: $work/$run.log)" >&2
    exit 1
  }
done
files=$(cd "$work/one" && find . -type f | LC_ALL=C sort)
[[ $files == "$(cd "$work/two" && find . -type f | LC_ALL=C sort)" ]] ||
  { echo "check_reproducible: the two runs made different files" >&2; exit 1; }
differ=0
while read -r file; do
  if ! cmp -s "$work/one/$file" "$work/two/$file"; then
    echo "check_reproducible: ${file#./} differs between the runs" >&2
    differ=1
  fi
done <<<"$files"
((differ == 0)) || exit 1
echo "check_reproducible: $(wc -l <<<"$files") files, the same bytes from both runs ($((SECONDS - began)) s)"
(cd "$work/one" && cat SHA256SUMS)
