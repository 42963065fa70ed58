#!/usr/bin/python3
# Checks the editor's image assets in resources/: pixel sizes, alpha, the placement the
# editor relies on (clean cap centred in its crop, display window where the layout puts
# it), and that the drawings are plain SVG with the right view boxes and colours.
# Exits non-zero with a list of failures.
#
# Needs (Debian): python3-numpy, python3-pil
#   apt-get install -y python3-numpy python3-pil

import os
import re
import sys
import xml.etree.ElementTree as ET

import numpy as np
from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
RES = os.path.join(HERE, "..", "resources")
SVG_NS = "{http://www.w3.org/2000/svg}"

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)


def load(name):
    return Image.open(os.path.join(RES, name))


def check_png(name, size, alpha):
    image = load(name)
    check(image.format == "PNG", "%s: not a PNG" % name)
    check(image.size == size, "%s: size %s, expected %s" % (name, image.size, size))
    check(image.mode == ("RGBA" if alpha else "RGB"), "%s: mode %s" % (name, image.mode))
    return np.asarray(image).astype(np.float64) / 255.0


def border_max(a):
    return max(a[0].max(), a[-1].max(), a[:, 0].max(), a[:, -1].max())


def opaque_centre(a):
    ys, xs = np.nonzero(a > 0.999)
    return xs.mean() + 0.5, ys.mean() + 0.5


def check_knob_images():
    cap = check_png("premium-machined-dial-v1.png", (1254, 1254), alpha=True)
    if cap.shape != (1254, 1254, 4):
        return
    a = cap[..., 3]
    crop = a[22:22 + 1160, 45:45 + 1160]
    cx, cy = opaque_centre(a)
    check(abs(cx - 625.0) < 1.0 and abs(cy - 602.0) < 1.0,
          "clean cap: body centred at (%.1f, %.1f), expected the crop centre (625, 602)" % (cx, cy))
    check(border_max(crop) < 0.03, "clean cap: shadow reaches the crop's edge (alpha %.3f)" % border_max(crop))
    check(border_max(a) < 0.01, "clean cap: ground is not transparent at the image edge")
    check(a[602, 625] == 1.0, "clean cap: not opaque in the middle")

    for name, side in (("approved-rate-material.png", 271), ("approved-build-material.png", 137),
                       ("approved-drive-material.png", 137), ("approved-output-material.png", 129)):
        image = check_png(name, (side, side), alpha=True)
        if image.shape[:2] != (side, side) or image.shape[2] != 4:
            continue
        a = image[..., 3]
        check(border_max(a) < 0.02, "%s: square edge shows (alpha %.3f)" % (name, border_max(a)))
        cx, cy = opaque_centre(a)
        check(abs(cx - side / 2) < 0.75 and abs(cy - side / 2) < 0.75,
              "%s: knob centred at (%.1f, %.1f)" % (name, cx, cy))
        rgb = image[..., :3]
        # Metal face brighter than the dark ring around it.
        y, x = np.mgrid[0:side, 0:side]
        u = np.hypot(x + 0.5 - side / 2, y + 0.5 - side / 2) / (side / 2)
        face = rgb[u < 0.5].mean()
        ring = rgb[(u > 0.76) & (u < 0.8)].mean()
        check(face > ring + 0.15, "%s: face %.2f not brighter than ring %.2f" % (name, face, ring))

    build = np.asarray(load("approved-build-material.png"))
    drive = np.asarray(load("approved-drive-material.png"))
    check(not np.array_equal(build, drive), "Build and Drive renderings are identical")


def check_backplate():
    plate = check_png("premium-chassis-backplate-v1.png", (1585, 992), alpha=False)
    if plate.shape != (992, 1585, 3):
        return
    lum = plate.mean(axis=2)
    sx, sy = 1585 / 1200.0, 992 / 750.0
    x0, y0, x1, y1 = 36 * sx, 88 * sy, (36 + 1129) * sx, (88 + 234) * sy
    inside = lum[int(y0) + 20:int(y1) - 20, int(x0) + 20:int(x1) - 20].mean()
    above = lum[int(y0) - 14:int(y0) - 6, int(x0) + 20:int(x1) - 20].mean()
    below = lum[int(y1) + 6:int(y1) + 10, int(x0) + 20:int(x1) - 20].mean()
    check(inside < above - 0.01 and inside < below - 0.01,
          "back plate: display window (%.3f) not darker than the plate around it (%.3f, %.3f)"
          % (inside, above, below))
    # The window's left and right edges: a step in brightness within a few pixels of the
    # scaled layout rectangle, on a row through its middle.
    row = lum[int((y0 + y1) / 2)]
    for edge, outside, inner in ((x0, -1, 1), (x1, 1, -1)):
        e = int(round(edge))
        check(row[e + outside * 6] > row[e + inner * 6] + 0.01,
              "back plate: no window edge near x = %.1f" % edge)
    check(0.05 < lum.mean() < 0.16, "back plate: mean brightness %.3f is not a dark panel" % lum.mean())


