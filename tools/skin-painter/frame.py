# SPDX-License-Identifier: GPL-2.0-or-later
"""The stone console around the viewing area and the file list, with the menu bar on top."""

import numpy as np

import layout as L
from materials import stone
from raster import Mask, bevel, blur, clamp01, color, dilate, shift

TAHOMA_BOLD = "/usr/share/wine/fonts/tahomabd.ttf"

# The console: the frame of the viewing area joined to the frame of the file list.
FRAME_OUTER = (150, 147, 867, 713)  # x0, y0, x1, y1 (exclusive ends)
FRAME_RADIUS = 9

WORD_BEIGE = color(196, 178, 140)
WORD_LIT = color(222, 255, 222)


def rounded_rect(mask, x0, y0, x1, y1, r):
    """Adds a rectangle with rounded corners (exclusive right and bottom) to a mask."""
    mask.rect(x0 + r, y0, x1 - r, y1)
    mask.rect(x0, y0 + r, x1, y1 - r)
    for cx, cy in ((x0 + r, y0 + r), (x1 - r, y0 + r), (x0 + r, y1 - r), (x1 - r, y1 - r)):
        mask.ellipse(cx, cy, r, r)


def paint_console(canvas):
    """The stone slab: outer bevel, chisel marks, studs and a cast shadow on the scene."""
    x0, y0, x1, y1 = FRAME_OUTER
    lx0, ly0, lx1, ly1 = L.LIST_FRAME
    pad = 14
    bx, by = x0 - pad, y0 - pad
    bw, bh = lx1 - bx + pad, y1 - by + pad
    m = Mask(bx, by, bw, bh)
    rounded_rect(m, x0, y0, x1, y1, FRAME_RADIUS)
    rounded_rect(m, lx0, ly0, lx1 + 1, ly1 + 1, 8)
    alpha = m.array()

    # Shadow cast down and to the left, away from the moon.
    shadow = blur(shift(alpha, -5, 7), 6)
    canvas.multiply(bx, by, 1.0 - shadow * 0.65)

    tex = stone(bw, bh, 101)
    shade = bevel(alpha, 3.0, strength=3.0) + bevel(alpha, 1.2, strength=1.5)
    body = tex * (1.0 + np.clip(shade, -0.8, 0.9)[..., None])
    # The outer lip: a raised rim a few pixels inside the edge.
    inner = Mask(bx, by, bw, bh)
    rounded_rect(inner, x0 + 5, y0 + 5, x1 - 5, y1 - 5, FRAME_RADIUS - 3)
    rounded_rect(inner, lx0 + 5, ly0 + 5, lx1 - 4, ly1 - 4, 5)
    lip = inner.array()
    body *= (1.0 + bevel(lip, 1.5, strength=-3.0)[..., None] * 0.8)
    canvas.paint(bx, by, alpha, body)

    for sx, sy in ((x0 + 10, y0 + 10), (x1 - 10, y0 + 10), (x0 + 10, y1 - 8), (lx1 - 8, ly0 + 8),
                   (lx1 - 8, ly1 - 8), (x1 - 7, y1 - 8)):
        paint_stud(canvas, sx, sy, 3.2)


def paint_stud(canvas, cx, cy, r):
    """A round iron rivet head with a highlight toward the moon."""
    pad = int(r) + 4
    x, y = int(cx) - pad, int(cy) - pad
    s = pad * 2
    disc = Mask(x, y, s, s).ellipse(cx, cy, r, r).array()
    canvas.multiply(x, y, 1.0 - blur(shift(disc, -1, 2), 1.2) * 0.6)
    shade = bevel(disc, r * 0.8, strength=4.0)
    col = color(70, 72, 74)[None, None, :] * (1.0 + shade[..., None] * 2.0)
    canvas.paint(x, y, disc, col)


def recess(canvas, x0, y0, x1, y1, fill, depth=4):
    """Cuts an inclusive rectangle into the stone: a dark inner wall on the lit sides."""
    bx, by, bw, bh = x0 - depth - 2, y0 - depth - 2, x1 - x0 + 2 * depth + 5, y1 - y0 + 2 * depth + 5
    hole = Mask(bx, by, bw, bh).rect(x0, y0, x1 + 1, y1 + 1).array()
    wall = blur(dilate(hole, 1), depth * 0.7) - hole
    canvas.multiply(bx, by, 1.0 - clamp01(wall * 1.8) * 0.7)
    # The edge that faces the light catches a thin bright line.
    rim = clamp01(shift(hole, -1, 1) - hole) + clamp01(shift(hole, 1, 1) - hole) * 0.5
    canvas.add(bx, by, rim * 0.12, color(140, 150, 165))
    canvas.fill_rect(x0, y0, x1 - x0 + 1, y1 - y0 + 1, fill)


