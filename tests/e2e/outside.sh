#!/bin/bash
# The real programs in a hostile world: control characters in arguments and
# in the environment, no display at all, a standard output nobody reads, a
# file size limit at GAME OVER, a screen too small for the scale asked for,
# and whatever may be found where ~/.config/user-dirs.dirs should be when F12
# is pressed. Each time: the usual one line, and the game goes on.
# Usage: outside.sh <zavok> <zavok-headless>
set -u
zavok=$(realpath "$1")
headless=$(realpath "$2")
lose=$(realpath "$(dirname "$0")/../replays/lose.txt")
source "$(dirname "$0")/common.bash"
export SDL_AUDIODRIVER=dummy

# clean FILE: no control character but the line ends reached the terminal.
clean() { ! LC_ALL=C grep -q $'[\x01-\x09\x0b-\x1f\x7f]' "$1"; }
# lines FILE: the number of lines in FILE.
lines() { wc -l <"$1"; }

# ---- control characters from the command line and the environment ----
"${game_env[@]}" "$zavok" --scale $'3\e]2;owned\a' 2>"$work/err"
[ $? -eq 2 ] || fail "a wrong --scale should end with status 2"
grep -qF "not '3\\x1b]2;owned\\x07'" "$work/err" || fail "--scale with control characters: $(cat -v "$work/err")"
clean "$work/err" || fail "raw control characters reached the terminal: $(cat -v "$work/err")"
: >"$work/afile"
"${game_env[@]}" "$zavok" --data-dir "$work/afile/"$'\e[2J\e[Hx' 2>"$work/err"
[ $? -eq 1 ] || fail "a data folder under a file should end with status 1"
grep -qF 'afile/\x1b[2J\x1b[Hx' "$work/err" || fail "--data-dir with control characters: $(cat -v "$work/err")"
clean "$work/err" || fail "raw control characters reached the terminal: $(cat -v "$work/err")"
"$headless" $'--fr\ramesXX' 2>"$work/err"
[ $? -eq 2 ] || fail "an unknown option of zavok-headless should end with status 2"
grep -qF "unknown option '--fr\\ramesXX'" "$work/err" || fail "zavok-headless, unknown option: $(cat -v "$work/err")"
clean "$work/err" || fail "raw control characters reached the terminal: $(cat -v "$work/err")"
SDL_VIDEODRIVER=$'x11\e[2J' "${game_env[@]}" "$zavok" 2>"$work/err"
[ $? -eq 1 ] || fail "an unknown video driver should end with status 1"
grep -qF 'x11\x1b[2J' "$work/err" || fail "SDL_VIDEODRIVER with control characters: $(cat -v "$work/err")"
clean "$work/err" || fail "raw control characters reached the terminal: $(cat -v "$work/err")"
# A pictures folder whose name holds an escape: the screenshot's path on
# standard output is escaped too.
pictures="$work/pic"$'\e[2J'"tures"
mkdir -p "$pictures" "$work/home"
HOME="$work/home" XDG_PICTURES_DIR="$pictures" SDL_VIDEODRIVER=offscreen \
    "${game_env[@]}" "$zavok" --replay "$lose" --screenshot-at 5 --stats "$work/stats" --stats-frames 1:10 \
    >"$work/out" 2>"$work/err"
[ $? -eq 0 ] || fail "the replay with a screenshot failed: $(cat -v "$work/err")"
grep -qF 'pic\x1b[2Jtures/zavok-' "$work/out" || fail "the screenshot's path: $(cat -v "$work/out")"
clean "$work/out" || fail "raw control characters on standard output: $(cat -v "$work/out")"
[ "$(ls "$pictures" | wc -l)" -eq 1 ] || fail "no screenshot in the pictures folder"
echo "control characters: escaped"

