# SPDX-License-Identifier: GPL-2.0-or-later
"""Random real input over a magazine: moves, presses with every button, drags, wheel notches
and keys, then whatever it left open is closed and the program must leave by the exit spot."""
import os
import random
import shutil
import subprocess
import time

import numpy as np

from context import DESKTOP, SWITCHED, T_START, T_UI, leave_by_exit_spot, parked, pt
from magazine import (EXIT_SPOT, PARK, WORDS, Reference, category_row, differing, file_line,
                      make_magazine)
from xdisplay import Failure, Skip, wait_for


def random_run(ctx, folder, kind, openbox, label):
    seconds = float(os.environ.get("QW_DISPLAY_RANDOM_SECONDS", "90"))
    seed = int(os.environ.get("QW_DISPLAY_SEED", random.randrange(1 << 30)))
    ref = Reference(ctx.build, ctx.work, folder, parked(["save start"]) + [
        f"move {pt(EXIT_SPOT)}", "save exitlit", f"move {pt(PARK)}", "click 57 640", "box",
        "save about"])
    try:
        server = ctx.server(kind, openbox=openbox)
    except Skip as e:
        ctx.note(f"no Xorg here ({e}); the run goes on Xvfb, without a mode switch")
        kind, server = (1024, 768), ctx.server((1024, 768))
    ctx.note(f"{seconds:.0f} s of random input over the {label} magazine, seed {seed} "
             f"(QW_DISPLAY_SEED={seed} replays it)")
    program = ctx.program(server, os.path.join(folder, "quartzwell"))
    program.wait_first_frame(T_START)
    if kind == "xorg":
        wait_for(lambda: server.mode() == SWITCHED, T_UI, "the display to switch to 1024x768")
    rng = random.Random(seed)
    end = time.monotonic() + seconds
    actions = 0
    while time.monotonic() < end:
        batch = random_batch(rng)
        actions += sum(1 for a in batch if a in ("mousemove", "click", "key", "mousedown"))
        server.xdotool(*batch, timeout=120)
        program.check_alive(f"during random input (seed {seed})")
    server.xdotool("mouseup", 1, "mouseup", 2, "mouseup", 3, check=False)
    ctx.note(f"{actions} inputs sent")
    close_and_exit(ctx, server, program, ref)
    if kind == "xorg":
        wait_for(lambda: server.mode() == DESKTOP, T_UI, "the desktop mode after the exit")


RANDOM_KEYS = ["Up", "Down", "Up", "Down", "Prior", "Next", "Home", "End", "Left", "Right",
               "space", "Return", "Escape", "Tab", "BackSpace", "a", "q", "z", "1", "F5",
               "KP_Up", "KP_Down", "KP_Next", "KP_Prior", "KP_5", "Num_Lock", "Menu",
               "Insert", "Delete", "comma", "slash"]
# Points where the magazine reacts: words, menu rows, file lines, thumbs, player buttons, the
# picture box, the about spot.
HOT = ([WORDS[w] for w in WORDS] + [category_row(i) for i in range(5)] +
       [file_line(i) for i in range(13)] + [(856, 190), (996, 195), (512, 388), (57, 640)] +
       [(507 + 25 * i, 726) for i in range(6)] + [(629, 726)])


def random_point(rng):
    if rng.random() < 0.6:
        x, y = rng.choice(HOT)
        x, y = x + rng.randint(-4, 4), y + rng.randint(-3, 3)
    else:
        x, y = rng.randrange(1024), rng.randrange(768)
    if 210 <= x <= 285 and 685 <= y <= 735:  # the exit spot ends the run: only at the end
        y -= 60
    return x, y


