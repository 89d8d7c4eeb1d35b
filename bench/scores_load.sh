#!/usr/bin/env bash
# The score server under load, on 127.0.0.1 only, bounded: 200 distinct real
# runs (games the test bots play with seeds of their own, won and lost) sent
# by 20 clients at once to a fresh server on SQLite with the rate limit
# raised; then every run again (each must be a duplicate of itself: none
# lost, none doubled) and forged runs (none may enter). Then the won games
# alone, one at a time, to a server with one worker: verified won games a
# second on one core. Prints the figures and the server's memory (VmRSS at
# rest, VmHWM after the load) for docs/performance.md.
#   bench/scores_load.sh [BUILD_DIR]    (build: cmake --build build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
won=${ZAVOK_LOAD_WON:-40}        # of the 200, games the winning bot plays
weave=${ZAVOK_LOAD_WEAVE:-80}    # games lost fighting
lose=$((200 - won - weave))       # games lost without a shot
work=$(mktemp -d)
server=""
cleanup() {
  [ -n "$server" ] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

echo "making $won won, $weave weave and $lose lose runs..."
mkdir -p "$work/runs" "$work/won" "$work/forged"
{
  for i in $(seq 1 "$won"); do echo "win $((5000 + i)) won"; done
  for i in $(seq 1 "$weave"); do echo "weave $((6000 + i)) runs"; done
  for i in $(seq 1 "$lose"); do echo "lose $((7000 + i)) runs"; done
} | xargs -P 2 -L 1 sh -c '"$0" --strategy "$2" --seed "$3" --out "$1/$4/$2-$3.txt" >/dev/null' \
  "$build/tests/support/zavok-make-replay" "$work"
cp "$work"/won/*.txt "$work/runs/"
# Forgeries: an input line moved, the end line dropped, the rules changed.
n=0
for f in $(ls "$work"/runs/*.txt | head -30); do
  n=$((n + 1))
  case $((n % 3)) in
    0) awk 'BEGIN{d=0} !d && /^[0-9]+ down /{$1=$1+1; d=1} {print}' "$f" ;;
    1) grep -v ' end ' "$f" ;;
    2) sed 's/^# best \(.*\)/# best \1\n# rules 9/' "$f" ;;
  esac >"$work/forged/$n.txt"
done

start_server() {  # options...; sets $server and $port
  "$build/zavok-scores" --listen 127.0.0.1:0 --database "$work/scores.db" --rate 1000000 "$@" >"$work/server.log" 2>&1 &
  server=$!
  for _ in $(seq 1 600); do
    port=$(sed -n 's/.*127\.0\.0\.1:\([0-9]*\)\/.*/\1/p' "$work/server.log")
    [ -n "$port" ] && return 0
    sleep 0.1
  done
  echo "the server did not start" >&2
  cat "$work/server.log" >&2
  exit 1
}
memory() { grep -E "^$1:" "/proc/$server/status" | awk '{print $2 / 1024 " MiB"}'; }
stop_server() {
  kill "$server"
  wait "$server" || true
  server=""
}

load="$build/bench/zavok-scores-load"
start_server
sleep 1
echo "memory at rest: $(memory VmRSS)"
echo "-- 200 runs, 20 clients (workers: one a core, $(nproc) cores)"
"$load" --port "$port" --clients 20 --expect 201 "$work"/runs/*.txt >"$work/first.txt"
head -1 "$work/first.txt"
echo "memory after the load: peak $(memory VmHWM), now $(memory VmRSS)"
echo "-- the same 200 again: each a duplicate of itself"
"$load" --port "$port" --clients 20 --expect 409 "$work"/runs/*.txt >"$work/again.txt"
head -1 "$work/again.txt"
if ! diff <(tail -n +2 "$work/first.txt") <(tail -n +2 "$work/again.txt") >/dev/null; then
  echo "a run came back with another id" >&2
  exit 1
fi
echo "-- 30 forged runs"
"$load" --port "$port" --clients 20 --expect 422 "$work"/forged/*.txt | head -1
stop_server
rm -f "$work"/scores.db*
echo "-- $won won games, one at a time, one worker"
start_server --workers 1
"$load" --port "$port" --clients 1 --expect 201 "$work"/won/*.txt | head -1
stop_server
