#!/usr/bin/env bash
# Builds the browser version with Debian's emscripten in WEB_BUILD, then puts the site together in
# WEB_BUILD/site/: the page's files and nothing else, ready to copy to any static web server.
#   scripts/build-web.sh WEB_BUILD DEPS_CACHE SOUNDS_DIR [JOBS]
# DEPS_CACHE is the folder scripts/build-web-deps.sh filled; SOUNDS_DIR holds the desktop build's clips.
#
# The site: index.html, the game's .js, .wasm and .data under names that carry a hash of their content (so
# a server may let browsers keep them for good), the icons, the web app manifest and the service worker
# that keeps all of them for offline play. Each file but the PNGs also has its gzip and brotli twin
# (FILE.gz, FILE.br) for servers that send a precompressed copy.
set -euo pipefail
web=$(realpath -m "${1:?usage: build-web.sh WEB_BUILD DEPS_CACHE SOUNDS_DIR [JOBS]}")
deps=$(realpath -m "${2:?}")
sounds=$(realpath -m "${3:?}")
jobs=${4:-$(nproc)}
cd "$(dirname "$0")/.."
# emcc's JavaScript passes need acorn, which Debian installs outside node's default module path.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
if [ ! -f "$web/CMakeCache.txt" ]; then
  emcmake cmake -S . -B "$web" -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
    -DMENDERY_WEB_PREFIX="$deps/prefix" -DMENDERY_WEB_SOUNDS="$sounds"
fi
cmake --build "$web" --target mendery -j "$jobs"
# The level folders are packed without their code, tests and walkthroughs.
if grep -oE '"filename": ?"/levels/[^"]*"' "$web/mendery.js" | grep -E '\.(cpp|h)"|/tests/|walkthrough\.txt"|README\.md"'; then
  echo "web: the page packs a level folder's code, tests or walkthrough (above)" >&2
  exit 1
fi

for tool in gzip brotli rsvg-convert sha256sum; do
  command -v "$tool" >/dev/null || { echo "web: $tool is missing (scripts/install-deps.sh --web installs it)" >&2; exit 1; }
done
site=$web/site
stage=$web/site.new
rm -rf "$stage"
mkdir -p "$stage"

# name.HASH.ext for the big files, which the page finds through menderyFiles.
files_json=""
for f in mendery.js mendery.wasm mendery.data; do
  hash=$(sha256sum "$web/$f" | cut -c1-12)
  named="${f%.*}.$hash.${f##*.}"
  cp "$web/$f" "$stage/$named"
  files_json+="${files_json:+, }\"$f\": \"$named\""
  declare "named_${f##*.}=$named"
done
# The page loads its script by the hashed name and hands the rest to the loader through locateFile.
sed -e "s|src=\"mendery.js\"|src=\"$named_js\"|" -e "s|{/\*MENDERY_FILES\*/}|{$files_json}|" \
  "$web/mendery.html" >"$stage/index.html"
grep -q "src=\"$named_js\"" "$stage/index.html" || { echo "web: index.html does not load $named_js" >&2; exit 1; }
cp packaging/mendery.svg packaging/web/manifest.webmanifest "$stage/"
for size in 192 512; do
  rsvg-convert --width=$size --height=$size --output="$stage/mendery-$size.png" packaging/mendery.svg
done

# The service worker keeps every file above; its version changes with any of them.
kept=()
for f in "$stage"/*; do kept+=("$(basename "$f")"); done
version=$(cd "$stage" && sha256sum "${kept[@]}" | sha256sum | cut -c1-16)
{
  echo "const MENDERY_VERSION = '$version';"
  printf 'const MENDERY_FILES = ['
  printf "'%s', " "${kept[@]}" | sed 's/, $//'
  echo '];'
  cat packaging/web/sw.js
} >"$stage/sw.js"

# Precompressed twins. A hashed file that the last site already compressed is taken from there: same
# name, same bytes.
for f in "$stage"/*; do
  name=$(basename "$f")
  case "$name" in *.png) continue ;; esac
  if [ -f "$site/$name.br" ] && [ -f "$site/$name.gz" ] && cmp -s "$f" "$site/$name"; then
    cp -p "$site/$name.br" "$site/$name.gz" "$stage/"
    continue
  fi
  gzip -9 -n -c "$f" >"$f.gz"
  brotli -q 11 -f -o "$f.br" "$f"
done

chmod 644 "$stage"/*
rm -rf "$site"
mv "$stage" "$site"
echo "web: $site/ ($(du -sh --exclude='*.gz' --exclude='*.br' "$site" | cut -f1) of files, $(cat "$site"/*.br | wc -c) bytes brotli)"
