#!/bin/bash
# The real program in a private X server records a game played with the
# keyboard; zavok-headless plays the recording back with every hash matching
# and the same way through the screens; the program plays it back in its
# window, deaf to the real keyboard, and catches a replay gone out of step.
# Usage: record.sh <zavok> <zavok-headless>
set -u
zavok=$(realpath "$1")
headless=$(realpath "$2")
source "$(dirname "$0")/common.bash"

require Xvfb xdotool
# No key repeat in the seconds a key is held: the recording holds the
# presses and releases the script made.
start_xvfb 1024x768x24 -ardelay 10000
export SDL_AUDIODRIVER=dummy

# start_game DIR ARGS...: the game in DIR; sets $game (its process) and $win.
start_game() {
    local dir=$1
    shift
    mkdir -p "$dir"
    (cd "$dir" && exec "${game_env[@]}" "$zavok" --no-autopause "$@") >"$dir/out" 2>"$dir/err" &
    game=$!
    pids+=($game)
    find_window "$game" || fail "no window called ZAVOK appeared: $(cat "$dir/err")"
    xdotool windowfocus --sync "$win" 2>/dev/null || xdotool windowfocus "$win"
    sleep 0.5
}
# finish SECONDS: waits for the game to end by itself; sets $status.
finish() {
    ( sleep "$1"; kill "$game" 2>/dev/null ) &
    local watchdog=$!
    pids+=($watchdog)
    wait "$game"
    status=$?
    kill "$watchdog" 2>/dev/null
}

# ---- a game recorded ----
# PLAY; the level intro; flying right and firing, then climbing; Esc for
# game over; Space to the title; Esc to leave. Long enough for a state hash
# (every 300 frames) even when the sanitized build runs at half speed: the
# dragon idles a while before Esc.
start_game "$work/rec" --record rec.txt
xdotool key Return
sleep 3.5
xdotool keydown Right keydown space
sleep 2
xdotool keyup Right keydown Up
sleep 1.5
xdotool keyup Up keyup space
sleep 2.5
xdotool key Escape
sleep 1
xdotool key space
sleep 1
xdotool key Escape
finish 10
[ "$status" -eq 0 ] || fail "the recording game ended with status $status: $(cat "$work/rec/err")"
rec="$work/rec/rec.txt"
[ -s "$rec" ] || fail "no recording written"
[ "$(sed -n 1p "$rec")" = "# zavok replay 1" ] || fail "the recording does not start with its header: $(head -3 "$rec")"
sed -n 2p "$rec" | grep -Eq '^# seed [0-9]+$' || fail "no seed on line 2: $(sed -n 2p "$rec")"
sed -n 3p "$rec" | grep -Eq '^# version [0-9]+\.[0-9]+\.[0-9]+$' || fail "no version on line 3: $(sed -n 3p "$rec")"
[ "$(sed -n 4p "$rec")" = "# best 0" ] || fail "line 4 is not the best score the game started with: $(sed -n 4p "$rec")"
tail -n 1 "$rec" | grep -Eq '^[0-9]+ end [0-9a-f]{16}$' || fail "the recording does not end with its end line: $(tail -n 1 "$rec")"
for event in ' down right$' ' up right$' ' down space$' ' down up$' ' (tap|down) esc$' ' hash [0-9a-f]{16}$'; do
    grep -Eq -- "$event" "$rec" || fail "the recording has no line matching '$event'"
done
echo "recorded $(grep -c '' "$rec") lines, $(grep -c ' hash ' "$rec") hash lines"

# ---- played back headless ----
mkdir "$work/verify"
(cd "$work/verify" && "$headless" --verify "$rec" --dump dump.jsonl) >"$work/verify/out" 2>"$work/verify/err"
status=$?
[ "$status" -eq 0 ] || fail "--verify ended with $status: $(cat "$work/verify/err")"
verified=$(head -n 1 "$work/verify/out")
[ "$(sed -n '2,$p' "$work/verify/out")" = "the best score 0 of the header is the player's claim, not checked: a replay proves that its inputs give this game, not who played it" ] ||
    fail "after its summary, --verify said: $(sed -n '2,$p' "$work/verify/out")"
echo "$verified"
[[ "$verified" =~ ^verified:\ frames\ ([0-9]+)\ screen\ exit\ score\ [0-9]+\ lives\ [0-9-]+\ levelFrame\ [0-9]+\ hash\ [0-9a-f]{16}$ ]] ||
    fail "unexpected report: $verified"
