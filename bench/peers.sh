#!/bin/bash
# The busiest minute of the game against two Debian games that draw in
# software, all in one X server (Xvfb 1280x1024x24), in alternating runs:
#
#   bench/peers.sh BUILD_DIR [RUNS] [SECONDS]
#
# - zavok on each renderer (software, opengl) at 1x and 2x, playing the
#   golden win replay; its figures are taken over frames 1371 to 4970 of the
#   replay (level frames 1220 to 4819, the busiest 3,600 frames of the
#   level: some 75 pictures a frame) with `--stats-frames`;
# - the bare SDL window (bench/bare_window) on each renderer at 1x and 2x,
#   presenting for SECONDS;
# - kobodeluxe (640x480) and powermanga (320x200 shown at 2x), installed
#   here with apt-get when missing, taken to a playing screen and kept
#   playing (fire held, steering up and down) with xdotool for SECONDS.
#
# For each: the process's CPU time over all its threads as a share of one
# core (for zavok also the CPU time of its 3,600 frames over 60 s: a busy
# host draws those frames late, and their share of the wall time falls),
# its peak resident memory (VmHWM) and its anonymous resident memory
# (RssAnon) at the end; for zavok also its anonymous memory over the bare
# window on the same renderer at the same scale. Medians of RUNS (default
# 3); SECONDS defaults to 60. Sound goes to SDL's dummy driver for all.
# Needs Xvfb, xdotool and (for the peers) root or sudo.
set -u
build=$(cd "${1:?usage: peers.sh BUILD_DIR [RUNS] [SECONDS]}" && pwd)
runs=${2:-3}
secs=${3:-60}
src=$(cd "$(dirname "$0")/.." && pwd)
replay="$src/tests/replays/win.txt"
stretch=1371:4970

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
missing=()
for p in kobodeluxe powermanga xvfb xdotool; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    $sudo apt-get update -qq && DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends \
        "${missing[@]}" >/dev/null || { echo "cannot install ${missing[*]}" >&2; exit 1; }
fi

tmp=$(mktemp -d)
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
    wait 2>/dev/null
    rm -rf "$tmp"
}
trap cleanup EXIT
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$tmp/display" 2>/dev/null &
pids+=($!)
for _ in $(seq 300); do [ -s "$tmp/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$tmp/display")" SDL_AUDIODRIVER=dummy

# status_kib PID NAME: a "Name: N kB" line of /proc/PID/status.
status_kib() { awk -v k="$2:" '$1 == k {print $2}' "/proc/$1/status"; }
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
# Four numbers a measurement and the host's one-minute load average as it
# ends: on a shared machine the load says how far the figures can be trusted
# (CPU time is disturbed less by it than wall time).
record() {  # WHAT CPU% PEAK_KIB ANON_KIB
    local load
    load=$(cut -d' ' -f1 /proc/loadavg)
    echo "$1 $2 $3 $4 $load" >> "$tmp/results"
    printf '%-20s cpu %6s %%  peak %7s KiB  anon %7s KiB  load %s\n' "$1" "$2" "$3" "$4" "$load" >&2
}

zavok_run() {  # RENDERER SCALE
    local d="$tmp/z$1$2"
    rm -rf "$d"
    mkdir -p "$d"
    "$build/zavok" --renderer="$1" --scale "$2" --no-autopause --data-dir "$d" --replay "$replay" \
        --stats "$d/stats" --stats-frames "$stretch" >/dev/null 2>&1
    local cpu peak anon
    cpu=$(awk '/^stretch_cpu_percent_of_a_core/ {print $2}' "$d/stats")
    # On a busy host the stretch lasts longer than its minute: the CPU it
    # took over the minute it should have lasted is the fairer figure.
    awk '/^stretch_cpu_percent_of_a_core/ {c = $2} /^stretch_wall_s/ {w = $2}
         END {printf "%s %.3f %.1f\n", "'"zavok-$1-${2}x"'", c * w / 60, w}' "$d/stats" >> "$tmp/minute"
    peak=$(awk '/^stretch_end_peak_rss_mib/ {printf "%d", $2 * 1024}' "$d/stats")
    anon=$(awk '/^stretch_end_rss_anon_mib/ {printf "%d", $2 * 1024}' "$d/stats")
    record "zavok-$1-${2}x" "$cpu" "$peak" "$anon"
}

bare_run() {  # RENDERER SCALE
    local flag=""
    [ "$1" = software ] && flag=--software
    "$build/bench/bare_window" "$2" $flag --seconds "$secs" > "$tmp/bare"
    record "bare-$1-${2}x" "$(awk '/^cpu-percent/ {print $2}' "$tmp/bare")" \
        "$(awk '/^peak-rss-kib/ {print $2}' "$tmp/bare")" "$(awk '/^rss-anon-kib/ {print $2}' "$tmp/bare")"
}

