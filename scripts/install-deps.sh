#!/usr/bin/env bash
# Installs the Debian packages the game builds and tests against. Safe to run again.
#   scripts/install-deps.sh          the desktop build, its tests and its package
#   scripts/install-deps.sh --web    also the browser build (emscripten) and its browser test (chromium)
set -euo pipefail

packages=(
  build-essential cmake pkg-config dpkg-dev
  # the package: its manual page from --help, its PNG icons from the SVG, and the checks make package-test runs
  help2man librsvg2-bin lintian appstream desktop-file-utils
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev
  nlohmann-json3-dev libsqlite3-dev libzstd-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-dejavu-core
  clang libclang-rt-14-dev
  xvfb x11-utils
)
if [ "${1:-}" = "--web" ]; then
  # emscripten's JavaScript passes want node-acorn; the SQLite sources make their single file with tclsh.
  # brotli precompresses the page's files beside gzip.
  packages+=(emscripten node-acorn tcl brotli chromium chromium-driver)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all packages present"
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
