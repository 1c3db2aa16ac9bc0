#!/usr/bin/env bash
# The web folder scripts/web_dist.sh packs, from a small stand-in build: hashed names that follow the
# content (a changed program renames the program and every file that names it), every reference of
# the page resolving when served under a sub-path, precompressed forms equal to their files, the
# version on the page, and the same bytes from two runs.
# Usage: web_dist_check.sh SOURCE_DIR     (exit 77: brotli is not installed)
set -euo pipefail
source=$1
command -v brotli >/dev/null || { echo "web_dist_check: brotli is not installed"; exit 77; }
work=$(mktemp -d)
server=""
trap '[[ -n $server ]] && kill "$server" 2>/dev/null; rm -rf "$work"' EXIT
fail() { echo "web_dist_check: $*" >&2; exit 1; }

# A stand-in for what scripts/web_build.sh builds: a program that names its wasm as emscripten does.
build=$work/build
mkdir "$build"
printf 'var wasmBinaryFile;\nwasmBinaryFile = "qvdemo_web.wasm";\n' >"$build/qvdemo_web.js"
printf '\0asm\1\0\0\0 first' >"$build/qvdemo_web.wasm"
printf 'PK zip stand-in' >"$build/do0z.avi"

first=$("$source/scripts/web_dist.sh" 9.9.9 "$work/one" "$build")
second=$("$source/scripts/web_dist.sh" 9.9.9 "$work/two" "$build")
[[ $first == "$work/one/qvdemo-9.9.9-web" ]] || fail "unexpected folder $first"
diff -r "$first" "$second" >/dev/null || fail "two runs differ"
cmp -s "$work/one/qvdemo-9.9.9-web.tar.gz" "$work/two/qvdemo-9.9.9-web.tar.gz" || fail "the two archives differ"
[[ $(find "$work/one" -name '.qvdemo*' | wc -l) -eq 0 ]] || fail "a work folder was left behind"

cd "$first"
wasm=$(ls qvdemo_web.*.wasm) program=$(ls qvdemo_web.*.js) page=$(ls page.*.js) archive=$(ls do0z.*.avi)
for file in "$wasm" "$program" "$page" "$archive"; do
  [[ $file =~ \.[0-9a-f]{16}\.[a-z]+$ ]] || fail "$file carries no content hash"
done
grep -q "\"$wasm\"" "$program" || fail "the program does not name $wasm"
grep -q "$program" "$page" || fail "the page script does not name $program"
grep -q "$archive" "$page" || fail "the page script does not name $archive"
grep -q "src=\"$page\"" index.html || fail "index.html does not name $page"
grep -q "<title>qvdemo 9.9.9</title>" index.html || fail "the page does not show the version"
[[ -f HOSTING.md ]] || fail "HOSTING.md is missing"
grep -q "application/wasm" HOSTING.md || fail "HOSTING.md names no MIME type for .wasm"
for file in index.html HOSTING.md "$wasm" "$program" "$page" "$archive"; do
  cmp -s <(gzip -dc "$file.gz") "$file" || fail "$file.gz is not $file"
  cmp -s <(brotli -dc "$file.br") "$file" || fail "$file.br is not $file"
done
[[ $(tar -tzf "$work/one/qvdemo-9.9.9-web.tar.gz" | grep -c '^qvdemo-9.9.9-web/') -eq 19 ]] ||
  fail "the archive does not hold the folder's 18 files: $(tar -tzf "$work/one/qvdemo-9.9.9-web.tar.gz")"

# Served under a sub-path, every reference resolves to the file itself.
mkdir -p "$work/host/some/path"
cp -r "$first/." "$work/host/some/path/"
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
python3 -m http.server "$port" --bind 127.0.0.1 --directory "$work/host" >/dev/null 2>&1 &
server=$!
base=http://127.0.0.1:$port/some/path/
get() { python3 -c 'import sys, urllib.request; sys.stdout.buffer.write(urllib.request.urlopen(sys.argv[1]).read())' "$1"; }
for _ in $(seq 50); do get "$base" >/dev/null 2>&1 && break; sleep 0.1; done
get "$base" | grep -q "$page" || fail "index.html is not served at $base"
for file in "$page" "$program" "$wasm" "$archive"; do
  get "$base$file" | cmp -s - "$file" || fail "$base$file is not served as it is"
done

# A new program renames the wasm, the program that names it, and the page script that names that.
printf '\0asm\1\0\0\0 second' >"$build/qvdemo_web.wasm"
third=$("$source/scripts/web_dist.sh" 9.9.9 "$work/three" "$build")
[[ ! -f $third/$wasm && ! -f $third/$program && ! -f $third/$page ]] || fail "a changed wasm kept an old name"
[[ -f $third/$archive ]] || fail "the unchanged archive changed its name"
echo "web_dist_check: hashed names, sub-path, precompressed forms and repeatable bytes hold"
