# SPDX-License-Identifier: GPL-2.0-or-later
"""The title lettering across the top: QUARTZWELL in weathered green-grey gothic capitals with
vines wound through them, parted in the middle by a white angel, and the edition below."""

import math

import numpy as np

from materials import stone
from raster import (Mask, bevel, bezier, blur, clamp01, color, dilate, fbm, rng, shift,
                    smoothstep, vertical_gradient)

GOTHIC = "/usr/share/fonts/opentype/gotico-antiqua/Fust&Schoeffer-Durandus-GoticoAntiqua118G.otf"
FRAKTUR = "/usr/share/fonts/truetype/blankenburg/Blankenburg_UNZ1A.ttf"

BOX = (150, 0, 720, 147)  # x, y, w, h of everything the title paints
SIZE = 72
BASELINE = 102.0
LEFT_WORD = ("QUART", 184.0)
RIGHT_WORD = ("ZWELL", 580.0)
ANGEL_X = 512.0
EDITION = ("2006", 838.0, 141.0, 30)


def paint_title(canvas):
    x, y, w, h = BOX
    letters = Mask(x, y, w, h)
    for word, left in (LEFT_WORD, RIGHT_WORD):
        letters.text(left, BASELINE, word, GOTHIC, SIZE, anchor="ls")
    alpha = letters.array()
    vine_back, vine_front, leaves = vine_masks()

    paint_vines(canvas, vine_back, leaves * 0.0)
    paint_letters(canvas, alpha, 401, color(176, 196, 166), color(64, 84, 70))
    paint_vines(canvas, vine_front, leaves)

    ed_word, ed_right, ed_base, ed_size = EDITION
    ed = Mask(x, y, w, h).text(ed_right, ed_base, ed_word, FRAKTUR, ed_size, anchor="rs").array()
    paint_letters(canvas, ed, 402, color(150, 172, 146), color(70, 92, 76), outline=1)
    paint_angel(canvas)


def paint_letters(canvas, alpha, seed, top, bottom, outline=2):
    x, y, w, h = BOX
    outer = blur(dilate(alpha, outline), 0.6)
    canvas.multiply(x, y, 1.0 - blur(shift(outer, -3, 4), 3.5) * 0.75)
    canvas.paint(x, y, outer, color(8, 12, 10))
    ramp = vertical_gradient(w, h, [(0.0, top), (0.45, top * 0.85 + bottom * 0.15),
                                    (0.8, bottom), (1.0, bottom * 0.8)])
    tex = stone(w, h, seed, dark=color(60, 60, 60), light=color(255, 255, 255)) / 0.62
    moss = smoothstep(0.55, 0.7, fbm(w, h, 14, 4, seed + 1))
    body = ramp * tex
    body = body * (1 - moss[..., None] * 0.45) + color(40, 72, 34) * moss[..., None] * 0.45
    shade = bevel(alpha, 1.8, strength=3.0) + bevel(alpha, 0.8, strength=1.5)
    body = body * (1.0 + np.clip(shade, -0.7, 0.9)[..., None])
    canvas.paint(x, y, alpha, body)


def vine_path():
    """The main vine: a wavy line along the lettering, with its depth phase at each point."""
    pts = []
    for i in range(0, 700):
        t = i / 699.0
        px = 160.0 + t * 700.0
        py = BASELINE - 26 + math.sin(t * 19.0) * 22.0 + math.sin(t * 7.0 + 1.0) * 6.0
        pts.append((px, py, math.cos(t * 19.0)))
    return pts


