# SPDX-License-Identifier: GPL-2.0-or-later
"""The real program on a Wayland compositor: weston, its output a window on an Xvfb (weston's X11
backend, pixman renderer), natively (SDL's wayland driver) and through weston's Xwayland; sway
on its headless backend, natively, for the compositor's close; mutter's Xwayland.

The outer Xvfb is the person's monitor: its screen is weston's output, read with XGetImage, and
xdotool on it is the person's pointer and keyboard, which weston hands to the program. Each
weston gets a private XDG_RUNTIME_DIR. The compositor draws its own pointer into the output, so
the pointer rests where nothing is compared (the PARK spot of the skin is left out of whole-screen
checks)."""
import os
import re
import shutil
import subprocess
import tempfile


from context import T_START, T_UI, leave_by_exit_spot, letterbox, parked, pt
from magazine import (PAGE_THUMB_X, PARK, SCREEN, TITLE, VIEWER, WORDS, Reference, differing,
                      load_png)
from xdisplay import (Failure, Skip, Xlib, default_signals, stop_process, wait_for,
                      window_geometry)

OUTPUT = (1920, 1080)  # a wide output: the 4:3 picture gets bars at the left and right
POINTER = (PARK[0] - 6, PARK[1] - 6, 1024, 768)  # where weston draws its pointer at PARK
OVER_PAGE = (500, 600)  # on the INFO page, where nothing lights


class Weston:
    """weston on an outer X server (X11 backend) or headless (no seat), with Xwayland."""

    def __init__(self, work, outer=None, scale=1):
        self.work, self.outer, self.scale = work, outer, scale
        self.runtime = tempfile.mkdtemp(prefix="xdg-", dir=work)
        os.chmod(self.runtime, 0o700)
        self.socket = "wayland-qw"
        self.log = os.path.join(work, "weston.log")
        self.proc = None

    def env(self):
        env = dict(os.environ)
        env.pop("DISPLAY", None)
        env["XDG_RUNTIME_DIR"] = self.runtime
        env["WAYLAND_DISPLAY"] = self.socket
        return env

    def start(self, timeout=60):
        argv = ["weston", "--no-config", f"--socket={self.socket}", "--idle-time=0"]
        env = self.env()
        if self.outer:
            # The output's size in its own units: a scaled output has OUTPUT's pixels.
            argv += ["--backend=x11-backend.so", "--use-pixman", "--xwayland",
                     f"--width={OUTPUT[0] // self.scale}", f"--height={OUTPUT[1] // self.scale}",
                     f"--scale={self.scale}"]
            env["DISPLAY"] = self.outer.display
        else:
            argv += ["--backend=headless-backend.so"]
        with open(self.log, "w") as log:
            try:
                self.proc = subprocess.Popen(argv, env=env, stdout=log, stderr=log,
                                             stdin=subprocess.DEVNULL, start_new_session=True)
            except OSError as e:
                raise Skip(f"cannot run weston: {e}")
        sock = os.path.join(self.runtime, self.socket)

        def ready():
            if self.proc.poll() is not None:
                raise Skip(f"weston would not start here: {self.log_tail()}")
            return os.path.exists(sock) and (not self.outer or self.xwayland_display())
        wait_for(ready, timeout, "weston to take its socket", interval=0.1)
        return self

    def xwayland_display(self):
        m = re.search(r"xserver listening on display (:\d+)", open(self.log).read())
        return m.group(1) if m else None

    def log_tail(self, lines=6):
        with open(self.log, errors="replace") as f:
            return " | ".join(f.read().strip().splitlines()[-lines:])

    def stop(self):
        stop_process(self.proc)


def start_weston(ctx, scale=1):
    outer = ctx.server(OUTPUT)
    weston = Weston(ctx.work, outer, scale)
    ctx.servers.append(weston)
    weston.start()
    # Weston's X11 backend follows the outer pointer from its first move over the output.
    outer.xdotool("mousemove", 0, 0)
    return outer, weston


def wayland_program(ctx, outer, weston, native):
    env = {"XDG_RUNTIME_DIR": weston.runtime, "WAYLAND_DISPLAY": weston.socket}
    if native:
        env.update(native_env(), DISPLAY="")
    else:
        env["DISPLAY"] = weston.xwayland_display()
    return ctx.program(outer, env=env)


