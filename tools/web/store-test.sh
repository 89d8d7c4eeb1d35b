#!/usr/bin/env bash
# The page's best score when the browser's storage misbehaves, in Debian's
# chromium (store-test.js), with the puppeteer-core of deps.sh.
#   store-test.sh SITE_DIR
set -euo pipefail
source "$(dirname "$0")/common.bash"

site="${1:?usage: store-test.sh SITE_DIR}"
modules="$deps/npm/node_modules"
[ -d "$modules/puppeteer-core" ] || die "no puppeteer-core in $modules (bash build.sh web-deps installs it)"
export NODE_PATH="$modules:$NODE_PATH"
exec node "$root/tools/web/store-test.js" "$site"
