# SPDX-License-Identifier: GPL-2.0-or-later
"""Writes a Song as a 4-channel ProTracker module ("M.K.")."""

import struct

import numpy as np

from .song import NOTE_OFF, Cell

# Amiga periods of finetune 0 for the three octaves the format allows;
# index 12 (period 428) is the note that plays a sample at about 8287 Hz.
PERIODS = [
    856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453,
    428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226,
    214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113,
]

_EFFECTS = {
    "arp": 0x0, "slide_up": 0x1, "slide_down": 0x2, "vibrato": 0x4,
    "volslide": 0xA,
}


def _sample_bytes(sample):
    pcm = np.clip(np.round(sample.data * 127), -128, 127).astype(np.int8)
    if len(pcm) % 2:
        pcm = np.append(pcm, np.int8(0))
    if len(pcm) > 0x1FFFE:
        raise ValueError(f"sample {sample.name!r} is too long for a MOD")
    return pcm.tobytes()


def _sample_header(sample, length_bytes):
    if sample.loop_length:
        loop_start, loop_len = sample.loop_start // 2, sample.loop_length // 2
    else:
        loop_start, loop_len = 0, 1  # the format's "no loop"
    return struct.pack(">22sHBBHH", sample.name.encode("ascii")[:22], length_bytes // 2,
                       0, sample.volume, loop_start, loop_len)


def _effect(cell):
    """The (command, parameter) pair of a cell; volume becomes Cxx."""
    if cell.effect and cell.volume is not None:
        raise ValueError("a MOD cell holds one command: volume and effect together")
    if cell.volume is not None:
        return 0xC, cell.volume
    if cell.note == NOTE_OFF:
        return 0xC, 0
    if cell.effect is None:
        return 0, 0
    if cell.effect in ("speed", "tempo"):
        return 0xF, cell.param
    if cell.effect == "cut":
        return 0xE, 0xC0 | cell.param
    return _EFFECTS[cell.effect], cell.param


def _cell_bytes(song, cell):
    period = 0
    if isinstance(cell.note, int):
        sample = song.samples[cell.sample - 1] if cell.sample else None
        index = cell.note + (sample.transpose if sample else 0) + 12
        if not 0 <= index < len(PERIODS):
            raise ValueError(f"note {cell.note} is outside the MOD range")
        period = PERIODS[index]
    command, param = _effect(cell)
    return bytes([(cell.sample & 0xF0) | (period >> 8), period & 0xFF,
                  ((cell.sample & 0x0F) << 4) | command, param])


def write_mod(song):
    """Returns the bytes of a 4-channel MOD. Initial speed and tempo are written as
    Fxx commands on the first row, of which two cells must be free of commands."""
    if song.channels != 4 or len(song.samples) > 31:
        raise ValueError("a MOD has 4 channels and at most 31 samples")
    # The format has no header field for them: they go to two free cells of row 0.
    first_row = song.patterns[song.order[0]][0]
    free = [c for c in first_row if c.effect is None and c.volume is None
            and c.note != NOTE_OFF]
    if len(free) < 2:
        raise ValueError("row 0 needs two cells free of commands for speed and tempo")
    starts = {id(free[0]): Cell(effect="speed", param=song.speed),
              id(free[1]): Cell(effect="tempo", param=song.tempo)}

    datas = [_sample_bytes(s) for s in song.samples]
    out = bytearray(song.title.encode("ascii")[:20].ljust(20, b"\0"))
    for i in range(31):
        if i < len(song.samples):
            out += _sample_header(song.samples[i], len(datas[i]))
        else:
            out += struct.pack(">22sHBBHH", b"", 0, 0, 0, 0, 1)
    out += bytes([len(song.order), 127])
    out += bytes(song.order).ljust(128, b"\0")
    out += b"M.K."
    for pattern in song.patterns:
        for row in pattern:
            for cell in row:
                if id(cell) in starts:
                    start = starts[id(cell)]
                    cell = Cell(cell.note, cell.sample, None, start.effect, start.param)
                out += _cell_bytes(song, cell)
    for data in datas:
        out += data
    return bytes(out)
