#!/usr/bin/env bash
# Installs what is missing (Debian 12), builds, and then plays or tests.
#   bash build.sh play   - build and start the game in a window
#   bash build.sh test   - build and run every test, then again with the
#                          address and undefined-behaviour sanitizers, then
#                          fuzz the file readers (ZAVOK_FUZZ_SECONDS each, 60),
#                          then the web tests (as web-test)
#   bash build.sh sanitize-window - only the window suites (labels sdl, e2e)
#                          under the sanitizers, as the test mode runs them
#   bash build.sh soak   - the long soaks (label soak-long): a million monkey
#                          frames and an hour against the boss, both builds
#   bash build.sh build  - only build
#   bash build.sh web-deps - what the browser build needs: emscripten,
#                          chromium, puppeteer-core, and static WebAssembly
#                          libraries from Debian's source packages, built
#                          once into build-web-deps/ (about 15 minutes)
#   bash build.sh web    - the game as a web page: static files in
#                          build-web/site/ (installs and builds what it
#                          needs first, as web-deps)
#   bash build.sh web-serve - serves that page on 127.0.0.1 (ZAVOK_WEB_PORT,
#                          8000) and prints the address
#   bash build.sh web-test - the page in headless chromium and every golden
#                          replay verified in WebAssembly under node
#   bash build.sh scores-serve - the score table server (zavok-scores) on
#                          127.0.0.1 (ZAVOK_SCORES_LISTEN, 127.0.0.1:8080),
#                          its SQLite file in the data folder, and the web
#                          page beside it when it is built (bash build.sh web)
#   bash build.sh web-headless - zavok-headless built to WebAssembly
#                          (build-web/), and every golden replay verified
#                          under node
set -euo pipefail
cd "$(dirname "$0")"

packages=(cmake g++ clang pkg-config libgtest-dev libbenchmark-dev
  libsdl2-dev libsdl2-mixer-dev libx11-dev libpng-dev libvorbis-dev libogg-dev libfreetype-dev
  fonts-quicksand fonts-spleen xvfb xauth xdotool x11-utils x11-apps imagemagick
  libgl1-mesa-dri libegl-mesa0 libglx-mesa0 libclang-rt-14-dev
  lintian devscripts desktop-file-utils appstream appstream-util
  libcpp-httplib-dev libssl-dev nlohmann-json3-dev libsqlite3-dev libpqxx-dev postgresql)

install_missing() {
  local missing=()
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
}

build() {
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
  cmake --build build -j"$(nproc)"
}

# The whole suite again, built with AddressSanitizer and UndefinedBehavior-
# Sanitizer (float-to-integer overflow included); any finding stops the run,
# and so does any leak but the few of D-Bus, X and Mesa that tests/lsan.supp
# names (never ours, nor SDL's or the mixer's, which we could cause).
sanitizer_env() {
  export ASAN_OPTIONS="detect_leaks=1:strict_string_checks=1:check_initialization_order=1"
  export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
}
build_asan() {
  cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DZAVOK_SANITIZE=ON -DZAVOK_BENCHMARKS=OFF
  cmake --build build-asan -j"$(nproc)"
}

# The programs that draw through OpenGL (the SDL tests, and the game in the
# end-to-end scripts) run with Mesa's software driver (and LLVM with it)
# preloaded after the sanitizer's runtime. Otherwise Mesa unloads the driver
# when SDL closes the window, and whatever the driver's globals still held
# then shows at exit as a leak from an unknown library, which no suppression
# can name; kept loaded, that memory stays reachable and nothing is reported.
# Only those programs get the preload: a shell, Xvfb or ImageMagick given the
# sanitizer's runtime would report leaks of their own. The driver lives in
# the multiarch dri folder (libgl1-mesa-dri).
gl_preload() {
  local dri
  dri="/usr/lib/$(gcc -print-multiarch)/dri"
  if [ ! -f "$dri/swrast_dri.so" ]; then
    echo "no Mesa software driver at $dri/swrast_dri.so" >&2
    return 1
  fi
  echo "$(gcc -print-file-name=libasan.so):$dri/swrast_dri.so:libEGL_mesa.so.0:libGLX_mesa.so.0"
}
# The window suites under the sanitizers (needs sanitizer_env). The SDL tests
# are started by ctest, which hands them its environment (ctest itself then
# runs with the runtime too, and reports nothing); the end-to-end scripts give
# ZAVOK_PRELOAD to the game alone (tests/e2e/common.bash). The package test
# makes and checks the package but does not install it: the sanitized build
# must not take the place of the game installed by the first test run.
window_suites_asan() {
  local preload
  preload=$(gl_preload)
  LD_PRELOAD="$preload" SDL_AUDIODRIVER=dummy \
    ctest --test-dir build-asan --output-on-failure -j2 --timeout 1200 -L sdl
  ZAVOK_PRELOAD="$preload" ZAVOK_TEST_PACKAGE_INSTALL= SDL_AUDIODRIVER=dummy \
    ctest --test-dir build-asan --output-on-failure -j2 --timeout 1200 -L e2e
}

