# Shared by the end-to-end scripts (sourced, not run): a scratch folder
# removed on exit, the processes a script starts (killed on exit, and only
# those), fail, a millisecond clock, and a private X server.
work=$(mktemp -d)
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
now_ms() { echo $(( $(date +%s%N) / 1000000 )); }

# require TOOL...: every tool is installed.
require() {
    for tool in "$@"; do
        command -v "$tool" >/dev/null || fail "$tool is not installed"
    done
}

# start_xvfb WxHxD [Xvfb options...]: a private X server on a free display
# (never a fixed number, which could reuse a server already running).
start_xvfb() {
    Xvfb -displayfd 3 -screen 0 "$1" -nolisten tcp "${@:2}" 3>"$work/display" 2>"$work/xvfb.log" &
    pids+=($!)
    for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
    [ -s "$work/display" ] || fail "Xvfb did not start"
    export DISPLAY=":$(cat "$work/display")"
}

# find_window: sets win to the game's window, polling for up to 10 s
# (xdotool's own --sync can race with the window's creation).
find_window() {
    win=
    for _ in $(seq 200); do
        win=$(xdotool search --name '^ZAVOK$' 2>/dev/null | head -1)
        [ -n "$win" ] && return 0
        sleep 0.05
    done
    return 1
}
