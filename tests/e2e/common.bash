# Shared by the end-to-end scripts (sourced, not run): a scratch folder
# removed on exit, the processes a script starts (killed on exit, and only
# those), fail, the game's environment, a millisecond clock, and a private X
# server.
work=$(mktemp -d)
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
# A failure also shows what a private X server said, if it said anything.
fail() {
    echo "FAIL: $*" >&2
    if [ -s "$work/xvfb.log" ]; then echo "Xvfb said:" >&2; tail -n 20 "$work/xvfb.log" >&2; fi
    exit 1
}

# The game is started as "${game_env[@]}" "$zavok" ARGS. Under the sanitizers
# build.sh names in ZAVOK_PRELOAD the libraries that the game, which draws
# through OpenGL, must keep loaded until its leak check at exit (see build.sh);
# the game alone gets them, never the tools around it (a shell or ImageMagick
# given the sanitizer's runtime would report its own leaks).
game_env=()
if [ -n "${ZAVOK_PRELOAD:-}" ]; then game_env=(env "LD_PRELOAD=$ZAVOK_PRELOAD"); fi
now_ms() { echo $(( $(date +%s%N) / 1000000 )); }

# require TOOL...: every tool is installed.
require() {
    for tool in "$@"; do
        command -v "$tool" >/dev/null || fail "$tool is not installed"
    done
}

# The waits below go by the clock, not by a number of polls: on a busy
# machine, and in the sanitizer build, every poll takes longer too.

# start_xvfb WxHxD [Xvfb options...]: a private X server on a free display
# (never a fixed number, which could reuse a server already running). It is
# kept from resetting when its last client leaves: a game started just as the
# one before it closed could otherwise find no server to talk to and fall
# back on SDL's offscreen driver.
start_xvfb() {
    Xvfb -displayfd 3 -screen 0 "$1" -nolisten tcp -noreset "${@:2}" 3>"$work/display" 2>"$work/xvfb.log" &
    pids+=($!)
    local deadline=$(( $(now_ms) + 30000 ))
    while [ ! -s "$work/display" ] && [ "$(now_ms)" -lt "$deadline" ]; do sleep 0.05; done
    [ -s "$work/display" ] || fail "Xvfb did not start"
    export DISPLAY=":$(cat "$work/display")"
}

# find_window [PID]: sets win to the game's window (the window of process PID
# when given, and then gives up as soon as that process has ended), polling
# for up to 60 s: the sanitizer build on a busy machine can take many seconds
# to open it. (xdotool's own --sync can race with the window's creation.)
find_window() {
    local by=(--name '^ZAVOK$') deadline=$(( $(now_ms) + 60000 ))
    # --all: both the process and the name (xdotool's default is either, which
    # finds the window of a game just killed that has not yet gone away).
    if [ $# -gt 0 ]; then by=(--all --pid "$1" "${by[@]}"); fi
    win=
    while [ "$(now_ms)" -lt "$deadline" ]; do
        win=$(xdotool search "${by[@]}" 2>/dev/null | head -1)
        [ -n "$win" ] && return 0
        if [ $# -gt 0 ] && ! kill -0 "$1" 2>/dev/null; then return 1; fi
        sleep 0.05
    done
    return 1
}
