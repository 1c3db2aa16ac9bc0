#!/usr/bin/env bash
# Builds the browser version of qvdemo (installing what it needs) and serves it on
# http://127.0.0.1:8000/ until Ctrl-C. With --bench: runs the WebAssembly build's benchmark under
# Node.js instead (further arguments go to it, e.g. --fps 5).
set -euo pipefail
ROOT=$(cd "$(dirname "$0")" && pwd)
cd "$ROOT"
# The desktop's packages: its build generates the content pack the page plays.
bash scripts/setup.sh
scripts/web_build.sh qvdemo qvdemo_web
. scripts/web_env.sh

if [[ ${1:-} == --bench ]]; then
  cd build/web
  # shellcheck disable=SC2086  # QV_NODE_FLAGS is a list of flags or empty
  exec node $QV_NODE_FLAGS qvdemo.js "$@"
fi

site=$(scripts/web_site.sh build/web)
echo "The show: http://127.0.0.1:8000/   (Ctrl-C stops the server)"
exec python3 -m http.server 8000 --bind 127.0.0.1 --directory "$site"
