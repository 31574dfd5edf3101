#!/usr/bin/python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""What losing the sound device costs the real program, and how soon it is heard again.

    /usr/bin/python3 bench/device_loss.py BUILD_DIR [CYCLES]

Runs BUILD_DIR/bin/quartzwell over the sample magazine on its own Xvfb, playing its own stream
on a private PulseAudio server whose only output is a null sink
(tests/display/sound_server.py). Prints:
  - CPU of the magazine playing music with no input, 30 s (the budget's yardstick);
  - CPU while the sink is gone (the program silent and trying to reopen every 2 s), 30 s;
  - for each of CYCLES (default 5) removals of the sink, held away 3 to 5 s, the time from the
    sink's return to the first sound recorded on it (an upper bound: it includes the recorder's
    start and this script's 20 ms polling).
CPU is the process's own utime + stime (all its threads) over the window, from /proc.
"""
import os
import random
import statistics
import sys
import time

from benchlib import cpu_seconds, servers
from magazine import Build, Program, make_magazine
from sound_server import Recorder
from xdisplay import wait_for

CPU_WINDOW_S = 30


def cpu_percent(pid, seconds):
    c0, t0 = cpu_seconds(pid), time.monotonic()
    time.sleep(seconds)
    return 100.0 * (cpu_seconds(pid) - c0) / (time.monotonic() - t0)


def main():
    if len(sys.argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    build = Build(sys.argv[1])
    cycles = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    program = None
    with servers("device-loss") as (work, sound, server):
        try:
            sound.add_sink()
            folder = make_magazine(build, os.path.join(work, "magazine"))
            env = sound.env()
            env["SDL_AUDIODRIVER"] = "pulseaudio"
            program = Program(server, os.path.join(folder, "quartzwell"), work, env=env)
            program.wait_first_frame(90)
            recorder = Recorder(sound, work, "start")
            wait_for(lambda: recorder.first_sound() is not None, 90, "the music")
            recorder.stop()

            playing = cpu_percent(program.pid, CPU_WINDOW_S)
            print(f"CPU, music playing, no input, {CPU_WINDOW_S} s: {playing:.2f}% of a core")

            sound.remove_sink()
            wait_for(lambda: sound.clients_of(program.pid) == 0, 60,
                     "the program to drop its stream")
            lost = cpu_percent(program.pid, CPU_WINDOW_S)
            program.check_alive("while the sink was gone")
            print(f"CPU, sink gone (silent, reopening every 2 s), {CPU_WINDOW_S} s: {lost:.2f}% "
                  f"of a core (budget: at most the figure above, and at most 2%)")

            backs = []
            for cycle in range(cycles):
                if cycle > 0:
                    sound.remove_sink()
                    wait_for(lambda: sound.clients_of(program.pid) == 0, 60, "the stream dropped")
                time.sleep(3 + random.random() * 2)  # away a while, at any phase of the retries
                sound.add_sink()
                back = time.monotonic()
                recorder = Recorder(sound, work, f"cycle{cycle}")
                # The program's stream on the returned sink, seen at most 20 ms late (parecord
                # writes its file in bursts about 2 s apart, so the file cannot time the first
                # sound); the recording then shows that the stream carries the music.
                wait_for(lambda: "protocol-native" in sound.pactl("list", "short", "sink-inputs"),
                         60, "the program's stream on the returned sink", 0.02)
                backs.append(time.monotonic() - back)
                wait_for(lambda: recorder.first_sound() is not None, 60, "the music again")
                recorder.stop()
                program.check_alive("after the sink came back")
            print("stream back on the returned sink, with music, after s: " +
                  ", ".join(f"{b:.2f}" for b in backs) +
                  f"; median {statistics.median(backs):.2f}, max {max(backs):.2f} (budget: 3 s)")
        finally:
            if program:
                program.kill()
    return 0


if __name__ == "__main__":
    sys.exit(main())
