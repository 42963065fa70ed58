#!/usr/bin/env bash
# Installs what the build needs, checks that every C++ file is formatted,
# builds everything and runs every test; then builds the three test programs
# (and the bundle and render tool they load) again with AddressSanitizer and
# UndefinedBehaviorSanitizer in build-sanitize/ and runs every test there too.
# Warnings in the project's own code fail both builds.
set -euo pipefail
cd "$(dirname "$0")/.."

tools/install-packages.sh
tools/check-format.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DTHRENNOX_WARNINGS_AS_ERRORS=ON
cmake --build build
ctest --test-dir build --output-on-failure -j "$(nproc)"

cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Release -DTHRENNOX_WARNINGS_AS_ERRORS=ON -DTHRENNOX_SANITIZE=ON
cmake --build build-sanitize --target thrennox_dsp_tests thrennox_plugin_tests thrennox_host_tests
UBSAN_OPTIONS=print_stacktrace=1 ctest --test-dir build-sanitize --output-on-failure -j "$(nproc)"
