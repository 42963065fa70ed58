#!/usr/bin/env bash
# Installs the Debian packages the build, the tools and the tests need.
# Does nothing when they are all present; needs root (or sudo) otherwise.
set -euo pipefail

packages=(
    juce-modules-source juce-tools   # the framework (JUCE 7.0.5) and its CMake support
    cmake ninja-build g++ pkg-config
    libgtest-dev libbenchmark-dev     # GoogleTest and Google Benchmark
    libfftw3-dev                      # spectra in the render tool's resampling tests
    libsndfile1-dev libsoxr-dev       # audio files and resampling for thrennox-render
    dpkg-dev                          # the Debian package (dpkg-deb, dpkg-shlibdeps)
    help2man                          # the render tool's man page, from its --help
    clang-format                      # the formatting check
    xvfb xauth xdotool                # real-window tests on a virtual display
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

run() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }
export DEBIAN_FRONTEND=noninteractive
run apt-get update -q
run apt-get install -y -q --no-install-recommends "${missing[@]}"
