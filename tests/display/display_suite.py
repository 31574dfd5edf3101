#!/usr/bin/python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""The real program on real X servers, as a person meets it.

    tests/display/display_suite.py BUILD_DIR [CASE ...]

Runs the given cases (default: all) on BUILD_DIR/bin/quartzwell, each on X servers of its own
(Xvfb; Xorg with the dummy driver, which really switches modes; openbox where a case wants a
window manager; weston on an Xvfb, natively and through Xwayland, in wayland.py), drives the program with xdotool and judges it on what the screen shows, on
xrandr's mode and on SDL's disk audio output. What the screen should show is composed by the
magazine's own code on the headless backend over the same folder (qw_display_reference), so a
check says "the real display shows exactly what the program drew, where it belongs".

Every wait is for an event (a presented frame, a mapped window, a picture on the screen, a
process that ended) with a generous upper bound. A case whose X server the machine refuses to
start is skipped with a line that says why; exit code 77 when every case run was skipped.
Screens of a failed case are kept in BUILD_DIR/display-artifacts/CASE/.

QW_DISPLAY_RANDOM_SECONDS (default 90): length of each random input run.
QW_DISPLAY_SEED: replays a random run's seed (printed by the run).
"""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import traceback

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from context import (DESKTOP, HIRES_ROAD, MARKER_COMMANDS, PICTURES, SAMPLE_ROAD,  # noqa: E402
                     SWITCHED, T_START, T_UI, Context, leave_by_exit_spot, markers, parked, pt)
from magazine import (HOVER, LIST, PARK, SCREEN, TITLE, VIEWER, WORDS, Build,  # noqa: E402
                      Reference, category_row, differing, file_line, find_box, make_magazine,
                      region)
from pictures import BigPictures, write_long_category  # noqa: E402
from random_input import case_random_hostile, case_random_sample  # noqa: E402
from wayland import (case_mutter_xwayland, case_sway_native, case_wayland_unseen,  # noqa: E402
                     case_weston_native, case_weston_native_hidpi, case_weston_xwayland)
from xdisplay import Failure, Skip, wait_for, window_geometry, window_icon_size  # noqa: E402


def after_start_up_box(ctx, server, program, ref, text):
    """Waits for the skin once the start-up box has been closed. Only then does the pointer
    move: during the display mode switch SDL puts the pointer back where it last saw it."""
    ctx.wait_view(server, program, ref["start"], SCREEN,
                  f"the skin after Enter closed the '{text}' box", ignore=[TITLE] + HOVER)


def walk_sample_road(ctx, server, program, ref):
    """Opens the MUSIC menu, a category's file list and a track, checking each on the screen."""
    ctx.move(server, PARK)
    ctx.wait_view(server, program, ref["start"], SCREEN, "the skin with the INFO page",
                  ignore=[TITLE])
    ctx.click(server, WORDS["MUSIC"])
    ctx.move(server, PARK)
    ctx.wait_view(server, program, ref["menu"], VIEWER, "the MUSIC menu after a click on MUSIC")
    ctx.click(server, category_row(1))
    ctx.move(server, PARK)
    ctx.wait_view(server, program, ref["list"], LIST, "the file list of the Chiptune category")
    ctx.click(server, file_line(2))
    ctx.move(server, PARK)
    ctx.wait_view(server, program, ref["title"], TITLE, "the title line of the pressed track")
    ctx.wait_view(server, program, ref["title"], LIST, "the pressed track's line in red")


def walk_pictures(ctx, server, program, ref, ignore=None):
    """Opens HIRES, its landscapes and each of their pictures (HIRES_ROAD), holding each
    against the reference's screen; ignore: rects left out of a label's look."""
    for command in HIRES_ROAD:
        if command.startswith("click "):
            x, y = map(int, command.split()[1:])
            ctx.click(server, (x, y))
            ctx.move(server, PARK)
        else:
            label = command.split()[1]
            what = (f"the {PICTURES[int(label.split('-')[1])]} picture in the box"
                    if label.startswith("picture-") else "the HIRES landscapes list")
            ctx.wait_view(server, program, ref[label],
                          VIEWER if label.startswith("picture-") else SCREEN, what,
                          ignore=[TITLE] + (ignore or {}).get(label, []))