def vine_masks():
    """Vine stems split into the parts behind and in front of the letters, and the leaves."""
    x, y, w, h = BOX
    back, front = Mask(x, y, w, h), Mask(x, y, w, h)
    leaves = Mask(x, y, w, h)
    pts = vine_path()
    for i in range(len(pts) - 1):
        (ax, ay, d), (bx, by, _) = pts[i], pts[i + 1]
        if abs(ax - ANGEL_X) < 40:
            continue
        (front if d > 0 else back).line([(ax, ay), (bx, by)], 2.4)
    r = rng(403)
    for i in range(12, len(pts) - 12, 23):
        px, py, _ = pts[i]
        if abs(px - ANGEL_X) < 46:
            continue
        side = 1 if (i // 23) % 2 else -1
        ang = math.radians(-60 * side + r.uniform(-25, 25))
        leaf(leaves, px, py, ang, r.uniform(9.0, 13.0))
        if r.rand() < 0.5:
            tendril(front, px, py, side, r.uniform(5, 8))
    return back.array(), front.array(), leaves.array()


def leaf(mask, px, py, angle, length):
    """A pointed ivy-like leaf on a short stalk."""
    ca, sa = math.cos(angle), math.sin(angle)
    pts = []
    for k in range(13):
        t = k / 12.0
        wdt = math.sin(t ** 0.7 * math.pi) * (1.0 - t) ** 0.3 * length * 0.36
        pts.append((t * length, wdt))
    pts += [(t, -wdt) for t, wdt in reversed(pts)]
    mask.polygon([(px + ca * (u + 2) - sa * v, py + sa * (u + 2) + ca * v) for u, v in pts])
    mask.line([(px, py), (px + ca * 3, py + sa * 3)], 1.0)


def tendril(mask, px, py, side, radius):
    """A small curling tendril: a spiral that tightens toward its tip."""
    pts = []
    for k in range(30):
        t = k / 29.0
        a = t * 4.2 * side + (math.pi / 2 if side > 0 else -math.pi / 2)
        rr = radius * (1.0 - t * 0.75)
        pts.append((px + side * t * radius + math.cos(a) * rr * 0.6,
                    py + radius * 0.8 + math.sin(a) * rr * 0.6))
    mask.line(pts, 0.9)


def paint_vines(canvas, stems, leaves, box=BOX, tone=1.0):
    x, y, w, h = box
    both = clamp01(stems + leaves)
    canvas.multiply(x, y, 1.0 - blur(shift(both, -2, 3), 2.0) * 0.6)
    canvas.paint(x, y, blur(dilate(both, 1), 0.5), color(6, 14, 8), 0.85)
    greens = fbm(w, h, 10, 3, 404)
    col = color(34, 66, 36)[None, None, :] * (0.7 + greens[..., None] * 0.8) * tone
    shade = bevel(both, 1.0, strength=3.0)
    col = col * (1.0 + np.clip(shade, -0.6, 1.0)[..., None])
    canvas.paint(x, y, both, col)
    # Moonlit edges of the leaves.
    canvas.add(x, y, clamp01(leaves - shift(leaves, -1, 1)) * 0.25, color(120, 170, 120))


def paint_pedestal(canvas):
    """The angel stands on a small stone plinth set on the console's top edge."""
    cx = ANGEL_X
    x, y, w, h = int(cx) - 40, 124, 80, 34
    m = Mask(x, y, w, h)
    m.rect(cx - 22, 137, cx + 22, 142).rect(cx - 26, 142, cx + 26, 150)
    m.polygon([(cx - 22, 137), (cx - 19, 134), (cx + 19, 134), (cx + 22, 137)])
    a = m.array()
    canvas.multiply(x, y, 1.0 - blur(shift(a, -3, 3), 2.5) * 0.5)
    tex = stone(w, h, 460, dark=color(40, 43, 50), light=color(110, 116, 126))
    shade = np.clip(bevel(a, 1.5, strength=3.0), -0.6, 0.8)
    canvas.paint(x, y, a, tex * (1.0 + shade[..., None]))
    # The joint between the two courses of stone.
    joint = Mask(x, y, w, h).rect(cx - 26, 142, cx + 26, 143).array()
    canvas.paint(x, y, joint, color(20, 22, 26), 0.7)


def paint_ivy(canvas):
    """Ivy climbing from the tree onto the console's upper left corner and over the file
    list's frame, so that the lettering's vines seem to grow over the whole skin."""
    runs = [
        # box, path through the stone, seed
        ((96, 100, 170, 260), [(110, 112), (140, 138), (156, 152), (196, 156), (246, 152)], 451),
        ((96, 100, 170, 260), [(156, 152), (160, 200), (156, 260), (162, 320), (158, 350)], 452),
        ((900, 150, 124, 160), [(1022, 160), (990, 173), (950, 174), (920, 172)], 453),
        ((900, 150, 124, 160), [(1012, 170), (1011, 210), (1013, 250), (1010, 290)], 454),
    ]
    for box, path, seed in runs:
        bx, by, bw, bh = box
        r = rng(seed)
        stems, leaves = Mask(*box), Mask(*box)
        pts = [(px + r.uniform(-1.2, 1.2), py + r.uniform(-1.2, 1.2)) for px, py in bezier(path, 60)]
        stems.line(pts, 1.3)
        i, side = 2, 1
        while i < len(pts) - 1:
            px, py = pts[i]
            qx, qy = pts[i + 1]
            along = math.atan2(qy - py, qx - px)
            side = -side if r.rand() < 0.7 else side
            leaf(leaves, px, py, along + side * r.uniform(0.5, 1.5), r.uniform(4.0, 8.0))
            if r.rand() < 0.25:
                tendril(stems, px, py, side, r.uniform(3, 5))
            i += int(r.randint(3, 8))
        paint_vines(canvas, stems.array(), leaves.array(), box, tone=0.7)


def paint_angel(canvas):
    """A white angel standing between the two words, wings spread, a faint halo behind."""
    cx = ANGEL_X
    x, y, w, h = int(cx) - 112, 0, 224, 147
    glow_base = Mask(x, y, w, h)
    glow_base.ellipse(cx, 64, 60, 34).ellipse(cx, 96, 18, 44)
    canvas.screen(x, y, blur(glow_base.array(), 14) * 0.45, color(150, 170, 200))
    halo = Mask(x, y, w, h).ellipse(cx, 38, 12, 12).ellipse(cx, 38, 9.5, 9.5, value=0).array()
    canvas.screen(x, y, blur(halo, 1.5) * 0.9 + blur(halo, 5) * 0.6, color(230, 220, 170))

    for side in (-1, 1):
        paint_wing(canvas, (x, y, w, h), cx, side)
    paint_robe(canvas, (x, y, w, h), cx)


def paint_wing(canvas, box, cx, side):
    """Feathers laid from the body outward: long primaries at the tip, coverts over them."""
    x, y, w, h = box
    r = rng(410 + side)
    shoulder = (cx + side * 5, 60.0)
    arm = bezier([shoulder, (cx + side * 30, 40), (cx + side * 50, 20), (cx + side * 70, 17)], 20)
    ramp = vertical_gradient(w, h, [(0.0, color(252, 252, 248)), (0.6, color(214, 220, 228)),
                                    (1.0, color(160, 170, 190))])
    rows = [  # length from body to tip, width, angle from straight down (deg), brightness
        ((34.0, 50.0), 8.5, (6, 90), 0.78),
        ((22.0, 30.0), 8.0, (10, 86), 0.88),
        ((9.0, 13.0), 7.0, (16, 80), 0.97),
    ]
    for (l0, l1), fw, (a0, a1), bright in rows:
        for k, (ax, ay) in enumerate(arm):
            t = k / (len(arm) - 1)
            length = l0 + (l1 - l0) * t ** 1.2 + r.uniform(-1.5, 1.5)
            ang = math.radians(a0 + (a1 - a0) * t ** 1.5 + r.uniform(-2, 2))
            dx, dy = side * math.sin(ang), math.cos(ang)
            tip = (ax + dx * length, ay + dy * length)
            m = Mask(x, y, w, h)
            feather(m, (ax, ay), tip, fw)
            a = m.array()
            edge = clamp01(dilate(a, 1) - a)
            canvas.paint(x, y, edge, color(96, 106, 126), 0.45)
            tone = bright * (0.9 + 0.1 * r.rand())
            canvas.paint(x, y, a, ramp * tone)
    # The leading edge of the wing, a smooth bony arc.
    lead = Mask(x, y, w, h).line(arm, 3.2).array()
    canvas.paint(x, y, lead, color(248, 248, 244))


def feather(mask, root, tip, width):
    (ax, ay), (bx, by) = root, tip
    dx, dy = bx - ax, by - ay
    n = max(math.hypot(dx, dy), 1e-6)
    nx, ny = -dy / n, dx / n
    pts = []
    for k in range(11):
        t = k / 10.0
        wd = width * 0.5 * (math.sin(min(t * 1.3, 1.0) * math.pi * 0.5) * (1 - t ** 3))
        pts.append((ax + dx * t + nx * wd, ay + dy * t + ny * wd))
    for k in range(10, -1, -1):
        t = k / 10.0
        wd = width * 0.3 * (math.sin(min(t * 1.3, 1.0) * math.pi * 0.5) * (1 - t ** 3))
        pts.append((ax + dx * t - nx * wd, ay + dy * t - ny * wd))
    mask.polygon(pts)


def paint_robe(canvas, box, cx):
    """Head, shoulders and a long robe falling into folds; arms joined in prayer."""
    x, y, w, h = box
    body = Mask(x, y, w, h)
    body.polygon(bezier([(cx - 6, 52), (cx - 10, 70), (cx - 12, 100), (cx - 17, 140)], 16) +
                 [(cx + 17, 140)] +
                 bezier([(cx + 17, 140), (cx + 12, 100), (cx + 10, 70), (cx + 6, 52)], 16))
    for side in (-1, 1):  # wide sleeves falling from the shoulders to the joined hands
        body.polygon([(cx + side * 7, 53), (cx + side * 13, 62), (cx + side * 14, 88),
                      (cx + side * 6, 84), (cx + side * 2, 76)])
    hem = [(cx + 18 - k * 3.6, 140 + math.sin(k * 1.3) * 1.5) for k in range(11)]
    body.polygon([(cx + 17, 139), (cx - 17, 139)] + hem[::-1] + hem)
    body.ellipse(cx, 42, 6.0, 7.2)  # head
    body.ellipse(cx, 55, 8.5, 5.0)  # shoulders
    a = body.array()
    canvas.paint(x, y, blur(dilate(a, 1), 0.6), color(52, 60, 74), 0.8)
    ys, xs = np.mgrid[0:h, 0:w].astype(np.float32)
    folds = np.sin((xs + x - cx) * 1.3 + (ys + y) * 0.05) * smoothstep(66, 140, ys + y)
    shade = 0.9 + folds * 0.07 - smoothstep(0.0, 17.0, np.abs(xs + x - cx + 4)) * 0.12
    ramp = vertical_gradient(w, h, [(0.0, color(252, 252, 248)), (1.0, color(190, 198, 212))])
    canvas.paint(x, y, a, ramp * shade[..., None])
    # Face in soft shadow under the hair, hands folded at the breast, a cord at the waist.
    face = Mask(x, y, w, h).ellipse(cx + 1.0, 43.5, 3.4, 4.4).array()
    canvas.paint(x, y, face, color(214, 208, 204), 0.8)
    hands = Mask(x, y, w, h).ellipse(cx - 1.6, 72, 2.4, 3.6).ellipse(cx + 1.6, 72, 2.4, 3.6)
    ha = hands.array()
    canvas.paint(x, y, clamp01(dilate(ha, 1) - ha), color(120, 128, 140), 0.5)
    canvas.paint(x, y, ha, color(236, 230, 222))
    cord = Mask(x, y, w, h).line([(cx - 9, 86), (cx, 88), (cx + 9, 86)], 1.1).line(
        [(cx + 1, 88), (cx + 2, 100)], 0.9).array()
    canvas.paint(x, y, cord, color(200, 184, 120), 0.8)
    hair = Mask(x, y, w, h).ellipse(cx, 39.5, 6.2, 4.2).array()
    canvas.paint(x, y, hair, color(226, 214, 170), 0.8)
