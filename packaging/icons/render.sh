#!/usr/bin/env bash
# Draws the PNG sizes of the icon from kelvo.svg (needs rsvg-convert, from
# librsvg2-bin); the PNGs are kept in the repository, so a build needs neither.
set -euo pipefail
cd "$(dirname "$0")"
for size in 16 24 32 48 64 128 256; do
    mkdir -p "${size}x${size}"
    rsvg-convert -w "$size" -h "$size" kelvo.svg -o "${size}x${size}/kelvo.png"
done
