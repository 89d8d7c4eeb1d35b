#!/usr/bin/env bash
# The web tests: the page in a real browser and every golden replay verified
# in WebAssembly under node (ctest label web in build-web/). Builds what is
# missing first.
set -euo pipefail
source "$(dirname "$0")/common.bash"
source "$root/tools/web/build.bash"

build_web zavok-site zavok-headless
ctest --test-dir "$web_build" --output-on-failure -j2 -L web --timeout 1200
