# SPDX-License-Identifier: GPL-2.0-or-later
"""The small standalone pictures: scroll thumb, more-files marker, glyph strip and the two
decorations cut from the foreground layers."""

import numpy as np
from PIL import Image, ImageDraw, ImageFilter, ImageFont

from materials import radial
from raster import Canvas, Mask, bevel, clamp01, color, to_bytes

GOTHIC = "/usr/share/fonts/opentype/gotico-antiqua/Fust&Schoeffer-Durandus-GoticoAntiqua118G.otf"
MAGENTA = color(255, 0, 255)

# The menu font's six greens, darkest to palest.
GLYPH_GREENS = [(34, 70, 34), (56, 104, 52), (84, 138, 76), (120, 172, 108), (164, 206, 150),
                (208, 236, 196)]


def paint_thumb():
    """A pale beige-grey upright bar with rounded ends and a darker rim, on the groove's black."""
    w, h = 7, 12
    c = Canvas(w, h, (10, 11, 13))
    outer = Mask(0, 0, w, h, ss=8)
    outer.rect(0, 3, 7, 9).ellipse(3.5, 3.5, 3.5, 3.5).ellipse(3.5, 8.5, 3.5, 3.5)
    inner = Mask(0, 0, w, h, ss=8)
    inner.rect(1, 3.5, 6, 8.5).ellipse(3.5, 3.6, 2.5, 2.6).ellipse(3.5, 8.4, 2.5, 2.6)
    a, b = outer.array(), inner.array()
    c.paint(0, 0, a, color(96, 90, 80))
    d = radial(w, h, 4.5, 3.0, 7.0)
    face = color(212, 204, 186)[None, None, :] * (1.08 - 0.3 * clamp01(d))[..., None]
    c.paint(0, 0, b, face)
    return c.rgb


def paint_more_marker():
    """Three short gold dashes on black, evenly spaced."""
    w, h = 38, 3
    c = Canvas(w, h)
    for k in range(3):
        x0 = 2 + k * 14  # 6-pixel dashes, 8-pixel gaps, 2-pixel margins
        m = Mask(0, 0, w, h, ss=8).rect(x0, 0.5, x0 + 6, 2.5).array()
        gold = np.zeros((h, w, 3), dtype=np.float32)
        gold[:] = color(150, 112, 40)
        gold[1] = color(232, 196, 100)
        c.paint(0, 0, m, gold)
    return c.rgb


def glyph_cell(letter, font, columns):
    """One 16x16 cell: the letter rendered large on a baseline at row 12, narrowed if it is too
    wide for `columns` less a margin, centred, reduced, then shaded in the six greens from the
    palest at the top to the darkest at the bottom and along its edges."""
    ss = 8
    img = Image.new("L", (48 * ss, 16 * ss), 0)
    ImageDraw.Draw(img).text((16 * ss, 12 * ss), letter, font=font, fill=255, anchor="ls")
    # Thickened strokes: at 16 pixels the face's hairlines would break up.
    img = img.filter(ImageFilter.MaxFilter(7))
    x0, _, x1, _ = img.getbbox()
    ink = img.crop((x0, 0, x1, 16 * ss))
    room = (columns - 2) * ss
    if ink.width > room:
        ink = ink.resize((room, 16 * ss), Image.LANCZOS)
    big = Image.new("L", (16 * ss, 16 * ss), 0)
    big.paste(ink, ((columns * ss - ink.width) // 2, 0))
    cov = np.asarray(big.reduce(ss), dtype=np.float32) / 255.0
    ys = np.arange(16, dtype=np.float32)[:, None] / 15.0
    light = (1.0 - ys * 0.55) * (0.35 + 0.65 * cov)
    light = light + bevel(cov, 1.0, strength=0.6)
    # Coverage of at least 0.3 keeps light above about 0.25, so the ramp starts there.
    tone = np.clip(np.floor((light - 0.22) / 0.7 * 6.0), 0, 5).astype(int)
    out = np.zeros((16, 16, 3), dtype=np.uint8)
    greens = np.array(GLYPH_GREENS, dtype=np.uint8)
    on = cov >= 0.3
    out[on] = greens[tone[on]]
    return out


def paint_glyph_strip():
    """26 cells of 16x16 from x = 0, A to Z; the strip is 415 wide, so Z's cell has 15 columns
    and Z is drawn to fit in them."""
    font = ImageFont.truetype(GOTHIC, 15 * 8)
    strip = np.zeros((16, 415, 3), dtype=np.uint8)
    for n in range(26):
        width = min(16, 415 - 16 * n)
        cell = glyph_cell(chr(65 + n), font, width)
        strip[:, 16 * n:16 * n + width] = cell[:, :width]
    return strip


def cut_decoration(layer, rect):
    """The layer's pixels in `rect`, opaque where it is mostly covered and magenta elsewhere."""
    x, y, w, h = rect
    rgb, solid = layer.cut(x, y, w, h, MAGENTA)
    return to_bytes(rgb), solid
