# SPDX-License-Identifier: GPL-2.0-or-later
"""What the Python benchmarks share: the display tests' helpers on the path, a process's CPU and
peak memory from /proc, and the private servers a run plays on."""
import contextlib
import os
import shutil
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "display"))
from sound_server import SoundServer  # noqa: E402
from xdisplay import XServer  # noqa: E402


def cpu_seconds(pid):
    """utime + stime of all the process's threads."""
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def peak_rss_mb(pid):
    """The process's peak resident memory (VmHWM)."""
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) / 1024
    return 0.0


@contextlib.contextmanager
def servers(name, sound=True, **sound_options):
    """A work folder /tmp/qw-NAME-*, a private PulseAudio server (unless `sound` is False; its
    options as SoundServer's) and a 1024x768 Xvfb; yields (work, sound server or None, Xvfb)
    and stops and removes them all afterwards."""
    work = tempfile.mkdtemp(prefix=f"qw-{name}-")
    started = []
    try:
        pulse = None
        if sound:
            pulse = SoundServer(work, **sound_options).start()
            started.append(pulse)
        xvfb = XServer.xvfb(work, 1024, 768).start()
        started.append(xvfb)
        yield work, pulse, xvfb
    finally:
        for s in reversed(started):
            s.stop()
        shutil.rmtree(work, ignore_errors=True)
