#!/usr/bin/python3
# Renders the editor's photographic materials into resources/:
#   premium-machined-dial-v1.png     1254 x 1254 RGBA  clean knob cap (the editor crops 1160 x 1160 at 45, 22)
#   approved-rate-material.png        271 x 271  RGBA  Rate knob with its own tick ring
#   approved-build-material.png       137 x 137  RGBA  Build knob
#   approved-drive-material.png       137 x 137  RGBA  Drive knob
#   approved-output-material.png      129 x 129  RGBA  Output knob
#   premium-chassis-backplate-v1.png 1585 x 992  RGB   back plate with the display window and dividers
#
# Everything is procedural (numpy noise, analytic shapes, Gaussian blurs) with fixed seeds,
# so a rerun writes byte-identical files.
#
# Needs (Debian): python3-numpy, python3-pil
#   apt-get install -y python3-numpy python3-pil

import math
import os

import numpy as np
from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
RESOURCES = os.path.join(HERE, "..", "resources")

# The rotary sweep of every knob: clockwise from 12 o'clock, lower left to lower right.
SWEEP_START = 5.0 * math.pi / 4.0 - 2.0 * math.pi
SWEEP_END = 11.0 * math.pi / 4.0 - 2.0 * math.pi

# Light comes from the upper left, slightly above the panel.
LIGHT_ANGLE = math.radians(-38.0)


def hex_colour(text):
    text = text.lstrip("#")
    return np.array([int(text[i:i + 2], 16) / 255.0 for i in (0, 2, 4)])


# ---------------------------------------------------------------------------------------
# Small image toolkit: float arrays in 0..1, straight alpha.

def blur_axis(a, sigma, axis, wrap=False):
    """Gaussian blur along one axis via the FFT; edges are padded unless wrap is set."""
    if sigma <= 0.0:
        return a
    a = np.asarray(a, dtype=np.float64)
    n = a.shape[axis]
    pad = 0 if wrap else int(math.ceil(3.5 * sigma)) + 1
    if pad:
        widths = [(0, 0)] * a.ndim
        widths[axis] = (pad, pad)
        a = np.pad(a, widths, mode="edge")
    m = a.shape[axis]
    freq = np.fft.rfftfreq(m)
    transfer = np.exp(-2.0 * (math.pi * sigma * freq) ** 2)
    shape = [1] * a.ndim
    shape[axis] = transfer.size
    out = np.fft.irfft(np.fft.rfft(a, axis=axis) * transfer.reshape(shape), n=m, axis=axis)
    if pad:
        out = np.take(out, np.arange(pad, pad + n), axis=axis)
    return out


def blur(a, sigma_y, sigma_x=None):
    if sigma_x is None:
        sigma_x = sigma_y
    return blur_axis(blur_axis(a, sigma_y, 0), sigma_x, 1)


def smoothstep(e0, e1, x):
    t = np.clip((x - e0) / (e1 - e0), 0.0, 1.0)
    return t * t * (3.0 - 2.0 * t)


def disc(rr, radius, soft=1.0):
    """Anti-aliased coverage of a disc, soft = edge width in pixels."""
    return np.clip((radius - rr) / soft + 0.5, 0.0, 1.0)


def annulus(rr, inner, outer, soft=1.0):
    return disc(rr, outer, soft) * (1.0 - disc(rr, inner, soft))


def wrap_angle(a):
    return (a + math.pi) % (2.0 * math.pi) - math.pi


def lobe(theta, centre, width):
    d = wrap_angle(theta - centre)
    return np.exp(-0.5 * (d / width) ** 2)


def over(rgb, alpha, src_rgb, src_alpha):
    """Composite src over (rgb, alpha), straight alpha; returns the new pair."""
    src_alpha = src_alpha[..., None] if src_alpha.ndim == 2 else src_alpha
    alpha3 = alpha[..., None]
    out_alpha = src_alpha + alpha3 * (1.0 - src_alpha)
    safe = np.where(out_alpha > 1e-9, out_alpha, 1.0)
    out_rgb = (src_rgb * src_alpha + rgb * alpha3 * (1.0 - src_alpha)) / safe
    return out_rgb, out_alpha[..., 0]


def paint(rgb, alpha, colour, coverage):
    """Paint a flat or per-pixel colour with the given coverage."""
    colour = np.asarray(colour, dtype=np.float64)
    if colour.ndim == 1:
        colour = np.broadcast_to(colour, rgb.shape)
    return over(rgb, alpha, colour, coverage)


