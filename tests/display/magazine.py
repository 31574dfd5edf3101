# SPDX-License-Identifier: GPL-2.0-or-later
"""The real magazine program for the display tests: magazine folders to run it on, the program
itself on a display, the screens the magazine composes (headless, from the same code) to hold
the real screen against, and the places of the skin that the tests point at and look at."""
import os
import shutil
import subprocess
import time

import numpy as np
from PIL import Image

from xdisplay import Failure, default_signals, wait_for

# Places on the 1024x768 screen (left, top, right, bottom; right and bottom exclusive).
VIEWER = (171, 173, 852, 698)   # the viewing area: INFO and ASCII pages, menus, the picture box
LIST = (862, 186, 992, 366)     # the file list window
TITLE = (100, 698, 950, 711)    # the title line of the playing track
SCREEN = (0, 0, 1024, 768)
# What lights under the pointer: the menu words, the exit spot, the about spot, the player
# buttons.
HOVER = [(278, 160, 531, 173), (219, 693, 278, 727), (5, 582, 110, 699), (495, 711, 637, 741)]

# Points: (x, y).
WORDS = {"ASCII": (309, 166), "MUSIC": (375, 166), "HIRES": (441, 166), "INFO": (502, 166)}
EXIT_SPOT = (248, 710)
PARK = (1010, 740)  # nothing lights here
PAGE_THUMB_X = 856
LIST_THUMB_X = 996


def category_row(i):
    return (200, 200 + 32 * i)


def file_line(i):
    return (880, 200 + 13 * i)


def region(image, rect):
    left, top, right, bottom = rect
    return image[top:bottom, left:right]


def differing(a, b, rect=SCREEN, ignore=()):
    """How many pixels of rect differ between two screens, leaving out the rects `ignore`."""
    left, top, right, bottom = rect
    diff = np.any(region(a, rect) != region(b, rect), axis=2)
    for il, it, ir, ib in ignore:
        diff[max(0, it - top):max(0, ib - top), max(0, il - left):max(0, ir - left)] = False
    return int(diff.sum())


def save_png(image, path):
    Image.fromarray(image).save(path)


def load_png(path):
    return np.asarray(Image.open(path).convert("RGB"))


class Build:
    """A build folder: the program, its sample magazine and the test helpers."""

    def __init__(self, path):
        self.path = os.path.abspath(path)
        self.exe = os.path.join(self.path, "bin", "quartzwell")
        self.sample = os.path.join(self.path, "bin")
        self.reference_exe = os.path.join(self.path, "tests", "qw_display_reference")
        self.hostile_exe = os.path.join(self.path, "tests", "qw_hostile_magazine")
        for need in (self.exe, os.path.join(self.sample, "quartzwell.png"), self.reference_exe,
                     self.hostile_exe):
            if not os.path.exists(need):
                raise SystemExit(f"display tests: {need} is missing (build the project first)")
        self.sanitized = "QW_SANITIZE:BOOL=ON" in open(os.path.join(self.path, "CMakeCache.txt")).read()


def make_magazine(build, folder, info_page="sample", mag=None):
    """A magazine folder with its own copy of the program (the program reads the folder it
    lies in). info_page: "sample" (the sample's INFO page), None (none) or bytes. mag: a MAG
    folder to link to (default the sample's), or None to leave MAG out for the caller."""
    os.makedirs(folder)
    shutil.copy2(build.exe, os.path.join(folder, "quartzwell"))
    if info_page == "sample":
        shutil.copy2(os.path.join(build.sample, "quartzwell.png"), folder)
    elif info_page is not None:
        with open(os.path.join(folder, "quartzwell.png"), "wb") as f:
            f.write(info_page)
    if mag != "none":
        os.symlink(mag or os.path.join(build.sample, "MAG"), os.path.join(folder, "MAG"))
    return folder


