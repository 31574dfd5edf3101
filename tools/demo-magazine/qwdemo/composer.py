# SPDX-License-Identifier: GPL-2.0-or-later
"""Composes a piece as note events: chords, bass, drums, a lead melody built from
a motif that is repeated and varied, its echo, pads and chip arpeggios.

The events are format-neutral; arrange.py lays them into tracker patterns and
render.py plays them into a waveform.
"""

from dataclasses import dataclass, field

import numpy as np

SCALES = {
    "major": [0, 2, 4, 5, 7, 9, 11],
    "minor": [0, 2, 3, 5, 7, 8, 10],
    "dorian": [0, 2, 3, 5, 7, 9, 10],
    "mixolydian": [0, 2, 4, 5, 7, 9, 10],
}

STEPS_PER_BAR = 16
BARS_PER_SECTION = 4

# Rhythms of one bar: x starts a note, . holds it, - is a rest.
LEAD_RHYTHMS = {
    "ambient": ["x.......x...x...", "x...........x...", "x.....x.x.......",
                "x...x...x.......", "x.......x.x.x..."],
    "chip": ["x.x.x.x.x..-x.x.", "x..x..x.x.x.x...", "x.xxx.x.x..-x.x.",
             "x...x.x.x.x.x...", "x..x..x...x.x.x."],
    "tracked": ["x..x..x...x.x...", "x.....x.x..x..x.", "x..x...-x.x.x...",
                "x.x...x...x..x..", "x..x..x.x..x..-."],
}

DRUMS = {  # kick, snare, hat for one bar
    "ambient": ("x.........x.....", "........x.......", "..x...x...x...x."),
    "chip": ("x.....x...x.....", "....x.......x...", "x.x.x.x.x.x.x.x."),
    "tracked": ("x.........x..x..", "....x.......x..x", "x.xxx.x.x.xxx.x."),
}

BASS = {  # (step, chord tone: 0 root, 4 fifth, 7 octave, length)
    "ambient": [(0, 0, 10), (10, 4, 6)],
    "chip": [(0, 0, 2), (2, 7, 2), (4, 0, 2), (6, 7, 2), (8, 0, 2), (10, 7, 2),
             (12, 4, 2), (14, 7, 2)],
    "tracked": [(0, 0, 3), (3, 0, 3), (6, 7, 2), (8, 0, 2), (10, 4, 3), (14, 0, 2)],
}


@dataclass
class Event:
    row: int
    voice: str
    pitch: int
    length: int
    volume: int
    arp: int = 0  # chord arpeggio as 0xXY semitone offsets, chip style only


@dataclass
class Piece:
    events: list
    sections: int
    speed: int
    tempo: int
    rows: int = field(init=False)

    def __post_init__(self):
        self.rows = self.sections * BARS_PER_SECTION * STEPS_PER_BAR


@dataclass
class Spec:
    """What a track should be: style, key, tempo, form and the voices it has."""

    style: str
    seed: int
    root: int  # pitch of the tonic near middle C, in semitones from it
    scale: str
    tempo: int
    form: str  # sections: I intro, A, B, K break, O outro
    progressions: dict  # section letter -> four scale degrees
    speed: int = 6
    voices: tuple = ("kick", "snare", "hat", "bass", "lead", "echo", "pad", "arp")
    lead_range: tuple = (-5, 14)


class Harmony:
    def __init__(self, root, scale):
        self.root, self.scale = root, SCALES[scale]

    def pitch(self, degree):
        octave, step = divmod(degree, 7)
        return self.root + self.scale[step] + 12 * octave

    def triad(self, degree):
        return [self.pitch(degree + i) for i in (0, 2, 4)]

    def arp_param(self, degree):
        low, mid, high = self.triad(degree)
        return (mid - low) << 4 | (high - low)


def _snap_to_chord(rel_degree):
    """The nearest chord tone (0, 2, 4 in the octave) to a degree relative to the root."""
    octave, step = divmod(rel_degree, 7)
    best = min((0, 2, 4, 7), key=lambda c: abs(c - step))
    return best + 7 * octave


