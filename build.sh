#!/usr/bin/env bash
# Installs what is missing (Debian 12), builds, and then plays or tests.
#   bash build.sh play   - build and start the game in a window
#   bash build.sh test   - build and run every test
#   bash build.sh build  - only build
set -euo pipefail
cd "$(dirname "$0")"

packages=(cmake g++ clang pkg-config libgtest-dev libbenchmark-dev
  libsdl2-dev libsdl2-mixer-dev libpng-dev libvorbis-dev libogg-dev libfreetype-dev
  fonts-quicksand fonts-spleen xvfb xauth xdotool x11-utils x11-apps imagemagick
  libgl1-mesa-dri libegl-mesa0)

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
    SDL_AUDIODRIVER=dummy ctest --test-dir build --output-on-failure -j2 --timeout 600
    ;;
  build)
    install_missing
    build
    ;;
  *)
    echo "usage: bash build.sh [play|test|build]" >&2
    exit 2
    ;;
esac
