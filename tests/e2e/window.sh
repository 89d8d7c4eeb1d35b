#!/bin/bash
# The real program in a private X server: it opens its window, shows a
# picture scaled up pixel for pixel, and ends at once with status 0 when the
# window is closed. A display that cannot be opened gives one line on stderr
# and a non-zero status. Usage: window.sh <zavok> [<zavok-headless>]
set -u
zavok=$(realpath "$1")
source "$(dirname "$0")/common.bash"

# ---- no display ----
SDL_VIDEODRIVER=nonexistent SDL_AUDIODRIVER=dummy "${game_env[@]}" "$zavok" >"$work/out" 2>"$work/err"
status=$?
[ "$status" -ne 0 ] || fail "started without a video driver"
[ "$(wc -l <"$work/err")" -eq 1 ] || fail "expected one line on stderr, got: $(cat "$work/err")"
echo "no display: status $status: $(cat "$work/err")"

# With no display at all SDL falls back on a driver that shows nothing: the
# game refuses it rather than run unseen for ever... (A runtime folder of its
# own keeps the Wayland library from complaining that there is none.)
mkdir -m 700 "$work/runtime"
env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER XDG_RUNTIME_DIR="$work/runtime" SDL_AUDIODRIVER=dummy \
    timeout 60 "${game_env[@]}" "$zavok" >"$work/out" 2>"$work/err"
status=$?
[ "$status" -eq 1 ] || fail "with DISPLAY unset the game ended with status $status (124: it ran unseen)"
[ "$(wc -l <"$work/err")" -eq 1 ] || fail "with DISPLAY unset: expected one line on stderr, got: $(cat "$work/err")"
grep -q "no display" "$work/err" || fail "with DISPLAY unset: $(cat "$work/err")"
echo "DISPLAY unset: status $status: $(cat "$work/err")"
# ... unless it is asked for by name.
(unset DISPLAY; SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy exec "${game_env[@]}" "$zavok") \
    >"$work/out" 2>"$work/err" &
game=$!
pids+=($game)
sleep 3
kill -0 "$game" 2>/dev/null || fail "the offscreen driver asked for by name was refused: $(cat "$work/err")"
kill "$game"
wait "$game" 2>/dev/null

"${game_env[@]}" "$zavok" --no-such-option >"$work/out" 2>"$work/err"
[ $? -eq 2 ] || fail "an unknown option should end with status 2"
grep -q -- "--no-such-option" "$work/err" || fail "unknown option: not named on stderr"

# ---- a private X server ----
require Xvfb xdotool import convert identify compare cc
start_xvfb 1024x768x24

# Closing a window the way a window manager does: WM_DELETE_WINDOW.
cat >"$work/close.c" <<'C'
#include <X11/Xlib.h>
#include <stdlib.h>
int main(int argc, char **argv) {
    if (argc != 2) return 2;
    Display *d = XOpenDisplay(NULL);
    if (!d) return 1;
    Window w = (Window)strtoul(argv[1], NULL, 0);
    XEvent e = {0};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = (long)XInternAtom(d, "WM_DELETE_WINDOW", False);
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, w, False, NoEventMask, &e);
    XCloseDisplay(d);
    return 0;
}
C
cc -o "$work/close" "$work/close.c" -lX11 || fail "cannot build the window-closing helper"

# ---- the game ----
mkdir "$work/run"
started=$(now_ms)
(cd "$work/run" && SDL_AUDIODRIVER=dummy exec "${game_env[@]}" "$zavok") >"$work/out" 2>"$work/err" &
game=$!
pids+=($game)
find_window "$game" || fail "no window called ZAVOK appeared"
echo "window $win after $(( $(now_ms) - started )) ms"

sleep 2
kill -0 "$game" 2>/dev/null || fail "the game ended by itself: $(cat "$work/err")"
ticks0=$(awk '{print $14 + $15}' "/proc/$game/stat")
sleep 2
ticks1=$(awk '{print $14 + $15}' "/proc/$game/stat")
echo "CPU while running: $(( (ticks1 - ticks0) * 100 / $(getconf CLK_TCK) / 2 )) % of a core"

import -window "$win" "$work/shot.png" || fail "no screenshot"
read -r w h < <(identify -format '%w %h\n' "$work/shot.png")
echo "window size ${w}x${h}"
[ $(( w % 320 )) -eq 0 ] && [ $(( h % 240 )) -eq 0 ] && [ $(( w / 320 )) -eq $(( h / 240 )) ] ||
    fail "the window is not a whole multiple of 320 x 240: ${w}x${h}"
k=$(( w / 320 ))
lit=$(convert "$work/shot.png" -colorspace gray -threshold 4% -format '%[fx:mean]' info:)
colours=$(identify -format '%k' "$work/shot.png")
echo "non-black share $lit, $colours colours"
awk -v v="$lit" 'BEGIN { exit !(v > 0.5) }' || fail "mostly black: $lit"
[ "$colours" -gt 16 ] || fail "only $colours colours on the screen"
# Pixel-exact scaling: shrunk to 320 x 240 and blown up again it is the same.
convert "$work/shot.png" -sample 320x240 -sample "${w}x${h}" "$work/resampled.png"
diff=$(compare -metric AE "$work/shot.png" "$work/resampled.png" null: 2>&1)
[ "$diff" = "0" ] || fail "the picture is not scaled ${k}x pixel for pixel ($diff pixels differ)"

# ---- closing the window ends the program ----
closed=$(now_ms)
"$work/close" "$win" || fail "could not send the close request"
( sleep 5; kill "$game" 2>/dev/null ) &
watchdog=$!
pids+=($watchdog)
wait "$game"
status=$?
ended=$(( $(now_ms) - closed ))
kill "$watchdog" 2>/dev/null
echo "ended ${ended} ms after the close request, status $status"
[ "$status" -eq 0 ] || fail "exit status $status after the close request: $(cat "$work/err")"
[ "$ended" -lt 3000 ] || fail "took ${ended} ms to end"
echo "PASS"
