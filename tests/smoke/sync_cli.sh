#!/usr/bin/env bash
# The sync file through the program itself: --write-sync, a written sync playing the same frames as
# none, an edited one changing them in --record, broken files ending --record, --bench and --check
# with exit code 3 and the file's line. Usage: sync_cli.sh QVDEMO (the content pack beside it)
set -uo pipefail

QVDEMO=${1:?usage: sync_cli.sh path/to/qvdemo}
QVDEMO=$(cd "$(dirname "$QVDEMO")" && pwd)/$(basename "$QVDEMO")
PACK="$(dirname "$QVDEMO")/do0z.avi"
if [[ ! -s $PACK ]]; then
  echo "sync_cli skipped: no content pack beside $QVDEMO"
  exit 77
fi
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK" || exit 1
ln -s "$PACK" do0z.avi
export SDL_AUDIODRIVER=dummy

FAILURES=0
fail() {
  echo "FAIL: $*"
  FAILURES=$((FAILURES + 1))
}

# Runs the program; its exit code in CODE, standard error in ERR.
run() {
  "$QVDEMO" "$@" >out.log 2>err.log
  CODE=$?
  ERR=$(cat err.log)
}

record() {  # record DIR: the first three frames at 10 fps
  run --record "$1/" --fps 10 --frames 3
  [[ $CODE == 0 ]] || fail "--record $1/ ended with $CODE: $ERR"
}

run --write-sync sync.txt
[[ $CODE == 0 ]] || fail "--write-sync ended with $CODE: $ERR"
grep -qx 'parts 0 22.8 34 45.2 56.3 90.5 114.1' sync.txt || fail "the written sync has no parts line as expected"
cp sync.txt built-in.txt
echo "# a maker's note" >>sync.txt
run --write-sync sync.txt
[[ $CODE == 4 ]] || fail "--write-sync over an existing file ended with $CODE, not 4"
[[ $ERR == *"sync.txt already exists"* ]] || fail "--write-sync over an existing file said: $ERR"
tail -n 1 sync.txt | grep -q "a maker's note" || fail "--write-sync replaced an existing file"

# The written sync plays exactly the frames of the built-in one.
rm sync.txt
record none
cp built-in.txt sync.txt
record same
for frame in none/frame_*.png; do
  cmp -s "$frame" "same/$(basename "$frame")" || fail "$(basename "$frame") differs with the written sync"
done

# An edited sync changes the show: part 2 from 0.1 s, found under data/ as well.
mkdir data
sed 's/^parts 0 22.8 /parts 0 0.1 /' built-in.txt >data/sync.txt
rm sync.txt
record moved
cmp -s none/frame_000000.png moved/frame_000000.png || fail "the frame before the moved part start differs"
cmp -s none/frame_000002.png moved/frame_000002.png && fail "the moved part start did not change the show"
rm -r data

# A broken file ends every kind of run with exit code 3 and its line; --check counts it.
printf 'parts 0 1 2 3 4 5 6\ntrack 1\n1 2,5\n' >sync.txt
for mode in "--record broken/ --frames 1" "--bench --frames 1" "--window --frames 1"; do
  # shellcheck disable=SC2086
  run $mode
  [[ $CODE == 3 ]] || fail "$mode with a broken sync.txt ended with $CODE, not 3"
  [[ $ERR == "qvdemo: sync.txt:3: '2,5' is not a time in seconds" ]] || fail "$mode said: $ERR"
done
[[ -e broken ]] && fail "--record began with a broken sync.txt"
run --check
[[ $CODE == 3 ]] || fail "--check with a broken sync.txt ended with $CODE, not 3"
[[ $ERR == *"sync.txt:3: '2,5' is not a time in seconds"*"1 problem(s) found"* ]] || fail "--check said: $ERR"

if [[ $FAILURES -gt 0 ]]; then
  echo "$FAILURES failure(s)"
  exit 1
fi
echo "sync_cli: all checks passed"
