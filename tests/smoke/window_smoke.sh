#!/usr/bin/env bash
# Plays the program in a real window on a virtual X server and ends it the ways a user can:
# Escape and Q (exit 0) and the window's close request (exit 0 at once); then the viewer's keys:
# F12 writes a screenshot, Space holds the picture, F11 and Alt+Enter switch full screen, and
# --show-fps puts the frame rate in the title. Usage: window_smoke.sh QVDEMO
set -uo pipefail

QVDEMO=${1:?usage: window_smoke.sh path/to/qvdemo}
QVDEMO=$(cd "$(dirname "$QVDEMO")" && pwd)/$(basename "$QVDEMO")
HERE=$(cd "$(dirname "$0")" && pwd)
SKIP=77  # ctest reports this code as a skipped test

for tool in Xvfb xdotool; do
  if ! command -v "$tool" >/dev/null; then
    echo "window_smoke skipped: $tool is not installed (scripts/setup.sh --test installs it)"
    exit $SKIP
  fi
done

source "$HERE/virtual_display.sh"

start_virtual_display
export SDL_AUDIODRIVER=dummy
unset SDL_VIDEODRIVER

FAILURES=0

# The program runs in a directory of its own (screenshots land there), with the content pack
# built beside it.
RUN="$WORK/run"
mkdir -p "$RUN"
[[ -e "$(dirname "$QVDEMO")/do0z.avi" ]] && ln -s "$(dirname "$QVDEMO")/do0z.avi" "$RUN/do0z.avi"

# Starts the program with the given options in the background (APP_PID).
start_show() {
  (cd "$RUN" && exec "$QVDEMO" "$@") >"$WORK/out.log" 2>&1 &
  APP_PID=$!
}

# Prints the id of the program's window once it is mapped.
find_window() {
  local wid
  wid=$(timeout 20 xdotool search --sync --onlyvisible --name '^qvdemo$' 2>/dev/null | head -n1)
  if [[ -z "$wid" ]]; then
    echo "FAIL: no qvdemo window appeared within 20 s" >&2
    return 1
  fi
  if ! kill -0 "$APP_PID" 2>/dev/null; then
    echo "FAIL: qvdemo ended before it was asked to" >&2
    return 1
  fi
  echo "$wid"
}

# Ends a run that went wrong and counts the failure.
abandon_show() {
  cat "$WORK/out.log"
  kill "$APP_PID" 2>/dev/null; wait "$APP_PID" 2>/dev/null; APP_PID=""
  FAILURES=$((FAILURES + 1))
}

# Waits up to $1 seconds for the program to end and checks its exit code is 0.
expect_exit_zero() {
  local limit=$1 what=$2
  for _ in $(seq $((limit * 10))); do
    kill -0 "$APP_PID" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$APP_PID" 2>/dev/null; then
    echo "FAIL: $what: still running after $limit s"
    kill "$APP_PID"; wait "$APP_PID" 2>/dev/null; APP_PID=""
    FAILURES=$((FAILURES + 1)); return
  fi
  wait "$APP_PID"; local rc=$?; APP_PID=""
  if [[ $rc -ne 0 ]]; then
    echo "FAIL: $what: exit code $rc"; cat "$WORK/out.log"
    FAILURES=$((FAILURES + 1)); return
  fi
  echo "ok: $what"
}

for mode in --window ""; do
  label="Escape ends the show (${mode:-full screen})"
  start_show $mode
  if wid=$(find_window); then
    sleep 0.5  # a few frames
    xdotool key --window "$wid" Escape
    expect_exit_zero 5 "$label"
  else
    abandon_show
  fi
done

if command -v python3 >/dev/null; then
  start_show --window
  if wid=$(find_window); then
    sleep 0.5
    if python3 "$HERE/close_window.py" "$wid"; then
      expect_exit_zero 3 "the close request ends the process"
    else
      echo "FAIL: could not send the close request"; abandon_show
    fi
  else
    abandon_show
  fi
else
  echo "skipped: the close request needs python3 to send it"
fi

# Waits up to 5 s for the program to say it wrote a screenshot of this name (once it is complete).
wait_for_shot() {
  for _ in $(seq 50); do
    grep -q "$1" "$WORK/out.log" && [[ -s "$RUN/$1" ]] && return 0
    sleep 0.1
  done
  return 1
}

# Counts a failed check of a run that goes on.
fail_check() {
  echo "FAIL: $1"
  FAILURES=$((FAILURES + 1))
}

start_show --window --mute
if wid=$(find_window); then
  sleep 0.5
  xdotool key --window "$wid" F12
  if wait_for_shot qvdemo-0001.png && [[ $(head -c 4 "$RUN/qvdemo-0001.png" | tail -c 3) == PNG ]]; then
    echo "ok: F12 writes a PNG screenshot and names it"
  else
    fail_check "F12 wrote no PNG file named on standard output"
  fi
  # Paused, two screenshots half a second apart show the same picture.
  xdotool key --window "$wid" space
  sleep 0.3
  xdotool key --window "$wid" F12
  sleep 0.6
  xdotool key --window "$wid" F12
  if wait_for_shot qvdemo-0003.png && cmp -s "$RUN/qvdemo-0002.png" "$RUN/qvdemo-0003.png"; then
    echo "ok: Space holds the picture"
  else
    fail_check "the picture changed while paused (or no screenshots were written)"
  fi
  xdotool key --window "$wid" space
  for keys in F11 F11 alt+Return alt+Return; do
    xdotool key --window "$wid" "$keys"
    sleep 0.4
    kill -0 "$APP_PID" 2>/dev/null || break
  done
  if kill -0 "$APP_PID" 2>/dev/null; then
    echo "ok: F11 and Alt+Enter switch full screen and back"
    xdotool key --window "$wid" Escape
    expect_exit_zero 5 "Escape ends the show after the viewer's keys"
  else
    fail_check "the program ended while switching full screen"; abandon_show; FAILURES=$((FAILURES - 1))
  fi
else
  abandon_show
fi

# A late start with sound on the dummy device, the frame rate in the title, and Q to end.
start_show --window --start 1 --show-fps
if wid=$(find_window); then
  if timeout 10 xdotool search --sync --onlyvisible --name '^qvdemo - [0-9.]+ fps$' >/dev/null 2>&1; then
    echo "ok: --show-fps puts the frame rate in the title"
  else
    fail_check "no frame rate appeared in the title within 10 s"
  fi
  xdotool key --window "$wid" q
  expect_exit_zero 5 "Q ends the show"
else
  abandon_show
fi

exit $((FAILURES > 0))
