# SPDX-License-Identifier: GPL-2.0-or-later
"""Drawings made of characters: shaded shapes, line drawings, block lettering,
frames, and a few small pieces drawn by hand."""

import numpy as np
from PIL import Image, ImageDraw, ImageFont

RAMP = " .:-=+*#%@"
FONT_BOLD = "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-Bold.ttf"


def shade(gray, ramp=RAMP):
    """Characters for a grayscale array (0..1 per cell), one row of text per row."""
    index = np.clip((gray * (len(ramp) - 1)).round().astype(int), 0, len(ramp) - 1)
    return ["".join(ramp[i] for i in row).rstrip() for row in index]


def canvas(cols, rows, supersample=8):
    """A drawing surface of cols x rows cells; cells are twice as tall as wide."""
    img = Image.new("L", (cols * supersample, rows * supersample * 2), 0)
    return img, ImageDraw.Draw(img), supersample


def to_cells(img, cols, rows):
    small = img.resize((cols, rows), Image.BOX)
    return np.asarray(small, dtype=float) / 255


def block_letters(text, size_px=18, chars="█▀▄"):
    """Text drawn large in half-block characters: each cell holds two pixels of a
    bold face, one above the other, so the letters keep their shape. `chars` gives
    the full, upper-half and lower-half characters (e.g. '#"_' for plain ASCII)."""
    font = ImageFont.truetype(FONT_BOLD, size_px)
    left, top, right, bottom = font.getbbox(text)
    img = Image.new("L", (right - left + 2, bottom - top + 3), 0)
    ImageDraw.Draw(img).text((1 - left, 1 - top), text, font=font, fill=255)
    on = np.asarray(img) > 110
    if on.shape[0] % 2:
        on = np.vstack([on, np.zeros((1, on.shape[1]), bool)])
    cell = {(True, True): chars[0], (True, False): chars[1], (False, True): chars[2],
            (False, False): " "}
    return ["".join(cell[(bool(a), bool(b))] for a, b in zip(on[r], on[r + 1])).rstrip()
            for r in range(0, on.shape[0], 2)]


def fit_letters(text, cols, size_px=22, chars="█▀▄"):
    """Block letters at the largest size up to size_px that fits in cols."""
    for size in range(size_px, 6, -1):
        lines = block_letters(text, size, chars)
        if max(len(line) for line in lines) <= cols:
            return lines
    raise ValueError(f"{text!r} does not fit in {cols} columns")


def frame(lines, style="double", pad=1, width=None):
    """Lines boxed in a frame of box-drawing (double, single) or ASCII characters."""
    corners = {"double": "╔╗╚╝═║", "single": "┌┐└┘─│", "ascii": "++++-|"}[style]
    tl, tr, bl, br, h, v = corners
    inner = width or max((len(line) for line in lines), default=0) + 2 * pad
    out = [tl + h * inner + tr]
    for line in lines:
        out.append(v + (" " * pad + line).ljust(inner)[:inner] + v)
    out.append(bl + h * inner + br)
    return out


