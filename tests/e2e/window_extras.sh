#!/bin/bash
# What the program adds around the game, tried on the real program in a
# private X server: --scale, a resized window keeping a pixel-sharp picture
# with black borders, F12 screenshots, the Pause key (the settings) and --data-dir (its
# command line is tried in command_line.sh).
# Usage: window_extras.sh <zavok> [<zavok-headless>]
set -u
zavok=$(realpath "$1")
source "$(dirname "$0")/common.bash"

# ---- the command line: files it cannot use ----
"${game_env[@]}" "$zavok" --record "$work/no-such-dir/rec" >/dev/null 2>"$work/err"
[ $? -eq 1 ] || fail "--record into a missing folder should end with status 1"
grep -q "no-such-dir/rec" "$work/err" || fail "--record: $(cat "$work/err")"
# A data folder that is a link to nothing says so.
ln -s "$work/gone" "$work/dangling"
"${game_env[@]}" "$zavok" --data-dir "$work/dangling" >/dev/null 2>"$work/err"
[ $? -eq 1 ] || fail "--data-dir on a dangling link should end with status 1"
grep -q "is a link to $work/gone, which does not exist" "$work/err" || fail "--data-dir on a dangling link: $(cat "$work/err")"

# ---- a private X server ----
require Xvfb xdotool import convert identify compare
start_xvfb 1280x1024x24 -ardelay 5000

# ---- the game at 3x, its best score in a folder that does not exist yet ----
mkdir "$work/pictures" "$work/run"
data="$work/data/deep/zavok"
(cd "$work/run" && SDL_AUDIODRIVER=dummy XDG_PICTURES_DIR="$work/pictures" \
    exec "${game_env[@]}" "$zavok" --scale 3 --data-dir "$data") >"$work/out" 2>"$work/err" &
game=$!
pids+=($game)
find_window "$game" || fail "no window called ZAVOK appeared: $(cat "$work/err")"
[ -d "$data" ] || fail "--data-dir did not make $data"
[ "$(readlink -f "/proc/$game/cwd")" = "$(readlink -f "$data")" ] || fail "the game does not run in its data folder"
sleep 1.5
xdotool windowfocus --sync "$win" 2>/dev/null

size() { identify -format '%w %h' "$1"; }
import -window "$win" "$work/w1.png" || fail "no screenshot of the window"
read -r w h < <(size "$work/w1.png")
[ "$w" -eq 960 ] && [ "$h" -eq 720 ] || fail "--scale 3 gave a ${w}x${h} window"
echo "--scale 3: ${w}x${h}"

# F12: the 320 x 240 picture as a PNG in the pictures folder, its path on stdout.
shot() {
    local before after
    before=$(wc -l <"$work/out")
    xdotool key F12
    for _ in $(seq 100); do
        after=$(wc -l <"$work/out")
        [ "$after" -gt "$before" ] && break
        sleep 0.05
    done
    [ "$after" -gt "$before" ] || fail "F12 printed no path: $(cat "$work/err")"
    tail -1 "$work/out"
}
p=$(shot)
case "$p" in "$work/pictures/zavok-"*.png) ;; *) fail "screenshot path $p is not in the pictures folder" ;; esac
[ -f "$p" ] || fail "no file at $p"
[ "$(size "$p")" = "320 240" ] || fail "the screenshot is $(size "$p"), not 320 240"
[[ "$(basename "$p")" =~ ^zavok-[0-9]{8}-[0-9]{6}(-[0-9]+)?\.png$ ]] || fail "screenshot name $(basename "$p")"
# It is the window's picture, pixel for pixel.
convert "$work/w1.png" -sample 320x240 "$work/w1small.png"
diff=$(compare -metric AE "$work/w1small.png" "$p" null: 2>&1)
[ "$diff" = "0" ] || fail "the screenshot differs from the window in $diff pixels"
echo "F12: $p"

