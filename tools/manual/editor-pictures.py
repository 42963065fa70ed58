#!/usr/bin/python3
"""Turns one picture of the editor into the manual's pictures.

    editor-pictures.py EDITOR_PNG OUT_DIR

EDITOR_PNG is the whole window as thrennox-render --editor-png draws it, at
any width (the editor keeps its 1200 x 750 design canvas, scaled). Writes
JPEG files, which keep the PDF small: editor.jpg (the cover), editor-callouts.jpg
(numbered markers matching the legend in the manual) and close-ups of the
window's regions: editor-topbar.jpg, editor-rate.jpg, editor-pulse.jpg,
editor-build.jpg and editor-bottom.jpg.

Debian packages: python3-pil, fonts-manrope.
"""

import os
import sys

from PIL import Image, ImageDraw, ImageFont

CANVAS_W, CANVAS_H = 1200, 750
OUTPUT_WIDTH = 1800         # at most; about 270 dpi across the A4 text column
QUALITY = 86

# Marker centres in canvas units, numbered as in the manual's legend. Each sits
# in an empty spot beside the control it names.
MARKERS = [
    (1, 30, 54),      # Thrennox wordmark
    (2, 404, 50),     # preset box
    (3, 802, 50),     # randomize
    (4, 893, 50),     # Ostrawen wordmark (manual)
    (5, 1178, 51),    # bypass
    (6, 58, 108),     # display
    (7, 44, 352),     # rate, sync and hz
    (8, 286, 362),    # attack, release, length, depth
    (9, 806, 354),    # build section
    (10, 30, 678),    # timing and snap
    (11, 326, 678),   # stereo mode and phase
    (12, 1164, 684),  # output
    (13, 150, 730),   # version and status line
]

# Close-ups: name, then x, y, width, height in canvas units.
CROPS = [
    ("editor-topbar.jpg", 20, 20, 1160, 60),
    ("editor-rate.jpg", 24, 326, 260, 390),
    ("editor-pulse.jpg", 262, 330, 545, 260),
    ("editor-build.jpg", 800, 326, 380, 270),
    ("editor-bottom.jpg", 24, 610, 1160, 140),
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


def save_jpeg(image, path, width):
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
    label_font = font(round(13 * scale))
    for number, cx, cy in MARKERS:
        x, y = cx * scale, cy * scale
        # a soft dark halo so the marker reads on any part of the chassis
        draw.ellipse([x - radius - 3 * scale, y - radius - 3 * scale, x + radius + 3 * scale, y + radius + 3 * scale],
                     fill=(10, 14, 18, 150))
        draw.ellipse([x - radius, y - radius, x + radius, y + radius], fill=(166, 220, 247, 255),
                     outline=(233, 241, 252, 255), width=max(1, round(1.2 * scale)))
        draw.text((x, y + 0.5 * scale), str(number), font=label_font, fill=(21, 26, 29, 255), anchor="mm")
    return Image.alpha_composite(out, layer)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    source, out_dir = sys.argv[1], sys.argv[2]
    os.makedirs(out_dir, exist_ok=True)
    editor = Image.open(source).convert("RGB")
    ratio = editor.width / editor.height
    if abs(ratio - CANVAS_W / CANVAS_H) > 0.01:
        sys.exit(f"{source}: {editor.width} x {editor.height} is not the editor's 1.6 aspect ratio")

    width = min(editor.width, OUTPUT_WIDTH)   # never enlarge
    save_jpeg(editor, os.path.join(out_dir, "editor.jpg"), width)
    save_jpeg(draw_markers(editor), os.path.join(out_dir, "editor-callouts.jpg"), width)

    scale = editor.width / CANVAS_W
    for name, x, y, w, h in CROPS:
        box = tuple(round(v * scale) for v in (x, y, x + w, y + h))
        crop = editor.crop(box)
        save_jpeg(crop, os.path.join(out_dir, name), crop.width)


if __name__ == "__main__":
    main()
