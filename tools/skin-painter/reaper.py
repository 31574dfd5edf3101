# SPDX-License-Identifier: GPL-2.0-or-later
"""The lower right: the hooded reaper with his scythe among broken fence stakes, and the
headstones of the graveyard on the hills behind."""

import math

import numpy as np

from materials import stone, wood
from raster import (Mask, bevel, bezier, blur, clamp01, color, fbm, rng, shift, smoothstep,
                    vertical_gradient)

BOX = (850, 360, 174, 408)  # x, y, w, h of the reaper's corner
HOOD_TOP = (944.0, 446.0)


def paint_headstones(canvas):
    """Small grey headstones and crosses on the far slopes, left and right of the console."""
    r = rng(601)
    stones = [(18, 566, 1.0), (64, 574, 0.8), (112, 560, 0.7), (880, 604, 0.8), (1004, 598, 1.0),
              (912, 612, 0.6), (975, 622, 0.7), (140, 590, 0.6)]
    for sx, sy, sc in stones:
        x, y, w, h = sx - 20, sy - 40, 40, 60
        m = Mask(x, y, w, h)
        kind = r.randint(3)
        if kind == 0:  # rounded headstone
            m.rect(sx - 7 * sc, sy - 12 * sc, sx + 7 * sc, sy + 12)
            m.ellipse(sx, sy - 12 * sc, 7 * sc, 6 * sc)
        elif kind == 1:  # cross
            m.rect(sx - 2 * sc, sy - 22 * sc, sx + 2 * sc, sy + 12)
            m.rect(sx - 8 * sc, sy - 16 * sc, sx + 8 * sc, sy - 12 * sc)
        else:  # leaning slab
            m.polygon([(sx - 6 * sc, sy + 12), (sx - 4 * sc, sy - 16 * sc), (sx + 7 * sc, sy - 14 * sc),
                       (sx + 7 * sc, sy + 12)])
        a = m.array()
        shade = bevel(a, 1.2, strength=3.0)
        col = stone(w, h, 610 + sx, dark=color(26, 30, 38), light=color(70, 76, 88))
        canvas.paint(x, y, a, col * (1.0 + np.clip(shade, -0.5, 1.0)[..., None]))


def paint_reaper(canvas):
    x, y, w, h = BOX
    hx, hy = HOOD_TOP
    robe = Mask(x, y, w, h)
    # Hood: a pointed cowl leaning forward (to the left), shoulders, and a long robe whose hem
    # frays into rags among the stakes.
    hood = bezier([(hx - 20, hy + 44), (hx - 26, hy + 10), (hx - 8, hy - 6), (hx + 4, hy)], 16) + \
        bezier([(hx + 4, hy), (hx + 18, hy + 8), (hx + 22, hy + 30), (hx + 18, hy + 46)], 16)
    robe.polygon(hood)
    body = (bezier([(hx + 18, hy + 40), (hx + 36, hy + 60), (hx + 40, hy + 140),
                    (hx + 54, hy + 262)], 24) +
            [(hx + 40 - k * 9.5, hy + 262 + (10 if k % 2 else -4)) for k in range(12)] +
            bezier([(hx - 74, hy + 262), (hx - 60, hy + 150), (hx - 42, hy + 80),
                    (hx - 20, hy + 40)], 24))
    robe.polygon(body)
    # The arm reaching forward to the staff, in a wide sleeve.
    robe.polygon(bezier([(hx - 14, hy + 46), (hx - 40, hy + 66), (hx - 58, hy + 90)], 10) +
                 [(hx - 66, hy + 108), (hx - 50, hy + 114)] +
                 bezier([(hx - 46, hy + 112), (hx - 30, hy + 100), (hx - 8, hy + 92)], 10))
    a = robe.array()

    canvas.screen(x, y, blur(a, 12) * 0.25, color(90, 110, 140))
    ys, xs = np.mgrid[0:h, 0:w].astype(np.float32)
    # Folds hang from the shoulders and spread toward the hem.
    spread = 1.0 / (1.0 + (ys + y - hy) / 120.0)
    folds = np.sin((xs + x - hx) * 0.45 * spread + fbm(w, h, 30, 3, 620) * 3.0)
    folds = folds * smoothstep(hy + 40, hy + 110, ys + y)
    cloth = color(15, 16, 22)[None, None, :] * (1.0 + folds[..., None] * 0.22)
    cloth = cloth * (1.0 + np.clip(bevel(a, 3.0, strength=3.0), -0.6, 2.0)[..., None])
    canvas.paint(x, y, a, cloth)
    rim = clamp01(a - shift(a, -2, 2)) * a
    canvas.add(x, y, blur(rim, 0.8) * 0.55, color(110, 130, 165))

    # The face is a void in the hood with two pale points for eyes.
    void = Mask(x, y, w, h).ellipse(hx - 8, hy + 26, 8.5, 12.0).array()
    canvas.paint(x, y, blur(void, 1.5), color(0, 0, 0))
    for ex in (hx - 12.0, hx - 5.0):
        eye = Mask(x, y, w, h).ellipse(ex, hy + 24, 1.1, 0.8).array()
        canvas.screen(x, y, blur(eye, 1.6) * 2.0 + eye, color(140, 190, 230))
    # A bony hand on the staff.
    hand = Mask(x, y, w, h)
    for k in range(4):
        hand.line([(hx - 66 + k * 2.4, hy + 100 + k * 0.8), (hx - 70 + k * 2.4, hy + 104)], 1.5)
    canvas.paint(x, y, hand.array(), color(176, 172, 156))
    paint_scythe(canvas, (x, y, w, h))


