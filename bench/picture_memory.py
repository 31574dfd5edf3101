#!/usr/bin/python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""Peak memory while stepping through 4000x3000 JPEGs: the magazine against feh, side by side.

    /usr/bin/python3 bench/picture_memory.py BUILD_DIR [ROUNDS] [--before=OTHER_BUILD_DIR]

On its own Xvfb (1024x768), with twelve 4000x3000 JPEGs of one colour each
(tests/display/pictures.py), interleaved ROUNDS times (default 3):
  - the magazine (BUILD_DIR/bin/quartzwell, SDL's dummy sound driver): HIRES, the category, the
    first picture; then Down, eleven times, each once the picture before it is on the screen;
  - feh full screen over the same files: Right, eleven times, in the same way;
  - with --before, the magazine of another build as well.
Prints each program's peak resident memory (VmHWM from /proc/PID/status) after the last step,
and the time from each key to the next picture on the screen (the middle of the screen polled
every 2 ms).
"""
import os
import shutil
import statistics
import subprocess
import sys
import time

from benchlib import peak_rss_mb, servers
from magazine import WORDS, Build, Program, category_row, file_line, make_magazine
from pictures import BigPictures
from xdisplay import wait_for

STEPS = 11
PARK = (1010, 740)


def click(server, point):
    server.xdotool("mousemove", *point, "click", "1")
    time.sleep(0.2)


def step_through(server, pictures, key, look):
    """Presses `key` STEPS times, each once the screen shows the picture before; returns the
    seconds from each press to the next picture."""
    shown = lambda: pictures.index(server.xlib.grab(*look))
    wait_for(lambda: shown() == 0, 60, "the first picture")
    code = server.xlib.keycode(key)
    times = []
    for i in range(1, STEPS + 1):
        sent = time.monotonic()
        server.xlib.tap(code)
        wait_for(lambda: shown() == i % pictures.count, 30, f"picture {i}", 0.002)
        times.append(time.monotonic() - sent)
        time.sleep(0.3)  # a reader's pace: the next picture may be read ahead meanwhile
    return times


def run_magazine(build, work, server, pictures, name):
    mag = os.path.join(work, name + "-MAG")
    os.makedirs(os.path.join(mag, "MUSIC"))
    os.makedirs(os.path.join(mag, "ASCII"))
    os.makedirs(os.path.join(mag, "HIRES"))
    os.symlink(pictures.folder, os.path.join(mag, "HIRES", "big"))
    folder = make_magazine(build, os.path.join(work, name), mag=mag)
    program = Program(server, os.path.join(folder, "quartzwell"), work, name=name)
    try:
        program.wait_first_frame(90)
        click(server, WORDS["HIRES"])
        click(server, category_row(0))
        click(server, file_line(0))
        server.xdotool("mousemove", *PARK)
        times = step_through(server, pictures, "Down", (496, 372, 32, 24))
        return peak_rss_mb(program.pid), times
    finally:
        program.kill()


def run_feh(work, server, pictures):
    files = sorted(os.path.join(pictures.folder, n) for n in os.listdir(pictures.folder))
    proc = subprocess.Popen(["feh", "--fullscreen", "--hide-pointer", *files], env=server.env(),
                            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    try:
        wait_for(lambda: pictures.index(server.xlib.grab(496, 372, 32, 24)) == 0, 60,
                 "feh's first picture")
        # No window manager gives feh the keyboard (the magazine before it took it, and its
        # window is gone): give it as a window manager would.
        window = server.xdotool("search", "--sync", "--onlyvisible", "--pid", proc.pid).split()[0]
        server.xdotool("windowfocus", "--sync", window)
        times = step_through(server, pictures, "Right", (496, 372, 32, 24))
        return peak_rss_mb(proc.pid), times
    finally:
        proc.kill()
        proc.wait()


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    before = next((Build(a.split("=", 1)[1]) for a in sys.argv[1:] if a.startswith("--before=")),
                  None)
    if not args:
        print(__doc__, file=sys.stderr)
        return 2
    build = Build(args[0])
    rounds = int(args[1]) if len(args) > 1 else 3
    if shutil.which("feh") is None:
        raise SystemExit("feh is not installed (Debian: feh)")
    got = {}
    with servers("picture-memory", sound=False) as (work, _, server):
        pictures = BigPictures(os.path.join(work, "pictures"))
        for r in range(rounds):
            kinds = ["quartzwell", "feh"] + (["before"] if before else [])
            if r % 2:
                kinds.reverse()
            for kind in kinds:
                if kind == "feh":
                    rss, times = run_feh(work, server, pictures)
                else:
                    rss, times = run_magazine(before if kind == "before" else build, work,
                                              server, pictures, f"{kind}{r}")
                got.setdefault(kind, []).append((rss, times))
                print(f"round {r + 1} {kind}: peak {rss:.1f} MB; key to picture median "
                      f"{statistics.median(times) * 1000:.1f} ms, worst {max(times) * 1000:.1f} ms",
                      flush=True)
    med = {k: (statistics.median(r for r, _ in v),
               statistics.median(t for _, ts in v for t in ts)) for k, v in got.items()}
    print("\nmedians:")
    for kind, (rss, step) in med.items():
        print(f"  {kind}: peak {rss:.1f} MB ({rss / med['feh'][0]:.2f}x feh); key to picture "
              f"{step * 1000:.1f} ms")
    return 0


if __name__ == "__main__":
    sys.exit(main())
