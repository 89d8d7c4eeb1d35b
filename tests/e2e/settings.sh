#!/bin/bash
# The player's settings on the real program in a private X server: F1 opens
# the settings over a game that stands still; a key bound there flies the
# dragon (the recording holds the game's own key, and plays back without the
# binding), is kept in the settings file and is in force after a restart;
# the mouse resumes; a hostile settings file starts the game with the
# defaults and one line on stderr.
# Usage: settings.sh <zavok> <zavok-headless>
set -u
zavok=$(realpath "$1")
headless=$(realpath "$2")
source "$(dirname "$0")/common.bash"
require Xvfb xdotool import compare
start_xvfb 1280x1024x24 -ardelay 5000

export XDG_CONFIG_HOME="$work/cfg"
ini="$XDG_CONFIG_HOME/zavok/settings.ini"
mkdir -p "$work/data"

start_game() {  # ARGS...: the game in a 640 x 480 window; sets game and win
    SDL_AUDIODRIVER=dummy "${game_env[@]}" "$zavok" --scale 2 --data-dir "$work/data" "$@" >"$work/out" 2>"$work/err" &
    game=$!
    pids+=($game)
    find_window "$game" || fail "no window called ZAVOK appeared: $(cat "$work/err")"
    sleep 1.5
    xdotool windowfocus --sync "$win" 2>/dev/null
}
shot() { import -window "$win" "$1" || fail "no screenshot of the window"; }
differs() { [ "$(compare -metric AE "$1" "$2" null: 2>&1)" != "0" ]; }
# Waits up to a minute for the game to end by itself; its exit status.
wait_end() {
    local deadline=$(( $(now_ms) + 60000 ))
    while kill -0 "$game" 2>/dev/null && [ "$(now_ms)" -lt "$deadline" ]; do sleep 0.1; done
    kill -0 "$game" 2>/dev/null && fail "the game did not end"
    wait "$game"
}
# From the title: PLAY, and the level once the intro has run.
to_level() {
    xdotool key Return
    sleep 4
    shot "$work/l1.png"; sleep 0.4; shot "$work/l2.png"
    differs "$work/l1.png" "$work/l2.png" || fail "nothing moves in the level"
}
# Holds KEY for a second and a half in the level.
fly() { xdotool keydown "$1"; sleep 1.5; xdotool keyup "$1"; }
# Gives up, leaves the game over screen and the title with the default keys:
# the game ends.
leave() {
    xdotool key Escape; sleep 1; xdotool key space; sleep 1; xdotool key Escape
    wait_end || fail "the game ended with status $?: $(cat "$work/err")"
}
# The dragon's furthest x in a recording played headless, with no bindings.
furthest_x() {
    local frames
    frames=$(awk '$2 == "end" {print $1}' "$1")
    [ -n "$frames" ] || fail "the recording $1 has no end line"
    "$headless" --input "$1" --frames "$frames" --dump - |
        sed -n 's/.*"dragon":{"x":\([-0-9.e]*\),.*/\1/p' | sort -g | tail -1
}

# ---- F1 on the title: fly right (the eleventh line) bound to D ----
start_game --record "$work/rec1.txt"
[ -s "$work/err" ] && fail "stderr without a settings file: $(cat "$work/err")"
xdotool key F1; sleep 0.3
for _ in $(seq 10); do xdotool key Down; sleep 0.05; done
xdotool key Return; sleep 0.2; xdotool key d; sleep 0.2; xdotool key Escape
sleep 0.5
grep -qx "bind.right = d" "$ini" 2>/dev/null || fail "the binding is not in $ini: $(cat "$ini" 2>&1)"

# ---- D flies right; F1 over the level: the game stands still under the settings ----
to_level
fly d
xdotool key F1
sleep 0.5
shot "$work/o1.png"; sleep 1; shot "$work/o2.png"
differs "$work/o1.png" "$work/o2.png" && fail "the window changed while the settings showed"
differs "$work/o1.png" "$work/l2.png" || fail "F1 showed nothing over the game"
echo "F1: the settings over a game that stands still"
# The mouse: a click on RESUME, the first line, goes back to the game.
xdotool mousemove --window "$win" 100 60 click 1
sleep 0.3
shot "$work/r1.png"; sleep 0.4; shot "$work/r2.png"
differs "$work/r1.png" "$work/r2.png" || fail "a click on RESUME did not go back to the game"
leave
grep -q "down right" "$work/rec1.txt" || fail "D did not give the game its right key"
grep -Eq " (down|up) 68$" "$work/rec1.txt" && fail "the player's own key reached the game"
x=$(furthest_x "$work/rec1.txt")
echo "D bound to fly right: the dragon reached x $x"
awk -v x="$x" 'BEGIN {exit !(x > 100)}' || fail "the dragon did not fly right with D (furthest x $x)"

# ---- after a restart: still bound, the file untouched ----
cp "$ini" "$work/ini.before"
start_game --record "$work/rec2.txt"
[ -s "$work/err" ] && fail "stderr with the game's own settings file: $(cat "$work/err")"
to_level
fly d
leave
cmp -s "$ini" "$work/ini.before" || fail "the settings file was written though nothing changed"
x=$(furthest_x "$work/rec2.txt")
awk -v x="$x" 'BEGIN {exit !(x > 100)}' || fail "after a restart D did not fly right (furthest x $x)"
echo "after a restart: D still flies right"

# ---- hostile settings files: the defaults, one line, and the file left alone ----
hostile() {  # NAME: the file is in place; the game starts and says one line
    cp "$ini" "$work/hostile"
    start_game
    kill "$game"; wait "$game" 2>/dev/null
    [ "$(wc -l <"$work/err")" -eq 1 ] || fail "$1: not one line on stderr: $(head -c 600 "$work/err")"
    grep -q "settings.ini" "$work/err" || fail "$1: the line does not name the file: $(cat "$work/err")"
    cmp -s "$ini" "$work/hostile" || fail "$1: the file was changed"
    echo "$1: $(cat "$work/err")"
}
head -c 4096 /dev/urandom >"$ini"; hostile binary
head -c $((10 << 20)) /dev/zero | tr '\0' 'x' >"$ini"; hostile "10 MB"
{ echo "music_volume = 50"; head -c 100000 /dev/zero | tr '\0' 'y'; echo; } >"$ini"; hostile "a line of 100,000 characters"
printf 'colour = blue\nbind.jump = space\nwings = 3\n' >"$ini"; hostile "unknown names"
printf 'music_volume = 300\nscale = 99\neffects_volume = -5\nfullscreen = maybe\n' >"$ini"; hostile "out-of-range numbers"
echo "PASS"
