#!/usr/bin/env bash
# End to end: zavok-headless plays whole games from scripted input, keeps the
# best score in Scores.dat, and refuses bad command lines and input.
# Usage: headless.sh <zavok> <zavok-headless>
set -u
ZAVOK=$(realpath "$1")
HEADLESS=$(realpath "$2")
REPLAYS=$(realpath "$(dirname "$0")/../replays")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
field() { # field NAME LINE: the value of a top-level number or string field
    printf '%s\n' "$2" | grep -o "\"$1\":[^,}]*" | head -n 1 | cut -d: -f2
}
le32() { od -An -tx1 "$1" | tr -d ' \n'; }

# ---- a fixed number of frames: one JSON object per line ----
"$HEADLESS" --frames 300 --dump - >frames.jsonl
status=$?
[ "$status" -eq 0 ] || fail "--frames 300 exited with $status"
[ "$(wc -l <frames.jsonl)" -eq 300 ] || fail "--frames 300 printed $(wc -l <frames.jsonl) lines"
[ "$(field frame "$(sed -n 300p frames.jsonl)")" = 300 ] || fail "the last line is not frame 300"
[ "$(field ms "$(sed -n 60p frames.jsonl)")" = 2000 ] || fail "60 flips from 1000 ms should read 2000 ms"
if command -v jq >/dev/null; then
    jq -e . frames.jsonl >/dev/null || fail "the dump is not valid JSON Lines"
fi

# ---- a whole game with a score, then a game without one ----
# PLAY; fire, climb, let go; Esc to game over; Space to the title; Esc.
cat >game1.txt <<'EOF'
# seed 1
1 tap enter
152 down space
240 down up
290 up up
1300 tap esc
1302 tap space
1304 tap esc
EOF
"$HEADLESS" --input game1.txt --frames 5000 --dump game1.jsonl
status=$?
[ "$status" -eq 0 ] || fail "the first game exited with $status"
last=$(tail -n 1 game1.jsonl)
[ "$last" = '{"frame":1304,"exit":0}' ] || fail "the first game ended with: $last"
over=$(sed -n 1301p game1.jsonl)
[ "$(field screen "$over")" = '"gameover"' ] || fail "frame 1301 is not the game-over screen"
score=$(field score "$over")
[ "${score:-0}" -gt 0 ] || fail "the first game scored nothing"
[ "$(field bestScore "$over")" = "$score" ] || fail "a first score is not the best score"
[ -f Scores.dat ] || fail "no Scores.dat after a new record"
[ "$(stat -c %s Scores.dat 2>/dev/null)" = 4 ] || fail "Scores.dat is not 4 bytes"
expected=$(printf '%02x%02x%02x%02x' $((score & 255)) $(((score >> 8) & 255)) $(((score >> 16) & 255)) $(((score >> 24) & 255)))
[ "$(le32 Scores.dat)" = "$expected" ] || fail "Scores.dat holds $(le32 Scores.dat), not $expected"

# The same input plays the same game.
"$HEADLESS" --input game1.txt --frames 5000 --dump again.jsonl
cmp -s game1.jsonl again.jsonl || fail "two runs of one input differ"

# A game without a score shows the best score from the file and leaves it alone.
cp Scores.dat before.dat
printf '1 tap enter\n200 tap esc\n203 tap space\n205 tap esc\n' | "$HEADLESS" --input - --frames 5000 --dump - >game2.jsonl
over=$(sed -n 201p game2.jsonl)
[ "$(field score "$over")" = 0 ] || fail "the second game scored"
[ "$(field bestScore "$over")" = "$score" ] || fail "the best score was not read back from Scores.dat"
cmp -s Scores.dat before.dat || fail "Scores.dat changed without a record"

# Scores.dat as a directory: one line on standard error, the game goes on.
rm -f Scores.dat
mkdir Scores.dat
"$HEADLESS" --input game1.txt --frames 5000 --dump dir.jsonl 2>dir.err
status=$?
[ "$status" -eq 0 ] || fail "with a directory named Scores.dat the game exited with $status"
[ "$(tail -n 1 dir.jsonl)" = '{"frame":1304,"exit":0}' ] || fail "with a directory named Scores.dat the game did not reach its end"
[ "$(wc -l <dir.err)" -eq 1 ] || fail "a failed save should say so in one line, not: $(cat dir.err)"
[ -d Scores.dat ] || fail "the directory named Scores.dat was touched"
rmdir Scores.dat

