#!/usr/bin/env bash
# Packs the browser version that scripts/web_build.sh built into a folder any static host serves as
# it is: OUT/qvdemo-VERSION-web/ with the program's, the page script's and the archive's names
# carrying a hash of their content (a new release is never mixed with a cached old one), every
# file also precompressed (.gz, and .br with brotli), only relative addresses (it works under any
# sub-path), the version on the page, and HOSTING.md; then OUT/qvdemo-VERSION-web.tar.gz. The same
# input gives the same bytes. Prints the folder.
# Usage: scripts/web_dist.sh VERSION OUT [BUILD_DIR]     (default build/web)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
version=$1
out=$(mkdir -p "$2" && cd "$2" && pwd)
build=$(cd "${3:-$root/build/web}" && pwd)
name=qvdemo-$version-web
for tool in gzip brotli sha256sum tar; do
  command -v "$tool" >/dev/null || { echo "web_dist.sh: $tool is missing (scripts/setup.sh --release)" >&2; exit 1; }
done
for file in qvdemo_web.js qvdemo_web.wasm do0z.avi; do
  [[ -f $build/$file ]] || { echo "web_dist.sh: $build/$file is missing: run scripts/web_build.sh first" >&2; exit 1; }
done

# Made beside the result and renamed over it once whole, so an old folder is never half replaced.
work=$(mktemp -d "$out/.$name.XXXXXX")
trap 'rm -rf "$work"' EXIT
site=$work/$name
mkdir "$site"

# NAME.EXT -> NAME.HASH.EXT, the hash the first 16 hex digits of the file's SHA-256.
hashed() { echo "${2%.*}.$(sha256sum "$1" | cut -c1-16).${2##*.}"; }
# Replaces every occurrence of a quoted name in a file, and fails when there is none.
replace_name() {
  local file=$1 from=$2 to=$3
  grep -q "[\"']$from[\"']" "$file" || { echo "web_dist.sh: $file does not name $from" >&2; exit 1; }
  sed -i "s/\([\"']\)${from//./\\.}\([\"']\)/\1$to\2/g" "$file"
}

# From the inside out, so that each hash covers the names in the file it is taken of.
wasm=$(hashed "$build/qvdemo_web.wasm" qvdemo_web.wasm)
cp "$build/qvdemo_web.wasm" "$site/$wasm"
archive=$(hashed "$build/do0z.avi" do0z.avi)
cp "$build/do0z.avi" "$site/$archive"
cp "$build/qvdemo_web.js" "$work/program.js"
replace_name "$work/program.js" qvdemo_web.wasm "$wasm"
program=$(hashed "$work/program.js" qvdemo_web.js)
mv "$work/program.js" "$site/$program"
cp "$root/web/site/page.js" "$work/page.js"
replace_name "$work/page.js" qvdemo_web.js "$program"
replace_name "$work/page.js" do0z.avi "$archive"
page=$(hashed "$work/page.js" page.js)
mv "$work/page.js" "$site/$page"
cp "$root/web/site/index.html" "$site/index.html"
replace_name "$site/index.html" page.js "$page"
# The version, in the title and the heading.
grep -q '<title>qvdemo</title>' "$site/index.html" && grep -q '<h1>qvdemo</h1>' "$site/index.html" ||
  { echo "web_dist.sh: the page has no <title>qvdemo</title> and <h1>qvdemo</h1> to add the version to" >&2; exit 1; }
sed -i "s|<title>qvdemo</title>|<title>qvdemo $version</title>|; s|<h1>qvdemo</h1>|<h1>qvdemo <small>$version</small></h1>|" \
  "$site/index.html"
if grep -qE '(src|href)="/|fetch\("/' "$site/index.html" "$site/$page"; then
  echo "web_dist.sh: the page uses an address from the host's root; it would not work under a sub-path" >&2
  exit 1
fi

cat > "$site/HOSTING.md" <<HOSTING
# Hosting qvdemo $version in a browser

Copy this folder to any static web host, at the root or under any path
(\`https://host/some/path/\`): every address in it is relative. Open the folder's address with its
final \`/\` (or \`index.html\`).

- MIME types: \`.wasm\` must be served as \`application/wasm\` (browsers refuse to stream-compile
  it otherwise), \`.js\` as \`text/javascript\`, \`.html\` as \`text/html; charset=utf-8\`, and
  \`.avi\` (the show's zip archive) as \`application/octet-stream\`.
- Caching: the names of the program, the scripts and the archive carry a hash of their content, so
  they never change: serve them with \`Cache-Control: public, max-age=31536000, immutable\`. Serve
  \`index.html\` with \`Cache-Control: no-cache\`, so a new release is seen at once.
- Compression: every file has a \`.br\` (brotli) and a \`.gz\` (gzip) beside it. A host that serves
  precompressed files (nginx \`brotli_static on; gzip_static on;\`, Caddy \`file_server {
  precompressed br gzip }\`) sends them with \`Content-Encoding: br\` or \`gzip\` and \`Vary:
  Accept-Encoding\`, keeping the original's MIME type. Any other host serves the plain files.
- Headers the show does not need: no cross-origin isolation (it uses no threads), no special
  headers for sound (it starts on the viewer's click).
HOSTING

# Precompressed forms, the same bytes every time (gzip -n stores no name or time).
find "$site" -type f | LC_ALL=C sort | while read -r file; do
  gzip -9 -n -c "$file" >"$file.gz"
  brotli -q 11 -c "$file" >"$file.br"
done
find "$site" -exec touch -h -d "@${SOURCE_DATE_EPOCH:-0}" {} +

tar --sort=name --mtime="@${SOURCE_DATE_EPOCH:-0}" --owner=0 --group=0 --numeric-owner --format=gnu \
  -C "$work" -cf - "$name" | gzip -9 -n >"$work/$name.tar.gz"
rm -rf "${out:?}/$name.old"
[[ -e $out/$name ]] && mv "$out/$name" "$out/$name.old"
mv "$site" "$out/$name"
mv "$work/$name.tar.gz" "$out/$name.tar.gz"
rm -rf "${out:?}/$name.old"
echo "$out/$name"
