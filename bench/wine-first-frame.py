#!/usr/bin/python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""Process start to first presented frame: the Windows edition under Wine against the Linux
program, both on one Xvfb (1024x768, SDL's dummy sound driver), starts interleaved.

    bench/wine-first-frame.py BUILD_DIR WIN64_BUILD_DIR [STARTS]

A private Wine prefix is made first (not timed), and its Wine server is kept running between
the starts, as it is on a reader's desktop. Prints each side's runs, the medians and the ratio.
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time


def first_frame_ms(command, env, cwd):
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
                        return (int(line.split()[1]) - started) / 1e6
                if proc.poll() is not None:
                    raise SystemExit(f"{command[-1]} ended before its first frame")
                time.sleep(0.01)
            raise SystemExit(f"{command[-1]}: no first frame in 120 s")
        finally:
            proc.kill()
            proc.wait()


def main():
    build, win = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    starts = int(sys.argv[3]) if len(sys.argv) > 3 else 7
    work = tempfile.mkdtemp(prefix="qw-wine-bench-")
    read, write = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1024x768x24",
                             "-nolisten", "tcp"], pass_fds=(write,), stderr=subprocess.DEVNULL)
    os.close(write)
    display = ":" + os.read(read, 16).decode().strip()
    env = dict(os.environ, DISPLAY=display, SDL_AUDIODRIVER="dummy", QW_TRACE_STARTUP="1",
               WINEPREFIX=os.path.join(work, "prefix"), WINEDEBUG="-all",
               WINEDLLOVERRIDES="mscoree,mshtml=")
    try:
        subprocess.run(["wineboot", "-i"], env=env, check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        server = subprocess.Popen(["wineserver", "-p"], env=env)  # kept between the starts
        linux, wine = [], []
        first_frame_ms(["wine", os.path.join(win, "bin", "quartzwell.exe")], env,
                       os.path.join(win, "bin"))  # Wine's own first start of the prefix
        for _ in range(starts):
            linux.append(first_frame_ms([os.path.join(build, "bin", "quartzwell")], env,
                                        os.path.join(build, "bin")))
            wine.append(first_frame_ms(["wine", os.path.join(win, "bin", "quartzwell.exe")],
                                       env, os.path.join(win, "bin")))
        lm, wm = statistics.median(linux), statistics.median(wine)
        print("linux runs (ms): " + " ".join(f"{v:.1f}" for v in linux))
        print("wine runs (ms):  " + " ".join(f"{v:.1f}" for v in wine))
        print(f"first frame: wine {wm:.1f} ms vs linux {lm:.1f} ms = {wm / lm:.2f}x "
              f"(budget 1.5x)")
        subprocess.run(["wineserver", "-k"], env=env, check=False)
        server.wait()
    finally:
        xvfb.kill()
        xvfb.wait()


if __name__ == "__main__":
    main()