def native_env():
    env = {"SDL_VIDEODRIVER": "wayland"}
    if "ASAN_OPTIONS" in os.environ:
        # What SDL's Wayland driver leaves behind lies partly in libraries it has closed
        # again: only a full unwind reaches SDL's own frames, which the suppressions name.
        env["ASAN_OPTIONS"] = os.environ["ASAN_OPTIONS"] + ":fast_unwind_on_malloc=0"
        env["LSAN_OPTIONS"] = os.environ.get("LSAN_OPTIONS", "") + ":print_suppressions=0"
    return env


def magazine_on_weston(ctx, native, scale=1):
    """The picture in its 4:3 shape with black bars, a drag of the page thumb (unscaled), a key
    and a wheel notch scroll the INFO page, a click on MUSIC opens its menu, the exit spot ends
    it with status 0; nothing on the terminal. On an output scaled by 2 (a HiDPI screen) the
    picture is drawn at the output's real pixels and SDL's pointer places, in the output's
    halved units, are mapped back."""
    outer, weston = start_weston(ctx, scale)
    # A left-button drag of the page thumb down its groove, ending off it. Not on a scaled
    # output: SDL gives pointer places there in whole output units, two pixels each, so a drag
    # lands within a pixel of the reference's, not on it.
    thumb = (PAGE_THUMB_X, 191)
    drag = [(thumb[0], y) for y in range(201, 301, 10)] + [(thumb[0] - 150, 291)]
    if scale != 1:
        drag = []
    # First MUSIC lit under the pointer, so that the program is known to have the pointer: on
    # Debian 13's weston a press sent at once after the pointer first came over the window (as
    # xdotool sends it) reached nobody, and neither did the drag that followed.
    lit = WORDS["MUSIC"]
    dragging = [f"move {pt(lit)}", "save lit", f"move {pt(thumb)}", "down 1"] + \
        [f"move {pt(p)}" for p in drag] + ["advance 200", "save dragged", "up 1"] if drag else []
    ref = Reference(ctx.build, ctx.work, ctx.build.sample,
                    parked(["save start"]) + dragging +
                    parked(["key 34", "save down"]) +
                    [f"move {pt(OVER_PAGE)}", "wheel -1", "save wheeled"] +
                    parked([f"click {pt(WORDS['MUSIC'])}", "save menu"]))
    if not differing(ref["wheeled"], ref["down"], VIEWER):
        raise Failure("a wheel notch does not move the INFO page even headless")
    modes = None if native else outer_modes(weston)
    program = wayland_program(ctx, outer, weston, native)
    program.wait_first_frame(T_START)
    ctx.move(outer, PARK)
    ctx.wait_view(outer, program, ref["start"], SCREEN, "the skin with the INFO page",
                  ignore=[TITLE, POINTER])
    left, top, w, h = letterbox(*OUTPUT)
    shot = outer.xlib.screenshot()
    x, y = ctx.to_screen(outer, PARK)
    shot[y - 8:y + 64, x - 8:x + 64] = 0  # weston's pointer, larger on a scaled output
    if shot[:, :left].any() or shot[:, left + w:].any():
        raise Failure(f"the bars beside the {w}x{h} picture are not black")
    if drag:
        beside = [TITLE, (lit[0] - 4, lit[1] - 4, lit[0] + 40, lit[1] + 40)]  # weston's pointer
        if not differing(ref["lit"], ref["start"], SCREEN, beside):
            raise Failure("MUSIC does not light under the pointer even headless")
        ctx.move(outer, lit)
        ctx.wait_view(outer, program, ref["lit"], SCREEN, "MUSIC lit under the pointer",
                      ignore=beside)
        outer.xdotool("mousemove", *ctx.to_screen(outer, thumb), "mousedown", 1)
        try:
            for p in drag:
                outer.xdotool("mousemove", *ctx.to_screen(outer, p))
            x, y = drag[-1]
            ctx.wait_view(outer, program, ref["dragged"], VIEWER, "a drag of the page thumb",
                          ignore=[(x - 4, y - 4, x + 40, y + 40)])  # weston's pointer
        finally:
            outer.xdotool("mouseup", 1)
        ctx.move(outer, PARK)
    outer.xdotool("key", "Next")
    ctx.wait_view(outer, program, ref["down"], VIEWER, "Page Down to scroll the INFO page")
    ctx.move(outer, OVER_PAGE)
    outer.xdotool("click", 5)
    x, y = OVER_PAGE
    ctx.wait_view(outer, program, ref["wheeled"], VIEWER, "a wheel notch to scroll the page",
                  ignore=[(x - 4, y - 4, x + 40, y + 40)])  # weston's pointer
    ctx.click(outer, WORDS["MUSIC"])
    ctx.move(outer, PARK)
    ctx.wait_view(outer, program, ref["menu"], VIEWER, "the MUSIC menu after a click on MUSIC")
    if modes is not None and outer_modes(weston) != modes:
        raise Failure(f"Xwayland's mode changed: {modes} became {outer_modes(weston)}")
    leave_by_exit_spot(ctx, outer, program)
    lines = [line for line in program.stderr_text().splitlines() if "first-frame" not in line]
    if lines:
        raise Failure(f"the program wrote to the terminal: {lines[:5]}")