def paint_scythe(canvas, box):
    """A crooked staff held before the body and a long curved blade over the hood."""
    x, y, w, h = box
    hx, hy = HOOD_TOP
    top = (hx - 58, hy - 40)
    foot = (hx - 78, hy + 300)
    staff = bezier([top, (hx - 66, hy + 100), foot], 30)
    sm = Mask(x, y, w, h).stroke(staff, [4.2] * len(staff)).array()
    grain = wood(h, w, 630, dark=color(14, 11, 9), light=color(60, 46, 34)).transpose(1, 0, 2)
    canvas.paint(x, y, sm, grain * (1.0 + np.clip(bevel(sm, 1.0, strength=3.0), -0.5,
                                                  1.0)[..., None]))
    # The blade: the space between two arcs, sharp at the point, hanging to the right.
    outer = bezier([(top[0] - 2, top[1]), (top[0] + 40, top[1] - 24), (top[0] + 88, top[1] - 6),
                    (top[0] + 112, top[1] + 30)], 32)
    inner = bezier([(top[0] + 112, top[1] + 30), (top[0] + 82, top[1] + 4),
                    (top[0] + 40, top[1] - 8), (top[0] + 2, top[1] + 8)], 32)
    bm = Mask(x, y, w, h).polygon(outer + inner).array()
    steel = vertical_gradient(w, h, [(0.0, color(210, 218, 228)), (0.2, color(120, 128, 140)),
                                     (1.0, color(40, 44, 52))])
    sheen = bevel(bm, 1.5, strength=4.0)
    canvas.screen(x, y, blur(bm, 4) * 0.3, color(120, 150, 190))
    canvas.paint(x, y, bm, steel * (1.0 + np.clip(sheen, -0.5, 1.5)[..., None]))
    edge = Mask(x, y, w, h).line(outer, 0.9).array()
    canvas.screen(x, y, edge * 0.9, color(230, 240, 255))


def stake_shapes(r, count, x0, x1, base, heights, widths, lean=0.2, broken=0.5):
    """Pointed fence stakes standing on `base`: some whole, some snapped into jagged stumps."""
    out = []
    for i in range(count):
        sx = x0 + (x1 - x0) * (i + r.uniform(-0.3, 0.3)) / max(count - 1, 1)
        hgt = r.uniform(*heights)
        wd = r.uniform(*widths)
        tilt = r.uniform(-lean, lean)
        bx = sx
        tx = sx + math.sin(tilt) * hgt
        ty = base - math.cos(tilt) * hgt
        if r.rand() < broken:
            jag = [(tx + wd * 0.5, ty + r.uniform(4, 10)), (tx + wd * 0.1, ty + r.uniform(-2, 3)),
                   (tx - wd * 0.2, ty + r.uniform(5, 12)), (tx - wd * 0.5, ty + r.uniform(0, 5))]
        else:
            jag = [(tx + wd * 0.5, ty + wd * 1.4), (tx, ty - wd * 0.6), (tx - wd * 0.5, ty + wd * 1.4)]
        # Outline: up the left side, across the tip from left to right, down the right side.
        out.append([(bx - wd / 2, base + 4)] + sorted(jag, key=lambda p: p[0]) +
                   [(bx + wd / 2, base + 4)])
    return out


def paint_stakes(target, seed, rows, region, dark=color(16, 16, 18), light=color(74, 72, 72)):
    """Paints rows of broken stakes onto a canvas or a layer, each with wood grain and a
    moonlit right edge."""
    x, y, w, h = region
    r = rng(seed)
    for count, x0, x1, base, heights, widths in rows:
        for poly in stake_shapes(r, count, x0, x1, base, heights, widths):
            m = Mask(x, y, w, h).polygon(poly).array()
            grain = wood(h, w, seed + int(poly[0][0]), dark=dark, light=light).transpose(1, 0, 2)
            shade = bevel(m, 1.2, strength=3.0)
            target.paint(x, y, m, grain * (1.0 + np.clip(shade, -0.6, 1.2)[..., None]))


def paint_fence(canvas):
    """The broken fence around the reaper: a sagging rail and stakes of every height."""
    region = (840, 520, 184, 248)
    rail = Mask(*region).stroke(bezier([(860, 640), (940, 660), (1030, 630)], 20), [4.0] * 21)
    a = rail.array()
    canvas.paint(840, 520, a, wood(184, 248, 640, dark=color(18, 14, 12), light=color(70, 56, 44)))
    paint_stakes(canvas, 641, [
        (5, 872, 1016, 700, (50, 90), (7, 11)),
        (6, 866, 1020, 740, (40, 80), (8, 12)),
    ], region)
