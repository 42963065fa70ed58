#!/usr/bin/python3
# Fits the free weights of the Heavy drive model and writes
# source/dsp/DriveWeights.cpp.
#
# The model (source/dsp/DriveCore.cpp) splits its input at 100 Hz and feeds 38
# delayed taps of the high band, raw and companded (asinh(256 v) / 6), into a
# 76-24-12-1 tanh network without biases whose output o becomes
# 0.0632455532 * tanh(15.962098519751036 * o). Rows 0 and 38 of the first
# layer, row 0 of the second layer and the twelve output weights are fixed
# values of the model; this tool chooses every other weight.
#
# Target: the network part should be a smooth saturator of the band above
# 100 Hz, 0.0632455532 * tanh(15.962098519751036 * high[n]). At low levels that
# is unity gain (low band + network part recombine to the input), and it clips
# softly from about -24 dBFS of high band on. Because the network has no biases
# and tanh and asinh are odd, the model is an odd function of its input and
# adds odd harmonics only.
#
# The fit is plain full-precision gradient descent (Adam) on synthetic signals
# (sines, tone pairs, band-limited noise, decaying bursts, at 44.1 and 48 kHz,
# -60 ... +6 dBFS), with the fixed rows held and every free value clipped into
# the model's ranges after each step (first layer -0.8301 ... 0.5284, second
# layer -0.6345 ... 0.9635). Everything is seeded and runs single-threaded, so
# a rerun writes the same file.
#
# Needs Debian's python3-numpy:  apt-get install -y python3-numpy
# Rerun:  tools/fit-drive-weights.py   (about ten minutes)
import os

os.environ.setdefault("OPENBLAS_NUM_THREADS", "1")
os.environ.setdefault("OMP_NUM_THREADS", "1")

import math
import pathlib
import sys

import numpy as np

ROOT = pathlib.Path(__file__).resolve().parent.parent
OUT = ROOT / "source" / "dsp" / "DriveWeights.cpp"

SEED = 20240613
STEPS = 16000
BATCH = 8192

# ---------------------------------------------------------------- fixed data

DELAYS = list(range(32)) + [48, 64, 96, 128, 256, 512]
NUM_TAPS = len(DELAYS)
NUM_IN, NUM_H1, NUM_H2 = 2 * NUM_TAPS, 24, 12

# Printed exactly as the model defines them, so they reach the C++ file verbatim.
W0_ROW0 = ("-0.07723464 0.35862276 -0.12882484 -0.21739924 0.26117706 0.21111628 "
           "-0.023158288 -0.21716316 0.2747669 0.07194689 0.16025335 -0.419361 "
           "-0.0016862511 0.072617054 -0.16048428 -0.39246297 -0.10574002 -0.3906455 "
           "0.026809603 -0.010568279 -0.12442398 0.20342855 -0.07272605 -0.019887617").split()
W0_ROW38 = ("0.00072845735 0.21464147 -0.06051642 -0.08931342 0.17405938 -0.08329929 "
            "-0.21544686 0.07567515 0.22161344 0.12121191 -0.18270136 -0.14715026 "
            "-0.108897984 0.048361287 -0.05660167 -0.09176441 -0.065153606 0.08030158 "
            "0.050909717 -0.19806376 0.045076378 -0.22485949 -0.0717312 -0.27317104").split()
W1_ROW0 = ("0.16435517 0.4107664 0.9635152 0.2023224 -0.07044147 -0.266922 "
           "0.07488984 -0.48723665 -0.115675 -0.31908128 0.19548671 -0.025390677").split()
OUTPUT = ("-0.19741936 -0.1546134 -0.10877659 -0.041437868 -0.39962855 -0.21455221 "
          "0.13831851 0.21364054 -0.10593143 0.0962738 0.55217427 0.19795182").split()

PRE_SCALE = 15.962098519751036
POST_SCALE = 0.0632455532
HEAVY_GAIN = 2.8183829312644537

W0_RANGE = (-0.8301, 0.5284)
W1_RANGE = (-0.6345, 0.9635)