def outer_modes(weston):
    """The mode Xwayland reports as current (what a mode switch would change)."""
    env = dict(os.environ, DISPLAY=weston.xwayland_display())
    out = subprocess.run(["xrandr", "--current"], env=env, capture_output=True, text=True,
                         timeout=30).stdout
    m = re.search(r" connected (?:primary )?(\d+x\d+\+\d+\+\d+)", out)
    if not m:
        raise Failure(f"xrandr on Xwayland shows no output: {out[:200]}")
    return m.group(1)


def case_weston_native(ctx):
    magazine_on_weston(ctx, native=True)


def case_weston_native_hidpi(ctx):
    magazine_on_weston(ctx, native=True, scale=2)


def case_weston_xwayland(ctx):
    magazine_on_weston(ctx, native=False)


def case_wayland_unseen(ctx):
    """Where nothing can be shown the program says so in one line naming the video driver and
    ends with status 1: no compositor at WAYLAND_DISPLAY, and a compositor without a seat
    (weston's headless backend), on which SDL itself would crash. Beside an X display, a
    compositor without a seat leaves the magazine to X."""
    weston = Weston(ctx.work)
    ctx.servers.append(weston)
    weston.start()
    cases = (("no compositor", {"WAYLAND_DISPLAY": "no-such-compositor"},
              r"^Quartzwell: cannot open the display: SDL's wayland video driver could not "
              r"start: \S"),
             ("a compositor without a seat", {},
              r"^Quartzwell: SDL's wayland video driver cannot be used: the compositor offers "
              r"no seat"))
    for what, extra, line in cases:
        env = dict(weston.env(), SDL_VIDEODRIVER="wayland", SDL_AUDIODRIVER="dummy", **extra)
        done = subprocess.run([ctx.build.exe], env=env, capture_output=True, text=True,
                              timeout=T_UI, stdin=subprocess.DEVNULL, preexec_fn=default_signals)
        lines = done.stderr.strip().splitlines()
        if done.returncode != 1 or len(lines) != 1 or not re.search(line, lines[0]):
            raise Failure(f"with {what} the program ended with {done.returncode} and wrote "
                          f"{lines}, not one line like '{line}' and status 1")
    # With an X display beside the seatless compositor, the magazine shows there instead.
    server = ctx.server((1024, 768))
    program = ctx.program(server, env=dict(native_env(), XDG_RUNTIME_DIR=weston.runtime,
                                           WAYLAND_DISPLAY=weston.socket))
    program.wait_first_frame(T_START)
    ref = Reference(ctx.build, ctx.work, ctx.build.sample, parked(["save start"]))
    ctx.move(server, PARK)
    ctx.wait_view(server, program, ref["start"], SCREEN, "the skin on X beside a compositor "
                  "without a seat", ignore=[TITLE])
    leave_by_exit_spot(ctx, server, program)


