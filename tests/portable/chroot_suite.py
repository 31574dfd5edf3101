#!/usr/bin/python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""The reader's archive of the sample magazine on a minimal Debian that holds only what every
desktop has, as a reader meets it.

    tests/portable/chroot_suite.py BUILD_DIR RELEASE

Packs the sample with the portable program's checker (BUILD_DIR/portable/), unpacks it with
the tar of a minimal RELEASE system (tests/portable/make-chroot.sh, made once per machine) and
starts ./quartzwell inside it, on an Xvfb of the host whose socket is bound into the system.
Judged on the screen against what the magazine composes headless over the same folder (the
labels' text too, so a face other than the carried Tahoma shows): the skin with its INFO page,
the MUSIC menu, a category's list and a pressed track's title line, that track heard through
SDL's disk audio, each format's picture in the HIRES box (PNG, WMF, BMP, JPEG, EMF, ICO), and
the exit spot ending it with status 0. Exits 77, saying why, where the system cannot be made
or there is no portable program.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time
import traceback

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "display"))
from context import (HIRES_ROAD, SAMPLE_ROAD, T_START, T_UI, Context,  # noqa: E402
                     leave_by_exit_spot, parked)
from display_suite import walk_pictures, walk_sample_road  # noqa: E402
from magazine import Build, Program, Reference  # noqa: E402
from xdisplay import Failure, Skip, wait_for  # noqa: E402

# What each release's glibc and C++ library give.
PROVIDES = {"bookworm": {"GLIBC": (2, 36), "GLIBCXX": (3, 4, 30), "CXXABI": (1, 3, 13)},
            "trixie": {"GLIBC": (2, 41), "GLIBCXX": (3, 4, 33), "CXXABI": (1, 3, 15)}}


def beyond_release(portable, release):
    """The versions the portable program needs (packaging/portable/make-portable.sh notes them
    when it misses the floor) that the release's libraries do not give."""
    try:
        with open(os.path.join(portable, "lib", "glibc-needed")) as f:
            needed = f.read().split()
    except FileNotFoundError:
        return []
    beyond = []
    for entry in needed:
        family, _, version = entry.partition("_")
        given = PROVIDES[release].get(family)
        if given is not None and tuple(map(int, version.split("."))) > given:
            beyond.append(entry)
    return beyond


def minimal_system(release):
    if os.geteuid() != 0:
        raise Skip("running a minimal system (chroot, its mounts) needs root")
    done = subprocess.run(["bash", os.path.join(HERE, "make-chroot.sh"), release],
                          capture_output=True, text=True)
    if done.returncode == 77:
        raise Skip(done.stderr.strip())
    if done.returncode != 0:
        raise Failure(f"the minimal {release} system could not be made: {done.stderr.strip()}")
    return done.stdout.strip()


def in_system(root, argv):
    """argv run inside the system, with /proc, /dev and the X server's sockets bound into it in
    a mount namespace of its own (the mounts end with it)."""
    script = ('mount -t proc proc "$0/proc" && mount --bind /dev "$0/dev" && '
              'mkdir -p "$0/tmp/.X11-unix" && mount --bind /tmp/.X11-unix "$0/tmp/.X11-unix" && '
              'exec chroot "$0" "$@"')
    return ["unshare", "--mount", "--propagation", "private", "sh", "-c", script, root] + argv


def system_fonts_reference(build, work, root, folder):
    """The screens composed headless over the folder, with the faces fontconfig finds in the
    minimal system rather than the host's: a metafile's text is drawn in a face of the system's
    it runs on (the sample's castle.wmf asks for Times New Roman)."""
    config = os.path.join(work, "fonts.conf")
    with open(config, "w") as f:
        f.write(f"""<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <dir>{root}/usr/share/fonts</dir>
  <cachedir>{work}/fontconfig-cache</cachedir>
  <include ignore_missing="yes">{root}/etc/fonts/conf.d</include>
</fontconfig>
""")
    saved = os.environ.get("FONTCONFIG_FILE")
    os.environ["FONTCONFIG_FILE"] = config
    try:
        return Reference(build, work, folder, parked(SAMPLE_ROAD + HIRES_ROAD))
    finally:
        if saved is None:
            del os.environ["FONTCONFIG_FILE"]
        else:
            os.environ["FONTCONFIG_FILE"] = saved


