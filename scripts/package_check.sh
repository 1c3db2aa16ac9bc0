#!/usr/bin/env bash
# Installs qvdemo's Debian package on a minimal Debian 12 (a debootstrap of bookworm with man-db, as
# a new user has it) and checks: `apt-get install ./PACKAGE` pulls in no compiler and no development
# package, `qvdemo --check` and `qvdemo --record x.mp4 --frames 120` work for a user from an empty
# folder, `man qvdemo` shows the page, and purging the package (and what it pulled in) leaves no file
# and no package behind. Prints the time from `apt-get install` to the first frame and each step's.
# Usage: scripts/package_check.sh PACKAGE.deb [MIRROR]     (as root, or through sudo)
set -euo pipefail
root_dir=$(cd "$(dirname "$0")/.." && pwd)
deb=$(realpath "$1")
mirror=${2:-http://deb.debian.org/debian}
if [[ $(id -u) -ne 0 ]]; then exec sudo "$0" "$@"; fi
bash "$root_dir/scripts/setup.sh" --package-check

began=$SECONDS
say() { printf 'package_check: %4d s  %s\n' $((SECONDS - began)) "$*"; }
fail() { echo "package_check: FAILED: $*" >&2; exit 1; }
target=$(mktemp -d /var/tmp/qvdemo-package-check.XXXXXX)
# The new system's root: readable by its users, as / is.
chmod 755 "$target"
cleanup() {
  umount "$target/proc" 2>/dev/null || true
  # Never into a mount left behind.
  rm -rf --one-file-system "$target"
}
trap cleanup EXIT
in_root() {
  chroot "$target" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive "$@"
}
as_viewer() { chroot "$target" /usr/sbin/runuser -l viewer -c "$1"; }

debootstrap --variant=minbase bookworm "$target" "$mirror" >"$target.log" 2>&1 || {
  tail -n 20 "$target.log" >&2
  fail "debootstrap of bookworm from $mirror"
}
rm -f "$target.log"
cp /etc/resolv.conf "$target/etc/resolv.conf"
mount -t proc proc "$target/proc"
export DEBIAN_FRONTEND=noninteractive
in_root apt-get update -qq
in_root apt-get install -y -qq --no-install-recommends man-db >/dev/null
in_root useradd -m -s /bin/bash viewer
say "a minimal bookworm with man-db and a user"

# What is there before: packages, and every file outside the places that change anyway (apt's lists
# and caches, logs, the viewer's home).
snapshot() {
  in_root dpkg-query -W -f '${Package}\n' | sort >"$1.packages"
  (cd "$target" && find . -xdev \( -path ./proc -o -path ./tmp -o -path ./var/tmp -o -path ./var/log \
    -o -path ./var/cache -o -path ./var/lib/apt/lists -o -path ./home/viewer -o -path ./root \) -prune -o -print |
    sort) >"$1.files"
}
snapshot "$target/../before-$$"

cp "$deb" "$target/tmp/"
install_began=$SECONDS
in_root apt-get install -y -q "/tmp/$(basename "$deb")" >"$target/tmp/install.log" 2>&1 ||
  { cat "$target/tmp/install.log" >&2; fail "apt-get install ./$(basename "$deb")"; }
installed_after=$((SECONDS - install_began))
as_viewer 'mkdir -p first && cd first && qvdemo --record frame.y4m --frames 1 >/dev/null 2>&1' ||
  fail "the first frame"
first_frame=$((SECONDS - install_began))
say "apt-get install took ${installed_after} s; the first frame came ${first_frame} s after it began"

grep -E '^(Need to get|After this operation)' "$target/tmp/install.log" | sed 's/^/package_check:         /' || true
added=$(comm -13 "$target/../before-$$.packages" <(in_root dpkg-query -W -f '${Package}\n' | sort))
say "apt-get install added $(wc -l <<<"$added") packages"
compilers=$(grep -E '^(gcc|g\+\+|cpp|clang|cmake|make|binutils)(-[0-9]+)?$|-dev$' <<<"$added" || true)
[[ -z $compilers ]] || fail "the package pulled in build tools: $compilers"

out=$(as_viewer 'mkdir -p empty && cd empty && qvdemo --check' 2>&1) || { echo "$out" >&2; fail "qvdemo --check"; }
grep -q '^archive: /usr/share/games/qvdemo/do0z.avi$' <<<"$out" || fail "--check did not use the installed pack: $out"
say "qvdemo --check passes from an empty folder, with the installed pack"
as_viewer 'mkdir -p video && cd video && qvdemo --record x.mp4 --frames 120 2>/dev/null' || fail "qvdemo --record x.mp4"
size=$(stat -c %s "$target/home/viewer/video/x.mp4")
((size > 10000)) || fail "x.mp4 holds only $size bytes"
frames=$(in_root ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames -of csv=p=0 \
  /home/viewer/video/x.mp4)
[[ $frames == 120 ]] || fail "x.mp4 holds $frames frames, not 120"
say "qvdemo --record x.mp4 --frames 120 made a video of 120 frames ($size bytes)"
page=$(as_viewer 'MANPAGER=cat MANWIDTH=80 man qvdemo 2>&1')
grep -q 'gentle' <<<"$page" && grep -q 'QVDEMO(6)' <<<"$page" || fail "man qvdemo: $page"
say "man qvdemo shows the page"

in_root apt-get purge -y -qq qvdemo >/dev/null
in_root apt-get autoremove --purge -y -qq >/dev/null
rm -f "$target/tmp/$(basename "$deb")"
snapshot "$target/../after-$$"
left_packages=$(diff "$target/../before-$$.packages" "$target/../after-$$.packages" || true)
left_files=$(diff "$target/../before-$$.files" "$target/../after-$$.files" || true)
rm -f "$target/../before-$$".* "$target/../after-$$".*
# Both are said before failing, so that one run shows everything left behind.
[[ -z $left_packages ]] || echo "package_check: packages differ after the purge: $left_packages" >&2
[[ -z $left_files ]] || echo "package_check: files differ after the purge: $left_files" >&2
[[ -z $left_packages && -z $left_files ]] || fail "the purge left something behind (above)"
say "purging qvdemo and what it pulled in left no package and no file behind"
echo "package_check: passed in $((SECONDS - began)) s"
