# SPDX-License-Identifier: GPL-2.0-or-later
"""The sample magazine's music: which pieces, in which format, category and kit."""

from dataclasses import dataclass, replace

from . import synth
from .arrange import Voice, arrange
from .composer import Spec, compose
from .modformat import write_mod
from .s3mformat import write_s3m
from .xmformat import write_xm


@dataclass
class Track:
    category: str
    file: str
    title: str
    spec: Spec


MINOR = {"I": [0, 5, 2, 6], "A": [0, 5, 2, 6], "B": [3, 5, 6, 6], "K": [5, 3, 0, 0],
         "O": [0, 5, 3, 0]}
DORIAN = {"I": [0, 3, 0, 3], "A": [0, 3, 6, 3], "B": [5, 6, 0, 0], "K": [3, 3, 0, 0],
          "O": [0, 3, 6, 0]}
MAJOR = {"I": [0, 4, 5, 3], "A": [0, 4, 5, 3], "B": [3, 4, 5, 4], "K": [5, 3, 4, 4],
         "O": [3, 4, 0, 0]}
SAD = {"I": [0, 3, 4, 0], "A": [0, 5, 3, 4], "B": [5, 2, 3, 4], "K": [3, 0, 3, 4],
       "O": [5, 3, 4, 0]}

MOD_VOICES = ("kick", "snare", "hat", "bass", "lead", "arp", "echo")

TRACKS = [
    Track("ambient", "fogbound.xm", "Fogbound Hollow",
          Spec("ambient", 3, 2, "dorian", 84, "IAAKBAO", DORIAN, lead_range=(-3, 16))),
    Track("ambient", "stillwater.s3m", "Still Water at Night",
          Spec("ambient", 5, -3, "minor", 80, "IAABKAO", MINOR, lead_range=(-3, 14))),
    Track("ambient", "moonrise.mod", "Moonrise",
          Spec("ambient", 8, 0, "minor", 92, "IAABKAO", SAD, lead_range=(-7, 11),
               voices=MOD_VOICES)),
    Track("Chiptune", "pixelcrow.mod", "Pixel Crow",
          Spec("chip", 11, -3, "minor", 140, "IAABBKAAO", MINOR, voices=MOD_VOICES)),
    Track("Chiptune", "lanterns.mod", "Eight Lanterns",
          Spec("chip", 12, 0, "major", 130, "IAABBKAAO", MAJOR, voices=MOD_VOICES)),
    Track("Chiptune", "BitGarden.xm", "Bit Garden",
          Spec("chip", 14, 5, "mixolydian", 136, "IAABBKAAO", MAJOR)),
    Track("Chiptune", "gravedig.s3m", "Gravedigger's Jig",
          Spec("chip", 15, 2, "minor", 150, "IAABBKABAO", SAD)),
    Track("tracked", "wellgate.xm", "Wellgate Run",
          Spec("tracked", 21, -5, "minor", 118, "IAABKBAAO", MINOR)),
    Track("tracked", "cobalt.s3m", "Cobalt Engine",
          Spec("tracked", 22, 4, "dorian", 124, "IAABKBAAO", DORIAN)),
    Track("tracked", "CryptStairs.mod", "Crypt Stairs",
          Spec("tracked", 23, -1, "minor", 112, "IAABKBAO", SAD, lead_range=(-7, 12),
               voices=MOD_VOICES)),
]


# Rendered to audio and encoded as MP3; the title goes into the ID3v1 tag.
MP3_TRACKS = [
    Track("ambient", "nocturne.mp3", "Nocturne for Quartz",
          Spec("ambient", 31, -3, "minor", 88, "IAABKAO", SAD, lead_range=(0, 17),
               voices=("kick", "hat", "bass", "lead", "echo", "pad"))),
    Track("tracked", "Skyline.mp3", "Quartz Skyline",
          Spec("tracked", 32, 2, "major", 108, "IAABKBAO", MAJOR, lead_range=(0, 17),
               voices=("kick", "snare", "hat", "bass", "lead", "echo", "pad"))),
]