def float32_range(lo, hi):
    """The float32 values closest to lo and hi that still lie inside lo ... hi."""
    flo, fhi = np.float32(lo), np.float32(hi)
    if float(flo) < lo:
        flo = np.nextafter(flo, np.float32(0))
    if float(fhi) > hi:
        fhi = np.nextafter(fhi, np.float32(0))
    return float(flo), float(fhi)


# ------------------------------------------------------------ signal front end

def crossover_high(x, rate):
    """High band of the model's crossover: two identical 100 Hz Butterworth
    high-pass biquads in transposed direct form II. x is (segments, frames)."""
    r = min(max(rate, 32000.0), 192000.0)
    w = 628.3185307179587 / r
    alpha = math.sin(w) / math.sqrt(2.0)
    a0 = 1.0 + alpha
    b0 = (1.0 + math.cos(w)) / (2.0 * a0)
    b1 = -(1.0 + math.cos(w)) / a0
    a1 = -2.0 * math.cos(w) / a0
    a2 = (1.0 - alpha) / a0
    y = x
    for _ in range(2):
        out = np.empty_like(y)
        s1 = np.zeros(y.shape[0])
        s2 = np.zeros(y.shape[0])
        for n in range(y.shape[1]):
            xn = y[:, n]
            yn = b0 * xn + s1
            s1 = b1 * xn - a1 * yn + s2
            s2 = b0 * xn - a2 * yn
            out[:, n] = yn
        y = out
    return y


def features(high, rate, first):
    """The 76 input features (float32, like the model) for every frame n >= first
    of every segment, and the newest high-band sample of each such frame."""
    r = min(max(rate, 32000.0), 192000.0)
    frames = np.arange(first, high.shape[1])
    cols = []
    for d in DELAYS:
        dd = d * r / 48000.0
        whole = int(dd)
        frac = dd - whole
        a = high[:, frames - whole]
        b = high[:, frames - whole - 1]
        cols.append(a + (b - a) * frac)
    raw = np.stack(cols, axis=-1)                       # (segments, frames, 38)
    comp = np.arcsinh(256.0 * raw) / 6.0
    f = np.concatenate([raw, comp], axis=-1).astype(np.float32)
    return f.reshape(-1, NUM_IN), high[:, first:].reshape(-1)


def make_signals(rng, rate, segments, frames):
    """Sines, tone pairs, band-limited noise and decaying bursts at -60 ... +6 dBFS."""
    t = np.arange(frames) / rate
    x = np.zeros((segments, frames))
    for s in range(segments):
        kind = s % 4
        level = 10.0 ** (rng.uniform(-60.0, 6.0) / 20.0)
        if kind == 0:
            f = math.exp(rng.uniform(math.log(60.0), math.log(0.45 * rate)))
            sig = np.sin(2 * math.pi * f * t + rng.uniform(0, 2 * math.pi))
        elif kind == 1:
            f1 = math.exp(rng.uniform(math.log(40.0), math.log(2000.0)))
            f2 = f1 * rng.uniform(1.1, 6.0)
            sig = np.sin(2 * math.pi * f1 * t) + rng.uniform(0.2, 1.0) * np.sin(2 * math.pi * f2 * t + 1.0)
            sig /= np.max(np.abs(sig))
        elif kind == 2:
            noise = rng.standard_normal(frames)
            spectrum = np.fft.rfft(noise)
            freqs = np.fft.rfftfreq(frames, 1.0 / rate)
            lo = math.exp(rng.uniform(math.log(50.0), math.log(3000.0)))
            hi = lo * math.exp(rng.uniform(0.5, 4.0))
            spectrum[(freqs < lo) | (freqs > hi)] = 0.0
            sig = np.fft.irfft(spectrum, frames)
            sig /= np.max(np.abs(sig)) + 1e-12
        else:
            f = math.exp(rng.uniform(math.log(80.0), math.log(5000.0)))
            period = int(rate * rng.uniform(0.02, 0.2))
            env = np.exp(-(np.arange(frames) % period) / (0.2 * period))
            sig = env * np.sign(np.sin(2 * math.pi * f * t)) * 0.5 + env * 0.5 * np.sin(2 * math.pi * 1.5 * f * t)
            sig /= np.max(np.abs(sig))
        x[s] = level * sig
    return x


