#!/usr/bin/python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""Idle on the INFO page with music playing: the Windows edition under Wine against the Linux
program, both playing to one private PulseAudio server's null sink, on one 1024x768 Xvfb.

    /usr/bin/python3 bench/wine-idle-music.py BUILD_DIR WIN64_BUILD_DIR [ROUNDS] [SECONDS]
        [--no-joystick-bus]

Each program starts on a magazine whose only music is the sample's lanterns.mod, which it
plays from the start; the measure begins once its stream is on the sink and 3 s have passed and
lasts SECONDS (default 20). Runs are interleaved, ROUNDS of each (default 5). The Linux program
plays through its own stream to the server; the Windows program through SDL's Windows driver,
which Wine hands to PulseAudio (WASAPI, SDL's first choice there, on Wine's mmdevapi and
winepulse.drv, which finds the server by PULSE_SERVER). Counted for Wine: every process of the
bench's private Wine prefix (the program, wineserver, and the services and device host Wine runs
beside it); for both, the sound server apart, and the wake-ups (context switches of all
threads) per second. CPU is each thread's run time (/proc/PID/task/TID/schedstat), finer than
the tick counts. Wine's processes are also measured with no program running, and each side's
busiest threads printed. A private prefix is made first (not measured) and its Wine server kept
running, as on a reader's desktop. --no-joystick-bus switches off the joystick bus of Wine's
device host (its winebus "Enable SDL" value), whose wait on the host's SDL wakes a thousand times
a second whether a program runs or not. To keep to two cores:
taskset -c 4,5 /usr/bin/python3 bench/wine-idle-music.py ...
"""
import os
import statistics
import subprocess
import sys
import time

from benchlib import HERE, servers
from magazine import Build, Program, make_magazine
from xdisplay import wait_for

sys.path.insert(0, os.path.join(HERE, "..", "tests", "windows"))
from wine_suite import WineBuild, win_magazine  # noqa: E402

WARMUP_S = 3
MUSIC = os.path.join("MUSIC", "Chiptune", "lanterns.mod")


def threads(pid, name):
    """(process name, thread name) -> (CPU seconds, context switches) of the process's
    threads so far; threads of one name summed."""
    out = {}
    try:
        tasks = os.listdir(f"/proc/{pid}/task")
    except FileNotFoundError:
        return out
    for task in tasks:
        try:
            with open(f"/proc/{pid}/task/{task}/comm") as f:
                comm = f.read().strip()
            with open(f"/proc/{pid}/task/{task}/schedstat") as f:
                ran_ns = int(f.read().split()[0])  # finer than the tick counts of stat
            with open(f"/proc/{pid}/task/{task}/status") as f:
                sw = sum(int(line.split()[1]) for line in f if "ctxt_switches:" in line)
        except (FileNotFoundError, ProcessLookupError):
            continue
        key = (name, comm if comm != name else "main")
        out[(pid, task, key)] = (ran_ns / 1e9, sw)
    return out


def sample(processes):
    out = {}
    for pid, name in processes.items():
        out.update(threads(pid, name))
    return out


def server_cpu(pid):
    return sum(cpu for cpu, _ in threads(pid, "server").values())


def shares(a, b, span):
    """(process, thread) -> (percent of a core, wake-ups per second) between two samples of
    the same threads; threads that came or went between them are left out."""
    out = {}
    for k in a.keys() & b.keys():
        cpu, sw = out.get(k[2], (0, 0))
        out[k[2]] = (cpu + 100 * (b[k][0] - a[k][0]) / span, sw + (b[k][1] - a[k][1]) / span)
    return out


def prefix_processes(prefix):
    """pid -> name of every process running in the Wine prefix (by its environment)."""
    mark = f"WINEPREFIX={prefix}".encode()
    found = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/environ", "rb") as f:
                if mark not in f.read().split(b"\0"):
                    continue
            with open(f"/proc/{entry}/stat") as f:
                found[int(entry)] = f.read().split("(", 1)[1].rsplit(")", 1)[0]
        except (FileNotFoundError, ProcessLookupError, PermissionError):
            continue
    return found


def stream_of(sound, pids):
    """The sink input of one of pids, as pactl lists it, or None."""
    out = sound.pactl("list", "sink-inputs", check=False) or ""
    for block in out.split("\n\n"):
        if any(f'application.process.id = "{p}"' in block for p in pids):
            return block
    return None


def stream_facts(block):
    keep = ("Sample Spec", "Buffer Latency", "Sink Latency", "application.name",
            "application.process.binary", "media.name")
    facts = []
    for line in block.splitlines():
        line = line.strip()
        if line.startswith(keep):
            facts.append(line.replace(" = ", ": ").replace('"', ""))
    return "; ".join(facts)


class Side:
    """One program: how to start it, which processes count as its own, and its runs."""

    def __init__(self, name, start, processes):
        self.name, self.start, self.processes = name, start, processes
        self.runs = []  # (program %, server %, wake-ups per second, {name: %})
        self.stream = None


def measure(side, sound, seconds):
    program = side.start()
    try:
        pids = lambda: set(side.processes(program)) | {program.pid}
        wait_for(lambda: stream_of(sound, pids()), 60, f"{side.name}'s stream on the sink")
        side.stream = stream_facts(stream_of(sound, pids()))
        time.sleep(WARMUP_S)
        processes = side.processes(program)
        server = sound.proc.pid
        a, sa, t0 = sample(processes), server_cpu(server), time.monotonic()
        time.sleep(seconds)
        b, sb, t1 = sample(processes), server_cpu(server), time.monotonic()
        program.check_alive("during the measure")
    finally:
        program.kill()
    by_thread = shares(a, b, t1 - t0)
    cpu = sum(v[0] for v in by_thread.values())
    wakeups = sum(v[1] for v in by_thread.values())
    side.runs.append((cpu, 100 * (sb - sa) / (t1 - t0), wakeups, by_thread))
    return side.runs[-1]


def breakdown(by_thread, least=0.05):
    """The threads that took at least `least` percent or woke 20 times a second, busiest
    first."""
    rows = sorted(by_thread.items(), key=lambda kv: -kv[1][0])
    return ", ".join(f"{p}/{t} {c:.2f}% {w:.0f}/s" for (p, t), (c, w) in rows
                     if c >= least or w >= 20)


def mean_by_thread(runs):
    total = {}
    for run in runs:
        for k, (c, w) in run[3].items():
            tc, tw = total.get(k, (0, 0))
            total[k] = (tc + c / len(runs), tw + w / len(runs))
    return total


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    if len(args) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    build = Build(args[0])
    wb = WineBuild(args[1])
    rounds = int(args[2]) if len(args) > 2 else 5
    seconds = float(args[3]) if len(args) > 3 else 20
    if not os.path.exists(wb.exe):
        raise SystemExit(f"no Windows build at {wb.exe} (bash scripts/qw.sh windows)")
    with servers("wine-idle") as (work, sound, xvfb):
        sound.add_sink()
        wb.prefix = os.path.join(work, "wine-prefix")
        wb.make_prefix()
        mag = os.path.join(work, "music-MAG")
        os.makedirs(os.path.join(mag, "MUSIC", "bench"))
        os.makedirs(os.path.join(mag, "ASCII"))
        os.makedirs(os.path.join(mag, "HIRES"))
        os.symlink(os.path.join(build.sample, "MAG", MUSIC),
                   os.path.join(mag, "MUSIC", "bench", os.path.basename(MUSIC)))
        linux_folder = make_magazine(build, os.path.join(work, "linux"), mag=mag)
        wine_folder = win_magazine(wb, os.path.join(work, "wine"), mag)
        env = sound.env()
        env.pop("SDL_AUDIODRIVER", None)
        wine_env = dict(env, **wb.env())
        if "--no-joystick-bus" in sys.argv:
            key = r"HKLM\System\CurrentControlSet\Services\winebus"
            subprocess.run(["wine", "reg", "add", key,
                            "/v", "Enable SDL", "/t", "REG_DWORD", "/d", "0", "/f"],
                           env=wine_env, check=True, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)
            subprocess.run(["wineserver", "-w"], env=wine_env, check=True)
        wineserver = subprocess.Popen(["wineserver", "-p", "-f"], env=wine_env,
                                      stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        exe = os.path.join(wine_folder, "quartzwell.exe")

        def start_linux():
            return Program(xvfb, os.path.join(linux_folder, "quartzwell"), work,
                           dict(env, SDL_AUDIODRIVER="pulseaudio"), name="linux")

        def start_wine_default():
            return Program(xvfb, exe, work, dict(wine_env, SDL_AUDIODRIVER=""), name="wine",
                           command=["wine", exe])

        linux = Side("the Linux program", start_linux, lambda p: {p.pid: "quartzwell"})
        wine = Side("the Windows program under Wine", start_wine_default,
                    lambda p: prefix_processes(wb.prefix))
        try:
            first = start_wine_default()  # Wine's own first start of the prefix, not measured
            first.wait_first_frame(120)
            first.kill()
            time.sleep(WARMUP_S)
            a, t0 = sample(prefix_processes(wb.prefix)), time.monotonic()
            time.sleep(seconds)
            idle = shares(a, sample(prefix_processes(wb.prefix)), time.monotonic() - t0)
            background = sum(v[0] for v in idle.values())
            print(f"Wine's own processes with no program running: {background:.2f}% "
                  f"({breakdown(idle)})")
            for r in range(rounds):
                for side in (linux, wine) if r % 2 == 0 else (wine, linux):
                    cpu, server, wakeups, _ = measure(side, sound, seconds)
                    print(f"round {r + 1} {side.name}: {cpu:.2f}%, {wakeups:.0f} wake-ups/s; "
                          f"sound server {server:.2f}%", flush=True)
        finally:
            subprocess.run(["wineserver", "-k"], env=wine_env, check=False)
            wineserver.wait()
    med = {}
    print(f"\nmedians over {rounds} runs of {seconds:.0f} s (percent of one core):")
    for side in (linux, wine):
        med[side.name] = [statistics.median(run[i] for run in side.runs) for i in range(3)]
        cpu, server, wakeups = med[side.name]
        print(f"{side.name}: {cpu:.2f}% ({wakeups:.0f} wake-ups/s), sound server {server:.2f}%")
        print(f"  stream: {side.stream}")
        print(f"  threads (mean): {breakdown(mean_by_thread(side.runs))}")
    lc, ls, _ = med[linux.name]
    wc, ws, _ = med[wine.name]
    print(f"ratio: {wc / lc:.1f}x the Linux program (budget 2x); with the sound server "
          f"{(wc + ws) / (lc + ls):.1f}x; less what Wine's processes take with no program "
          f"running, {(wc - background) / lc:.1f}x")
    return 0


if __name__ == "__main__":
    sys.exit(main())