def dither_to_8bit(a, rng):
    """Quantise with a little triangular dither so smooth gradients do not band."""
    noise = (rng.random(a.shape) - rng.random(a.shape)) * 0.5
    return np.clip(np.floor(a * 255.0 + 0.5 + noise), 0, 255).astype(np.uint8)


def save_rgba(path, rgb, alpha, seed):
    rng = np.random.default_rng(seed)
    rgb8 = dither_to_8bit(np.clip(rgb, 0.0, 1.0), rng)
    a8 = np.clip(np.floor(alpha * 255.0 + 0.5), 0, 255).astype(np.uint8)
    rgb8[a8 == 0] = 0  # fully transparent pixels carry no colour
    Image.fromarray(np.dstack([rgb8, a8]), "RGBA").save(path, optimize=True)


def save_rgb(path, rgb, seed):
    rng = np.random.default_rng(seed)
    Image.fromarray(dither_to_8bit(np.clip(rgb, 0.0, 1.0), rng), "RGB").save(path, optimize=True)


def polar_grid(size, cx, cy):
    """Pixel-centre radius and clockwise-from-12-o'clock angle about (cx, cy)."""
    h, w = size
    y, x = np.mgrid[0:h, 0:w].astype(np.float64)
    dx = x + 0.5 - cx
    dy = y + 0.5 - cy
    return np.hypot(dx, dy), np.arctan2(dx, -dy), dx, dy


# ---------------------------------------------------------------------------------------
# Concentric brushing: streak noise laid out in (radius, angle) and sampled per pixel.

def sample_polar(table, rr, theta, r_step):
    """Bilinear lookup of a (radius, angle) table; angles wrap."""
    nr, nt = table.shape
    fr = np.clip(rr / r_step, 0.0, nr - 1.001)
    ft = (theta % (2.0 * math.pi)) / (2.0 * math.pi) * nt
    r0 = np.floor(fr).astype(int)
    t0 = np.floor(ft).astype(int) % nt
    t1 = (t0 + 1) % nt
    wr = fr - r0
    wt = ft - np.floor(ft)
    a = table[r0, t0] * (1 - wt) + table[r0, t1] * wt
    b = table[r0 + 1, t0] * (1 - wt) + table[r0 + 1, t1] * wt
    return a * (1 - wr) + b * wr


def brushed_noise(rng, rr, theta, cap_radius):
    """Unit-variance concentric brush texture; feature sizes scale with the cap."""
    r_step = max(cap_radius / 700.0, 0.35)
    nr = int(cap_radius * 1.05 / r_step) + 3
    nt = 2048
    out = np.zeros_like(rr)
    # (weight, radial sigma as a fraction of the cap radius, angular streak sigma in samples)
    for weight, sig_r, sig_t in ((0.55, 0.0025, 60.0), (0.35, 0.008, 180.0), (0.25, 0.02, 500.0)):
        field = rng.standard_normal((nr, nt))
        field = blur_axis(field, sig_r * cap_radius / r_step, 0)
        field = blur_axis(field, sig_t, 1, wrap=True)
        field /= field.std()
        out += weight * sample_polar(field, rr, theta, r_step)
    # Lathe rings: variation that runs all the way round.
    rings = blur_axis(rng.standard_normal(nr), 0.004 * cap_radius / r_step, 0)
    rings /= rings.std()
    out += 0.35 * np.interp(rr / r_step, np.arange(nr), rings)
    return out / out.std()


# ---------------------------------------------------------------------------------------
# Knob rendering.

class KnobDesign:
    """Radii as fractions of the knob's half size H (the radius the editor scales to)."""

    def __init__(self, metal, ring_outer, shadow_drop=0.045, shadow_blur=0.045,
                 shadow_opacity=0.72, ambient=(0.08, 0.10, 0.30), seat=None, ticks=None,
                 panel_radius=None, panel_fade=0.08):
        self.metal = metal            # outer radius of the brushed face (its bevel included)
        self.ring_outer = ring_outer  # outer radius of the dark ring
        self.shadow_drop = shadow_drop
        self.shadow_blur = shadow_blur
        self.shadow_opacity = shadow_opacity
        self.ambient = ambient        # (drop, blur, opacity) of the wide, faint shadow
        self.seat = seat              # radius of the recessed seat in the panel, or None
        self.ticks = ticks or []      # (angle, inner, outer, width, colour, alpha)
        self.panel_radius = panel_radius  # panel disc under the knob (fades out), or None
        self.panel_fade = panel_fade      # width of that fade


