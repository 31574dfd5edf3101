# SPDX-License-Identifier: GPL-2.0-or-later
"""Writes a Song as a Scream Tracker 3 module with unsigned 8-bit samples."""

import struct

import numpy as np

from .song import NOTE_OFF, ROWS_PER_PATTERN

NOTE_CUT = 254
EMPTY_NOTE = 255
# Octave 4, note C plays a sample at its C2Spd rate.
REFERENCE_OCTAVE = 4

# Commands are letters, stored as A = 1.
_EFFECTS = {
    "arp": "J", "slide_up": "F", "slide_down": "E", "vibrato": "H", "volslide": "D",
    "speed": "A", "tempo": "T", "cut": "S",
}


def _note(cell):
    if cell.note is None:
        return EMPTY_NOTE
    if cell.note == NOTE_OFF:
        return NOTE_CUT
    octave, semitone = divmod(cell.note + 12 * REFERENCE_OCTAVE, 12)
    if not 0 <= octave <= 7:
        raise ValueError(f"note {cell.note} is outside the S3M range")
    return octave << 4 | semitone


def _effect(cell):
    letter = _EFFECTS[cell.effect]
    param = cell.param
    if cell.effect == "cut":
        param = 0xC0 | param
    if cell.effect == "volslide" and (param & 0x0F == 0x0F or param & 0xF0 == 0xF0):
        raise ValueError("a volume slide of 15 would read as a fine slide")
    if cell.effect in ("slide_up", "slide_down") and param >= 0xE0:
        raise ValueError("a pitch slide of 0xE0 or more would read as a fine slide")
    if cell.effect == "arp" and param == 0:
        raise ValueError("J00 repeats the last arpeggio instead of stopping it")
    return ord(letter) - ord("A") + 1, param


def _pattern_bytes(pattern):
    data = bytearray()
    for row in pattern:
        for channel, cell in enumerate(row):
            what, fields = channel, []
            if cell.note is not None or cell.sample:
                what |= 0x20
                fields += [_note(cell), cell.sample]
            if cell.volume is not None:
                what |= 0x40
                fields.append(cell.volume)
            if cell.effect:
                what |= 0x80
                fields += list(_effect(cell))
            if what & 0xE0:
                data.append(what)
                data += bytes(fields)
        data.append(0)
    return struct.pack("<H", len(data) + 2) + data


def _pad16(buf):
    buf += bytes(-len(buf) % 16)


def write_s3m(song):
    """Returns the bytes of an S3M; each channel is panned by song.channel_pans."""
    if song.channels > 16:
        raise ValueError("this writer places at most 16 channels")
    order = list(song.order)
    if len(order) % 2:
        order.append(255)  # the order count is kept even
    pans = song.channel_pans or [0x30 if c % 2 else 0xC0 for c in range(song.channels)]

    head = bytearray(song.title.encode("ascii")[:27].ljust(28, b"\0"))
    head += bytes([0x1A, 16, 0, 0])
    head += struct.pack("<HHHHHH", len(order), len(song.samples), len(song.patterns),
                        0, 0x1320, 2)
    head += b"SCRM"
    head += bytes([64, song.speed, song.tempo, 0x80 | 48, 0, 252]) + bytes(8) + bytes(2)
    # Channels 0-7 are left voices, 8-15 right ones; the pan table below refines them.
    settings = [(c % 8 + (0 if pans[c] < 128 else 8)) if c < song.channels else 255
                for c in range(32)]
    head += bytes(settings)
    head += bytes(order)
    pointers_at = len(head)
    head += bytes(2 * (len(song.samples) + len(song.patterns)))
    head += bytes([0x20 | (pans[c] >> 4) if c < song.channels else 0 for c in range(32)])
    _pad16(head)

    out = head
    instrument_at = []
    for _ in song.samples:
        instrument_at.append(len(out))
        out += bytes(80)
    pattern_at = []
    for pattern in song.patterns:
        _pad16(out)
        pattern_at.append(len(out))
        out += _pattern_bytes(pattern)
    for sample, at in zip(song.samples, instrument_at):
        _pad16(out)
        data_at = len(out)
        pcm = np.clip(np.round(sample.data * 127), -128, 127).astype(np.int16) + 128
        out += pcm.astype(np.uint8).tobytes()
        loop_end = sample.loop_start + sample.loop_length
        memseg = data_at >> 4
        out[at:at + 80] = struct.pack(
            "<B12sBHIIIBBBBI12s28s4s", 1, sample.name.encode("ascii")[:12],
            memseg >> 16, memseg & 0xFFFF, len(pcm), sample.loop_start, loop_end,
            sample.volume, 0, 0, 1 if sample.loop_length else 0,
            round(sample.rate_hz), b"", sample.name.encode("ascii")[:27], b"SCRS")
    pointers = [a >> 4 for a in instrument_at + pattern_at]
    out[pointers_at:pointers_at + 2 * len(pointers)] = struct.pack(f"<{len(pointers)}H",
                                                                   *pointers)
    assert ROWS_PER_PATTERN == 64, "S3M patterns have 64 rows"
    return bytes(out)
