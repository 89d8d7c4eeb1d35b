#!/usr/bin/env bash
# Installs what is missing (Debian 12), builds, and then plays or tests.
#   bash build.sh play   - build and start the game in a window
#   bash build.sh test   - build and run every test, then again with the
#                          address and undefined-behaviour sanitizers, then
#                          fuzz the file readers (ZAVOK_FUZZ_SECONDS each, 60)
#   bash build.sh soak   - the long soaks (label soak-long): a million monkey
#                          frames and an hour against the boss, both builds
#   bash build.sh build  - only build
set -euo pipefail
cd "$(dirname "$0")"

packages=(cmake g++ clang pkg-config libgtest-dev libbenchmark-dev
  libsdl2-dev libsdl2-mixer-dev libpng-dev libvorbis-dev libogg-dev libfreetype-dev
  fonts-quicksand fonts-spleen xvfb xauth xdotool x11-utils x11-apps imagemagick
  libgl1-mesa-dri libegl-mesa0 libclang-rt-14-dev)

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
# Sanitizer (float-to-integer overflow included); any finding stops the run.
# Mesa, LLVM, SDL, D-Bus and X keep memory until the end of the program: their
# leaks are suppressed by name, ours are not.
sanitizer_env() {
  export ASAN_OPTIONS="detect_leaks=1:strict_string_checks=1:check_initialization_order=1"
  export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
}
build_asan() {
  cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DZAVOK_SANITIZE=ON -DZAVOK_BENCHMARKS=OFF
  cmake --build build-asan -j"$(nproc)"
}

# libFuzzer (clang) on the input-script reader and the best-score file, each
# for a bounded time, from the seed corpus. A crash stops the run and leaves
# its input in build-fuzz/: copy it into tests/fuzz/regressions/<target>/,
# where every build's test run replays it.
fuzz() {
  local seconds="${ZAVOK_FUZZ_SECONDS:-60}"
  cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DZAVOK_FUZZ=ON -DZAVOK_SANITIZE=ON -DZAVOK_BENCHMARKS=OFF
  cmake --build build-fuzz -j"$(nproc)" --target fuzz-input-script fuzz-best-score
  for t in input_script best_score; do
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
    # The game's own code under the sanitizers: every unit and game test, the
    # short soak and the fuzzers' saved inputs. (The window tests under the
    # sanitizers are the separate mode sanitize-window: Mesa's own leaks are
    # not yet told apart reliably there.)
    (sanitizer_env
     SDL_AUDIODRIVER=dummy ctest --test-dir build-asan --output-on-failure -j2 --timeout 1200 -L 'unit|soak|fuzz' -LE soak-long)
    fuzz
    ;;
  sanitize-window)
    install_missing
    build_asan
    (sanitizer_env
     # Mesa unloads its driver (and LLVM with it) before the leak check runs,
     # and leaks of an unloaded library cannot be told apart by name: keep
     # them loaded from the start (after the sanitizer's runtime), so that the
     # suppressions can name them.
     dri=/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so
     export LD_PRELOAD="$(gcc -print-file-name=libasan.so):$dri:libEGL_mesa.so.0:libEGL.so.1:libGL.so.1:libd3d12.so:libudev.so.1"
     SDL_AUDIODRIVER=dummy ctest --test-dir build-asan --output-on-failure -j2 --timeout 1200 -L 'sdl|e2e')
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
  *)
    echo "usage: bash build.sh [play|test|sanitize-window|soak|build]" >&2
    exit 2
    ;;
esac
