#!/usr/bin/env bash
# Remakes the start grids of the shipped levels 3 to 20 (assets/levels/level3.lvl to
# level20.lvl) from their own target grids with the level tool's generator, with the
# options and seeds they were made with, so running it leaves the files as they are.
# Levels 1 and 2 are the tutorials and are left alone.
#
# The levels follow a curve of difficulty, not only of length (varnoth-levels stats
# prints every measure, `varnoth-levels --help` defines them): from level 3 on the greedy
# player ends at least max(2, par / 8 rounded up) moves over par, random-tie greedy play
# reaches par at most 1% of the time, at most half the random sensible players earn two
# stars and 95% of them finish; relative planning is at least 0.2 from level 6 and never
# falls along the sequence; at least five levels from level 8 on have a trap (--trap
# asks for one); par never falls below that of the level three before, and the last
# three take 30 moves or more. The generator keeps luck and finishing in bounds itself;
# the options below steer the rest (--min-planning/--max-planning hold a level between
# its neighbours, --min-moves/--max-moves its length).
#
# To make a new level: write a file with MaxLayerCount, SideSize and the target rows
# (L0_0 = { ... } and so on; rows left out are empty), then run
#   varnoth-levels generate FILE --seed S [--on-target-cells | --columns K] [--fill]
#                           [--walk N] [--tries N] [--trap] [--min-moves A] [--max-moves B]
#                           [--min-planning X] [--max-planning X]
# and check the result with `varnoth-levels stats`. Column heights, the side, the colours
# and the empty cells are the levers: traps come from columns too low to take what a
# greedy player would put there.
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
  "$tool" generate "$levels/level$n.lvl" --on-target-cells "$@" > "$levels/level$n.lvl.new"
  mv "$levels/level$n.lvl.new" "$levels/level$n.lvl"
}

remake 3 --seed 1 --tries 60
remake 4 --seed 1 --tries 60
remake 5 --seed 5 --tries 300 --max-moves 14 --min-planning 0.2 --max-planning 0.215
remake 6 --seed 3 --tries 60
remake 7 --seed 3 --tries 60 --trap
remake 8 --seed 1 --tries 60 --trap
remake 9 --seed 1 --tries 200 --min-moves 16 --max-moves 21 --min-planning 0.21 --max-planning 0.24
remake 10 --seed 1 --tries 60
remake 11 --seed 2 --tries 60 --trap
remake 12 --seed 6 --tries 300 --min-moves 21 --min-planning 0.25
remake 13 --seed 2 --tries 60 --trap
remake 14 --seed 6 --tries 150 --min-moves 24 --min-planning 0.261 --max-planning 0.2916
remake 15 --seed 1 --tries 80
remake 16 --seed 4 --tries 150
remake 17 --seed 3 --tries 60
remake 18 --seed 3 --tries 60 --trap
remake 19 --seed 3 --tries 60
remake 20 --seed 2 --tries 60
