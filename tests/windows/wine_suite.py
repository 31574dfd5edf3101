#!/usr/bin/python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""The Windows edition under Wine, judged as the Linux program is (tests/display/).

    tests/windows/wine_suite.py BUILD_DIR WIN64_BUILD_DIR prefix|CASE ...

"prefix" makes the private Wine prefix (WIN64_BUILD_DIR/wine-prefix) that the cases share;
Wine's first start of a prefix is slow, so it is made once per test run. Each case runs
WIN64_BUILD_DIR/bin/quartzwell.exe under Wine on an X server of its own and holds what the
screen shows against what the magazine composes headless (BUILD_DIR's qw_display_reference,
the Linux build of the same code). Every wait is for an event. Exit code 77 (skipped) when the
Windows build or Wine is absent.
"""
import os
import shutil
import subprocess
import sys
import tempfile

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "display"))
from context import (DESKTOP, HIRES_ROAD, MARKER_COMMANDS, SAMPLE_ROAD, SWITCHED,  # noqa: E402
                     T_START, T_UI, Context, leave_by_exit_spot, parked, pt)
from display_suite import (check_sound, held_scroll_stops, no_sound_road, run_in,  # noqa: E402
                           walk_pictures, walk_sample_road)
from magazine import (LIST, PARK, SCREEN, TITLE, VIEWER, WORDS, Build, Reference,  # noqa: E402
                      category_row, differing, file_line, find_box, region)
from xdisplay import Failure, Skip, wait_for  # noqa: E402

SKIP = 77
MINGW = "x86_64-w64-mingw32-gcc-posix"  # as cmake/mingw-w64-x86_64.cmake


class WineBuild:
    """The Windows program folder and the Wine prefix its cases share."""

    def __init__(self, path):
        self.path = os.path.abspath(path)
        self.bin = os.path.join(self.path, "bin")
        self.exe = os.path.join(self.bin, "quartzwell.exe")
        self.prefix = os.path.join(self.path, "wine-prefix")

    def env(self):
        return {"WINEPREFIX": self.prefix, "WINEDEBUG": "-all", "WINEARCH": "win64",
                "WINEDLLOVERRIDES": "mscoree,mshtml="}

    def make_prefix(self):
        shutil.rmtree(self.prefix, ignore_errors=True)
        env = dict(os.environ, **self.env())
        env.pop("DISPLAY", None)
        subprocess.run(["wineboot", "-i"], env=env, check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=600)
        subprocess.run(["wineserver", "-w"], env=env, check=True, timeout=600)

    def program_files(self):
        """What a magazine folder holds of the program: the .exe, the DLLs, lib/."""
        return [n for n in os.listdir(self.bin)
                if n.endswith((".exe", ".dll")) or n == "lib"]


def win_magazine(wb, folder, mag, info_page=True):
    """A magazine folder with its own copy of the Windows program beside `mag`."""
    os.makedirs(folder)
    for name in wb.program_files():
        source = os.path.join(wb.bin, name)
        if os.path.isdir(source):
            shutil.copytree(source, os.path.join(folder, name))
        else:
            shutil.copy2(source, folder)
    if info_page:
        shutil.copy2(os.path.join(wb.bin, "quartzwell.png"), folder)
    os.symlink(mag, os.path.join(folder, "MAG"))
    return folder


class WineContext(Context):
    def __init__(self, build, wb, name, work):
        super().__init__(build, name, work)
        self.wb = wb
        # A Wine server left from an earlier run would hold on to that run's X display.
        self.stop_wine()

    def stop_wine(self):
        env = dict(os.environ, **self.wb.env())
        subprocess.run(["wineserver", "-k"], env=env, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, check=False)
        subprocess.run(["wineserver", "-w"], env=env, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, check=False)

    def wine_program(self, server, folder, env=None):
        full = dict(self.wb.env())
        full.update(env or {})
        return self.program(server, exe=os.path.join(folder, "quartzwell.exe"), env=full,
                            command=["wine", os.path.join(folder, "quartzwell.exe")])

    def program(self, server, exe=None, env=None, command=None):
        from magazine import Program
        p = Program(server, exe or self.build.exe, self.work, env,
                    name=f"quartzwell-{len(self.programs)}", command=command)
        self.programs.append(p)
        return p

    def cleanup(self):
        super().cleanup()
        self.stop_wine()


def sample_folder(ctx):
    return win_magazine(ctx.wb, os.path.join(ctx.work, "mag"),
                        os.path.join(ctx.build.sample, "MAG"))


def case_sample(ctx):
    """The sample through the .exe: the skin as composed headless (labels in Tahoma), MUSIC's
    menu, a category's list, a track's title line, the music on SDL's disk driver, and the exit
    spot ending it with status 0."""
    folder = sample_folder(ctx)
    server = ctx.server((1024, 768))
    ref = Reference(ctx.build, ctx.work, folder, parked(SAMPLE_ROAD))
    audio = os.path.join(ctx.work, "audio.raw")
    program = ctx.wine_program(server, folder,
                               {"SDL_AUDIODRIVER": "disk", "SDL_DISKAUDIOFILE": audio})
    program.wait_first_frame(T_START)
    walk_sample_road(ctx, server, program, ref)
    leave_by_exit_spot(ctx, server, program)
    check_sound(audio)


def case_no_sound_device(ctx):
    """Without a sound device: "BASS Init Error", Enter closes it, then the magazine."""
    folder = sample_folder(ctx)
    server = ctx.server((1024, 768))
    ref = Reference(ctx.build, ctx.work, folder, ["box", "save box", "key 13"] +
                    parked(SAMPLE_ROAD), no_sound=True)
    left, top, w, h = ref.boxes[0]
    template = ref["box"][top:top + h, left:left + w]
    program = ctx.wine_program(server, folder, {"SDL_AUDIODRIVER": "no-such-sound-driver"})
    no_sound_road(ctx, server, program, template, ref)


# Latin and Cyrillic names, with accents and letter case, in an order no listing keeps by
# chance: the list must show them as the Linux program's collation orders them. (Both scripts
# are in the labels' Tahoma, so the two editions draw them alike; Wine's Tahoma has no Greek,
# which Windows draws from another face than Linux.)
SCRIPT_NAMES = ["zeta.mod", "Жук.mod", "ärger.mod", "Zebra.mod", "Борис.mod", "alpha.mod",
                "École.mod", "ёлка.mod", "ecole.mod", "борщ.mod", "Äpfel.mod", "beta.mod"]


def case_names_in_scripts(ctx):
    """A category of names in Latin and Cyrillic lists in the same order, drawn the same, as
    the Linux program's."""
    mag = os.path.join(ctx.work, "names-MAG")
    category = os.path.join(mag, "MUSIC", "Names")
    os.makedirs(category)
    module = os.path.join(ctx.build.sample, "MAG", "MUSIC")
    first = sorted(os.path.join(dp, f) for dp, _, fs in os.walk(module) for f in fs
                   if not f.lower().endswith("mp3"))[0]
    for name in SCRIPT_NAMES:
        shutil.copy2(first, os.path.join(category, name))
    folder = win_magazine(ctx.wb, os.path.join(ctx.work, "names"), mag)
    server = ctx.server((1024, 768))
    ref = Reference(ctx.build, ctx.work, folder,
                    parked([f"click {pt(WORDS['MUSIC'])}", f"click {pt(category_row(0))}",
                            "save list"]))
    program = ctx.wine_program(server, folder, {"SDL_AUDIODRIVER": "dummy"})
    program.wait_first_frame(T_START)
    ctx.click(server, WORDS["MUSIC"])
    ctx.click(server, category_row(0))
    ctx.move(server, PARK)
    ctx.wait_view(server, program, ref["list"], LIST, "the names listed as on Linux")
    leave_by_exit_spot(ctx, server, program)


