#!/usr/bin/python3
"""Draws the manual's diagrams as SVG files into the folder given as argument.

The curves are computed with the plug-in's own formulas (the pulse envelope
with its raised-cosine edges and the one-bar window, the stereo offset, the
Build sweeps and the drive link), so the pictures show what the plug-in does.
Needs only Debian's python3.
"""

import math
import os
import sys

INK = "#26323d"        # text
MUTED = "#6b7a86"      # secondary text, axis labels
GRID = "#d9e1e7"
AXIS = "#9aa8b3"
ACCENT = "#2a7fb0"     # print-friendly cousin of the editor's #a6dcf7
ACCENT_SOFT = "#8cc7e8"
FILL = "#a6dcf7"
WARN = "#d9703c"
FONT = "Manrope, Figtree, sans-serif"


# --------------------------------------------------------------------------
# The pulse, as the engine computes it
def raised_cosine(x):
    if x < 0:
        return 0.0
    return 0.5 - 0.5 * math.cos(math.pi * min(1.0, x))


def envelope(phase, cycle_ms, length_pct, attack_ms, release_ms, bar_ms=None):
    window = length_pct * cycle_ms / 100.0
    if bar_ms is not None and bar_ms < cycle_ms:
        window = min(length_pct, 100.0 * bar_ms / cycle_ms) * cycle_ms / 100.0
    t = phase * cycle_ms
    if t >= window:
        return 0.0
    k = min(window / (attack_ms + release_ms), 1.0)
    a = max(1e-6, k * attack_ms)
    r = max(1e-6, k * release_ms)
    return min(raised_cosine(t / a), raised_cosine((window - t) / r))


def gain(e, depth_pct):
    return 1.0 - depth_pct / 100.0 * (1.0 - e)


# --------------------------------------------------------------------------
# SVG helpers
class Svg:
    def __init__(self, width, height):
        self.width, self.height = width, height
        self.items = []

    def add(self, text):
        self.items.append(text)

    def line(self, x1, y1, x2, y2, stroke=AXIS, width=1.0, dash=None, cap="butt"):
        d = f' stroke-dasharray="{dash}"' if dash else ""
        self.add(f'<line x1="{x1:.2f}" y1="{y1:.2f}" x2="{x2:.2f}" y2="{y2:.2f}" stroke="{stroke}" '
                 f'stroke-width="{width}" stroke-linecap="{cap}"{d}/>')

    def path(self, points, stroke=ACCENT, width=2.0, fill="none", dash=None, opacity=1.0, close_to=None):
        d = "M " + " L ".join(f"{x:.2f} {y:.2f}" for x, y in points)
        if close_to is not None:
            d += f" L {points[-1][0]:.2f} {close_to:.2f} L {points[0][0]:.2f} {close_to:.2f} Z"
        extra = f' stroke-dasharray="{dash}"' if dash else ""
        self.add(f'<path d="{d}" stroke="{stroke}" stroke-width="{width}" fill="{fill}" '
                 f'stroke-linejoin="round" opacity="{opacity}"{extra}/>')

    def rect(self, x, y, w, h, fill, opacity=1.0, rx=0):
        self.add(f'<rect x="{x:.2f}" y="{y:.2f}" width="{w:.2f}" height="{h:.2f}" rx="{rx}" '
                 f'fill="{fill}" opacity="{opacity}"/>')

    def text(self, x, y, s, size=11, fill=INK, anchor="start", weight=500, spacing=0):
        ls = f' letter-spacing="{spacing}"' if spacing else ""
        s = s.replace("&", "&amp;").replace("<", "&lt;")
        self.add(f'<text x="{x:.2f}" y="{y:.2f}" font-family="{FONT}" font-size="{size}" '
                 f'font-weight="{weight}" fill="{fill}" text-anchor="{anchor}"{ls}>{s}</text>')

    def bracket(self, x1, x2, y, label, color=INK, below=False):
        """A dimension line with end ticks and a centred label."""
        self.line(x1, y, x2, y, stroke=color, width=1.0)
        for x in (x1, x2):
            self.line(x, y - 4, x, y + 4, stroke=color, width=1.0)
        ty = y + 14 if below else y - 6
        self.text((x1 + x2) / 2, ty, label, size=10.5, fill=color, anchor="middle")

    def save(self, path):
        with open(path, "w", encoding="utf-8") as f:
            f.write(f'<svg xmlns="http://www.w3.org/2000/svg" width="{self.width}" height="{self.height}" '
                    f'viewBox="0 0 {self.width} {self.height}">\n')
            f.write("\n".join(self.items))
            f.write("\n</svg>\n")


