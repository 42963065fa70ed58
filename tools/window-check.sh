#!/usr/bin/env bash
# Opens the built Thrennox.vst3's editor in a real window through the VST3
# hosting, on a virtual display, and saves a screenshot of it.
#   tools/window-check.sh [out.png] [width]
# Needs xvfb, x11-apps (xwd) and imagemagick: apt-get install xvfb x11-apps imagemagick
set -euo pipefail
cd "$(dirname "$0")/.."
out="${1:-out/window.png}"
width="${2:-960}"
mkdir -p "$(dirname "$out")"

cmake --build build --target thrennox-window >/dev/null

display=":$((50 + RANDOM % 100))"
Xvfb "$display" -screen 0 1700x1100x24 >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true' EXIT
sleep 1

DISPLAY="$display" build/thrennox-window --seconds 4 --width "$width" &
window=$!
sleep 3
shot="$(mktemp --suffix=.xwd)"
xwd -root -display "$display" -out "$shot"
/usr/bin/convert "$shot" "$out"
rm -f "$shot"
wait "$window"
echo "screenshot of the hosted editor: $out"
