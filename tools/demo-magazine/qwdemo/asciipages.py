# SPDX-License-Identifier: GPL-2.0-or-later
"""The pages of the ASCII section, and a note that is not a page."""

from . import asciiart as art
from .page import ACCENT, ART, DIM, HEADING, KEY, TEXT, TITLE, Page

CHAR_PX = 7.83  # advance of the page font


def _cols(width_px):
    return int((width_px - 24) / CHAR_PX)


def castle_page():
    p = Page(_cols(640))
    p.blank()
    p.block(art.fit_letters("CASTLE", p.cols - 2, 18), TITLE)
    p.blank()
    p.block(art.frame(["the keep on the hill  *  drawn in characters"], "double"), HEADING)
    p.blank(2)
    p.block(art.castle(76, 36), ART)
    p.blank(2)
    verse = ["Seven towers, one of glass,", "where the long processions pass;",
             "every window holds a light,", "every light a sleepless night.", "",
             "Ravens count the bells at nine,", "candles gutter, bottles shine,",
             "and the modem in the hall", "whistles to the stars through the wall."]
    p.block(art.frame(verse, "single", 3), TEXT)
    p.blank(2)
    p.block(art.BAT, ACCENT)
    p.blank(2)
    p.heading("HOW IT IS MADE")
    p.blank()
    p.paragraph("The castle above was drawn as a grey picture of rectangles and triangles, "
                "then every cell of the text grid took the character whose ink best matches "
                "the grey under it: a space for black, then . : - = + * # % and @ for white.")
    p.blank()
    p.block([art.RAMP], KEY)
    p.blank(2)
    p.block(art.tree(60, 30, seed=17), ART)
    p.blank()
    p.block(["~ the end of the castle page ~"], DIM)
    return p.render(640)


def skull_page():
    p = Page(_cols(600))
    p.blank()
    p.block(art.fit_letters("MEMENTO", p.cols - 2, 16), ACCENT)
    p.blank()
    p.block(art.fit_letters("MORI", p.cols - 2, 16), ACCENT)
    p.blank(2)
    p.block(art.skull(56, 30), ART)
    p.blank(2)
    p.block(art.frame(["remember that you will die,", "and that the music goes on anyway"],
                      "double", 2), HEADING)
    p.blank(2)
    row = [" " * 2 + "  ".join(parts) for parts in zip(*[art.SMALL_SKULL] * 4)]
    p.block(row, DIM)
    p.blank(2)
    p.block(art.skull(30, 16), TEXT)
    p.blank(2)
    p.block(art.CANDLE, TITLE)
    p.blank(2)
    p.paragraph("Scroll with the wheel, Page Up and Page Down, or hold an arrow key: the "
                "longer you hold it, the faster the page runs.", DIM)
    p.blank(2)
    p.block(art.frame([" R.I.P. ", "the last", " reader "], "single", 2), TEXT)
    p.blank(2)
    return p.render(600)


def moon_page():
    """The wide page: 800 pixels, wider than the viewing area, so its sides are cut."""
    p = Page(_cols(800))
    p.blank()
    p.block(art.frame(["<<< this page is 800 pixels wide: its left and right edges "
                       "lie outside the viewing area >>>"], "ascii"), KEY)
    p.blank()
    p.block(art.fit_letters("MOONLIGHT", p.cols - 2, 22), TITLE)
    p.blank(2)
    p.block(art.moon(90, 44, seed=21, phase=0.25), ART)
    p.blank(2)
    bats = [" " * 4 + a + " " * 14 + b for a, b in zip(art.BAT, art.BAT)]
    p.block(bats, ACCENT)
    p.blank(2)
    p.block(art.moon(40, 18, seed=4, phase=0.05), DIM)
    p.blank(2)
    graves = ["  ".join(parts) for parts in zip(*[art.CROW[4:]] * 5)]
    p.block(graves, TEXT)
    p.line("~" * p.cols, DIM)
    p.blank(2)
    p.block(art.frame(["the crow keeps the stones", "the moon keeps the crow"], "double",
                      3), HEADING)
    p.blank(2)
    return p.render(800)


def logo_page():
    p = Page(_cols(671))
    p.blank()
    p.block(art.frame(art.block_letters("QUARTZ", 16) + [""] +
                      art.block_letters("WELL", 16), "double", 3), TITLE)
    p.blank(2)
    p.block(art.fit_letters("QUARTZWELL", p.cols - 2, 14, '#"_'), HEADING)
    p.blank(2)
    p.block(art.fit_letters("quartzwell", p.cols - 2, 16, "@'."), ACCENT)
    p.blank(2)
    for style, colour in (("double", TEXT), ("single", ART), ("ascii", KEY)):
        p.block(art.frame([f"a {style} frame", "for titles and boxes"], style, 4), colour)
        p.blank()
    p.blank()
    inner = art.frame(["frames", "in frames"], "single", 2)
    p.block(art.frame(art.frame(inner, "double", 2), "ascii", 2), HEADING)
    p.blank(2)
    p.block(art.fit_letters("ISSUE 1", p.cols - 2, 20), TEXT)
    p.blank(2)
    p.block(art.fit_letters("2006", p.cols - 2, 30, "#\"_"), DIM)
    p.blank(2)
    p.block(art.frame(["logos by the Quartzwell page painter"], "single"), DIM)
    p.blank()
    return p.render(671)


def tree_page():
    p = Page(_cols(660))
    p.blank()
    p.block(art.fit_letters("THE TREE", p.cols - 2, 16), TITLE)
    p.blank(2)
    p.block(art.tree(76, 44, seed=6), ART)
    p.blank(2)
    p.block(art.frame(["every branch splits in two, turns a little,",
                       "and grows a little shorter than its parent"], "single", 2), TEXT)
    p.blank(2)
    p.block(art.tree(40, 24, seed=8), DIM)
    p.blank()
    p.block(art.tree(40, 24, seed=12), HEADING)
    p.blank(2)
    p.block(art.moon(30, 14, seed=3, phase=0.1), TEXT)
    p.blank(2)
    return p.render(660)


README = """This folder holds ASCII pages of the Quartzwell sample magazine.

Only files whose names end in png open as pages; this note is listed in the file
list to show that: clicking it hides the category menu and marks the line red,
and nothing opens.

Pages are PNG pictures, light on black, up to 671 pixels wide (wider ones are
cut) and as tall as they need to be. The page moon.png is 800 pixels wide on purpose.
"""


def pages():
    """Returns {category: {file name: bytes or PIL image}}."""
    return {
        "Gothic": {"castle.png": castle_page(), "skull.png": skull_page(),
                   "moon.png": moon_page(), "readme.txt": README.encode("ascii")},
        "logos": {"logo.png": logo_page(), "tree.png": tree_page()},
    }
