# SPDX-License-Identifier: GPL-2.0-or-later
"""The two spots the reader can point at: the stone cross with its crow (the about box) and
the small white bird in the grass (exit). Each is painted plain or lit; the lit glow is kept
inside the spot's own rectangle."""

import numpy as np

import layout as L
from materials import stone
from raster import Mask, bevel, blur, clamp01, color, dilate, fbm, shift

TAHOMA = "/usr/share/wine/fonts/tahoma.ttf"
DEJAVU = "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed.ttf"

CROSS_POST = (44.0, 612.0, 66.0, 706.0)  # x0, y0, x1, y1
CROSS_BAR = (16.0, 632.0, 94.0, 650.0)
BIRD = (249.0, 714.0)  # centre of the bird's body


def window(rect, inset):
    """A mask of a rectangle shrunk by `inset` pixels, with a soft inner edge."""
    x, y, w, h = rect
    a = np.zeros((h, w), dtype=np.float32)
    a[inset:h - inset, inset:w - inset] = 1.0
    return blur(a, 1.0) * a


def cross_mask(box):
    x, y, w, h = box
    m = Mask(x, y, w, h)
    px0, py0, px1, py1 = CROSS_POST
    bx0, by0, bx1, by1 = CROSS_BAR
    m.rect(px0, py0 + 3, px1, py1)
    m.rect(px0 + 3, py0, px1 - 3, py0 + 4)
    m.ellipse((px0 + px1) / 2, py0 + 3, (px1 - px0) / 2 - 1, 4)
    m.rect(bx0, by0, bx1, by1)
    # Flared ends of the arms, as on old churchyard crosses.
    for ex, s in ((bx0, -1), (bx1, 1)):
        m.polygon([(ex, by0 - 2), (ex + s * 3, by0 - 3), (ex + s * 3, by1 + 3), (ex, by1 + 2)])
    # A chipped corner.
    m.polygon([(bx1 + 3, by0 - 3), (bx1 - 6, by0 - 3), (bx1 + 3, by0 + 6)], value=0)
    return m.array()


def crow_mask(box):
    """A crow perched on the top of the cross, beak to the left, tail down the right."""
    x, y, w, h = box
    cx, cy = 56.0, 601.0
    m = Mask(x, y, w, h)
    m.ellipse(cx, cy, 10.0, 7.0)  # body
    m.ellipse(cx - 9.0, cy - 6.0, 5.0, 4.6)  # head
    m.polygon([(cx - 13, cy - 8), (cx - 21, cy - 5), (cx - 13, cy - 3.5)])  # beak
    m.polygon([(cx + 6, cy - 2), (cx + 22, cy + 10), (cx + 19, cy + 13), (cx + 4, cy + 5)])  # tail
    m.polygon([(cx - 4, cy - 4), (cx + 14, cy - 3), (cx + 18, cy + 4), (cx + 2, cy + 4)])  # wing
    for fx in (cx - 3, cx + 3):  # legs gripping the stone
        m.line([(fx, cy + 5), (fx - 1, cy + 11)], 1.2)
    return m.array(), (cx, cy)