def level_axis(svg, left, top, bottom, right, labels=(("1.0", 1.0), ("0.5", 0.5), ("0", 0.0))):
    for text, v in labels:
        y = bottom - (bottom - top) * v
        svg.line(left, y, right, y, stroke=GRID, width=0.8)
        svg.text(left - 8, y + 3.5, text, size=9.5, fill=MUTED, anchor="end")
    svg.line(left, bottom, right, bottom, stroke=AXIS, width=1.0)
    svg.line(left, top - 6, left, bottom, stroke=AXIS, width=1.0)


# --------------------------------------------------------------------------
def pulse_anatomy(path):
    cycle_ms, length, attack, release = 500.0, 65.0, 40.0, 120.0
    cycles = 2
    svg = Svg(680, 270)
    left, right, top, bottom = 56, 660, 52, 196
    level_axis(svg, left, top, bottom, right)
    span = right - left
    x_of = lambda ms: left + span * ms / (cycles * cycle_ms)
    y_of = lambda v: bottom - (bottom - top) * v

    for depth, dash, width in ((60.0, "5 4", 1.6), (100.0, None, 2.4)):
        pts = []
        n = 900
        for i in range(n + 1):
            ms = cycles * cycle_ms * i / n
            e = envelope((ms % cycle_ms) / cycle_ms, cycle_ms, length, attack, release)
            pts.append((x_of(ms), y_of(gain(e, depth))))
        if depth == 100.0:
            svg.path(pts, stroke="none", fill=FILL, opacity=0.35, close_to=bottom)
        svg.path(pts, stroke=ACCENT, width=width, dash=dash)

    window = length * cycle_ms / 100.0
    # cycle boundaries
    for c in range(cycles + 1):
        svg.line(x_of(c * cycle_ms), top - 10, x_of(c * cycle_ms), bottom, stroke=AXIS, width=0.8, dash="2 3")

    # dimension lines for the first cycle
    svg.bracket(x_of(0), x_of(attack), top - 16, "Attack", color=INK)
    svg.bracket(x_of(window - release), x_of(window), top - 16, "Release", color=INK)
    svg.bracket(x_of(0), x_of(window), bottom + 22, "Length: the window (65 % of the cycle)", below=False)
    svg.bracket(x_of(window), x_of(cycle_ms), bottom + 22, "Gap", below=False)
    svg.bracket(x_of(0), x_of(cycle_ms), bottom + 52, "One cycle: the Rate (1/4 = 500 ms at 120 BPM)", below=False)
    svg.bracket(x_of(cycle_ms), x_of(2 * cycle_ms), bottom + 52, "Next cycle", below=False)

    # depth marker in the second cycle's gap
    gx = x_of(cycle_ms + window + (cycle_ms - window) * 0.8)
    svg.line(gx, y_of(1.0), gx, y_of(0.4), stroke=WARN, width=1.2)
    svg.add(f'<path d="M {gx-3.5:.2f} {y_of(0.4)-6:.2f} L {gx:.2f} {y_of(0.4):.2f} L {gx+3.5:.2f} {y_of(0.4)-6:.2f}" '
            f'stroke="{WARN}" stroke-width="1.2" fill="none"/>')
    svg.text(gx - 7, y_of(0.78), "Depth 60 %", size=10.5, fill=WARN, anchor="end")
    svg.text(gx - 7, y_of(0.78) + 13, "gap at 0.4", size=10, fill=MUTED, anchor="end")
    svg.save(path)


def long_rate(path):
    beat_ms = 500.0
    bar_ms = 4 * beat_ms
    cycle_ms = 2 * bar_ms
    cycles = 2
    svg = Svg(680, 220)
    left, right, top, bottom = 56, 660, 34, 166
    level_axis(svg, left, top, bottom, right)
    span = right - left
    x_of = lambda ms: left + span * ms / (cycles * cycle_ms)
    y_of = lambda v: bottom - (bottom - top) * v
    pts = []
    n = 1200
    for i in range(n + 1):
        ms = cycles * cycle_ms * i / n
        e = envelope((ms % cycle_ms) / cycle_ms, cycle_ms, 100.0, 150.0, 400.0, bar_ms=bar_ms)
        pts.append((x_of(ms), y_of(gain(e, 100.0))))
    svg.path(pts, stroke="none", fill=FILL, opacity=0.35, close_to=bottom)
    svg.path(pts, stroke=ACCENT, width=2.4)
    for b in range(5):
        x = x_of(b * bar_ms)
        svg.line(x, top - 6, x, bottom, stroke=AXIS, width=0.8 if b % 2 else 1.2, dash=None if b % 2 == 0 else "2 3")
        if b < 4:
            svg.text(x + 6, top + 4, f"Bar {b + 1}", size=9.5, fill=MUTED)
    svg.bracket(x_of(0), x_of(bar_ms), bottom + 20, "window, capped at one bar")
    svg.bracket(x_of(bar_ms), x_of(cycle_ms), bottom + 20, "gap")
    svg.bracket(x_of(cycle_ms), x_of(cycle_ms + bar_ms), bottom + 20, "window")
    svg.bracket(x_of(cycle_ms + bar_ms), x_of(2 * cycle_ms), bottom + 20, "gap")
    svg.save(path)


