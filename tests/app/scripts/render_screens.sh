#!/bin/sh
# Renders every screen of the game to PNG with the SDL back end and no display:
#   tests/app/scripts/render_screens.sh BUILD_DIR OUT_DIR
# BUILD_DIR holds app/varnoth and the generated assets; OUT_DIR receives the pictures
# and the run's trace. Progress starts fresh in OUT_DIR/data.
set -eu
build=$(cd "$1" && pwd)
out=$2
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$out"
cd "$out"
rm -rf data
# No real browser or mailer: links "open" with true, and no e-mail program exists, so
# the e-mail button shows its message box.
SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen} XDG_CONFIG_HOME="$PWD/config" \
  VARNOTH_OPEN=true VARNOTH_EMAIL="$PWD/no-email-program" \
  "$build/app/varnoth" --data-dir "$PWD/data" --script "$here/screens.txt" --trace "$PWD/trace.jsonl"
ls "$PWD"/*.png
