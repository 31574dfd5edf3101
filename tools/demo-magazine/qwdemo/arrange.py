# SPDX-License-Identifier: GPL-2.0-or-later
"""Lays a composed Piece into tracker patterns for a given channel layout and kit."""

from dataclasses import dataclass

from .song import NOTE_OFF, ROWS_PER_PATTERN, Song

# Which drum wins when two share one channel on the same row.
_PRIORITY = {"kick": 0, "snare": 1, "hat": 2}


@dataclass
class Voice:
    channel: int
    sample: int  # 1-based into the kit
    vibrato: bool = False  # on held notes of looped samples


def arrange(piece, title, kit, voices, channels, pans=None, one_command=False):
    """Returns a Song. `voices` maps event voices to Voice; voices without an entry
    are left out. With one_command (MOD), a cell's volume yields to its effect."""
    song = Song(title, channels, kit, [], list(range(piece.sections)),
                piece.speed, piece.tempo, pans or [])
    for _ in range(piece.sections):
        song.new_pattern()

    def cell(row, channel):
        return song.patterns[row // ROWS_PER_PATTERN][row % ROWS_PER_PATTERN][channel]

    placed = {}  # channel -> [(row, event)]
    for event in piece.events:
        voice = voices.get(event.voice)
        if voice is None or event.row >= piece.rows:
            continue
        target = cell(event.row, voice.channel)
        if target.note is not None:
            held = placed[voice.channel][-1][1]
            if _PRIORITY.get(event.voice, 9) >= _PRIORITY.get(held.voice, 9):
                continue
            placed[voice.channel].pop()
        target.note, target.sample = event.pitch, voice.sample
        target.volume = max(0, min(64, event.volume))
        placed.setdefault(voice.channel, []).append((event.row, event))

    for channel, notes in placed.items():
        for n, (row, event) in enumerate(notes):
            voice = voices[event.voice]
            looped = kit[voice.sample - 1].loop_length > 0
            following = notes[n + 1][0] if n + 1 < len(notes) else piece.rows
            end = min(row + event.length, following, piece.rows)
            if event.arp:
                for r in range(row, end):
                    cell(r, channel).effect, cell(r, channel).param = "arp", event.arp
            elif voice.vibrato and looped and event.length >= 6:
                for r in range(row + 3, end):
                    cell(r, channel).effect, cell(r, channel).param = "vibrato", 0x34
            if looped and end < following and end < piece.rows:
                cell(end, channel).note = NOTE_OFF

    if one_command:
        for pattern in song.patterns:
            for row in pattern:
                for c in row:
                    if c.effect and c.volume is not None:
                        c.volume = None
        # Row 0 keeps free cells for the speed and tempo commands.
        for c in song.patterns[0][0][:2]:
            c.volume = None
    return song
