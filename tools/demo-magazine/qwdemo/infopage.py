# SPDX-License-Identifier: GPL-2.0-or-later
"""The INFO page: what the magazine is and how to use it."""

from . import asciiart as art
from .page import ACCENT, ART, DIM, HEADING, KEY, TITLE, Page

COLS = 80
WIDTH_PX = 671  # 10 px of the 681 px viewing area stay black on its left


def info_page():
    p = Page(COLS)
    p.blank()
    top, bottom = art.block_letters("QUARTZ", 17), art.block_letters("WELL", 17)
    shift = " " * ((max(map(len, top)) - max(map(len, bottom))) // 2)
    p.block(art.frame(top + [shift + line for line in bottom], "double", 2), TITLE)
    p.blank()
    p.block(["a disk magazine of ascii art, tracked music and pictures",
             "issue one  *  made entirely by code"], DIM)
    p.blank()
    p.block(art.moon(50, 21), ART)
    p.blank()
    p.heading("WELCOME")
    p.blank()
    p.paragraph("Welcome to Quartzwell, a magazine you read full screen. Everything in it "
                "sits in folders beside the program: tall ASCII-art pages, tracker modules "
                "and MP3s, and pictures. Music starts at once and keeps playing while you "
                "browse; this page is the INFO section, and you are scrolling it now.")
    p.blank()
    p.heading("THE MENU")
    p.blank()
    p.paragraph("Four words sit at the top of the viewing area. Point at one and it lights "
                "up; click it to open that section.")
    p.blank()
    p.keys([("ASCII", "pages of character art, scrolled in the viewing area"),
            ("MUSIC", "tracker modules and MP3 files, played in the background"),
            ("HIRES", "pictures, shown in a framed box or full screen"),
            ("INFO", "this page, whenever you want it back")])
    p.blank()
    p.heading("CATEGORIES AND FILES")
    p.blank()
    p.paragraph("ASCII, MUSIC and HIRES open a list of categories drawn in gothic letters. "
                "Click a category to list its files at the right of the viewing area, "
                "twelve at a time. When a category holds more than twelve files, drag the "
                "small thumb beside the list to scroll it. Click a file name to open it: the "
                "line you picked turns red.")
    p.blank()
    p.keys([("in MUSIC", "the clicked track starts playing"),
            ("in ASCII", "the page opens in the viewing area (PNG pages only)"),
            ("in HIRES", "the picture appears in the box")])
    p.blank()
    p.heading("READING A PAGE")
    p.blank()
    p.paragraph("Pages like this one are taller than the screen. Scroll them with any of "
                "these:")
    p.blank()
    p.keys([("mouse wheel", "60 pixels a notch, up or down"),
            ("Page Up / Page Down", "a bigger jump"),
            ("Up / Down arrows", "hold one down: the page starts slowly and speeds up "
                                 "the longer you hold it"),
            ("the thumb", "drag the small thumb right of the viewing area")])
    p.blank()
    p.heading("PICTURES")
    p.blank()
    p.paragraph("A picture is shown in a box inside the viewing area; a big one is cut to "
                "the box, a small one sits in its middle.")
    p.blank()
    p.keys([("click the box", "full screen, on black"),
            ("click again", "back to the magazine"),
            ("Up / Down arrows", "the previous or next picture of the category, round "
                                 "and round; the red line in the list follows")])
    p.blank()
    p.heading("THE PLAYER")
    p.blank()
    p.paragraph("The player bar under the viewing area drives the music. When a track ends "
                "the next one starts by itself.")
    p.blank()
    p.keys([("|<<  previous", "the track before this one"),
            ("  >  play", "start the current track again from the top"),
            (" ||  pause", "hold the music; click it again to go on from there"),
            ("  #  stop", "silence"),
            (">>|  next", "the following track"),
            ("  R  repeat", "click the small R spot to light it: the current track "
                            "then plays again and again; click the lit R to switch it "
                            "off")])
    p.blank()
    p.paragraph("The title line under the bar shows the category, a dash and the title: "
                "the title stored in a module, or the ID3v1 title of an MP3.")
    p.blank()
    p.heading("LEAVING, AND WHO MADE THIS")
    p.blank()
    p.keys([("the white bird", "at the lower left: click it to leave the magazine"),
            ("the grave marker", "with the crow, at the lower left: opens the about "
                                 "box; click the box to close it")])
    p.blank()
    p.block(art.CROW, ART)
    p.blank()
    p.heading("WHAT IS IN THIS ISSUE")
    p.blank()
    p.keys([("MUSIC / ambient", "slow pieces: pads, bells and echoes"),
            ("MUSIC / Chiptune", "square waves and fast arpeggios"),
            ("MUSIC / tracked", "drums, bass and a lead, tracker style"),
            ("ASCII / Gothic", "a castle, a skull and a wide moonlit page"),
            ("ASCII / logos", "lettering, frames and a bare tree"),
            ("HIRES / Fractals", "the Mandelbrot set, a Julia set, a plasma"),
            ("HIRES / landscapes", "night and dusk scenes, vector drawings, an icon")],
           width=20)
    p.blank()
    p.paragraph("Every module, MP3, page and picture here was composed, synthesised or "
                "drawn by a program written for this magazine. One picture in Fractals is "
                "broken on purpose, to show what happens then.")
    p.blank()
    p.heading("MAKE YOUR OWN ISSUE")
    p.blank()
    p.paragraph("A magazine is a folder tree beside the program; add or replace files and "
                "start the program again:")
    p.blank()
    p.block(art.frame([
        "quartzwell            the program",
        "quartzwell.png        this INFO page",
        "MAG/MUSIC/<category>/ modules (mod xm s3m it ...) and .mp3",
        "MAG/ASCII/<category>/ pages: PNG, up to 671 pixels wide",
        "MAG/HIRES/<category>/ png jpg jpeg bmp ico wmf emf",
    ], "single"), KEY, centred=True)
    p.blank()
    p.paragraph("Categories are listed in alphabetical order with capitals and small "
                "letters counting the same, and so are files.")
    p.blank(2)
    p.block(art.frame(["thanks for reading  *  see you in issue two"], "double"), HEADING)
    p.blank()
    p.block(art.CANDLE, ACCENT)
    return p.render(WIDTH_PX)
