# SPDX-License-Identifier: GPL-2.0-or-later
"""The about box picture and the application icon."""

import numpy as np
from PIL import Image, ImageDraw, ImageFont

from materials import radial, stone
from raster import Canvas, Mask, bevel, bezier, blur, clamp01, color, dilate, fbm, shift

TAHOMA = "/usr/share/wine/fonts/tahoma.ttf"
TAHOMA_BOLD = "/usr/share/wine/fonts/tahomabd.ttf"
DEJAVU_BOLD = "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-Bold.ttf"

ABOUT_SIZE = (554, 253)
HEADING = "Quartzwell 2006 - the magazine of the long nights"
GREETING = "Greetings, dear reader!"
DEDICATION = (
    "This issue of Quartzwell is dedicated to you, who opened it. It is dedicated to the "
    "readers who wait up for every new issue, to the musicians who fill our folders with "
    "modules and tunes, to the artists who draw in characters and in pixels, and to every "
    "group, crew and lone coder who keeps the scene alive after all these years. Without your "
    "letters, your music and your pictures these pages would stay as empty as the graveyard "
    "at midnight. We painted the old stones for the days that are gone and lit the moon for "
    "the nights still to come. Turn the pages slowly, let the music play on, and when the "
    "last track has faded, light a candle and come back for the next issue. Thank you for "
    "reading, and stay strange.")
SIGNATURE = "- the editors of Quartzwell"


def wrap(text, font, width):
    """Greedy line breaking by measured width."""
    lines, line = [], ""
    for word in text.split(" "):
        trial = word if not line else line + " " + word
        if font.getlength(trial) <= width:
            line = trial
        else:
            lines.append(line)
            line = word
    if line:
        lines.append(line)
    return lines


def paint_about():
    w, h = ABOUT_SIZE
    c = Canvas(w, h)
    tex = stone(w, h, 901, dark=color(92, 94, 98), light=color(190, 192, 196))
    c.rgb[:] = tex
    # The rim: a darker bevelled border a few pixels wide, and a fine groove inside it.
    panel = Mask(0, 0, w, h, ss=1).rect(7, 7, w - 7, h - 7).array()
    rim_shade = bevel(panel, 2.5, strength=3.0)
    c.rgb *= (1.0 + np.clip(rim_shade, -0.5, 0.6)[..., None])
    c.multiply(0, 0, 1.0 - (1.0 - panel) * 0.45)
    groove = Mask(0, 0, w, h, ss=1).rect(11, 11, w - 11, h - 11).rect(12, 12, w - 12, h - 12,
                                                                      value=0).array()
    c.multiply(0, 0, 1.0 - groove * 0.3)
    c.add(0, 0, shift(groove, -1, 1) * 0.08, color(255, 255, 255))
    # Lichen and weathering stains.
    stains = clamp01((fbm(w, h, 50, 4, 902) - 0.58) * 4.0)
    c.multiply(0, 0, 1.0 - stains * 0.18)

    paint_cross(c, w - 34.0, 30.0)
    text = Image.new("L", (w, h), 0)
    d = ImageDraw.Draw(text)
    heading = ImageFont.truetype(TAHOMA_BOLD, 15)
    body = ImageFont.truetype(TAHOMA, 12)
    left, y = 26, 22
    d.text((left, y), HEADING, font=heading, fill=255)
    y += 26
    d.text((left, y), GREETING, font=body, fill=255)
    y += 22
    for line in wrap(DEDICATION, body, w - left - 30) + [SIGNATURE]:
        d.text((left, y), line, font=body, fill=255)
        y += 16
    assert y <= h - 16, "dedication runs off the panel"
    a = np.asarray(text, dtype=np.float32) / 255.0
    # Cut into the stone: a pale lower edge under black letters.
    c.paint(0, 0, shift(a, 0, 1) * 0.35, color(215, 215, 210))
    c.paint(0, 0, a, color(0, 0, 0))
    return c.rgb


def paint_cross(c, cx, cy):
    """The small pale cross in the top right corner, slightly raised from the stone."""
    m = Mask(0, 0, c.width, c.height)
    m.rect(cx - 2.2, cy - 13, cx + 2.2, cy + 14)
    m.rect(cx - 9, cy - 6.5, cx + 9, cy - 2.2)
    a = m.array()
    c.multiply(0, 0, 1.0 - blur(shift(a, -2, 2), 1.5) * 0.5)
    shade = np.clip(bevel(a, 1.2, strength=3.0), -0.4, 0.4)
    c.paint(0, 0, a, color(236, 234, 224)[None, None, :] * (0.95 + shade[..., None]))


def paint_icon(size=32):
    """A green QWL monogram over a curled green leaf with a pink drop, on black: drawn on a 32x32
    plan and scaled to `size` (the program's 32, and the desktop's larger icon sizes)."""
    ss = 8
    k = size / 32

    def p(points):
        return [(x * k, y * k) for x, y in points]

    c = Canvas(size, size)
    leaf = Mask(0, 0, size, size, ss=ss)
    # The leaf blade from the lower left, its tip curling over at the upper right.
    top = bezier(p([(4, 28), (6, 12), (16, 4), (26, 5)]), 24)
    bottom = bezier(p([(26, 5), (27, 14), (20, 24), (4, 28)]), 24)
    leaf.polygon(top + bottom)
    curl = Mask(0, 0, size, size, ss=ss)
    curl.polygon(bezier(p([(26, 5), (30, 4), (30.5, 9), (27, 10.5)]), 12) + p([(25, 8)]))
    la, ca = leaf.array(), curl.array()
    d = radial(size, size, 12 * k, 10 * k, 24 * k)
    green = color(36, 150, 40)[None, None, :] * (1.25 - 0.7 * d[..., None])
    c.paint(0, 0, la, green)
    rib = Mask(0, 0, size, size, ss=ss).line(bezier(p([(5, 27), (12, 16), (24, 7)]), 16),
                                             0.9 * k).array()
    c.paint(0, 0, rib * la, color(150, 230, 120), 0.8)
    c.paint(0, 0, ca, color(24, 96, 28))
    drop = Mask(0, 0, size, size, ss=ss)
    drop.ellipse(28.0 * k, 15.5 * k, 2.6 * k, 2.6 * k).polygon(
        p([(25.6, 14.6), (28.0, 10.6), (30.4, 14.6)]))
    da = drop.array()
    c.paint(0, 0, da, color(240, 110, 170))
    c.add(0, 0, Mask(0, 0, size, size, ss=ss).ellipse(27.2 * k, 14.6 * k, 0.8 * k, 0.9 * k)
          .array() * 0.7, color(255, 255, 255))
    text = Mask(0, 0, size, size, ss=ss).text(15.0 * k, 24.5 * k, "QWL", DEJAVU_BOLD, 12.5 * k,
                                              anchor="ms")
    ta = text.array()
    c.paint(0, 0, clamp01(dilate(ta, max(1, round(k)))), color(0, 20, 0))
    c.paint(0, 0, ta, color(140, 250, 110))
    return c.rgb
