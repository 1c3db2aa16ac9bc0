#!/usr/bin/env bash
# Records the show at telling moments of each part (beats, flashes, smears, inversions, jumps) and
# lays them out as one contact sheet per part, every frame at full size (512x384).
#
#   scripts/contact_sheets.sh [--part N]... BUILD_DIR OUT_DIR [ARCHIVE]
#
# BUILD_DIR holds the qvdemo program (and its do0z.avi, unless ARCHIVE names another pack);
# OUT_DIR receives part1.png ... part7.png (only those of the parts named by --part, when given),
# four frames a row, each tile labelled with its show time in the file
# frames/<part>_<n>_<seconds>.png beside the sheets.
# Needs ffmpeg; takes about half a minute.
set -euo pipefail

parts=()
while [[ $# -gt 0 && $1 == --part ]]; do
  [[ $# -ge 2 && $2 =~ ^[1-7]$ ]] || { echo "$0: --part takes a part number from 1 to 7" >&2; exit 2; }
  parts+=("$2")
  shift 2
done
[[ ${#parts[@]} -gt 0 ]] || parts=(1 2 3 4 5 6 7)
if [[ $# -lt 2 ]]; then
  echo "usage: $0 [--part N]... BUILD_DIR OUT_DIR [ARCHIVE]" >&2
  exit 2
fi
build=$(cd "$1" && pwd)
mkdir -p "$2"
out=$(cd "$2" && pwd)
archive=$(realpath "${3:-$build/do0z.avi}")
command -v ffmpeg >/dev/null || { echo "ffmpeg is needed (scripts/setup.sh --record)" >&2; exit 1; }
[[ -x "$build/qvdemo" ]] || { echo "no qvdemo in $build" >&2; exit 1; }
[[ -f "$archive" ]] || { echo "no content pack $archive" >&2; exit 1; }

# The moments, in seconds of the show, twelve a part: each part's opening, the frames around its
# first beats (at 60 frames a second a beat's flash and fade are a few frames long) and later
# moments of its camera flight.
declare -A moments=(
  [1]="0.05 0.6 2.0 5.0 8.0 12.4 12.55 14.0 17.0 19.5 21.2 22.7"
  [2]="22.82 23.0 23.2 23.3 23.37 23.45 23.52 24.0 26.0 28.5 31.0 33.6"
  [3]="34.02 34.4 34.45 34.6 34.9 35.3 37.5 38.6 39.5 41.0 43.0 45.0"
  [4]="45.25 45.5 45.56 45.65 45.8 47.0 48.5 50.0 51.5 53.0 54.5 56.2"
  [5]="56.4 60.0 61.92 62.15 62.4 62.8 66.0 72.0 79.62 79.8 84.25 88.0"
  [6]="90.6 91.2 91.25 91.4 92.5 94.0 96.0 98.5 101.0 103.02 106.5 111.0"
  [7]="114.2 116.0 118.0 119.9"
)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ln -s "$archive" "$work/do0z.avi"
mkdir -p "$out/frames"
rm -f "$out/frames/"*.png

# One run of the show at a fixed step of 1/60 s, its frames streamed through a pipe to ffmpeg,
# which keeps the chosen ones: frame k (from 0) shows the moment (k + 1) / 60 s.
list=()
for part in "${parts[@]}"; do
  for s in ${moments[$part]}; do
    k=$(awk -v s="$s" 'BEGIN { k = int(s * 60 + 0.5) - 1; if (k < 0) k = 0; print k }')
    list+=("$k $part $s")
  done
done
mapfile -t list < <(printf '%s\n' "${list[@]}" | sort -n)
select=""
for entry in "${list[@]}"; do select+="${select:++}eq(n\\,${entry%% *})"; done
last=${list[-1]%% *}
mkfifo "$work/show.y4m"
ffmpeg -v error -i "$work/show.y4m" -vf "select='$select'" -fps_mode passthrough "$work/pick_%03d.png" &
encoder=$!
# The script holds the pipe open for writing until the recording is over: the program opens its
# output once to see that it can be made before it loads the show, and that first close would
# otherwise end ffmpeg's input before the first frame.
exec 3>"$work/show.y4m"
(cd "$work" && "$build/qvdemo" --record show.y4m --overwrite --fps 60 --frames $((last + 1)) >/dev/null 2>&1 3>&-)
exec 3>&-
wait "$encoder"

declare -A count=()
i=1
for entry in "${list[@]}"; do
  read -r _ part s <<<"$entry"
  n=${count[$part]:-0}
  mv "$work/$(printf pick_%03d.png $i)" "$out/frames/${part}_$(printf %02d "$n")_$s.png"
  count[$part]=$((n + 1))
  i=$((i + 1))
done
for part in "${parts[@]}"; do
  rows=$(((count[$part] + 3) / 4))
  ffmpeg -v error -y -pattern_type glob -i "$out/frames/${part}_*.png" \
    -vf "tile=4x${rows}:padding=4:color=white" -frames:v 1 "$out/part$part.png"
  echo "$out/part$part.png: ${moments[$part]}"
done