class Sway:
    """sway on its headless backend (pixman renderer, no input devices), run as nobody when
    this runs as root (sway refuses root). Its output is read with grim; the program, grim and
    swaymsg connect as this user (root may use nobody's sockets). As a display for Context.view
    it is its own xlib: screenshot() and root_size()."""

    def __init__(self, work):
        self.work = work
        self.runtime = tempfile.mkdtemp(prefix="sway-", dir=work)
        self.config = os.path.join(work, "sway.config")
        with open(self.config, "w") as f:
            f.write(f"output HEADLESS-1 resolution {OUTPUT[0]}x{OUTPUT[1]}\nxwayland disable\n")
        self.log = os.path.join(work, "sway.log")
        self.proc = None
        self.xlib = self
        self.socket = self.ipc = None

    def start(self, timeout=60):
        if not shutil.which("sway") or not shutil.which("grim"):
            raise Skip("sway or grim is not installed")
        argv = ["sway", "-c", self.config]
        if os.geteuid() == 0:
            shutil.chown(self.runtime, "nobody")
            os.chmod(self.work, 0o755)  # the configuration, for nobody
            argv = ["runuser", "-u", "nobody", "--"] + argv
        os.chmod(self.runtime, 0o700)
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "XDG_RUNTIME_DIR": self.runtime,
               "HOME": self.runtime, "WLR_BACKENDS": "headless", "WLR_RENDERER": "pixman",
               "WLR_LIBINPUT_NO_DEVICES": "1"}
        with open(self.log, "w") as log:
            self.proc = subprocess.Popen(argv, env=env, stdout=log, stderr=log,
                                         stdin=subprocess.DEVNULL, start_new_session=True)

        def ready():
            if self.proc.poll() is not None:
                raise Skip(f"sway would not start here: {self.log_tail()}")
            names = os.listdir(self.runtime)
            self.socket = next((n for n in names if n.startswith("wayland-") and
                                not n.endswith(".lock")), None)
            self.ipc = next((os.path.join(self.runtime, n) for n in names
                             if n.startswith("sway-ipc.")), None)
            return self.socket and self.ipc
        wait_for(ready, timeout, "sway to take its sockets", interval=0.1)
        return self

    def env(self):
        env = dict(os.environ, XDG_RUNTIME_DIR=self.runtime, WAYLAND_DISPLAY=self.socket,
                   SWAYSOCK=self.ipc)
        env.pop("DISPLAY", None)
        return env

    def swaymsg(self, *args):
        done = subprocess.run(["swaymsg", *args], env=self.env(), capture_output=True,
                              text=True, timeout=30)
        if done.returncode != 0:
            raise Failure(f"swaymsg {' '.join(args)} failed: {done.stdout} {done.stderr}")
        return done.stdout

    def root_size(self):
        return OUTPUT

    def screenshot(self):
        path = os.path.join(self.work, "sway-shot.png")
        subprocess.run(["grim", path], env=self.env(), check=True, timeout=30,
                       capture_output=True)
        return load_png(path)

    def log_tail(self, lines=6):
        with open(self.log, errors="replace") as f:
            return " | ".join(f.read().strip().splitlines()[-lines:])

    def stop(self):
        stop_process(self.proc, group=True)


def case_sway_native(ctx):
    """sway (headless, no input devices): the picture in its shape with black bars, and the
    compositor's close (`swaymsg kill`) ends the program with status 0; nothing on the
    terminal."""
    sway = Sway(ctx.work)
    ctx.servers.append(sway)
    sway.start()
    ref = Reference(ctx.build, ctx.work, ctx.build.sample, parked(["save start"]))
    program = ctx.program(sway, env=native_env())
    program.wait_first_frame(T_START)
    ctx.wait_view(sway, program, ref["start"], SCREEN, "the skin with the INFO page",
                  ignore=[TITLE])
    left, top, w, h = letterbox(*OUTPUT)
    shot = sway.screenshot()
    if shot[:, :left].any() or shot[:, left + w:].any():
        raise Failure(f"the bars beside the {w}x{h} picture are not black")
    sway.swaymsg(f"[pid={program.pid}] kill")
    code = program.wait_exit(T_UI, "the compositor's close (swaymsg kill)")
    if code != 0:
        raise Failure(f"the compositor's close ended the program with {code}: "
                      f"{program.log_tail()}")
    lines = [line for line in program.stderr_text().splitlines() if "first-frame" not in line]
    if lines:
        raise Failure(f"the program wrote to the terminal: {lines[:5]}")


