#!/usr/bin/env bash
# Saves docs/print-karta.png, print-seznam.png, print-odpisy.png,
# print-invent.png and print-stitky.png: the first page of each default print
# over demo cards with the firm data and a logo filled in, drawn offscreen by the report engine. Needs a build
# in build/ (cmake --build build --target prints_screenshot).
set -euo pipefail
SRC=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$SRC/scripts/dbserver.sh"
SCRATCH=$(db_scratch kelvo-shotdb)
DATADIR=$SCRATCH/data
PORT=$(free_port)
trap 'db_stop "$DATADIR"; rm -rf "$SCRATCH"' EXIT
db_start "$DATADIR" "$PORT"
QT_QPA_PLATFORM=offscreen LANG=C.UTF-8 LC_ALL=C.UTF-8 TZ=Europe/Prague \
    KELVO_TEST_DB_HOST=127.0.0.1 KELVO_TEST_DB_PORT=$PORT KELVO_SOURCE_DIR="$SRC" \
    "$SRC/build/tests/prints_screenshot" "$SRC/docs"
