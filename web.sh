#!/usr/bin/env bash
# Builds the browser version of qvdemo (installing what it needs) and serves it on
# http://127.0.0.1:8000/ until Ctrl-C (--port N: on port N instead). With --bench: runs the
# WebAssembly build's benchmark under Node.js instead (further arguments go to it, e.g. --fps 5).
set -euo pipefail
ROOT=$(cd "$(dirname "$0")" && pwd)
cd "$ROOT"
PORT=8000
if [[ ${1:-} == --port || ${1:-} == --port=* ]]; then
  if [[ $1 == --port ]]; then PORT=${2:-}; shift $(($# < 2 ? 1 : 2)); else PORT=${1#--port=}; shift; fi
  if ! [[ $PORT =~ ^[0-9]+$ ]] || ((PORT < 1 || PORT > 65535)); then
    echo "web.sh: --port needs a port number from 1 to 65535, not '$PORT'" >&2
    exit 2
  fi
fi
# A busy port is said before the long build, not after it.
port_free() {
  python3 -c 'import socket,sys; s=socket.socket(); s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1); s.bind(("127.0.0.1", int(sys.argv[1])))' "$1" 2>/dev/null
}
if [[ ${1:-} != --bench ]] && ! port_free "$PORT"; then
  echo "web.sh: port $PORT is busy (another server is using it): stop that one, or pick another port with --port N" >&2
  exit 1
fi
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
if ! port_free "$PORT"; then
  echo "web.sh: port $PORT became busy during the build: pick another port with --port N" >&2
  exit 1
fi
echo "The show: http://127.0.0.1:$PORT/   (Ctrl-C stops the server)"
exec python3 -m http.server "$PORT" --bind 127.0.0.1 --directory "$site"
