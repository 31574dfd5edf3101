# SPDX-License-Identifier: GPL-2.0-or-later
"""The foreground along the bottom: blue-grey grass with broken stone shards at the lower left,
thin spikes at the lower right, and brambles creeping along the bottom edge. Grass, shards and
spikes are painted into layers so that the parts over the viewing area can be cut out as the
two decorations."""

import math

import numpy as np

import layout as L
from materials import stone
from raster import Mask, bevel, bezier, blur, clamp01, color, fbm, rng, shift, smoothstep

GRASS_BOX = (0, 540, 1024, 228)  # x, y, w, h
SPIKE_BOX = (640, 640, 384, 128)

# Back to front: each band of blades a little lighter, so the tuft has depth.
GRASS_TONES = [color(16, 19, 26), color(24, 28, 38), color(34, 40, 54), color(46, 54, 70),
               color(62, 72, 92), color(84, 96, 118)]
GROUND_GREY = color(40, 42, 47)


def grass_height(px):
    """The grass rises toward the lower-left corner of the viewing area and dies away inside
    it, so that what stands over the viewing area fits the lower-left decoration; at the screen
    edge it stays low, so the grave marker stands clear of it; along the bottom it is short."""
    if px < 171.0:
        return 34.0 + 56.0 * math.exp(-((px - 171.0) / 55.0) ** 2)
    if px < 371.0:
        return 8.0 + 82.0 * math.exp(-((px - 171.0) / 85.0) ** 2) * (1.0 - (px - 171.0) / 200.0)
    return 8.0 + 8.0 * math.sin(px * 0.05) ** 2


def ground_line(px):
    """The top of the mound the grass grows from: highest under the viewing area's corner,
    sinking to a low bank along the bottom edge."""
    corner = 706.0 - 16.0 * math.exp(-((px - 175.0) / 70.0) ** 2) + px * 0.01
    bank = 752.0 + 4.0 * math.sin(px * 0.021)
    t = min(max((px - 330.0) / 120.0, 0.0), 1.0)
    t = t * t * (3 - 2 * t)
    return corner * (1 - t) + bank * t


def blade(mask, r, bx, by, hgt, lean):
    """One curved blade of grass from its root at bx, by."""
    bend = r.uniform(0.2, 0.9) * (1 if lean >= 0 else -1)
    tip = (bx + lean * hgt, by - hgt)
    mid = (bx + lean * hgt * 0.3, by - hgt * 0.55)
    pts = bezier([(bx, by), mid, (tip[0] + bend * hgt * 0.15, tip[1])], 8)
    wd = r.uniform(1.6, 3.0)
    mask.stroke(pts, [wd * (1 - k / 8.0) ** 0.8 + 0.25 for k in range(9)])


def paint_grass_layer(layer):
    x, y, w, h = GRASS_BOX
    r = rng(701)
    # The ground the grass grows from: a low dark mound under the lower-left corner.
    mound = Mask(x, y, w, h)
    mound.polygon([(0, 768)] + [(px, ground_line(px)) for px in range(0, 1025, 5)] + [(1024, 768)])
    layer.paint(x, y, mound.array(), GROUND_GREY * (0.9 + 0.2 * fbm(w, h, 8, 3, 702))[..., None])
    bands = [Mask(x, y, w, h) for _ in GRASS_TONES]
    for k in range(2300):
        bx = r.rand() ** 1.2 * 400.0 if k < 1300 else r.uniform(380.0, 1024.0)
        band = min(len(bands) - 1, int(r.rand() ** 0.8 * len(bands)))
        by = ground_line(bx) + r.uniform(0, 60) * (1.0 - band / len(bands)) + 2
        hgt = grass_height(bx) * r.uniform(0.35, 1.0)
        lean = r.uniform(-0.25, 0.3)
        blade(bands[band], r, bx, by, hgt, lean)
    for band, tone in zip(bands, GRASS_TONES):
        a = band.array()
        shade = (0.75 + 0.5 * fbm(w, h, 30, 3, 703))[..., None]
        ys = np.arange(h, dtype=np.float32)[:, None, None] + y
        depth = 1.0 - 0.35 * smoothstep(640.0, 760.0, ys)  # roots in shadow
        tips = 1.0 + 0.45 * smoothstep(700.0, 600.0, ys)  # tips catch the moonlight
        layer.paint(x, y, a, tone * shade * depth * tips)
    paint_shards(layer)
    paint_corner_rock(layer)


