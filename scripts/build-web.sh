#!/usr/bin/env bash
# Builds the browser version with Debian's emscripten into WEB_BUILD/mendery.html (+ .js, .wasm, .data).
#   scripts/build-web.sh WEB_BUILD DEPS_CACHE SOUNDS_DIR [JOBS]
# DEPS_CACHE is the folder scripts/build-web-deps.sh filled; SOUNDS_DIR holds the desktop build's clips.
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
echo "web: $web/mendery.html"
