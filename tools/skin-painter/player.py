# SPDX-License-Identifier: GPL-2.0-or-later
"""The player bar: a plank of dark wood under the viewing area with six round buttons, and the
dark channel above it where the track title is written."""

import numpy as np

import layout as L
from materials import metal, radial, wood
from raster import Mask, bevel, blur, clamp01, color, shift

TAHOMA_BOLD = "/usr/share/wine/fonts/tahomabd.ttf"

BAR = (470, 712, 664, 747)  # x0, y0, x1, y1 (exclusive ends)
BUTTON_Y = 726.0
BUTTON_R = 11.2
REPEAT_R = 7.0

TEAL_DARK, TEAL_LIGHT = color(8, 34, 38), color(34, 96, 100)
GREEN_DARK, GREEN_LIGHT = color(18, 88, 24), color(110, 220, 100)
SYMBOL_DIM, SYMBOL_LIT = color(126, 170, 166), color(236, 255, 228)


def paint_title_channel(canvas):
    """Darkens the bottom of the frame into a slot that light grey text reads well on."""
    x0, y0, x1, y1 = L.TITLE_LINE
    pad = 10
    bx, by, bw, bh = x0 - pad, y0 - 3, x1 - x0 + 2 * pad, y1 - y0 + 7
    m = Mask(bx, by, bw, bh)
    m.rect(x0 + 6, y0, x1 - 6, y1 + 1)
    m.ellipse(x0 + 6, (y0 + y1 + 1) / 2, 6, (y1 - y0) / 2)
    m.ellipse(x1 - 6, (y0 + y1 + 1) / 2, 6, (y1 - y0) / 2)
    a = m.array()
    canvas.multiply(bx, by, 1.0 - blur(a, 1.2) * 0.62)
    # Lower lip catches the light, upper lip in shadow: it reads as cut into the stone.
    canvas.add(bx, by, clamp01(shift(a, 0, 1) - a) * 0.12, color(140, 150, 160))


def paint_bar(canvas):
    x0, y0, x1, y1 = BAR
    pad = 10
    bx, by, bw, bh = x0 - pad, y0 - pad, x1 - x0 + 2 * pad, y1 - y0 + 2 * pad
    m = Mask(bx, by, bw, bh)
    r = 9
    m.rect(x0 + r, y0, x1 - r, y1)
    m.rect(x0, y0 + r, x1, y1 - r)
    for cx, cy in ((x0 + r, y0 + r), (x1 - r, y0 + r), (x0 + r, y1 - r), (x1 - r, y1 - r)):
        m.ellipse(cx, cy, r, r)
    a = m.array()
    canvas.multiply(bx, by, 1.0 - blur(shift(a, -4, 5), 5) * 0.7)
    tex = wood(bw, bh, 301)
    shade = bevel(a, 2.5, strength=5.0)
    canvas.paint(bx, by, a, tex * (1.0 + shade[..., None]))
    # Iron bands at both ends hold the plank.
    for bxl in (x0 + 8, x1 - 14):
        band = Mask(bx, by, bw, bh).rect(bxl, y0, bxl + 6, y1).array() * a
        canvas.paint(bx, by, band, metal(bw, bh, 302) * (1.0 + bevel(band, 1.0,
                                                                      strength=4.0)[..., None]))
        for ny in (y0 + 6, y1 - 7):
            nail = Mask(bx, by, bw, bh).ellipse(bxl + 3, ny, 1.6, 1.6).array()
            canvas.paint(bx, by, nail, color(160, 164, 160))


def paint_buttons(canvas, lit):
    for name, rect, symbol in L.BUTTONS:
        x, _, w, _ = rect
        paint_round_button(canvas, rect, x + w / 2.0, BUTTON_R, lit == name,
                           lambda m, cx, cy, s=symbol: draw_symbol(m, s, cx, cy))
    name, rect = L.REPEAT
    x, _, w, _ = rect
    paint_round_button(canvas, rect, x + w / 2.0, REPEAT_R, lit == name,
                       lambda m, cx, cy: m.text(cx + 0.5, cy + 0.2, "R", TAHOMA_BOLD, 8,
                                                anchor="mm"))


