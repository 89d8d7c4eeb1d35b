#!/usr/bin/env bash
# What the browser build needs, made once and kept: Debian's emscripten,
# chromium and dpkg-dev, puppeteer-core from npm, and the static WebAssembly
# libraries (zlib, libpng, libogg, libvorbis, SDL2, SDL2_mixer) built from
# Debian's own source packages, the same versions as the desktop build's.
# Everything lands in the deps folder (see common.bash); a library already
# built there is not built again.
set -euo pipefail
source "$(dirname "$0")/common.bash"

# Only the browser build needs these; the desktop list lives in build.sh.
web_packages=(emscripten chromium dpkg-dev cmake make xz-utils ca-certificates python3)

install_missing() {
  local missing=()
  for p in "${web_packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  # A node from elsewhere may bring its own npm (and refuse Debian's).
  command -v npm >/dev/null || missing+=(npm)
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get -o DPkg::Lock::Timeout=900 update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=900 install -y --no-install-recommends \
    "${missing[@]}"
}

install_puppeteer() {
  local dir="$deps/npm"
  if cmp -s "$root/tools/web/package-lock.json" "$dir/package-lock.json" &&
     [ -f "$dir/node_modules/puppeteer-core/package.json" ]; then
    return 0
  fi
  mkdir -p "$dir"
  cp "$root/tools/web/package.json" "$root/tools/web/package-lock.json" "$dir/"
  # puppeteer-core drives the chromium installed above; it fetches no browser.
  (cd "$dir" && npm ci --no-audit --no-fund --loglevel=error)
}

source "$root/tools/web/fetch.bash"
source "$root/tools/web/libraries.bash"

main() {
  install_missing
  install_puppeteer
  fetch_sources
  build_libraries
  say "libraries ready in $prefix"
}

main "$@"
