#!/usr/bin/env bash
# Builds the WebAssembly libraries if needed and proves they work: a small program under Node.js.
#
# Usage: scripts/web_deps_check.sh
# Runs scripts/web_deps.sh (which builds or finds the libraries), builds web/deps_check against its
# qvdeps.cmake with emcmake in a temporary folder, and runs it under node: it zips a PNG and an XML
# file with minizip, reads them back, decodes the PNG with libpng and parses the XML with expat.
# Exit code 0 when all of that works, non-zero otherwise.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
prefix=$("$here/web_deps.sh")
. "$here/web_env.sh"

build=$(mktemp -d "${TMPDIR:-/tmp}/qv-deps-check.XXXXXX")
trap 'rm -rf "$build"' EXIT
# The build's output is shown only when it fails.
if ! { emcmake cmake -S "$root/web/deps_check" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
         -DQV_WEB_DEPS_PREFIX="$prefix" && cmake --build "$build" -j 2; } >"$build/build.log" 2>&1; then
  cat "$build/build.log" >&2
  echo "web_deps_check: the check program did not build" >&2
  exit 1
fi
# shellcheck disable=SC2086  # QV_NODE_FLAGS is a list of flags or empty
(cd "$build" && node $QV_NODE_FLAGS deps_check.js)
