#!/usr/bin/python3
"""Turns pictures of the editor into the manual's pictures.

    editor-pictures.py OUT_DIR NAME=EDITOR_PNG [NAME=EDITOR_PNG ...]

Each EDITOR_PNG is the whole window as `thrennox-render --editor-png` paints it,
at any width (the editor keeps its 1200 x 750 design canvas, scaled), in the
state its NAME says (see tools/make-manual.sh):

    overview   default settings        -> editor-callouts.jpg and close-ups
    cover      a preset with movement  -> editor.jpg, the cover
    build      Build switched on       -> editor-build.jpg
    pan        Pan mode at 180 degrees -> editor-pan-display.jpg, editor-stereo.jpg
    stopped    transport stopped       -> editor-status.jpg
    hz         Hz mode                 -> editor-rate-hz.jpg

A missing NAME only leaves its pictures out. The pictures are JPEG, which keeps
the PDF small.

Debian packages: python3-pil, fonts-manrope.
"""

import os
import sys

from PIL import Image, ImageDraw, ImageFont

CANVAS_W, CANVAS_H = 1200, 750
MAX_WIDTH = 1800            # about 270 dpi across the A4 text column
QUALITY = 86

# Marker centres in canvas units, numbered as in the manual's legend. Each sits
# in an empty spot beside the control it names.
MARKERS = [
    (1, 25, 54),      # Thrennox wordmark
    (2, 404, 50),     # preset box
    (3, 802, 50),     # randomize
    (4, 886, 50),     # Ostrawen wordmark (manual)
    (5, 1178, 51),    # bypass
    (6, 58, 108),     # display
    (7, 40, 352),     # rate, sync and hz
    (8, 286, 362),    # attack, release, length, depth
    (9, 836, 354),    # build section
    (10, 30, 678),    # timing and snap
    (11, 326, 678),   # stereo mode and phase
    (12, 1166, 684),  # output
    (13, 150, 730),   # version and status line
]

# Close-ups: picture, source, then x, y, width, height in canvas units.
CROPS = [
    ("editor-topbar.jpg", "overview", 20, 18, 1160, 64),
    ("editor-rate.jpg", "overview", 24, 326, 250, 284),
    ("editor-pulse.jpg", "overview", 262, 330, 545, 258),
    ("editor-build.jpg", "build", 808, 330, 366, 280),
    ("editor-pan-display.jpg", "pan", 30, 82, 1141, 246),
    ("editor-stereo.jpg", "pan", 318, 628, 528, 84),
    ("editor-status.jpg", "stopped", 20, 713, 560, 32),
    ("editor-rate-hz.jpg", "hz", 24, 326, 250, 284),
]

FONT_CANDIDATES = [
    "/usr/share/fonts/truetype/manrope/Manrope-Bold.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
]


def font(size):
    for path in FONT_CANDIDATES:
        if os.path.exists(path):
            return ImageFont.truetype(path, size)
    return ImageFont.load_default()


def save_jpeg(image, path, width=None):
    width = min(width or image.width, image.width, MAX_WIDTH)   # never enlarge
    if image.width != width:
        height = round(image.height * width / image.width)
        image = image.resize((width, height), Image.LANCZOS)
    image.convert("RGB").save(path, "JPEG", quality=QUALITY, optimize=True, progressive=True)


def draw_markers(image):
    scale = image.width / CANVAS_W
    out = image.convert("RGBA")
    layer = Image.new("RGBA", out.size, (0, 0, 0, 0))
    draw = ImageDraw.Draw(layer)
    radius = 11.5 * scale
    halo = radius + 3 * scale
    label_font = font(round(13 * scale))
    for number, cx, cy in MARKERS:
        x, y = cx * scale, cy * scale
        # a soft dark halo so the marker reads on any part of the chassis
        draw.ellipse([x - halo, y - halo, x + halo, y + halo], fill=(10, 14, 18, 150))
        draw.ellipse([x - radius, y - radius, x + radius, y + radius], fill=(166, 220, 247, 255),
                     outline=(233, 241, 252, 255), width=max(1, round(1.2 * scale)))
        draw.text((x, y + 0.5 * scale), str(number), font=label_font, fill=(21, 26, 29, 255), anchor="mm")
    return Image.alpha_composite(out, layer)


def load(path):
    editor = Image.open(path).convert("RGB")
    if abs(editor.width / editor.height - CANVAS_W / CANVAS_H) > 0.01:
        sys.exit(f"{path}: {editor.width} x {editor.height} is not the editor's 1.6 aspect ratio")
    return editor


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    out_dir = sys.argv[1]
    os.makedirs(out_dir, exist_ok=True)
    sources = {}
    for argument in sys.argv[2:]:
        name, _, path = argument.partition("=")
        sources[name] = load(path)

    if "overview" in sources:
        save_jpeg(draw_markers(sources["overview"]), os.path.join(out_dir, "editor-callouts.jpg"))
    if "cover" in sources:
        save_jpeg(sources["cover"], os.path.join(out_dir, "editor.jpg"))

    for name, source, x, y, w, h in CROPS:
        if source not in sources:
            continue
        editor = sources[source]
        scale = editor.width / CANVAS_W
        box = tuple(round(v * scale) for v in (x, y, x + w, y + h))
        save_jpeg(editor.crop(box), os.path.join(out_dir, name))


if __name__ == "__main__":
    main()
