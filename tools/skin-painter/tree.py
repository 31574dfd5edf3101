# SPDX-License-Identifier: GPL-2.0-or-later
"""The bare twisted tree at the left edge and the white dove resting in it."""

import math

import numpy as np

from raster import Mask, bevel, blur, clamp01, color, fbm, rng, shift

BOX = (0, 0, 420, 720)  # x, y, w, h the tree may cover
DOVE = (58.0, 318.0)  # where the dove sits: on the left limb, facing the moon


def grow(r, x, y, angle, length, width, depth, out):
    """One limb as a curling polyline; forks into thinner limbs until the twigs are hair-thin."""
    pts, widths = [(x, y)], [width]
    steps = max(4, int(length / 6))
    curl = r.uniform(-0.05, 0.05)
    for i in range(steps):
        curl += r.uniform(-0.035, 0.035)
        angle += curl + math.sin(i * 0.9 + depth) * 0.04
        if x > 128 and y > 150:  # behind the frame nothing shows: bend such limbs upward
            angle += (-math.pi / 2 - angle) * 0.25
        elif y < 30:  # and the sky above the picture is not there either
            angle += (math.pi if math.cos(angle) < 0 else 0.0) * 0.0 + (
                (-math.pi if math.cos(angle) < 0 else 0.0) - angle) * 0.2
        x += math.cos(angle) * length / steps
        y += math.sin(angle) * length / steps
        pts.append((x, y))
        widths.append(width * (1.0 - 0.45 * (i + 1) / steps))
    out.append((pts, widths))
    if depth == 0 or width < 0.9:
        return
    forks = 2 if r.rand() < 0.7 else 3
    for k in range(forks):
        spread = (k - (forks - 1) / 2.0) * r.uniform(0.45, 0.8)
        grow(r, x, y, angle + spread + r.uniform(-0.2, 0.2), length * r.uniform(0.62, 0.8),
             widths[-1] * r.uniform(0.62, 0.78), depth - 1, out)


def limbs():
    r = rng(501)
    out = []
    # The trunk: a twisted column from the roots behind the grave marker, leaning left.
    trunk = [(128.0, 700.0), (132.0, 650.0), (116.0, 600.0), (124.0, 550.0), (100.0, 500.0),
             (96.0, 450.0), (82.0, 410.0)]
    out.append((trunk, [34.0, 27.0, 23.0, 21.0, 19.0, 17.0, 15.0]))
    # A second strand wound round the first makes the trunk look twisted.
    strand = [(px + math.sin(i * 1.4) * 8.0, py) for i, (px, py) in enumerate(trunk)]
    out.append((strand, [14.0, 12.0, 11.0, 10.0, 9.0, 8.0, 7.0]))
    for (sx, sy), ang, ln, wd, depth in [
        ((82.0, 412.0), -2.15, 150.0, 11.0, 6),  # up and left over the corner
        ((84.0, 410.0), -1.7, 200.0, 12.0, 7),  # straight up
        ((80.0, 400.0), -1.95, 230.0, 9.0, 7),  # up into the top corner
        ((88.0, 420.0), -1.35, 230.0, 9.0, 7),  # up over the frame's corner
        ((112.0, 540.0), -2.8, 90.0, 7.0, 5),  # a low limb reaching left
        ((118.0, 585.0), -0.5, 50.0, 4.5, 3),  # a stub toward the frame
    ]:
        grow(r, sx, sy, ang, ln, wd, depth, out)
    # The limb the dove sits on, bending out to the left under it.
    perch = [(90.0, 425.0), (78.0, 380.0), (66.0, 345.0), (56.0, 329.0), (38.0, 327.0),
             (14.0, 318.0)]
    out.append((perch, [9.0, 7.0, 6.0, 4.6, 3.6, 2.0]))
    grow(r, 14.0, 318.0, -2.6, 30.0, 2.0, 2, out)
    grow(r, 40.0, 327.0, -1.9, 34.0, 2.4, 2, out)
    # Roots clawing into the ground.
    for ang, ln in ((2.7, 40.0), (0.35, 36.0), (2.2, 30.0)):
        grow(r, 128.0, 690.0, ang, ln, 9.0, 1, out)
    return out