PANEL = hex_colour("#191e21")
METAL_DARK = hex_colour("#353d44")
METAL_MID = hex_colour("#6c7780")
METAL_LIGHT = hex_colour("#cfd9e2")
RING = hex_colour("#14181b")
RING_LIGHT = hex_colour("#3a444b")


def render_knob(size, cx, cy, half, design, seed):
    """Returns (rgb, alpha) of a knob of half size `half` pixels centred at (cx, cy)."""
    rng = np.random.default_rng(seed)
    rr, theta, dx, dy = polar_grid(size, cx, cy)
    u = rr / half  # radius in units of H
    px = 1.0 / half  # one pixel in units of H
    h, w = size
    rgb = np.zeros((h, w, 3))
    alpha = np.zeros((h, w))

    # Panel under the knob, fading out so the image blends into the chassis.
    if design.panel_radius is not None:
        fade = 1.0 - smoothstep(design.panel_radius - design.panel_fade - 0.02, design.panel_radius, u)
        rgb, alpha = paint(rgb, alpha, PANEL, 0.92 * fade)
        if design.seat is not None:
            # A shallow spot-faced seat: darker floor, lit lower lip, shaded upper lip.
            seat_cov = disc(u, design.seat, px * 1.2)
            rgb, alpha = paint(rgb, alpha, hex_colour("#111517"), 0.55 * seat_cov)
            lip = annulus(u, design.seat - 0.022, design.seat, px * 1.2)
            facing = np.cos(theta - LIGHT_ANGLE - math.pi)  # the lower right lip faces the light
            rgb, alpha = paint(rgb, alpha, hex_colour("#56626a"), lip * np.clip(facing, 0, 1) * 0.55)
            rgb, alpha = paint(rgb, alpha, hex_colour("#050607"), lip * np.clip(-facing, 0, 1) * 0.6)

    # Tick ring on the panel.
    for angle, inner, outer, width, colour, tick_alpha in design.ticks:
        ax, ay = math.sin(angle), -math.cos(angle)
        along = (dx * ax + dy * ay) / half
        across = np.abs(dx * ay - dy * ax) / half
        inside = np.clip((along - inner) / px + 0.5, 0, 1) * np.clip((outer - along) / px + 0.5, 0, 1)
        cov = inside * np.clip((0.5 * width - across) / px + 0.5, 0, 1)
        rgb, alpha = paint(rgb, alpha, hex_colour(colour), cov * tick_alpha)

    # Shadows: a tight contact shadow and a softer cast shadow below the knob.
    body = disc(u, design.ring_outer, px)
    for drop, sig, opacity in ((0.012, 0.012, 0.55), (design.shadow_drop, design.shadow_blur, design.shadow_opacity),
                               design.ambient):
        shifted = np.roll(body, int(round(drop * half)), axis=0)
        shadow = blur(shifted, sig * half)
        rgb, alpha = paint(rgb, alpha, np.zeros(3), shadow * opacity)

    # Dark ring: satin anodised skirt, rounded outer shoulder.
    m = design.metal
    ro = design.ring_outer
    ring_cov = disc(u, ro, px)
    t = np.clip((u - m) / (ro - m), 0.0, 1.0)
    satin = 0.55 * lobe(theta, LIGHT_ANGLE, 0.5) + 0.35 * lobe(theta, LIGHT_ANGLE + math.pi, 0.5)
    ring_tex = blur_axis(rng.standard_normal((1, 4096)), 2.5, 1, wrap=True)[0]
    ring_tex /= ring_tex.std()
    grain = ring_tex[((theta % (2 * math.pi)) / (2 * math.pi) * 4096).astype(int) % 4096]
    level = 0.10 + 0.16 * satin * smoothstep(0.0, 0.6, t) + 0.014 * grain
    ring_rgb = RING[None, None, :] + (RING_LIGHT - RING)[None, None, :] * level[..., None] * 2.0
    # Shoulder: the outer 30 % of the ring rolls off; lit at the upper left, dark at the lower right.
    shoulder = smoothstep(0.62, 1.0, t)
    facing = np.cos(theta - LIGHT_ANGLE)
    ring_rgb += (shoulder * np.clip(facing, 0, 1) * 0.16)[..., None] * np.array([0.85, 0.93, 1.0])
    ring_rgb *= (1.0 - 0.55 * shoulder * np.clip(-facing, 0, 1))[..., None]
    # The very edge of the shoulder catches a thin line of light.
    edge = annulus(u, ro - 0.018, ro - 0.004, px)
    ring_rgb += (edge * (0.05 + 0.22 * np.clip(facing, 0, 1) ** 2))[..., None]
    rgb, alpha = paint(rgb, alpha, ring_rgb, ring_cov)

    # Groove between ring and metal face.
    groove = annulus(u, m - 0.004, m + 0.02, px)
    rgb, alpha = paint(rgb, alpha, hex_colour("#030405"), groove * 0.85)

    # Brushed metal face.
    face_cov = disc(u, m, px)
    noise = brushed_noise(rng, rr, theta, m * half)
    noise *= smoothstep(0.0, 0.06, u)  # the polar streaks would converge into a star at the centre
    lobes = (1.0 * lobe(theta, LIGHT_ANGLE, 0.30) + 0.75 * lobe(theta, LIGHT_ANGLE + math.pi, 0.30)
             + 0.22 * lobe(theta, LIGHT_ANGLE + 0.5 * math.pi, 0.45)
             + 0.16 * lobe(theta, LIGHT_ANGLE - 0.5 * math.pi, 0.45))
    lobes *= 0.85 + 0.15 * (1.0 - u / m)  # the wedges fade slightly towards the rim
    level = 0.06 + 0.92 * lobes + noise * (0.035 + 0.085 * lobes)
    level *= 1.0 - 0.18 * (u / m) ** 6  # gentle roll-off at the rim
    level = np.clip(level, 0.0, 1.15)
    lo = np.clip(level / 0.5, 0.0, 1.0)[..., None]
    hi = np.clip((level - 0.5) / 0.5, 0.0, 1.0)[..., None]
    face_rgb = METAL_DARK + (METAL_MID - METAL_DARK) * lo + (METAL_LIGHT - METAL_MID) * hi
    # Chamfer at the rim: a narrow bevel lit from the upper left.
    bevel_w = 0.032
    bevel = smoothstep(m - bevel_w - 0.006, m - bevel_w + 0.004, u)
    bevel_light = 0.30 + 0.40 * facing + 0.45 * lobe(theta, LIGHT_ANGLE, 0.35)
    bevel_rgb = METAL_DARK * 0.5 + (METAL_LIGHT - METAL_DARK * 0.5) * np.clip(bevel_light, 0, 1)[..., None]
    face_rgb = face_rgb * (1 - bevel[..., None]) + bevel_rgb * bevel[..., None]
    # Machining centre: a tiny dimple.
    dimple = np.exp(-0.5 * (u / max(0.012, 0.8 * px)) ** 2)
    face_rgb = face_rgb * (1 - 0.3 * dimple[..., None])
    rgb, alpha = paint(rgb, alpha, face_rgb, face_cov)
    if design.panel_radius is not None:
        # Panel and shadows end in a soft circle, so no square edge shows on the chassis.
        alpha = alpha * (1.0 - smoothstep(design.panel_radius - design.panel_fade, design.panel_radius, u))
    return rgb, alpha