def paint_corner_rock(layer):
    """A low dark rock half sunk in the ground under the viewing area's lower-left corner."""
    x, y, w, h = GRASS_BOX
    m = Mask(x, y, w, h)
    m.polygon(bezier([(150, 712), (152, 694), (166, 686), (184, 689)], 12) +
              bezier([(184, 689), (196, 692), (204, 702), (206, 712)], 12))
    a = m.array()
    tex = stone(w, h, 731, dark=color(30, 31, 34), light=color(66, 68, 72))
    facets = np.clip(bevel(a, 2.0, strength=2.5), -0.4, 0.6)
    layer.paint(x, y, a, tex * (1.0 + facets[..., None]))
    # Grass grows again in front of the rock's foot.
    tuft = Mask(x, y, w, h)
    r = rng(732)
    for _ in range(40):
        bx = r.uniform(140, 215)
        if 168 <= bx <= 176:
            continue  # leave the corner pixel on the rock
        blade(tuft, r, bx, 714, r.uniform(8, 20), r.uniform(-0.3, 0.3))
    layer.paint(x, y, tuft.array(), GRASS_TONES[3])


def paint_shards(layer):
    """Jagged pieces of broken grave stone standing up out of the grass."""
    x, y, w, h = GRASS_BOX
    r = rng(711)
    shards = [(196, 700, 26, 84, -0.15), (250, 702, 16, 46, 0.2), (150, 710, 22, 70, 0.1),
              (286, 708, 10, 22, -0.25), (130, 730, 18, 40, -0.3), (228, 700, 10, 30, 0.35)]
    for bx, by, wd, hgt, tilt in shards:
        pts = [(bx - wd / 2, by + 6)]
        n = 5
        for k in range(n + 1):
            t = k / n
            px = bx - wd / 2 + wd * t
            top = by - hgt * (1.0 - abs(t - r.uniform(0.3, 0.7)) * r.uniform(0.6, 1.3))
            pts.append((px + tilt * (by - top), top + r.uniform(-6, 6)))
        pts.append((bx + wd / 2, by + 6))
        m = Mask(x, y, w, h).polygon(pts).array()
        tex = stone(w, h, 712 + bx, dark=color(40, 44, 54), light=color(126, 132, 146))
        facets = np.clip(bevel(m, 1.0, strength=3.0), -0.6, 1.0)
        # A crack line across each face.
        layer.paint(x, y, m, tex * (1.0 + facets[..., None]))
        crack = Mask(x, y, w, h).line([(bx - wd * 0.3, by - hgt * 0.3),
                                       (bx + wd * 0.1, by - hgt * 0.5),
                                       (bx + wd * 0.25, by - hgt * 0.45)], 0.9).array() * m
        layer.paint(x, y, crack, color(20, 22, 28), 0.8)