def paint_tree(canvas):
    x, y, w, h = BOX
    m = Mask(x, y, w, h)
    for pts, widths in limbs():
        m.stroke(pts, [max(wd, 1.3) for wd in widths])
    alpha = m.array()
    # Bark: dark blue-black with ridges along the limbs and a cold rim of moonlight on the right.
    tex = fbm(w, h, 5, 3, 502)
    ridges = np.sin(np.arange(w, dtype=np.float32)[None, :] * 1.7 + tex * 9.0) * 0.5 + 0.5
    bark = color(7, 8, 11)[None, None, :] * (0.7 + (tex[..., None] * 0.5 + ridges[..., None]
                                                      * 0.3))
    shade = bevel(alpha, 2.0, strength=3.0)
    bark = bark * (1.0 + np.clip(shade, -0.6, 2.5)[..., None])
    canvas.multiply(x, y, 1.0 - blur(shift(alpha, -3, 2), 3.0) * 0.4)
    canvas.paint(x, y, alpha, bark)
    rim = clamp01(alpha - shift(alpha, -2, 1)) * alpha
    canvas.add(x, y, blur(rim, 0.6) * 0.5, color(120, 140, 170))


def paint_dove(canvas):
    """A small white dove perched on a limb, facing right, with a faint glow."""
    cx, cy = DOVE
    x, y, w, h = int(cx) - 26, int(cy) - 22, 52, 40
    body = Mask(x, y, w, h)
    body.ellipse(cx, cy, 10.5, 6.2)  # breast and belly
    body.ellipse(cx + 9.0, cy - 6.0, 4.6, 4.4)  # head
    body.polygon([(cx - 8, cy - 2), (cx - 21, cy + 3), (cx - 20, cy + 7), (cx - 6, cy + 4)])
    a = body.array()
    wing = Mask(x, y, w, h).polygon([(cx - 5, cy - 4), (cx + 5, cy - 3), (cx + 2, cy + 3),
                                     (cx - 12, cy + 4), (cx - 16, cy + 2)]).array()
    canvas.screen(x, y, blur(a, 5.0) * 0.5, color(170, 185, 210))
    canvas.paint(x, y, blur(a, 0.6) * 0.8, color(40, 46, 58))
    shade = bevel(a, 2.0, strength=3.0)
    white = color(236, 238, 240)[None, None, :] * (0.82 + np.clip(shade, -0.3, 0.2)[..., None])
    canvas.paint(x, y, a, white)
    canvas.paint(x, y, clamp01(dilate1(wing) - wing) * a, color(150, 158, 176), 0.7)
    canvas.paint(x, y, wing, color(214, 218, 226))
    beak = Mask(x, y, w, h).polygon([(cx + 13, cy - 7), (cx + 17, cy - 5.5),
                                     (cx + 13, cy - 4.8)]).array()
    canvas.paint(x, y, beak, color(190, 120, 110))
    eye = Mask(x, y, w, h).ellipse(cx + 10.5, cy - 7.0, 0.9, 0.9).array()
    canvas.paint(x, y, eye, color(10, 10, 14))
    feet = Mask(x, y, w, h).line([(cx - 1, cy + 5), (cx - 1, cy + 8)], 0.8).line(
        [(cx + 3, cy + 5), (cx + 3, cy + 8)], 0.8).array()
    canvas.paint(x, y, feet, color(160, 100, 100))


def dilate1(a):
    return np.maximum.reduce([a, shift(a, 1, 0), shift(a, -1, 0), shift(a, 0, 1), shift(a, 0, -1)])
