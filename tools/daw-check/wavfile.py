"""Reads the WAV files the DAW check deals with: 16, 24 or 32-bit integer and 32-bit float."""
import array
import struct


def read(path):
    """Returns (channels, rate): one list of floats in -1..1 per channel."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        raise SystemExit(f"{path}: not a WAV file")

    position, fmt, body = 12, None, None
    while position + 8 <= len(data):
        kind, size = data[position:position + 4], struct.unpack_from("<I", data, position + 4)[0]
        chunk = data[position + 8:position + 8 + size]
        if kind == b"fmt ":
            fmt = list(struct.unpack_from("<HHIIHH", chunk))
            if fmt[0] == 0xFFFE:                      # extensible: the real tag is in the sub-format
                fmt[0] = struct.unpack_from("<H", chunk, 24)[0]
        elif kind == b"data":
            body = chunk
        position += 8 + size + (size & 1)

    if fmt is None or body is None:
        raise SystemExit(f"{path}: no format or no data")
    tag, channels, rate, _, _, bits = fmt

    if tag == 3 and bits == 32:
        values = array.array("f")
        values.frombytes(body)
    elif tag == 1 and bits == 16:
        values = array.array("h")
        values.frombytes(body)
        values = [v / 32768.0 for v in values]
    elif tag == 1 and bits == 24:
        values = [int.from_bytes(body[i:i + 3], "little", signed=True) / 8388608.0 for i in range(0, len(body) - 2, 3)]
    elif tag == 1 and bits == 32:
        values = array.array("i")
        values.frombytes(body)
        values = [v / 2147483648.0 for v in values]
    else:
        raise SystemExit(f"{path}: WAV format {tag} with {bits} bits is not read here")

    return [list(values[c::channels]) for c in range(channels)], rate
