# Building into the browser build's folder (sourced by the web scripts):
# the libraries made first when they are missing, then the targets named.
build_web() {
  local lib
  for lib in zlib png ogg vorbis sdl2 sdl2-mixer; do
    [ -f "$prefix/.built-$lib" ] || { bash "$root/tools/web/deps.sh"; break; }
  done
  [ -f "$deps/npm/node_modules/puppeteer-core/package.json" ] || bash "$root/tools/web/deps.sh"
  web_cmake -S "$root" -B "$web_build" -DZAVOK_BENCHMARKS=OFF >/dev/null
  local start
  start=$(date +%s)
  low cmake --build "$web_build" -j2 --target "$@"
  say "built $* in $(($(date +%s) - start)) s"
}
