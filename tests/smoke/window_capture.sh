#!/usr/bin/env bash
# Plays the show in a real window on a virtual X server (SDL's X11 video driver, SDL's disk audio
# driver), takes a screenshot of the window after a few seconds and checks that it shows the show's
# picture (not black, mean colour close to a frame of the fixed-step render of the same seconds),
# that Escape ends the program with exit code 0, and that the audio written to disk begins with
# the music's opening samples. Usage: window_capture.sh QVDEMO (run where do0z.avi is).
set -uo pipefail

QVDEMO=${1:?usage: window_capture.sh path/to/qvdemo}
HERE=$(cd "$(dirname "$0")" && pwd)
SKIP=77  # ctest reports this code as a skipped test

for tool in Xvfb xdotool ffmpeg python3; do
  if ! command -v "$tool" >/dev/null; then
    echo "window_capture skipped: $tool is not installed (scripts/setup.sh --test installs it)"
    exit $SKIP
  fi
done
if [[ ! -f do0z.avi ]]; then
  echo "FAIL: do0z.avi is not in $(pwd): build the content target"; exit 1
fi

source "$HERE/virtual_display.sh"

# The reference: the first 10 seconds rendered at a fixed step of 1/10 s.
if ! "$QVDEMO" --record "$WORK/reference.y4m" --fps 10 --frames 100 >"$WORK/record.log" 2>&1; then
  echo "FAIL: the reference recording failed"; cat "$WORK/record.log"; exit 1
fi

start_virtual_display
export SDL_VIDEODRIVER=x11
export SDL_AUDIODRIVER=disk
export SDL_DISKAUDIOFILE="$WORK/audio.raw"

"$QVDEMO" --window >"$WORK/out.log" 2>&1 &
APP_PID=$!
wid=$(timeout 30 xdotool search --sync --onlyvisible --name '^qvdemo$' 2>/dev/null | head -n1)
if [[ -z "$wid" ]] || ! kill -0 "$APP_PID" 2>/dev/null; then
  echo "FAIL: no qvdemo window appeared"; cat "$WORK/out.log"; exit 1
fi
# The window opens before the parts are set up, which takes a while in a sanitizer build on a busy
# machine: from 3 s on, a screenshot a second until one shows a picture (at most 30 s).
sleep 3
eval "$(xdotool getwindowgeometry --shell "$wid")"  # X, Y, WIDTH, HEIGHT
for _ in $(seq 30); do
  if ! ffmpeg -v error -f x11grab -video_size "${WIDTH}x${HEIGHT}" -i "$DISPLAY+$X,$Y" -frames:v 1 \
      -f rawvideo -pix_fmt rgb24 -y "$WORK/shot.rgb" 2>"$WORK/grab.log"; then
    echo "FAIL: could not take a screenshot"; cat "$WORK/grab.log"; exit 1
  fi
  python3 "$HERE/window_capture_check.py" --lit "$WORK/shot.rgb" "$WIDTH" "$HEIGHT" && break
  sleep 1
done
xdotool key --window "$wid" Escape
for _ in $(seq 100); do
  kill -0 "$APP_PID" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$APP_PID" 2>/dev/null; then
  echo "FAIL: Escape did not end the show within 10 s"; exit 1
fi
wait "$APP_PID"; rc=$?; APP_PID=""
if [[ $rc -ne 0 ]]; then
  echo "FAIL: exit code $rc after Escape"; cat "$WORK/out.log"; exit 1
fi
echo "ok: Escape ended the windowed show with exit code 0"

python3 "$HERE/window_capture_check.py" "$WORK/shot.rgb" "$WIDTH" "$HEIGHT" "$WORK/reference.y4m" \
  "$WORK/audio.raw" do0z.avi
