# SPDX-License-Identifier: GPL-2.0-or-later
"""Encodes a rendered piece as MP3 with an ID3v1 title, through the lame encoder."""

import os
import subprocess
import tempfile
import wave

import numpy as np

from .render import RATE_HZ


def write_wav(path, stereo):
    pcm = np.clip(np.round(stereo * 32767), -32768, 32767).astype("<i2")
    with wave.open(path, "wb") as out:
        out.setnchannels(2)
        out.setsampwidth(2)
        out.setframerate(RATE_HZ)
        out.writeframes(pcm.tobytes())


def encode_mp3(stereo, title, path, lame="lame"):
    """Writes `path` as a 128 kbit/s constant-rate MP3 whose only tag is ID3v1."""
    if len(title.encode("latin-1")) > 30:
        raise ValueError("an ID3v1 title holds 30 characters")
    with tempfile.TemporaryDirectory() as tmp:
        wav = os.path.join(tmp, "track.wav")
        write_wav(wav, stereo)
        subprocess.run([lame, "--quiet", "-b", "128", "--id3v1-only", "--tt", title,
                        "--ta", "Quartzwell", wav, path], check=True)
