#!/usr/bin/python3
# Writes the two wordmark drawings of the editor into resources/:
#   ostrawen-wordmark-white.svg  (the maker's mark, white, view box 0 0 2192 478)
#   thrennox-cool-light.svg      (the product's mark, #CFDDF0, view box -6 -6 424 43)
# The letters are Manrope outlines turned into SVG path data, letter-spaced and
# scaled to fill their view boxes, so the drawings need no font at run time.
#
# Needs (Debian): python3-fonttools, fonts-manrope
#   apt-get install -y python3-fonttools fonts-manrope
# Rerunnable; the output depends only on the font files.

import os
import sys

from fontTools.pens.svgPathPen import SVGPathPen
from fontTools.pens.transformPen import TransformPen
from fontTools.pens.boundsPen import BoundsPen
from fontTools.ttLib import TTFont

HERE = os.path.dirname(os.path.abspath(__file__))
RESOURCES = os.path.join(HERE, "..", "resources")
MANROPE_DIR = "/usr/share/fonts/truetype/manrope"


def number(value):
    """Shortest fixed-point text of a coordinate, one decimal place at most."""
    text = "%.1f" % value
    if text.endswith(".0"):
        text = text[:-2]
    if text == "-0":
        text = "0"
    return text


def glyph_run(font, text, tracking_em):
    """Glyph names with their x offsets (font units) for text set with extra tracking."""
    cmap = font.getBestCmap()
    glyphs = font.getGlyphSet()
    em = font["head"].unitsPerEm
    x = 0.0
    run = []
    for index, char in enumerate(text):
        name = cmap[ord(char)]
        run.append((name, x))
        x += glyphs[name].width
        if index + 1 < len(text):
            x += tracking_em * em
    return run


def ink_bounds(font, run):
    """Union of the outlines' bounding boxes of a glyph run, in font units (y up)."""
    glyphs = font.getGlyphSet()
    box = None
    for name, x in run:
        pen = BoundsPen(glyphs)
        glyphs[name].draw(TransformPen(pen, (1, 0, 0, 1, x, 0)))
        if pen.bounds is None:
            continue
        x0, y0, x1, y1 = pen.bounds
        box = (x0, y0, x1, y1) if box is None else (
            min(box[0], x0), min(box[1], y0), max(box[2], x1), max(box[3], y1))
    return box


def tracking_to_fill(font, text, aspect):
    """Tracking (in em) that gives the set line the ink aspect ratio width / height."""
    low, high = 0.0, 4.0
    for _ in range(60):
        middle = 0.5 * (low + high)
        x0, y0, x1, y1 = ink_bounds(font, glyph_run(font, text, middle))
        if (x1 - x0) / (y1 - y0) < aspect:
            low = middle
        else:
            high = middle
    return 0.5 * (low + high)


def outline_paths(font, run, box):
    """SVG path data per glyph, with the run's ink fitted into box = (x, y, w, h), centred."""
    glyphs = font.getGlyphSet()
    x0, y0, x1, y1 = ink_bounds(font, run)
    bx, by, bw, bh = box
    scale = min(bw / (x1 - x0), bh / (y1 - y0))
    # Font units are y-up; SVG is y-down. Centre the ink in the box.
    offset_x = bx + 0.5 * (bw - scale * (x1 - x0)) - scale * x0
    offset_y = by + 0.5 * (bh - scale * (y1 - y0)) + scale * y1
    paths = []
    for name, x in run:
        pen = SVGPathPen(glyphs, ntos=number)
        glyphs[name].draw(TransformPen(pen, (scale, 0, 0, -scale, offset_x + scale * x, offset_y)))
        commands = pen.getCommands()
        if commands:
            paths.append(commands)
    return paths


def write_svg(path, view_box, fill, paths):
    vx, vy, vw, vh = view_box
    lines = ['<svg xmlns="http://www.w3.org/2000/svg" viewBox="%s %s %s %s" width="%s" height="%s">'
             % (number(vx), number(vy), number(vw), number(vh), number(vw), number(vh))]
    for data in paths:
        lines.append('<path fill="%s" d="%s"/>' % (fill, data))
    lines.append("</svg>")
    with open(path, "w", encoding="ascii", newline="\n") as out:
        out.write("\n".join(lines) + "\n")


def make(text, font_file, view_box, ink_box, fill, out_name, tracking_em=None):
    font = TTFont(os.path.join(MANROPE_DIR, font_file))
    if tracking_em is None:
        tracking_em = tracking_to_fill(font, text, ink_box[2] / ink_box[3])
    run = glyph_run(font, text, tracking_em)
    paths = outline_paths(font, run, ink_box)
    out = os.path.join(RESOURCES, out_name)
    write_svg(out, view_box, fill, paths)
    print("%s: tracking %.3f em, %d bytes" % (out_name, tracking_em, os.path.getsize(out)))


def main():
    if not os.path.isdir(MANROPE_DIR):
        sys.exit("fonts-manrope is not installed (apt-get install -y fonts-manrope)")
    # The maker's mark: bold capitals with a light tracking, filling the width.
    make("OSTRAWEN", "Manrope-Bold.ttf", (0, 0, 2192, 478), (56, 40, 2080, 398),
         "#FFFFFF", "ostrawen-wordmark-white.svg", tracking_em=0.12)
    # The product's mark: wide-tracked capitals that fill the box inside its 6-unit margin.
    make("THRENNOX", "Manrope-SemiBold.ttf", (-6, -6, 424, 43), (0, 0, 412, 31),
         "#CFDDF0", "thrennox-cool-light.svg")


if __name__ == "__main__":
    main()