def case_mode_switch(ctx):
    """On Xorg's dummy driver, which really switches: 1024x768 while the program runs, the
    skin covering it, and the desktop mode back after the exit spot."""
    folder = sample_folder(ctx)
    server = ctx.server("xorg")
    if server.mode() != DESKTOP:
        raise Failure(f"the server's desktop is {server.mode()}, not {DESKTOP}")
    ref = Reference(ctx.build, ctx.work, folder,
                    parked(["save start", f"click {pt(WORDS['MUSIC'])}", "save menu"]))
    program = ctx.wine_program(server, folder, {"SDL_AUDIODRIVER": "dummy"})
    program.wait_first_frame(T_START)
    wait_for(lambda: server.mode() == SWITCHED, T_UI,
             lambda: f"the display to switch to 1024x768 (xrandr: {server.mode()})")
    ctx.move(server, PARK)
    ctx.wait_view(server, program, ref["start"], SCREEN, "the skin on the switched screen",
                  ignore=[TITLE])
    ctx.click(server, WORDS["MUSIC"])
    ctx.move(server, PARK)
    ctx.wait_view(server, program, ref["menu"], VIEWER, "the MUSIC menu")
    leave_by_exit_spot(ctx, server, program)
    wait_for(lambda: server.mode() == DESKTOP, T_UI,
             lambda: f"the desktop mode after the exit (xrandr: {server.mode()})")