def stereo_phase(path):
    cycle_ms, length, attack, release = 250.0, 50.0, 5.0, 30.0
    offset = 0.5
    cycles = 3
    svg = Svg(680, 215)
    left, right, top, bottom = 56, 660, 30, 160
    level_axis(svg, left, top, bottom, right)
    span = right - left
    x_of = lambda ms: left + span * ms / (cycles * cycle_ms)
    y_of = lambda v: bottom - (bottom - top) * v
    n = 1200
    right_pts, left_pts = [], []
    for i in range(n + 1):
        ms = cycles * cycle_ms * i / n
        phase = (ms % cycle_ms) / cycle_ms
        left_pts.append((x_of(ms), y_of(envelope(phase, cycle_ms, length, attack, release))))
        rphase = (phase + offset) % 1.0
        right_pts.append((x_of(ms), y_of(envelope(rphase, cycle_ms, length, attack, release))))
    svg.path(right_pts, stroke=ACCENT_SOFT, width=2.2)
    svg.path(left_pts, stroke="none", fill=FILL, opacity=0.3, close_to=bottom)
    svg.path(left_pts, stroke=ACCENT, width=2.4)
    for c in range(cycles + 1):
        svg.line(x_of(c * cycle_ms), top - 6, x_of(c * cycle_ms), bottom, stroke=AXIS, width=0.8, dash="2 3")
    # legend
    lx, ly = left + 6, bottom + 32
    svg.line(lx, ly - 4, lx + 26, ly - 4, stroke=ACCENT, width=2.4)
    svg.text(lx + 34, ly, "Left", size=10.5)
    svg.line(lx + 90, ly - 4, lx + 116, ly - 4, stroke=ACCENT_SOFT, width=2.2)
    svg.text(lx + 124, ly, "Right, half a cycle ahead", size=10.5)
    svg.text(right, ly, "Rate 1/8 · Length 50 % · Stereo phase 180°", size=10, fill=MUTED, anchor="end")
    svg.save(path)


def smoothstep(x):
    x = min(1.0, max(0.0, x))
    return (3 - 2 * x) * x * x


