#!/usr/bin/env bash
# Regenerates the editor's image assets in resources/ and checks them:
#   make-images.py     the PNG materials (knob caps, back plate)
#   make-die.py        randomize-die.svg
#   make-wordmarks.py  ostrawen-wordmark-white.svg, thrennox-cool-light.svg
#   check-assets.py    sizes, alpha, placement, view boxes
# Reruns give identical files (fixed seeds, no time stamps).
#
# Needs (Debian): python3-numpy, python3-pil, python3-fonttools, fonts-manrope;
# librsvg2-bin only for tools/preview-editor.py. Missing packages are installed when run as root.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
python=/usr/bin/python3

missing=()
for pkg in python3-numpy python3-pil python3-fonttools fonts-manrope; do
    dpkg -s "$pkg" >/dev/null 2>&1 || missing+=("$pkg")
done
if [ "${#missing[@]}" -gt 0 ]; then
    if [ "$(id -u)" -eq 0 ]; then
        DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}"
    else
        echo "missing Debian packages: ${missing[*]}" >&2
        exit 1
    fi
fi

"$python" "$here/make-images.py"
"$python" "$here/make-die.py"
"$python" "$here/make-wordmarks.py"
"$python" "$here/check-assets.py"
