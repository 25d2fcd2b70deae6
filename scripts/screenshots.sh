#!/usr/bin/env bash
# Draws the pictures of the README and the user guide from the program's real
# windows and prints over demo cards, against one throw-away database server:
#   scripts/screenshots.sh [card-window|method-comparison|designer|prints|guide]...
# (all of them without an argument). Most are drawn offscreen; the card window
# needs a virtual X display. Needs Xvfb and ImageMagick (installed by hand, not
# by ./kelvo) and a build in build/:
#   cmake --build build --target cardwindow_screenshot porovnani_screenshot \
#       designer_screenshot prints_screenshot guide_screenshot
set -euo pipefail
SRC=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
DOCS=$SRC/docs
TOOLS=$SRC/build/tests
source "$SRC/scripts/dbserver.sh"
SCRATCH=$(db_scratch kelvo-shotdb)
DATADIR=$SCRATCH/data
PORT=$(free_port)
DISPLAY_NUMBER=${KELVO_SHOT_DISPLAY:-97}
Xvfb ":$DISPLAY_NUMBER" -screen 0 1280x1200x24 -nolisten tcp >/dev/null 2>&1 &
XVFB=$!
trap 'kill $XVFB 2>/dev/null || true; db_stop "$DATADIR"; rm -rf "$SCRATCH"' EXIT
db_start "$DATADIR" "$PORT"
sleep 1

# run PLATFORM TOOL ARGS...: a screenshot tool against the scratch server.
run() {
    local platform=$1
    shift
    DISPLAY=":$DISPLAY_NUMBER" QT_QPA_PLATFORM=$platform LANG=C.UTF-8 LC_ALL=C.UTF-8 \
        TZ=Europe/Prague KELVO_TEST_DB_HOST=127.0.0.1 KELVO_TEST_DB_PORT=$PORT \
        KELVO_SOURCE_DIR="$SRC" "$@"
}

card_window() {
    # The window with a generated straight-line plan, and enlarged with the
    # fifty-year plan of a building and its totals line.
    run xcb "$TOOLS/cardwindow_screenshot" "$DOCS/card-window.png"
    run xcb "$TOOLS/cardwindow_screenshot" "$DOCS/card-window-50y.png" building
}

method_comparison() {
    run offscreen "$TOOLS/porovnani_screenshot" "$DOCS/method-comparison.png"
}

designer() {
    run offscreen "$TOOLS/designer_screenshot" "$DOCS/designer.png"
}

prints() {
    # The first page of each default print, with the firm data and a logo.
    run offscreen "$TOOLS/prints_screenshot" "$DOCS"
}

guide() {
    local out=$DOCS/navod
    mkdir -p "$out"
    run offscreen "$TOOLS/guide_screenshot" "$out"
    run offscreen "$TOOLS/designer_screenshot" "$out/navrhar.png"
    run xcb "$TOOLS/cardwindow_screenshot" "$out/karta-nova.png"
    run xcb "$TOOLS/cardwindow_screenshot" "$out/karta-50-let.png" building
    # A 256-colour palette keeps the guide small; without the time stamps
    # ImageMagick would add, a second run changes no file.
    for picture in "$out"/*.png; do
        convert "$picture" -strip -dither None -colors 256 "PNG8:$picture"
        echo "$(basename "$picture"): $(($(stat -c %s "$picture") / 1024)) kB"
    done
}

[ $# -gt 0 ] || set -- card-window method-comparison designer prints guide
for what in "$@"; do
    case "$what" in
    card-window) card_window ;;
    method-comparison) method_comparison ;;
    designer) designer ;;
    prints) prints ;;
    guide) guide ;;
    *) echo "unknown picture set: $what" >&2; exit 2 ;;
    esac
    echo "drew $what"
done
