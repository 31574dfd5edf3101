# SPDX-License-Identifier: GPL-2.0-or-later
"""Writes a Song as an extended module, format version 0x0104, one sample per instrument."""

import struct

import numpy as np

from .song import NOTE_OFF, ROWS_PER_PATTERN

KEY_OFF = 97
# Note 49 plays a sample of relative note 0 at 8363 Hz.
REFERENCE_NOTE = 49

_EFFECTS = {
    "arp": 0x0, "slide_up": 0x1, "slide_down": 0x2, "vibrato": 0x4,
    "volslide": 0xA,
}


def _note(cell):
    if cell.note is None:
        return 0
    if cell.note == NOTE_OFF:
        return KEY_OFF
    note = REFERENCE_NOTE + cell.note
    if not 1 <= note <= 96:
        raise ValueError(f"note {cell.note} is outside the XM range")
    return note


def _effect(cell):
    if cell.effect is None:
        return None
    if cell.effect in ("speed", "tempo"):
        return 0xF, cell.param
    if cell.effect == "cut":
        return 0xE, 0xC0 | cell.param
    return _EFFECTS[cell.effect], cell.param


def _pattern_bytes(pattern):
    """Packs each cell as a mask byte followed by only the fields it holds."""
    data = bytearray()
    for row in pattern:
        for cell in row:
            note = _note(cell)
            effect = _effect(cell)
            fields, mask = [], 0x80
            if note:
                mask |= 0x01
                fields.append(note)
            if cell.sample:
                mask |= 0x02
                fields.append(cell.sample)
            if cell.volume is not None:
                mask |= 0x04
                fields.append(0x10 + cell.volume)
            if effect and effect[0]:
                mask |= 0x08
                fields.append(effect[0])
            if effect and effect[1]:
                mask |= 0x10
                fields.append(effect[1])
            data.append(mask)
            data += bytes(fields)
    return struct.pack("<IBHH", 9, 0, ROWS_PER_PATTERN, len(data)) + data


def _envelope_bytes(envelope):
    points = envelope.points if envelope else []
    if len(points) > 12:
        raise ValueError("an XM envelope has at most 12 points")
    table = b"".join(struct.pack("<HH", x, y) for x, y in points).ljust(48, b"\0")
    return table, len(points)


def _instrument_bytes(sample):
    is16 = True
    pcm = np.clip(np.round(sample.data * 32767), -32768, 32767).astype(np.int16)
    # Sample data is stored as differences between neighbours.
    delta = np.diff(pcm.astype(np.int32), prepend=0).astype(np.int16)
    name = sample.name.encode("ascii")[:22]
    env = sample.envelope
    vol_table, vol_points = _envelope_bytes(env)
    vol_type = 0
    if env:
        vol_type = 1 | (2 if env.sustain is not None else 0)
    header = struct.pack("<I22sBH", 263, name, 0, 1)
    header += struct.pack("<I", 40) + bytes(96)  # every note uses sample 0
    header += vol_table + bytes(48)
    header += bytes([vol_points, 0, env.sustain if env and env.sustain is not None else 0,
                     0, 0, 0, 0, 0, vol_type, 0, 0, 0, 0, 0])
    header += struct.pack("<H", env.fadeout if env else 0) + bytes(22)
    assert len(header) == 263
    loop_type = 1 if sample.loop_length else 0
    size = 2 if is16 else 1
    sample_header = struct.pack(
        "<IIIBbBBbB22s", len(pcm) * size, sample.loop_start * size,
        sample.loop_length * size, sample.volume, 0, loop_type | (0x10 if is16 else 0),
        sample.pan, sample.transpose, 0, name)
    return header + sample_header + delta.astype("<i2").tobytes()


def write_xm(song):
    """Returns the bytes of an XM with linear frequencies and 16-bit samples."""
    if len(song.order) > 256 or song.channels > 32 or song.channels % 2:
        raise ValueError("an XM has at most 256 orders and an even channel count up to 32")
    out = bytearray(b"Extended Module: ")
    out += song.title.encode("ascii")[:20].ljust(20, b"\0")
    out += b"\x1a" + b"Quartzwell demo".ljust(20, b" ")
    out += struct.pack("<HI", 0x0104, 276)
    out += struct.pack("<HHHHHHHH", len(song.order), 0, song.channels, len(song.patterns),
                       len(song.samples), 1, song.speed, song.tempo)
    out += bytes(song.order).ljust(256, b"\0")
    for pattern in song.patterns:
        out += _pattern_bytes(pattern)
    for sample in song.samples:
        out += _instrument_bytes(sample)
    return bytes(out)