def paint_recesses(canvas):
    recess(canvas, L.VIEW_X0, L.VIEW_Y0, L.VIEW_X1, L.VIEW_Y1, color(0, 0, 0), depth=5)
    gx0, gy0, gx1, gy1 = L.PAGE_GROOVE
    recess(canvas, gx0, gy0, gx1, gy1, color(10, 11, 13), depth=3)
    groove_shading(canvas, L.PAGE_GROOVE)
    fx0, fy0, fx1, fy1 = L.LIST_FIELD
    recess(canvas, fx0, fy0, fx1, fy1, color(*L.LIST_FIELD_RGB), depth=4)
    lx0, ly0, lx1, ly1 = L.LIST_GROOVE
    recess(canvas, lx0, ly0, lx1, ly1, color(10, 11, 13), depth=3)
    groove_shading(canvas, L.LIST_GROOVE)
    mx, my, mw, mh = L.MORE_MARKER
    recess(canvas, mx - 2, my - 1, mx + mw + 1, my + mh, color(5, 5, 6), depth=2)


def groove_shading(canvas, rect):
    """A rounded channel: darker along the middle where the thumb runs, faint edge light."""
    x0, y0, x1, y1 = rect
    w = x1 - x0 + 1
    t = np.abs(np.linspace(-1.0, 1.0, w, dtype=np.float32))
    row = color(10, 11, 13)[None, :] * (0.6 + 0.8 * t[:, None] ** 2)
    canvas.rgb[y0:y1 + 1, x0:x1 + 1] = row[None, :, :]


def word_layout(word, rect):
    """Letter positions of a menu word centred in its overlay, letters spread for legibility."""
    from PIL import ImageFont
    font = ImageFont.truetype(TAHOMA_BOLD, 10)
    x, y, w, h = rect
    spacing = 2
    widths = [font.getlength(ch) for ch in word]
    total = sum(widths) + spacing * (len(word) - 1)
    px = x + (w - total) / 2.0 + 1.0
    out = []
    for ch, cw in zip(word, widths):
        out.append((ch, px))
        px += cw + spacing
    return out


def paint_menu_bar(canvas, lit):
    """The dark menu bar with its four words; the word named by `lit` in pale green-white."""
    x0, y0, x1, y1 = L.MENU_BAR
    pad = 6
    bx, by, bw, bh = x0 - pad, y0 - pad, x1 - x0 + 2 * pad + 1, y1 - y0 + 2 * pad + 1
    plate = Mask(bx, by, bw, bh)
    rounded_rect(plate, x0, y0, x1 + 1, y1 + 1, 4)
    alpha = plate.array()
    canvas.multiply(bx, by, 1.0 - blur(dilate(alpha, 1), 2.0) * 0.6)
    tex = stone(bw, bh, 131, dark=color(12, 12, 14), light=color(44, 42, 42))
    shade = bevel(alpha, 1.5, strength=-4.0)
    canvas.paint(bx, by, alpha, tex * (1.0 + shade[..., None]))
    # A fine gold-brown inlay line along the top of the bar.
    inlay = Mask(bx, by, bw, bh).rect(x0 + 6, y0 + 3, x1 - 5, y0 + 4).array()
    canvas.paint(bx, by, inlay, color(92, 76, 48), 0.8)

    for _, _, rect in L.MENU_WORDS[1:]:
        sx = rect[0]
        stroke = Mask(sx - 2, y0, 5, y1 - y0 + 1).line([(sx + 0.5, 161.5), (sx + 0.5, 171.0)],
                                                       1.0).array()
        canvas.paint(sx - 2, y0, stroke, color(120, 104, 78), 0.9)

    for name, word, rect in L.MENU_WORDS:
        paint_word(canvas, word, rect, lit == name)


def paint_word(canvas, word, rect, is_lit):
    x, y, w, h = rect
    m = Mask(x, y, w, h)
    for ch, px in word_layout(word, rect):
        m.text(px, y + 11.0, ch, TAHOMA_BOLD, 10, anchor="ls")
    alpha = m.array()
    # Engraved: a dark shadow one pixel down and left of every letter.
    canvas.paint(x, y, shift(alpha, -1, 1) * 0.8, color(0, 0, 0))
    if is_lit:
        halo = blur(alpha, 1.6) * inset(w, h, 1)
        canvas.screen(x, y, halo * 1.3, color(60, 140, 70))
        canvas.paint(x, y, alpha, WORD_LIT)
    else:
        canvas.paint(x, y, alpha, WORD_BEIGE)


def inset(w, h, border):
    """1 inside a rectangle of w x h shrunk by `border`, fading to 0 at the edge."""
    a = np.zeros((h, w), dtype=np.float32)
    a[border:h - border, border:w - border] = 1.0
    return a