# ---- bad command lines and input ----
expect_refusal() { # expect_refusal TEXT-ON-STDERR ARGS... (input on stdin)
    local says=$1
    shift
    "$HEADLESS" "$@" >refused.out 2>refused.err
    local st=$?
    [ "$st" -eq 2 ] || fail "'$*' exited with $st, not 2"
    grep -q -- "$says" refused.err || fail "'$*' did not say '$says': $(cat refused.err)"
    [ -s refused.out ] && fail "'$*' printed frames"
    return 0
}
expect_refusal "--bogus" --bogus </dev/null
expect_refusal "--frames" --frames </dev/null
expect_refusal "--seed" --seed -4 </dev/null
expect_refusal "line 3" --input - --dump - <<<$'1 tap enter\n\n3 tap nowhere\n'
expect_refusal "line 1" --input - --dump - <<<'99999999999999999999999999 tap esc'
head -c 4096 "$HEADLESS" >junk.bin
expect_refusal "line" --input junk.bin --dump -

# ---- a dump needs an end, and stops at the first write that fails ----
# (Each under a time limit: a run that goes on for ever fails as 124.)
one_line() { # one_line STATUS WANTED-STATUS TEXT FILE: the run ended so, with TEXT as its one line
    [ "$1" -eq "$2" ] || fail "$3: status $1, not $2 (124: it ran on)"
    [ "$(wc -l <"$4")" -eq 1 ] || fail "$3: not one line: $(head -3 "$4")"
    grep -q -- "$3" "$4" || fail "expected '$3', got: $(cat "$4")"
}
# (Into /dev/null: a run that went on would fill no disk.)
timeout 120 "$HEADLESS" --dump /dev/null </dev/null >/dev/null 2>endless.err
one_line $? 2 "a dump needs an end: give --frames N, or an input whose last event is 'quit'" endless.err
# The credits wait for Esc: a replay that ends there does not end the program.
timeout 120 "$HEADLESS" --input "$REPLAYS/win.txt" --dump /dev/null >/dev/null 2>endless.err
one_line $? 2 "a dump needs an end" endless.err
timeout 120 "$HEADLESS" --frames 100000000 --dump /dev/full 2>full.err
one_line $? 1 "cannot write the dump '/dev/full': No space left on device" full.err
printf '1 tap enter\n900 quit\n' | timeout 120 "$HEADLESS" --input - --draws --dump /dev/full 2>full.err
one_line $? 1 "cannot write the dump '/dev/full': No space left on device" full.err

# ---- replays that cannot be read: refused at once, saying why ----
mkfifo fifo  # nothing writes to it
mkdir folder
for case in "fifo|it is empty" "/dev/zero|it is a device, not a file" "folder|it is a folder" \
            "missing.txt|it does not exist"; do
    file=${case%%|*}
    why=${case#*|}
    timeout 60 "$HEADLESS" --verify "$file" >/dev/null 2>replay.err
    one_line $? 2 "zavok-headless: cannot read the replay '$file': $why" replay.err
    # The window's program refuses it the same way, before it opens a window.
    timeout 60 "$ZAVOK" --replay "$file" >/dev/null 2>replay.err
    one_line $? 2 "zavok: cannot read the replay '$file': $why" replay.err
done
# A file the player may not read (as root, every read is allowed: the check
# runs as the user nobody, who may not even enter this folder).
printf '# zavok replay 1\n' >locked.txt
chmod 000 locked.txt
as_player=()
[ "$(id -u)" -eq 0 ] && as_player=(setpriv --reuid=65534 --regid=65534 --clear-groups)
"${as_player[@]}" timeout 60 "$HEADLESS" --verify locked.txt >/dev/null 2>replay.err
one_line $? 2 "zavok-headless: cannot read the replay 'locked.txt': permission denied" replay.err
truncate -s 2G sparse.txt
timeout 60 "$HEADLESS" --verify sparse.txt >/dev/null 2>replay.err
one_line $? 2 "cannot read the replay 'sparse.txt': it is larger than 16 MiB" replay.err

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "headless end-to-end: all checks passed"