def parse_svg(name):
    root = ET.parse(os.path.join(RES, name)).getroot()
    check(root.tag == SVG_NS + "svg", "%s: root is %s" % (name, root.tag))
    return root


def check_paths(name, root, allowed_fills):
    paths = list(root)
    check(len(paths) > 0, "%s: no shapes" % name)
    for element in paths:
        check(element.tag == SVG_NS + "path", "%s: unexpected element %s" % (name, element.tag))
        check(element.get("fill") in allowed_fills, "%s: fill %s" % (name, element.get("fill")))
        d = element.get("d", "")
        check(re.fullmatch(r"[MLHVCQZ0-9. \-]+", d) is not None, "%s: path data uses other commands" % name)
        numbers = re.findall(r"-?[0-9.]+", d)
        check(all("e" not in n for n in numbers), "%s: exponent in path data" % name)
    return paths


def coordinates(d):
    """(x, y) pairs of the absolute commands of path data (H and V give one number)."""
    points = []
    for command, args in re.findall(r"([MLHVCQZ])([^MLHVCQZ]*)", d):
        values = [float(v) for v in args.split()]
        if command in "MLCQ":
            points += list(zip(values[0::2], values[1::2]))
    return points


def check_drawings():
    root = parse_svg("ostrawen-wordmark-white.svg")
    check(root.get("viewBox") == "0 0 2192 478", "wordmark: view box %s" % root.get("viewBox"))
    check(root.get("width") == "2192" and root.get("height") == "478", "wordmark: width/height")
    paths = check_paths("wordmark", root, {"#FFFFFF"})
    check(len(paths) == 8, "wordmark: %d letters, expected 8" % len(paths))
    pts = [p for e in paths for p in coordinates(e.get("d"))]
    check(all(0 <= x <= 2192 and 0 <= y <= 478 for x, y in pts), "wordmark: outlines leave the view box")

    root = parse_svg("thrennox-cool-light.svg")
    check(root.get("viewBox") == "-6 -6 424 43", "logo: view box %s" % root.get("viewBox"))
    check(root.get("width") == "424" and root.get("height") == "43", "logo: width/height")
    paths = check_paths("logo", root, {"#CFDDF0"})
    check(len(paths) == 8, "logo: %d letters, expected 8" % len(paths))
    pts = [p for e in paths for p in coordinates(e.get("d"))]
    check(all(-6 <= x <= 418 and -6 <= y <= 37 for x, y in pts), "logo: outlines leave the view box")

    root = parse_svg("randomize-die.svg")
    check(root.get("viewBox") == "0 0 100 112", "die: view box %s" % root.get("viewBox"))
    check(root.get("width") == "100" and root.get("height") == "112", "die: width/height")
    paths = check_paths("die", root, {"#233e54", "#1c3348", "#142a3c", "#e9f1fc"})
    faces = [e for e in paths if e.get("stroke")]
    check([e.get("fill") for e in faces] == ["#233e54", "#1c3348", "#142a3c"], "die: faces top, left, right")
    for e in faces:
        check(e.get("stroke") == "#e9f1fc" and e.get("stroke-width") == "3.5"
              and e.get("stroke-linejoin") == "round", "die: face outline attributes")
    pips = [e for e in paths if not e.get("stroke")]
    check(len(pips) == 9 and all(e.get("fill") == "#e9f1fc" for e in pips), "die: 9 pips in #e9f1fc")
    # Pips per face, by where their centres fall: top above the upper corners' line.
    centres = []
    for e in pips:
        pts = coordinates(e.get("d"))
        centres.append((sum(p[0] for p in pts) / len(pts), sum(p[1] for p in pts) / len(pts)))
    top = [c for c in centres if c[1] < 56 - abs(c[0] - 50) * 0.577]
    left = [c for c in centres if c not in top and c[0] < 50]
    right = [c for c in centres if c not in top and c[0] > 50]
    check((len(top), len(left), len(right)) == (1, 5, 3),
          "die: pips top/left/right = %d/%d/%d, expected 1/5/3" % (len(top), len(left), len(right)))


def main():
    check_knob_images()
    check_backplate()
    check_drawings()
    if failures:
        print("asset check failed:")
        for f in failures:
            print("  " + f)
        sys.exit(1)
    print("assets ok")


if __name__ == "__main__":
    main()
