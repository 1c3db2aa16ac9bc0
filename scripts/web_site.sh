#!/usr/bin/env bash
# Puts the browser version's files together in BUILD_DIR/site (the page, the program and the
# archive), as web.sh serves them, and prints that folder.
# Usage: scripts/web_site.sh [BUILD_DIR]    (default build/web, after scripts/web_build.sh)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build/web}" && pwd)
site=$build/site
rm -rf "$site"
mkdir -p "$site"
cp "$root/web/site/index.html" "$root/web/site/page.js" "$build/qvdemo_web.js" "$build/qvdemo_web.wasm" \
  "$build/do0z.avi" "$site/"
echo "$site"
