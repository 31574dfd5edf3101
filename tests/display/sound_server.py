# SPDX-License-Identifier: GPL-2.0-or-later
"""A private PulseAudio sound server whose only output (a null sink) can be removed and added
again on command, and a recorder of what plays on it. Used by the sound device tests and the
device-loss benchmark: the real program plays to it through SDL's own sound server driver.
"""
import os
import shutil
import subprocess
import time

import numpy as np

from xdisplay import Failure, Skip, stop_process, wait_for

SINK = "qw_speakers"
RATE, CHANNELS, FRAME_BYTES = 44100, 2, 4


class SoundServer:
    """pulseaudio run by the test as its own user (root here too), in a private runtime folder,
    with nothing loaded but its socket and, while `sink_up`, one null sink."""

    def __init__(self, work, log_level=None):
        self.work = work
        self.log_level = log_level
        self.runtime = os.path.join(work, "pulse-runtime")
        self.proc = None
        self.sink_module = None
        self.log = os.path.join(work, "pulseaudio.log")

    def env(self):
        """What a client (pactl, parecord, the program) needs to find this server."""
        env = dict(os.environ)
        env.update({"XDG_RUNTIME_DIR": self.runtime, "HOME": self.runtime,
                    "PULSE_SERVER": "unix:" + os.path.join(self.runtime, "pulse", "native")})
        return env

    def start(self, timeout=30):
        if shutil.which("pulseaudio") is None or shutil.which("pactl") is None:
            raise Skip("pulseaudio and pactl are not installed")
        os.makedirs(self.runtime, mode=0o700, exist_ok=True)
        with open(self.log, "a") as log:
            self.proc = subprocess.Popen(
                ["pulseaudio", "--daemonize=no", "--exit-idle-time=-1", "-n",
                 "--disallow-exit", "--log-target=stderr",
                 "--load=module-native-protocol-unix auth-anonymous=1"] +
                ([f"--log-level={self.log_level}"] if self.log_level else []),
                env=self.env(), stdout=log, stderr=log, stdin=subprocess.DEVNULL,
                start_new_session=True)

        def answers():
            if self.proc.poll() is not None:
                raise Skip(f"pulseaudio would not run here: {self.log_tail()}")
            return self.pactl("info", check=False) is not None
        wait_for(answers, timeout, "the sound server to answer")
        return self

    def stop(self):
        stop_process(self.proc)
        self.proc = None
        self.sink_module = None

    def log_tail(self, lines=5):
        with open(self.log, errors="replace") as f:
            return " | ".join(line.strip() for line in f.readlines()[-lines:])

    def pactl(self, *args, check=True):
        done = subprocess.run(["pactl", *args], env=self.env(), capture_output=True, text=True,
                              timeout=30)
        if done.returncode != 0:
            if check:
                raise Failure(f"pactl {' '.join(args)} failed: {done.stderr.strip()}")
            return None
        return done.stdout

    def add_sink(self):
        """The output appears (a card plugged in): it is the server's only, so default, sink."""
        self.sink_module = self.pactl("load-module", "module-null-sink",
                                      f"sink_name={SINK}").strip()

    def remove_sink(self):
        """The output goes away with every stream playing on it (a card unplugged)."""
        self.pactl("unload-module", self.sink_module)
        self.sink_module = None

    def clients_of(self, pid):
        """How many connections the process `pid` holds to the server."""
        out = self.pactl("list", "clients", check=False) or ""
        return out.count(f'application.process.id = "{pid}"')


class Recorder:
    """parecord on the sink's monitor: what a person would hear, from when it starts."""

    def __init__(self, server, work, name):
        self.path = os.path.join(work, f"{name}.raw")
        self.proc = subprocess.Popen(
            ["parecord", "--raw", "--format=s16le", f"--rate={RATE}", f"--channels={CHANNELS}",
             f"--device={SINK}.monitor", "--latency-msec=20", self.path],
            env=server.env(), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL)
        self.started = time.monotonic()

    def first_sound(self):
        """Seconds of recording before the first sound, or None while all is silent."""
        try:
            with open(self.path, "rb") as f:
                data = f.read()
        except FileNotFoundError:
            return None
        samples = np.frombuffer(data[:len(data) - len(data) % 2], dtype="<i2")
        sounding = np.flatnonzero(samples)
        return None if sounding.size == 0 else float(sounding[0] // CHANNELS) / RATE

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            self.proc.wait(10)
