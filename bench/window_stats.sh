#!/bin/sh
# The real game in a window under Xvfb, against a bare SDL window with the
# same renderer.
#
#   bench/window_stats.sh BUILD_DIR [SECONDS] [RUNS] [SCALE] [RENDERER]
#
# SCALE (default 1) is the window's size in whole multiples of 320x240, the
# same for both programs. RENDERER is opengl (the default: Mesa's software
# OpenGL, llvmpipe, as this script has always measured) or software (SDL's
# own renderer, which the game chooses by itself on such a machine).
# Prints, for the bare window, the launch-to-first-present time (median of
# RUNS) and its peak memory; for the game, the same, then plays: Enter on the
# title, fire held down and the dragon weaving up and down for SECONDS, then
# Esc, Space, Esc to leave. The game's own figures (`--stats FILE`: frame
# work and thread CPU time per frame over the busiest minute, present
# intervals, process CPU use, peak memory, SDL copies and texture changes per
# frame) follow. Needs xvfb-run and xdotool.
set -eu
build=${1:?usage: window_stats.sh BUILD_DIR [SECONDS] [RUNS] [SCALE] [RENDERER]}
secs=${2:-60}
runs=${3:-5}
scale=${4:-1}
renderer=${5:-opengl}
bare_flag=""
[ "$renderer" = software ] && bare_flag=--software
build=$(cd "$build" && pwd)
if [ -z "${ZAVOK_IN_XVFB:-}" ]; then
    ZAVOK_IN_XVFB=1 exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$build" "$secs" "$runs" "$scale" "$renderer"
fi
export LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

now() { date +%s%N; }
median() { sort -n | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }

# ---- the bare window
: > "$tmp/bare"
i=0
while [ $i -lt "$runs" ]; do
    t0=$(now)
    "$build/bench/bare_window" "$scale" $bare_flag > "$tmp/out"
    first=$(awk '/^first-present/ {print $2}' "$tmp/out")
    echo $(( (first - t0) / 1000 )) >> "$tmp/bare"
    i=$((i + 1))
done
bare_us=$(median < "$tmp/bare")
bare_rss=$(awk '/^peak-rss-kib/ {print $2}' "$tmp/out")
"$build/bench/bare_window" "$scale" --sprite $bare_flag > "$tmp/out"
sprite_rss=$(awk '/^peak-rss-kib/ {print $2}' "$tmp/out")
echo "bare_window launch_to_first_present_ms $(awk "BEGIN{print $bare_us/1000}") (median of $runs)"
echo "bare_window peak_rss_mib $(awk "BEGIN{print $bare_rss/1024}")"
echo "bare_window --sprite peak_rss_mib $(awk "BEGIN{print $sprite_rss/1024}")"

# ---- the game: start-up only, RUNS times
: > "$tmp/game"
i=0
while [ $i -lt "$runs" ]; do
    mkdir -p "$tmp/data$i"
    t0=$(now)
    "$build/zavok" --renderer="$renderer" --scale "$scale" --stats "$tmp/s$i" --no-autopause --data-dir "$tmp/data$i" &
    pid=$!
    wid=$(xdotool search --sync --onlyvisible --name ZAVOK | tail -n 1)
    sleep 1
    xdotool windowfocus "$wid" key Escape || kill $pid
    wait $pid || true
    first=$(awk '/^first_present_realtime_ns/ {print $2}' "$tmp/s$i")
    echo $(( (first - t0) / 1000 )) >> "$tmp/game"
    i=$((i + 1))
done
game_us=$(median < "$tmp/game")
echo "zavok launch_to_first_present_ms $(awk "BEGIN{print $game_us/1000}") (median of $runs)"
echo "launch ratio zavok/bare $(awk "BEGIN{printf \"%.2f\", $game_us/$bare_us}")"

# ---- the game: a played stretch
mkdir -p "$tmp/data"
"$build/zavok" --renderer="$renderer" --scale "$scale" --stats "$tmp/stats" --no-autopause --data-dir "$tmp/data" &
pid=$!
wid=$(xdotool search --sync --onlyvisible --name ZAVOK | tail -n 1)
sleep 1
xdotool windowfocus "$wid"
xdotool key Return
sleep 3
xdotool keydown space
end=$(( $(date +%s) + secs ))
dir=up
key=Up
while [ "$(date +%s)" -lt $end ]; do
    xdotool keydown $key
    sleep 0.6
    xdotool keyup $key
    if [ $dir = up ]; then dir=down key=Down; else dir=up key=Up; fi
done
xdotool keyup space key Escape
sleep 1
xdotool key space
sleep 1
xdotool key Escape
wait $pid || true
echo "zavok played ${secs}s:"
cat "$tmp/stats"
echo "peak memory ratio zavok/bare $(awk -v b="$bare_rss" '/^peak_rss_mib/ {printf "%.2f", $2*1024/b}' "$tmp/stats")"
echo "peak memory ratio zavok/bare --sprite $(awk -v b="$sprite_rss" '/^peak_rss_mib/ {printf "%.2f", $2*1024/b}' "$tmp/stats")"