def case_packed_zip(ctx):
    """The sample packed as a zip by the portable program's checker, unpacked by unzip: the
    .exe from that folder under Wine and the Linux program from the same folder each draw the
    skin as composed headless and end by the exit spot."""
    portable = os.path.join(ctx.build.path, "portable")
    if not os.path.exists(os.path.join(portable, "quartzwell.exe")):
        raise Skip(f"{portable} has no Windows edition (the Portable.folder test makes it with "
                   f"the Windows build)")
    archive = os.path.join(ctx.work, "reader-copy.zip")
    packed = subprocess.run([os.path.join(portable, "quartzwell-check"), "--pack", "--force",
                             ctx.build.sample, archive], capture_output=True, text=True)
    if packed.returncode != 0:
        raise Failure(f"--pack failed: {packed.stdout}{packed.stderr}")
    unpacked = subprocess.run(["unzip", "-q", archive, "-d", ctx.work], capture_output=True,
                              text=True)
    if unpacked.returncode != 0:
        raise Failure(f"unzip failed: {unpacked.stdout}{unpacked.stderr}")
    folder = os.path.join(ctx.work, "reader-copy")
    if not os.access(os.path.join(folder, "quartzwell"), os.X_OK):
        raise Failure("unzip left ./quartzwell without the permission to run")
    server = ctx.server((1024, 768))
    ref = Reference(ctx.build, ctx.work, folder, parked(["save start"]))
    linux = os.path.join(folder, "quartzwell")
    for what, start in (("quartzwell.exe under Wine", lambda: ctx.wine_program(server, folder)),
                        ("./quartzwell", lambda: ctx.program(server, exe=linux))):
        program = start()
        program.wait_first_frame(T_START)
        ctx.move(server, PARK)
        ctx.wait_view(server, program, ref["start"], SCREEN,
                      f"the skin drawn by {what} from the unzipped folder", ignore=[TITLE])
        leave_by_exit_spot(ctx, server, program)


def build_crash_helper(ctx):
    """tests/windows/crash_remote.c for Windows, with the toolchain the program was built with."""
    exe = os.path.join(ctx.work, "crash_remote.exe")
    done = subprocess.run([MINGW, "-municode", "-O2", "-o", exe,
                           os.path.join(HERE, "crash_remote.c"), "-static-libgcc", "-s"],
                          capture_output=True, text=True)
    if done.returncode != 0:
        raise Failure(f"cannot build the crash helper: {done.stderr.strip()[-500:]}")
    return exe


