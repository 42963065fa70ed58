#!/usr/bin/python3
# Composes a rough still of the editor from the image assets in resources/, to judge them
# where they are used: the back plate under the satin finish, the knob caps at their sizes
# with the tick scales and pointers the look-and-feel draws over them, the wordmarks and
# the die. It is a preview only: no text besides the wordmarks, wells approximated.
#
#   tools/preview-editor.py [WIDTH ...]      writes out/preview-WIDTH.png (default 960 1200 1520)
#
# Needs (Debian): python3-numpy, python3-pil, librsvg2-bin
#   apt-get install -y python3-numpy python3-pil librsvg2-bin

import math
import os
import subprocess
import sys
import tempfile

import numpy as np
from PIL import Image, ImageDraw

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "..")
RES = os.path.join(ROOT, "resources")
OUT = os.path.join(ROOT, "out")

SS = 4  # supersampling for the vector overlay


def juce_random_floats(seed, count):
    """The framework's Random::nextFloat sequence (48-bit LCG), vectorised by jumping ahead."""
    mask = np.uint64((1 << 48) - 1)
    a, c = 0x5DEECE66D, 11
    block = 4096
    first = np.empty(block, dtype=np.uint64)
    s = seed & ((1 << 48) - 1)
    for i in range(block):
        s = (s * a + c) & ((1 << 48) - 1)
        first[i] = s
    # Jump of `block` steps: s -> A s + C.
    big_a, big_c = 1, 0
    for _ in range(block):
        big_a, big_c = (big_a * a) & ((1 << 48) - 1), (big_c * a + c) & ((1 << 48) - 1)
    blocks = (count + block - 1) // block
    states = np.empty((blocks, block), dtype=np.uint64)
    states[0] = first
    A = np.uint64(big_a)
    C = np.uint64(big_c)
    with np.errstate(over="ignore"):
        for b in range(1, blocks):
            states[b] = (states[b - 1] * A + C) & mask
    ints = ((states.reshape(-1)[:count] >> np.uint64(16)) & np.uint64(0xFFFFFFFF)).astype(np.float32)
    result = ints / np.float32(4294967296.0)
    return np.where(result == 1.0, np.float32(1.0) - np.finfo(np.float32).eps, result)


def satin_finish():
    w, h = 2400, 1500
    draws = juce_random_floats(0x50756C7365, h * (w + 1)).reshape(h, w + 1).astype(np.float64)
    offset = (draws[:, :1] - 0.5) * 0.45
    v = (draws[:, 1:] - 0.5) * 0.8 + offset
    rgba = np.zeros((h, w, 4))
    white = v > 0
    rgba[..., :3] = np.where(white[..., None], 1.0, 0.0)
    rgba[..., 3] = np.where(white, 0.055 * v, 0.22 * np.abs(v))
    return Image.fromarray(np.clip(rgba * 255 + 0.5, 0, 255).astype(np.uint8), "RGBA")


def svg_image(name, width):
    with tempfile.TemporaryDirectory() as tmp:
        out = os.path.join(tmp, "a.png")
        subprocess.run(["rsvg-convert", "-w", str(width), os.path.join(RES, name), "-o", out], check=True)
        return Image.open(out).convert("RGBA")


def place_drawing(canvas, name, box, scale, opacity, aspect):
    x, y, w, h = box
    if w / h > aspect:
        dw, dh = h * aspect, h
    else:
        dw, dh = w, w / aspect
    img = svg_image(name, max(1, int(round(dw * scale))))
    if opacity < 1.0:
        img.putalpha(img.getchannel("A").point(lambda v: int(v * opacity + 0.5)))
    canvas.alpha_composite(img, (int(round((x + (w - dw) / 2) * scale)), int(round((y + (h - dh) / 2) * scale))))


def inset(draw, box, face, radius, s):
    x, y, w, h = box
    draw.rounded_rectangle([(x - 1.2) * s, (y + 0.2) * s, (x + w + 1.2) * s, (y + h + 2.6) * s],
                           radius=(radius + 1.2) * s, fill=(0, 0, 0, 87))
    draw.rounded_rectangle([x * s, y * s, (x + w) * s, (y + h) * s], radius=radius * s, fill=(0x37, 0x3e, 0x43, 255))
    draw.rounded_rectangle([(x + 1.1) * s, (y + 1.1) * s, (x + w - 1.1) * s, (y + h - 1.1) * s],
                           radius=max(radius - 1, 1) * s, fill=face)


