#!/bin/sh
# Renders the level editor to PNG with the SDL back end and no display:
#   tests/app/scripts/render_editor.sh BUILD_DIR OUT_DIR
# BUILD_DIR holds app/varnoth and the generated assets; OUT_DIR receives the pictures
# and the runs' traces. The data folder OUT_DIR/data starts with a dozen level files in
# no order, so that the load list has a second page and shows its sorting; the first run
# also shows each of the editor's questions, the solution stepped and a long name beyond
# ASCII; then the editor on a 4:3 frame loads the level the first run saved and shows
# the same on its narrower screen.
set -eu
build=$(cd "$1" && pwd)
out=$2
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$out"
cd "$out"
rm -rf data data43
mkdir -p data
for name in design10 design2 design1 tower design11 design3 arch design12 design4 Bridge design5 design6; do
  printf 'MaxLayerCount = 1\nSideSize = 4\n' > "data/$name.lvl"
done
SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen} XDG_CONFIG_HOME="$PWD/config" \
  "$build/app/varnoth" --editor --data-dir "$PWD/data" --script "$here/editor_screens.txt" --trace "$PWD/trace.jsonl"
# castle.lvl first in the list, and design1.lvl for SAVE to ask about replacing.
mkdir -p data43
cp data/castle.lvl data/design1.lvl data43/
SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen} XDG_CONFIG_HOME="$PWD/config" \
  "$build/app/varnoth" --editor --size 1024x768 --data-dir "$PWD/data43" --script "$here/editor_screens_4x3.txt" \
  --trace "$PWD/trace_4x3.jsonl"
# The long name saved above, played from the command line on both frames.
long="$PWD/data/château des gemmes oubliées près de la rivière étoilée.lvl"
for size in 1136x640 1024x768; do
  SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen} XDG_CONFIG_HOME="$PWD/config" \
    "$build/app/varnoth" --level "$long" --size "$size" --data-dir "$PWD/data43" \
    --script "$here/level_name_screen.txt" --trace "$PWD/trace_level_name.jsonl"
  mv editor_level_name.png "editor_28_level_name_$size.png"
done
ls "$PWD"/*.png
