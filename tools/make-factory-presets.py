#!/usr/bin/python3
# Writes the ten factory presets into resources/ as state blocks of schema
# version 8: "VC2!", the unsigned 32-bit little-endian length of the XML text,
# the single-line UTF-8 XML text and a zero byte, byte for byte as the plug-in
# writes a block. Rerun it after changing a value below:
#
#     /usr/bin/python3 tools/make-factory-presets.py
#
# Needs nothing beyond the Python standard library (Debian package: python3).

import pathlib
import struct

# The values each preset stores, one row per parameter, five presets per
# table. Choices and switches are given as their index, numbers exactly as the
# framework writes them.
PRESETS_1 = ["Frantic Pulse", "Get To Da Choppa", "Heated Bar Accents", "Heavy Quarters", "Just Distortion"]
TABLE_1 = [
    # parameter          Frantic Pulse        Get To Da Choppa     Heated Bar Accents   Heavy Quarters       Just Distortion
    ("rate_dial",       ["6",                 "7",                 "2",                 "4",                 "5"]),
    ("snap_rate",       ["0",                 "0",                 "1",                 "0",                 "0"]),
    ("attack_ms",       ["5.0",               "0.5",               "5.0",               "10.08907318115234", "5.0"]),
    ("release_ms",      ["50.43877029418945", "0.5",               "50.43877029418945", "125.8736267089844", "40.0"]),
    ("length_pct",      ["65.0",              "29.98730278015137", "65.0",              "50.16037368774414", "65.0"]),
    ("depth_pct",       ["100.0",             "100.0",             "100.0",             "100.0",             "0.0"]),
    ("stereo_mode",     ["0",                 "0",                 "0",                 "0",                 "0"]),
    ("stereo_phase",    ["4.962218284606934", "0.0",               "4.962218284606934", "0.0",               "0.0"]),
    ("build_enabled",   ["1",                 "0",                 "1",                 "1",                 "1"]),
    ("build_pct",       ["22.00303649902344", "0.0",               "75.04557037353516", "100.0",             "74.96961975097656"]),
    ("filter_type",     ["0",                 "0",                 "0",                 "1",                 "0"]),
    ("harmonic_mode",   ["0",                 "0",                 "0",                 "0",                 "0"]),
    ("drive_pct",       ["100.0",             "0.0",               "100.0",             "50.01519393920898", "100.0"]),
    ("drive_character", ["0",                 "0",                 "1",                 "1",                 "2"]),
    ("drive_link",      ["1",                 "0",                 "1",                 "0",                 "0"]),
    ("lastActiveDepth", ["100.0",             "100.0",             "100.0",             "100.0",             "100.0"]),
]

PRESETS_2 = ["Mini Riser", "Pan Pulse", "Utter Annihilation", "Warm Tremolo", "Wide Movement"]
TABLE_2 = [
    # parameter          Mini Riser           Pan Pulse            Utter Annihilation   Warm Tremolo         Wide Movement
    ("rate_dial",       ["5",                 "5",                 "5",                 "6",                 "4"]),
    ("snap_rate",       ["0",                 "0",                 "0",                 "0",                 "0"]),
    ("attack_ms",       ["5.0",               "5.0",               "0.5",               "0.5",               "186.0238494873047"]),
    ("release_ms",      ["40.0",              "40.0",              "0.5",               "0.5",               "41.5859489440918"]),
    ("length_pct",      ["65.0",              "65.0",              "51.7869987487793",  "46.56900787353516", "67.138427734375"]),
    ("depth_pct",       ["100.0",             "100.0",             "100.0",             "55.95485687255859", "36.63158798217773"]),
    ("stereo_mode",     ["0",                 "1",                 "1",                 "0",                 "1"]),
    ("stereo_phase",    ["0.0",               "180.0",             "90.44377899169922", "0.0",               "139.2318267822266"]),
    ("build_enabled",   ["1",                 "0",                 "1",                 "1",                 "1"]),
    ("build_pct",       ["0.0",               "0.0",               "100.0",             "74.96527862548828", "74.91536712646484"]),
    ("filter_type",     ["2",                 "0",                 "0",                 "0",                 "0"]),
    ("harmonic_mode",   ["1",                 "0",                 "0",                 "0",                 "0"]),
    ("drive_pct",       ["100.0",             "35.0",              "100.0",             "35.03689193725586", "29.79751205444336"]),
    ("drive_character", ["1",                 "2",                 "2",                 "0",                 "0"]),
    ("drive_link",      ["1",                 "1",                 "1",                 "0",                 "1"]),
    ("lastActiveDepth", ["100.0",             "100.0",             "100.0",             "55.95485687255859", "36.63158798217773"]),
]

# The same in every preset.
COMMON = [
    ("timing",    "0"),
    ("bypass",    "0"),
    ("output_db", "3.576278686523438e-7"),
]

# Stored as whole numbers; the framework writes them with one decimal.
WHOLE = {"rate_dial", "timing", "snap_rate", "stereo_mode", "build_enabled", "filter_type",
         "harmonic_mode", "drive_character", "drive_link", "bypass"}

# The eighteen parameters a version-8 document stores.
VERSION_8_PARAMETERS = {
    "rate_dial", "timing", "snap_rate", "attack_ms", "release_ms", "length_pct", "depth_pct",
    "stereo_mode", "stereo_phase", "build_enabled", "build_pct", "filter_type", "harmonic_mode",
    "drive_pct", "drive_character", "drive_link", "output_db", "bypass",
}


def framework_number(parameter, text):
    if parameter in WHOLE:
        assert text.isdigit(), (parameter, text)
        return text + ".0"
    float(text)  # every stored number must read as one
    return text


def presets():
    for names, table in ((PRESETS_1, TABLE_1), (PRESETS_2, TABLE_2)):
        for column, name in enumerate(names):
            values = {parameter: row[column] for parameter, row in table}
            values.update(COMMON)
            yield name, values


def document(values):
    last_active_depth = values.pop("lastActiveDepth")
    assert set(values) == VERSION_8_PARAMETERS, sorted(set(values) ^ VERSION_8_PARAMETERS)

    root = ('<ThrennoxState lastActiveDepth="%s" schemaVersion="8" unifiedRate="1" '
            'soundRevision="1" driveModel="1" editorWidth="960">' % last_active_depth)
    # The framework writes the PARAM children ordered by id.
    params = "".join('<PARAM id="%s" value="%s"/>' % (parameter, framework_number(parameter, values[parameter]))
                     for parameter in sorted(values))
    return '<?xml version="1.0" encoding="UTF-8"?> ' + root + params + "</ThrennoxState>"


def block(text):
    data = text.encode("utf-8")
    return b"VC2!" + struct.pack("<I", len(data)) + data + b"\0"


def main():
    resources = pathlib.Path(__file__).resolve().parent.parent / "resources"
    resources.mkdir(exist_ok=True)

    for name, values in presets():
        path = resources / (name + ".thrennox")
        path.write_bytes(block(document(values)))
        print("wrote", path.relative_to(resources.parent))


if __name__ == "__main__":
    main()
