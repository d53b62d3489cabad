#!/usr/bin/env bash
# Builds the C libraries the browser build links against, with Debian's emscripten, from Debian's own
# source packages: SDL2, SDL2_image (SVG through its bundled nanosvg, PNG through stb), FreeType, SDL2_ttf,
# SDL2_mixer (WAV only: every clip sfxgen makes is a WAV) and SQLite. Emscripten's ports would download
# and cannot here.
#
#   scripts/build-web-deps.sh CACHE_DIR [JOBS]
#
# Installs into CACHE_DIR/prefix; each library leaves a stamp, so a second run only checks. The apt
# lists for the source packages live in CACHE_DIR/apt and touch nothing of the system's apt.
set -euo pipefail

cache=$(realpath -m "${1:?usage: build-web-deps.sh CACHE_DIR [JOBS]}")
jobs=${2:-$(nproc)}
prefix=$cache/prefix
src=$cache/src
stamps=$cache/stamps
mkdir -p "$prefix" "$src" "$stamps"

libs=(libsdl2 libsdl2-image freetype libsdl2-ttf libsdl2-mixer sqlite3)
all_built=1
for l in "${libs[@]}"; do [ -f "$stamps/$l" ] || all_built=0; done
if [ "$all_built" = 1 ]; then
  echo "web-deps: all libraries cached in $prefix"
  exit 0
fi

for tool in emcmake emcc emar dpkg-source tclsh; do
  command -v "$tool" >/dev/null || { echo "web-deps: $tool is missing (scripts/install-deps.sh --web installs it)" >&2; exit 1; }
done

# ---- source packages through an apt configuration of our own ----
apt_dir=$cache/apt
apt_opts=(-o "Dir::Etc::SourceList=/dev/null" -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
          -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache" -o "APT::Sandbox::User=root")

# deb-src twins of the system's own entries for this release, so no archive address is written here.
write_sources() {
  local codename out
  codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
  out=$apt_dir/sources.list.d/mendery-src.sources
  mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
  : >"$out"
  shopt -s nullglob
  for f in /etc/apt/sources.list.d/*.sources; do
    awk -v rel="$codename" '
      function flush() {
        if (types ~ /(^| )deb( |$)/ && (" " suites " ") ~ (" " rel " ")) {
          print "Types: deb-src"; print "URIs: " uris; print "Suites: " rel; print "Components: " comps
          if (signed != "") print "Signed-By: " signed
          print ""
        }
        types = uris = suites = comps = signed = ""
      }
      /^[ \t]*$/ { flush(); next }
      /^#/ { next }
      /^Types:/ { sub(/^Types:[ \t]*/, ""); types = $0 }
      /^URIs:/ { sub(/^URIs:[ \t]*/, ""); uris = $0 }
      /^Suites:/ { sub(/^Suites:[ \t]*/, ""); suites = $0 }
      /^Components:/ { sub(/^Components:[ \t]*/, ""); comps = $0 }
      /^Signed-By:/ { sub(/^Signed-By:[ \t]*/, ""); signed = $0 }
      END { flush() }' "$f" >>"$out"
  done
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    awk -v rel="$codename" '$1 == "deb" { for (i = 2; i <= NF; i++) if ($i == rel) { $1 = "deb-src"; print; break } }' "$f" \
      >"$apt_dir/sources.list.d/mendery-src-$(basename "$f" .list).list"
  done
  if [ ! -s "$out" ] && ! cat "$apt_dir"/sources.list.d/*.list 2>/dev/null | grep -q deb-src; then
    echo "web-deps: no Debian archive entry for $codename in /etc/apt to take sources from" >&2
    exit 1
  fi
}

fetch() {
  local pkg=$1
  if compgen -G "$src/$pkg-[0-9]*/" >/dev/null; then return; fi
  if [ ! -f "$apt_dir/updated" ]; then
    write_sources
    apt-get "${apt_opts[@]}" update -q
    touch "$apt_dir/updated"
  fi
  (cd "$src" && apt-get "${apt_opts[@]}" source -q "$pkg")
}

dir_of() {
  local d
  for d in "$src/$1"-[0-9]*/; do echo "${d%/}"; return; done
}

# ---- builds ----
# emcc's JavaScript passes need acorn, which Debian installs outside node's default module path.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
cmake_lib() {
  local name=$1 dir=$2
  shift 2
  emcmake cmake -S "$dir" -B "$cache/build/$name" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF \
    -DCMAKE_C_FLAGS="-O2" -Wno-dev "$@" >"$cache/build/$name.configure.log"
  cmake --build "$cache/build/$name" -j "$jobs" >"$cache/build/$name.build.log"
  cmake --install "$cache/build/$name" >"$cache/build/$name.install.log"
}

build() {
  local pkg=$1
  [ -f "$stamps/$pkg" ] && return
  fetch "$pkg"
  local dir started
  dir=$(dir_of "$pkg")
  started=$(date +%s)
  mkdir -p "$cache/build"
  echo "web-deps: building $(basename "$dir")"
  case $pkg in
    libsdl2)
      cmake_lib sdl2 "$dir" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF ;;
    libsdl2-image)
      cmake_lib sdl2_image "$dir" -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_SVG=ON -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_JPG=ON \
        -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_VENDORED=OFF \
        -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_TESTS=OFF ;;
    freetype)
      cmake_lib freetype "$dir" -DFT_DISABLE_ZLIB=TRUE -DFT_DISABLE_BZIP2=TRUE -DFT_DISABLE_PNG=TRUE \
        -DFT_DISABLE_HARFBUZZ=TRUE -DFT_DISABLE_BROTLI=TRUE ;;
    libsdl2-ttf)
      cmake_lib sdl2_ttf "$dir" -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_VENDORED=OFF -DSDL2TTF_SAMPLES=OFF ;;
    libsdl2-mixer)
      cmake_lib sdl2_mixer "$dir" -DSDL2MIXER_WAVE=ON -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_FLAC=OFF \
        -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_CMD=OFF -DSDL2MIXER_VENDORED=OFF \
        -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_SAMPLES=OFF ;;
    sqlite3)
      # The single-file amalgamation, made by the source tree's own tools, then compiled for the browser.
      local b=$cache/build/sqlite3
      mkdir -p "$b"
      (cd "$b" && "$dir/configure" --disable-tcl >configure.log && make -j "$jobs" sqlite3.c >make.log)
      emcc -O2 -c "$b/sqlite3.c" -o "$b/sqlite3.o" -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION \
        -DSQLITE_OMIT_WAL -DSQLITE_DEFAULT_MEMSTATUS=0
      rm -f "$prefix/lib/libsqlite3.a"
      mkdir -p "$prefix/lib" "$prefix/include"
      emar rcs "$prefix/lib/libsqlite3.a" "$b/sqlite3.o"
      cp "$b/sqlite3.h" "$dir/src/sqlite3ext.h" "$prefix/include/" 2>/dev/null || cp "$b/sqlite3.h" "$prefix/include/" ;;
  esac
  touch "$stamps/$pkg"
  echo "web-deps: $pkg took $(( $(date +%s) - started )) s"
}

for l in "${libs[@]}"; do build "$l"; done
echo "web-deps: done, libraries in $prefix"