class Reference:
    """The screens the magazine composes headless over the same folder, for the same input."""

    def __init__(self, build, work, folder, commands, no_sound=False):
        out = os.path.join(work, "reference-" + os.path.basename(folder.rstrip("/")))
        os.makedirs(out, exist_ok=True)
        script, names = [], []
        for c in commands:
            if c.startswith("save "):
                names.append(c[5:])
                script.append(f"save {os.path.join(out, c[5:])}.png")
            else:
                script.append(c)
        argv = [build.reference_exe, folder] + (["--no-sound"] if no_sound else [])
        done = subprocess.run(argv, input="\n".join(script) + "\n", capture_output=True,
                              text=True, timeout=600)
        if done.returncode != 0:
            raise Failure(f"the reference screens failed: {done.stderr.strip()[-500:]}")
        self.screens = {n: load_png(os.path.join(out, n + ".png")) for n in names}
        self.boxes, self.texts = [], []  # each "box" command's window, and its message
        for line in done.stdout.splitlines():
            parts = line.split(" ", 5)
            if parts[:1] == ["box"]:
                self.boxes.append(None if parts[1] == "none" else tuple(map(int, parts[1:5])))
                self.texts.append(parts[5] if len(parts) > 5 else "")

    def __getitem__(self, name):
        return self.screens[name]


def find_box(screen, template):
    """Where a message box (a window with a caption bar, as composed headless) lies on the
    screen, pixel for pixel: (left, top), or None."""
    mask = np.all(screen == template[2, 2], axis=2)  # the caption bar's colour
    # The bar's top-left pixel is the box's (2, 2): try each pixel of that colour with none of
    # it to its left or above.
    corner = mask.copy()
    corner[:, 1:] &= ~mask[:, :-1]
    corner[1:, :] &= ~mask[:-1, :]
    h, w = template.shape[:2]
    for y, x in zip(*np.nonzero(corner)):
        top, left = int(y) - 2, int(x) - 2
        if top < 0 or left < 0 or top + h > screen.shape[0] or left + w > screen.shape[1]:
            continue
        if np.array_equal(screen[top:top + h, left:left + w], template):
            return left, top
    return None


class Program:
    """The real program on a display, started as a person starts it."""

    def __init__(self, server, exe, work, env=None, name="quartzwell", command=None):
        """command: how to start it, when not by running exe itself (a program in a chroot)."""
        self.server, self.exe = server, exe
        self.out = os.path.join(work, f"{name}.stdout")
        self.err = os.path.join(work, f"{name}.stderr")
        full_env = server.env()
        full_env.setdefault("SDL_AUDIODRIVER", "dummy")
        full_env["QW_TRACE_STARTUP"] = "1"  # a line on stderr once the first frame is presented
        full_env.update(env or {})
        with open(self.out, "w") as out, open(self.err, "w") as err:
            self.proc = subprocess.Popen(command or [exe],
                                         cwd=None if command else os.path.dirname(exe),
                                         env=full_env,
                                         stdout=out, stderr=err, stdin=subprocess.DEVNULL,
                                         preexec_fn=default_signals)
        self.started = time.monotonic()

    @property
    def pid(self):
        return self.proc.pid

    def stderr_text(self):
        with open(self.err, errors="replace") as f:
            return f.read()

    def log_tail(self, chars=1500):
        return self.stderr_text()[-chars:].strip()

    def alive(self):
        return self.proc.poll() is None

    def check_alive(self, doing):
        if not self.alive():
            raise Failure(f"the program ended (code {self.proc.returncode}) {doing}: "
                          f"{self.log_tail()}")

    def wait_first_frame(self, timeout):
        def presented():
            self.check_alive("before its first frame")
            return "first-frame" in self.stderr_text()
        wait_for(presented, timeout, "the program's first presented frame")

    def window(self, timeout):
        """The program's window once it is mapped and viewable."""
        out = self.server.xdotool("search", "--sync", "--onlyvisible", "--pid", self.pid,
                                  timeout=timeout)
        return int(out.split()[0])

    def wait_exit(self, timeout, doing):
        try:
            return self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            self.kill()
            raise Failure(f"the program was still running {timeout:.0f} s after {doing}")

    def kill(self):
        if self.alive():
            self.proc.kill()
            self.proc.wait()
