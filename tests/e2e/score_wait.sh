#!/bin/bash
# The real program in a private X server, its best-score file locked by
# another game that is saving on a slow disk: the lock is held for as long as
# this script likes, and the holder's count goes up every 0.2 s as a saving
# game's does. The window never waits for it: GAME OVER shows, Space leads to
# the title, Esc closes the window, all while the other game still saves.
# The program then ends only once the other game has let go and its own
# record is saved, with nothing on stderr and status 0.
# Usage: score_wait.sh <zavok>
set -u
zavok=$(realpath "$1")
source "$(dirname "$0")/common.bash"

require Xvfb xdotool import convert flock od
start_xvfb 1024x768x24 -ardelay 10000
export SDL_AUDIODRIVER=dummy

run="$work/run"
mkdir "$run"
# A best score below any game's (-1): whatever this game scores is a record.
printf '\377\377\377\377' >"$run/Scores.dat"
best() { od -An -t d4 "$run/Scores.dat" | tr -d ' '; }

# The other game: takes the lock, then raises its count (the lock file's
# first bytes) every 0.2 s until told to stop.
(
    exec 9<>"$run/Scores.dat.lock"
    flock -x 9 || exit 1
    : >"$work/held"
    i=0
    while [ ! -e "$work/stop" ]; do
        i=$((i + 1))
        printf '%08d' "$i" 1<>"$run/Scores.dat.lock"
        sleep 0.2
    done
) &
holder=$!
pids+=($holder)
deadline=$(( $(now_ms) + 30000 ))
while [ ! -e "$work/held" ] && [ "$(now_ms)" -lt "$deadline" ]; do sleep 0.05; done
[ -e "$work/held" ] || fail "the other game did not get the lock"

(cd "$run" && exec "${game_env[@]}" "$zavok" --no-autopause) >"$work/out" 2>"$work/err" &
game=$!
pids+=($game)
find_window "$game" || fail "no window called ZAVOK appeared: $(cat "$work/err")"
xdotool windowfocus --sync "$win" 2>/dev/null || xdotool windowfocus "$win"

# lit: the share of the window that is not black.
lit() {
    import -window "$win" "$work/shot.png" 2>/dev/null || { echo -1; return; }
    convert "$work/shot.png" -colorspace gray -threshold 4% -format '%[fx:mean]' info:
}
# wait_for_screen dark|bright WHAT: polls the window for 30 s at most.
wait_for_screen() {
    local deadline=$(( $(now_ms) + 30000 )) v
    while [ "$(now_ms)" -lt "$deadline" ]; do
        v=$(lit)
        if [ "$1" = dark ]; then awk -v v="$v" 'BEGIN { exit !(v >= 0 && v < 0.2) }' && return 0
        else awk -v v="$v" 'BEGIN { exit !(v > 0.5) }' && return 0; fi
        sleep 0.2
    done
    fail "$2 did not show within 30 s while the other game held the lock (lit share $v)"
}

wait_for_screen bright "the title"
xdotool key Return
sleep 4  # the level intro, then the level
xdotool key Escape
t0=$(now_ms)
wait_for_screen dark "GAME OVER"
echo "GAME OVER shown $(( $(now_ms) - t0 )) ms after Esc, the lock still held"
xdotool key space
wait_for_screen bright "the title after GAME OVER"
echo "the title shown $(( $(now_ms) - t0 )) ms after Esc, the lock still held"
[ "$(best)" = "-1" ] || fail "the record was written while another game held the lock: $(best)"

# Esc on the title: the window goes at once, the program stays to save.
xdotool key Escape
deadline=$(( $(now_ms) + 30000 ))
while xdotool search --all --pid "$game" --name '^ZAVOK$' >/dev/null 2>&1 && [ "$(now_ms)" -lt "$deadline" ]; do sleep 0.1; done
xdotool search --all --pid "$game" --name '^ZAVOK$' >/dev/null 2>&1 && fail "the window did not close"
kill -0 "$game" 2>/dev/null || fail "the program ended before its record was saved: $(cat "$work/err")"
echo "window closed; the program waits to save its record"

: >"$work/stop"
wait "$holder"
( sleep 60; kill "$game" 2>/dev/null ) &
watchdog=$!
pids+=($watchdog)
wait "$game"
status=$?
kill "$watchdog" 2>/dev/null
[ "$status" -eq 0 ] || fail "status $status: $(cat "$work/err")"
[ ! -s "$work/err" ] || fail "something was said on stderr: $(cat "$work/err")"
[ "$(best)" -ge 0 ] || fail "the record was not saved: Scores.dat holds $(best)"
echo "saved $(best) once the other game let go; status 0, nothing on stderr"
echo "PASS"