def center(lines, cols):
    width = max((len(line) for line in lines), default=0)
    margin = max(0, (cols - width) // 2)
    return [" " * margin + line for line in lines]


class LineArt:
    """A character grid on which lines are drawn with / \\ | _ by their slope."""

    def __init__(self, cols, rows):
        self.cols, self.rows = cols, rows
        self.grid = [[" "] * cols for _ in range(rows)]

    def put(self, x, y, char):
        if 0 <= int(y) < self.rows and 0 <= int(x) < self.cols:
            self.grid[int(y)][int(x)] = char

    def line(self, x0, y0, x1, y1):
        dx, dy = x1 - x0, (y1 - y0) * 2  # rows are twice as tall as columns
        angle = np.degrees(np.arctan2(-dy, dx)) % 180
        char = "_" if angle < 22 or angle > 158 else "/" if angle < 68 else \
            "|" if angle < 112 else "\\"
        steps = int(max(abs(x1 - x0), abs(y1 - y0)) * 2) + 1
        for i in range(steps + 1):
            t = i / steps
            self.put(round(x0 + (x1 - x0) * t), round(y0 + (y1 - y0) * t), char)

    def lines(self):
        return ["".join(row).rstrip() for row in self.grid]


def tree(cols=70, rows=40, seed=6):
    """A bare tree, branch by branch, with roots."""
    rng = np.random.default_rng(seed)
    art = LineArt(cols, rows)

    def branch(x, y, angle, length, depth):
        if depth == 0:
            art.put(x, y, "*" if rng.random() < 0.3 else ",")
            return
        x1 = x + length * np.cos(np.radians(angle))
        y1 = y - length * np.sin(np.radians(angle)) / 2
        art.line(x, y, x1, y1)
        for turn in (-1, 1):
            branch(x1, y1, angle + turn * rng.uniform(20, 40), length * rng.uniform(0.6, 0.78),
                   depth - 1)

    base_x, base_y = cols / 2, rows - 4
    trunk = rows * 0.18
    for dx in (-1, 0, 1):
        art.line(base_x + dx, base_y, base_x + dx, base_y - trunk)
    for turn in (-1, 1):
        branch(base_x, base_y - trunk, 90 + turn * 16, rows * 0.36, 7)
    for dx, char in ((-6, "/"), (-3, "/"), (3, "\\"), (6, "\\")):
        art.put(base_x + dx // 2, base_y + 1, char)
        art.put(base_x + dx, base_y + 2, char)
    art.grid[rows - 2] = list(("~" * cols))
    lines = art.lines()
    while lines and not lines[0]:
        lines.pop(0)
    return lines


def moon(cols=60, rows=30, seed=9, phase=0.35):
    """A shaded moon with craters; `phase` darkens its left side."""
    rng = np.random.default_rng(seed)
    img, draw, s = canvas(cols, rows)
    w, h = img.size
    r = min(w, h) * 0.46
    cx, cy = w / 2, h / 2
    yy, xx = np.mgrid[0:h, 0:w]
    nx, ny = (xx - cx) / r, (yy - cy) / r
    inside = nx ** 2 + ny ** 2 <= 1
    nz = np.sqrt(np.clip(1 - nx ** 2 - ny ** 2, 0, 1))
    light = np.clip(nx * 0.7 + nz * 0.7 + phase, 0, 1)
    surface = np.where(inside, light, 0)
    for _ in range(14):
        ox, oy, cr = rng.uniform(-0.6, 0.6), rng.uniform(-0.6, 0.6), rng.uniform(0.06, 0.2)
        crater = (nx - ox) ** 2 + (ny - oy) ** 2 < cr ** 2
        surface = np.where(crater & inside, surface * 0.55, surface)
    img = Image.fromarray((surface * 255).astype(np.uint8))
    return shade(to_cells(img, cols, rows))


def skull(cols=44, rows=26):
    """A skull in shades: cranium, sockets, nose and a row of teeth."""
    img, draw, s = canvas(cols, rows)
    w, h = img.size
    draw.ellipse([w * 0.08, h * 0.02, w * 0.92, h * 0.78], fill=230)
    draw.rectangle([w * 0.24, h * 0.55, w * 0.76, h * 0.95], fill=210)
    draw.ellipse([w * 0.2, h * 0.34, w * 0.44, h * 0.6], fill=0)
    draw.ellipse([w * 0.56, h * 0.34, w * 0.8, h * 0.6], fill=0)
    draw.polygon([(w * 0.5, h * 0.6), (w * 0.44, h * 0.72), (w * 0.56, h * 0.72)], fill=20)
    for i in range(7):
        x = w * (0.27 + i * 0.068)
        draw.rectangle([x, h * 0.8, x + w * 0.05, h * 0.93], fill=255)
        draw.line([(x - 2, h * 0.8), (x - 2, h * 0.93)], fill=60, width=s)
    draw.line([(w * 0.24, h * 0.8), (w * 0.76, h * 0.8)], fill=60, width=s)
    draw.arc([w * 0.14, h * 0.06, w * 0.6, h * 0.5], 200, 260, fill=255, width=s * 2)
    return shade(to_cells(img, cols, rows))


def castle(cols=76, rows=34):
    """A castle with towers, battlements, lit windows and a hill."""
    img, draw, s = canvas(cols, rows)
    w, h = img.size
    draw.ellipse([-w * 0.2, h * 0.82, w * 1.2, h * 1.6], fill=90)
    wall = 170
    draw.rectangle([w * 0.2, h * 0.45, w * 0.8, h * 0.88], fill=wall)
    for i in range(12):
        x = w * (0.2 + i * 0.05)
        draw.rectangle([x, h * 0.4, x + w * 0.028, h * 0.46], fill=wall)
    for left, top, tw in ((0.1, 0.28, 0.14), (0.76, 0.28, 0.14), (0.43, 0.12, 0.14)):
        draw.rectangle([w * left, h * top, w * (left + tw), h * 0.88], fill=200)
        draw.polygon([(w * (left - 0.02), h * top), (w * (left + tw / 2), h * (top - 0.16)),
                      (w * (left + tw + 0.02), h * top)], fill=250)
        draw.rectangle([w * (left + tw / 2 - 0.012), h * (top + 0.08),
                        w * (left + tw / 2 + 0.012), h * (top + 0.16)], fill=30)
    draw.ellipse([w * 0.44, h * 0.62, w * 0.56, h * 0.78], fill=0)
    draw.rectangle([w * 0.44, h * 0.7, w * 0.56, h * 0.88], fill=0)
    for x in (0.3, 0.36, 0.64, 0.7):
        draw.rectangle([w * x, h * 0.55, w * (x + 0.02), h * 0.62], fill=40)
    draw.line([(w * 0.5, h * 0.12 - h * 0.16), (w * 0.5, h * -0.1)], fill=200, width=s)
    draw.polygon([(w * 0.5, -h * 0.09), (w * 0.58, -h * 0.06), (w * 0.5, -h * 0.03)], fill=200)
    return shade(to_cells(img, cols, rows))


CROW = r"""
        __
     __( o)>
     \ <_ )
      `---'
  ____/_\_____
 |   R.I.P.   |
 |            |
 |  here lies |
 |  a modem   |
 |  1986-2006 |
 |____________|
""".strip("\n").split("\n")

BAT = r"""
   /\                 /\
  / \'._   (\_/)   _.'/ \
 /_.''._'--('.')--'_.''._\
 | \_ / `;=/ " \=;` \ _/ |
  \/ `\__|`\___/`|__/`  \/
          \(/|\)/
           " ` "
""".strip("\n").split("\n")

CANDLE = r"""
     (
      )
     (_)
    .-'-.
    |   |
    |   |
    |   |
  __|   |__
 (_________)
""".strip("\n").split("\n")

SMALL_SKULL = r"""
     _____
    /     \
   | () () |
    \  ^  /
     |||||
     |||||
""".strip("\n").split("\n")

KEYBOARD = r"""
 ,---,---,---,---,---,---,---,---,---,---,---,
 | PgUp  | PgDn  |   |   |   |   |  Up   |   |
 '---'---'---'---'---'---'---'---'---'---'---'
""".strip("\n").split("\n")
