#!/usr/bin/env bash
# Screenshots of the real game in a window under Xvfb, playing the golden
# replay tests/replays/win.txt and saving the game's picture (as F12 does)
# at chosen frames, so that every run (before and after a change of the
# pictures) shows the same moments:
#      1  the title screen, PLAY highlighted;
#   1403  day sky: triple flames, three enemy bullets, an explosion at its
#         largest, four fruit and a weapon item;
#   4996  day sky: two explosions, fruit and the triple flames;
#   7721  red boss sky: the boss's fan of 17 bullets, nine enemies, the stream;
#   7741  red boss sky: the same a third of a second later.
#
#   tools/review/screenshots.sh BUILD_DIR OUT_DIR
#
# Writes OUT_DIR/frame-N.png (320 x 240) and OUT_DIR/frame-N-x2.png (doubled,
# pixel-sharp). Needs Xvfb and ImageMagick's convert.
set -euo pipefail
build=$(cd "${1:?usage: screenshots.sh BUILD_DIR OUT_DIR}" && pwd)
out=${2:?usage: screenshots.sh BUILD_DIR OUT_DIR}
repo=$(cd "$(dirname "$0")/../.." && pwd)
frames=(1 1403 4996 7721 7741)
mkdir -p "$out"
out=$(cd "$out" && pwd)
work=$(mktemp -d)
xvfb= game=
cleanup() {
    [ -n "$game" ] && kill "$game" 2>/dev/null
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
for _ in $(seq 200); do [ -s "$work/display" ] && break; sleep 0.05; done
[ -s "$work/display" ] || { echo "Xvfb did not start" >&2; exit 1; }

args=()
for f in "${frames[@]}"; do args+=(--screenshot-at "$f"); done
mkdir -p "$work/pictures"
: >"$work/game.out"
DISPLAY=":$(cat "$work/display")" SDL_AUDIODRIVER=dummy XDG_PICTURES_DIR="$work/pictures" \
    "$build/zavok" --scale 2 --no-autopause --data-dir "$work/data" --replay "$repo/tests/replays/win.txt" \
    "${args[@]}" >"$work/game.out" &
game=$!
# The game goes on at the credits after the replay; stop it after the last picture.
while kill -0 "$game" 2>/dev/null && [ "$(grep -c '^frame ' "$work/game.out" || true)" -lt ${#frames[@]} ]; do
    sleep 0.5
done
kill "$game" 2>/dev/null || true
wait "$game" 2>/dev/null || true
game=
while read -r _ n path; do
    n=${n%:}
    mv "$path" "$out/frame-$n.png"
    convert "$out/frame-$n.png" -sample 200% "$out/frame-$n-x2.png"
    echo "$out/frame-$n.png"
done < <(grep '^frame ' "$work/game.out")
