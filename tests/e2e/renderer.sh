#!/bin/bash
# The renderer the real program draws with, in a private X server whose
# OpenGL is Mesa's llvmpipe (drawn on the processor): chosen by itself and by
# --renderer, named by --version --verbose and on stderr with --verbose; on
# the software renderer Mesa and LLVM are never loaded into the game. On
# both renderers the window shows the picture pixel for pixel, and F11 on a
# server without a window manager (where the full-screen request changes
# nothing) leaves the picture as it was, not a corner of a larger one; a
# window of another size shows it letterboxed; and the two renderers show
# the same title.
# Usage: renderer.sh <zavok> [<zavok-headless>]
set -u
zavok=$(realpath "$1")
source "$(dirname "$0")/common.bash"

# ---- the command line ----
for r in opengl software; do
    out=$("$zavok" --renderer="$r" --version --verbose 2>&1) || fail "--renderer=$r --version --verbose failed: $out"
    grep -qx "renderer: $r (asked for)" <<<"$out" || fail "--renderer=$r --version --verbose printed: $out"
done
"$zavok" --renderer=vulkan >"$work/out" 2>"$work/err"
[ $? -eq 2 ] || fail "--renderer=vulkan should end with status 2"
grep -q "auto, opengl or software, not 'vulkan'" "$work/err" || fail "--renderer=vulkan: $(cat "$work/err")"
grep -q -- "--renderer NAME" <("$zavok" --help) || fail "--help does not mention --renderer"

require Xvfb xdotool import convert compare identify
start_xvfb 1280x1024x24
export SDL_AUDIODRIVER=dummy
out=$("$zavok" --version --verbose 2>&1)
echo "auto: $out"
grep -q "^renderer: software (OpenGL here is llvmpipe" <<<"$out" || fail "auto did not see llvmpipe: $out"

# mesa_in PID: the names of Mesa's and LLVM's libraries mapped into PID.
mesa_in() { grep -oE '[^/ ]*(LLVM|_dri\.so|GLX_mesa|EGL_mesa|gallium)[^/ ]*$' "/proc/$1/maps" | sort -u | tr '\n' ' '; }

# try NAME ENV... -- ARGS...: the game started in its own folder with
# --verbose (ENV before it, for the preload of the sanitizer build), its
# window found; sets $game and $win.
try() {
    local name=$1
    shift
    local envs=()
    while [ "$1" != "--" ]; do envs+=("$1"); shift; done
    shift
    mkdir -p "$work/$name"
    (cd "$work/$name" && exec "${envs[@]}" "$zavok" --scale 2 --no-autopause --verbose "$@") \
        >"$work/$name/out" 2>"$work/$name/err" &
    game=$!
    pids+=($game)
    find_window "$game" || fail "$name: no window called ZAVOK appeared: $(cat "$work/$name/err")"
    sleep 2
    xdotool windowfocus --sync "$win" 2>/dev/null
}