def case_mode_restored(ctx):
    """On Xorg's dummy driver: the desktop's mode comes back when the session ends
    (wineboot --end-session sends the window WM_QUERYENDSESSION and WM_ENDSESSION), the program
    ending with status 0; and after a crash (a fault in a thread of the program's process,
    started from outside), the program gone."""
    folder = sample_folder(ctx)
    server = ctx.server("xorg")
    if server.mode() != DESKTOP:
        raise Failure(f"the server's desktop is {server.mode()}, not {DESKTOP}")
    env = dict(server.env(), **ctx.wb.env())

    def start(what):
        program = ctx.wine_program(server, folder, {"SDL_AUDIODRIVER": "dummy"})
        program.wait_first_frame(T_START)
        wait_for(lambda: server.mode() == SWITCHED, T_UI,
                 lambda: f"the display to switch to 1024x768 {what} (xrandr: {server.mode()})")
        return program

    program = start("before the session's end")
    ended = subprocess.run(["wineboot", "--end-session"], env=env, capture_output=True,
                           text=True, timeout=T_UI)
    if ended.returncode != 0:
        raise Failure(f"wineboot --end-session failed: {ended.stderr.strip()[-500:]}")
    code = program.wait_exit(T_UI, "the session's end")
    if code != 0:
        raise Failure(f"the session's end ended the program with status {code}: "
                      f"{program.log_tail()}")
    wait_for(lambda: server.mode() == DESKTOP, T_UI,
             lambda: f"the desktop mode after the session's end (xrandr: {server.mode()})")

    # Wine's debugger reports the crash on its terminal instead of in a dialog to be closed.
    subprocess.run(["wine", "reg", "add", r"HKCU\Software\Wine\WineDbg", "/v",
                    "ShowCrashDialog", "/t", "REG_DWORD", "/d", "0", "/f"], env=env,
                   check=True, capture_output=True, timeout=T_UI)
    helper = build_crash_helper(ctx)
    program = start("before the crash")
    crash = subprocess.run(["wine", helper, "quartzwell.exe"], env=env, capture_output=True,
                           text=True, timeout=T_UI)
    if crash.returncode != 0:
        raise Failure(f"the crash helper failed: {crash.stderr.strip()[-500:]}")
    program.wait_exit(T_UI, "the crash")
    if "Unhandled page fault" not in program.stderr_text():
        raise Failure(f"the program ended without the crash: {program.log_tail()}")
    wait_for(lambda: server.mode() == DESKTOP, T_UI,
             lambda: f"the desktop mode after the crash (xrandr: {server.mode()})")


# Broken pictures of every format, each refused with a message of its own: from the shared
# corpus (named here without punctuation, so both editions list them alike), then the sample's
# own broken JPEG, its metafile cut short and a file no decoder claims.
BROKEN_CORPUS = {"pngsignature.png": "png/bad/xcrn0g04.png",
                 "pngcrc.png": "png/bad/xcsn0g01.png",
                 "bmprle.bmp": "bmp/bad/badrle.bmp",
                 "bmphuge.bmp": "bmp/bad/reallybig.bmp",
                 "jpegsize.jpg": "jpeg/bad/invalid-dimensions.jpg",
                 "icolength.ico": "ico/bad/Bad_smile-incorrect-image-length.ico",
                 "emfcorrupt.emf": "metafile/bad/bad_corrupted_2014-12-02-215400.emf",
                 "emfempty.emf": "metafile/bad/libemf2svg-test-155-empty.emf"}


def corpus_dir():
    return os.environ.get("QW_CORPUS_DIR",
                          os.path.join(HERE, "..", "..", "..", "shared", "corpus"))


