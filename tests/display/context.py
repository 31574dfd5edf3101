# SPDX-License-Identifier: GPL-2.0-or-later
"""What every real-display case works with: its X servers and programs, the program's screen
as the display shows it, the pointer, and the markers that show input has been handled."""
import os
import shutil

import numpy as np

from magazine import (EXIT_SPOT, PARK, WORDS, Program, category_row, differing, file_line,
                      save_png)
from xdisplay import Failure, XServer, wait_for

T_START = 120  # start-up to the first frame, sanitized and on a busy machine
T_UI = 60      # a reaction to input
DESKTOP = (1920, 1080, 0, 0)
SWITCHED = (1024, 768, 0, 0)


class Context:
    """One case's X servers, programs, work folder and evidence."""

    def __init__(self, build, name, work):
        self.build, self.name, self.work = build, name, work
        self.servers, self.programs = [], []
        self.last = {}  # label -> image, kept when the case fails

    def note(self, text):
        print(f"  {self.name}: {text}", flush=True)

    def server(self, kind, openbox=False):
        if kind == "xorg":
            s = XServer.xorg_dummy(self.work)
        else:
            w, h = kind
            s = XServer.xvfb(self.work, w, h)
        self.servers.append(s)
        s.start()
        if openbox:
            s.start_openbox()
        return s

    def program(self, server, exe=None, env=None):
        p = Program(server, exe or self.build.exe, self.work, env,
                    name=f"quartzwell-{len(self.programs)}")
        self.programs.append(p)
        return p

    def cleanup(self):
        for p in self.programs:
            p.kill()
        for s in self.servers:
            s.stop()

    # --- the screen as the program draws it ---------------------------------------------

    def view(self, server):
        """The program's 1024x768 screen as the display shows it: the screen itself, or the
        letterboxed picture scaled back (each program pixel read where the scaling put it)."""
        shot = server.xlib.screenshot()
        self.last["screen"] = shot
        h, w = shot.shape[:2]
        if (w, h) == (1024, 768):
            return shot
        left, top, dw, dh = letterbox(w, h)
        xs = left + -(-np.arange(1024) * dw // 1024)
        ys = top + -(-np.arange(768) * dh // 768)
        return shot[ys][:, xs]

    def to_screen(self, server, point):
        w, h = server.xlib.root_size()
        if (w, h) == (1024, 768):
            return point
        left, top, dw, dh = letterbox(w, h)
        # The middle of the screen pixels the program maps back to the point (it rounds down).
        place = lambda v, d, size: (-(-v * d // size) + -(-(v + 1) * d // size) - 1) // 2
        return (left + place(point[0], dw, 1024), top + place(point[1], dh, 768))

    def wait_view(self, server, program, expected, rect, what, ignore=(), timeout=T_UI):
        """Waits until rect of the program's screen is pixel for pixel the expected one."""
        self.last["expected"] = expected
        state = {}

        def shown():
            if program:
                program.check_alive(f"while waiting for {what}")
            state["diff"] = differing(self.view(server), expected, rect, ignore)
            return state["diff"] == 0
        try:
            wait_for(shown, timeout, what)
        except Failure as e:
            raise Failure(f"{e} ({state.get('diff')} pixels still differ)")

    def move(self, server, point):
        x, y = self.to_screen(server, point)
        server.xdotool("mousemove", x, y)

    def click(self, server, point, button=1):
        # The pointer arrives first, as a hand brings it: the word under it lights, then the
        # press lands on the lit word.
        x, y = self.to_screen(server, point)
        server.xdotool("mousemove", x, y, "click", button)

    def keep_evidence(self):
        folder = os.path.join(self.build.path, "display-artifacts", self.name)
        shutil.rmtree(folder, ignore_errors=True)
        os.makedirs(folder)
        for label, image in self.last.items():
            save_png(image, os.path.join(folder, f"{label}.png"))
        for name in os.listdir(self.work):
            if name.endswith((".log", ".stderr", ".stdout")):
                shutil.copy2(os.path.join(self.work, name), folder)
        return folder


def letterbox(w, h):
    """Where the backend puts the 1024x768 picture on a w x h screen: scaled to fit, centred."""
    dw, dh = w, w * 768 // 1024
    if dh > h:
        dh, dw = h, h * 1024 // 768
    return (w - dw) // 2, (h - dh) // 2, dw, dh


def parked(commands):
    """Reference commands with the pointer parked before each save, as the real run does."""
    out = []
    for c in commands:
        if c.startswith("save "):
            out.append(f"move {PARK[0]} {PARK[1]}")
        out.append(c)
    return out


def pt(point):
    return f"{point[0]} {point[1]}"


# The road through the sample magazine: MUSIC, its Chiptune category, its third track.
SAMPLE_ROAD = ["save start", f"click {pt(WORDS['MUSIC'])}", "save menu",
               f"click {pt(category_row(1))}", "save list", f"click {pt(file_line(2))}",
               "save title"]

# The sample's HIRES category "landscapes" (the second row) holds one picture of each format the
# magazine shows, and the road that opens each in turn.
PICTURES = ["Aurora.png", "castle.wmf", "dusk.bmp", "graveyard.jpg", "nightlake.emf",
            "quartz.ico"]
HIRES_ROAD = ([f"click {pt(WORDS['HIRES'])}", f"click {pt(category_row(1))}", "save hires-list"]
              + [c for i in range(len(PICTURES)) for c in (f"click {pt(file_line(i))}",
                                                             f"save picture-{i}")])


def leave_by_exit_spot(ctx, server, program, spot=EXIT_SPOT):
    ctx.click(server, spot)
    code = program.wait_exit(T_UI, "a click on the exit spot")
    if code != 0:
        raise Failure(f"the exit spot ended the program with code {code}: {program.log_tail()}")


# Reference commands that save the menu words as each marker leaves them.
MARKER_COMMANDS = [f"move {pt(WORDS['MUSIC'])}", "save lit-MUSIC", f"move {pt(WORDS['INFO'])}",
                   "save lit-INFO", f"move {pt(PARK)}", "save unlit"]
WORDS_ROW = (278, 160, 531, 173)


def markers(ctx, server, program, ref, what, watch=None, check=None):
    """Moves the pointer onto MUSIC, off the words and onto INFO, waiting each time until the
    words show it. Events are handled in order, so by then everything sent before has been
    handled. watch(view) runs at every look, check(view) once each marker shows."""
    for point, look in ((WORDS["MUSIC"], "lit-MUSIC"), (PARK, "unlit"),
                        (WORDS["INFO"], "lit-INFO")):
        ctx.move(server, point)

        def shown():
            view = ctx.view(server)
            if watch:
                watch(view)
            return differing(view, ref[look], WORDS_ROW) == 0
        wait_for(shown, T_UI, f"the menu words to answer the pointer after {what}")
        if check:
            check(ctx.view(server))
    ctx.move(server, PARK)