class Mutter:
    """GNOME's compositor, mutter --headless with a virtual 1920x1080 monitor, on a private
    session bus, with its Xwayland. Rootless Xwayland has no root window to read: the screen is
    read from the program's own window, which covers the monitor (its xlib's root is that
    window once the program's window is known). Pointer and keys go in through Xwayland's XTEST,
    as xdotool sends them."""

    def __init__(self, work):
        self.work = work
        self.runtime = tempfile.mkdtemp(prefix="mutter-", dir=work)
        os.chmod(self.runtime, 0o700)
        self.log = os.path.join(work, "mutter.log")
        self.proc = self.display = self.xlib = None
        self.auth = None

    def start(self, timeout=60):
        if not shutil.which("mutter") or not shutil.which("dbus-run-session"):
            raise Skip("mutter or dbus-run-session is not installed")
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        env.update(XDG_RUNTIME_DIR=self.runtime, HOME=self.runtime)
        with open(self.log, "w") as log:
            self.proc = subprocess.Popen(
                ["dbus-run-session", "--", "mutter", "--headless", "--virtual-monitor",
                 f"{OUTPUT[0]}x{OUTPUT[1]}", "--wayland", "--wayland-display=wayland-qw"],
                env=env, stdout=log, stderr=log, stdin=subprocess.DEVNULL,
                start_new_session=True)

        def ready():
            if self.proc.poll() is not None:
                raise Skip(f"mutter would not start here: {self.log_tail()}")
            m = re.search(r"Using public X11 display (:\d+)", open(self.log).read())
            auth = [n for n in os.listdir(self.runtime) if n.startswith(".mutter-Xwaylandauth")]
            if m and auth:
                self.display, self.auth = m.group(1), os.path.join(self.runtime, auth[0])
            return self.display
        wait_for(ready, timeout, "mutter to start its Xwayland", interval=0.1)
        return self

    def env(self):
        env = dict(os.environ, DISPLAY=self.display, XAUTHORITY=self.auth,
                   XDG_RUNTIME_DIR=self.runtime, WAYLAND_DISPLAY="wayland-qw")
        return env

    def run(self, *argv, timeout=30):
        done = subprocess.run(argv, env=self.env(), capture_output=True, text=True,
                              timeout=timeout)
        if done.returncode != 0:
            raise Failure(f"{' '.join(argv)} failed: {done.stderr.strip()}")
        return done.stdout

    def xdotool(self, *args, **kw):
        return self.run("xdotool", *[str(a) for a in args], **kw)

    def read_window(self, window):
        before = os.environ.get("XAUTHORITY")
        os.environ["XAUTHORITY"] = self.auth  # libX11 reads it when the connection opens
        try:
            self.xlib = Xlib(self.display)
        finally:
            if before is None:
                os.environ.pop("XAUTHORITY")
            else:
                os.environ["XAUTHORITY"] = before
        self.xlib.root = window

    def log_tail(self, lines=6):
        with open(self.log, errors="replace") as f:
            return " | ".join(f.read().strip().splitlines()[-lines:])

    def stop(self):
        if self.xlib:
            self.xlib.close()
        stop_process(self.proc, group=True)


def case_mutter_xwayland(ctx):
    """mutter's Xwayland, whose modes are only the compositor scaling the window: the picture
    keeps its shape (black bars, the mode unchanged), the very first click after start opens
    the MUSIC menu, a key scrolls the INFO page, the exit spot ends it with status 0; mutter
    heard no activation request without a timestamp."""
    mutter = Mutter(ctx.work)
    ctx.servers.append(mutter)
    mutter.start()
    ref = Reference(ctx.build, ctx.work, ctx.build.sample,
                    parked(["save start", f"click {pt(WORDS['MUSIC'])}", "save menu",
                            f"click {pt(WORDS['INFO'])}", "key 34", "save down"]))
    mode = mutter.run("xrandr", "--current").splitlines()[:2]
    program = ctx.program(mutter)
    program.wait_first_frame(T_START)
    window = int(mutter.xdotool("search", "--sync", "--onlyvisible", "--pid", program.pid,
                                timeout=T_UI).split()[0])
    wait_for(lambda: window_geometry(mutter, window)[:4] == (0, 0) + OUTPUT, T_UI,
             lambda: f"the window to cover the monitor (it is at "
                     f"{window_geometry(mutter, window)})")
    mutter.read_window(window)
    ctx.wait_view(mutter, program, ref["start"], SCREEN, "the skin with the INFO page",
                  ignore=[TITLE])
    left, top, w, h = letterbox(*OUTPUT)
    shot = mutter.xlib.screenshot()
    if shot[:, :left].any() or shot[:, left + w:].any():
        raise Failure(f"the bars beside the {w}x{h} picture are not black")
    ctx.click(mutter, WORDS["MUSIC"])
    ctx.move(mutter, PARK)
    ctx.wait_view(mutter, program, ref["menu"], VIEWER,
                  "the first click after start, on MUSIC, to open its menu")
    ctx.click(mutter, WORDS["INFO"])
    mutter.xdotool("key", "Next")
    ctx.move(mutter, PARK)
    ctx.wait_view(mutter, program, ref["down"], VIEWER, "Page Down to scroll the INFO page")
    if mutter.run("xrandr", "--current").splitlines()[:2] != mode:
        raise Failure(f"Xwayland's mode changed: {mode}")
    leave_by_exit_spot(ctx, mutter, program)
    complaints = [line for line in open(mutter.log, errors="replace")
                  if "_NET_ACTIVE_WINDOW" in line]
    if complaints:
        raise Failure(f"mutter complained: {complaints[:2]}")
