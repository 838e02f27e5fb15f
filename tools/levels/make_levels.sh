#!/usr/bin/env bash
# Remakes the start grids of the shipped levels (assets/levels/level2.lvl to level20.lvl)
# from their own target grids with the level tool's generator, with the options and
# seeds they were made with, so running it leaves the files as they are. Level 1 was
# made by hand and is left alone.
#
# To make a new level: write a file with MaxLayerCount, SideSize and the target rows
# (L0_0 = { ... } and so on; rows left out are empty), then run
#   varnoth-levels generate FILE --seed S [--on-target-cells | --columns K] [--fill]
#                           [--walk N] [--min-moves A] [--max-moves B]
# and check the result with `varnoth-levels stats`.
#
# Usage: tools/levels/make_levels.sh BUILD_DIR [LEVELS_DIR]
set -euo pipefail
if [ $# -lt 1 ]; then
  echo "usage: $0 BUILD_DIR [LEVELS_DIR]" >&2
  exit 2
fi
tool="$1/tools/levels/varnoth-levels"
levels="${2:-$(dirname "$0")/../../assets/levels}"

remake() {
  local n=$1
  shift
  "$tool" generate "$levels/level$n.lvl" "$@" > "$levels/level$n.lvl.new"
  mv "$levels/level$n.lvl.new" "$levels/level$n.lvl"
}

remake 2 --seed 1 --tries 40 --on-target-cells --max-moves 6
remake 3 --seed 2 --tries 40 --on-target-cells --max-moves 8
remake 4 --seed 3 --tries 40 --on-target-cells --max-moves 10
remake 5 --seed 4 --tries 40 --walk 40 --max-moves 14
remake 6 --seed 2 --tries 40 --on-target-cells --max-moves 15
remake 7 --seed 3 --tries 40 --on-target-cells --max-moves 17
remake 8 --seed 4 --tries 40 --on-target-cells --max-moves 19
remake 9 --seed 1 --tries 40 --on-target-cells --max-moves 21
remake 10 --seed 2 --tries 40 --on-target-cells --max-moves 23
remake 11 --seed 4 --tries 40 --on-target-cells --max-moves 24
remake 12 --seed 1 --tries 40 --on-target-cells --max-moves 26
remake 13 --seed 1 --tries 40 --on-target-cells --max-moves 27
remake 14 --seed 4 --tries 40 --on-target-cells --max-moves 28
remake 15 --seed 1 --tries 40 --on-target-cells --max-moves 30
remake 16 --seed 1 --tries 40 --on-target-cells --max-moves 32
remake 17 --seed 1 --tries 40 --on-target-cells --max-moves 34
remake 18 --seed 2 --tries 40 --on-target-cells --max-moves 35
remake 19 --seed 3 --tries 40 --on-target-cells --max-moves 36
remake 20 --seed 1 --tries 40 --on-target-cells --max-moves 40