def training_set(rng):
    warm = 2100                       # longest tap at 48 kHz plus margin
    parts = []
    for rate, segments in ((48000.0, 160), (44100.0, 96)):
        x = make_signals(rng, rate, segments, warm + 1024)
        high = crossover_high(x, rate)
        f, h = features(high, rate, warm)
        seg = np.repeat(np.arange(segments), h.size // segments)
        parts.append((f, h, seg + (0 if rate == 48000.0 else 1000)))
    f = np.concatenate([p[0] for p in parts]).astype(np.float64)
    h = np.concatenate([p[1] for p in parts])
    seg = np.concatenate([p[2] for p in parts])
    target = POST_SCALE * np.tanh(PRE_SCALE * h)
    # Each segment counts by its error relative to its own level, so quiet
    # material matters as much as loud.
    power = {}
    for s in np.unique(seg):
        m = seg == s
        power[s] = np.mean(target[m] ** 2) + 1e-14
    weight = np.array([1.0 / power[s] for s in seg])
    return f, target, weight


# -------------------------------------------------------------------- network

class Net:
    def __init__(self, rng):
        self.w0 = rng.normal(0.0, 0.03, (NUM_IN, NUM_H1))
        self.w1 = rng.normal(0.0, 0.15, (NUM_H1, NUM_H2))
        self.w0[0] = [float(v) for v in W0_ROW0]
        self.w0[NUM_TAPS] = [float(v) for v in W0_ROW38]
        self.w1[0] = [float(v) for v in W1_ROW0]
        self.v = np.array([float(v) for v in OUTPUT])
        self.free0 = np.ones_like(self.w0)
        self.free0[0] = 0.0
        self.free0[NUM_TAPS] = 0.0
        self.free1 = np.ones_like(self.w1)
        self.free1[0] = 0.0
        self.r0 = float32_range(*W0_RANGE)
        self.r1 = float32_range(*W1_RANGE)
        self.clip()

    def clip(self):
        np.clip(self.w0, *self.r0, out=self.w0)
        np.clip(self.w1, *self.r1, out=self.w1)

    def forward(self, f):
        z1 = f @ self.w0
        h1 = np.tanh(z1)
        z2 = h1 @ self.w1
        h2 = np.tanh(z2)
        o = h2 @ self.v
        y = POST_SCALE * np.tanh(PRE_SCALE * o)
        return y, (h1, h2, o)

    def gradients(self, f, target, weight):
        y, (h1, h2, o) = self.forward(f)
        err = y - target
        loss = np.mean(weight * err ** 2)
        dy = 2.0 * weight * err / err.size
        do = dy * POST_SCALE * PRE_SCALE * (1.0 - np.tanh(PRE_SCALE * o) ** 2)
        dz2 = np.outer(do, self.v) * (1.0 - h2 ** 2)
        g1 = h1.T @ dz2
        dz1 = (dz2 @ self.w1.T) * (1.0 - h1 ** 2)
        g0 = f.T @ dz1
        return loss, g0 * self.free0, g1 * self.free1


def fit(rng, f, target, weight):
    net = Net(rng)
    params = [net.w0, net.w1]
    m = [np.zeros_like(p) for p in params]
    s = [np.zeros_like(p) for p in params]
    beta1, beta2, eps = 0.9, 0.999, 1e-12
    for step in range(1, STEPS + 1):
        lr = 3e-3 * (0.5 * (1.0 + math.cos(math.pi * step / STEPS)) * 0.97 + 0.03)
        idx = rng.integers(0, target.size, BATCH)
        loss, g0, g1 = net.gradients(f[idx], target[idx], weight[idx])
        for p, g, mi, si in zip(params, (g0, g1), m, s):
            mi *= beta1
            mi += (1 - beta1) * g
            si *= beta2
            si += (1 - beta2) * g * g
            mhat = mi / (1 - beta1 ** step)
            shat = si / (1 - beta2 ** step)
            p -= lr * mhat / (np.sqrt(shat) + eps)
        net.clip()
        if step % 500 == 0 or step == 1:
            full, _ = net.forward(f)
            rel = np.mean(weight * (full - target) ** 2)
            print(f"step {step:5d}  batch loss {loss:.3e}  error power relative to the signal {rel:.3e}", file=sys.stderr)
    return net


# --------------------------------------------------------------------- output

def fmt(v):
    s = repr(float(np.float32(v)))
    # Shortest text that reads back as this float32.
    for digits in range(6, 10):
        t = f"{np.float32(v):.{digits}g}"
        if np.float32(t) == np.float32(v):
            s = t
            break
    if "e" not in s and "." not in s:
        s += ".0"
    return s + "f"


def rows_text(matrix, fixed):
    lines = []
    for i, row in enumerate(matrix):
        if i in fixed:
            values = [t + "f" for t in fixed[i]]
        else:
            values = [fmt(v) for v in row]
        lines.append("    { " + ", ".join(values) + " },")
    return lines


def write(net):
    w0 = net.w0.astype(np.float32)
    w1 = net.w1.astype(np.float32)
    lines = [
        "// Generated by tools/fit-drive-weights.py; do not edit by hand.",
        "// Rows 0 and 38 of w0, row 0 of w1 and the output weights are fixed values",
        "// of the model; the tool fits the rest (see the tool for how).",
        "#include \"dsp/DriveWeights.h\"",
        "",
        "namespace ostrawen::drive::data",
        "{",
        "",
        "const std::int32_t delays[40] = {",
        "    " + ", ".join(str(d) for d in DELAYS[:20]) + ",",
        "    " + ", ".join(str(d) for d in DELAYS[20:]) + ", 0, 0",
        "};",
        "",
        f"const float w0[{NUM_IN}][{NUM_H1}] = {{",
    ]
    lines += rows_text(w0, {0: W0_ROW0, NUM_TAPS: W0_ROW38})
    lines += ["};", "", f"const float w1[{NUM_H1}][{NUM_H2}] = {{"]
    lines += rows_text(w1, {0: W1_ROW0})
    lines += ["};", "", f"const float outputWeights[{NUM_H2}] = {{"]
    lines += ["    " + ", ".join(t + "f" for t in OUTPUT)]
    lines += ["};", "", "} // namespace ostrawen::drive::data", ""]
    OUT.write_text("\n".join(lines))
    print(f"wrote {OUT}", file=sys.stderr)


# ----------------------------------------------------------------- check-up

def harmonics(net, rate, level_db, fundamental=1000.0, count=7):
    """Levels of harmonics 2 ... count of a sine through the whole model times the
    Heavy gain, in dB relative to the fundamental (float32 network, like the model)."""
    periods = 200
    frames = 2100 + int(round(periods * rate / fundamental)) + 1
    t = np.arange(frames) / rate
    x = 10.0 ** (level_db / 20.0) * np.sin(2 * math.pi * fundamental * t)
    high = crossover_high(x[None, :], rate)
    low = x[None, :] - high        # for the sine's harmonics only the sum matters below
    f, _ = features(high, rate, 2100)
    w0, w1, v = net.w0.astype(np.float32), net.w1.astype(np.float32), net.v.astype(np.float32)
    h1 = np.tanh((f @ w0).astype(np.float32))
    h2 = np.tanh((h1.astype(np.float32) @ w1).astype(np.float32))
    o = (h2.astype(np.float32) @ v).astype(np.float32).astype(np.float64)
    part = POST_SCALE * np.tanh(PRE_SCALE * o)
    n = int(round(periods * rate / fundamental))
    y = HEAVY_GAIN * part[-n:]
    tt = np.arange(n) / rate
    amp = [abs(np.sum(y * np.exp(-2j * math.pi * k * fundamental * tt))) for k in range(1, count + 1)]
    return [20.0 * math.log10(a / amp[0] + 1e-300) for a in amp[1:]]


def main():
    rng = np.random.default_rng(SEED)
    f, target, weight = training_set(rng)
    print(f"{target.size} training frames", file=sys.stderr)
    net = fit(rng, f, target, weight)
    write(net)
    for level in (-40.0, -20.0, 0.0):
        h = harmonics(net, 48000.0, level)
        print(f"1 kHz at {level:+.0f} dBFS, network part, harmonics 2-7 (dB re fundamental): "
              + " ".join(f"{v:7.1f}" for v in h), file=sys.stderr)


if __name__ == "__main__":
    main()
