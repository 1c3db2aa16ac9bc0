#!/usr/bin/env bash
# Plays the program in a real window on a virtual X server and ends it the two ways a user can:
# Escape (exit 0) and the window's close request (exit 0 at once). Usage: window_smoke.sh QVDEMO
set -uo pipefail

QVDEMO=${1:?usage: window_smoke.sh path/to/qvdemo}
HERE=$(cd "$(dirname "$0")" && pwd)
SKIP=77  # ctest reports this code as a skipped test

for tool in Xvfb xdotool; do
  if ! command -v "$tool" >/dev/null; then
    echo "window_smoke skipped: $tool is not installed (scripts/setup.sh --test installs it)"
    exit $SKIP
  fi
done

WORK=$(mktemp -d)
XVFB_PID=""
APP_PID=""
cleanup() {
  [[ -n "$APP_PID" ]] && kill "$APP_PID" 2>/dev/null && wait "$APP_PID" 2>/dev/null
  [[ -n "$XVFB_PID" ]] && kill "$XVFB_PID" 2>/dev/null && wait "$XVFB_PID" 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

# Xvfb picks a free display itself and writes its number once it accepts clients.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$WORK/display" 2>"$WORK/xvfb.log" &
XVFB_PID=$!
for _ in $(seq 100); do
  [[ -s "$WORK/display" ]] && break
  sleep 0.1
done
if [[ ! -s "$WORK/display" ]]; then
  echo "FAIL: Xvfb did not start"; cat "$WORK/xvfb.log"; exit 1
fi
export DISPLAY=":$(head -n1 "$WORK/display")"
export SDL_AUDIODRIVER=dummy
unset SDL_VIDEODRIVER WAYLAND_DISPLAY
# The system's X and D-Bus libraries keep allocations until exit; leaks of our own code are the
# unit tests' business.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

FAILURES=0

# Starts the program with the given options in the background (APP_PID).
start_show() {
  "$QVDEMO" "$@" >"$WORK/out.log" 2>&1 &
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

exit $((FAILURES > 0))
