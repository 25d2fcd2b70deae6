#!/usr/bin/env bash
# Saves docs/designer.png: the template designer on the list template over demo
# cards, as "Návrh tiskových sestav" opens it, drawn offscreen. Needs a
# build in build/ (cmake --build build --target designer_screenshot).
set -euo pipefail
SRC=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$SRC/scripts/dbserver.sh"
SCRATCH=$(db_scratch kelvo-shotdb)
DATADIR=$SCRATCH/data
PORT=$(free_port)
trap 'db_stop "$DATADIR"; rm -rf "$SCRATCH"' EXIT
db_start "$DATADIR" "$PORT"
QT_QPA_PLATFORM=offscreen LANG=C.UTF-8 LC_ALL=C.UTF-8 \
    KELVO_TEST_DB_HOST=127.0.0.1 KELVO_TEST_DB_PORT=$PORT KELVO_SOURCE_DIR="$SRC" \
    "$SRC/build/tests/designer_screenshot" "$SRC/docs/designer.png"
echo "saved $SRC/docs/designer.png"
