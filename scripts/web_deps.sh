#!/usr/bin/env bash
# Builds zlib, minizip, libpng and expat for WebAssembly from Debian's source packages, once, into a cache.
#
# Usage: scripts/web_deps.sh [--rebuild]
#
# What it does, each step skipped when already done:
#   1. installs Debian's emscripten (3.1.6) and the tools below through apt;
#   2. adds deb-src entries for the suites the machine uses (bookworm, bookworm-updates,
#      bookworm-security, ... as configured for apt) when there are none;
#   3. fetches with `apt-get source` the source packages of the versions the desktop build uses:
#      the versions of zlib1g-dev, libminizip-dev, libpng-dev and libexpat1-dev that are installed
#      (or the candidate versions when not installed yet). Debian builds libminizip from its own
#      source package "minizip", not from zlib's contrib/minizip, so that is the one fetched;
#   4. unpacks them with dpkg-source, which checks every file against the sizes and checksums of
#      the .dsc and applies Debian's patches (a mismatch stops the script);
#   5. builds static wasm32 libraries with emconfigure/emcmake/emcc and installs them into
#        ${QV_WEB_CACHE:-$HOME/.cache/qvdemo-web}/<emscripten, recipe and versions>/{include,lib}
#      built in a temporary folder and moved into place when complete, so a folder that exists is
#      complete and a second run only prints its name.
#
# Output: the prefix, alone on standard output (everything else goes to standard error), e.g.
#     prefix=$(scripts/web_deps.sh)
# The prefix holds qvdeps.cmake; include() it in an Emscripten CMake build (after project()) to get
# the targets the desktop build gets from find_package and pkg-config, with the same names:
#     ZLIB::ZLIB  PNG::PNG  EXPAT::EXPAT  PkgConfig::MINIZIP   (headers as on the desktop:
#     <zlib.h>, <png.h>, <expat.h>, and <unzip.h>/<zip.h> from include/minizip)
# and QV_WEB_DEPS_PREFIX. lib/pkgconfig holds zlib.pc, libpng16.pc, expat.pc and minizip.pc too.
# versions.txt in the prefix names the source packages built and the desktop versions asked for.
#
# When the exact desktop version's source cannot be fetched (the desktop is behind the latest
# point or security release, or the mirror lacks the file), the newest fetchable Debian revision of
# the same upstream version is built instead and a warning says so. Two runs build the same bytes.
#
# Notes on Debian's emscripten, which this script relies on:
#   - its system libraries are prebuilt in /usr/share/emscripten/cache and its configuration sets
#     FROZEN_CACHE, so it never builds or downloads into a cache (web_env.sh sets EM_FROZEN_CACHE=1
#     as well, and clears EM_CACHE/EM_CONFIG so another emsdk's settings cannot interfere).
#     Ports (-sUSE_ZLIB, -sUSE_LIBPNG, -sUSE_SDL) are therefore unavailable: they would download.
#   - emcc runs its JavaScript optimiser under node with Debian's node-acorn from
#     /usr/share/nodejs. Debian's nodejs (18) searches that folder by itself, a Node.js from another
#     repository does not: web_env.sh adds it to NODE_PATH (source it before any emcc call).
#   - programs it links look for their .wasm with fetch() when fetch exists, which Node.js 18 and
#     later have and which fails on a file path: run them with `node $QV_NODE_FLAGS` (web_env.sh).
#
# Works as root and as an ordinary user (apt steps then use sudo); needs network only for steps
# 1 to 3. Builds with at most 2 jobs.
set -euo pipefail

# Bump when the way the libraries are built changes: it is part of the cache folder's name.
RECIPE=r1
JOBS=2
CFLAGS_WASM="-O2"

REBUILD=0
case "${1:-}" in
  "") ;;
  --rebuild) REBUILD=1 ;;
  -h|--help) sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//' >&2; exit 0 ;;
  *) echo "web_deps.sh: unknown option '$1' (try --help)" >&2; exit 2 ;;
esac

log() { echo "web_deps: $*" >&2; }
die() { echo "web_deps: error: $*" >&2; exit 1; }

SUDO=""
if [[ $(id -u) -ne 0 ]]; then SUDO="sudo"; fi

