# SPDX-License-Identifier: GPL-2.0-or-later
"""Instrument samples synthesised from scratch: waveforms, plucks, pads and drums.

The drums take an explicit rate too, for rendering straight to an audio file.

Every pitched sample sounds middle C when played at its own rate, which is
8363 Hz * 2**(transpose/12); a waveform cycle of 32 samples therefore has
transpose 0, one of 64 samples transpose 12, and so on.
"""

import numpy as np

from .song import BASE_RATE_HZ, Envelope, Sample

MIDDLE_C_HZ = BASE_RATE_HZ / 32


def _normalise(data, peak=0.92):
    top = np.max(np.abs(data))
    return data * (peak / top) if top > 0 else data


def _rate(transpose):
    return BASE_RATE_HZ * 2 ** (transpose / 12)


def _additive(n, cycles, harmonics):
    """Sum of sine partials: `cycles` periods in n samples, harmonics as (number, amplitude)."""
    t = np.arange(n) / n
    out = np.zeros(n)
    for number, amplitude in harmonics:
        out += amplitude * np.sin(2 * np.pi * cycles * number * t)
    return out


def wave(name, shape, period=32, harmonics=16, volume=48, duty=0.5):
    """A looped single-cycle waveform, band-limited to `harmonics` partials."""
    if shape == "square":
        # Pulse of the given duty cycle as a Fourier series.
        parts = [(h, np.sin(np.pi * h * duty) / h) for h in range(1, harmonics + 1)]
        data = _additive(period, 1, parts)
    elif shape == "saw":
        data = _additive(period, 1, [(h, 1 / h) for h in range(1, harmonics + 1)])
    elif shape == "triangle":
        data = _additive(period, 1, [(h, (-1) ** ((h - 1) // 2) / h ** 2)
                                     for h in range(1, harmonics + 1, 2)])
    else:
        data = _additive(period, 1, [(1, 1.0)])
    transpose = int(round(12 * np.log2(period / 32)))
    return Sample(name, _normalise(data), transpose, 0, period, volume)


def pluck(name, transpose=12, seconds=0.9, brightness=1.0, volume=56, partials=None,
          decay=3.0):
    """A plucked or struck tone whose upper partials die away first."""
    rate = _rate(transpose)
    n = int(rate * seconds)
    t = np.arange(n) / rate
    partials = partials or [(h, 1 / h ** 1.2) for h in range(1, 12)]
    out = np.zeros(n)
    for ratio, amplitude in partials:
        freq = MIDDLE_C_HZ * ratio
        if freq > rate * 0.45:
            continue
        out += amplitude * np.exp(-t * decay * (1 + (ratio - 1) * 0.6 / brightness)) * \
            np.sin(2 * np.pi * freq * t)
    attack = min(n, int(rate * 0.004))
    out[:attack] *= np.linspace(0, 1, attack)
    out[-64:] *= np.linspace(1, 0, 64)
    return Sample(name, _normalise(out), transpose, 0, 0, volume)


def pad(name, transpose=24, voices=(-1, 0, 1), harmonics=20, attack_seconds=0.25,
        volume=40, cycles=96):
    """A looped chorus of detuned saw voices with a soft top.

    The loop holds a whole number of periods of every voice, so it repeats
    without a click: voice v runs cycles+v periods per loop.
    """
    period = int(round(32 * 2 ** (transpose / 12)))
    loop = period * cycles
    attack = int(_rate(transpose) * attack_seconds)
    n = attack + loop
    t = np.arange(n) / loop
    out = np.zeros(n)
    for v in voices:
        for h in range(1, harmonics + 1):
            phase = (h * 7 + v * 3) % 11  # fixed, varied phases avoid a spike
            out += (1 / h) * np.exp(-h / (harmonics * 0.5)) * \
                np.sin(2 * np.pi * (cycles + v) * h * t + phase)
    out[:attack] *= np.linspace(0, 1, attack) ** 1.5
    return Sample(name, _normalise(out, 0.8), transpose, attack, loop, volume)


def kick(name="kick", transpose=12, volume=64, rate=None):
    rate = rate or _rate(transpose)
    n = int(rate * 0.32)
    t = np.arange(n) / rate
    freq = 48 + 110 * np.exp(-t * 28)
    phase = 2 * np.pi * np.cumsum(freq) / rate
    out = np.sin(phase) * np.exp(-t * 9)
    out[:40] += np.random.default_rng(7).uniform(-0.4, 0.4, 40) * np.linspace(1, 0, 40)
    return Sample(name, _normalise(np.tanh(out * 1.6)), transpose, 0, 0, volume)


def snare(name="snare", transpose=12, volume=52, seed=11, rate=None):
    rate = rate or _rate(transpose)
    n = int(rate * 0.24)
    t = np.arange(n) / rate
    noise = np.random.default_rng(seed).uniform(-1, 1, n)
    noise = noise - 0.5 * np.concatenate(([0], noise[:-1]))  # tilt towards the top
    tone = np.sin(2 * np.pi * 185 * t) * np.exp(-t * 30)
    out = noise * np.exp(-t * 18) * 0.8 + tone * 0.7
    return Sample(name, _normalise(out), transpose, 0, 0, volume)


def hat(name="hat", transpose=12, seconds=0.07, volume=30, seed=13, rate=None):
    rate = rate or _rate(transpose)
    n = int(rate * seconds)
    t = np.arange(n) / rate
    noise = np.random.default_rng(seed).uniform(-1, 1, n)
    noise = np.diff(noise, prepend=0)  # only the high part of the noise
    out = noise * np.exp(-t * (3 / seconds))
    return Sample(name, _normalise(out), transpose, 0, 0, volume)


def pad_envelope(attack_ticks=12, release_ticks=40):
    """A swell that holds until key-off and then fades away."""
    return Envelope([(0, 0), (attack_ticks, 64), (attack_ticks + 30, 52),
                     (attack_ticks + 30 + release_ticks, 0)], sustain=2, fadeout=400)