def _motif(rng, style, bars):
    """A melody cell: (step, degree relative to the bar's chord root, length, rest after)."""
    notes = []
    degree = int(rng.choice([0, 2, 4, 7]))
    for bar in range(bars):
        rhythm = LEAD_RHYTHMS[style][int(rng.integers(len(LEAD_RHYTHMS[style])))]
        onsets = [i for i, c in enumerate(rhythm) if c == "x"]
        for n, step in enumerate(onsets):
            end = onsets[n + 1] if n + 1 < len(onsets) else STEPS_PER_BAR
            length = next((i - step for i in range(step + 1, end) if rhythm[i] == "-"),
                          end - step)
            move = int(rng.choice([-2, -1, -1, 0, 1, 1, 2, 3, -3]))
            if degree > 7:
                move = -abs(move)
            elif degree < -2:
                move = abs(move)
            degree += move
            if step % 8 == 0:
                degree = _snap_to_chord(degree)
            notes.append((bar * STEPS_PER_BAR + step, degree, length))
    return notes


def _vary(rng, motif, amount):
    out = []
    for step, degree, length in motif:
        if step % 8 and rng.random() < amount:
            degree += int(rng.choice([-1, 1]))
        out.append((step, degree, length))
    return out


def _cadence(rng, style):
    """A closing bar that walks down to the chord's root and holds it."""
    start = int(rng.choice([2, 4]))
    steps = [0, 4, 6] if style == "chip" else [0, 6]
    notes = [(s, start - i, 2 if s < 6 else 4) for i, s in enumerate(steps[:-1])]
    notes.append((8, 0, 8))
    return notes


