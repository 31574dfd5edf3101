#!/usr/bin/python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""Process start to first presented frame: the Windows edition under Wine against the Linux
program, and a minimal SDL program cross-built for Windows (bench/minimal_sdl.c, against the
same SDL from the Windows libraries' prefix) under Wine too: what Wine itself takes to start a
process that opens one window and presents one frame, and the same built to report on entering
main (what Wine takes before SDL does anything). All on one X server with SDL's dummy sound
driver, starts interleaved.

    bench/wine-first-frame.py BUILD_DIR WIN64_BUILD_DIR [STARTS] [--before=OLD_WIN64_BUILD_DIR]
                              [--xorg]

The server is a 1024x768 Xvfb, where the magazine's mode is the desktop's; with --xorg, Xorg's
dummy driver at 1920x1080, where each start really switches to 1024x768 (the desktop's mode is
set back after each start). A private Wine prefix is made first (not timed), and its Wine server
is kept running between the starts, as it is on a reader's desktop. Prints each side's runs,
the medians, the magazines' mode switches and the ratios; with --before, an older Windows
build's starts interleaved with the others as well.
"""
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "display"))
from xdisplay import XServer  # noqa: E402

MINGW = "x86_64-w64-mingw32-gcc-posix"


def first_frame_ms(command, env, cwd):
    """(ms to the first frame, ms of it the mode switch took)"""
    started = time.time_ns()
    with tempfile.TemporaryFile("w+") as err:
        proc = subprocess.Popen(command, cwd=cwd, env=env, stdout=subprocess.DEVNULL,
                                stderr=err, stdin=subprocess.DEVNULL)
        try:
            deadline = time.monotonic() + 120
            while time.monotonic() < deadline:
                err.seek(0)
                for line in err.read().splitlines():
                    if line.startswith("first-frame-realtime-ns"):
                        fields = line.split()
                        return (int(fields[1]) - started) / 1e6, int(fields[3]) / 1e6
                if proc.poll() is not None:
                    err.seek(0)
                    raise SystemExit(f"{command[-1]} ended before its first frame (status "
                                     f"{proc.returncode}): {err.read()[-500:]}")
                time.sleep(0.002)
            raise SystemExit(f"{command[-1]}: no first frame in 120 s")
        finally:
            proc.kill()
            proc.wait()


def windows_prefix(win):
    """The Windows libraries the build was made against (its CMake cache)."""
    with open(os.path.join(win, "CMakeCache.txt")) as f:
        found = re.search(r"^QW_WIN64_PREFIX:PATH=(.*)$", f.read(), re.M)
    if not found:
        raise SystemExit(f"{win} is not a Windows build (no QW_WIN64_PREFIX in its cache)")
    return found.group(1)


def build_minimal(win, work, name, *defines):
    """bench/minimal_sdl.c for Windows, linked as the program links SDL (statically, the C
    runtime of the toolchain linked in)."""
    prefix = windows_prefix(win)
    exe = os.path.join(work, name)
    subprocess.run([MINGW, "-O2", *defines, "-o", exe, os.path.join(HERE, "minimal_sdl.c"),
                    f"-I{prefix}/include/SDL2", "-Dmain=SDL_main", f"-L{prefix}/lib",
                    "-mwindows", "-lmingw32", "-lSDL2main", "-lSDL2", "-lm", "-luser32",
                    "-lgdi32", "-lwinmm", "-limm32", "-lole32", "-loleaut32", "-lversion",
                    "-luuid", "-ladvapi32", "-lsetupapi", "-lshell32", "-ldinput8",
                    "-static-libgcc", "-Wl,-Bstatic", "-lwinpthread", "-Wl,-Bdynamic", "-s"],
                   check=True)
    return exe


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    before = [a.split("=", 1)[1] for a in sys.argv[1:] if a.startswith("--before=")][-1:]
    xorg = "--xorg" in sys.argv[1:]
    if len(args) < 2:
        raise SystemExit(__doc__)
    build, win = os.path.abspath(args[0]), os.path.abspath(args[1])
    starts = int(args[2]) if len(args) > 2 else 7
    work = tempfile.mkdtemp(prefix="qw-wine-bench-")
    minimal = build_minimal(win, work, "minimal_sdl.exe")
    at_main = build_minimal(win, work, "minimal_sdl_main.exe", "-DREPORT_AT_MAIN")
    server = (XServer.xorg_dummy(work) if xorg else XServer.xvfb(work, 1024, 768)).start()
    desktop = server.mode()
    output = re.search(r"^(\S+) connected", server.run("xrandr", "--current"), re.M).group(1)
    size_mm = re.search(r"dimensions: +\d+x\d+ pixels \((\d+x\d+) millimeters\)",
                        server.run("xdpyinfo")).group(1)
    env = dict(server.env(), SDL_AUDIODRIVER="dummy", QW_TRACE_STARTUP="1",
               WINEPREFIX=os.path.join(work, "prefix"), WINEDEBUG="-all",
               WINEDLLOVERRIDES="mscoree,mshtml=")
    sides = [("linux", [os.path.join(build, "bin", "quartzwell")], os.path.join(build, "bin"))]
    for name, folder in [("wine", win)] + [("before", os.path.abspath(b)) for b in before]:
        sides.append((name, ["wine", os.path.join(folder, "bin", "quartzwell.exe")],
                      os.path.join(folder, "bin")))
    sides.append(("minimal", ["wine", minimal], work))
    sides.append(("main", ["wine", at_main], work))

    def start(command, cwd):
        timed = first_frame_ms(command, env, cwd)
        # A killed program leaves a switched display switched: the next starts from the desktop,
        # its size in millimetres as well (switching there and back shrinks it, until Wine's
        # switch asks for a size of 0 mm, which the server refuses).
        if server.mode() != desktop:
            server.run("xrandr", "--output", output, "--mode", f"{desktop[0]}x{desktop[1]}",
                       "--fbmm", size_mm)
        return timed

    try:
        subprocess.run(["wineboot", "-i"], env=env, check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        wineserver = subprocess.Popen(["wineserver", "-p"], env=env)  # kept between starts
        # Wine's own first start of each program in the prefix, not timed.
        for _, command, cwd in sides[1:]:
            start(command, cwd)
        runs = {name: [] for name, _, _ in sides}
        for _ in range(starts):
            for name, command, cwd in sides:
                runs[name].append(start(command, cwd))
        median = {n: statistics.median(t for t, _ in v) for n, v in runs.items()}
        switch = {n: statistics.median(s for _, s in v) for n, v in runs.items()}
        labels = {"linux": "the Linux program", "wine": "the Windows edition under Wine",
                  "before": "the older Windows build under Wine",
                  "minimal": "minimal SDL program under Wine",
                  "main": "the same, to its main (Wine's process start, SDL's DLLs loaded)"}
        print(f"on {'Xorg dummy, desktop ' if xorg else 'Xvfb '}"
              f"{desktop[0]}x{desktop[1]}")
        for name, _, _ in sides:
            of = (f", mode switch {switch[name]:.1f} ms of it"
                  if name in ("linux", "wine", "before") else "")
            print(f"{labels[name]}: median {median[name]:.1f} ms{of} (runs: " +
                  " ".join(f"{t:.1f}" for t, _ in runs[name]) + ")")
        lm, wm, mm = median["linux"], median["wine"], median["minimal"]
        print(f"first frame: wine {wm:.1f} ms vs linux {lm:.1f} ms = {wm / lm:.2f}x "
              f"(budget 1.5x); minimal SDL under Wine {mm:.1f} ms = {mm / lm:.2f}x linux; "
              f"wine vs minimal SDL under Wine = {wm / mm:.2f}x; of the minimal program's "
              f"{mm:.1f} ms, {median['main']:.1f} ms before its main")
        if "before" in median:
            print(f"before: {median['before']:.1f} ms, now {wm:.1f} ms")
        subprocess.run(["wineserver", "-k"], env=env, check=False)
        wineserver.wait()
    finally:
        server.stop()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
