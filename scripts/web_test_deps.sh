#!/usr/bin/env bash
# Installs what the browser tests need: Debian's chromium, Node.js with npm, and web/test's npm packages.
#
# Usage: scripts/web_test_deps.sh
# Idempotent: apt is asked only for what is missing, and `npm ci` runs only when web/test has no
# node_modules or its package-lock.json changed since. Works with Debian's nodejs (18) and with a
# Node.js 18 or later from another repository (which brings its own npm; Debian's npm package
# conflicts with it, so npm is installed from Debian only when there is no npm at all).
# The tests drive /usr/bin/chromium through playwright-core (no browser download): see
# web/test/chromium_probe.mjs for the flags and a fresh profile per run.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
test_dir=$(dirname "$here")/web/test

SUDO=""
if [[ $(id -u) -ne 0 ]]; then SUDO="sudo"; fi
installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }

missing=()
for p in chromium python3 ffmpeg; do installed "$p" || missing+=("$p"); done
command -v node >/dev/null || missing+=(nodejs)
command -v npm >/dev/null || missing+=(npm)
if [[ ${#missing[@]} -gt 0 ]]; then
  echo "web_test_deps: installing: ${missing[*]}" >&2
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
fi

major=$(node -p 'process.versions.node.split(".")[0]')
if [[ $major -lt 18 ]]; then
  echo "web_test_deps: error: Node.js $(node --version) is too old: playwright-core needs 18 or later" >&2
  exit 1
fi

stamp=$test_dir/node_modules/.package-lock.json
if [[ ! -f $stamp || $test_dir/package-lock.json -nt $stamp ]]; then
  (cd "$test_dir" && npm ci --no-audit --no-fund >&2)
fi
