#!/usr/bin/python3
# Writes resources/randomize-die.svg: the randomize button's die, an isometric cube in a
# 0 0 100 112 view box with one pip on top, five on the left face and three on the right.
# The pips are circles on the cube's faces, projected: each is the affine image of a
# four-arc Bezier circle, so they stay exact ellipses and need no SVG transforms.
#
# Needs nothing beyond Debian's python3 (no extra packages). Rerunnable; the output is fixed.

import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "resources", "randomize-die.svg")

TOP_FACE = "#233e54"
LEFT_FACE = "#1c3348"
RIGHT_FACE = "#142a3c"
INK = "#e9f1fc"
STROKE_WIDTH = 3.5

CENTRE = (50.0, 56.0)  # the cube's near vertical edge meets the top face here
EDGE = 51.5            # edge length on screen along the vertical; the hexagon is 2 * EDGE tall
PIP_RADIUS = 0.105     # in face units (a face is the unit square)
KAPPA = 0.5522847498   # Bezier control distance for a quarter circle


def number(value):
    text = "%.2f" % value
    text = text.rstrip("0").rstrip(".")
    return "0" if text in ("-0", "") else text


def point(p):
    return "%s %s" % (number(p[0]), number(p[1]))


def add(a, b):
    return (a[0] + b[0], a[1] + b[1])


def mul(v, s):
    return (v[0] * s, v[1] * s)


# Screen directions of the three cube axes: right-down, left-down (on the top face) and down.
COS30 = math.cos(math.radians(30.0))
AXIS_RIGHT = (EDGE * COS30, -EDGE * 0.5)   # from the centre towards the upper right corner
AXIS_LEFT = (-EDGE * COS30, -EDGE * 0.5)   # towards the upper left corner
AXIS_DOWN = (0.0, EDGE)

C = CENTRE
TOP = add(add(C, AXIS_RIGHT), AXIS_LEFT)
UPPER_RIGHT = add(C, AXIS_RIGHT)
UPPER_LEFT = add(C, AXIS_LEFT)
BOTTOM = add(C, AXIS_DOWN)
LOWER_RIGHT = add(UPPER_RIGHT, AXIS_DOWN)
LOWER_LEFT = add(UPPER_LEFT, AXIS_DOWN)

# Each face as an origin and two edge vectors; face point (u, v) = origin + u*a + v*b.
FACES = {
    "top": (C, AXIS_RIGHT, AXIS_LEFT),
    "left": (UPPER_LEFT, mul(AXIS_LEFT, -1.0), AXIS_DOWN),
    "right": (C, AXIS_RIGHT, AXIS_DOWN),
}

PIPS = {
    "top": [(0.5, 0.5)],
    "left": [(0.23, 0.23), (0.77, 0.23), (0.5, 0.5), (0.23, 0.77), (0.77, 0.77)],
    "right": [(0.24, 0.24), (0.5, 0.5), (0.76, 0.76)],
}


def face_point(face, u, v):
    origin, a, b = FACES[face]
    return add(add(origin, mul(a, u)), mul(b, v))


def pip_path(face, u, v):
    """A circle of PIP_RADIUS about (u, v) in face units, mapped onto the face."""
    r = PIP_RADIUS
    k = KAPPA * r
    # Unit-circle Bezier in face units: four quarter arcs starting at angle 0.
    pts = [(u + r, v)]
    arcs = [
        ((u + r, v + k), (u + k, v + r), (u, v + r)),
        ((u - k, v + r), (u - r, v + k), (u - r, v)),
        ((u - r, v - k), (u - k, v - r), (u, v - r)),
        ((u + k, v - r), (u + r, v - k), (u + r, v)),
    ]
    d = "M" + point(face_point(face, *pts[0]))
    for c1, c2, end in arcs:
        d += "C" + " ".join(point(face_point(face, *q)) for q in (c1, c2, end))
    return d + "Z"


def polygon(points):
    return "M" + "L".join(point(p) for p in points) + "Z"


def main():
    outline = 'stroke="%s" stroke-width="%s" stroke-linejoin="round" stroke-linecap="round"' % (
        INK, number(STROKE_WIDTH))
    lines = ['<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 112" width="100" height="112">']
    lines.append('<path fill="%s" %s d="%s"/>' % (TOP_FACE, outline, polygon([TOP, UPPER_RIGHT, C, UPPER_LEFT])))
    lines.append('<path fill="%s" %s d="%s"/>' % (LEFT_FACE, outline, polygon([UPPER_LEFT, C, BOTTOM, LOWER_LEFT])))
    lines.append('<path fill="%s" %s d="%s"/>' % (RIGHT_FACE, outline, polygon([C, UPPER_RIGHT, LOWER_RIGHT, BOTTOM])))
    for face in ("top", "left", "right"):
        for u, v in PIPS[face]:
            lines.append('<path fill="%s" d="%s"/>' % (INK, pip_path(face, u, v)))
    lines.append("</svg>")
    with open(OUT, "w", encoding="ascii", newline="\n") as out:
        out.write("\n".join(lines) + "\n")
    print("randomize-die.svg: %d bytes" % os.path.getsize(OUT))


if __name__ == "__main__":
    main()
