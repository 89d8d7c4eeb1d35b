#!/usr/bin/env bash
# Verifies golden replays with the WebAssembly zavok-headless under node: each
# must print exactly the lines the desktop prints for it
# (tests/replays/expected.txt). Fails when the program is missing.
#   verify-replays.sh [PROGRAM.js [REPLAY...]]
# Without arguments: build-web/zavok-headless.js and every golden replay.
set -euo pipefail
source "$(dirname "$0")/common.bash"

program="${1:-$web_build/zavok-headless.js}"
shift || true
replays=("$@")
if [ ${#replays[@]} -eq 0 ]; then
  for f in "$root"/tests/replays/*.txt; do
    [ "$(basename "$f")" = expected.txt ] || replays+=("$f")
  done
fi
[ -f "$program" ] || die "no WebAssembly build at $program (bash build.sh web-headless makes it)"
program="$(cd "$(dirname "$program")" && pwd)/$(basename "$program")"

passed=0 failed=0
for replay in "${replays[@]}"; do
  name=$(basename "$replay")
  # Its summary line and the notes after it, each line under its file's name.
  want=$(grep -F "$name " "$root/tests/replays/expected.txt" | grep -v '^#' | sed "s/^$name //" || true)
  # The game keeps its best score in the working folder: a fresh one each.
  dir=$(mktemp -d)
  status=0
  got=$(cd "$dir" && node --no-experimental-fetch "$program" --verify "$(cd "$(dirname "$replay")" && pwd)/$name" \
    2>"$dir/err") || status=$?
  if [ -n "$want" ] && [ "$status" -eq 0 ] && [ "$got" = "$want" ]; then
    echo "ok   $name: $got"
    passed=$((passed + 1))
  else
    echo "FAIL $name (exit status $status)"
    echo "  want: ${want:-(no line in expected.txt)}"
    echo "  got:  $got"
    sed 's/^/  /' "$dir/err"
    failed=$((failed + 1))
  fi
  rm -rf "$dir"
done
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