def rate_ticks():
    """Major ticks at the eight Sync steps (1/8 in the middle of the travel is step 5),
    minor ticks between them; positions as the knob maps its steps onto the sweep."""
    def position(step):
        if step <= 5:
            return step * 0.574074 / 5.0
        return 0.574074 + (step - 5) * 0.425926 / 2.0

    ticks = []
    majors = [position(s) for s in range(8)]
    for p in majors:
        angle = SWEEP_START + p * (SWEEP_END - SWEEP_START)
        ticks.append((angle, 0.855, 0.965, 0.013, "#a9bac4", 0.85))
    for a, b in zip(majors[:-1], majors[1:]):
        parts = 2 if b - a < 0.15 else 4
        for k in range(1, parts):
            p = a + (b - a) * k / parts
            angle = SWEEP_START + p * (SWEEP_END - SWEEP_START)
            ticks.append((angle, 0.88, 0.93, 0.009, "#9badb7", 0.55))
    return ticks


def make_clean_cap():
    size = (1254, 1254)
    half = 580.0
    cx, cy = 45 + half, 22 + half  # centre of the square the editor crops
    # The crop keeps only 0.125 H around the ring, so the shadows stay tight enough to have
    # faded out before the crop's edges.
    design = KnobDesign(metal=0.72, ring_outer=0.875, shadow_drop=0.032, shadow_blur=0.032,
                        shadow_opacity=0.7, ambient=(0.045, 0.05, 0.25))
    rgb, alpha = render_knob(size, cx, cy, half, design, seed=1101)
    save_rgba(os.path.join(RESOURCES, "premium-machined-dial-v1.png"), rgb, alpha, seed=11)


