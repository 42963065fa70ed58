#!/usr/bin/env bash
# Copies the two typefaces the editor uses into resources/:
#   Manrope Medium from Debian's fonts-manrope,
#   Figtree Regular from the npm package @expo-google-fonts/figtree.
# Rerunnable; needs apt-get (as root) and npm.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
figtree_version="${FIGTREE_VERSION:-0.4.1}"

if [ ! -f /usr/share/fonts/truetype/manrope/Manrope-Medium.ttf ]; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q fonts-manrope
fi
install -m 0644 /usr/share/fonts/truetype/manrope/Manrope-Medium.ttf "$here/resources/Manrope-Medium.ttf"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
(cd "$work" && npm pack --silent "@expo-google-fonts/figtree@$figtree_version" >/dev/null && tar xzf ./*.tgz)
install -m 0644 "$work/package/400Regular/Figtree_400Regular.ttf" "$here/resources/Figtree-Regular.ttf"
echo "fonts written to $here/resources"
