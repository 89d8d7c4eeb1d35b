#!/usr/bin/env bash
# The page in Debian's chromium (browser-test.js), with the puppeteer-core
# of deps.sh.   browser-test.sh SITE_DIR [SCREENSHOT_DIR]
set -euo pipefail
source "$(dirname "$0")/common.bash"

site="${1:?usage: browser-test.sh SITE_DIR [SCREENSHOT_DIR]}"
modules="$deps/npm/node_modules"
[ -d "$modules/puppeteer-core" ] || die "no puppeteer-core in $modules (bash build.sh web-deps installs it)"
export NODE_PATH="$modules:$NODE_PATH"
exec node "$root/tools/web/browser-test.js" "$site" "$root/assets" ${2:+"$2"}
