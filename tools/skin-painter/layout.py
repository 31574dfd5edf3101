# SPDX-License-Identifier: GPL-2.0-or-later
"""Where the program expects things on the 1024x768 skin. These places are fixed by the
components laid over the background; the artwork is free everywhere else."""

WIDTH, HEIGHT = 1024, 768

# The black viewing area (the page viewer covers columns 171..851, rows 176..697).
VIEW_X0, VIEW_Y0, VIEW_X1, VIEW_Y1 = 171, 173, 851, 697  # inclusive

# Groove of the page thumb just right of the viewing area; the thumb is 7x12 at x 853.
PAGE_GROOVE = (852, 174, 861, 708)  # x0, y0, x1, y1 inclusive

# The file list window: a flat field behind text at 868,194 (12 lines of 13 px, 115 px wide).
LIST_FIELD = (866, 187, 986, 359)  # x0, y0, x1, y1 inclusive
LIST_FIELD_RGB = (48, 48, 48)
LIST_GROOVE = (991, 186, 1002, 360)  # the list thumb (7x12 at x 993) runs here
LIST_FRAME = (856, 168, 1016, 378)  # stone around both
MORE_MARKER = (911, 361, 38, 3)  # x, y, w, h

# The menu words: overlay rectangles (x, y, w, h) in the order of the menu bar.
MENU_WORDS = [
    ("ascii", "ASCII", (278, 160, 63, 13)),
    ("music", "MUSIC", (341, 160, 68, 13)),
    ("hires", "HIRES", (409, 160, 65, 13)),
    ("info", "INFO", (474, 160, 57, 13)),
]
MENU_BAR = (262, 154, 548, 172)  # x0, y0, x1, y1 inclusive

# The player bar and its buttons: (name, overlay rect, symbol).
BUTTONS = [
    ("prev", (495, 711, 25, 30), "prev"),
    ("play", (520, 711, 25, 30), "play"),
    ("pause", (545, 711, 25, 30), "pause"),
    ("stop", (570, 711, 25, 30), "stop"),
    ("next", (595, 711, 26, 30), "next"),
]
REPEAT = ("repeat", (621, 711, 16, 30))
PLAYER_BAR = (440, 699, 700, 748)  # x0, y0, x1, y1 inclusive
TITLE_LINE = (300, 698, 750, 711)  # the track title is drawn here in light grey, centred on 524

# The spots: the white bird (exit) and the grave marker with the crow (about box).
EXIT_SPOT = ("exit", (219, 693, 59, 34))
ABOUT_SPOT = ("about", (5, 582, 105, 117))

# Decorations laid over the viewing area's lower corners.
DECOR_LEFT = (171, 606, 201, 92)
DECOR_RIGHT = (673, 676, 179, 22)

# Every overlay: file name, rectangle and the lit subject's name.
OVERLAYS = ([(name + "_lit.png", rect, name) for name, _, rect in MENU_WORDS] +
            [(name + "_lit.png", rect, name) for name, rect, _ in BUTTONS] +
            [("repeat_on.png", REPEAT[1], REPEAT[0]),
             ("exit_lit.png", EXIT_SPOT[1], EXIT_SPOT[0]),
             ("about_spot_lit.png", ABOUT_SPOT[1], ABOUT_SPOT[0])])
