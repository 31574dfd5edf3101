#!/usr/bin/python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""How soon Pause, Stop, Play, Next and the end of a track are heard: measured on a recording.

    /usr/bin/python3 bench/music_reaction.py BUILD_DIR [REPEATS] [NAME=VALUE ...]

Runs BUILD_DIR/bin/quartzwell on its own Xvfb over a magazine of two tracker modules made here,
each one steady tone (518 Hz and 1036 Hz), playing through a private PulseAudio server whose
only output is a null sink (tests/display/sound_server.py). parec records the sink's monitor
into this script, which stamps every piece it reads; the earliest-arriving piece fixes when the
recording began (with the recorder asking for 10 ms pieces, that is within about 10 ms).
Buttons are pressed with XTest; the moment of a press is the moment its release is sent to the
X server. Per repeat (default 5): Pause (tone gone), Pause again (tone back), Stop (gone), Play
(back), Next (the other tone's first sound); then, on 2-second tracks, the gap between the
end of one track and the next one's first sound (the player moves on at its 100 ms tick).
Also counts the underruns the server logs for the program's stream while four busy loops per
core run for 20 s. NAME=VALUE pairs go into the program's environment.
"""
import ctypes
import fcntl
import os
import signal
import statistics
import struct
import subprocess
import sys
import threading
import time

import numpy as np

from benchlib import servers
from magazine import WORDS, Build, Program, category_row, file_line, make_magazine
from sound_server import SINK
from xdisplay import Xlib, wait_for

RATE = 44100
PLAY, PAUSE, STOP, NEXT = (532, 726), (557, 726), (582, 726), (607, 726)
# Each repeat's presses after the low tone has started, in order: the result's name and how it
# is printed, the button, what the recording must show after it, and the rest that follows.
PRESSES = [("pause", "Pause, tone gone", PAUSE, "silent", 0.5),
           ("resume", "Pause again, tone back", PAUSE, "sound", 0.7),
           ("stop", "Stop, tone gone", STOP, "silent", 0.5),
           ("play", "Play, tone back", PLAY, "sound", 0.7),
           ("next", "Next, the other tone", NEXT, "high", 0.7)]


def tone_module(title, wave_bytes, patterns):
    """A four-channel MOD holding one looped square wave, struck once and held: `wave_bytes`
    bytes a cycle (32: 518 Hz at C-3), `patterns` patterns of 64 rows at speed 3 (3.84 s each)."""
    half = wave_bytes // 2
    sample = bytes([0x60] * half + [0xA0] * half) * (2048 // wave_bytes)
    head = title.encode().ljust(20, b"\0")
    words = len(sample) // 2
    head += b"tone".ljust(22, b"\0") + struct.pack(">HBBHH", words, 0, 64, 0, words)
    head += (b"\0" * 22 + struct.pack(">HBBHH", 0, 0, 0, 0, 1)) * 30
    head += bytes([patterns, 127]) + bytes(range(patterns)).ljust(128, b"\0") + b"M.K."
    body = b""
    for p in range(patterns):
        rows = []
        for r in range(64):
            cells = [b"\0\0\0\0"] * 4
            if p == 0 and r == 0:
                cells[0] = bytes([0x00, 214, 0x1F, 0x03])  # sample 1 at C-3, speed 3
            rows.append(b"".join(cells))
        body += b"".join(rows)
    return head + body + sample


class StampedRecorder:
    """parec on the sink's monitor, read as it comes: samples plus when the recording began."""

    def __init__(self, sound):
        self.proc = subprocess.Popen(
            ["parec", "--raw", "--format=s16le", f"--rate={RATE}", "--channels=1",
             f"--device={SINK}.monitor", "--latency-msec=10"],
            env=sound.env(), stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
            stderr=subprocess.DEVNULL, bufsize=0)
        self.chunks, self.frames, self.start = [], 0, None
        self.lock = threading.Lock()
        self.thread = threading.Thread(target=self.read, daemon=True)
        self.thread.start()

    def read(self):
        while True:
            data = self.proc.stdout.read(4096)
            now = time.monotonic()
            if not data:
                return
            with self.lock:
                self.chunks.append(data)
                self.frames += len(data) // 2
                begun = now - self.frames / RATE
                self.start = begun if self.start is None else min(self.start, begun)

    def samples(self):
        with self.lock:
            data = b"".join(self.chunks)
            start = self.start
        return np.frombuffer(data[:len(data) - len(data) % 2], dtype="<i2"), start

    def stop(self):
        self.proc.terminate()
        self.proc.wait(10)


def first_index(seg, kind):
    """Where in `seg` the recording first shows `kind`: "silent" (10 ms of zeros begin),
    "sound" (a sample not zero), "low" or "high" (four cycles of that tone begin); or None."""
    if kind == "sound":
        found = np.flatnonzero(seg)
        return int(found[0]) if found.size else None
    if kind == "silent":
        run = RATE // 100
        counts = np.concatenate([[0], np.cumsum(seg != 0)])
        quiet = np.flatnonzero(counts[run:] - counts[:-run] == 0)
        return int(quiet[0]) if quiet.size else None
    rising = np.flatnonzero((seg[1:] > 0) & (seg[:-1] <= 0))
    period = np.diff(rising)
    ok = (period < 64) if kind == "high" else ((period >= 64) & (period < 110))
    for i in range(len(ok) - 3):
        if ok[i:i + 4].all():
            return int(rising[i])
    return None


def change_after(recorder, t, kind, timeout=2.0, before=0.1):
    """Seconds from `t` to the first `kind` (see first_index) in the recording, searching from
    `before` seconds before `t` up to `timeout` after it; None when it does not come."""
    def recorded():
        samples, start = recorder.samples()
        return start is not None and start + len(samples) / RATE > t + timeout
    wait_for(recorded, 30, "the recording to go on")
    samples, start = recorder.samples()
    i0 = max(0, int((t - before - start) * RATE))
    i1 = int((t + timeout - start) * RATE)
    found = first_index(samples[i0:i1], kind)
    return None if found is None else (i0 + found) / RATE + start - t


def logged_underruns(sound, offset):
    with open(sound.log, errors="replace") as f:
        f.seek(offset)
        return sum("nderrun" in line for line in f)


def reference_clicks(sound, recorder, count):
    """What the same measure gives for a plain low-latency player: pacat asking for 5 ms of
    buffering, sent a 20 ms tone at a known moment (silence before it, so its pace is the
    sink's). The recorder's own lead or lag shows in this figure as in every other."""
    pacat = subprocess.Popen(
        ["pacat", "--raw", "--format=s16le", f"--rate={RATE}", "--channels=1",
         "--latency-msec=5", f"--device={SINK}"],
        env=sound.env(), stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
        stderr=subprocess.DEVNULL, bufsize=0)
    silence = b"\0\0" * (RATE // 1000)
    tone = (struct.pack("<h", 8000) * 20 + struct.pack("<h", -8000) * 20) * (RATE // 50 // 40)
    fcntl.fcntl(pacat.stdin.fileno(), 1031, 4096)  # F_SETPIPE_SZ: no pipe's worth of lag
    got = []
    try:
        begun, written = time.monotonic(), 0
        for _ in range(count):
            until = time.monotonic() + 0.5
            while time.monotonic() < until:
                # Silence at the pace of real time, a few milliseconds ahead.
                if written / RATE < time.monotonic() - begun + 0.005:
                    pacat.stdin.write(silence)
                    written += len(silence) // 2
                else:
                    time.sleep(0.0005)
            pacat.stdin.write(tone)
            written += len(tone) // 2
            t = time.monotonic()
            got.append(change_after(recorder, t, "sound", 0.5, 0.05))
    finally:
        pacat.kill()
        pacat.wait()
    return got


class Clicker:
    def __init__(self, server):
        self.x = Xlib(server.display)
        xt = self.x.xtst
        xt.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int,
                                            ctypes.c_int, ctypes.c_ulong]
        xt.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                            ctypes.c_ulong]

    def click(self, point):
        xt, dpy = self.x.xtst, self.x.dpy
        xt.XTestFakeMotionEvent(dpy, -1, point[0], point[1], 0)
        self.x.x.XSync(dpy, 0)
        time.sleep(0.05)
        xt.XTestFakeButtonEvent(dpy, 1, 1, 0)
        self.x.x.XSync(dpy, 0)
        time.sleep(0.01)
        # The moment the release is sent: the program acts on it (a click is a press and its
        # release on the same button).
        sent = time.monotonic()
        xt.XTestFakeButtonEvent(dpy, 1, 0, 0)
        self.x.x.XSync(dpy, 0)
        return sent


def magazine(build, work, name, patterns):
    mag = os.path.join(work, name + "-MAG")
    music = os.path.join(mag, "MUSIC", "tones")
    os.makedirs(music)
    os.makedirs(os.path.join(mag, "ASCII"))
    os.makedirs(os.path.join(mag, "HIRES"))
    with open(os.path.join(music, "a_low.mod"), "wb") as f:
        f.write(tone_module("low", 32, patterns))
    with open(os.path.join(music, "b_high.mod"), "wb") as f:
        f.write(tone_module("high", 16, patterns))
    return make_magazine(build, os.path.join(work, name), mag=mag)


def fmt(values):
    got = [v for v in values if v is not None]
    if not got:
        return "not heard"
    missed = len(values) - len(got)
    return (" ".join(f"{v * 1000:.0f}" for v in got) + f" ms; median {statistics.median(got) * 1000:.0f}, "
            f"worst {max(got) * 1000:.0f}" + (f"; {missed} not heard within 2 s" if missed else ""))


def main():
    args = [a for a in sys.argv[1:] if "=" not in a]
    program_env = dict(a.split("=", 1) for a in sys.argv[1:] if "=" in a)
    if not args:
        print(__doc__, file=sys.stderr)
        return 2
    build = Build(args[0])
    repeats = int(args[1]) if len(args) > 1 else 5
    program = recorder = None
    reference, underruns, provoked = [], 0, 0
    results = {k: [] for k in [p[0] for p in PRESSES] + ["end"]}
    # The sound server logs each underrun at debug level.
    with servers("music-reaction", log_level="debug") as (work, sound, server):
        try:
            sound.add_sink()
            env = sound.env()
            env["SDL_AUDIODRIVER"] = "pulseaudio"
            env.update(program_env)
            clicker = Clicker(server)
            recorder = StampedRecorder(sound)
            reference = reference_clicks(sound, recorder, repeats)

            program = Program(server, os.path.join(magazine(build, work, "long", 4), "quartzwell"),
                              work, env=env)
            program.wait_first_frame(90)
            wait_for(lambda: change_after(recorder, time.monotonic() - 2.2, "sound", 0.1)
                     is not None, 60, "the music")
            # The low tone's line in the file list, to start from the same place each time.
            clicker.click(WORDS["MUSIC"])
            time.sleep(0.3)
            clicker.click(category_row(0))
            time.sleep(0.3)
            for _ in range(repeats):
                t = clicker.click(file_line(0))
                if change_after(recorder, t, "low") is None:
                    raise SystemExit("the low tone did not play")
                time.sleep(0.7)
                for name, _, button, heard, rest in PRESSES:
                    t = clicker.click(button)
                    results[name].append(change_after(recorder, t, heard))
                    time.sleep(rest)
            program.check_alive("while the buttons were pressed")

            # Underruns under load: busy loops on every core while the music plays.
            log_before = os.path.getsize(sound.log)
            busy = [subprocess.Popen([sys.executable, "-c", "while True: pass"])
                    for _ in range(4 * os.cpu_count())]
            time.sleep(20)
            for b in busy:
                b.kill()
            for b in busy:
                b.wait()
            underruns = logged_underruns(sound, log_before)
            # The same count for a program held still for 0.4 s, longer than any buffer: it must
            # show, or the count above means nothing.
            log_before = os.path.getsize(sound.log)
            os.kill(program.pid, signal.SIGSTOP)
            time.sleep(0.4)
            os.kill(program.pid, signal.SIGCONT)
            time.sleep(1)
            provoked = logged_underruns(sound, log_before)
            program.kill()

            # The end of a track: 3.84 s tracks, each followed by the other.
            program = Program(server, os.path.join(magazine(build, work, "short", 1), "quartzwell"),
                              work, env=env, name="short")
            program.wait_first_frame(90)
            time.sleep(1)
            samples, start = recorder.samples()
            now = start + len(samples) / RATE
            while len(results["end"]) < repeats:
                time.sleep(0.5)
                samples, start = recorder.samples()
                i0 = int((now - start) * RATE)
                seg = samples[i0:]
                # A tone, then silence (the track's end), then a tone again.
                on = first_index(seg, "sound")
                off = None if on is None else first_index(seg[on:], "silent")
                if off is None or len(seg) - (on + off) < RATE:
                    continue
                back = first_index(seg[on + off:], "sound")
                results["end"].append(None if back is None else back / RATE)
                now = (i0 + on + off) / RATE + start + 0.5
            program.check_alive("at the ends of tracks")
        finally:
            if program:
                program.kill()
            if recorder:
                recorder.stop()
    print(f"a plain player asking for 5 ms (pacat), from the write to the sound: "
          f"{fmt(reference)}")
    print("from the press to what is heard (ms):")
    for name, label, *_ in PRESSES:
        print(f"  {label + ':':<25}{fmt(results[name])}")
    print(f"end of a track to the next one's first sound: {fmt(results['end'])}")
    print(f"underruns logged by the sound server, 20 s with {4 * os.cpu_count()} busy loops: "
          f"{underruns} (with the program stopped for 0.4 s: {provoked})")
    return 0


if __name__ == "__main__":
    sys.exit(main())
