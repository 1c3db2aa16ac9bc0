#!/usr/bin/env bash
# What `cmake --install` puts in place, in a staging folder: every file, a desktop entry and AppStream
# metadata that pass their validators, a manual page man renders without a warning, one version
# everywhere (the program, the metadata, debian/changelog), and the installed program finding its
# pack through $XDG_DATA_DIRS from an empty folder.
# Usage: install_check.sh BUILD_DIR SOURCE_DIR VERSION     (exit 77: a validator is not installed)
set -euo pipefail
build=$1 source=$2 version=$3
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
fail() { echo "install_check: $*" >&2; exit 1; }

DESTDIR=$stage/root cmake --install "$build" --prefix /usr >/dev/null
root=$stage/root
for file in usr/games/qvdemo usr/share/games/qvdemo/do0z.avi usr/share/man/man6/qvdemo.6 \
            usr/share/applications/net.qvdemo.qvdemo.desktop usr/share/metainfo/net.qvdemo.qvdemo.metainfo.xml \
            usr/share/icons/hicolor/256x256/apps/qvdemo.png; do
  [[ -f $root/$file ]] || fail "$file is not installed"
done
count=$(find "$root" -type f | wc -l)
[[ $count -eq 6 ]] || fail "expected 6 installed files, found $count: $(find "$root" -type f)"

# One version: the program, the metadata, the Debian package's changelog.
"$root/usr/games/qvdemo" --version | grep -qx "qvdemo $version (.*)" || fail "--version does not say $version"
grep -q "<release version=\"$version\"" "$root/usr/share/metainfo/net.qvdemo.qvdemo.metainfo.xml" ||
  fail "the metadata's release is not $version"
head -n 1 "$source/debian/changelog" | grep -q "^qvdemo ($version) " ||
  fail "debian/changelog's first entry is not version $version: $(head -n 1 "$source/debian/changelog")"
grep -q "\"qvdemo $version\"" "$root/usr/share/man/man6/qvdemo.6" || fail "the manual page does not say $version"

# The installed program plays from any folder: here the pack is found through $XDG_DATA_DIRS.
empty=$stage/empty
mkdir "$empty"
out=$(cd "$empty" && XDG_DATA_HOME= XDG_DATA_DIRS="$root/usr/share" HOME="$stage" "$root/usr/games/qvdemo" --check)
grep -qx "archive: $root/usr/share/games/qvdemo/do0z.avi" <<<"$out" || fail "--check did not take the installed pack: $out"
[[ -z $(ls -A "$empty") ]] || fail "--check left files in the working folder"

missing=0
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$root/usr/share/applications/net.qvdemo.qvdemo.desktop" || fail "desktop-file-validate"
else missing=1; fi
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net --explain "$root/usr/share/metainfo/net.qvdemo.qvdemo.metainfo.xml" ||
    fail "appstreamcli validate"
else missing=1; fi
if command -v man >/dev/null; then
  warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -l "$root/usr/share/man/man6/qvdemo.6" 2>&1 >/dev/null)
  [[ -z $warnings ]] || fail "man warns about the page: $warnings"
  LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$root/usr/share/man/man6/qvdemo.6" 2>/dev/null | grep -q -- "--gentle" ||
    fail "the rendered page lacks --gentle"
else missing=1; fi
if ((missing)); then echo "install_check: a validator is missing (desktop-file-utils, appstream, man-db)"; exit 77; fi
echo "install_check: every file installed and valid, version $version"