class Composer:
    def __init__(self, spec):
        self.spec = spec
        self.rng = np.random.default_rng(spec.seed)
        self.harmony = Harmony(spec.root, spec.scale)
        self.events = []
        self.motifs = {}
        self.pad_voicing = [self.harmony.pitch(i) for i in (0, 2, 4)]
        self.last_lead = spec.root + 7

    def compose(self):
        for index, section in enumerate(self.spec.form):
            self._section(index, section)
        return Piece(sorted(self.events, key=lambda e: (e.row, e.voice)),
                     len(self.spec.form), self.spec.speed, self.spec.tempo)

    def _add(self, row, voice, pitch, length, volume, arp=0):
        if voice in self.spec.voices or voice.startswith("pad") and "pad" in self.spec.voices:
            self.events.append(Event(row, voice, pitch, length, int(volume), arp))

    def _section(self, index, letter):
        base = index * BARS_PER_SECTION * STEPS_PER_BAR
        chords = self.spec.progressions.get(letter, self.spec.progressions["A"])
        last = index == len(self.spec.form) - 1
        following = self.spec.form[index + 1] if not last else None
        drums = letter in "AB" or (letter == "I" and self.spec.style != "ambient")
        for bar, degree in enumerate(chords):
            row = base + bar * STEPS_PER_BAR
            fade = 1.0 - (bar / BARS_PER_SECTION) * 0.6 if letter == "O" else 1.0
            final = last and bar == BARS_PER_SECTION - 1
            self._pads(row, degree, fade, final)
            if letter != "K" or bar >= 2:
                self._bass(row, degree, fade, sparse=letter in "IKO")
            if drums and not final:
                fill = bar == BARS_PER_SECTION - 1 and following not in (None, letter)
                self._drums(row, fill, half=letter == "I")
            elif letter == "O" and bar < 2:
                self._drums(row, False, half=True)
            if "arp" in self.spec.voices and letter != "K" and not final:
                self._arp(row, degree, fade)
        if letter in "ABK" or (letter == "O" and self.spec.style != "chip"):
            self._melody(base, letter, chords)

    def _pads(self, row, degree, fade, final):
        chord = self.harmony.triad(degree)
        voicing = []
        for previous in self.pad_voicing:
            options = [p + 12 * o for p in chord for o in (-2, -1, 0, 1)]
            options = [p for p in options if -7 <= p <= 10 and p not in voicing]
            voicing.append(min(options, key=lambda p: abs(p - previous)))
        self.pad_voicing = voicing
        # The last chord is released before the end, so the piece fades rather than stops.
        length = STEPS_PER_BAR - 4 if final else STEPS_PER_BAR
        for n, pitch in enumerate(sorted(voicing)):
            self._add(row, f"pad{n}", pitch, length, 40 * fade)

    def _bass(self, row, degree, fade, sparse):
        root = self.harmony.pitch(degree) - 24
        while root < -22:
            root += 12
        offsets = {0: 0, 4: self.harmony.pitch(degree + 4) - self.harmony.pitch(degree),
                   7: 12}
        pattern = BASS[self.spec.style]
        if sparse:
            pattern = [(0, 0, 8), (8, 0, 8)] if self.spec.style != "ambient" else pattern
        for step, tone, length in pattern:
            volume = (60 if step % 4 == 0 else 50) * fade
            self._add(row + step, "bass", root + offsets[tone], length, volume)

    def _drums(self, row, fill, half):
        kick, snare, hat = DRUMS[self.spec.style]
        for step in range(STEPS_PER_BAR):
            if kick[step] == "x" and not (half and step % 8):
                self._add(row + step, "kick", 0, 4, 64)
            if fill and step >= 12:
                self._add(row + step, "snare", 0, 1, 30 + (step - 12) * 10)
            elif snare[step] == "x" and not half:
                self._add(row + step, "snare", 0, 4, 56 if step % 4 == 0 else 30)
            if hat[step] == "x" and not (fill and step >= 12):
                accent = 34 if step % 4 == 2 else 22
                self._add(row + step, "hat", 0, 1, accent + int(self.rng.integers(0, 6)))

    def _arp(self, row, degree, fade):
        low = self.harmony.pitch(degree)
        while low > 5:
            low -= 12
        while low < -7:
            low += 12
        for step in range(0, STEPS_PER_BAR, 4):
            volume = (40 if step == 0 else 30) * fade
            self._add(row + step, "arp", low, 4, volume, self.harmony.arp_param(degree))

    def _melody(self, base, letter, chords):
        style = self.spec.style
        key = "B" if letter == "B" else "A"
        if key not in self.motifs:
            self.motifs[key] = _motif(self.rng, style, 2)
            self.motifs[key + "end"] = _cadence(self.rng, style)
        motif = self.motifs[key]
        if letter in "KO" or self.rng.random() < 0.5:
            motif = _vary(self.rng, motif, 0.25)
        first_bar = [n for n in motif if n[0] < STEPS_PER_BAR]
        notes = motif + [(s + 2 * STEPS_PER_BAR, d, n) for s, d, n in first_bar]
        notes += [(s + 3 * STEPS_PER_BAR, d, n) for s, d, n in self.motifs[key + "end"]]
        if letter == "K":
            notes = [n for n in notes if n[0] % 4 == 0]  # a sparser line over the break
        lo, hi = self.spec.lead_range
        for step, rel, length in notes:
            chord_root = chords[step // STEPS_PER_BAR]
            pitch = self.harmony.pitch(chord_root + rel)
            # Keep the line near the last note and inside the instrument's range.
            while pitch - self.last_lead > 7 and pitch - 12 >= lo:
                pitch -= 12
            while self.last_lead - pitch > 7 and pitch + 12 <= hi:
                pitch += 12
            while pitch > hi:
                pitch -= 12
            while pitch < lo:
                pitch += 12
            self.last_lead = pitch
            volume = 60 if step % 8 == 0 else 50
            if letter == "O":
                volume *= 1.0 - (step / (BARS_PER_SECTION * STEPS_PER_BAR)) * 0.5
            self._add(base + step, "lead", pitch, length, volume)
            self._add(base + step + 3, "echo", pitch, length, volume * 0.45)


def compose(spec):
    """Returns the Piece that a Spec describes; the same Spec always gives the same Piece."""
    return Composer(spec).compose()
