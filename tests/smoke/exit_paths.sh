#!/usr/bin/env bash
# Ends the show every way a user can while its music plays, many times over, and checks that each
# way goes through the show's orderly shutdown: Ctrl-C (SIGINT), SIGTERM and the window's close
# request each end the program with exit code 0 and nothing from the sanitizers, the music having
# been stopped before its bytes are freed. Runs on a virtual X server with SDL's disk audio driver,
# whose output shows when the music is really playing. Usage: exit_paths.sh QVDEMO [RUNS]
# (RUNS of each way, 10 by default; the suite asks for 3).
set -uo pipefail

QVDEMO=${1:?usage: exit_paths.sh path/to/qvdemo [runs]}
QVDEMO=$(cd "$(dirname "$QVDEMO")" && pwd)/$(basename "$QVDEMO")
RUNS=${2:-10}
HERE=$(cd "$(dirname "$0")" && pwd)
SKIP=77  # ctest reports this code as a skipped test

for tool in Xvfb xdotool python3; do
  if ! command -v "$tool" >/dev/null; then
    echo "exit_paths skipped: $tool is not installed (scripts/setup.sh --test installs it)"
    exit $SKIP
  fi
done
if [[ ! -e "$(dirname "$QVDEMO")/do0z.avi" ]]; then
  echo "FAIL: do0z.avi is not beside $QVDEMO: build the content target"; exit 1
fi

source "$HERE/virtual_display.sh"
start_virtual_display
export SDL_VIDEODRIVER=x11
export SDL_AUDIODRIVER=disk
# The sanitizers end the program with an error code and a report on the first fault they see.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}abort_on_error=1"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:+$UBSAN_OPTIONS:}halt_on_error=1"

RUN="$WORK/run"
mkdir -p "$RUN"
ln -s "$(dirname "$QVDEMO")/do0z.avi" "$RUN/do0z.avi"
FAILURES=0

# Waits up to 60 s until the disk audio output holds a sample that is not silence: the music plays.
wait_for_sound() {
  python3 - "$1" "$APP_PID" <<'EOF'
import os, sys, time
path, pid = sys.argv[1], int(sys.argv[2])
end = time.time() + 60
seen = 0
while time.time() < end:
    try:
        os.kill(pid, 0)
    except OSError:
        sys.exit("the program ended before its music played")
    try:
        with open(path, "rb") as f:
            f.seek(seen)
            chunk = f.read()
    except OSError:
        chunk = b""
    if any(chunk):
        sys.exit(0)
    seen += len(chunk)
    time.sleep(0.05)
sys.exit("no music within 60 s")
EOF
}

# One run: start the show in a window, wait for its music, end it the given way, check the end.
run_once() {
  local way=$1 run=$2 log="$WORK/out-$1-$2.log" audio="$WORK/audio.raw"
  rm -f "$audio"
  (cd "$RUN" && SDL_DISKAUDIOFILE="$audio" exec "$QVDEMO" --window) >"$log" 2>&1 &
  APP_PID=$!
  local wid=""
  if [[ $way == close ]]; then
    wid=$(timeout 60 xdotool search --sync --onlyvisible --name '^qvdemo$' 2>/dev/null | head -n1)
  fi
  if ! why=$(wait_for_sound "$audio" 2>&1) || { [[ $way == close ]] && [[ -z "$wid" ]]; }; then
    echo "FAIL: $way, run $run: ${why:-no window}"; cat "$log"
    kill -9 "$APP_PID" 2>/dev/null; wait "$APP_PID" 2>/dev/null; APP_PID=""
    FAILURES=$((FAILURES + 1)); return
  fi
  # A different moment of the mixer's buffer each run.
  sleep "0.$((RANDOM % 300))"
  case $way in
    SIGINT) kill -INT "$APP_PID" ;;
    SIGTERM) kill -TERM "$APP_PID" ;;
    close) python3 "$HERE/close_window.py" "$wid" ;;
  esac
  for _ in $(seq 200); do
    kill -0 "$APP_PID" 2>/dev/null || break
    sleep 0.05
  done
  if kill -0 "$APP_PID" 2>/dev/null; then
    echo "FAIL: $way, run $run: still running 10 s later"; cat "$log"
    kill -9 "$APP_PID"; wait "$APP_PID" 2>/dev/null; APP_PID=""
    FAILURES=$((FAILURES + 1)); return
  fi
  wait "$APP_PID"; local rc=$?; APP_PID=""
  if [[ $rc -ne 0 ]] || grep -q -e AddressSanitizer -e 'runtime error' "$log"; then
    echo "FAIL: $way, run $run: exit code $rc"; cat "$log"
    FAILURES=$((FAILURES + 1)); return
  fi
}

for way in SIGINT SIGTERM close; do
  before=$FAILURES
  for run in $(seq "$RUNS"); do run_once "$way" "$run"; done
  if [[ $FAILURES -eq $before ]]; then
    echo "ok: $way while the music plays ends the show cleanly ($RUNS runs)"
  fi
done

exit $((FAILURES > 0))
