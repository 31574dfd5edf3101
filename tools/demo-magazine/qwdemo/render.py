# SPDX-License-Identifier: GPL-2.0-or-later
"""Plays a composed Piece into a stereo waveform with its own instruments and a
small room reverb, for the magazine's MP3 tracks."""

from functools import lru_cache

import numpy as np

from . import synth

RATE_HZ = 44100
MIDDLE_C_HZ = 261.63
_TABLE_SIZE = 4096


def _saw_table(harmonics):
    phase = np.arange(_TABLE_SIZE) / _TABLE_SIZE
    table = sum(np.sin(2 * np.pi * h * phase) / h * np.exp(-h / harmonics)
                for h in range(1, 3 * harmonics))
    return table / np.max(np.abs(table))


_SOFT_SAW = _saw_table(6)
_SINE = np.sin(2 * np.pi * np.arange(_TABLE_SIZE) / _TABLE_SIZE)


def _oscillator(table, freq, n, phase=0.0):
    index = (phase + np.arange(n) * freq / RATE_HZ) % 1.0 * _TABLE_SIZE
    low = index.astype(int)
    frac = index - low
    return table[low] * (1 - frac) + table[(low + 1) % _TABLE_SIZE] * frac


def _envelope(n, attack, release_from, release):
    env = np.ones(n)
    a = min(n, int(attack * RATE_HZ))
    env[:a] = np.linspace(0, 1, a)
    r0 = min(n, release_from)
    env[r0:] = np.linspace(1, 0, n - r0)
    return env


@lru_cache(maxsize=None)  # pieces repeat their chords and phrases
def _pad(freq, seconds):
    n = int((seconds + 0.8) * RATE_HZ)
    out = sum(_oscillator(_SOFT_SAW, freq * d, n, p)
              for d, p in ((0.996, 0.0), (1.0, 0.33), (1.004, 0.71)))
    return out / 3 * _envelope(n, 0.35, int(seconds * RATE_HZ), 0.8)


@lru_cache(maxsize=None)
def _bell(freq, seconds):
    n = int(min(seconds + 1.2, 2.5) * RATE_HZ)
    t = np.arange(n) / RATE_HZ
    out = np.zeros(n)
    for ratio, amp, decay in ((1, 1.0, 1.6), (2, 0.35, 3.0), (3, 0.18, 4.5), (4.2, 0.12, 7),
                              (5.4, 0.06, 9)):
        out += amp * np.exp(-t * decay) * np.sin(2 * np.pi * freq * ratio * t)
    out[:64] *= np.linspace(0, 1, 64)
    out[-256:] *= np.linspace(1, 0, 256)
    return out * 0.6


@lru_cache(maxsize=None)
def _bass(freq, seconds):
    n = int((seconds + 0.1) * RATE_HZ)
    t = np.arange(n) / RATE_HZ
    out = np.sin(2 * np.pi * freq * t) + 0.3 * np.sin(4 * np.pi * freq * t) + \
        0.12 * np.sin(6 * np.pi * freq * t)
    return out * 0.55 * _envelope(n, 0.006, int(seconds * RATE_HZ), 0.1) * \
        (0.75 + 0.25 * np.exp(-t * 6))


_DRUMS = {
    "kick": synth.kick(rate=RATE_HZ).data * 0.9,
    "snare": synth.snare(rate=RATE_HZ).data * 0.5,
    "hat": synth.hat(rate=RATE_HZ, seconds=0.05).data * 0.22,
}

# voice -> (instrument, pan 0 left .. 1 right, gain)
_VOICES = {
    "pad0": ("pad", 0.2, 0.16), "pad1": ("pad", 0.5, 0.16), "pad2": ("pad", 0.8, 0.16),
    "lead": ("bell", 0.42, 0.42), "echo": ("bell", 0.78, 0.42), "bass": ("bass", 0.5, 0.5),
    "kick": ("kick", 0.5, 1.0), "snare": ("snare", 0.45, 1.0), "hat": ("hat", 0.62, 1.0),
}


def _comb(x, delay, gain):
    """y[n] = x[n] + gain*y[n-delay], computed a delay-length block at a time."""
    y = x.copy()
    for start in range(delay, len(y), delay):
        end = min(start + delay, len(y))
        y[start:end] += gain * y[start - delay:end - delay]
    return y


def _allpass(x, delay, gain):
    y = np.zeros_like(x)
    y[:delay] = -gain * x[:delay]
    for start in range(delay, len(x), delay):
        end = min(start + delay, len(x))
        y[start:end] = -gain * x[start:end] + x[start - delay:end - delay] + \
            gain * y[start - delay:end - delay]
    return y


def _reverb(mono, spread):
    wet = sum(_comb(mono, d + spread, 0.78) for d in (1557, 1617, 1491, 1422)) * 0.25
    for d in (225, 556):
        wet = _allpass(wet, d + spread // 4, 0.5)
    return wet


def render(piece):
    """Returns the piece as a float array of shape (samples, 2), peak near 0.9."""
    row_seconds = piece.speed * 2.5 / piece.tempo
    total = int((piece.rows * row_seconds + 3.0) * RATE_HZ)
    dry = np.zeros((total, 2))
    for event in piece.events:
        if event.voice not in _VOICES or event.row >= piece.rows:
            continue
        kind, pan, gain = _VOICES[event.voice]
        freq = MIDDLE_C_HZ * 2 ** (event.pitch / 12)
        seconds = event.length * row_seconds
        if kind in _DRUMS:
            sound = _DRUMS[kind]
        else:
            sound = {"pad": _pad, "bell": _bell, "bass": _bass}[kind](freq, seconds)
        sound = sound * gain * event.volume / 64
        start = int(event.row * row_seconds * RATE_HZ)
        end = min(total, start + len(sound))
        dry[start:end, 0] += sound[:end - start] * np.cos(pan * np.pi / 2)
        dry[start:end, 1] += sound[:end - start] * np.sin(pan * np.pi / 2)
    mono = dry.mean(axis=1)
    wet = np.stack([_reverb(mono, 0), _reverb(mono, 23)], axis=1)
    mix = dry + 0.35 * wet
    tail = int(2.0 * RATE_HZ)
    mix[-tail:] *= np.linspace(1, 0, tail)[:, None]
    return mix * (0.9 / np.max(np.abs(mix)))

