#!/usr/bin/env python3
"""Compares Ardour's bounces of Thrennox with each other and with thrennox-render.

Prints a few lines and exits 1 when the two bounces differ, when a bounce
differs from thrennox-render run the way Ardour reports its positions, when
a "2 bars" cycle does not close, or when an edge moved further than the
rounding of Ardour's positions explains.
"""
import argparse
import math
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).parent))
import wavfile  # noqa: E402


def channels(paths):
    """The channels of one or more WAV files (Ardour writes one file per channel)."""
    result, rate = [], None
    for path in paths:
        data, rate = wavfile.read(path)
        result += data
    return result, rate


def difference(a, b):
    """(samples that differ in any channel, largest difference)."""
    differing, largest = 0, 0.0
    for x, y in zip(a, b):
        for i in range(min(len(x), len(y))):
            d = abs(x[i] - y[i])
            if d > 0.0:
                differing += 1
                largest = max(largest, d)
    return differing, largest


def rms(signal, start, end, minus=None):
    """Root mean square over start..end of all channels, of signal - minus when given."""
    total, count = 0.0, 0
    for c, channel in enumerate(signal):
        for i in range(max(0, start), min(end, len(channel))):
            v = channel[i] - (minus[c][i] if minus is not None else 0.0)
            total += v * v
            count += 1
    return math.sqrt(total / count) if count else 0.0


def silent(signal, start, end):
    return all(abs(channel[i]) <= 1e-6 for channel in signal for i in range(max(0, start), min(end, len(channel))))


def first_sound(signal, start, end):
    for i in range(max(0, start), min(end, len(signal[0]))):
        if any(abs(channel[i]) > 0.0 for channel in signal):
            return i
    return None


def last_sound(signal, start, end):
    for i in range(min(end, len(signal[0])) - 1, max(0, start) - 1, -1):
        if any(abs(channel[i]) > 0.0 for channel in signal):
            return i
    return None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--first", nargs="+", required=True)
    parser.add_argument("--second", nargs="+", required=True)
    parser.add_argument("--modelled", required=True)
    parser.add_argument("--exact", required=True)
    parser.add_argument("--bpm", type=float, required=True)
    parser.add_argument("--timesig", required=True)
    parser.add_argument("--length-pct", type=float, required=True)
    parser.add_argument("--ticks", type=int, required=True)
    parser.add_argument("--block-size", type=int, required=True)
    args = parser.parse_args()

    first, rate = channels(args.first)
    second, _ = channels(args.second)
    modelled, _ = channels([args.modelled])
    exact, _ = channels([args.exact])
    failed = False

    differing, largest = difference(first, second)
    if differing == 0:
        print("second bounce, after reopening the saved session: identical to the first")
    else:
        print(f"second bounce, after reopening the saved session: {differing} samples differ (largest {largest:.3g})")
        failed = True

    differing, largest = difference(first, modelled)
    how = f"positions rounded to 1/{args.ticks} beat in blocks of {args.block_size}"
    if differing == 0:
        print(f"against thrennox-render with {how}: identical")
    else:
        print(f"against thrennox-render with {how}: {differing} samples differ (largest {largest:.3g})")
        failed = True

    # "2 bars": the window is the first bar at most, the rest of the cycle is
    # the gap. In every whole cycle the gap must sound as thrennox-render's
    # does (silent at Depth 100 %), away from the edges by the rounding and
    # the 1 ms gain slew.
    numerator, denominator = (int(v) for v in args.timesig.split("/"))
    per_beat = 60.0 * rate / args.bpm
    bar = 4.0 * numerator / denominator
    cycle = 2.0 * bar
    window = min(args.length_pct / 100.0, bar / cycle) * cycle
    half_tick = 0.5 / args.ticks * per_beat
    margin = int(math.ceil(half_tick + 0.001 * rate)) + 2
    cycles = int(len(first[0]) // (cycle * per_beat))

    closed, largest_shift, silent_gaps = 0, 0, True
    for k in range(cycles):
        start = int(round(k * cycle * per_beat))
        window_end = int(round((k * cycle + window) * per_beat))
        end = int(round((k + 1) * cycle * per_beat))
        gap = (window_end + margin, end - margin)
        open_part = (start + margin, window_end - margin)
        if rms(first, *open_part, exact) <= 0.01 * rms(exact, *open_part) and \
           rms(first, *gap, exact) <= 0.01 * rms(exact, *open_part):
            closed += 1
        silent_gaps = silent_gaps and silent(exact, *gap)
        # Where the sound stops at the window's end and starts again at the
        # next cycle, in the bounce and with exact positions.
        for find, a, b in ((last_sound, start + margin, end - margin), (first_sound, window_end + margin, end + margin)):
            here, there = find(first, a, b), find(exact, a, b)
            if here is not None and there is not None:
                largest_shift = max(largest_shift, abs(here - there))

    print(f"pulse at \"2 bars\": {closed} of {cycles} cycles close as thrennox-render's do"
          f"{' (the second bar silent)' if silent_gaps else ''}")
    failed = failed or closed < cycles or cycles == 0

    differing, largest = difference(first, exact)
    line = f"against thrennox-render with exact positions: {differing} samples differ (largest {largest:.3g})"
    if silent_gaps:
        allowed = int(math.ceil(half_tick)) + 1
        line += f"; edges moved by at most {largest_shift} samples (half a tick is {half_tick:.2f})"
        failed = failed or largest_shift > allowed
    print(line)

    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
