#!/usr/bin/env bash
# Builds the C libraries the game links, for WebAssembly, from Debian's source packages of the
# same versions the desktop build uses: zlib, libpng, SDL2, FreeType, SDL2_ttf, SDL2_image,
# SDL2_mixer and SQLite. Installs them into $SALON_WEB_PREFIX (see env.sh). Runs once: a stamp
# that names the versions and this script's contents says the prefix is complete.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/env.sh"

pkgs=(zlib libpng1.6 libsdl2 freetype libsdl2-ttf libsdl2-image libsdl2-mixer sqlite3)
stamp_text="$(sha256sum "$here/build_libs.sh" | cut -d' ' -f1)"
for p in "${pkgs[@]}"; do
  v=$(dpkg-query -W -f='${source:Version}' "$(case $p in
    zlib) echo zlib1g-dev ;; libpng1.6) echo libpng-dev ;; libsdl2) echo libsdl2-dev ;;
    freetype) echo libfreetype-dev ;; libsdl2-ttf) echo libsdl2-ttf-dev ;;
    libsdl2-image) echo libsdl2-image-dev ;; libsdl2-mixer) echo libsdl2-mixer-dev ;;
    sqlite3) echo libsqlite3-dev ;; esac)" 2> /dev/null || echo "?")
  stamp_text+=" $p=$v"
done
stamp="$SALON_WEB_PREFIX/.built"
if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$stamp_text" ]; then
  echo "web libraries: up to date in $SALON_WEB_PREFIX"
  exit 0
fi

salon_web_emcache
src="$SALON_WEB_CACHE/src"
work="$SALON_WEB_CACHE/work"
rm -rf "$SALON_WEB_PREFIX" "$work"
mkdir -p "$src" "$work" "$SALON_WEB_PREFIX"
jobs=$(( $(nproc) > 6 ? 6 : $(nproc) ))

# The source of one Debian package, unpacked once (apt-get source, no build dependencies).
source_dir() {
  local pkg=$1
  local dir
  dir=$(find "$src" -maxdepth 1 -mindepth 1 -type d -name "${pkg}-[0-9]*" | head -1)
  if [ -z "$dir" ]; then
    (cd "$src" && apt-get source -q "$pkg" > "$work/source-$pkg.log" 2>&1) || {
      echo "apt-get source $pkg failed (is there a deb-src entry? see $work/source-$pkg.log)" >&2
      exit 1
    }
    dir=$(find "$src" -maxdepth 1 -mindepth 1 -type d -name "${pkg}-[0-9]*" | head -1)
  fi
  echo "$dir"
}

P=$SALON_WEB_PREFIX
common=(-DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$P" -DCMAKE_PREFIX_PATH="$P"
        -DCMAKE_FIND_ROOT_PATH="$P" -DBUILD_SHARED_LIBS=OFF -DCMAKE_POSITION_INDEPENDENT_CODE=OFF
        -DCMAKE_C_FLAGS=-O2)
cmake_lib() {  # name source-dir cmake-options...
  local name=$1 dir=$2
  shift 2
  echo "web libraries: building $name"
  local b="$work/$name"
  mkdir -p "$b"
  if ! { emcmake cmake -S "$dir" -B "$b" "${common[@]}" "$@" && cmake --build "$b" -j "$jobs" &&
         cmake --install "$b"; } > "$work/$name.log" 2>&1; then
    tail -30 "$work/$name.log" >&2
    echo "web libraries: $name failed; the whole log is $work/$name.log" >&2
    exit 1
  fi
}

# zlib: its CMake file wants Windows resources that Debian's source leaves out; its few files
# compile as they are.
echo "web libraries: building zlib"
zs=$(source_dir zlib)
mkdir -p "$work/zlib" "$P/include" "$P/lib"
if ! (cd "$work/zlib" &&
      emcc -O2 -DHAVE_UNISTD_H -c "$zs"/{adler32,compress,crc32,deflate,gzclose,gzlib,gzread,gzwrite,infback,inffast,inflate,inftrees,trees,uncompr,zutil}.c &&
      emar rcs "$P/lib/libz.a" ./*.o && cp "$zs/zlib.h" "$zs/zconf.h" "$P/include/") > "$work/zlib.log" 2>&1; then
  tail -30 "$work/zlib.log" >&2
  echo "web libraries: zlib failed; the whole log is $work/zlib.log" >&2
  exit 1
fi
zlib_opts=(-DZLIB_LIBRARY="$P/lib/libz.a" -DZLIB_INCLUDE_DIR="$P/include")
cmake_lib libpng "$(source_dir libpng1.6)" "${zlib_opts[@]}" -DPNG_SHARED=OFF -DPNG_STATIC=ON \
  -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF -DPNG_HARDWARE_OPTIMIZATIONS=OFF
cmake_lib sdl2 "$(source_dir libsdl2)" -DSDL_STATIC=ON -DSDL_SHARED=OFF -DSDL_TEST=OFF -DSDL2_DISABLE_SDL2MAIN=ON
sdl_opts=(-DSDL2_DIR="$P/lib/cmake/SDL2")
cmake_lib freetype "$(source_dir freetype)" "${zlib_opts[@]}" -DFT_REQUIRE_ZLIB=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_BZIP2=ON \
  -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
cmake_lib sdl2_ttf "$(source_dir libsdl2-ttf)" "${sdl_opts[@]}" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF \
  -DSDL2TTF_SAMPLES=OFF -DFREETYPE_LIBRARY="$P/lib/libfreetype.a" -DFREETYPE_INCLUDE_DIRS="$P/include/freetype2"
cmake_lib sdl2_image "$(source_dir libsdl2-image)" "${sdl_opts[@]}" "${zlib_opts[@]}" -DSDL2IMAGE_VENDORED=OFF \
  -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_BACKEND_STB=OFF -DSDL2IMAGE_PNG=ON \
  -DSDL2IMAGE_JPG=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF \
  -DPNG_LIBRARY="$P/lib/libpng.a" -DPNG_PNG_INCLUDE_DIR="$P/include"
cmake_lib sdl2_mixer "$(source_dir libsdl2-mixer)" "${sdl_opts[@]}" -DSDL2MIXER_VENDORED=OFF \
  -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF \
  -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=OFF \
  -DSDL2MIXER_WAVE=ON

# SQLite: the amalgamation is generated from the source tree (needs tclsh), then compiled.
echo "web libraries: building sqlite"
sq=$(source_dir sqlite3)
sqb="$work/sqlite"
mkdir -p "$sqb"
if ! { (cd "$sqb" && "$sq/configure" --disable-tcl > /dev/null && make -j "$jobs" sqlite3.c sqlite3.h) &&
       emcc -O2 -c "$sqb/sqlite3.c" -o "$sqb/sqlite3.o" -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_THREADSAFE=0 \
         -DSQLITE_DEFAULT_MEMSTATUS=0 -DSQLITE_OMIT_DEPRECATED &&
       emar rcs "$P/lib/libsqlite3.a" "$sqb/sqlite3.o" && cp "$sqb/sqlite3.h" "$P/include/"; } > "$work/sqlite.log" 2>&1; then
  tail -30 "$work/sqlite.log" >&2
  echo "web libraries: sqlite failed; the whole log is $work/sqlite.log" >&2
  exit 1
fi

echo "$stamp_text" > "$stamp"
echo "web libraries: built into $P"