def check_box_shown(ctx, server, program, template, text):
    """The start-up box is on the screen, pixel for pixel, centred on what the person sees:
    the program's screen, which covers the display (scaled to fit where the display is larger
    and has not switched yet)."""
    state = {}

    def found():
        program.check_alive(f"while the '{text}' box should be up")
        state["at"] = find_box(ctx.view(server), template)
        return state["at"] is not None
    ctx.last["expected"] = template
    try:
        wait_for(found, T_UI, f"the '{text}' box to be visible on the screen")
    except Failure as e:
        mapped = server.xdotool("search", "--onlyvisible", "--pid", program.pid, check=False)
        raise Failure(f"{e}; the program's mapped windows: {mapped.split() or 'none'}")
    left, top = state["at"]
    h, w = template.shape[:2]
    if abs(2 * left + w - 1024) > 2 or abs(2 * top + h - 768) > 2:
        raise Failure(f"the '{text}' box ({w}x{h}) lies at {left},{top} of the program's "
                      f"screen: not centred on it")
    return left, top


def box_reference(ctx, folder, text, no_sound=False):
    ref = Reference(ctx.build, ctx.work, folder,
                    ["box", "save box", "key 13"] + parked(SAMPLE_ROAD[:2] + ["save menu"]),
                    no_sound=no_sound)
    box = ref.boxes[0]
    if box is None:
        raise Failure(f"the magazine composed no '{text}' box headless")
    left, top, w, h = box
    return ref, ref["box"][top:top + h, left:left + w]


def start_up_box_road(ctx, server, folder, text, env, no_sound):
    """Start-up shows a box: it is seen and centred, Enter closes it, then the magazine works."""
    ref, template = box_reference(ctx, folder, text, no_sound)
    program = ctx.program(server, os.path.join(folder, "quartzwell"), env)
    program.wait_first_frame(T_START)
    check_box_shown(ctx, server, program, template, text)
    server.xdotool("key", "Return")
    after_start_up_box(ctx, server, program, ref, text)
    ctx.move(server, PARK)
    ctx.wait_view(server, program, ref["start"], SCREEN, "the skin", ignore=[TITLE])
    ctx.click(server, WORDS["MUSIC"])
    ctx.move(server, PARK)
    ctx.wait_view(server, program, ref["menu"], VIEWER, "the MUSIC menu after a click on MUSIC")
    return program


# --- the cases ------------------------------------------------------------------------------

def own_words_only(text, expected, what):
    """The terminal holds the program's own lines and nothing from the libraries under it: the
    start-up trace aside, exactly one line, beginning with `expected`."""
    lines = [line for line in text.splitlines() if not line.startswith("first-frame")]
    if len(lines) != 1 or not lines[0].startswith(expected):
        raise Failure(f"{what}: the terminal should hold one line beginning {expected!r}, "
                      f"not {lines!r}")


def no_sound_road(ctx, server, program, template, ref):
    """A start without sound: the "BASS Init Error" box, Enter closes it, the sample's road
    is walked and the exit spot ends the program."""
    program.wait_first_frame(T_START)
    check_box_shown(ctx, server, program, template, "BASS Init Error")
    server.xdotool("key", "Return")
    after_start_up_box(ctx, server, program, ref, "BASS Init Error")
    walk_sample_road(ctx, server, program, ref)
    leave_by_exit_spot(ctx, server, program)