# Source package, the -dev package the desktop build installs from it.
SOURCES=(zlib:zlib1g-dev minizip:libminizip-dev libpng1.6:libpng-dev expat:libexpat1-dev)

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }

# ---- 1. Tools -------------------------------------------------------------------------------
TOOLS=(emscripten dpkg-dev cmake ninja-build make python3 xz-utils bzip2 ca-certificates)
# One dpkg-query for all: a package it does not know is missing too.
mapfile -t present < <(dpkg-query -W -f='${Package} ${Status}\n' "${TOOLS[@]}" 2>/dev/null |
  awk '/ install ok installed$/ { print $1 }')
missing=()
for p in "${TOOLS[@]}"; do [[ " ${present[*]} " == *" $p "* ]] || missing+=("$p"); done
if [[ ${#missing[@]} -gt 0 ]]; then
  log "installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
fi

. "$(dirname "$0")/web_env.sh"
node -e 'require("acorn")' 2>/dev/null ||
  die "node cannot load acorn (Debian package node-acorn) even with NODE_PATH=$NODE_PATH"
EMSCRIPTEN_VERSION=$(dpkg-query -W -f='${Version}' emscripten)

# ---- Versions the desktop uses -------------------------------------------------------------
# Source version of an installed binary package, or of its candidate when it is not installed.
desktop_source_version() {
  local pkg=$1
  if installed "$pkg"; then
    dpkg-query -W -f='${source:Version}' "$pkg"
    return
  fi
  apt-cache show --no-all-versions "$pkg" 2>/dev/null | awk '
    /^Version:/ { v = $2 }
    /^Source:/ && $3 != "" { s = $3; gsub(/[()]/, "", s) }
    END { if (s != "") print s; else if (v != "") print v }'
}

declare -A WANTED
key="wasm32-emscripten${EMSCRIPTEN_VERSION%%~*}-$RECIPE"
for entry in "${SOURCES[@]}"; do
  src=${entry%%:*} dev=${entry#*:}
  v=$(desktop_source_version "$dev")
  [[ -n $v ]] || die "no version of $dev is installed or available through apt"
  WANTED[$src]=$v
  key+="-${src}_${v#*:}"
done
# Only characters that are safe in any path or CMake list.
key=$(printf '%s' "$key" | tr -c 'A-Za-z0-9.+_-' '_')

CACHE=${QV_WEB_CACHE:-$HOME/.cache/qvdemo-web}
PREFIX=$CACHE/$key
mkdir -p "$CACHE"
CACHE=$(cd "$CACHE" && pwd)
PREFIX=$CACHE/$key

# One build at a time per cache.
exec 9>"$CACHE/.lock"
flock 9

if [[ $REBUILD -eq 1 && -d $PREFIX ]]; then
  log "removing $PREFIX (--rebuild)"
  rm -rf "$PREFIX"
fi
if [[ -f $PREFIX/qvdeps.cmake && -f $PREFIX/versions.txt ]]; then
  log "up to date: $PREFIX"
  echo "$PREFIX"
  exit 0
fi

# ---- 2. deb-src entries --------------------------------------------------------------------
# Prints deb822 stanzas of deb-src entries for every Debian suite of this release that apt
# fetches binary packages from and has no source entry for.
missing_deb_src() {
  python3 - "$1" <<'PY'
import glob, os, re, sys
codename = sys.argv[1]
def ours(suite): return suite == codename or suite.startswith(codename + '-')
have, wanted = set(), []
def note(types, uris, suites, comps, extra):
    for uri in uris:
        for suite in suites:
            if not ours(suite): continue
            if 'deb-src' in types: have.add((uri.rstrip('/'), suite))
            if 'deb' in types: wanted.append((uri, suite, comps, extra))
for path in sorted(glob.glob('/etc/apt/sources.list.d/*.sources')):
    for block in re.split(r'\n\s*\n', open(path).read()):
        fields, key = {}, None
        for line in block.splitlines():
            if not line.strip() or line.lstrip().startswith('#'): continue
            if line[0] in ' \t' and key: fields[key] += '\n' + line; continue
            key, _, value = line.partition(':'); key = key.strip().lower(); fields[key] = value.strip()
        if fields.get('enabled', 'yes').lower() == 'no' or 'uris' not in fields: continue
        extra = {k: v for k, v in fields.items() if k in ('signed-by', 'trusted')}
        note(fields.get('types', '').split(), fields['uris'].split(), fields.get('suites', '').split(),
             fields.get('components', '').split(), extra)
for path in ['/etc/apt/sources.list'] + sorted(glob.glob('/etc/apt/sources.list.d/*.list')):
    if not os.path.exists(path): continue
    for line in open(path):
        m = re.match(r'(deb|deb-src)\s+(?:\[([^\]]*)\]\s+)?(\S+)\s+(\S+)\s*(.*)', line.split('#', 1)[0].strip())
        if not m: continue
        options = dict(o.split('=', 1) for o in (m.group(2) or '').split() if '=' in o)
        extra = {k: v for k, v in options.items() if k in ('signed-by', 'trusted')}
        note([m.group(1)], [m.group(3)], [m.group(4)], m.group(5).split(), extra)
out = []
for uri, suite, comps, extra in wanted:
    if (uri.rstrip('/'), suite) in have: continue
    have.add((uri.rstrip('/'), suite))
    out.append('Types: deb-src\nURIs: %s\nSuites: %s\nComponents: %s\n' % (uri, suite, ' '.join(comps)) +
               ''.join('%s: %s\n' % (k.title(), v) for k, v in extra.items()))
sys.stdout.write('\n'.join(out))
PY
}

codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
[[ -n $codename ]] || die "cannot tell the Debian release from /etc/os-release"
stanzas=$(missing_deb_src "$codename")
need_update=0
if [[ -n $stanzas ]]; then
  list=/etc/apt/sources.list.d/qvdemo-deb-src.sources
  log "adding deb-src entries to $list"
  if [[ -f $list ]]; then stanzas="$(cat "$list")"$'\n\n'"$stanzas"; fi
  printf '%s\n' "$stanzas" | $SUDO tee "$list.new" >/dev/null
  $SUDO mv "$list.new" "$list"
  need_update=1
fi
if [[ -z $(apt-cache showsrc --only-source zlib 2>/dev/null) ]]; then need_update=1; fi
if [[ $need_update -eq 1 ]]; then
  log "apt-get update"
  $SUDO apt-get update -qq >&2
fi

# ---- 3. and 4. Fetch, verify, unpack ---------------------------------------------------------
WORK=$(mktemp -d "$CACHE/build.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
mkdir -p "$WORK/src" "$WORK/build"
STAGE=$WORK/prefix
mkdir -p "$STAGE/include" "$STAGE/lib/pkgconfig"
# Every command's output goes here; the end of it is shown when a step fails.
LOG=$CACHE/build.log
: >"$LOG"
log "build log: $LOG"

# Runs a command with its output in the log; on failure shows the end of the log and stops.
quiet() {
  if ! "$@" >>"$LOG" 2>&1; then
    tail -n 30 "$LOG" >&2
    die "failed: $*"
  fi
}

# Newest first, by Debian's version order.
sort_versions_desc() {
  local sorted=() v i
  for v in "$@"; do
    for ((i = 0; i < ${#sorted[@]}; i++)); do
      if dpkg --compare-versions "$v" gt "${sorted[$i]}"; then break; fi
    done
    sorted=("${sorted[@]:0:$i}" "$v" "${sorted[@]:$i}")
  done
  printf '%s\n' "${sorted[@]}"
}

APT_SOURCE_OPTS=(-q --download-only)
# As root apt would warn that its download user cannot write here; the download is root's anyway.
if [[ $(id -u) -eq 0 ]]; then APT_SOURCE_OPTS+=(-o APT::Sandbox::User=root); fi

declare -A BUILT SRCDIR
for entry in "${SOURCES[@]}"; do
  src=${entry%%:*}
  want=${WANTED[$src]}
  upstream=${want#*:}; upstream=${upstream%-*}
  # The desktop's version first, then other Debian revisions of the same upstream version.
  others=()
  while read -r v; do
    u=${v#*:}; u=${u%-*}
    if [[ $v != "$want" && $u == "$upstream" ]]; then others+=("$v"); fi
  done < <(apt-cache showsrc --only-source "$src" 2>/dev/null | awk '/^Version:/ { print $2 }' | sort -u)
  candidates=("$want")
  if [[ ${#others[@]} -gt 0 ]]; then mapfile -t -O 1 candidates < <(sort_versions_desc "${others[@]}"); fi
  got=""
  dir=$WORK/src/$src-download
  for v in "${candidates[@]}"; do
    rm -rf "$dir"; mkdir -p "$dir"
    if (cd "$dir" && apt-get source "${APT_SOURCE_OPTS[@]}" "$src=$v" >>"$LOG" 2>&1); then got=$v; break; fi
    log "source $src $v cannot be fetched"
  done
  [[ -n $got ]] || die "no source of $src $upstream could be fetched (wanted $want; see $LOG)"
  if [[ $got != "$want" ]]; then
    log "warning: the desktop has $src $want, whose source cannot be fetched; using $got (the same upstream version)"
  fi
  dsc=("$dir"/*.dsc)
  [[ ${#dsc[@]} -eq 1 && -f ${dsc[0]} ]] || die "apt-get source $src=$got left no single .dsc"
  # dpkg-source (unlike apt-get source, which unpacks with --no-check) verifies every file's size
  # and checksums against the .dsc and stops on a mismatch. apt has already checked the .dsc against
  # the signed Sources index; the uploader's own signature needs debian-keyring, so dpkg-source may
  # call it unverifiable in the log.
  quiet dpkg-source --require-strong-checksums -x "${dsc[0]}" "$WORK/src/$src"
  log "fetched and verified $src $got"
  BUILT[$src]=$got
  SRCDIR[$src]=$WORK/src/$src
done

# ---- 5. Build ------------------------------------------------------------------------------
start=$SECONDS
step=$SECONDS

log "building zlib"
# Steps run in a subshell and chain with && : errexit does not apply inside "if ! step".
build_zlib() (
  cd "${SRCDIR[zlib]}" &&
    CFLAGS="$CFLAGS_WASM" emconfigure ./configure --static --prefix="$STAGE" &&
    emmake make -j"$JOBS" libz.a &&
    emmake make install
)
quiet build_zlib
log "zlib: $((SECONDS - step)) s"; step=$SECONDS

# The same four files and headers as Debian's libminizip1 and libminizip-dev (its Makefile.am).
log "building minizip"
build_minizip() (
  cd "${SRCDIR[minizip]}" && mkdir -p "$WORK/build/minizip" "$STAGE/include/minizip" || exit 1
  for f in ioapi mztools unzip zip; do
    emcc $CFLAGS_WASM -I"$STAGE/include" -c "$f.c" -o "$WORK/build/minizip/$f.o" || exit 1
  done
  emar rcs "$STAGE/lib/libminizip.a" "$WORK"/build/minizip/*.o &&
    cp crypt.h ioapi.h mztools.h unzip.h zip.h "$STAGE/include/minizip/" || exit 1
  version=$(sed -n 's/^AC_INIT(\[minizip\], \[\([^]]*\)\].*/\1/p' configure.ac)
  cat >"$STAGE/lib/pkgconfig/minizip.pc" <<PC
prefix=$STAGE
exec_prefix=\${prefix}
libdir=\${exec_prefix}/lib
includedir=\${prefix}/include/minizip

Name: minizip
Description: Minizip zip file manipulation library
Requires:
Version: ${version:-1.1}
Libs: -L\${libdir} -lminizip
Libs.private: -lz
Cflags: -I\${includedir}
PC
)
quiet build_minizip
log "minizip: $((SECONDS - step)) s"; step=$SECONDS

CMAKE_COMMON=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_FLAGS_RELEASE="$CFLAGS_WASM -DNDEBUG"
  -DCMAKE_INSTALL_PREFIX="$STAGE" -DCMAKE_PREFIX_PATH="$STAGE" -DCMAKE_FIND_ROOT_PATH="$STAGE")

# No SSE or NEON filter code: this is wasm32.
log "building libpng"
quiet emcmake cmake -S "${SRCDIR[libpng1.6]}" -B "$WORK/build/libpng" "${CMAKE_COMMON[@]}" \
  -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF -DPNG_HARDWARE_OPTIMIZATIONS=OFF \
  -DZLIB_INCLUDE_DIR="$STAGE/include" -DZLIB_LIBRARY="$STAGE/lib/libz.a"
quiet cmake --build "$WORK/build/libpng" -j "$JOBS"
quiet cmake --install "$WORK/build/libpng"
log "libpng: $((SECONDS - step)) s"; step=$SECONDS

log "building expat"
quiet emcmake cmake -S "${SRCDIR[expat]}/expat" -B "$WORK/build/expat" "${CMAKE_COMMON[@]}" \
  -DEXPAT_SHARED_LIBS=OFF -DEXPAT_BUILD_TOOLS=OFF -DEXPAT_BUILD_EXAMPLES=OFF -DEXPAT_BUILD_TESTS=OFF \
  -DEXPAT_BUILD_DOCS=OFF -DEXPAT_BUILD_FUZZERS=OFF
# Debian builds expat with autotools, which define XML_DTD and XML_NS as 1; its security patches
# test "#if XML_DTD == 1", which CMake's empty definitions turn into a compile error.
sed -i 's/^#define \(XML_DTD\|XML_NS\) *$/#define \1 1/' "$WORK/build/expat/expat_config.h"
grep -q '^#define XML_DTD 1$' "$WORK/build/expat/expat_config.h" || die "expat_config.h: XML_DTD is not 1"
quiet cmake --build "$WORK/build/expat" -j "$JOBS"
quiet cmake --install "$WORK/build/expat"
log "expat: $((SECONDS - step)) s"

for f in libz.a libminizip.a libpng16.a libexpat.a; do
  [[ -f $STAGE/lib/$f ]] || die "the build did not produce lib/$f"
done
# The .pc files and libpng16-config name the staging folder: point them at the final one.
grep -rlIZ -- "$STAGE" "$STAGE" | xargs -0 -r sed -i "s|$STAGE|$PREFIX|g"
rm -rf "$STAGE/share/man" "$STAGE/share/doc"

cat >"$STAGE/qvdeps.cmake" <<'EOF'
# zlib, minizip, libpng and expat for wasm32, built from Debian's source packages by web_deps.sh.
# include() after project() in an Emscripten build: defines the targets the desktop build gets from
# find_package and pkg-config, under the same names, and QV_WEB_DEPS_PREFIX.
get_filename_component(QV_WEB_DEPS_PREFIX "${CMAKE_CURRENT_LIST_DIR}" ABSOLUTE)

function(_qv_web_dep name library includes links)
  if(NOT TARGET ${name})
    add_library(${name} STATIC IMPORTED GLOBAL)
    set_target_properties(${name} PROPERTIES
      IMPORTED_LOCATION "${QV_WEB_DEPS_PREFIX}/lib/${library}"
      INTERFACE_INCLUDE_DIRECTORIES "${includes}"
      INTERFACE_LINK_LIBRARIES "${links}")
  endif()
endfunction()

_qv_web_dep(ZLIB::ZLIB libz.a "${QV_WEB_DEPS_PREFIX}/include" "")
_qv_web_dep(PNG::PNG libpng16.a "${QV_WEB_DEPS_PREFIX}/include" ZLIB::ZLIB)
_qv_web_dep(EXPAT::EXPAT libexpat.a "${QV_WEB_DEPS_PREFIX}/include" "")
# As pkg-config's minizip: <unzip.h>, not <minizip/unzip.h>.
_qv_web_dep(PkgConfig::MINIZIP libminizip.a "${QV_WEB_DEPS_PREFIX}/include/minizip" ZLIB::ZLIB)
set(ZLIB_FOUND TRUE)
set(PNG_FOUND TRUE)
set(EXPAT_FOUND TRUE)
set(MINIZIP_FOUND TRUE)
EOF

{
  echo "# Built by web_deps.sh ($RECIPE) with emscripten $EMSCRIPTEN_VERSION, $CFLAGS_WASM"
  echo "# source-package built-version desktop-version"
  for entry in "${SOURCES[@]}"; do
    src=${entry%%:*}
    echo "$src ${BUILT[$src]} ${WANTED[$src]}"
  done
} >"$STAGE/versions.txt"

rm -rf "$PREFIX"
mv "$STAGE" "$PREFIX"
log "built in $((SECONDS - start)) s: $PREFIX"
echo "$PREFIX"
