#!/usr/bin/env bash
# Draws the pictures of the user guide (docs/navod.md) into docs/navod/ from
# the program's real windows over demo cards: most of them offscreen, the card
# window on a virtual X display (as scripts/card-window-screenshot.sh does).
# Each picture is then reduced to a 256-colour palette to keep it small, without
# the time stamps ImageMagick would add, so that a second run changes no file.
# Needs Xvfb and ImageMagick (installed by hand, not by ./kelvo) and a build in
# build/:
#   cmake --build build --target guide_screenshot cardwindow_screenshot designer_screenshot
set -euo pipefail
SRC=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
OUT=$SRC/docs/navod
mkdir -p "$OUT"
source "$SRC/scripts/dbserver.sh"
SCRATCH=$(db_scratch kelvo-shotdb)
DATADIR=$SCRATCH/data
PORT=$(free_port)
DISPLAY_NUMBER=${KELVO_SHOT_DISPLAY:-96}
Xvfb ":$DISPLAY_NUMBER" -screen 0 1280x1200x24 -nolisten tcp >/dev/null 2>&1 &
XVFB=$!
trap 'kill $XVFB 2>/dev/null || true; db_stop "$DATADIR"; rm -rf "$SCRATCH"' EXIT
db_start "$DATADIR" "$PORT"
sleep 1

run() {
    local platform=$1
    shift
    DISPLAY=":$DISPLAY_NUMBER" QT_QPA_PLATFORM=$platform LANG=C.UTF-8 LC_ALL=C.UTF-8 \
        TZ=Europe/Prague KELVO_TEST_DB_HOST=127.0.0.1 KELVO_TEST_DB_PORT=$PORT \
        KELVO_SOURCE_DIR="$SRC" "$@"
}

run offscreen "$SRC/build/tests/guide_screenshot" "$OUT"
run offscreen "$SRC/build/tests/designer_screenshot" "$OUT/navrhar.png"
run xcb "$SRC/build/tests/cardwindow_screenshot" "$OUT/karta-nova.png"
run xcb "$SRC/build/tests/cardwindow_screenshot" "$OUT/karta-50-let.png" building

for picture in "$OUT"/*.png; do
    convert "$picture" -strip -dither None -colors 256 "PNG8:$picture"
    echo "$(basename "$picture"): $(($(stat -c %s "$picture") / 1024)) kB"
done