def paint_round_button(canvas, rect, cx, r, is_lit, symbol):
    """A metal ring set into the wood with an enamel face. The lit face is drawn only inside
    the button's own rectangle, so the overlay repeats the plank around it exactly."""
    x, y, w, h = rect
    cy = BUTTON_Y
    pad = 6
    bx, by, bw, bh = x - pad, y - pad, w + 2 * pad, h + 2 * pad
    ring = Mask(bx, by, bw, bh).ellipse(cx, cy, r, r).array()
    face = Mask(bx, by, bw, bh).ellipse(cx, cy, r - 2.0, r - 2.0).array()
    sym = symbol(Mask(bx, by, bw, bh), cx, cy).array()

    canvas.multiply(bx, by, 1.0 - blur(shift(ring, -2, 2), 1.8) * 0.7)
    ring_col = metal(bw, bh, 311) * (1.0 + bevel(ring, 1.2, strength=5.0)[..., None])
    canvas.paint(bx, by, ring, ring_col)

    d = radial(bw, bh, cx - bx + r * 0.35, cy - by - r * 0.4, r * 1.6)
    light = clamp01(1.0 - d)[..., None]
    if is_lit:
        body = GREEN_DARK + (GREEN_LIGHT - GREEN_DARK) * light
        sym_col, glow_col = SYMBOL_LIT, color(90, 255, 90)
    else:
        body = TEAL_DARK + (TEAL_LIGHT - TEAL_DARK) * light
        sym_col, glow_col = SYMBOL_DIM, None
    # Recessed face: its upper edge lies in the ring's shadow.
    body = body * (1.0 + bevel(face, 1.5, strength=-3.0)[..., None])
    clip = np.zeros((bh, bw), dtype=np.float32)
    clip[pad:pad + h, pad:pad + w] = 1.0
    canvas.paint(bx, by, face * clip, body)
    if glow_col is not None:
        halo = blur(sym, 1.8) * face * clip
        canvas.screen(bx, by, halo * 1.4, glow_col)
    canvas.paint(bx, by, shift(sym, -1, 1) * face * 0.7 * clip, color(0, 8, 8))
    canvas.paint(bx, by, sym * clip, sym_col)
    # A glint on the enamel toward the moon.
    glint = Mask(bx, by, bw, bh).ellipse(cx + r * 0.3, cy - r * 0.45, r * 0.32, r * 0.18).array()
    canvas.add(bx, by, blur(glint, 0.8) * face * clip * 0.35, color(200, 240, 230))


def draw_symbol(m, symbol, cx, cy):
    if symbol == "prev":
        m.rect(cx - 5.0, cy - 4.5, cx - 3.2, cy + 4.5)
        m.polygon([(cx - 3.2, cy), (cx + 4.5, cy - 4.5), (cx + 4.5, cy + 4.5)])
    elif symbol == "play":
        m.polygon([(cx - 3.0, cy - 5.0), (cx + 5.0, cy), (cx - 3.0, cy + 5.0)])
    elif symbol == "pause":
        m.rect(cx - 4.0, cy - 4.5, cx - 1.3, cy + 4.5)
        m.rect(cx + 1.3, cy - 4.5, cx + 4.0, cy + 4.5)
    elif symbol == "stop":
        m.rect(cx - 4.0, cy - 4.0, cx + 4.0, cy + 4.0)
    elif symbol == "next":
        m.polygon([(cx - 4.5, cy - 4.5), (cx + 3.2, cy), (cx - 4.5, cy + 4.5)])
        m.rect(cx + 3.2, cy - 4.5, cx + 5.0, cy + 4.5)
    return m
