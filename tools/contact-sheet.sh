#!/usr/bin/env bash
# Builds thrennox-contact-sheet and renders the editor's drawing layer (knob
# caps in every state, button kinds, wells, combo boxes, popup menu items, the
# linear slider and the chassis) into a PNG, offscreen; no display needed.
#   tools/contact-sheet.sh [output.png] [scale]
# Default output: build/contact-sheet.png at scale 1. Needs cmake and ninja.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$here/build}"
output="${1:-$build/contact-sheet.png}"
scale="${2:-1}"

if [ ! -f "$build/build.ninja" ]; then
    cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
fi
ninja -C "$build" -j"${JOBS:-8}" thrennox-contact-sheet
case "$output" in /*) ;; *) output="$PWD/$output" ;; esac
"$build/thrennox-contact-sheet" "$output" "$scale"
