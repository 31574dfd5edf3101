# SPDX-License-Identifier: GPL-2.0-or-later
"""Surface textures: weathered stone, dark wood and tarnished metal, as colour arrays."""

import numpy as np

from raster import color, fbm, grain, smoothstep, tint


def stone(w, h, seed, dark=color(34, 37, 44), light=color(92, 98, 108)):
    """Rough blue-grey stone: blotches, fine grit, thin cracks and lichen-dark pits."""
    blotch = fbm(w, h, 40, 5, seed)
    grit = grain(w, h, seed + 1)
    vein = fbm(w, h, 22, 4, seed + 2)
    cracks = smoothstep(0.035, 0.0, np.abs(vein - 0.5)) * smoothstep(0.45, 0.65,
                                                                         fbm(w, h, 60, 2, seed + 3))
    pits = smoothstep(0.72, 0.82, fbm(w, h, 6, 2, seed + 4))
    v = 0.45 + (blotch - 0.5) * 0.9 + grit * 0.18 - cracks * 0.35 - pits * 0.2
    return tint(v, dark, light)


def wood(w, h, seed, dark=color(30, 19, 12), light=color(104, 70, 42)):
    """Horizontal planks of old dark wood: long grain lines bent by knots, a few seams."""
    ys, xs = np.mgrid[0:h, 0:w].astype(np.float32)
    warp = (fbm(w, h, 48, 3, seed) - 0.5) * 14.0
    lines = np.sin((ys + warp) * 1.9 + np.sin(xs * 0.013 + seed) * 2.0) * 0.5 + 0.5
    streak = fbm(w, h, 16, 3, seed + 1)
    streak = np.repeat(streak[:, :1], w, axis=1) * 0.3 + streak * 0.1
    v = 0.42 + (lines - 0.5) * 0.22 + (streak - 0.2) * 0.6 + grain(w, h, seed + 2) * 0.1
    knots = fbm(w, h, 30, 2, seed + 3)
    v -= smoothstep(0.7, 0.8, knots) * 0.25
    return tint(v, dark, light)


def metal(w, h, seed, dark=color(40, 44, 48), light=color(150, 156, 160)):
    """Brushed, tarnished metal."""
    brush = fbm(w, h, 3, 2, seed)
    spots = fbm(w, h, 12, 3, seed + 1)
    v = 0.5 + (brush - 0.5) * 0.3 + (spots - 0.5) * 0.5
    return tint(v, dark, light)


def radial(w, h, cx, cy, r):
    """Distance from a point in units of r, as an h x w array (local coordinates)."""
    ys, xs = np.mgrid[0:h, 0:w].astype(np.float32)
    return np.sqrt((xs + 0.5 - cx) ** 2 + (ys + 0.5 - cy) ** 2) / r


