#!/usr/bin/env bash
# Optional: builds the Debian package (thrennox_<version>_<arch>.deb) and
# installs it with apt, which also installs the libraries it declares:
# Thrennox.vst3 into /usr/lib/vst3, thrennox-render into /usr/bin and its man
# page. Needs root (or sudo) for the install.
set -euo pipefail
cd "$(dirname "$0")/.."

tools/install-packages.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build --target Thrennox_VST3 thrennox-render thrennox-render-man

rm -rf build/package
(cd build && cpack -G DEB -B package > /dev/null)
deb="$(ls build/package/thrennox_*.deb)"

run() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }
run env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "./$deb"
echo "Installed $(basename "$deb"): /usr/lib/vst3/Thrennox.vst3 and /usr/bin/thrennox-render (man thrennox-render)"
