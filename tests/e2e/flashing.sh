#!/bin/bash
# --reduce-flashing, on a whole game that reaches the boss (the kept replay
# win.txt): the headless game's state is the same byte for byte with and
# without it, only the sky's drawings during the flicker differ; and the real
# program in a private X server, playing the replay, shows the sky plain,
# then in one steady shade through the flicker, then red, never jumping.
# The replay is played at the game's speed: this takes over two minutes.
# Usage: flashing.sh <zavok> <zavok-headless>
set -u
zavok=$(realpath "$1")
headless=$(realpath "$2")
source "$(dirname "$0")/common.bash"
source_dir=$(realpath "$(dirname "$0")/../..")
replay=$source_dir/tests/replays/win.txt
cd "$work" || exit 1

# ---- headless: the same game, only the flicker's drawings differ ----
"$headless" --verify "$replay" --dump plain.jsonl >/dev/null || fail "win.txt does not verify"
"$headless" --verify "$replay" --dump steady.jsonl --reduce-flashing >/dev/null ||
    fail "win.txt does not verify with --reduce-flashing"
cmp plain.jsonl steady.jsonl || fail "--reduce-flashing changed the headless dump"
echo "headless dump: $(wc -l <plain.jsonl) frames, the same with --reduce-flashing"
# With the drawings, from a little before the flicker: a line differs only
# where the sky's shade was drawn, a frame whose scenery pass saw levelFrame
# 7301 to 7500 (the dump's levelFrame is one more, counted after the frame).
"$headless" --verify "$replay" --draws --from 7400 --dump plain-draws.jsonl >/dev/null
"$headless" --verify "$replay" --draws --from 7400 --dump steady-draws.jsonl --reduce-flashing >/dev/null
differing=$(paste plain-draws.jsonl steady-draws.jsonl | awk -F '\t' '$1 != $2 {print $1}' |
    grep -o '"levelFrame":[0-9]*' | cut -d: -f2)
[ -n "$differing" ] || fail "--reduce-flashing changed no drawing"
read -r first last count < <(sort -n <<<"$differing" | awk 'NR == 1 {f = $1} {l = $1; n++} END {print f, l, n}')
[ "$first" -ge 7302 ] && [ "$last" -le 7501 ] || fail "drawings differ outside the flicker: frames $first to $last"
[ "$count" -gt 100 ] || fail "only $count of the flicker's 200 frames were drawn differently"
echo "headless drawings: $count frames differ, all in the flicker ($first to $last)"

# ---- the window ----
require Xvfb xdotool import convert
start_xvfb 640x480x24
# How much of the sky's blue a picture shows against its red, over the band
# between the HUD and the rocks, which holds every column of the sky picture
# however far it has scrolled (the tint keeps red and scales green and blue
# alike); and how bright its red is.
measure='%[fx:mean.b/mean.r] %[fx:mean.r]\n'
read -r sky_ratio _ < <(convert "$source_dir/assets/Sky7.png" -crop 320x180+0+30 +repage -format "$measure" info:)

SDL_AUDIODRIVER=dummy "${game_env[@]}" "$zavok" --window --scale 1 --no-autopause --reduce-flashing \
    --replay "$replay" >game.out 2>game.err &
game=$!
pids+=($game)
find_window "$game" || fail "no window: $(cat game.err)"
started=$(now_ms)
# The game cannot run ahead of 60 frames a second: the flicker (from frame
# 7453 of the replay) is not shown before two minutes have passed.
sleep 115
# The window's sky, as often as the machine lets us look (a few times a
# second): plain, the steady shade, red, the flicker's lighter shade, or
# something in between; until the credits (a dark screen) follow the boss.
samples=()
deadline=$(( started + 900000 ))
while kill -0 "$game" 2>/dev/null && [ "$(now_ms)" -lt "$deadline" ]; do
    ratio= red=
    read -r ratio red < <(import -silent -window "$win" -crop 320x180+0+30 +repage -format "$measure" info: 2>/dev/null)
    [ -n "${red:-}" ] || continue
    shade=$(awk -v r="$ratio" -v s="$sky_ratio" -v red="$red" 'BEGIN {
        v = r / s
        if (red < 0.15) print "dark"
        else if (v > 0.9) print "plain"
        else if (v > 0.7) print "light"
        else if (v > 0.45) print "steady"
        else if (v < 0.15) print "red"
        else print "between" }')
    [ "$shade" = dark ] && break
    samples+=("$shade")
done
[ ${#samples[@]} -gt 0 ] || fail "no screenshot taken: $(cat game.err)"
# The shades in the order seen, each run of one shade written once.
order=$(printf '%s\n' "${samples[@]}" | uniq | paste -sd ' ')
steady=$(printf '%s\n' "${samples[@]}" | grep -c '^steady$')
echo "window: ${#samples[@]} samples: $order ($steady steady)"
[ "$order" = "plain steady red" ] || fail "the sky did not go plain, steady, red: $order"
# The flicker lasts 3.3 s; without the option a sample shows the steady
# shade by chance one time in three, so a run of them is no accident.
[ "$steady" -ge 3 ] || fail "the steady sky was seen in only $steady samples"
echo "PASS"