frames=${BASH_REMATCH[1]}
last_line=$(tail -n 1 "$rec" | cut -d' ' -f1)
[ "$frames" = "$last_line" ] || fail "verified $frames frames, but the recording ends at frame $last_line"
[ "$(tail -n 1 "$work/verify/dump.jsonl")" = "{\"frame\":$frames,\"exit\":0}" ] || fail "the replay did not end the program"
# The screens in the order they ran: title, intro, level, game over, title.
path=$(grep -o '"screen":"[a-z]*"' "$work/verify/dump.jsonl" | cut -d'"' -f4 | uniq | tr '\n' ' ')
echo "screens: $path"
[ "$path" = "title intro level gameover title " ] || fail "the replay went through: $path"

# ---- played back in the window: the real keyboard does not count ----
# A player's higher best score where it is played back changes nothing and is
# left as it is; the replay plays against the best score it carries.
cp "$rec" "$work/replay.txt"
mkdir -p "$work/replay"
printf '\x3f\x42\x0f\x00' >"$work/replay/Scores.dat"
cp "$work/replay/Scores.dat" "$work/best-before"
start_game "$work/replay" --replay "$work/replay.txt"
# Into the level, Esc would end the game at once and put it out of step.
sleep 4.5
xdotool key Escape
xdotool key Escape
finish $(( frames / 30 + 10 ))
[ "$status" -eq 0 ] || fail "the window replay ended with status $status: $(cat "$work/replay/err")"
[ -s "$work/replay/err" ] && fail "the window replay complained: $(cat "$work/replay/err")"
# It says what it cannot prove: the best score of its header (this game never
# reached the credits).
[ "$(cat "$work/replay/out")" = "the best score 0 of the header is the player's claim, not checked: a replay proves that its inputs give this game, not who played it" ] ||
    fail "the window replay said: $(cat "$work/replay/out")"
cmp -s "$work/replay/Scores.dat" "$work/best-before" || fail "the window replay changed the best-score file"
[ "$(LC_ALL=C ls "$work/replay")" = "$(printf 'Scores.dat\nerr\nout')" ] || fail "the window replay left files: $(ls "$work/replay")"

# ---- a replay out of step, in the window ----
first_hash=$(grep -m1 ' hash ' "$rec" | cut -d' ' -f1)
sed -E "0,/ hash /s/ hash [0-9a-f]{16}$/ hash 0123456789abcdef/" "$rec" >"$work/bad.txt"
start_game "$work/bad" --replay "$work/bad.txt"
finish $(( first_hash / 60 + 10 ))
[ "$status" -eq 3 ] || fail "a tampered replay ended with status $status"
grep -q "replay out of step at frame $first_hash" "$work/bad/err" || fail "no out-of-step message: $(cat "$work/bad/err")"

# A replay cut short is refused before any window opens: it cannot be
# checked to its end.
head -n -1 "$rec" >"$work/cut.txt"
"${game_env[@]}" "$zavok" --replay "$work/cut.txt" >"$work/out" 2>"$work/err"
[ $? -eq 3 ] || fail "a replay without its end line was not refused with status 3"
grep -q "replay truncated" "$work/err" || fail "the refusal does not say the replay is truncated: $(cat "$work/err")"

# A recording that cannot be written stops the game before it starts.
started=$(now_ms)
SDL_VIDEODRIVER=offscreen timeout 60 "${game_env[@]}" "$zavok" --record /dev/full >"$work/out" 2>"$work/err"
status=$?
[ "$status" -eq 1 ] || fail "--record /dev/full ended with status $status (124: it played on)"
[ "$(wc -l <"$work/err")" -eq 1 ] || fail "--record /dev/full: expected one line, got: $(cat "$work/err")"
grep -q "cannot write the recording /dev/full: No space left on device" "$work/err" ||
    fail "--record /dev/full: $(cat "$work/err")"
echo "--record /dev/full: status 1 after $(( $(now_ms) - started )) ms: $(cat "$work/err")"

# A replay that cannot be read is refused before any window opens.
printf '# seed 4\n1 tap enter\n' >"$work/plain.txt"
"${game_env[@]}" "$zavok" --replay "$work/plain.txt" >"$work/out" 2>"$work/err"
[ $? -eq 2 ] || fail "a replay without its header was not refused with status 2"
grep -q "line 1" "$work/err" || fail "the refusal does not name the line: $(cat "$work/err")"
echo "PASS"
