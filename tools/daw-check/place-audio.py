#!/usr/bin/env python3
"""Puts a WAV file on an Ardour 7 session's track as one region at the session start.

Ardour's Lua session tool cannot import audio, so this writes what an import
would: one mono source file per channel in the session's audio folder, the
sources, a whole-file region and a region on the track's playlist.
"""
import sys
import wave
import xml.etree.ElementTree as ET
from pathlib import Path

SUPERCLOCK = 282240000  # Ardour's time unit: superclock ticks per second


def main(session_file, track, wav_path):
    session_file = Path(session_file)
    tree = ET.parse(session_file)
    root = tree.getroot()
    rate = int(root.get("sample-rate"))

    with wave.open(wav_path, "rb") as w:
        channels, width, frames = w.getnchannels(), w.getsampwidth(), w.getnframes()
        if w.getframerate() != rate:
            sys.exit(f"{wav_path}: {w.getframerate()} Hz, the session runs at {rate} Hz")
        data = w.readframes(frames)

    folders = list((session_file.parent / "interchange").glob("*/audiofiles"))
    if len(folders) != 1:
        sys.exit(f"{session_file.parent}: expected one interchange/*/audiofiles folder")
    folder = folders[0]
    stem = Path(wav_path).stem
    next_id = int(root.get("id-counter")) + 1
    source_ids = []
    sources = root.find("Sources")
    frame = channels * width

    for c in range(channels):
        mono = b"".join(data[i + c * width:i + (c + 1) * width] for i in range(0, len(data), frame))
        file_name = f"{stem}-{c}.wav"
        with wave.open(str(folder / file_name), "wb") as out:
            out.setnchannels(1)
            out.setsampwidth(width)
            out.setframerate(rate)
            out.writeframes(mono)
        ET.SubElement(sources, "Source", {
            "name": file_name, "type": "audio", "flags": "", "id": str(next_id),
            "natural-position": "a0", "channel": "0", "origin": "", "gain": "1"})
        source_ids.append(next_id)
        next_id += 1

    length = f"a{frames * SUPERCLOCK // rate}@a0"

    def region(whole, region_id):
        attributes = {
            "name": stem if whole else stem + ".1", "muted": "0", "opaque": "1", "locked": "0",
            "video-locked": "0", "automatic": "1" if whole else "0", "whole-file": "1" if whole else "0",
            "import": "1", "external": "0", "sync-marked": "0", "left-of-split": "0", "right-of-split": "0",
            "hidden": "0", "position-locked": "0", "valid-transients": "0", "start": "a0", "length": length,
            "sync-position": "a0", "ancestral-start": "a0", "ancestral-length": "a0@a0", "stretch": "1",
            "shift": "1", "layering-index": "0", "tags": "", "contents": "0", "envelope-active": "0",
            "default-fade-in": "0", "default-fade-out": "0", "fade-in-active": "0", "fade-out-active": "0",
            "scale-amplitude": "1", "id": str(region_id), "type": "audio", "first-edit": "nothing",
            "channels": str(channels)}
        for c, source in enumerate(source_ids):
            attributes[f"source-{c}"] = attributes[f"master-source-{c}"] = str(source)
        return attributes

    ET.SubElement(root.find("Regions"), "Region", region(True, next_id))
    next_id += 1

    route = next(r for r in root.find("Routes") if r.get("name") == track)
    playlist = next(p for p in root.find("Playlists") if p.get("id") == route.get("audio-playlist"))
    ET.SubElement(playlist, "Region", region(False, next_id))
    root.set("id-counter", str(next_id))
    tree.write(session_file, encoding="UTF-8", xml_declaration=True)
    print(frames)


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit("usage: place-audio.py SESSION.ardour TRACK FILE.wav")
    main(*sys.argv[1:])
