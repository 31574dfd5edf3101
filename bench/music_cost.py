#!/usr/bin/python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""What music costs the whole machine: the magazine against plain players, side by side.

    /usr/bin/python3 bench/music_cost.py BUILD_DIR [ROUNDS] [SECONDS] [--before=OTHER_BUILD_DIR]

Starts a private PulseAudio server whose only output is a null sink
(tests/display/sound_server.py) and an Xvfb, then plays each file of the sample magazine's
music used here (a MOD, an XM, an IT or S3M and an MP3; the corpus beside the project gives the
MOD, XM and IT when it is there) in turn with:
  - the magazine (BUILD_DIR/bin/quartzwell, on its INFO page, a MUSIC folder holding only that
    file, SDL's sound server driver),
  - the plain player of its kind: openmpt123 for modules, mpg123 for the MP3,
  - with --before, the magazine of another build (an earlier version, say) as well,
interleaved ROUNDS times (default 5). Each play is measured over SECONDS (default 20) once its
stream is on the sink and 3 s have passed: CPU of the player and of the pulseaudio process over
the same window (utime + stime of all their threads, from /proc), and the player's peak
resident memory (VmHWM). Prints each run and the medians, and the whole-machine ratio
(player + server) of the magazine to the plain player of the same file.
"""
import os
import shutil
import statistics
import subprocess
import sys
import time

from benchlib import HERE, cpu_seconds, peak_rss_mb, servers
from magazine import Build, Program, make_magazine
from xdisplay import wait_for

WARMUP_S = 3
CORPUS = os.path.join(HERE, "..", "..", "shared", "corpus", "music", "modules")


def music_files(build):
    sample = os.path.join(build.sample, "MAG", "MUSIC")
    files = [os.path.join(sample, "Chiptune", "lanterns.mod"),
             os.path.join(sample, "ambient", "fogbound.xm"),
             os.path.join(sample, "tracked", "cobalt.s3m"),
             os.path.join(sample, "tracked", "Skyline.mp3")]
    corpus = [os.path.join(CORPUS, n) for n in
              ("cinderella_clown.mod", "slice_me_nice.xm", "rough_journey.it")]
    if all(os.path.exists(c) for c in corpus):
        files = corpus + files[3:]
    return files


class Run:
    """One player on one file: started, measured, stopped."""

    def __init__(self, work, sound, server, build, kind, path, program_env):
        self.work, self.sound, self.server = work, sound, server
        self.build, self.kind, self.path, self.program_env = build, kind, path, program_env
        self.started = time.monotonic()

    def start(self):
        if self.kind == "quartzwell":
            folder = os.path.join(self.work, f"mag-{time.monotonic_ns()}")
            mag = os.path.join(folder + "-MAG")
            os.makedirs(os.path.join(mag, "MUSIC", "bench"))
            os.makedirs(os.path.join(mag, "ASCII"))
            os.makedirs(os.path.join(mag, "HIRES"))
            os.symlink(self.path, os.path.join(mag, "MUSIC", "bench", os.path.basename(self.path)))
            make_magazine(self.build, folder, mag=mag)
            env = self.sound.env()
            env["SDL_AUDIODRIVER"] = "pulseaudio"
            env.update(self.program_env)
            self.program = Program(self.server, os.path.join(folder, "quartzwell"), self.work,
                                   env=env)
            self.pid = self.program.pid
        else:
            argv = (["openmpt123", "--quiet", "--batch", "--driver", "pulseaudio", "--repeat", "-1",
                     self.path]
                    if self.kind == "openmpt123" else
                    ["mpg123", "-q", "-o", "pulse", "--loop", "-1", self.path])
            self.proc = subprocess.Popen(argv, env=self.sound.env(), stdin=subprocess.DEVNULL,
                                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            self.pid = self.proc.pid
        wait_for(lambda: self.stream_on_sink(), 60, f"{self.kind}'s stream on the sink")

    def stream_on_sink(self):
        out = self.sound.pactl("list", "sink-inputs", check=False) or ""
        return f'application.process.id = "{self.pid}"' in out

    def stop(self):
        if self.kind == "quartzwell":
            self.program.kill()
        elif self.proc.poll() is None:
            self.proc.terminate()
            self.proc.wait(10)


def measure(run, server_pid, seconds):
    run.start()
    try:
        time.sleep(WARMUP_S)
        p0, s0, t0 = cpu_seconds(run.pid), cpu_seconds(server_pid), time.monotonic()
        time.sleep(seconds)
        p1, s1, t1 = cpu_seconds(run.pid), cpu_seconds(server_pid), time.monotonic()
        rss = peak_rss_mb(run.pid)
    finally:
        run.stop()
    return 100 * (p1 - p0) / (t1 - t0), 100 * (s1 - s0) / (t1 - t0), rss


def main():
    args = [a for a in sys.argv[1:] if "=" not in a]
    before = next((Build(a.split("=", 1)[1]) for a in sys.argv[1:] if a.startswith("--before=")),
                  None)
    program_env = dict(a.split("=", 1) for a in sys.argv[1:]
                       if "=" in a and not a.startswith("--"))
    if not args:
        print(__doc__, file=sys.stderr)
        return 2
    build = Build(args[0])
    rounds = int(args[1]) if len(args) > 1 else 5
    seconds = float(args[2]) if len(args) > 2 else 20
    for tool in ("openmpt123", "mpg123"):
        if shutil.which(tool) is None:
            raise SystemExit(f"{tool} is not installed (Debian: {tool})")
    results = {}  # (file, kind) -> [(player %, server %, MB)]
    with servers("music-cost") as (work, sound, server):
        sound.add_sink()
        files = music_files(build)
        time.sleep(1)
        idle0, t0 = cpu_seconds(sound.proc.pid), time.monotonic()
        time.sleep(5)
        idle = 100 * (cpu_seconds(sound.proc.pid) - idle0) / (time.monotonic() - t0)
        print(f"sound server with no stream: {idle:.2f}% of a core")
        for r in range(rounds):
            for path in files:
                peer = "mpg123" if path.lower().endswith("mp3") else "openmpt123"
                kinds = ["quartzwell", peer] + (["before"] if before else [])
                if r % 2:
                    kinds.reverse()
                for kind in kinds:
                    run = Run(work, sound, server, before if kind == "before" else build,
                              "quartzwell" if kind == "before" else kind, path, program_env)
                    got = measure(run, sound.proc.pid, seconds)
                    results.setdefault((path, kind), []).append(got)
                    print(f"round {r + 1} {os.path.basename(path)} {kind}: player {got[0]:.2f}% "
                          f"+ server {got[1]:.2f}% = {got[0] + got[1]:.2f}%, peak {got[2]:.1f} MB",
                          flush=True)
        print("\nmedians (percent of one core over %.0f s, %d runs each; the ratio is of the "
              "medians of player + server):" % (seconds, rounds))
        for path in files:
            peer = "mpg123" if path.lower().endswith("mp3") else "openmpt123"
            med = {}
            for kind in ["quartzwell", peer] + (["before"] if before else []):
                runs = results[(path, kind)]
                med[kind] = tuple(statistics.median(x[i] for x in runs) for i in range(3)) + (
                    statistics.median(x[0] + x[1] for x in runs),)
            q, p = med["quartzwell"], med[peer]
            print(f"{os.path.basename(path)}: quartzwell {q[0]:.2f}% + server {q[1]:.2f}% "
                  f"(together {q[3]:.2f}%; peak {q[2]:.1f} MB); {peer} {p[0]:.2f}% + server "
                  f"{p[1]:.2f}% (together {p[3]:.2f}%; peak {p[2]:.1f} MB); ratio "
                  f"{q[3] / p[3]:.2f}x (budget 1.2x)")
            if before:
                b = med["before"]
                print(f"  before: {b[0]:.2f}% + server {b[1]:.2f}% (together {b[3]:.2f}%; peak "
                      f"{b[2]:.1f} MB); ratio {b[3] / p[3]:.2f}x")
    return 0


if __name__ == "__main__":
    sys.exit(main())
