#!/bin/sh
# Renders the level editor to PNG with the SDL back end and no display:
#   tests/app/scripts/render_editor.sh BUILD_DIR OUT_DIR
# BUILD_DIR holds app/varnoth and the generated assets; OUT_DIR receives the pictures
# and the run's trace. The data folder OUT_DIR/data starts with a dozen level files, so
# that the load list has a second page.
set -eu
build=$(cd "$1" && pwd)
out=$2
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$out"
cd "$out"
rm -rf data
mkdir -p data
for i in 1 2 3 4 5 6 7 8 9 10 11 12; do
  printf 'MaxLayerCount = 1\nSideSize = 4\n' > "data/design$i.lvl"
done
SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen} XDG_CONFIG_HOME="$PWD/config" \
  "$build/app/varnoth" --editor --data-dir "$PWD/data" --script "$here/editor_screens.txt" --trace "$PWD/trace.jsonl"
ls "$PWD"/*.png
