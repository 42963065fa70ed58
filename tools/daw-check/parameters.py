#!/usr/bin/env python3
"""Host parameter values for Ardour from a Thrennox preset file.

Prints INDEX=VALUE pairs, comma-separated: the host parameter index and the
normalised value a host sets, worked out in single precision exactly as the
plug-in normalises a preset's values when it loads the preset, so that the
plug-in in Ardour ends up with the same values as thrennox-render --preset.

  parameters.py PRESET.thrennox LISTING [ID=VALUE ...]

LISTING is what `thrennox-render --list-parameters` prints (host order and
ranges); ID=VALUE pairs override the preset, in the parameter's own units.
"""
import re
import struct
import sys
import xml.etree.ElementTree as ET


def f32(x):
    return struct.unpack("<f", struct.pack("<f", x))[0]


def preset_values(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] != b"VC2!":
        sys.exit(f"{path}: not a Thrennox preset")
    size = struct.unpack_from("<I", data, 4)[0]
    root = ET.fromstring(data[8:8 + size].rstrip(b"\0").decode("utf-8"))
    return {p.get("id"): float(p.get("value")) for p in root.iter("PARAM")}


def parameter_table(listing):
    """(id, kind, low, high) in host order from the --list-parameters table."""
    table = []
    for line in listing.splitlines()[1:]:
        columns = re.split(r"\s{2,}", line.strip())
        if len(columns) < 3:
            continue
        identifier, range_text = columns[0], columns[2]
        if range_text.startswith("0 or 1"):
            table.append((identifier, "switch", 0.0, 1.0))
        elif ":" in range_text:
            table.append((identifier, "choice", 0.0, float(range_text.split(":")[0].split(" to ")[1])))
        else:
            low, high = range_text.split(" to ")
            table.append((identifier, "number", float(low), float(high.split()[0])))
    return table


def normalised(kind, low, high, value):
    if kind == "switch":
        return 1.0 if value >= 0.5 else 0.0
    if kind == "choice":
        value = float(int(value))
    low, high, value = f32(low), f32(high), f32(value)
    return min(1.0, max(0.0, f32(f32(value - low) / f32(high - low))))


def main(preset_path, listing_path, *overrides):
    values = preset_values(preset_path)
    if "rate_dial" not in values:
        sys.exit(f"{preset_path}: an older preset without rate_dial; load it in the plug-in and save it again")
    if values.get("stereo_mode", 0.0) >= 0.5:
        sys.exit(f"{preset_path}: a Pan preset; its Pan movement flag travels in the plug-in's state only, "
                 "which host parameters cannot set")
    for override in overrides:
        identifier, value = override.split("=", 1)
        values[identifier] = float(value)

    with open(listing_path) as f:
        table = parameter_table(f.read())
    pairs = []
    for index, (identifier, kind, low, high) in enumerate(table):
        if identifier not in values:
            continue
        if identifier == "rate_hz":
            sys.exit("rate_hz has a skewed range, which this check does not reproduce")
        pairs.append(f"{index}={normalised(kind, low, high, values[identifier])!r}")
    print(",".join(pairs))


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    main(*sys.argv[1:])