def paint_grave_marker(canvas, is_lit):
    name, rect = L.ABOUT_SPOT
    x, y, w, h = rect
    pad = 12
    box = (x - pad, y - pad, w + 2 * pad, h + 2 * pad)
    bx, by, bw, bh = box
    cross = cross_mask(box)
    crow, (cx, cy) = crow_mask(box)
    both = clamp01(cross + crow)

    canvas.multiply(bx, by, 1.0 - blur(shift(cross, -6, 4), 4.0) * 0.6)
    clip = np.zeros((bh, bw), dtype=np.float32)
    clip[pad:pad + h, pad:pad + w] = window(rect, 2)
    if is_lit:
        # The glow: a pale halo hugging the outline, kept inside the spot.
        halo = blur(dilate(both, 2), 4.0) * (1.0 - both)
        canvas.screen(bx, by, halo * clip * 1.6, color(200, 215, 230))

    tex = stone(bw, bh, 801, dark=color(44, 48, 58), light=color(128, 134, 146))
    facets = np.clip(bevel(cross, 2.0, strength=3.0), -0.6, 1.0)
    moss = np.clip((fbm(bw, bh, 10, 3, 802) - 0.55) * 3.0, 0, 1) * cross
    body = tex * (1.0 + facets[..., None])
    body = body * (1 - moss[..., None] * 0.5) + color(40, 60, 40) * moss[..., None] * 0.5
    if is_lit:
        body = body + (body * 0.25 + color(20, 24, 30)) * clip[..., None]
    canvas.paint(bx, by, cross, body)
    # Weathering: a crack down from the crossbar and a chipped, darker lower post.
    crack = Mask(bx, by, bw, bh).line([(60, 650), (62, 656), (59, 662), (61, 668)], 0.8).array()
    canvas.paint(bx, by, crack * cross, color(18, 20, 24), 0.8)
    canvas.multiply(bx, by, 1.0 - cross * smoothstep_rows(bh, by, 670.0, 706.0) * 0.35)

    # The inscription, cut into the crossbar and down the post.
    ins = Mask(bx, by, bw, bh)
    ins.text(55.0, 645.5, "R  I  P", TAHOMA, 8.5, anchor="ms")
    for k, word in enumerate(("HIC", "IACET", "MDCC")):
        ins.text(55.0, 664.0 + k * 8, word, DEJAVU, 6.0, anchor="ms")
    a = ins.array() * cross
    canvas.paint(bx, by, shift(a, 1, -1), color(170, 176, 186), 0.35)
    canvas.paint(bx, by, a, color(14, 16, 20), 0.9)

    feathers = color(8, 8, 12)[None, None, :] * (1.0 + fbm(bw, bh, 2, 2, 803)[..., None] * 1.5)
    canvas.paint(bx, by, crow, feathers)
    rim = clamp01(crow - shift(crow, -1, 1)) * crow
    canvas.add(bx, by, rim * (0.5 if is_lit else 0.3), color(110, 130, 170))
    eye = Mask(bx, by, bw, bh).ellipse(cx - 10.5, cy - 7.0, 0.9, 0.9).array()
    canvas.add(bx, by, eye, color(200, 200, 170))


def smoothstep_rows(h, top, y0, y1):
    """0 above row y0, rising to 1 at row y1, as a column to multiply masks with."""
    ys = np.arange(h, dtype=np.float32)[:, None] + top
    t = np.clip((ys - y0) / (y1 - y0), 0.0, 1.0)
    return t * t * (3 - 2 * t)


def paint_bird(canvas, is_lit):
    """A small white bird resting in the grass, facing the viewer's left."""
    name, rect = L.EXIT_SPOT
    x, y, w, h = rect
    bx0, by0 = BIRD
    pad = 10
    box = (x - pad, y - pad, w + 2 * pad, h + 2 * pad)
    bx, by, bw, bh = box
    m = Mask(*box)
    m.ellipse(bx0, by0, 11.0, 6.8)
    m.ellipse(bx0 - 10.0, by0 - 6.0, 5.0, 4.8)
    m.polygon([(bx0 + 7, by0 - 2), (bx0 + 20, by0 - 7), (bx0 + 20, by0 - 3), (bx0 + 8, by0 + 4)])
    a = m.array()
    wing = Mask(*box).polygon([(bx0 - 4, by0 - 4), (bx0 + 10, by0 - 5), (bx0 + 17, by0 - 5),
                               (bx0 + 7, by0 + 4), (bx0 - 5, by0 + 3)]).array()
    if is_lit:
        clip = np.zeros((bh, bw), dtype=np.float32)
        # Only the rows under the viewing area; the top of the spot lies over it.
        top = L.VIEW_Y1 + 2 - y
        sub = window((x, y + top, w, h - top), 2)
        clip[pad + top:pad + h, pad:pad + w] = sub
        halo = blur(dilate(a, 1), 4.0)
        canvas.screen(bx, by, halo * clip * 1.5, color(225, 232, 240))
    canvas.paint(bx, by, blur(a, 0.8) * 0.7, color(20, 24, 30))
    shade = np.clip(bevel(a, 1.6, strength=3.0), -0.3, 0.2)
    white = color(232, 234, 236) if not is_lit else color(250, 252, 255)
    canvas.paint(bx, by, a, white[None, None, :] * (0.86 + shade[..., None]))
    canvas.paint(bx, by, clamp01(dilate(wing, 1) - wing) * a, color(150, 156, 170), 0.6)
    canvas.paint(bx, by, wing, color(208, 212, 220))
    beak = Mask(*box).polygon([(bx0 - 14.5, by0 - 7), (bx0 - 18.5, by0 - 5.4),
                               (bx0 - 14.5, by0 - 4.2)]).array()
    canvas.paint(bx, by, beak, color(200, 150, 90))
    eye = Mask(*box).ellipse(bx0 - 11.5, by0 - 7.0, 0.9, 0.9).array()
    canvas.paint(bx, by, eye, color(10, 10, 14))
