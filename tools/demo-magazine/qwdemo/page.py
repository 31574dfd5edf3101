# SPDX-License-Identifier: GPL-2.0-or-later
"""A tall page of monospace text and character art, rendered light on black."""

import textwrap

from PIL import Image, ImageDraw, ImageFont

FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"
FONT_SIZE_PX = 13
# Box-drawing and block glyphs of this face fill 17 pixels at this size, so
# frames and block letters join up from line to line.
LINE_HEIGHT_PX = 17

TEXT = (208, 208, 212)
DIM = (130, 130, 150)
TITLE = (255, 204, 120)
HEADING = (140, 210, 235)
ART = (186, 182, 214)
ACCENT = (235, 110, 110)
KEY = (255, 240, 170)


# Block elements are filled as whole cells: drawn as glyphs, their anti-aliased
# edges leave faint seams between neighbouring cells. Values: rows covered.
_BLOCKS = {"█": (0, LINE_HEIGHT_PX - 1), "▀": (0, LINE_HEIGHT_PX // 2 - 1),
           "▄": (LINE_HEIGHT_PX // 2, LINE_HEIGHT_PX - 1)}


class Page:
    """Lines of (text, colour) segments, `cols` characters wide."""

    def __init__(self, cols):
        self.cols = cols
        self.lines = []

    def line(self, text="", colour=TEXT):
        self.lines.append([(text, colour)])

    def segments(self, *parts):
        """One line of several coloured pieces: alternating text and colour."""
        self.lines.append(list(zip(parts[::2], parts[1::2])))

    def blank(self, count=1):
        for _ in range(count):
            self.line()

    def block(self, lines, colour=ART, centred=True):
        width = max((len(line) for line in lines), default=0)
        margin = max(0, (self.cols - width) // 2) if centred else 0
        for text in lines:
            self.line(" " * margin + text, colour)

    def paragraph(self, text, colour=TEXT, indent=2):
        for text_line in textwrap.wrap(text, self.cols - 2 * indent):
            self.line(" " * indent + text_line, colour)

    def heading(self, text, colour=HEADING):
        """A heading between rules: ─── TEXT ─────."""
        label = f"─── {text} "
        self.line(label + "─" * (self.cols - len(label)), colour)

    def keys(self, pairs, width=22):
        """A two-column list: a highlighted key or control, then what it does."""
        for key, meaning in pairs:
            wrapped = textwrap.wrap(meaning, self.cols - width - 4) or [""]
            self.segments("  " + key.ljust(width), KEY, wrapped[0], TEXT)
            for more in wrapped[1:]:
                self.line(" " * (width + 2) + more)

    def render(self, width_px, top_px=24, bottom_px=40):
        """Returns the page as an RGB image of the given width, text centred."""
        font = ImageFont.truetype(FONT, FONT_SIZE_PX)
        char_px = font.getlength("M")
        left_px = round((width_px - self.cols * char_px) / 2)
        height = top_px + len(self.lines) * LINE_HEIGHT_PX + bottom_px
        img = Image.new("RGB", (width_px, height), (0, 0, 0))
        draw = ImageDraw.Draw(img)
        for row, parts in enumerate(self.lines):
            col = 0
            y = top_px + row * LINE_HEIGHT_PX
            for text, colour in parts:
                glyphs = "".join(" " if c in _BLOCKS else c for c in text)
                if glyphs.strip():
                    draw.text((left_px + col * char_px, y), glyphs, font=font, fill=colour)
                for i, c in enumerate(text):
                    if c in _BLOCKS:
                        x0 = round(left_px + (col + i) * char_px)
                        x1 = round(left_px + (col + i + 1) * char_px) - 1
                        top, bottom = _BLOCKS[c]
                        draw.rectangle([x0, y + top, x1, y + bottom], fill=colour)
                col += len(text)
        return img