def case_no_sound_device(ctx):
    """No usable sound device: "BASS Init Error" is seen, Enter closes it, the magazine works
    silently, and the terminal holds one line of the program's own naming the driver's trouble
    (ALSA without a card, a driver that does not exist). On Xvfb, and on Xorg whose desktop is
    larger than the magazine's screen. Without a display and a runtime folder the program's own
    line is all the terminal gets as well."""
    folder = make_magazine(ctx.build, os.path.join(ctx.work, "mag"))
    done = subprocess.run([os.path.join(folder, "quartzwell")], cwd=folder,
                          env={k: v for k, v in os.environ.items()
                               if k not in ("DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR")},
                          capture_output=True, text=True, timeout=T_START)
    if done.returncode != 1:
        raise Failure(f"without a display the program ended with {done.returncode}")
    own_words_only(done.stderr, "Quartzwell: cannot open the display", "without a display")

    ref = Reference(ctx.build, ctx.work, folder, ["box", "save box", "key 13"] +
                    parked(SAMPLE_ROAD), no_sound=True)
    left, top, w, h = ref.boxes[0]
    template = ref["box"][top:top + h, left:left + w]
    alsa_without_card = {"SDL_AUDIODRIVER": "alsa", "ALSA_CARD": "no-such-card"}
    missing_driver = {"SDL_AUDIODRIVER": "no-such-sound-driver"}
    ran = 0
    for kind, envs in (((1024, 768), (alsa_without_card, missing_driver)),
                       ("xorg", (missing_driver,))):
        try:
            server = ctx.server(kind)
        except Skip as e:
            ctx.note(f"skipped on {kind}: {e}")
            continue
        ran += 1
        for env in envs:
            program = ctx.program(server, os.path.join(folder, "quartzwell"), env)
            no_sound_road(ctx, server, program, template, ref)
            own_words_only(program.stderr_text(), "Quartzwell: no sound", f"with {env}")
            if kind == "xorg":
                wait_for(lambda: server.mode() == DESKTOP, T_UI, "the desktop mode after the exit")
        server.stop()
    if not ran:
        raise Skip("no X server would start")


def case_info_page_broken(ctx):
    """quartzwell.png missing, or not a PNG: the message is seen and the magazine goes on."""
    server = ctx.server((1024, 768))
    for label, page, text in (("missing", None, "Cannot open file"),
                              ("not-png", b"GIF89a, not a PNG at all\n" * 40,
                               "PNG image is not valid: bad signature")):
        folder = make_magazine(ctx.build, os.path.join(ctx.work, label), info_page=page)
        program = start_up_box_road(ctx, server, folder, text, {}, no_sound=False)
        leave_by_exit_spot(ctx, server, program)


EXITS = ("exit spot", "close command", "SIGTERM", "SIGINT", "SIGSEGV")


def mode_switch(ctx, openbox):
    """A real switch to 1024x768: the window covers the screen from 0,0, a click on MUSIC
    opens the menu, and every way of ending puts the desktop mode back."""
    server = ctx.server("xorg", openbox=openbox)
    if server.mode() != DESKTOP:
        raise Failure(f"the server's desktop is {server.mode()}, not {DESKTOP}")
    ref = Reference(ctx.build, ctx.work, ctx.build.sample,
                    parked(["save start", f"click {pt(WORDS['MUSIC'])}", "save menu"]))
    audio = os.path.join(ctx.work, "audio.raw")
    for way in EXITS:
        env = {"SDL_AUDIODRIVER": "disk", "SDL_DISKAUDIOFILE": audio} if way == EXITS[0] else {}
        program = ctx.program(server, env=env)
        program.wait_first_frame(T_START)
        wait_for(lambda: server.mode() == SWITCHED, T_UI, "the display to switch to 1024x768")
        window = program.window(T_UI)
        wait_for(lambda: window_geometry(server, window) == (0, 0, 1024, 768, "IsViewable"),
                 T_UI, lambda: f"the window to cover the screen from 0,0 "
                               f"(it is at {window_geometry(server, window)})")
        # The icon comes after the first frame, which shows nothing of it.
        wait_for(lambda: window_icon_size(server, window) == (32, 32), T_UI,
                 lambda: f"the window's 32x32 icon (it has {window_icon_size(server, window)})")
        ctx.move(server, PARK)
        ctx.wait_view(server, program, ref["start"], SCREEN, "the skin on the switched screen",
                      ignore=[TITLE])
        if way == "exit spot":
            ctx.click(server, WORDS["MUSIC"])
            ctx.move(server, PARK)
            ctx.wait_view(server, program, ref["menu"], VIEWER, "the MUSIC menu")
            leave_by_exit_spot(ctx, server, program)
            check_sound(audio)
        else:
            end_by(ctx, server, program, window, way, openbox)
        wait_for(lambda: server.mode() == DESKTOP, T_UI,
                 lambda: f"the desktop mode 1920x1080 after the {way} (xrandr: {server.mode()})")


