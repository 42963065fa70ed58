#!/usr/bin/env bash
# The main job: install what the build needs, build Thrennox.vst3 and install
# it into ~/.vst3, where hosts look for VST3 plug-ins.
set -euo pipefail
cd "$(dirname "$0")/.."

tools/install-packages.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build --target Thrennox_VST3
cmake --install build
echo "Thrennox.vst3 installed in ${HOME}/.vst3"