def random_batch(rng, size=25):
    """One xdotool command line of random input: moves, clicks with every button, drags,
    wheel notches, key taps and holds."""
    out = []
    for _ in range(size):
        r = rng.random()
        x, y = random_point(rng)
        if r < 0.25:
            out += ["mousemove", x, y]
        elif r < 0.50:
            out += ["mousemove", x, y, "click", rng.choice([1, 1, 1, 2, 3, 8, 9])]
        elif r < 0.60:
            button = rng.choice([1, 1, 2, 3])
            out += ["mousemove", x, y, "mousedown", button]
            for _ in range(rng.randint(1, 6)):
                x, y = random_point(rng)
                out += ["mousemove", x, y, "sleep", "0.02"]
            out += ["mouseup", button]
        elif r < 0.70:
            out += ["mousemove", x, y, "click", "--repeat", rng.randint(1, 5), rng.choice([4, 5])]
        elif r < 0.92:
            out += ["key", rng.choice(RANDOM_KEYS)]
        else:
            key = rng.choice(["Up", "Down", "KP_Down", "Next"])
            out += ["keydown", key, "sleep", f"{rng.uniform(0.1, 1.0):.2f}", "keyup", key]
        out += ["sleep", f"{rng.uniform(0.0, 0.08):.3f}"]
    return [str(a) for a in out]


CAPTION_BAR = np.array([0x0A, 0x24, 0x6A], np.uint8)


def close_and_exit(ctx, server, program, ref):
    """Closes whatever the random input left open (message boxes, the about box, the
    full-screen view), returns to the INFO page and leaves by the exit spot: the program must
    answer all along."""
    # Corners that only the full-screen view changes (a long title line crosses the screen
    # in rows 698 to 710).
    corners = [(0, 0, 160, 140), (880, 715, 1024, 768)]
    about = ref.boxes[0]
    # After a picture fails to load the box keeps the size of the picture it held, which may
    # reach over the exit spot; INFO hides the box and the menu. The spot is looked at below
    # the title line, which a long title stretches over its top rows.
    spot, lit = (EXIT_SPOT[0], 720), (219, 712, 278, 727)
    info_pressed = False
    deadline = time.monotonic() + 4 * T_UI
    while time.monotonic() < deadline:
        program.check_alive("while closing what the random input opened")
        view = ctx.view(server)
        if np.all(view == CAPTION_BAR, axis=2).sum(axis=1).max() >= 60:
            server.xdotool("key", "Return")  # a message box
        elif about and differing(view, ref["about"], (about[0], about[1], about[0] + about[2],
                                                      about[1] + about[3])) == 0:
            ctx.click(server, (about[0] + about[2] // 2, about[1] + about[3] // 2))
        elif any(differing(view, ref["start"], c) for c in corners):
            ctx.click(server, PARK)  # the full-screen view
        elif not info_pressed:
            ctx.click(server, WORDS["INFO"])
            info_pressed = True
            continue
        elif differing(view, ref["exitlit"], lit) == 0:
            leave_by_exit_spot(ctx, server, program, spot)
            return
        else:
            # Events are handled in order: the spot lights once everything sent before is
            # handled, unless a box the INFO page brought is open (seen at the next look).
            ctx.move(server, spot)
            continue
        wait_for(lambda: not np.array_equal(ctx.view(server), view), T_UI,
                 "the screen to answer the key or click that closes what is open")
    raise Failure("the random input left something open that would not close, or the exit "
                  "spot would not light under the pointer")


def case_random_sample(ctx):
    """Random input over the sample magazine, on a switching display with a window manager."""
    folder = make_magazine(ctx.build, os.path.join(ctx.work, "sample"))
    random_run(ctx, folder, "xorg", True, "sample")


def case_random_hostile(ctx):
    """Random input over a magazine of damaged, empty, mislabelled and oddly named files, on a
    switching display without a window manager."""
    mag = os.path.join(ctx.work, "hostile")
    here = os.path.dirname(os.path.abspath(__file__))
    corpus = os.environ.get("QW_CORPUS_DIR",
                            os.path.join(here, "..", "..", "..", "shared", "corpus"))
    env = dict(os.environ, TMPDIR=ctx.work)
    done = subprocess.run([ctx.build.hostile_exe, mag, "20000", corpus], env=env,
                          capture_output=True, text=True, timeout=600)
    if done.returncode != 0:
        raise Failure(f"the hostile magazine could not be written: {done.stderr.strip()}")
    for line in done.stdout.splitlines():
        ctx.note(line)
    shutil.copy2(ctx.build.exe, os.path.join(mag, "quartzwell"))
    random_run(ctx, mag, "xorg", False, "hostile")
