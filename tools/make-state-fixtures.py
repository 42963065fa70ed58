#!/usr/bin/python3
# Writes the state fixtures of tests/state/fixtures: one state block of every
# schema version from 1 to 10, byte for byte as that version of the plug-in
# wrote it, and a copy of every factory preset as tools/make-factory-presets.py
# writes it into resources/. The migration tests load them beside their
# synthetic documents, so a change in the writer or the reader shows against
# stored bytes. Rerun it after changing a value below:
#
#     /usr/bin/python3 tools/make-state-fixtures.py
#
# Needs nothing beyond the Python standard library (Debian package: python3).

import importlib.util
import pathlib
import struct

TOOLS = pathlib.Path(__file__).resolve().parent
FIXTURES = TOOLS.parent / "tests" / "state" / "fixtures"

# What each version added to the document: root attributes and parameters.
# A version writes everything of its own row and every earlier row, less what
# it replaced (version 7 stores the rate in rate_dial instead of the older
# rate and extra_rate).
ADDED = {
    1: (["lastActiveDepth", "schemaVersion", "editorWidth"],
        ["rate", "attack_ms", "release_ms", "length_pct", "depth_pct", "build_enabled", "build_pct",
         "drive_pct", "output_db", "bypass"]),
    2: (["driveModel"], []),
    3: ([], ["extra_rate", "timing", "stereo_phase", "stereo_mode", "filter_type", "drive_character",
             "drive_link"]),
    4: (["soundRevision"], []),
    5: ([], ["harmonic_mode"]),
    6: ([], ["snap_rate"]),
    7: (["unifiedRate"], ["rate_dial"]),
    8: ([], []),
    9: (["independentPan"], ["rate_mode", "rate_hz"]),
    10: ([], ["run_while_stopped"]),
}
REPLACED = {7: ["rate", "extra_rate"]}

# The writer's order of the root attributes; a version writes those it has.
ATTRIBUTE_ORDER = ["lastActiveDepth", "schemaVersion", "independentPan", "unifiedRate", "soundRevision",
                   "driveModel", "editorWidth"]

# What each fixture stores: numbers exactly as the framework writes them.
# Every value is in its parameter's range and survives the trip through the
# normalised range unchanged (a binary fraction of the range), so a block read
# and written again keeps its text; each version sets other values, so a
# fixture loaded in the place of another shows. Choices and switches are
# given as their index.
VALUES = {
    1: dict(lastActiveDepth="62.5", editorWidth="800",
            rate="2", attack_ms="62.875", release_ms="125.375", length_pct="28.75", depth_pct="0.0",
            build_enabled="1", build_pct="25.0", drive_pct="12.5", output_db="-16.5", bypass="0"),
    2: dict(lastActiveDepth="100.0", driveModel="0", editorWidth="1520",
            rate="0", attack_ms="125.25", release_ms="250.25", length_pct="52.5", depth_pct="75.0",
            build_enabled="0", build_pct="50.0", drive_pct="37.5", output_db="-9.0", bypass="1"),
    3: dict(lastActiveDepth="50.0", driveModel="1", editorWidth="1000",
            rate="1", extra_rate="0", timing="1", stereo_phase="45.0", stereo_mode="1", filter_type="2",
            drive_character="0", drive_link="0",
            attack_ms="187.625", release_ms="375.125", length_pct="76.25", depth_pct="50.0",
            build_enabled="1", build_pct="75.0", drive_pct="62.5", output_db="-1.5", bypass="0"),
    4: dict(lastActiveDepth="25.0", soundRevision="0", driveModel="1", editorWidth="960",
            rate="2", extra_rate="3", timing="2", stereo_phase="90.0", stereo_mode="0", filter_type="1",
            drive_character="1", drive_link="1",
            attack_ms="31.6875", release_ms="62.9375", length_pct="16.875", depth_pct="25.0",
            build_enabled="1", build_pct="12.5", drive_pct="87.5", output_db="-20.25", bypass="0"),
    5: dict(lastActiveDepth="12.5", soundRevision="1", driveModel="0", editorWidth="1200",
            rate="0", extra_rate="5", timing="0", stereo_phase="135.0", stereo_mode="1", filter_type="0",
            drive_character="2", drive_link="0", harmonic_mode="1",
            attack_ms="0.5", release_ms="500.0", length_pct="100.0", depth_pct="12.5",
            build_enabled="0", build_pct="100.0", drive_pct="100.0", output_db="6.0", bypass="1"),
    6: dict(lastActiveDepth="100.0", soundRevision="1", driveModel="1", editorWidth="760",
            rate="2", extra_rate="1", timing="1", stereo_phase="22.5", stereo_mode="0", filter_type="2",
            drive_character="1", drive_link="1", harmonic_mode="0", snap_rate="1",
            attack_ms="250.0", release_ms="0.5", length_pct="5.0", depth_pct="100.0",
            build_enabled="1", build_pct="0.0", drive_pct="0.0", output_db="-24.0", bypass="0"),
    7: dict(lastActiveDepth="37.5", unifiedRate="1", soundRevision="0", driveModel="1", editorWidth="1100",
            rate_dial="1", timing="2", stereo_phase="180.0", stereo_mode="1", filter_type="1",
            drive_character="0", drive_link="1", harmonic_mode="1", snap_rate="0",
            attack_ms="125.25", release_ms="125.375", length_pct="52.5", depth_pct="0.0",
            build_enabled="1", build_pct="62.5", drive_pct="25.0", output_db="-9.0", bypass="0"),
    8: dict(lastActiveDepth="87.5", unifiedRate="1", soundRevision="1", driveModel="1", editorWidth="960",
            rate_dial="7", timing="1", stereo_phase="45.0", stereo_mode="0", filter_type="2",
            drive_character="2", drive_link="0", harmonic_mode="0", snap_rate="1",
            attack_ms="62.875", release_ms="250.25", length_pct="28.75", depth_pct="87.5",
            build_enabled="0", build_pct="37.5", drive_pct="75.0", output_db="-1.5", bypass="1"),
    9: dict(lastActiveDepth="62.5", independentPan="1", unifiedRate="1", soundRevision="1", driveModel="0",
            editorWidth="1400",
            rate_dial="3", timing="0", stereo_phase="90.0", stereo_mode="1", filter_type="0",
            drive_character="1", drive_link="1", harmonic_mode="1", snap_rate="0",
            attack_ms="187.625", release_ms="62.9375", length_pct="76.25", depth_pct="62.5",
            build_enabled="1", build_pct="87.5", drive_pct="50.0", output_db="-16.5", bypass="0",
            rate_mode="1", rate_hz="5.0"),
    10: dict(lastActiveDepth="100.0", independentPan="0", unifiedRate="1", soundRevision="0", driveModel="1",
             editorWidth="1234",
             rate_dial="0", timing="2", stereo_phase="135.0", stereo_mode="1", filter_type="1",
             drive_character="0", drive_link="0", harmonic_mode="1", snap_rate="1",
             attack_ms="31.6875", release_ms="375.125", length_pct="16.875", depth_pct="100.0",
             build_enabled="1", build_pct="12.5", drive_pct="87.5", output_db="-20.25", bypass="1",
             rate_mode="1", rate_hz="40.0", run_while_stopped="0"),
}

