#!/usr/bin/env bash
# The browser test: the page in headless chromium against the desktop's frames (web/test/show_test.mjs).
# Usage: scripts/web_browser_test.sh WEB_BUILD_DIR DESKTOP_QVDEMO
# Exit code 77 (skipped) when chromium, ffmpeg, the test's npm packages or the desktop program are
# missing: scripts/web_test_deps.sh installs the first three.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:?usage: web_browser_test.sh WEB_BUILD_DIR DESKTOP_QVDEMO}
desktop=${2:?usage: web_browser_test.sh WEB_BUILD_DIR DESKTOP_QVDEMO}
# Relative paths are the caller's: made absolute before the test runs from its own folder.
[[ $build == /* ]] || build=$PWD/$build
[[ $desktop == /* ]] || desktop=$PWD/$desktop
for need in /usr/bin/chromium "$root/web/test/node_modules/playwright-core" "$desktop" "$build/qvdemo_web.wasm"; do
  if [[ ! -e $need ]]; then
    echo "web_browser_test: skipped, $need is missing (scripts/web_test_deps.sh, scripts/web_build.sh)" >&2
    exit 77
  fi
done
command -v ffmpeg >/dev/null || { echo "web_browser_test: skipped, no ffmpeg" >&2; exit 77; }
site=$("$root/scripts/web_site.sh" "$build")
cd "$root/web/test"
exec node show_test.mjs "$site" "$desktop"
