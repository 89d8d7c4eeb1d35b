#!/bin/sh
# Runs bench/frame_parts under Xvfb with the software OpenGL renderer for the
# frame as the game draws it, as it drew it before, and with each part
# changed or left out, RUNS times each in turn; prints the median CPU and
# wall time per frame of each.
#
#   bench/frame_parts.sh BUILD_DIR [RUNS]
set -eu
build=${1:?usage: frame_parts.sh BUILD_DIR [RUNS]}
runs=${2:-5}
build=$(cd "$build" && pwd)
if [ -z "${ZAVOK_IN_XVFB:-}" ]; then
    ZAVOK_IN_XVFB=1 exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$build" "$runs"
fi
export LIBGL_ALWAYS_SOFTWARE=1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
set -- "now" "before:whole-rocks sky-blended line-scanlines" "line-scanlines" "whole-rocks" "sky-blended" \
    "no-scanlines" "no-sky" "no-rocks" "no-sprites" "no-window-copy"
i=0
while [ $i -lt "$runs" ]; do
    n=0
    for v in "$@"; do
        parts=${v#*:}
        [ "$parts" = now ] && parts=
        # shellcheck disable=SC2086
        "$build/bench/frame_parts" $parts > "$tmp/out"
        awk '/^cpu_us_per_frame/ {print $2}' "$tmp/out" >> "$tmp/cpu$n"
        awk '/^wall_us_per_frame/ {print $2}' "$tmp/out" >> "$tmp/wall$n"
        n=$((n + 1))
    done
    i=$((i + 1))
done
median() { sort -n "$1" | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }
printf '%-48s %12s %12s\n' "frame (median of $runs)" "cpu us" "wall us"
n=0
for v in "$@"; do
    printf '%-48s %12s %12s\n' "${v%%:*}" "$(median "$tmp/cpu$n")" "$(median "$tmp/wall$n")"
    n=$((n + 1))
done