def main():
    widths = [int(a) for a in sys.argv[1:]] or [960, 1200, 1520]
    os.makedirs(OUT, exist_ok=True)
    plate = Image.open(os.path.join(RES, "premium-chassis-backplate-v1.png")).convert("RGBA")
    satin = satin_finish()
    cap_src = Image.open(os.path.join(RES, "premium-machined-dial-v1.png")).convert("RGBA").crop((45, 22, 1205, 1182))
    materials = {n: Image.open(os.path.join(RES, "approved-%s-material.png" % n.lower())).convert("RGBA")
                 for n in ("Rate", "Build", "Drive", "Output")}

    knobs = [  # name, knob x, y, W, slider y offset, position 0..1
        ("Rate", 45, 339, 204, 0, 0.574074),
        ("Attack", 277, 389, 124, 0, 0.08), ("Release", 407, 389, 124, 0, 0.3),
        ("Length", 537, 389, 124, 0, 0.65), ("Depth", 668, 389, 124, 0, 1.0),
        ("Build", 826, 336, 117, 24, 0.75), ("Drive", 1035, 336, 117, 24, 0.35),
        ("Output", 1020, 620, 111, 0, 0.8),
    ]
    small = ("Attack", "Release", "Length", "Depth")
    start, end = 5 * math.pi / 4, 11 * math.pi / 4

    for width in widths:
        scale = width / 1200.0
        height = int(round(750 * scale))
        canvas = plate.resize((width, height), Image.LANCZOS)
        # Satin everywhere but the 5-unit border and the display window.
        sat = satin.resize((width, height), Image.LANCZOS)
        mask = Image.new("L", (width, height), 0)
        md = ImageDraw.Draw(mask)
        md.rectangle([round(5 * scale), round(5 * scale), round(1195 * scale) - 1, round(745 * scale) - 1], fill=255)
        md.rectangle([36 * scale, 88 * scale, 1165 * scale - 1, 322 * scale - 1], fill=0)
        sat.putalpha(Image.fromarray((np.asarray(sat.getchannel("A"), dtype=np.float64)
                                      * np.asarray(mask) / 255.0).astype(np.uint8)))
        canvas.alpha_composite(sat)

        overlay = Image.new("RGBA", (width * SS, height * SS), (0, 0, 0, 0))
        od = ImageDraw.Draw(overlay)
        s = scale * SS
        # Wells of the top bar and a few buttons, as in the layout.
        inset(od, (419, 28, 313, 43), (0x15, 0x1a, 0x1d, 255), 6, s)
        for box in ((48, 660, 144, 37), (340, 660, 85, 37), (425, 660, 85, 37), (820, 537, 157, 37),
                    (1015, 537, 145, 37), (1060, 36, 101, 30), (73, 576, 70, 24), (146, 576, 70, 24)):
            inset(od, box, (0x17, 0x1c, 0x1f, 255), 3, s)
        # Envelope grid and a pulse curve in the display window.
        for gy in (48, 119, 191):
            od.line([(36 + 49) * s, (88 + gy) * s, (36 + 1075) * s, (88 + gy) * s], fill=(0x3b, 0x46, 0x4b, 82), width=max(1, int(s)))
        for gx in (49, 220, 391, 562, 733, 904, 1075):
            od.line([(36 + gx) * s, (88 + 30) * s, (36 + gx) * s, (88 + 203) * s], fill=(0x3b, 0x46, 0x4b, 82), width=max(1, int(s)))
        pts = []
        for i in range(561):
            c = 7 * i / 560
            ph = c - math.floor(c)
            wdw = 0.65
            e = 0.0 if ph >= wdw else min(0.5 - 0.5 * math.cos(math.pi * min(1, ph / 0.0385)),
                                            0.5 - 0.5 * math.cos(math.pi * min(1, (wdw - ph) / 0.307)))
            pts.append(((36 + 49 + 1026 * i / 560) * s, (88 + 191 - 143 * e) * s))
        od.polygon(pts + [((36 + 1075) * s, (88 + 191) * s), ((36 + 49) * s, (88 + 191) * s)], fill=(0xa6, 0xdc, 0xf7, 30))
        od.line(pts, fill=(0xa6, 0xdc, 0xf7, 255), width=max(1, int(1.4 * s)), joint="curve")
        # Bottom-row separators and link lines the editor paints.
        for lx, ly1 in ((311, 710), (885, 716)):
            od.line([lx * s, 639 * s, lx * s, ly1 * s], fill=(0xb4, 0xc5, 0xce, 140), width=max(1, int(s)))
        for x0, x1 in ((944, 965), (1013, 1034)):
            od.line([x0 * s, 419 * s, x1 * s, 419 * s], fill=(0xa6, 0xdc, 0xf7, 166), width=max(1, int(s)))
        # Phase slider track.
        od.rounded_rectangle([544 * s, 675.5 * s, 831 * s, 678.5 * s], radius=1.5 * s, fill=(0x46, 0x56, 0x5d, 255))

        caps = Image.new("RGBA", (width, height), (0, 0, 0, 0))
        for name, kx, ky, W, oy, p in knobs:
            D = 67 * W / 76 if name in small else (W if name == "Rate" else W - 14)
            src = cap_src if name in small else materials[name]
            px = max(1, int(round(D * scale)))
            img = src.resize((px, px), Image.LANCZOS)
            caps.alpha_composite(img, (int(round((kx + W / 2 - D / 2) * scale)), int(round((ky + oy + W / 2 - D / 2) * scale))))
            cx, cy = kx + W / 2, ky + oy + W / 2
            f = {"Rate": 0.8, "Output": 0.71875, "Build": 0.75, "Drive": 0.75}.get(name, 0.74)
            r = f * D / 2
            if name != "Rate":
                k = 0.465 if name in small else 0.435
                for i in range(29):
                    a = start + i * (end - start) / 28
                    major = i % 7 == 0
                    r0, r1 = k * D + 2.7, k * D + (8 if major else 5.3)
                    od.line([(cx + r0 * math.sin(a)) * s, (cy - r0 * math.cos(a)) * s,
                             (cx + r1 * math.sin(a)) * s, (cy - r1 * math.cos(a)) * s],
                            fill=(0x9b, 0xad, 0xb7, int(255 * (0.72 if major else 0.46))),
                            width=max(1, int(round((0.9 if major else 0.65) * s))))
        canvas.alpha_composite(caps)
        # Pointers go above the caps: draw them on a second overlay.
        pointer = Image.new("RGBA", overlay.size, (0, 0, 0, 0))
        pd = ImageDraw.Draw(pointer)
        for name, kx, ky, W, oy, p in knobs:
            D = 67 * W / 76 if name in small else (W if name == "Rate" else W - 14)
            cx, cy = kx + W / 2, ky + oy + W / 2
            f = {"Rate": 0.8, "Output": 0.71875, "Build": 0.75, "Drive": 0.75}.get(name, 0.74)
            r = f * D / 2
            a = start + p * (end - start)
            base = 3.4 if name == "Rate" else 2.2
            seg = [(cx + 0.34 * r * math.sin(a)) * s, (cy - 0.34 * r * math.cos(a)) * s,
                   (cx + 0.8 * r * math.sin(a)) * s, (cy - 0.8 * r * math.cos(a)) * s]
            for colour, alpha, thick in (("#b6e6ff", 0.065, base + 7), ("#6abbf2", 0.16, base + 3.8),
                                         ("#8dd4ff", 0.48, base + 1.2), ("#b6e6ff", 1.0, base),
                                         ("#e4f6ff", 0.42, 0.36 * base)):
                rgb = tuple(int(colour[i:i + 2], 16) for i in (1, 3, 5))
                layer = Image.new("RGBA", overlay.size, (0, 0, 0, 0))
                ImageDraw.Draw(layer).line(seg, fill=rgb + (int(255 * alpha),), width=max(1, int(round(thick * s))))
                pointer.alpha_composite(layer)
        canvas.alpha_composite(overlay.resize((width, height), Image.LANCZOS))
        canvas.alpha_composite(pointer.resize((width, height), Image.LANCZOS))
        place_drawing(canvas, "thrennox-cool-light.svg", (48, 38, 313, 33), scale, 1.0, 424 / 43)
        place_drawing(canvas, "ostrawen-wordmark-white.svg", (908, 32, 128, 33), scale, 0.9, 2192 / 478)
        place_drawing(canvas, "randomize-die.svg", (748 + (39 - 21.2) / 2, 33 + (34 - 24.2) / 2, 21.2, 24.2),
                      scale, 0.62, 100 / 112)
        out = os.path.join(OUT, "preview-%d.png" % width)
        canvas.convert("RGB").save(out)
        print(out)


if __name__ == "__main__":
    main()