# ---- no display at all: the game's own line first ----
env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR -u SDL_VIDEODRIVER "${game_env[@]}" "$zavok" 2>"$work/err"
[ $? -eq 1 ] || fail "without a display the game should end with status 1"
head -1 "$work/err" | grep -q "^zavok: no display" || fail "without a display, first: $(head -1 "$work/err")"
echo "no display: $(head -1 "$work/err")"

# ---- a standard output nobody reads (zavok ... | true) ----
# (--stats-frames ends the game after its last frame.)
HOME="$work/home" XDG_PICTURES_DIR="$work/home" SDL_VIDEODRIVER=offscreen \
    "${game_env[@]}" "$zavok" --replay "$lose" --screenshot-at 60 --screenshot-at 120 \
    --stats "$work/stats" --stats-frames 1:130 2>"$work/err" | true
status=${PIPESTATUS[0]}
[ "$status" -eq 0 ] || fail "with its standard output closed the game ended with status $status: $(cat "$work/err")"
[ "$(lines "$work/err")" -eq 1 ] && grep -q "^zavok: cannot write to standard output: Broken pipe$" "$work/err" ||
    fail "a closed standard output should be said once: $(cat "$work/err")"
[ "$(ls "$work/home" | grep -c '^zavok-.*\.png$')" -eq 2 ] || fail "the screenshots were not both saved"
echo "standard output closed: $(cat "$work/err")"

# ---- a file size limit at GAME OVER (ulimit -f 0), headless ----
mkdir "$work/hl"
printf '1 tap enter\n152 down space\n240 down up\n290 up up\n1300 tap esc\n1302 tap space\n1304 tap esc\n' >"$work/hl/game.txt"
# (Standard error through a pipe: a file would be held to the limit too.)
(cd "$work/hl" && ulimit -f 0 && exec "$headless" --input game.txt) 2>&1 >/dev/null | cat >"$work/err"
status=${PIPESTATUS[0]}
[ "$status" -eq 0 ] || fail "under ulimit -f 0 zavok-headless ended with status $status"
[ "$(lines "$work/err")" -eq 1 ] && grep -q "could not save the best score.*File too large" "$work/err" ||
    fail "a record beyond the file size limit should be said in one line: $(cat "$work/err")"
[ ! -s "$work/hl/Scores.dat" ] || fail "a best score was written beyond the limit"
echo "ulimit -f 0, headless: $(cat "$work/err")"

# ---- a private X server of 1024 x 768 ----
require Xvfb xdotool import identify
start_xvfb 1024x768x24 -ardelay 5000

# --scale 16 would be 5120 x 3840: the largest scale that fits instead.
home="$work/xhome"
mkdir -p "$home/.config" "$home/Pictures" "$work/run"
(cd "$work/run" && unset XDG_PICTURES_DIR XDG_CONFIG_HOME && HOME="$home" exec "${game_env[@]}" "$zavok" --scale 16) \
    >"$work/out" 2>"$work/err" &
game=$!
pids+=($game)
find_window "$game" || fail "no window called ZAVOK appeared: $(cat "$work/err")"
sleep 1
xdotool windowfocus --sync "$win" 2>/dev/null
import -window "$win" "$work/w.png" || fail "no screenshot of the window"
size=$(identify -format '%wx%h' "$work/w.png")
[ "$size" = 960x720 ] || fail "--scale 16 on a 1024x768 screen opened a $size window"
grep -q "^zavok: a window at scale 16 (5120 x 3840) does not fit the desktop (1024 x 768); it opens at scale 3$" \
    "$work/err" || fail "--scale 16 was not fitted with one line: $(cat "$work/err")"
echo "--scale 16 on 1024x768: $size"

