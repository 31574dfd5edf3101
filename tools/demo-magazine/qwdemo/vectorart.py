# SPDX-License-Identifier: GPL-2.0-or-later
"""Two vector scenes drawn through the metafile painters."""

import numpy as np


def _sky_bands(p, width, height, top, bottom, bands):
    for i in range(bands):
        t = i / (bands - 1)
        colour = tuple(int(a + (b - a) * t) for a, b in zip(top, bottom))
        p.fill(colour)
        p.rect(0, height * i // bands, width + 1, height * (i + 1) // bands + 1)


def castle(p, width=600, height=400, seed=4):
    """A castle on a hill under the moon, with its name written below (needs text)."""
    rng = np.random.default_rng(seed)
    _sky_bands(p, width, height, (10, 12, 40), (70, 50, 100), 24)
    p.fill((255, 255, 230))
    for _ in range(40):
        x, y = int(rng.integers(0, width)), int(rng.integers(0, height // 2))
        p.ellipse(x, y, x + 2, y + 2)
    p.fill((250, 244, 210))
    p.ellipse(440, 40, 520, 120)
    p.fill((58, 42, 88))
    p.ellipse(462, 34, 532, 104)  # a crescent: the sky's colour bites the moon
    p.fill((24, 20, 40))
    hill = [(0, 400), (0, 300), (120, 270), (300, 250), (470, 275), (600, 290), (600, 400)]
    p.polygon(hill)
    p.pen((90, 80, 120), 1)
    p.brush((46, 40, 66))
    p.rect(200, 170, 400, 262)  # curtain wall
    merlons = [(x, 170) for x in range(200, 400, 20)]
    for x, y in merlons:
        p.rect(x, y - 12, x + 11, y + 1)
    for left, top, w in ((170, 120, 50), (380, 110, 50), (275, 80, 50)):
        p.rect(left, top, left + w, 262)
        p.brush((80, 30, 60))
        p.polygon([(left - 8, top), (left + w // 2, top - 55), (left + w + 8, top)])
        p.brush((46, 40, 66))
    p.fill((255, 210, 90))
    for x, y in ((190, 150), (400, 140), (295, 110), (295, 160), (240, 200), (350, 200)):
        p.rect(x, y, x + 8, y + 14)
    p.fill((20, 16, 30))
    p.ellipse(282, 222, 318, 262)
    p.rect(282, 242, 318, 262)  # gate: round top, square foot
    p.font(30, bold=True)
    p.text(165, 330, "QUARTZWELL", (230, 220, 250))
    p.font(16)
    p.text(210, 368, "a castle in metafile records", (170, 160, 200))


def night_lake(p, width=800, height=600, seed=5):
    """Mountains and pines over a still lake that mirrors a full moon."""
    rng = np.random.default_rng(seed)
    horizon = 380
    _sky_bands(p, width, horizon, (6, 10, 30), (40, 60, 110), 30)
    p.fill((240, 240, 255))
    for _ in range(70):
        x, y = int(rng.integers(0, width)), int(rng.integers(0, horizon - 120))
        r = int(rng.integers(1, 3))
        p.ellipse(x, y, x + r, y + r)
    p.fill((120, 140, 190))
    p.ellipse(520, 60, 660, 200)  # halo
    p.fill((248, 246, 226))
    p.ellipse(545, 85, 635, 175)
    for colour, base, rough in (((44, 52, 90), 300, 90), ((26, 30, 58), 340, 60)):
        xs = np.arange(0, width + 40, 40)
        ys = base - rough * np.abs(np.sin(xs / 97 + rng.random() * 6)) - \
            rng.integers(0, rough // 3, len(xs))
        p.fill(colour)
        p.polygon([(0, horizon)] + [(int(x), int(y)) for x, y in zip(xs, ys)] +
                  [(width, horizon)])
    _sky_bands_below(p, width, height, horizon)
    p.fill((200, 200, 170))
    for i in range(8):  # the moon's broken reflection
        y = horizon + 40 + i * 14
        half = 40 - i * 4
        p.rect(590 - half, y, 590 + half, y + 4)
    p.fill((8, 14, 16))
    for n in range(14):
        x = 20 + n * 55 + int(rng.integers(-10, 10))
        tall = int(rng.integers(60, 120))
        base = horizon + 6
        p.polygon([(x - 18, base), (x, base - tall), (x + 18, base)])
        p.rect(x - 3, base, x + 3, base + 8)


def _sky_bands_below(p, width, height, horizon):
    bands = 20
    for i in range(bands):
        t = i / (bands - 1)
        colour = (int(30 - 24 * t), int(44 - 34 * t), int(86 - 66 * t))
        p.fill(colour)
        y0 = horizon + (height - horizon) * i // bands
        p.rect(0, y0, width + 1, horizon + (height - horizon) * (i + 1) // bands + 1)
