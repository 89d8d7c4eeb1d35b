#!/usr/bin/env bash
# Regenerates every asset into a fresh folder and compares it byte for byte
# with the committed files; names the first file that differs.
set -euo pipefail
sprites=$1 scenes=$2 sound=$3 src=$4 committed=$5
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
"$sprites" "$src" "$out"
"$scenes" "$src" "$out"
"$sound" "$src" "$out"
status=0
for f in "$committed"/*; do
  n=$(basename "$f")
  [ -f "$f" ] || continue
  if [ ! -f "$out/$n" ]; then echo "not generated: $n"; status=1; break; fi
  if ! cmp -s "$f" "$out/$n"; then echo "differs: $n"; status=1; break; fi
done
for f in "$out"/*; do
  n=$(basename "$f")
  if [ ! -f "$committed/$n" ]; then echo "generated but not committed: $n"; status=1; break; fi
done
[ $status -eq 0 ] && echo "all $(ls "$committed" | wc -l) assets reproduced"
exit $status