# libFuzzer (clang) on the input-script reader, the best-score file and the
# score server's handling of a run sent to it (name and replay), each
# for a bounded time, from the seed corpus. A crash stops the run and leaves
# its input in build-fuzz/: copy it into tests/fuzz/regressions/<target>/,
# where every build's test run replays it.
fuzz() {
  local seconds="${ZAVOK_FUZZ_SECONDS:-60}"
  cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DZAVOK_FUZZ=ON -DZAVOK_SANITIZE=ON -DZAVOK_BENCHMARKS=OFF
  cmake --build build-fuzz -j"$(nproc)" --target fuzz-input-script fuzz-best-score fuzz-score-request
  for t in input_script best_score score_request; do
    local dash="${t//_/-}"
    mkdir -p "build-fuzz/corpus/$t"
    echo "fuzzing $t for $seconds s"
    local status=0
    "build-fuzz/tests/fuzz/fuzz-$dash" -max_total_time="$seconds" -print_final_stats=1 \
      -artifact_prefix="build-fuzz/crash-$t-" "build-fuzz/corpus/$t" "tests/fuzz/corpus/$t" \
      "tests/fuzz/regressions/$t" >"build-fuzz/fuzz-$t.log" 2>&1 || status=$?
    grep -E "^(stat::number_of_executed_units|stat::peak_rss|#[0-9]+ +DONE)" "build-fuzz/fuzz-$t.log" || true
    if [ "$status" -ne 0 ]; then
      tail -40 "build-fuzz/fuzz-$t.log" >&2
      echo "fuzz-$dash found a crash: its input is build-fuzz/crash-$t-*" >&2
      exit 1
    fi
  done
}

case "${1:-play}" in
  play)
    install_missing
    build
    exec ./build/zavok
    ;;
  test)
    install_missing
    build
    # No sound card and no display needed: the tests pick their own drivers.
    SDL_AUDIODRIVER=dummy ctest --test-dir build --output-on-failure -j2 --timeout 600 -LE soak-long
    build_asan
    # Everything again under the sanitizers but the long soaks: first what
    # needs no window (unit and game tests, the short soak, the fuzzers' saved
    # inputs, the asset generators), then the window suites.
    (sanitizer_env
     SDL_AUDIODRIVER=dummy ctest --test-dir build-asan --output-on-failure -j2 --timeout 1200 -LE 'soak-long|sdl|e2e'
     window_suites_asan)
    fuzz
    bash tools/web/test.sh
    ;;
  sanitize-window)
    install_missing
    build_asan
    (sanitizer_env
     window_suites_asan)
    ;;
  soak)
    install_missing
    build
    build_asan
    SDL_AUDIODRIVER=dummy ctest --test-dir build --output-on-failure -L soak-long --timeout 3600 -V
    (sanitizer_env
     SDL_AUDIODRIVER=dummy ctest --test-dir build-asan --output-on-failure -L soak-long --timeout 3600 -V)
    ;;
  build)
    install_missing
    build
    ;;
  web-deps)
    exec bash tools/web/deps.sh
    ;;
  web)
    exec bash tools/web/site.sh
    ;;
  web-serve)
    exec bash tools/web/serve.sh
    ;;
  web-test)
    exec bash tools/web/test.sh
    ;;
  web-headless)
    exec bash tools/web/headless.sh
    ;;
  scores-serve)
    install_missing
    build
    data="${XDG_DATA_HOME:-$HOME/.local/share}/zavok"
    mkdir -p "$data"
    site=()
    if [ -f build-web/site/index.html ]; then
      site=(--site build-web/site)
    else
      echo "no web page built (bash build.sh web): serving the table alone" >&2
    fi
    exec ./build/zavok-scores --listen "${ZAVOK_SCORES_LISTEN:-127.0.0.1:8080}" --database "$data/scores.db" "${site[@]}"
    ;;
  *)
    echo "usage: bash build.sh [play|test|sanitize-window|soak|build|web|web-serve|web-test|web-deps|web-headless|scores-serve]" >&2
    exit 2
    ;;
esac