# The picture on the screen: 2x pixel for pixel, the same before and after
# F11 and after F11 again (the title stands still).
check_window() {
    local name=$1 i lit diff
    # The first picture can come late (the sanitized build on a busy
    # machine, OpenGL's pixel programs compiled on the processor): wait for
    # it by the clock.
    local deadline=$(( $(now_ms) + 30000 ))
    while :; do
        import -window "$win" "$work/$name/s0.png" || fail "$name: no screenshot"
        lit=$(convert "$work/$name/s0.png" -colorspace gray -threshold 4% -format '%[fx:mean]' info:)
        awk -v v="$lit" 'BEGIN { exit !(v > 0.5) }' && break
        [ "$(now_ms)" -lt "$deadline" ] || fail "$name: the window is mostly black ($lit)"
        sleep 0.5
    done
    for i in 1 2; do
        xdotool key F11; sleep 1.5
        import -window "$win" "$work/$name/s$i.png" || fail "$name: no screenshot"
    done
    convert "$work/$name/s0.png" -sample 320x240 -sample 640x480 "$work/$name/re.png"
    diff=$(compare -metric AE "$work/$name/s0.png" "$work/$name/re.png" null: 2>&1)
    [ "$diff" = "0" ] || fail "$name: the picture is not 2x pixel for pixel ($diff pixels differ)"
    for i in 1 2; do
        diff=$(compare -metric AE "$work/$name/s0.png" "$work/$name/s$i.png" null: 2>&1)
        [ "$diff" = "0" ] || fail "$name: after F11 ($i) the window shows another picture ($diff pixels differ)"
    done
    echo "$name: 2x pixel for pixel, the same after F11 without a window manager"

    # A window of no whole multiple: the largest whole scale that fits
    # (2x), centred, the rest black, and the same picture within it.
    xdotool windowsize --sync "$win" 700 540 2>/dev/null || xdotool windowsize "$win" 700 540
    sleep 1.5
    import -window "$win" "$work/$name/box.png" || fail "$name: no screenshot of the resized window"
    local size
    size=$(identify -format '%wx%h' "$work/$name/box.png")
    [ "$size" = 700x540 ] || fail "$name: the window did not take the size asked for ($size)"
    convert "$work/$name/box.png" -crop 640x480+30+30 +repage "$work/$name/inner.png"
    diff=$(compare -metric AE "$work/$name/s0.png" "$work/$name/inner.png" null: 2>&1)
    [ "$diff" = "0" ] || fail "$name: the letterboxed picture is not the 2x picture centred ($diff pixels differ)"
    convert "$work/$name/box.png" -fill black -draw "rectangle 30,30 669,509" "$work/$name/rim.png"
    lit=$(convert "$work/$name/rim.png" -colorspace gray -format '%[fx:maxima]' info:)
    [ "$lit" = "0" ] || fail "$name: the borders around the letterboxed picture are not black ($lit)"
    echo "$name: at 700x540 the 2x picture centred with black borders"
}

# same_picture A B: the two renderers' windows show the same picture, up to
# the rounding of blends that docs/performance.md allows: no channel of any
# pixel of the title differs by more than 4 steps of 255.
same_picture() {
    local diff="$work/$1-$2.png" largest far
    convert "$work/$1/s0.png" "$work/$2/s0.png" -compose difference -composite \
        -channel RGB -separate -evaluate-sequence max "$diff" || fail "cannot compare $1 with $2"
    largest=$(convert "$diff" -format '%[fx:round(maxima*255)]' info:)
    far=$(convert "$diff" -threshold 1.8% -format '%[fx:round(mean*w*h)]' info:)
    [ "$far" = "0" ] || fail "$1 and $2 show different pictures: $far pixels differ by more than 4 steps (largest $largest)"
    echo "$1 and $2: the same picture (largest difference $largest steps)"
}

# ---- chosen by itself: the software renderer, without Mesa ----
# (Without the sanitizer build's preload: on this path nothing of Mesa is
# loaded, so nothing of it can be left over at exit.)
try auto --
# On a machine too busy for the driver to answer within the game's time
# limit, the game rightly falls back on the software renderer without an
# answer; what is checked here is its choice once it has one, so such a start
# is tried once more.
if grep -q "^zavok: renderer: software (no OpenGL here: no answer about OpenGL" "$work/auto/err"; then
    echo "auto: the driver did not answer in time on this busy machine; once more"
    kill "$game"
    wait "$game" 2>/dev/null
    rm -rf "$work/auto"
    try auto --
fi
grep -q "^zavok: renderer: software (OpenGL here is llvmpipe" "$work/auto/err" ||
    fail "auto: no renderer line on stderr: $(cat "$work/auto/err")"
mapped=$(mesa_in "$game")
[ -z "$mapped" ] || fail "auto: the software renderer runs with Mesa loaded: $mapped"
rss=$(awk '/^VmRSS/ {print $2}' "/proc/$game/status")
echo "auto: software renderer, nothing of Mesa mapped, ${rss} KiB resident"
check_window auto
kill "$game"

# ---- asked for OpenGL: Mesa is there (so the look above would see it) ----
try opengl "${game_env[@]}" -- --renderer=opengl
grep -qx "zavok: renderer: opengl (asked for)" "$work/opengl/err" ||
    fail "opengl: no renderer line on stderr: $(cat "$work/opengl/err")"
mapped=$(mesa_in "$game")
[ -n "$mapped" ] || fail "opengl: no Mesa library mapped in the OpenGL game"
echo "opengl: $mapped"
check_window opengl
kill "$game"
same_picture auto opengl
echo "PASS"