def end_by(ctx, server, program, window, way, openbox):
    if way == "close command":
        if openbox:
            # The window manager's close command acts on the window that has the focus.
            wait_for(lambda: server.xdotool("getwindowfocus").strip() == str(window), T_UI,
                     "the window manager to give the program's window the keyboard focus")
            server.xdotool("key", "alt+F4")
        else:
            server.xlib.delete_window(window)  # what a window manager would send
        want = 0
    elif way == "SIGSEGV":
        program.proc.send_signal(signal.SIGSEGV)
        want = -signal.SIGSEGV
    else:
        program.proc.send_signal(getattr(signal, way))
        want = 0
    code = program.wait_exit(T_UI, f"the {way}")
    if code != want:
        raise Failure(f"after the {way} the program ended with {code}, not {want}: "
                      f"{program.log_tail()}")


def check_sound(path):
    """SDL's disk driver wrote what the program played: it must not be silence."""
    samples = np.fromfile(path, dtype="<i2") if os.path.exists(path) else np.zeros(0)
    peak = int(np.abs(samples.astype(np.int32)).max()) if samples.size else 0
    if peak < 1000:
        raise Failure(f"the music was silent: {samples.size / 88200:.1f} s written, peak {peak}")


def case_mode_switch_bare(ctx):
    mode_switch(ctx, openbox=False)


def case_mode_switch_openbox(ctx):
    mode_switch(ctx, openbox=True)


def case_letterbox(ctx):
    """A 1280x1024 screen that cannot switch: the picture is letterboxed (1280x960 with black
    bars) and clicks land where things are drawn; the music sounds."""
    server = ctx.server((1280, 1024))
    ref = Reference(ctx.build, ctx.work, ctx.build.sample, parked(SAMPLE_ROAD))
    audio = os.path.join(ctx.work, "audio.raw")
    program = ctx.program(server, env={"SDL_AUDIODRIVER": "disk", "SDL_DISKAUDIOFILE": audio})
    program.wait_first_frame(T_START)
    walk_sample_road(ctx, server, program, ref)
    shot = server.xlib.screenshot()
    if shot[:32].any() or shot[992:].any():
        raise Failure("the bars above and below the 1280x960 picture are not black")
    leave_by_exit_spot(ctx, server, program)
    check_sound(audio)


def keys_magazine(ctx, big):
    """The sample's INFO page and music, an ASCII category of forty files (the list thumb has
    room to move) and, when `big`, a HIRES category of 4000x3000 JPEGs."""
    mag = os.path.join(ctx.work, "keys-MAG")
    os.makedirs(os.path.join(mag, "HIRES"))
    os.symlink(os.path.join(ctx.build.sample, "MAG", "MUSIC"), os.path.join(mag, "MUSIC"))
    pictures = None
    if big:
        pictures = BigPictures(os.path.join(ctx.build.path, "display-cache"))
        os.symlink(pictures.folder, os.path.join(mag, "HIRES", "Big"))
    write_long_category(os.path.join(mag, "ASCII", "Long"), 40)
    folder = make_magazine(ctx.build, os.path.join(ctx.work, "keys"), mag=mag)
    return folder, pictures


def case_held_key_pictures(ctx):
    """Down held over 4000x3000 pictures steps on at the pace the program keeps, and stops
    stepping when it is released."""
    folder, pictures = keys_magazine(ctx, big=True)
    ref = Reference(ctx.build, ctx.work, folder, MARKER_COMMANDS)
    server = ctx.server((1024, 768))
    server.run("xset", "r", "rate", "250", "100")  # a fast keyboard: repeats pile up quickly
    program = ctx.program(server, os.path.join(folder, "quartzwell"))
    program.wait_first_frame(T_START)
    ctx.click(server, WORDS["HIRES"])
    ctx.click(server, category_row(0))
    ctx.click(server, file_line(0))
    ctx.move(server, PARK)
    # A few pixels in the middle of the box tell which picture it shows; so small a look
    # takes a millisecond, and the release below follows it at once.
    shown = lambda: pictures.index(server.xlib.grab(496, 372, 32, 24))
    wait_for(lambda: shown() == 0, T_UI, "the first big picture in the box")

    steps = Steps(pictures.count)
    down = server.xlib.keycode("Down")
    server.xlib.key(down, True)
    try:
        wait_for(lambda: steps.see(shown()) >= 20, T_UI,
                 "a held Down to step through twenty pictures")
        at_release = steps.see(shown())
    finally:
        server.xlib.key(down, False)
    counts = []
    markers(ctx, server, program, ref, "the release of Down",
            watch=lambda view: steps.see(shown()),
            check=lambda view: counts.append(steps.count))
    after = counts[0] - at_release
    ctx.note(f"{at_release} steps while Down was held, {after} after its release")
    # At most the step under way when the key was let go and one handed out before it.
    if after > 3 or counts[-1] != counts[0]:
        raise Failure(f"the pictures kept stepping after Down was released: {after} steps "
                      f"before the first marker, {counts[-1] - counts[0]} after it")
    leave_by_exit_spot(ctx, server, program)


