# Shared by the browser build's scripts (sourced, not run).
#
# ZAVOK_WEB_DEPS names the folder that keeps the fetched sources and the
# static WebAssembly libraries between runs (build-web-deps/ in the work tree
# by default); ZAVOK_WEB_BUILD the game's own WebAssembly build (build-web/).
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
deps="${ZAVOK_WEB_DEPS:-$root/build-web-deps}"
prefix="$deps/prefix"
web_build="${ZAVOK_WEB_BUILD:-$root/build-web}"

# emcc is partly JavaScript and needs Debian's node modules (acorn); a node
# from elsewhere does not look there by itself.
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"

# Node runs emscripten's output; newer nodes need their own fetch turned off
# for it. CMake's try_run goes through the same command: emcmake's default
# adds a flag that node 20 refuses, and every probe then "returns" 9.
node_bin() { command -v node; }
emulator() { echo "$(node_bin);--no-experimental-fetch"; }

# emcmake cmake with what every WebAssembly build here shares: our prefix
# searched first and installed into, and the working emulator.
web_cmake() {
  emcmake cmake -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_FIND_ROOT_PATH="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_INSTALL_PREFIX="$prefix" \
    "-DCMAKE_CROSSCOMPILING_EMULATOR=$(emulator)" "$@"
}

# The heavy compiles share the machine: they run at a low priority.
low() { nice -n 15 "$@"; }

say() { printf '%s\n' "web: $*" >&2; }
die() { say "$*"; exit 1; }