def build_map(path):
    svg = Svg(680, 330)
    left, right, top, bottom = 64, 600, 50, 270
    fmin, fmax = 40.0, 20000.0
    x_of = lambda b: left + (right - left) * b
    y_of = lambda f: bottom - (bottom - top) * (math.log(f / fmin) / math.log(fmax / fmin))

    # zones
    svg.rect(x_of(0.55), top, x_of(0.78) - x_of(0.55), bottom - top, "#e8f3fa")
    svg.rect(x_of(0.75), top, x_of(1.0) - x_of(0.75), bottom - top, "#fbe9df", opacity=0.75)
    for f, label in ((50, "50 Hz"), (100, "100"), (200, "200"), (500, "500"), (1000, "1 kHz"),
                     (2000, "2k"), (5000, "5k"), (10000, "10k"), (20000, "20 kHz")):
        y = y_of(f)
        svg.line(left, y, right, y, stroke=GRID, width=0.7)
        svg.text(left - 8, y + 3.5, label, size=9, fill=MUTED, anchor="end")
    for b in range(0, 101, 25):
        x = x_of(b / 100)
        svg.line(x, bottom, x, bottom + 4, stroke=AXIS)
        svg.text(x, bottom + 16, f"{b} %", size=9.5, fill=MUTED, anchor="middle")
    svg.line(left, bottom, right, bottom, stroke=AXIS)
    svg.line(left, top, left, bottom, stroke=AXIS)
    svg.text((left + right) / 2, bottom + 32, "BUILD", size=8.5, fill=MUTED, anchor="middle", spacing=1.5)
    svg.text(left, top - 10, "FREQUENCY", size=8.5, fill=MUTED, spacing=1.5)

    def curve(fn, color, width=2.2, dash=None):
        pts = [(x_of(i / 400), y_of(fn(i / 400))) for i in range(401)]
        svg.path(pts, stroke=color, width=width, dash=dash)
        return pts

    top_lp = min(0.4 * 48000, 18000)
    curve(lambda b: 180 * (top_lp / 180) ** min(1, b / 0.78), "#2a7fb0")
    curve(lambda b: 12000 * 0.005 ** min(1, b / 0.78), "#7a5bb5")
    curve(lambda b: 100 * 90 ** b, "#2e9a6a")
    curve(lambda b: 60 * 150 ** b, "#b58a2a", dash="6 4")

    # labels at the right end
    for text, f, color in (("Low Pass cutoff", 18000, "#2a7fb0"), ("Peak centre", 9000, "#2e9a6a"),
                           ("Harmonic root", 6200, "#b58a2a"), ("High Pass cutoff", 60, "#7a5bb5")):
        svg.text(right + 8, y_of(f) + 3.5, text, size=9.5, fill=color)
    # zone labels above the plot, clear of the curves
    svg.text(x_of(0.62), top - 22, "Low and High Pass", size=8.8, fill="#2a6d94", anchor="middle")
    svg.text(x_of(0.62), top - 10, "open into the full sound", size=8.8, fill="#2a6d94", anchor="middle")
    svg.text(x_of(0.90), top - 22, "excitement", size=8.8, fill="#b0562a", anchor="middle")
    svg.text(x_of(0.90), top - 10, "lift (75–100 %)", size=8.8, fill="#b0562a", anchor="middle")
    svg.save(path)


def drive_link(path):
    svg = Svg(680, 230)
    left, right, top, bottom = 64, 520, 24, 176
    x_of = lambda b: left + (right - left) * b
    y_of = lambda d: bottom - (bottom - top) * d
    for v in (0, 25, 50, 75, 100):
        y = y_of(v / 100)
        svg.line(left, y, right, y, stroke=GRID, width=0.7)
        svg.text(left - 8, y + 3.5, f"{v} %", size=9, fill=MUTED, anchor="end")
        x = x_of(v / 100)
        svg.line(x, bottom, x, bottom + 4, stroke=AXIS)
        svg.text(x, bottom + 16, f"{v} %", size=9.5, fill=MUTED, anchor="middle")
    svg.line(left, bottom, right, bottom, stroke=AXIS)
    svg.line(left, top, left, bottom, stroke=AXIS)
    svg.text((left + right) / 2, bottom + 32, "BUILD", size=8.5, fill=MUTED, anchor="middle", spacing=1.5)
    svg.text(left - 44, top - 10, "DRIVE APPLIED", size=8.5, fill=MUTED, spacing=1.5)
    pts = [(x_of(i / 200), y_of((i / 200) ** 2)) for i in range(201)]
    svg.path([(x_of(0), y_of(1.0)), (x_of(1), y_of(1.0))], stroke="#7a5bb5", width=2.0, dash="6 4")
    svg.path(pts, stroke=ACCENT, width=2.6)
    for b in (0.5, 0.75):
        svg.add(f'<circle cx="{x_of(b):.2f}" cy="{y_of(b*b):.2f}" r="3.6" fill="{ACCENT}"/>')
        svg.text(x_of(b) + 8, y_of(b * b) + 14, f"{int(b*100)} % → {b*b*100:.0f} %", size=9.5, fill=INK)
    svg.text(right + 12, y_of(1.0) + 3.5, "Unlinked", size=10.5, fill="#7a5bb5")
    svg.text(right + 12, y_of(1.0) + 17, "(knob setting)", size=9.5, fill=MUTED)
    svg.text(right + 12, y_of(0.62), "Linked:", size=10.5, fill=ACCENT)
    svg.text(right + 12, y_of(0.62) + 14, "Drive × Build²", size=10.5, fill=ACCENT)
    svg.save(path)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "figures"
    os.makedirs(out, exist_ok=True)
    pulse_anatomy(os.path.join(out, "pulse-anatomy.svg"))
    long_rate(os.path.join(out, "long-rate.svg"))
    stereo_phase(os.path.join(out, "stereo-phase.svg"))
    build_map(os.path.join(out, "build-map.svg"))
    drive_link(os.path.join(out, "drive-link.svg"))


if __name__ == "__main__":
    main()
