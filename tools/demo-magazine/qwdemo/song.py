# SPDX-License-Identifier: GPL-2.0-or-later
"""The format-neutral song that the module writers serialise.

Pitches are semitone offsets k from a reference note: a sample plays at its own
rate when k == -transpose. A sample whose content sounds middle C at 8363 Hz
has transpose 0; one recorded at 16726 Hz (twice the rate) has transpose 12.
Each writer maps k onto its format's note numbers, so one song can be written
as MOD, XM or S3M.
"""

from dataclasses import dataclass, field

ROWS_PER_PATTERN = 64
BASE_RATE_HZ = 8363

# Special pitch values besides semitone offsets.
NOTE_OFF = "off"  # release (XM key-off, S3M note cut)


@dataclass
class Envelope:
    """An XM volume envelope: (tick, level 0..64) points, optional sustain point."""

    points: list
    sustain: int | None = None
    fadeout: int = 0


@dataclass
class Sample:
    name: str
    data: object  # numpy float array in -1..1
    transpose: int = 0  # semitones: the rate is BASE_RATE_HZ * 2**(transpose/12)
    loop_start: int = 0
    loop_length: int = 0  # 0: no loop
    volume: int = 64
    pan: int = 128  # 0..255, used where the format keeps a panning per sample
    envelope: Envelope | None = None

    @property
    def rate_hz(self):
        return BASE_RATE_HZ * 2 ** (self.transpose / 12)


@dataclass
class Cell:
    note: object = None  # int k, NOTE_OFF or None
    sample: int = 0  # 1-based sample number, 0 for none
    volume: int | None = None  # 0..64
    # One of the effects every writer knows: arp xy, slide_up / slide_down xx
    # (pitch), vibrato xy, volslide xy (x up or y down), speed xx, tempo xx,
    # cut x (note cut at tick x).
    effect: str | None = None
    param: int = 0


@dataclass
class Song:
    title: str
    channels: int
    samples: list
    patterns: list  # each a list of ROWS_PER_PATTERN rows, each a list of `channels` Cells
    order: list
    speed: int = 6
    tempo: int = 125
    channel_pans: list = field(default_factory=list)  # 0..255 per channel (S3M/XM)

    def new_pattern(self):
        """Appends an empty pattern and returns its index."""
        self.patterns.append(
            [[Cell() for _ in range(self.channels)] for _ in range(ROWS_PER_PATTERN)])
        return len(self.patterns) - 1

    def duration_seconds(self):
        """Play time of the whole order list, given that only the initial speed and
        tempo effects on the first row are used."""
        return len(self.order) * ROWS_PER_PATTERN * self.speed * 2.5 / self.tempo