def _drum_kit(soft):
    return [synth.kick(volume=56 if soft else 64), synth.snare(volume=40 if soft else 52),
            synth.hat(volume=24 if soft else 30)]


def _mod_song(track, piece):
    style = track.spec.style
    kit = _drum_kit(style == "ambient")
    if style == "chip":
        kit += [synth.wave("bass", "square", 64, 20, 50, 0.5),
                synth.wave("lead", "square", 32, 16, 44, 0.25),
                synth.wave("arp", "square", 32, 16, 30, 0.5)]
    elif style == "ambient":
        kit += [synth.wave("bass", "triangle", 64, 9, 56),
                synth.pluck("bell", 12, 1.4, 0.6, 52, decay=2.0),
                synth.pluck("echo", 12, 1.4, 0.4, 40, decay=2.0)]
    else:
        kit += [synth.wave("bass", "saw", 64, 14, 50),
                synth.wave("lead", "saw", 32, 12, 40),
                synth.pluck("echo", 12, 0.8, 1.0, 36)]
    voices = {"kick": Voice(0, 1), "snare": Voice(0, 2), "hat": Voice(0, 3),
              "bass": Voice(1, 4), "lead": Voice(2, 5, vibrato=True)}
    voices["arp" if style == "chip" else "echo"] = Voice(3, 6)
    return arrange(piece, track.title, kit, voices, 4, one_command=True)


def _wide_song(track, piece, with_envelopes):
    """Ten channels: three drums, bass, lead, echo, three pads and an arpeggio."""
    style = track.spec.style
    env = synth.pad_envelope() if with_envelopes else None
    kit = _drum_kit(style == "ambient")
    if style == "chip":
        bass = synth.wave("bass", "square", 64, 24, 48, 0.5)
        lead = synth.wave("lead", "square", 64, 24, 44, 0.25)
        echo = replace(synth.wave("echo", "square", 64, 24, 44, 0.25), pan=200)
        padwave = synth.pad("pad", 24, harmonics=8, volume=22)
    elif style == "ambient":
        bass = synth.wave("bass", "triangle", 64, 9, 54)
        lead = synth.pluck("bell", 24, 1.6, 0.6, 50, decay=1.6)
        echo = replace(synth.pluck("bell echo", 24, 1.6, 0.4, 50, decay=1.6), pan=210)
        padwave = synth.pad("pad", 24, volume=30)
    else:
        bass = synth.wave("bass", "saw", 64, 18, 50)
        lead = synth.wave("lead", "saw", 64, 20, 40)
        echo = replace(synth.pluck("pluck", 24, 0.9, 1.0, 40), pan=200)
        padwave = synth.pad("pad", 24, harmonics=14, volume=26)
    pads = [replace(padwave, name=f"pad {n}", pan=pan, envelope=env)
            for n, pan in enumerate((60, 128, 196))]
    arp = synth.wave("arp", "square", 32, 16, 28, 0.5)
    kit += [bass, lead, echo] + pads + [arp]
    voices = {"kick": Voice(0, 1), "snare": Voice(1, 2), "hat": Voice(2, 3),
              "bass": Voice(3, 4), "lead": Voice(4, 5, vibrato=True), "echo": Voice(5, 6),
              "pad0": Voice(6, 7), "pad1": Voice(7, 8), "pad2": Voice(8, 9),
              "arp": Voice(9, 10)}
    pans = [128, 120, 160, 128, 100, 200, 40, 128, 216, 150]
    return arrange(piece, track.title, kit, voices, 10, pans)


def build(track):
    """Returns (song, file bytes) for a track."""
    piece = compose(track.spec)
    if track.file.endswith(".mod"):
        song = _mod_song(track, piece)
        return song, write_mod(song)
    if track.file.endswith(".xm"):
        song = _wide_song(track, piece, with_envelopes=True)
        return song, write_xm(song)
    song = _wide_song(track, piece, with_envelopes=False)
    return song, write_s3m(song)
