# Sourced by the window tests: a scratch folder WORK, a clean-up that ends the program under test
# (APP_PID) and the X server (XVFB_PID) on every way out, and start_virtual_display.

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
# The system's X and D-Bus libraries keep allocations until exit; leaks of our own code are the
# unit tests' business.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

# Starts Xvfb on a display it picks itself (it writes the number once it accepts clients) and
# points DISPLAY at it; fails the test when it does not come up within 10 s.
start_virtual_display() {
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
  unset WAYLAND_DISPLAY
}
