#!/usr/bin/env bash
# scripts/contact_sheets.sh against a program that opens its output and closes it again before it
# writes (as the recorder does to see that the output can be made, here once more before the
# program even starts, so that ffmpeg always reads between the two): the sheet of the first part
# must still come out whole, twelve tiles, within two minutes.
# Usage: contact_sheets_check.sh QVDEMO (the content pack beside it). Exit code 77 without ffmpeg.
set -uo pipefail

QVDEMO=${1:?usage: contact_sheets_check.sh path/to/qvdemo}
QVDEMO=$(cd "$(dirname "$QVDEMO")" && pwd)/$(basename "$QVDEMO")
PACK="$(dirname "$QVDEMO")/do0z.avi"
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
command -v ffmpeg >/dev/null || { echo "contact_sheets_check skipped: no ffmpeg"; exit 77; }
[[ -s $PACK ]] || { echo "contact_sheets_check skipped: no content pack beside $QVDEMO"; exit 77; }

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
mkdir "$WORK/build"
ln -s "$PACK" "$WORK/build/do0z.avi"
# The program, behind an open and close of its output (the name after --record).
cat >"$WORK/build/qvdemo" <<EOF
#!/usr/bin/env bash
args=("\$@")
for ((i = 0; i + 1 < \${#args[@]}; ++i)); do
  if [[ \${args[i]} == --record ]]; then : >>"\${args[i + 1]}"; fi
done
exec "$QVDEMO" "\$@"
EOF
chmod +x "$WORK/build/qvdemo"

timeout 120 bash "$ROOT/scripts/contact_sheets.sh" --part 1 "$WORK/build" "$WORK/out" >"$WORK/log" 2>&1
code=$?
FAILURES=0
fail() {
  echo "FAIL: $*"
  FAILURES=$((FAILURES + 1))
}
[[ $code == 0 ]] || fail "contact_sheets.sh ended with $code: $(tail -5 "$WORK/log")"
tiles=$(ls "$WORK/out/frames/" 2>/dev/null | grep -c '^1_.*\.png$')
[[ $tiles == 12 ]] || fail "the first part has $tiles frames, not 12"
size=$(ffprobe -v error -select_streams v:0 -show_entries stream=width,height -of csv=p=0 "$WORK/out/part1.png" 2>/dev/null)
# Four tiles of 512x384 a row, three rows, 4 pixels between them.
[[ $size == "2060,1160" ]] || fail "part1.png is ${size:-missing}, not a sheet of four by three frames"
[[ $FAILURES == 0 ]] && echo "contact_sheets_check: ok"
[[ $FAILURES == 0 ]]