class Steps:
    """Counts forward steps through a ring of pictures from the indexes seen on the screen."""

    def __init__(self, ring):
        self.ring, self.last, self.count = ring, None, 0

    def see(self, index):
        if index is not None:
            if self.last is not None:
                self.count += (index - self.last) % self.ring
            self.last = index
        return self.count


def drag_moves(thumb):
    """The pointer's road in a thumb drag: down the groove, then off to the left."""
    x, y = thumb
    return [(x, ty) for ty in range(y + 10, y + 110, 10)] + [(x - 150, y + 100)]


def drag_reference(thumb, button, before):
    """Reference commands: `before`, then the drag with the button still held."""
    return (before + [f"move {pt(thumb)}", f"down {button}"] +
            [f"move {pt(p)}" for p in drag_moves(thumb)] + ["advance 200", "save dragged"])


def thumb_drag(ctx, server, program, ref, dragged, rect, thumb, what, button):
    """A drag of a thumb with `button`, released off the thumb: the drag scrolls what the thumb
    scrolls, exactly as the program composes it, and ends with the release."""
    server.xdotool("mousemove", *thumb, "mousedown", button)
    try:
        for point in drag_moves(thumb):
            server.xdotool("mousemove", *point)
        ctx.wait_view(server, program, dragged, rect,
                      f"a button-{button} drag of the {what} thumb to scroll")
    finally:
        server.xdotool("mouseup", button)

    # Were the drag to outlive the release, the thumb would follow the markers' moves.
    def stayed(view):
        if differing(view, dragged, rect):
            raise Failure(f"the {what} moved after the button-{button} drag was released off "
                          f"its thumb")
    markers(ctx, server, program, ref, f"the {what} drag", check=stayed)


def case_thumb_drags(ctx):
    """Right- and middle-button drags of the page thumb and the list thumb end on release."""
    folder, _ = keys_magazine(ctx, big=False)
    page_thumb, list_thumb = (856, 191), (996, 195)
    open_long = [f"click {pt(WORDS['ASCII'])}", f"click {pt(category_row(0))}"]
    server = ctx.server((1024, 768))
    for button in (3, 2):
        page = Reference(ctx.build, ctx.work, folder,
                         MARKER_COMMANDS + drag_reference(page_thumb, button, []))
        files = Reference(ctx.build, ctx.work, folder, parked(open_long + ["save list"]) +
                          drag_reference(list_thumb, button, []))
        program = ctx.program(server, os.path.join(folder, "quartzwell"))
        program.wait_first_frame(T_START)
        ctx.move(server, PARK)
        thumb_drag(ctx, server, program, page, page["dragged"], VIEWER, page_thumb, "page",
                   button)
        ctx.click(server, WORDS["ASCII"])
        ctx.click(server, category_row(0))
        ctx.move(server, PARK)
        ctx.wait_view(server, program, files["list"], LIST, "the Long category's file list")
        thumb_drag(ctx, server, program, page, files["dragged"], LIST, list_thumb,
                   "file list", button)
        leave_by_exit_spot(ctx, server, program)


def case_keypad(ctx):
    """Keypad keys follow NumLock: with it off, keypad 3 and 9 page and keypad 2 scrolls; with
    it on they are digits, and their release still ends an arrow-key scroll."""
    ref = Reference(ctx.build, ctx.work, ctx.build.sample,
                    parked(["save start", "key 34", "save down", "key 33", "save up"]) +
                    MARKER_COMMANDS)
    server = ctx.server((1024, 768))
    program = ctx.program(server)
    program.wait_first_frame(T_START)
    x = server.xlib
    ctx.move(server, PARK)
    ctx.wait_view(server, program, ref["start"], VIEWER, "the INFO page")

    x.set_numlock(False)
    x.tap(x.keycode("KP_Next"))
    ctx.wait_view(server, program, ref["down"], VIEWER, "keypad 3 (NumLock off) to page down")
    x.tap(x.keycode("KP_Prior"))
    ctx.wait_view(server, program, ref["up"], VIEWER, "keypad 9 (NumLock off) to page up")
    server.run("xset", "r", "off")  # one press per hold: a repeat would restart the scroll
    held_scroll_stops(ctx, server, program, ref, x.keycode("KP_Down"), None,
                      "keypad 2 held with NumLock off")

    x.set_numlock(True)
    x.tap(x.keycode("KP_Next"))
    page_stays(ctx, server, program, ref, "keypad 3 with NumLock on (a digit, not Page Down)")
    held_scroll_stops(ctx, server, program, ref, x.keycode("Down"), x.keycode("KP_Begin"),
                      "the release of keypad 5 (NumLock on) during an arrow scroll")
    x.set_numlock(False)
    leave_by_exit_spot(ctx, server, program)