def make_material(name, side, metal, ring_outer, seed, ticks=None, seat=0.92, panel_radius=1.0,
                  panel_fade=0.08):
    half = side / 2.0
    design = KnobDesign(metal=metal, ring_outer=ring_outer, seat=seat, ticks=ticks,
                        panel_radius=panel_radius, panel_fade=panel_fade)
    rgb, alpha = render_knob((side, side), half, half, half, design, seed=seed)
    save_rgba(os.path.join(RESOURCES, name), rgb, alpha, seed=seed + 7)


# ---------------------------------------------------------------------------------------
# Back plate.

PLATE_W, PLATE_H = 1585, 992
SX = PLATE_W / 1200.0
SY = PLATE_H / 750.0


def rounded_rect_sdf(x, y, rx, ry, rw, rh, radius):
    """Signed distance to a rounded rectangle (negative inside), in pixels."""
    cx = rx + rw / 2.0
    cy = ry + rh / 2.0
    qx = np.abs(x - cx) - (rw / 2.0 - radius)
    qy = np.abs(y - cy) - (rh / 2.0 - radius)
    outside = np.hypot(np.maximum(qx, 0), np.maximum(qy, 0))
    inside = np.minimum(np.maximum(qx, qy), 0)
    return outside + inside - radius


def engrave_h(rgb, x, y, canvas_x0, canvas_x1, canvas_y, fade=40.0):
    """An engraved horizontal rule: a dark cut with a light lower edge, ends faded."""
    py = canvas_y * SY
    x0, x1 = canvas_x0 * SX, canvas_x1 * SX
    ends = smoothstep(x0, x0 + fade, x) * (1 - smoothstep(x1 - fade, x1, x))
    cut = np.clip(1.0 - np.abs(y - py) / 0.9, 0, 1) * ends
    lip = np.clip(1.0 - np.abs(y - (py + 1.3)) / 0.8, 0, 1) * ends
    rgb = rgb * (1 - 0.55 * cut[..., None])
    rgb = rgb + (0.045 * lip)[..., None] * np.array([0.85, 0.92, 1.0])
    return rgb


def engrave_v(rgb, x, y, canvas_x, canvas_y0, canvas_y1, fade=30.0):
    px = canvas_x * SX
    y0, y1 = canvas_y0 * SY, canvas_y1 * SY
    ends = smoothstep(y0, y0 + fade, y) * (1 - smoothstep(y1 - fade, y1, y))
    cut = np.clip(1.0 - np.abs(x - px) / 0.9, 0, 1) * ends
    lip = np.clip(1.0 - np.abs(x - (px + 1.3)) / 0.8, 0, 1) * ends
    rgb = rgb * (1 - 0.55 * cut[..., None])
    rgb = rgb + (0.045 * lip)[..., None] * np.array([0.85, 0.92, 1.0])
    return rgb