def broken_pictures(ctx, folder):
    """Writes the broken pictures into folder; returns their names in the order listed."""
    os.makedirs(folder)
    corpus = os.path.join(corpus_dir(), "pictures")
    if os.path.isdir(corpus):
        for name, source in BROKEN_CORPUS.items():
            shutil.copy(os.path.join(corpus, source), os.path.join(folder, name))
    else:
        ctx.note(f"no corpus at {corpus}: only the sample's broken pictures")
    sample = os.path.join(ctx.build.sample, "MAG", "HIRES")
    shutil.copy(os.path.join(sample, "Fractals", "broken.jpg"), folder)
    with open(os.path.join(sample, "landscapes", "castle.wmf"), "rb") as f:
        whole = f.read()
    with open(os.path.join(folder, "wmfcut.wmf"), "wb") as f:
        f.write(whole[:len(whole) // 3])
    with open(os.path.join(folder, "notes.txt"), "w") as f:
        f.write("not a picture\n")
    return sorted(os.listdir(folder))


# A metafile's text is drawn in the face the system gives for the name it asks for: on Linux
# fontconfig's stand-in, on Windows GDI's (under Wine, which has no Times New Roman, a sans).
# Where the text lies is found by composing the pictures once more with the names given
# another face; the rest of each picture must match.
OTHER_FACE = """<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <include ignore_missing="yes">/etc/fonts/fonts.conf</include>
  <match target="pattern">
    <test name="family" compare="not_eq"><string>Tahoma</string></test>
    <edit name="family" mode="prepend" binding="strong"><string>DejaVu Sans Mono</string></edit>
  </match>
</fontconfig>
"""


def metafile_text(ctx, folder, ref):
    """For each picture of the road, the rect of its text (grown by a few pixels for the
    antialiasing of other faces), where another face draws it differently."""
    config = os.path.join(ctx.work, "other-face.conf")
    with open(config, "w") as f:
        f.write(OTHER_FACE)
    saved = os.environ.get("FONTCONFIG_FILE")
    os.environ["FONTCONFIG_FILE"] = config
    try:
        other = Reference(ctx.build, os.path.join(ctx.work, "other-face"), folder,
                          parked(HIRES_ROAD))
    finally:
        if saved is None:
            del os.environ["FONTCONFIG_FILE"]
        else:
            os.environ["FONTCONFIG_FILE"] = saved
    text = {}
    for label in other.screens:
        diff = np.any(region(ref[label], VIEWER) != region(other[label], VIEWER), axis=2)
        if diff.any():
            ys, xs = np.nonzero(diff)
            left, top = VIEWER[:2]
            text[label] = [(left + int(xs.min()) - 4, top + int(ys.min()) - 4,
                            left + int(xs.max()) + 5, top + int(ys.max()) + 5)]
    return text


def case_pictures(ctx):
    """A picture of every format the magazine shows (PNG, WMF, BMP, JPEG, EMF, ICO) in the
    HIRES box as on Linux; then each broken picture's message box, where Linux puts it and
    drawn the same (its text with it), and after Enter the box as Linux leaves it."""
    mag = os.path.join(ctx.work, "pictures-MAG")
    os.makedirs(os.path.join(mag, "HIRES"))
    sample = os.path.join(ctx.build.sample, "MAG", "HIRES", "landscapes")
    os.symlink(sample, os.path.join(mag, "HIRES", "landscapes"))
    broken = broken_pictures(ctx, os.path.join(mag, "HIRES", "Broken"))  # the first row
    folder = win_magazine(ctx.wb, os.path.join(ctx.work, "pictures"), mag)
    # The pointer goes from the category onto the skin before the lines are clicked: over the
    # list and the boxes the skin does not see it, so HIRES would stay lit until it came back.
    road = [f"click {pt(WORDS['HIRES'])}", f"click {pt(category_row(0))}", f"move {pt(PARK)}"]
    for i in range(len(broken)):
        road += [f"click {pt(file_line(i))}", "box", f"save broken-{i}", "key 13",
                 f"save after-{i}"]
    ref = Reference(ctx.build, ctx.work, folder, parked(HIRES_ROAD + road))
    for name, box, text in zip(broken, ref.boxes, ref.texts):
        if box is None or not text:
            raise Failure(f"the magazine composed no message for {name} headless")
    text = metafile_text(ctx, folder, ref)
    ctx.note(f"metafile text left out of the look: {text}")

    server = ctx.server((1024, 768))
    program = ctx.wine_program(server, folder, {"SDL_AUDIODRIVER": "dummy"})
    program.wait_first_frame(T_START)
    walk_pictures(ctx, server, program, ref, ignore=text)
    ctx.click(server, WORDS["HIRES"])
    ctx.click(server, category_row(0))
    ctx.move(server, PARK)
    for i, (name, box, text) in enumerate(zip(broken, ref.boxes, ref.texts)):
        ctx.click(server, file_line(i))
        ctx.move(server, PARK)
        left, top, w, h = box
        template = ref[f"broken-{i}"][top:top + h, left:left + w]
        ctx.last["expected"] = template
        state = {}

        def found():
            program.check_alive(f"while the message for {name} should be up")
            state["at"] = find_box(ctx.view(server), template)
            return state["at"] is not None
        wait_for(found, T_UI, f"the message '{text}' for {name}, drawn as on Linux")
        if state["at"] != (left, top):
            raise Failure(f"the message for {name} lies at {state['at']}, on Linux at "
                          f"{(left, top)}")
        ctx.note(f"{name}: '{text}'")
        server.xdotool("key", "Return")
        ctx.wait_view(server, program, ref[f"after-{i}"], SCREEN,
                      f"the HIRES box after Enter closed the message for {name}",
                      ignore=[TITLE])
    leave_by_exit_spot(ctx, server, program)


OVER_PAGE = (500, 600)  # on the page, where nothing lights


def case_page_scroll(ctx):
    """An ASCII page scrolls as on Linux: a held Down scrolls until it is let go, Page Down and
    Page Up move it by a page step, wheel notches by theirs either way, and Page Down stops at
    the page's end."""
    folder = sample_folder(ctx)
    steps = (["key 34", "save down-1", "key 34", "save down-2", "key 33", "save up-1",
              f"move {pt(OVER_PAGE)}", "wheel -1", "save wheel-1", "wheel -1", "wheel -1",
              "save wheel-3", "wheel 1", "save wheel-2"] +
             # Each press seen before the next: presses within a millisecond are auto-repeats
             # to SDL on X, which the program drops while they queue.
             [c for i in range(12) for c in ("key 34", f"save end-{i}")])
    ref = Reference(ctx.build, ctx.work, folder, MARKER_COMMANDS + parked(
        [f"click {pt(WORDS['ASCII'])}", f"click {pt(category_row(0))}",
         f"click {pt(file_line(1))}", "save up"]) + steps)
    moves = [("up", "down-1"), ("down-1", "down-2"), ("up-1", "wheel-1"), ("wheel-1", "wheel-3"),
             ("end-10", "end-11")]
    if [differing(ref[a], ref[b], VIEWER) > 0 for a, b in moves] != [True] * 4 + [False]:
        raise Failure("headless, the page does not move by those steps and stop at its end")
    server = ctx.server((1024, 768))
    server.run("xset", "r", "off")  # one press per hold: a repeat would restart the scroll
    program = ctx.wine_program(server, folder, {"SDL_AUDIODRIVER": "dummy"})
    program.wait_first_frame(T_START)
    ctx.click(server, WORDS["ASCII"])
    ctx.click(server, category_row(0))
    ctx.click(server, file_line(1))
    ctx.move(server, PARK)
    ctx.wait_view(server, program, ref["up"], VIEWER, "the ASCII page at its top")
    x = server.xlib
    held_scroll_stops(ctx, server, program, ref, x.keycode("Down"), None, "Down held")
    for command in steps:
        verb, _, arg = command.partition(" ")
        if verb == "key":
            x.tap(x.keycode({"33": "Prior", "34": "Next"}[arg]))
        elif verb == "move":
            ctx.move(server, OVER_PAGE)
        elif verb == "wheel":
            server.xdotool("click", 5 if int(arg) < 0 else 4)
        else:
            ctx.wait_view(server, program, ref[arg], VIEWER, f"the page as on Linux ({arg})")
    leave_by_exit_spot(ctx, server, program)


CASES = {
    "packed-zip": case_packed_zip,
    "sample": case_sample,
    "no-sound-device": case_no_sound_device,
    "names-in-scripts": case_names_in_scripts,
    "mode-switch": case_mode_switch,
    "mode-restored": case_mode_restored,
    "pictures": case_pictures,
    "page-scroll": case_page_scroll,
}


def run_case(build, wb, name):
    work = tempfile.mkdtemp(prefix=f"qw-wine-{name}-")
    return run_in(WineContext(build, wb, name, work), work, name, CASES[name])


def main():
    if len(sys.argv) < 4:
        raise SystemExit(__doc__)
    if not sys.argv[2]:
        print("skipped: no Windows build given (cmake -DQW_WIN64_BUILD=DIR, DIR made by "
              "bash scripts/qw.sh windows)")
        return SKIP
    wb = WineBuild(sys.argv[2])
    if not os.path.exists(wb.exe):
        print(f"skipped: no Windows build ({wb.exe} is missing; bash scripts/qw.sh windows "
              f"makes it)")
        return SKIP
    if not shutil.which("wine"):
        print("skipped: Wine is not installed (Debian: wine wine64)")
        return SKIP
    if sys.argv[3] == "prefix":
        wb.make_prefix()
        return 0
    if not os.path.isdir(wb.prefix):
        print(f"skipped: no Wine prefix at {wb.prefix} (the Wine.prefix test makes it)")
        return SKIP
    build = Build(sys.argv[1])
    verdicts = [run_case(build, wb, n) for n in sys.argv[3:]]
    if "FAIL" in verdicts:
        return 1
    return SKIP if all(v == "SKIP" for v in verdicts) else 0


if __name__ == "__main__":
    sys.exit(main())