def heard(path):
    """SDL's disk driver has written music that is not silence."""
    if not os.path.exists(path):
        return False
    samples = np.fromfile(path, dtype="<i2")
    return samples.size > 0 and int(np.abs(samples.astype(np.int32)).max()) >= 1000


def run(build, release):
    portable = os.path.join(build.path, "portable")
    if not os.path.exists(os.path.join(portable, "quartzwell-check")):
        raise Skip(f"no portable program in {portable} (see Portable.folder)")
    beyond = beyond_release(portable, release)
    if beyond:
        print(f"SKIP portable-{release}: the portable program was made on a system newer than "
              f"Debian 12 and needs {' '.join(beyond)}, which {release} lacks: readers' folders "
              f"are made on Debian 12 (see Portable.glibc-floor)", flush=True)
        return "SKIP"
    work = tempfile.mkdtemp(prefix=f"qw-portable-{release}-")
    ctx = Context(build, f"portable-{release}", work)
    inside = None
    try:
        root = minimal_system(release)
        inside = tempfile.mkdtemp(prefix="qw-portable-", dir=os.path.join(root, "tmp"))
        # What the maker does, then what the reader does.
        archive = os.path.join(inside, "quartzwell-sample.tar.gz")
        packed = subprocess.run([os.path.join(portable, "quartzwell-check"), "--pack", "--force",
                                 build.sample, archive], capture_output=True, text=True)
        if packed.returncode != 0:
            raise Failure(f"--pack failed: {packed.stdout}{packed.stderr}")
        home = "/" + os.path.relpath(inside, root)
        unpacked = subprocess.run(["chroot", root, "tar", "-xzf", f"{home}/quartzwell-sample.tar.gz",
                                   "-C", home], capture_output=True, text=True)
        if unpacked.returncode != 0:
            raise Failure(f"the system's tar could not unpack the archive: {unpacked.stderr}")
        folder = os.path.join(inside, "quartzwell-sample")

        ref = system_fonts_reference(build, work, root, folder)
        server = ctx.server((1024, 768))
        env = {"SDL_AUDIODRIVER": "disk", "SDL_DISKAUDIOFILE": f"{home}/sound.raw",
               "HOME": home, "XDG_RUNTIME_DIR": ""}
        program = Program(server, os.path.join(folder, "quartzwell"), work, env,
                          name=f"quartzwell-{release}",
                          command=in_system(root, [f"{home}/quartzwell-sample/quartzwell"]))
        ctx.programs.append(program)
        program.wait_first_frame(T_START)
        walk_sample_road(ctx, server, program, ref)
        wait_for(lambda: heard(os.path.join(inside, "sound.raw")), T_UI,
                 "the pressed track to be heard on SDL's disk audio")
        walk_pictures(ctx, server, program, ref)
        leave_by_exit_spot(ctx, server, program)
        return "PASS"
    except Skip as e:
        ctx.note(str(e))
        return "SKIP"
    except Failure as e:
        ctx.note(str(e))
        ctx.note(f"evidence: {ctx.keep_evidence()}")
        return "FAIL"
    except Exception:
        ctx.note(traceback.format_exc())
        ctx.note(f"evidence: {ctx.keep_evidence()}")
        return "FAIL"
    finally:
        ctx.cleanup()
        shutil.rmtree(work, ignore_errors=True)
        if inside:
            shutil.rmtree(inside, ignore_errors=True)


def main():
    if len(sys.argv) != 3:
        raise SystemExit(__doc__)
    started = time.monotonic()
    verdict = run(Build(sys.argv[1]), sys.argv[2])
    print(f"{verdict} portable-{sys.argv[2]} ({time.monotonic() - started:.1f} s)", flush=True)
    return {"PASS": 0, "SKIP": 77}.get(verdict, 1)


if __name__ == "__main__":
    sys.exit(main())
