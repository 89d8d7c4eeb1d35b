#!/usr/bin/env bash
# The game and zavok-headless built to WebAssembly for node (build-web/), then
# every golden replay verified with it. Needs the libraries of deps.sh, which
# it makes first when they are missing. Fails if anything fails to build or
# any replay does not verify.
set -euo pipefail
source "$(dirname "$0")/common.bash"

for lib in zlib png; do
  [ -f "$prefix/.built-$lib" ] || { bash "$root/tools/web/deps.sh"; break; }
done

web_cmake -S "$root" -B "$web_build" -DZAVOK_BENCHMARKS=OFF
start=$(date +%s)
low cmake --build "$web_build" -j2 --target zavok-headless
say "zavok-headless built in $(($(date +%s) - start)) s:" \
  "$(stat -c %s "$web_build/zavok-headless.wasm") bytes of wasm, $(stat -c %s "$web_build/zavok-headless.js") of JS"
ctest --test-dir "$web_build" --output-on-failure -j2 -L web