# Integers everywhere but in the numbers of the PARAMs.
INTEGER_ATTRIBUTES = {"schemaVersion", "independentPan", "unifiedRate", "soundRevision", "driveModel", "editorWidth"}


def stored(version):
    attributes, parameters = [], []
    for v in range(1, version + 1):
        attributes += ADDED[v][0]
        parameters = [p for p in parameters if p not in REPLACED.get(v, [])] + ADDED[v][1]
    return attributes, parameters


def framework_number(text):
    # The framework writes a double with at least one decimal ("5.0").
    float(text)
    return text if "." in text or "e" in text else text + ".0"


def document(version):
    attributes, parameters = stored(version)
    values = dict(VALUES[version], schemaVersion=str(version))
    assert set(values) == set(attributes) | set(parameters), (version, sorted(set(values) ^ (set(attributes) | set(parameters))))

    root = "<ThrennoxState"
    for name in ATTRIBUTE_ORDER:
        if name in attributes:
            text = values[name]
            assert (name in INTEGER_ATTRIBUTES) == text.isdigit(), (version, name, text)
            root += ' %s="%s"' % (name, text)
    # The framework writes the PARAM children ordered by id.
    params = "".join('<PARAM id="%s" value="%s"/>' % (p, framework_number(values[p])) for p in sorted(parameters))
    return '<?xml version="1.0" encoding="UTF-8"?> ' + root + ">" + params + "</ThrennoxState>"


def block(text):
    data = text.encode("utf-8")
    return b"VC2!" + struct.pack("<I", len(data)) + data + b"\0"


def factory_presets():
    spec = importlib.util.spec_from_file_location("factory_presets", TOOLS / "make-factory-presets.py")
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    for name, values in module.presets():
        yield name + ".thrennox", module.block(module.document(values))


def main():
    FIXTURES.mkdir(parents=True, exist_ok=True)
    files = [("version-%d.state" % v, block(document(v))) for v in VALUES]
    files += list(factory_presets())

    for name, data in files:
        path = FIXTURES / name
        path.write_bytes(data)
        print("wrote", path.relative_to(TOOLS.parent))


if __name__ == "__main__":
    main()
