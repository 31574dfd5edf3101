# SPDX-License-Identifier: GPL-2.0-or-later
"""Real X servers for the display tests, and what the tests read from them and send to them.

Xvfb (any screen size, cannot switch modes), Xorg with the dummy video driver (a 1920x1080
desktop that really switches to 1024x768), openbox as the window manager. Screens are read
with XGetImage on the root window (what `import -window root` and `xwd -root` do), pointer and
keys are sent with xdotool, and the few things xdotool cannot do (a key by its keycode, the
NumLock state, a WM_DELETE_WINDOW message) go through libX11 and libXtst.
"""
import ctypes
import os
import re
import select
import signal
import subprocess
import time

import numpy as np


class Skip(Exception):
    """The machine refuses to run this case (no X server of the kind it needs)."""


class Failure(Exception):
    """What the person would have seen go wrong."""


def wait_for(predicate, timeout, what, interval=0.05):
    """Polls predicate until it returns something true and returns that; raises Failure naming
    `what` (a text, or a function giving one) after `timeout` seconds. The timeout is an upper
    bound only."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure(f"waited {timeout:.0f} s for {what() if callable(what) else what}")
        time.sleep(interval)


# --- libX11 through ctypes ----------------------------------------------------------------

class _XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int),
                ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int),
                ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int),
                ("red_mask", ctypes.c_ulong), ("green_mask", ctypes.c_ulong),
                ("blue_mask", ctypes.c_ulong), ("obdata", ctypes.c_void_p),
                ("create_image", ctypes.c_void_p),
                ("destroy_image", ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p))]


class _ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5)]


class _XEvent(ctypes.Union):
    _fields_ = [("xclient", _ClientMessage), ("pad", ctypes.c_long * 24)]


def _load_xlib():
    x = ctypes.CDLL("libX11.so.6")
    xtst = ctypes.CDLL("libXtst.so.6")
    vp, ul, c_int, c_uint = ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_uint
    x.XOpenDisplay.restype = vp
    x.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x.XCloseDisplay.argtypes = [vp]
    x.XDefaultRootWindow.restype = ul
    x.XDefaultRootWindow.argtypes = [vp]
    x.XGetImage.restype = ctypes.POINTER(_XImage)
    x.XGetImage.argtypes = [vp, ul, c_int, c_int, c_uint, c_uint, ul, c_int]
    x.XGetGeometry.argtypes = [vp, ul, ctypes.POINTER(ul)] + [ctypes.POINTER(c_int)] * 2 + \
        [ctypes.POINTER(c_uint)] * 4
    x.XStringToKeysym.restype = ul
    x.XStringToKeysym.argtypes = [ctypes.c_char_p]
    x.XKeysymToKeycode.restype = ctypes.c_ubyte
    x.XKeysymToKeycode.argtypes = [vp, ul]
    x.XQueryPointer.argtypes = [vp, ul, ctypes.POINTER(ul), ctypes.POINTER(ul)] + \
        [ctypes.POINTER(c_int)] * 4 + [ctypes.POINTER(c_uint)]
    x.XInternAtom.restype = ul
    x.XInternAtom.argtypes = [vp, ctypes.c_char_p, c_int]
    x.XSendEvent.argtypes = [vp, ul, c_int, ctypes.c_long, ctypes.POINTER(_XEvent)]
    x.XSync.argtypes = [vp, c_int]
    x.XFlush.argtypes = [vp]
    xtst.XTestFakeKeyEvent.argtypes = [vp, c_uint, c_int, ul]
    return x, xtst


class Xlib:
    """One client connection to a display."""

    def __init__(self, display):
        self.x, self.xtst = _load_xlib()
        self.dpy = self.x.XOpenDisplay(display.encode())
        if not self.dpy:
            raise Failure(f"cannot connect to display {display}")
        self.root = self.x.XDefaultRootWindow(self.dpy)

    def close(self):
        if self.dpy:
            self.x.XCloseDisplay(self.dpy)
            self.dpy = None

    def root_size(self):
        """The root window's size now (it follows a mode switch)."""
        root, x, y = ctypes.c_ulong(), ctypes.c_int(), ctypes.c_int()
        w, h, border, depth = ctypes.c_uint(), ctypes.c_uint(), ctypes.c_uint(), ctypes.c_uint()
        self.x.XGetGeometry(self.dpy, self.root, ctypes.byref(root), ctypes.byref(x),
                            ctypes.byref(y), ctypes.byref(w), ctypes.byref(h),
                            ctypes.byref(border), ctypes.byref(depth))
        return w.value, h.value

    def screenshot(self):
        """The whole root window as an H x W x 3 array of RGB bytes."""
        w, h = self.root_size()
        return self.grab(0, 0, w, h)

    def grab(self, x, y, w, h):
        """A rectangle of the root window as an h x w x 3 array of RGB bytes."""
        image = self.x.XGetImage(self.dpy, self.root, x, y, w, h, 0xFFFFFFFF, 2)  # ZPixmap
        if not image:
            raise Failure("XGetImage of the root window failed")
        try:
            c = image.contents
            if c.bits_per_pixel != 32 or c.byte_order != 0:
                raise Failure(f"unexpected screen format: {c.bits_per_pixel} bpp")
            raw = ctypes.string_at(c.data, c.bytes_per_line * c.height)
            pixels = np.frombuffer(raw, np.uint8).reshape(c.height, c.bytes_per_line // 4, 4)
            return np.ascontiguousarray(pixels[:, :c.width, 2::-1])  # BGRX in memory
        finally:
            image.contents.destroy_image(image)

    def keycode(self, keysym_name):
        code = self.x.XKeysymToKeycode(self.dpy, self.x.XStringToKeysym(keysym_name.encode()))
        if not code:
            raise Failure(f"no keycode for {keysym_name}")
        return code

    def key(self, keycode, press):
        """A key of the keyboard by its keycode, as the hardware sends it: no modifiers are
        added, so NumLock and the keypad behave as they would for a person."""
        self.xtst.XTestFakeKeyEvent(self.dpy, keycode, 1 if press else 0, 0)
        self.x.XSync(self.dpy, 0)

    def tap(self, keycode):
        self.key(keycode, True)
        self.key(keycode, False)

    def modifier_mask(self):
        root, child = ctypes.c_ulong(), ctypes.c_ulong()
        a, b, c, d = ctypes.c_int(), ctypes.c_int(), ctypes.c_int(), ctypes.c_int()
        mask = ctypes.c_uint()
        self.x.XQueryPointer(self.dpy, self.root, ctypes.byref(root), ctypes.byref(child),
                             ctypes.byref(a), ctypes.byref(b), ctypes.byref(c), ctypes.byref(d),
                             ctypes.byref(mask))
        return mask.value

    def numlock(self):
        return bool(self.modifier_mask() & 0x10)  # Mod2, where every XKB layout puts NumLock

    def set_numlock(self, on):
        """Presses the NumLock key when its state is not the one wanted."""
        if self.numlock() != on:
            self.tap(self.keycode("Num_Lock"))
            wait_for(lambda: self.numlock() == on, 10, "NumLock to change")

    def delete_window(self, window):
        """The close command as a window manager delivers it: WM_DELETE_WINDOW."""
        event = _XEvent()
        event.xclient.type = 33  # ClientMessage
        event.xclient.window = window
        event.xclient.message_type = self.x.XInternAtom(self.dpy, b"WM_PROTOCOLS", 0)
        event.xclient.format = 32
        event.xclient.data[0] = self.x.XInternAtom(self.dpy, b"WM_DELETE_WINDOW", 0)
        event.xclient.data[1] = 0  # CurrentTime
        self.x.XSendEvent(self.dpy, window, 0, 0, ctypes.byref(event))
        self.x.XSync(self.dpy, 0)


# --- servers ------------------------------------------------------------------------------

# Xorg's dummy driver, which really switches modes; read by bench/first_picture.sh as well.
XORG_DUMMY_CONFIG = os.path.join(os.path.dirname(os.path.abspath(__file__)), "xorg-dummy.conf")


class XServer:
    """A private X server; the server picks a free display number itself (-displayfd)."""

    def __init__(self, work, name, argv):
        self.work, self.name, self.argv = work, name, argv
        self.proc = None
        self.display = None
        self.xlib = None
        self.wm = None
        self.log = os.path.join(work, f"{name}.log")

    @classmethod
    def xvfb(cls, work, width, height):
        return cls(work, f"xvfb-{width}x{height}",
                   ["Xvfb", "-screen", "0", f"{width}x{height}x24", "-nolisten", "tcp"])

    @classmethod
    def xorg_dummy(cls, work):
        return cls(work, "xorg-dummy",
                   ["Xorg", "-config", XORG_DUMMY_CONFIG, "-noreset", "-nolisten", "tcp",
                    "-sharevts", "-novtswitch", "-logfile",
                    os.path.join(work, "xorg-dummy.server.log")])

    def start(self, timeout=60):
        read_end, write_end = os.pipe()
        with open(self.log, "w") as log:
            try:
                self.proc = subprocess.Popen(self.argv + ["-displayfd", str(write_end)],
                                             pass_fds=(write_end,), stdout=log, stderr=log,
                                             stdin=subprocess.DEVNULL, start_new_session=True)
            except OSError as e:
                os.close(read_end)
                os.close(write_end)
                raise Skip(f"{self.name}: cannot run {self.argv[0]}: {e}")
        os.close(write_end)
        number = b""
        deadline = time.monotonic() + timeout
        while not number.endswith(b"\n") and time.monotonic() < deadline:
            ready, _, _ = select.select([read_end], [], [], 0.5)
            if ready:
                chunk = os.read(read_end, 16)
                if not chunk:
                    break
                number += chunk
            elif self.proc.poll() is not None:
                break
        os.close(read_end)
        if not number.strip():
            self.stop()
            raise Skip(f"{self.name}: the machine refused to start the X server "
                       f"({' '.join(self.argv[:1])}): {self.log_tail()}")
        self.display = ":" + number.decode().strip()
        self.xlib = Xlib(self.display)
        return self

    def log_tail(self, lines=6):
        paths = [self.log] + [a for a in self.argv if a.endswith(".server.log")]
        text = ""
        for p in paths:
            if os.path.exists(p):
                with open(p, errors="replace") as f:
                    text += "".join(f.readlines()[-lines:])
        return text.strip().replace("\n", " | ")

    def env(self):
        env = dict(os.environ)
        env["DISPLAY"] = self.display
        env.pop("WAYLAND_DISPLAY", None)
        env.pop("XAUTHORITY", None)
        return env

    def run(self, *argv, timeout=30, check=True):
        """Runs an X client (xdotool, xrandr, ...) on this display; returns its stdout."""
        done = subprocess.run(argv, env=self.env(), capture_output=True, text=True,
                              timeout=timeout)
        if check and done.returncode != 0:
            raise Failure(f"{' '.join(argv)} failed: {done.stderr.strip()}")
        return done.stdout

    def xdotool(self, *args, **kw):
        return self.run("xdotool", *[str(a) for a in args], **kw)

    def mode(self):
        """The connected output's current mode and place: (width, height, x, y)."""
        out = self.run("xrandr", "--current")
        m = re.search(r"^\S+ connected (?:primary )?(\d+)x(\d+)\+(\d+)\+(\d+)", out, re.M)
        if not m:
            raise Failure(f"xrandr shows no active output: {out[:200]}")
        return tuple(int(v) for v in m.groups())

    def start_openbox(self, timeout=60):
        log = open(os.path.join(self.work, "openbox.log"), "w")
        try:
            self.wm = subprocess.Popen(["openbox", "--sm-disable"], env=self.env(), stdout=log,
                                       stderr=log, stdin=subprocess.DEVNULL)
        except OSError as e:
            raise Failure(f"cannot run openbox: {e}")
        finally:
            log.close()
        # The window manager is in charge once it has announced itself on the root window.
        wait_for(lambda: "window id" in self.run("xprop", "-root", "_NET_SUPPORTING_WM_CHECK",
                                                 check=False),
                 timeout, "openbox to take charge of the screen", interval=0.1)

    def stop(self):
        if self.xlib:  # first: Xlib ends the process when its server goes away under it
            self.xlib.close()
            self.xlib = None
        for proc in (self.wm, self.proc):
            stop_process(proc)


def stop_process(proc, group=False):
    """Ends a process started here, if it runs: SIGTERM, then SIGKILL after 10 s; with `group`,
    the whole process group it leads (for one started with start_new_session that starts
    helpers of its own)."""
    if not proc or proc.poll() is not None:
        return
    send = (lambda sig: os.killpg(proc.pid, sig)) if group else proc.send_signal
    send(signal.SIGTERM)
    try:
        proc.wait(10)
    except subprocess.TimeoutExpired:
        send(signal.SIGKILL)
        proc.wait()


def window_geometry(server, window):
    """(x, y, width, height, map state) of a window, as xwininfo reads it."""
    out = server.run("xwininfo", "-id", str(window))
    value = lambda key: re.search(rf"{key}:\s+(\S+)", out).group(1)
    return (int(value("Absolute upper-left X")), int(value("Absolute upper-left Y")),
            int(value("Width")), int(value("Height")), value("Map State"))


def window_icon_size(server, window):
    """(width, height) of the first icon in a window's _NET_WM_ICON, or None without one."""
    out = server.run("xprop", "-len", "8", "-id", str(window), "_NET_WM_ICON", check=False)
    # xprop draws a small icon as text art under "Icon (W x H):", or lists its first numbers.
    m = re.search(r"Icon \((\d+) x (\d+)\)", out) or re.search(r"=\s*(\d+),\s*(\d+)", out)
    return (int(m.group(1)), int(m.group(2))) if m else None


def default_signals():
    """For a child process: the signals a program started from a terminal gets, whatever this
    process inherited (a shell's background job ignores SIGINT)."""
    for sig in (signal.SIGINT, signal.SIGTERM, signal.SIGQUIT, signal.SIGPIPE):
        signal.signal(sig, signal.SIG_DFL)
