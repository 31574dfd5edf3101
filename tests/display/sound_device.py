#!/usr/bin/python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""The real program loses its sound device while music plays, and gets one back.

    tests/display/sound_device.py BUILD_DIR CASE      (CASE: sink-removed, server-restarted)

The program runs on Xvfb over the sample magazine and plays through its own stream on a private
PulseAudio server (tests/display/sound_server.py) whose only output is a null sink.
sink-removed: the sink goes away with the program's stream (a USB or Bluetooth card unplugged)
and later comes back. server-restarted: the whole sound server ends and a new one starts, with
no output at first. Either way the program must go on running and, once an output is there
again, be heard on it without being restarted. Every wait is for the event itself (the music on
the recording, the program letting go of its stream) with a generous upper bound; exit code 77
when the machine cannot run a sound server or an X server.
"""
import os
import shutil
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from magazine import Build, Program, make_magazine  # noqa: E402
from sound_server import Recorder, SoundServer  # noqa: E402
from xdisplay import Failure, Skip, XServer, wait_for  # noqa: E402

T_SOUND = 90  # the sample's first track may open with a silent stretch; ASan builds are slow


def wait_heard(program, recorder, doing):
    def heard():
        program.check_alive(doing)
        return recorder.first_sound() is not None
    wait_for(heard, T_SOUND, f"music on the sound server {doing}")


def run(build, work, case):
    sound = SoundServer(work).start()
    server = None
    program = None
    try:
        sound.add_sink()
        server = XServer.xvfb(work, 1024, 768).start()
        folder = make_magazine(build, os.path.join(work, "magazine"))
        env = sound.env()
        env["SDL_AUDIODRIVER"] = "pulseaudio"
        program = Program(server, os.path.join(folder, "quartzwell"), work, env=env)
        program.wait_first_frame(T_SOUND)
        recorder = Recorder(sound, work, "before")
        wait_heard(program, recorder, "after start-up")
        recorder.stop()

        if case == "sink-removed":
            sound.remove_sink()
            # The program has taken the loss in once it lets go of its dead stream's connection.
            wait_for(lambda: program.check_alive("after its sink went away") or
                     sound.clients_of(program.pid) == 0, T_SOUND,
                     "the program to let go of the stream of the removed sink")
        else:
            sound.stop()
            sound.start()
        program.check_alive("while it had no sound device")

        sound.add_sink()
        back = time.monotonic()
        recorder = Recorder(sound, work, "after")
        wait_heard(program, recorder, "after the sink came back")
        print(f"{case}: heard again at most {time.monotonic() - back:.2f} s after the sink came back")
        recorder.stop()
    finally:
        if program:
            program.kill()
        if server:
            server.stop()
        sound.stop()


def main():
    if len(sys.argv) != 3 or sys.argv[2] not in ("sink-removed", "server-restarted"):
        print(__doc__, file=sys.stderr)
        return 2
    build = Build(sys.argv[1])
    work = tempfile.mkdtemp(prefix="qw-sound-")
    try:
        run(build, work, sys.argv[2])
    except Skip as e:
        print(f"SKIP {sys.argv[2]}: {e}")
        return 77
    except Failure as e:
        print(f"FAIL {sys.argv[2]}: {e}")
        for name in ("quartzwell.stderr", "pulseaudio.log"):
            path = os.path.join(work, name)
            if os.path.exists(path):
                with open(path, errors="replace") as f:
                    print(f"--- {name} (end):\n{f.read()[-2000:]}")
        return 1
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print(f"PASS {sys.argv[2]}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