def make_backplate():
    rng = np.random.default_rng(2024)
    h, w = PLATE_H, PLATE_W
    y, x = np.mgrid[0:h, 0:w].astype(np.float64)
    x += 0.5
    y += 0.5
    nx = x / w
    ny = y / h

    # Charcoal plate: a broad soft light from the top, darker corners, fine horizontal grain.
    base = hex_colour("#1a1f23")
    light = 1.0 + 0.10 * np.exp(-(((nx - 0.45) / 0.55) ** 2 + ((ny - 0.15) / 0.55) ** 2))
    vignette = 1.0 - 0.22 * (np.clip(np.hypot((nx - 0.5) / 0.62, (ny - 0.48) / 0.62), 0, 2) ** 3) / 2.0
    grain = blur(rng.standard_normal((h, w)), 0.5, 30.0)
    grain /= grain.std()
    mottle = blur(rng.standard_normal((h, w)), 60.0, 120.0)
    mottle /= mottle.std()
    level = light * vignette * (1.0 + 0.018 * grain + 0.02 * mottle)
    rgb = base[None, None, :] * level[..., None]

    # Plate edge: a small bevel inside the 5-unit border, lit at the top and left.
    edge = 5.0 * SX
    d_edge = np.minimum.reduce([x, y, w - x, h - y])
    bevel = np.clip(1.0 - d_edge / edge, 0, 1)
    near_top = (y <= np.minimum.reduce([x, w - x, h - y]))
    near_left = (x <= np.minimum.reduce([y, w - x, h - y]))
    lit = (near_top | near_left).astype(np.float64)
    rgb = rgb + (bevel ** 2 * lit * 0.05)[..., None]
    rgb = rgb * (1.0 - (bevel ** 2 * (1 - lit) * 0.45))[..., None]
    outer_line = np.clip(1.5 - d_edge, 0, 1)
    rgb = rgb * (1 - 0.7 * outer_line[..., None])

    # Screws in the corners of the border area.
    for scx, scy in ((15.0, 15.0), (1185.0, 15.0), (15.0, 735.0), (1185.0, 735.0)):
        rgb = screw(rgb, x, y, scx * SX, scy * SY, 5.6 * SX)

    # Engraved dividers between the regions of the layout.
    rgb = engrave_h(rgb, x, y, 24.0, 1176.0, 330.0)    # display window / control row
    rgb = engrave_h(rgb, x, y, 24.0, 1176.0, 612.0)    # control row / bottom row
    rgb = engrave_h(rgb, x, y, 24.0, 1000.0, 714.0)    # bottom row / footer
    rgb = engrave_v(rgb, x, y, 263.0, 342.0, 602.0)    # Rate / envelope knobs

    # The Build section sits on a slightly recessed field.
    field = rounded_rect_sdf(x, y, 812.0 * SX, 338.0 * SY, 356.0 * SX, 268.0 * SY, 10.0 * SX)
    inside = np.clip(0.5 - field, 0, 1)
    rgb = rgb * (1 - 0.10 * inside[..., None])
    rim = np.clip(1.0 - np.abs(field + 0.6) / 0.9, 0, 1)
    lower = smoothstep(338.0 * SY, 606.0 * SY, y)
    rgb = rgb * (1 - (rim * 0.45 * (1 - lower))[..., None])
    rgb = rgb + (rim * 0.05 * lower)[..., None]

    rgb = display_window(rgb, x, y, rng)
    save_rgb(os.path.join(RESOURCES, "premium-chassis-backplate-v1.png"), rgb, seed=23)


def screw(rgb, x, y, cx, cy, radius):
    dx = x - cx
    dy = y - cy
    rr = np.hypot(dx, dy)
    ang = np.arctan2(dx, -dy)
    # Countersink shadow, head, slot.
    sink = disc(rr, radius * 1.18, 1.0)
    rgb = rgb * (1 - 0.55 * sink[..., None])
    head = disc(rr, radius, 1.0)
    shade = 0.22 + 0.16 * np.cos(ang - LIGHT_ANGLE) * (rr / radius) + 0.10 * lobe(ang, LIGHT_ANGLE, 0.5)
    head_rgb = hex_colour("#5a646c") * np.clip(shade / 0.3, 0.2, 1.6)[..., None]
    rgb = rgb * (1 - head[..., None]) + head_rgb * head[..., None]
    # A hex socket.
    hex_r = radius * 0.45
    k = np.maximum.reduce([np.abs(dx), np.abs(dx) * 0.5 + np.abs(dy) * 0.8660254]) - hex_r * 0.8660254
    socket = np.clip(0.5 - k, 0, 1) * head
    rgb = rgb * (1 - 0.75 * socket[..., None])
    return rgb