def paint_spike_layer(layer):
    """Thin spikes and shard tips at the lower right, the broken fence running on in front."""
    x, y, w, h = SPIKE_BOX
    r = rng(721)
    dx0, dy0, dw, dh = L.DECOR_RIGHT
    # A black sill where the spikes stand, along the bottom of the viewing area's corner.
    sill = Mask(x, y, w, h).polygon([(dx0, dy0 + dh), (dx0, dy0 + dh - 2), (dx0 + 60, dy0 + dh - 1),
                                     (dx0 + 120, dy0 + dh - 1), (dx0 + 150, dy0 + dh)]).array()
    layer.paint(x, y, sill, color(0, 0, 0))
    spikes = Mask(x, y, w, h)
    lit = Mask(x, y, w, h)
    base = dy0 + dh + 1
    px = dx0 + 3.0
    while px < dx0 + dw - 9:
        hgt = r.uniform(6, 20) * (0.6 + 0.4 * (px - dx0) / dw)
        wd = r.uniform(1.8, 3.6)
        lean = r.uniform(-0.2, 0.2)
        tip = (px + lean * hgt, base - hgt)
        if r.rand() < 0.35:  # a broken tip: two points
            poly = [(px - wd / 2, base), (tip[0] - wd * 0.4, tip[1] + 2), (tip[0], tip[1] + 4),
                    (tip[0] + wd * 0.5, tip[1]), (px + wd / 2, base)]
        else:
            poly = [(px - wd / 2, base), tip, (px + wd / 2, base)]
        spikes.polygon(poly)
        lit.polygon([(px + wd * 0.1, base), tip, (px + wd / 2, base)])
        px += r.uniform(4.0, 11.0)
    # These stand on the viewing area's bottom edge: nothing of them below it.
    spikes.rect(x, dy0 + dh, x + w, y + h, value=0)
    lit.rect(x, dy0 + dh, x + w, y + h, value=0)
    # The spikes go on below the viewing area, right of where the track title is written.
    px = 766.0
    while px < 860:
        hgt = r.uniform(10, 26)
        wd = r.uniform(2.5, 4.5)
        tip = (px + r.uniform(-3, 3), 736 - hgt)
        spikes.polygon([(px - wd / 2, 740), tip, (px + wd / 2, 740)])
        lit.polygon([(px + wd * 0.1, 740), tip, (px + wd / 2, 740)])
        px += r.uniform(9.0, 22.0)
    a = spikes.array()
    grey = color(50, 52, 58) * (0.8 + 0.4 * fbm(w, h, 4, 2, 722))[..., None]
    layer.paint(x, y, a, grey)
    layer.paint(x, y, lit.array() * a, color(96, 100, 110), 0.7)


def paint_brambles(canvas, seed, region, count):
    """Thorny bramble stems creeping in loops along the ground, with small dark leaves."""
    x, y, w, h = region
    r = rng(seed)
    stems = Mask(x, y, w, h)
    thorns = Mask(x, y, w, h)
    leaves = Mask(x, y, w, h)
    for _ in range(count):
        px, py = x + r.rand() * w, y + h - r.rand() * h * 0.4
        ang = -math.pi / 2 + r.uniform(-1.2, 1.2)
        pts = [(px, py)]
        curl = r.uniform(-0.08, 0.08)
        for k in range(40):
            curl += r.uniform(-0.02, 0.02)
            ang += curl
            px += math.cos(ang) * 3.0
            py += math.sin(ang) * 3.0
            pts.append((px, py))
            if k % 5 == 2:
                s = 1 if k % 10 == 2 else -1
                nx, ny = -math.sin(ang) * s, math.cos(ang) * s
                thorns.polygon([(px - math.cos(ang) * 1.2, py - math.sin(ang) * 1.2),
                                (px + nx * 3.2 + math.cos(ang) * 1.0, py + ny * 3.2 + math.sin(
                                    ang) * 1.0), (px + math.cos(ang) * 1.2, py + math.sin(ang) * 1.2)])
            if k % 13 == 7:
                la = ang + r.uniform(-1.6, 1.6)
                leaves.ellipse(px + math.cos(la) * 3, py + math.sin(la) * 3, 2.6, 2.6)
        stems.stroke(pts, [2.0 - k * 0.035 for k in range(len(pts))])
    st, th, lv = stems.array(), thorns.array(), leaves.array()
    allm = clamp01(st + th + lv)
    canvas.multiply(x, y, 1.0 - blur(shift(allm, -2, 2), 2) * 0.5)
    canvas.paint(x, y, lv, color(24, 40, 30))
    canvas.paint(x, y, clamp01(st + th), color(30, 20, 24))
    rim = clamp01(st - shift(st, -1, 1)) * st
    canvas.add(x, y, rim * 0.3, color(120, 100, 110))
