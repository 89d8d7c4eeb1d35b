#!/usr/bin/env bash
# Serves the web page (build-web/site/) on 127.0.0.1, at ZAVOK_WEB_PORT
# (8000 unless set), until stopped with Ctrl+C.
set -euo pipefail
source "$(dirname "$0")/common.bash"

site="$web_build/site"
[ -f "$site/zavok.wasm" ] || die "no web page in $site yet (bash build.sh web makes it)"
port="${ZAVOK_WEB_PORT:-8000}"
say "serving the game at http://127.0.0.1:$port/ (Ctrl+C stops)"
exec python3 -m http.server "$port" --bind 127.0.0.1 --directory "$site"
