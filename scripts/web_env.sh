# Environment for Debian's emscripten, sourced by the web scripts: `. scripts/web_env.sh`.
# emcc never builds or downloads into a cache (Debian's system libraries are prebuilt and frozen),
# and no other emsdk's settings apply.
export EM_FROZEN_CACHE=1
unset EM_CACHE EM_CONFIG
# emcc's JavaScript optimiser needs Debian's node-acorn from /usr/share/nodejs, which Debian's
# nodejs finds by itself and a Node.js from another repository only through NODE_PATH.
case ":${NODE_PATH:-}:" in
  *:/usr/share/nodejs:*) ;;
  *) export NODE_PATH="${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs" ;;
esac
# Programs linked by emcc 3.1.6 fetch() their .wasm when fetch exists, which fails on a file path
# under Node.js 18 and later: run them as `node $QV_NODE_FLAGS program.js`.
QV_NODE_FLAGS=""
if command -v node >/dev/null && node --no-experimental-fetch -e 0 2>/dev/null; then
  QV_NODE_FLAGS="--no-experimental-fetch"
fi
export QV_NODE_FLAGS
