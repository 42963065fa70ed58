#!/usr/bin/env bash
# The main job: install what the build needs, build Thrennox.vst3, install it
# into ~/.vst3 (where hosts look for VST3 plug-ins) and render the demo signal
# through the installed bundle with a factory preset.
set -euo pipefail
cd "$(dirname "$0")/.."

tools/install-packages.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build --target Thrennox_VST3 thrennox-render
cmake --install build --component user-vst3 --prefix "${HOME}/.vst3"
echo "Thrennox.vst3 installed in ${HOME}/.vst3"

demo="${THRENNOX_DEMO_OUTPUT:-${HOME}/Thrennox-demo.wav}"
build/thrennox-render --bundle "${HOME}/.vst3/Thrennox.vst3" --preset "Pan Pulse" --output "$demo"
echo "Demo rendered through the installed plug-in with the factory preset \"Pan Pulse\": $demo"
