#!/usr/bin/env bash
# Builds the user manual, resources/ThrennoxManual.pdf (the resource
# ThrennoxManual_pdf), from docs/manual/manual.md.
#
#   tools/make-manual.sh [--build DIR] [--no-pictures] [--preview DIR]
#
#   --build DIR     build tree that holds thrennox-render (default: build)
#   --no-pictures   leave the pictures of the editor out
#   --preview DIR   also write every page as a PNG into DIR, to look at
#
# Pictures of the editor come from the built renderer:
#   thrennox-render --editor-png FILE --width W
# (set THRENNOX_RENDER to use another binary). Without it the manual is built
# without them and the tool says so.
#
# Debian packages: pandoc weasyprint poppler-utils python3-pil fonts-manrope
# fonts-dejavu-core (the fixed-width face of the code examples).
# Figtree's semibold and italic come from the npm package @expo-google-fonts/figtree
# (the same package and version as tools/fetch-fonts.sh); without npm the
# regular weight stands in for them.
set -euo pipefail

here="$(cd "$(dirname "$0")/.." && pwd)"
build_dir="$here/build"
pictures=1
preview=""
figtree_version="${FIGTREE_VERSION:-0.4.1}"
render_width=1520   # the largest window the editor allows
size_limit=$((3 * 1024 * 1024))

while [ $# -gt 0 ]; do
    case "$1" in
        --build) build_dir="$(cd "$2" && pwd)"; shift 2 ;;
        --no-pictures) pictures=0; shift ;;
        --preview) mkdir -p "$2"; preview="$(cd "$2" && pwd)"; shift 2 ;;
        -h|--help) sed -n '2,20p' "$0"; exit 0 ;;
        *) echo "unknown option: $1" >&2; exit 2 ;;
    esac
done

# ---------------------------------------------------------------- packages
packages=(pandoc weasyprint poppler-utils python3-pil fonts-manrope fonts-dejavu-core)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    run() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }
    export DEBIAN_FRONTEND=noninteractive
    run apt-get update -q
    run apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# ------------------------------------------------------------ sources, fonts
cp "$here"/docs/manual/{manual.md,template.html,manual.css,drop-missing-images.lua} "$work/"
cp "$here/resources/thrennox-cool-light.svg" "$here/resources/ostrawen-wordmark-white.svg" "$work/"

mkdir -p "$work/fonts"
cp "$here/resources/Figtree-Regular.ttf" "$here/resources/Manrope-Medium.ttf" "$work/fonts/"
cp /usr/share/fonts/truetype/manrope/Manrope-SemiBold.ttf /usr/share/fonts/truetype/manrope/Manrope-Bold.ttf "$work/fonts/"

if (cd "$work" && npm pack --silent "@expo-google-fonts/figtree@$figtree_version" >/dev/null 2>&1 \
        && mkdir figtree && tar xzf ./*.tgz -C figtree); then
    cp "$work/figtree/package/600SemiBold/Figtree_600SemiBold.ttf" "$work/fonts/Figtree-SemiBold.ttf"
    cp "$work/figtree/package/400Regular_Italic/Figtree_400Regular_Italic.ttf" "$work/fonts/Figtree-Italic.ttf"
else
    echo "make-manual: npm could not fetch Figtree's other weights; using the regular weight" >&2
    cp "$work/fonts/Figtree-Regular.ttf" "$work/fonts/Figtree-SemiBold.ttf"
    cp "$work/fonts/Figtree-Regular.ttf" "$work/fonts/Figtree-Italic.ttf"
fi

# ----------------------------------------------------------------- figures
/usr/bin/python3 "$here/tools/manual/make-figures.py" "$work/figures"

# ------------------------------------------------------- editor pictures
# One picture of the window per state the manual shows; a state that fails to
# render only leaves its pictures out.
views=(
    "overview|"
    "cover|--preset|Wide Movement"
    "build|--set|build_enabled=1"
    "pan|--set|stereo_mode=1|--set|stereo_phase=180"
    "stopped|--stopped"
    "hz|--set|rate_mode=1"
)
cover=()
if [ "$pictures" -eq 1 ]; then
    render="${THRENNOX_RENDER:-}"
    if [ -z "$render" ]; then
        render="$(find "$build_dir" -type f -name thrennox-render -perm -u+x 2>/dev/null | head -n 1 || true)"
    fi
    shots=()
    if [ -n "$render" ] && [ -x "$render" ]; then
        for view in "${views[@]}"; do
            IFS='|' read -r -a words <<<"$view"
            name="${words[0]}"
            if "$render" --editor-png "$work/$name.png" --width "$render_width" "${words[@]:1}" \
                    >>"$work/render.log" 2>&1 && [ -s "$work/$name.png" ]; then
                shots+=("$name=$work/$name.png")
            fi
        done
    fi
    if [ ${#shots[@]} -gt 0 ]; then
        /usr/bin/python3 "$here/tools/manual/editor-pictures.py" "$work" "${shots[@]}"
        [ -s "$work/editor.jpg" ] && cover=(--metadata cover-shot=editor.jpg)
        echo "make-manual: ${#shots[@]} of ${#views[@]} editor pictures from $render"
    else
        echo "make-manual: no editor pictures (thrennox-render --editor-png is not available in $build_dir)" >&2
        [ -s "$work/render.log" ] && sed -n '1,5p' "$work/render.log" >&2
    fi
fi

# ---------------------------------------------------------------- the PDF
(
    cd "$work"
    pandoc manual.md --from markdown --to html5 --standalone \
        --template template.html --toc --toc-depth=2 \
        --lua-filter drop-missing-images.lua "${cover[@]}" \
        --output manual.html
    weasyprint --quiet manual.html manual.pdf
)

size=$(stat -c %s "$work/manual.pdf")
if [ "$size" -gt "$size_limit" ]; then
    echo "make-manual: the PDF is $size bytes, more than the $size_limit allowed" >&2
    exit 1
fi
install -m 0644 "$work/manual.pdf" "$here/resources/ThrennoxManual.pdf"
pages=$(pdfinfo "$here/resources/ThrennoxManual.pdf" | awk '/^Pages:/ { print $2 }')
echo "make-manual: resources/ThrennoxManual.pdf, $pages pages, $size bytes"

if [ -n "$preview" ]; then
    rm -f "$preview"/page-*.png
    pdftoppm -r 70 -png "$here/resources/ThrennoxManual.pdf" "$preview/page"
    echo "make-manual: page pictures in $preview"
fi
