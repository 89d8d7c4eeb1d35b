#!/usr/bin/env bash
# The game as a web page: a folder of static files (build-web/site/:
# index.html, page.js, zavok.js, zavok.wasm) that any static web host can
# serve. Installs and builds what the browser build needs first, when missing
# (deps.sh).
set -euo pipefail
source "$(dirname "$0")/common.bash"
source "$root/tools/web/build.bash"

build_web zavok-site
site="$web_build/site"
for f in "$site"/*; do
  say "$(basename "$f"): $(stat -c %s "$f") bytes, $(gzip -9c "$f" | wc -c) gzipped"
done
say "the page is in $site (bash build.sh web-serve serves it)"