# peer_run NAME FIREKEY "SETUP KEYS" COMMAND...: started, taken to a playing
# screen with the setup keys, then kept playing for SECONDS while measured.
peer_run() {
    local name=$1 fire=$2 setup=$3
    shift 3
    # Each time from a fresh home (no profile, settings or scores kept), so
    # that the same keys lead to the same playing screen.
    local home="$tmp/home-$name"
    rm -rf "$home"
    mkdir -p "$home/.config"
    HOME=$home "$@" >/dev/null 2>&1 &
    local pid=$! win="" k
    pids+=($pid)
    for _ in $(seq 100); do
        win=$(xdotool search --pid "$pid" 2>/dev/null | tail -1)
        [ -n "$win" ] && break
        sleep 0.1
    done
    [ -n "$win" ] || { echo "$name: no window" >&2; kill "$pid"; return; }
    sleep 3
    xdotool mousemove --window "$win" 100 100 windowfocus "$win" 2>/dev/null
    for k in $setup; do xdotool key "$k"; sleep 1.5; done
    local t0 c0 end dir=Up
    t0=$(date +%s%N)
    c0=$(ticks "$pid")
    end=$(( $(date +%s) + secs ))
    while [ "$(date +%s)" -lt "$end" ]; do
        xdotool keydown "$fire" keydown "$dir"
        sleep 0.6
        xdotool keyup "$dir" keyup "$fire"
        if [ "$dir" = Up ]; then dir=Down; else dir=Up; fi
    done
    local c1 t1
    c1=$(ticks "$pid")
    t1=$(date +%s%N)
    record "$name" "$(awk -v c=$((c1 - c0)) -v hz="$(getconf CLK_TCK)" -v ns=$((t1 - t0)) \
        'BEGIN {printf "%.2f", 100 * c / hz / (ns / 1e9)}')" "$(status_kib "$pid" VmHWM)" "$(status_kib "$pid" RssAnon)"
    kill "$pid"
    wait "$pid" 2>/dev/null
}

: > "$tmp/results"
: > "$tmp/minute"
for run in $(seq "$runs"); do
    echo "run $run of $runs, $(uptime)" >&2
    # Every run in its own order, so that a slow minute of the host does not
    # always fall on the same program.
    jobs=("zavok_run software 1" "zavok_run software 2" "zavok_run opengl 1" "zavok_run opengl 2"
          "bare_run software 1" "bare_run software 2" "bare_run opengl 1" "bare_run opengl 2"
          "peer_run kobodeluxe Control_L 'Return Return Return Return Return' /usr/games/kobodl"
          "peer_run powermanga Control_L 'Return Return' /usr/games/powermanga --window")
    if [ $((run % 2)) -eq 0 ]; then
        for ((i = ${#jobs[@]} - 1; i >= 0; i--)); do eval "${jobs[$i]}"; done
    else
        for j in "${jobs[@]}"; do eval "$j"; done
    fi
done

median() { sort -n | awk '{v[NR]=$1} END {if (NR) print v[int((NR+1)/2)]; else print "-"}'; }
col() { awk -v w="$1" -v c="$2" '$1 == w {print $c}' "$tmp/results" | median; }
best_cpu=$( (col kobodeluxe 2; col powermanga 2) | sort -n | head -1)
best_rss=$( (col kobodeluxe 3; col powermanga 3) | sort -n | head -1)
printf '%-22s %8s %10s %10s %10s %14s %10s %10s\n' program "cpu %" "cpu/60s %" "peak MiB" "anon MiB" "anon-bare MiB" "cpu/peer" "rss/peer"
for w in zavok-software-1x zavok-software-2x zavok-opengl-1x zavok-opengl-2x bare-software-1x bare-software-2x \
         bare-opengl-1x bare-opengl-2x kobodeluxe powermanga; do
    cpu=$(col "$w" 2)
    peak=$(col "$w" 3)
    anon=$(col "$w" 4)
    over="-"
    minute=$(awk -v w="$w" '$1 == w {print $2}' "$tmp/minute" 2>/dev/null | median)
    case $w in
        zavok-*) b=${w#zavok-}; over=$(awk -v a="$anon" -v b="$(col "bare-$b" 4)" 'BEGIN {printf "%.1f", (a - b) / 1024}') ;;
    esac
    printf '%-22s %8s %10s %10s %10s %14s %10s %10s\n' "$w" "$cpu" "$minute" \
        "$(awk -v k="$peak" 'BEGIN {printf "%.1f", k / 1024}')" "$(awk -v k="$anon" 'BEGIN {printf "%.1f", k / 1024}')" \
        "$over" "$(awk -v a="$cpu" -v b="$best_cpu" 'BEGIN {printf "%.2f", a / b}')" \
        "$(awk -v a="$peak" -v b="$best_rss" 'BEGIN {printf "%.2f", a / b}')"
done
echo "(medians of $runs runs; the peers' and the bare window's figures over ${secs} s, zavok's over replay frames $stretch;"
echo " cpu/60s: zavok's CPU time over those 3600 frames divided by the 60 s they last when the host keeps up)"
awk '{print $5}' "$tmp/results" | sort -n | awk '{v[NR]=$1} END {if (NR) printf "(one-minute load average at the end of each measurement: %s to %s, median %s, on %d processors)\n", v[1], v[NR], v[int((NR+1)/2)], '"$(nproc)"'}'