# ---- resized: the largest whole scale that fits, centred, black borders ----
xdotool windowsize --sync "$win" 1000 800 2>/dev/null || xdotool windowsize "$win" 1000 800
sleep 0.5
import -window "$win" "$work/r.png" || fail "no screenshot after resizing"
read -r w h < <(size "$work/r.png")
[ "$w" -eq 1000 ] && [ "$h" -eq 800 ] || fail "the window is ${w}x${h} after resizing to 1000x800"
# 3x fits: 960 x 720 at (20, 40).
convert "$work/r.png" -crop 960x720+20+40 +repage "$work/inner.png"
convert "$work/inner.png" -sample 320x240 -sample 960x720 "$work/inner2.png"
diff=$(compare -metric AE "$work/inner.png" "$work/inner2.png" null: 2>&1)
[ "$diff" = "0" ] || fail "the picture is not 3x pixel for pixel after resizing ($diff pixels differ)"
lit=$(convert "$work/inner.png" -colorspace gray -threshold 4% -format '%[fx:mean]' info:)
awk -v v="$lit" 'BEGIN { exit !(v > 0.5) }' || fail "the picture is mostly black after resizing: $lit"
for border in 20x800+0+0 20x800+980+0 1000x40+0+0 1000x40+0+760; do
    max=$(convert "$work/r.png" -crop "$border" +repage -format '%[fx:maxima]' info:)
    [ "$max" = "0" ] || fail "the border $border is not black ($max)"
done
echo "resized to 1000x800: 3x at (20, 40), black borders"
xdotool windowsize --sync "$win" 960 720 2>/dev/null || xdotool windowsize "$win" 960 720
sleep 0.3

# ---- into the level, where things move ----
# The intro holds a still picture for a few seconds, longer when the game
# runs slowly (the sanitized build on a busy machine): wait for the level by
# the clock rather than for a fixed time.
xdotool key Return
sleep 4
xdotool windowfocus --sync "$win" 2>/dev/null
deadline=$(( $(now_ms) + 30000 ))
while :; do
    m1=$(shot); sleep 0.4; m2=$(shot)
    diff=$(compare -metric AE "$m1" "$m2" null: 2>&1)
    [ "$diff" != "0" ] && break
    [ "$(now_ms)" -lt "$deadline" ] || fail "nothing moves in the level"
done

# ---- Pause: the game stops under the settings, Pause again and it goes on ----
xdotool key Pause
sleep 0.5
import -window "$win" "$work/p1.png"
s1=$(shot)
sleep 1
import -window "$win" "$work/p2.png"
s2=$(shot)
diff=$(compare -metric AE "$work/p1.png" "$work/p2.png" null: 2>&1)
[ "$diff" = "0" ] || fail "the window changed while paused ($diff pixels)"
diff=$(compare -metric AE "$s1" "$s2" null: 2>&1)
[ "$diff" = "0" ] || fail "the game's picture changed while paused ($diff pixels)"
# Shown: the game's picture darkened under the settings' lines.
convert "$work/p1.png" -sample 320x240 "$work/p1small.png"
shown=$(convert "$work/p1small.png" -colorspace gray -format '%[fx:mean]' info:)
gamemean=$(convert "$s1" -colorspace gray -format '%[fx:mean]' info:)
awk -v a="$shown" -v b="$gamemean" 'BEGIN {exit !(a < b * 0.6)}' || fail "no settings over the paused game ($shown against $gamemean)"
echo "paused: window and picture still, the settings over it"
xdotool key Pause
sleep 0.5
g1=$(shot); sleep 0.4; g2=$(shot)
diff=$(compare -metric AE "$g1" "$g2" null: 2>&1)
[ "$diff" != "0" ] || fail "the game did not go on after Pause again"
echo "went on after Pause again"

kill "$game" 2>/dev/null
wait "$game" 2>/dev/null
[ "$(ls "$work/pictures" | wc -l)" -ge 7 ] || fail "some screenshots are missing: $(ls "$work/pictures")"
echo "PASS"