# F12 with each kind of broken user-dirs.dirs: the picture goes home, the
# path is printed, the game runs on.
shot() { # shot: presses F12, prints the path the game printed
    local before after deadline
    before=$(lines "$work/out")
    xdotool key F12
    deadline=$(( $(now_ms) + 20000 ))
    while after=$(lines "$work/out"); [ "$after" -le "$before" ] && [ "$(now_ms)" -lt "$deadline" ]; do
        kill -0 "$game" 2>/dev/null || fail "the game died at F12: $(cat "$work/err")"
        sleep 0.05
    done
    [ "$after" -gt "$before" ] || fail "F12 printed no path: $(cat "$work/err")"
    tail -1 "$work/out"
}
dirs="$home/.config/user-dirs.dirs"
line='XDG_PICTURES_DIR="$HOME/Pictures"'
for kind in folder zero fifo big; do
    rm -rf "$dirs"
    case $kind in
        folder) mkdir "$dirs" ;;
        zero) ln -s /dev/zero "$dirs" ;;
        fifo) mkfifo "$dirs" ;;
        big) echo "$line" >"$dirs" && truncate -s 100M "$dirs" ;;
    esac
    p=$(shot)
    case "$p" in "$home/zavok-"*.png) ;; *) fail "with user-dirs.dirs as $kind the screenshot went to $p" ;; esac
    [ -f "$p" ] || fail "no file at $p"
    echo "user-dirs.dirs as $kind: $p"
done
# A good one names the pictures folder, where links are planted at the
# names of the next few seconds: none is followed.
rm -rf "$dirs"
echo "$line" >"$dirs"
echo "keep me" >"$work/victim"
t=$(date +%s)
for s in 0 1 2 3 4 5 6 7 8 9; do
    ln -s "$work/victim" "$home/Pictures/zavok-$(date -d "@$((t + s))" +%Y%m%d-%H%M%S).png"
done
p=$(shot)
case "$p" in "$home/Pictures/zavok-"*-1.png) ;; *) fail "with links planted the screenshot went to $p" ;; esac
[ -f "$p" ] && [ ! -L "$p" ] || fail "the screenshot at $p is not a file of its own"
[ "$(cat "$work/victim")" = "keep me" ] || fail "a screenshot was written through a planted link"
echo "links planted: $p"
kill -0 "$game" 2>/dev/null || fail "the game is gone"
[ "$(lines "$work/err")" -eq 1 ] || fail "the game said more than the scale: $(cat "$work/err")"
kill "$game"
wait "$game" 2>/dev/null

# ---- a file size limit at GAME OVER, in the window ----
# Fire held while weaving through the first waves (the first hit comes
# about 4 s into the level at full speed), then Esc: a score, a
# record, and no room for it.
mkdir "$work/run2"
(cd "$work/run2" && ulimit -f 0 && exec "${game_env[@]}" "$zavok") >/dev/null 2> >(cat >"$work/err") &
game=$!
pids+=($game)
find_window "$game" || fail "no window called ZAVOK appeared: $(cat "$work/err")"
sleep 1
xdotool windowfocus --sync "$win" 2>/dev/null
xdotool key Return
sleep 4
xdotool keydown space
for _ in $(seq 20); do
    xdotool keydown Up; sleep 0.6; xdotool keyup Up
    xdotool keydown Down; sleep 0.6; xdotool keyup Down
done
xdotool keyup space
xdotool key Escape
deadline=$(( $(now_ms) + 60000 ))
until grep -q "could not save the best score" "$work/err"; do
    kill -0 "$game" 2>/dev/null || fail "the game died at GAME OVER under ulimit -f 0: $(cat "$work/err")"
    [ "$(now_ms)" -lt "$deadline" ] || fail "no record was said to fail at GAME OVER: $(cat "$work/err")"
    sleep 0.1
done
sleep 1
kill -0 "$game" 2>/dev/null || fail "the game died after GAME OVER under ulimit -f 0"
grep -q "^zavok: could not save the best score to Scores.dat: .*File too large" "$work/err" ||
    fail "GAME OVER under ulimit -f 0: $(cat "$work/err")"
echo "ulimit -f 0, window: $(cat "$work/err")"
echo "PASS"
