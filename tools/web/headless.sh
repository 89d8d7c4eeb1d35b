#!/usr/bin/env bash
# The game and zavok-headless built to WebAssembly for node (build-web/), then
# every golden replay verified with it. Needs the libraries of deps.sh, which
# it makes first when they are missing. Fails if anything fails to build or
# any replay does not verify.
set -euo pipefail
source "$(dirname "$0")/common.bash"
source "$root/tools/web/build.bash"

build_web zavok-headless
say "zavok-headless: $(stat -c %s "$web_build/zavok-headless.wasm") bytes of wasm," \
  "$(stat -c %s "$web_build/zavok-headless.js") of JS"
ctest --test-dir "$web_build" --output-on-failure -j2 -R '^web_replay_' 