def display_window(rgb, x, y, rng):
    """The glossy recessed glass across the upper part: 36, 88, 1129, 234 on the canvas."""
    wx, wy, ww, wh = 36.0 * SX, 88.0 * SY, 1129.0 * SX, 234.0 * SY
    radius = 9.0 * SX
    d = rounded_rect_sdf(x, y, wx, wy, ww, wh, radius)

    # Recess surround: a dark inner shadow cast onto the plate just outside, lit lower lip.
    surround = np.clip(1.0 - np.maximum(d, 0) / (4.0 * SX), 0, 1) * (d > 0)
    lower = smoothstep(wy, wy + wh, y)
    rgb = rgb * (1 - (surround ** 2 * 0.35 * (1 - lower))[..., None])
    lip = np.clip(1.0 - np.abs(d - 1.2) / 1.0, 0, 1)
    rgb = rgb + (lip * (0.02 + 0.10 * lower))[..., None] * np.array([0.85, 0.92, 1.0])

    inside = np.clip(0.5 - d, 0, 1)
    # Glass: very dark blue-grey, a touch lighter towards the bottom.
    ny = np.clip((y - wy) / wh, 0, 1)
    nx = np.clip((x - wx) / ww, 0, 1)
    glass = hex_colour("#0c1114") * (1 - ny)[..., None] + hex_colour("#11181c") * ny[..., None]
    # Inner shadow from the top and sides of the recess.
    depth = np.clip(-d, 0, None)
    inner = np.exp(-depth / (9.0 * SX)) * (0.55 + 0.45 * (1 - ny))
    glass = glass * (1 - 0.6 * inner[..., None])
    # Gloss: a broad, faint diagonal reflection over the upper part, and a sharper sheen line.
    band = np.exp(-(((ny - 0.18 + 0.35 * (nx - 0.5)) / 0.22) ** 2)) * (1 - smoothstep(0.0, 1.0, ny))
    glass = glass + (band * 0.045)[..., None] * np.array([0.80, 0.90, 1.0])
    sheen = np.exp(-((y - (wy + 5.0 * SY)) / (1.6 * SY)) ** 2) * smoothstep(wx, wx + 0.35 * ww, x) \
        * (1 - smoothstep(wx + 0.55 * ww, wx + ww, x))
    glass = glass + (sheen * 0.05 * (depth > 2.0))[..., None] * np.array([0.85, 0.95, 1.0])
    # Glare: the upper part of the glass catches a little more light, bounded by a soft
    # slanted edge, as a reflection of a bright room above the screen.
    glare_edge = 0.46 - 0.30 * nx
    glare = (1 - smoothstep(glare_edge - 0.025, glare_edge + 0.025, ny)) * (0.35 + 0.65 * (1 - ny / 0.5).clip(0, 1))
    glass = glass + (glare * 0.016)[..., None] * np.array([0.85, 0.93, 1.0])
    # A faint cool tint in the lower middle, like a lit screen behind the glass.
    glow = np.exp(-(((nx - 0.5) / 0.45) ** 2 + ((ny - 0.75) / 0.5) ** 2))
    glass = glass + (glow * 0.012)[..., None] * hex_colour("#a6dcf7")
    # Very fine grain so the glass does not look like a flat fill.
    grain = blur(rng.standard_normal(x.shape), 0.7)
    grain /= grain.std()
    glass = glass * (1 + 0.012 * grain[..., None])
    # Bright catch along the lower inner edge of the glass.
    catch = np.clip(1.0 - np.abs(d + 1.0) / 0.9, 0, 1) * lower
    glass = glass + (catch * 0.09)[..., None] * np.array([0.75, 0.88, 1.0])
    # Dark line where the glass meets the recess wall.
    wall = np.clip(1.0 - np.abs(d + 0.2) / 0.8, 0, 1)
    glass = glass * (1 - 0.6 * wall * (1 - lower))[..., None]

    return rgb * (1 - inside[..., None]) + glass * inside[..., None]


def main():
    make_clean_cap()
    make_material("approved-rate-material.png", 271, metal=0.70, ring_outer=0.81, seed=2201,
                  ticks=rate_ticks(), seat=None, panel_radius=1.0, panel_fade=0.03)
    make_material("approved-build-material.png", 137, metal=0.73, ring_outer=0.875, seed=2301)
    make_material("approved-drive-material.png", 137, metal=0.73, ring_outer=0.875, seed=2401)
    make_material("approved-output-material.png", 129, metal=0.70, ring_outer=0.865, seed=2501)
    make_backplate()
    for name in sorted(os.listdir(RESOURCES)):
        if name.endswith(".png"):
            with Image.open(os.path.join(RESOURCES, name)) as image:
                print("%s: %d x %d %s" % (name, image.width, image.height, image.mode))


if __name__ == "__main__":
    main()