def page_stays(ctx, server, program, ref, what):
    """The page does not move from where it is while the markers go by."""
    page = region(ctx.view(server), VIEWER).copy()

    def same(view):
        if not np.array_equal(region(view, VIEWER), page):
            raise Failure(f"the page moved after {what}")
    markers(ctx, server, program, ref, what, check=same)


def held_scroll_stops(ctx, server, program, ref, hold, tap, what):
    """Holds `hold` until the page scrolls, then releases `tap` (or `hold` itself when tap is
    None); the scroll must stop there."""
    x = server.xlib
    before = region(ctx.view(server), VIEWER).copy()
    x.key(hold, True)
    try:
        wait_for(lambda: not np.array_equal(region(ctx.view(server), VIEWER), before), T_UI,
                 f"the page to scroll ({what})")
        if tap is None:
            x.key(hold, False)
        else:
            x.tap(tap)
        page_stays(ctx, server, program, ref, what)
    finally:
        x.key(hold, False)
    # Back to the top for the next check.
    for _ in range(20):
        x.tap(x.keycode("Prior"))
    ctx.wait_view(server, program, ref["up"], VIEWER, "Page Up to bring the page to its top")


CASES = {
    "no-sound-device": case_no_sound_device,
    "info-page-broken": case_info_page_broken,
    "mode-switch-bare": case_mode_switch_bare,
    "mode-switch-openbox": case_mode_switch_openbox,
    "letterbox": case_letterbox,
    "held-key-pictures": case_held_key_pictures,
    "thumb-drags": case_thumb_drags,
    "keypad": case_keypad,
    "random-sample": case_random_sample,
    "random-hostile": case_random_hostile,
    "weston-native": case_weston_native,
    "weston-native-hidpi": case_weston_native_hidpi,
    "weston-xwayland": case_weston_xwayland,
    "wayland-unseen": case_wayland_unseen,
    "sway-native": case_sway_native,
    "mutter-xwayland": case_mutter_xwayland,
}


def run_case(build, name):
    work = tempfile.mkdtemp(prefix=f"qw-display-{name}-")
    return run_in(Context(build, name, work), work, name, CASES[name])


def run_in(ctx, work, name, case):
    """Runs one case in its context, keeps the evidence of a failure, removes the work folder
    and prints the verdict line."""
    started = time.monotonic()
    try:
        case(ctx)
        verdict = "PASS"
    except Skip as e:
        verdict = "SKIP"
        ctx.note(str(e))
    except Failure as e:
        verdict = "FAIL"
        ctx.note(f"{e}")
        ctx.note(f"evidence: {ctx.keep_evidence()}")
    except Exception:
        verdict = "FAIL"
        ctx.note(traceback.format_exc())
        ctx.note(f"evidence: {ctx.keep_evidence()}")
    finally:
        ctx.cleanup()
        shutil.rmtree(work, ignore_errors=True)
    print(f"{verdict} {name} ({time.monotonic() - started:.1f} s)", flush=True)
    return verdict


def main():
    if len(sys.argv) < 2:
        raise SystemExit(__doc__)
    build = Build(sys.argv[1])
    names = sys.argv[2:] or list(CASES)
    unknown = [n for n in names if n not in CASES]
    if unknown:
        raise SystemExit(f"unknown cases: {unknown}; known: {list(CASES)}")
    verdicts = [run_case(build, n) for n in names]
    if "FAIL" in verdicts:
        return 1
    return 77 if all(v == "SKIP" for v in verdicts) else 0


if __name__ == "__main__":
    sys.exit(main())
