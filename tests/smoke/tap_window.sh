#!/usr/bin/env bash
# Taps cues in a real window on a virtual X server: --tap 2, Space three times and the key 3 once,
# then Escape; sync.txt must then hold the built-in sync with those taps in place.
# Usage: tap_window.sh QVDEMO (the content pack beside it)
set -uo pipefail

QVDEMO=${1:?usage: tap_window.sh path/to/qvdemo}
QVDEMO=$(cd "$(dirname "$QVDEMO")" && pwd)/$(basename "$QVDEMO")
HERE=$(cd "$(dirname "$0")" && pwd)
SKIP=77

for tool in Xvfb xdotool python3; do
  if ! command -v "$tool" >/dev/null; then
    echo "tap_window skipped: $tool is not installed (scripts/setup.sh --test installs it)"
    exit $SKIP
  fi
done
[[ -s "$(dirname "$QVDEMO")/do0z.avi" ]] || { echo "tap_window skipped: no content pack"; exit $SKIP; }

source "$HERE/virtual_display.sh"
start_virtual_display
export SDL_AUDIODRIVER=dummy
unset SDL_VIDEODRIVER

RUN="$WORK/run"
mkdir -p "$RUN"
ln -s "$(dirname "$QVDEMO")/do0z.avi" "$RUN/do0z.avi"
(cd "$RUN" && "$QVDEMO" --write-sync built-in.txt) || { echo "FAIL: --write-sync"; exit 1; }

(cd "$RUN" && exec "$QVDEMO" --tap 2 --window) >"$WORK/out.log" 2>&1 &
APP_PID=$!
wid=$(timeout 60 xdotool search --sync --onlyvisible --name '^qvdemo$' 2>/dev/null | head -n1)
if [[ -z "$wid" ]]; then
  echo "FAIL: no qvdemo window appeared"; cat "$WORK/out.log"; exit 1
fi
sleep 2  # set-up; keys pressed before the show runs are taken as at its first frame
for key in space space 3 space; do
  xdotool key --window "$wid" "$key"
  sleep 0.3
done
xdotool key --window "$wid" Escape
for _ in $(seq 100); do
  kill -0 "$APP_PID" 2>/dev/null || break
  sleep 0.1
done
wait "$APP_PID"
rc=$?
APP_PID=""
cat "$WORK/out.log"
[[ $rc == 0 ]] || { echo "FAIL: exit code $rc"; exit 1; }

# Tracks 2 and 3 begin with the taps and go on with the built-in cues after the moment the show
# was ended; everything else is the built-in sync.
python3 - "$RUN/built-in.txt" "$RUN/sync.txt" <<'PY'
import sys

def sections(path):
    out, name = {}, None
    for line in open(path):
        words = line.split('#')[0].split()
        if words and words[0][0].isalpha():
            name = ' '.join(words[:2]) if words[0] == 'track' else words[0]
            words = words[2:] if words[0] == 'track' else words[1:]
            out[name] = []
        out.setdefault(name, []).extend(float(w) for w in words)
    return out

before, after = sections(sys.argv[1]), sections(sys.argv[2])
ok = True
def check(what, cond):
    global ok
    if not cond:
        print("FAIL:", what, after)
        ok = False

def taps_then_kept(track, taps):
    got, had = after[track], before[track]
    kept = got[taps:]
    return len(kept) <= len(had) and kept == had[len(had) - len(kept):]

taps2, taps3 = after['track 2'][:3], after['track 3'][:1]
check("three taps on track 2 in the order pressed", taps2 == sorted(taps2) and taps2[0] >= 0)
check("then track 2's cues after the end", taps_then_kept('track 2', 3))
check("one tap on track 3 between the second and third on track 2", taps2[1] <= taps3[0] <= taps2[2])
check("then track 3's cues after the end", taps_then_kept('track 3', 1))
check("the rest is unchanged", after['parts'] == before['parts'] and after['track 1'] == before['track 1']
      and after['track 4'] == before['track 4'])
check("thousandths", all(abs(t * 1000 - round(t * 1000)) < 1e-6 for t in taps2 + taps3))
sys.exit(0 if ok else 1)
PY
