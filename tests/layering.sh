#!/usr/bin/env bash
# The layers of src/ keep to themselves: the platform (the interface and its
# backends) includes nothing of the game or of the programs, the game's
# subsystems and its world (core/) nothing of the shell, and neither the
# game nor the headless backend includes SDL. The build would not notice a
# slip until the browser build or a new backend tripped over it.
#   layering.sh SRC_DIR
set -u
src=${1:?usage: layering.sh SRC_DIR}
[ -d "$src/platform" ] && [ -d "$src/shell" ] || { echo "layering: $src is not the source folder" >&2; exit 2; }
status=0

# Lines "#include ..." of the files under $1 that match the pattern $2.
includes() {
  grep -rnE --include='*.cpp' --include='*.h' "^[[:space:]]*#[[:space:]]*include[[:space:]]*[<\"]($2)" "$1"
}

report() {  # what, offending lines
  [ -z "$2" ] && return
  echo "$1:" >&2
  echo "$2" >&2
  status=1
}

game='core|shell|player|enemies|pickups'
report "the platform includes the game or a program" "$(includes "$src/platform" "($game|app)/")"
# The subsystems and the world they change know nothing of the screens and
# the shell that steps them: they report what the shell must act on.
for d in core player enemies pickups; do
  report "a subsystem includes the shell" "$(includes "$src/$d" 'shell/')"
done
for d in core shell player enemies pickups; do
  report "the game includes SDL" "$(includes "$src/$d" 'SDL|platform/sdl/')"
  report "the game includes a program's part" "$(includes "$src/$d" 'app/')"
done
report "the headless backend includes SDL" "$(includes "$src/platform/headless" 'SDL|platform/sdl/')"
report "the headless program includes SDL" "$(includes "$src/app/headless" 'SDL|platform/sdl/|app/sdl/')"

# The check reads what it is meant to read.
n=$(find "$src/platform" "$src/shell" -name '*.cpp' | wc -l)
[ "$n" -gt 0 ] || { echo "layering: no sources found under $src" >&2; exit 2; }
[ $status -eq 0 ] && echo "layering: the platform, the game and the programs keep to their layers"
exit $status
