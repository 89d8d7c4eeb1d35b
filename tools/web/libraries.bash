# Building the static WebAssembly libraries into the prefix (sourced by
# deps.sh). Each library leaves a stamp naming how it was built; a library
# whose stamp matches is kept, so a second run costs seconds.

# Bump a recipe's tag when its options change: the library is then rebuilt.
recipe_tag() {
  case "$1" in
    zlib) echo "zlib 1 static" ;;
    png) echo "png 1 static no-simd" ;;
    ogg) echo "ogg 1 static" ;;
    vorbis) echo "vorbis 1 static" ;;
    sdl2) echo "sdl2 1 static no-threads" ;;
    sdl2-mixer) echo "sdl2-mixer 1 static wave vorbisfile" ;;
  esac
}

built() { [ "$(cat "$prefix/.built-$1" 2>/dev/null)" = "$(recipe_tag "$1")" ]; }

build_libraries() {
  mkdir -p "$prefix" "$deps/build" "$deps/logs"
  local lib start
  for lib in zlib png ogg vorbis sdl2 sdl2-mixer; do
    if built "$lib"; then
      say "$lib: kept"
      continue
    fi
    say "$lib: building (log: $deps/logs/$lib.log)"
    start=$(date +%s)
    rm -rf "$deps/build/$lib"
    if ! "build_$lib" >"$deps/logs/$lib.log" 2>&1; then
      tail -40 "$deps/logs/$lib.log" >&2
      die "$lib failed to build"
    fi
    recipe_tag "$lib" >"$prefix/.built-$lib"
    say "$lib: built in $(($(date +%s) - start)) s"
  done
}

# Configure with CMake from the extracted source, build and install.
cmake_library() {
  local lib=$1
  shift
  web_cmake -S "$deps/src/$lib" -B "$deps/build/$lib" "$@"
  low cmake --build "$deps/build/$lib" -j2
  cmake --install "$deps/build/$lib"
}

# zlib's own CMake always adds a shared library; its configure script does not.
build_zlib() (
  cp -a "$deps/src/zlib" "$deps/build/zlib"
  cd "$deps/build/zlib"
  emconfigure ./configure --static --prefix="$prefix"
  low emmake make -j2 libz.a
  emmake make install
)

build_png() {
  cmake_library png -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
    -DPNG_HARDWARE_OPTIMIZATIONS=OFF -DZLIB_LIBRARY="$prefix/lib/libz.a" -DZLIB_INCLUDE_DIR="$prefix/include"
}

build_ogg() { cmake_library ogg -DBUILD_SHARED_LIBS=OFF -DINSTALL_DOCS=OFF; }

build_vorbis() { cmake_library vorbis -DBUILD_SHARED_LIBS=OFF; }

# No threads (the page runs on one), so no SharedArrayBuffer is needed. The
# try_compile of a static library halves the many checks of the configure
# step and gives the same SDL_config.h.
build_sdl2() {
  cmake_library sdl2 -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=OFF -DSDL_PTHREADS=OFF \
    -DCMAKE_TRY_COMPILE_TARGET_TYPE=STATIC_LIBRARY -DHAVE_LIBICONV=
}

# WAVE for the effects and Ogg Vorbis through libvorbisfile for the music;
# nothing else, and nothing loaded at run time.
build_sdl2-mixer() {
  cmake_library sdl2-mixer -DBUILD_SHARED_LIBS=OFF -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_VENDORED=OFF \
    -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MP3=OFF \
    -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_WAVPACK=OFF -DSDL2MIXER_WAVE=ON \
    -DSDL2MIXER_VORBIS=VORBISFILE -DSDL2MIXER_VORBIS_VORBISFILE_SHARED=OFF \
    -Dvorbisfile_LINK_LIBRARIES="$prefix/lib/libvorbisfile.a;$prefix/lib/libvorbis.a;$prefix/lib/libogg.a"
}
